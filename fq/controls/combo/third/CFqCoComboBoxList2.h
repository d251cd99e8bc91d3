// The COM class of CFqComboBoxList2: IFqComboBoxList2 over the floating window's chain.
#pragma once

#include "elements/windows/CFqCoPopupWin.h"
#include "runtime/FqComClass.h"
#include "CFqComboBoxList2.h"
#include "FqComboBox2Forward.h"
#include "FqFloatingWndForward.h"

// Wraps CFqComboBoxList2 as a COM object. Its nested chain stacks the list's own methods on the
// floating window's and those on the popup window's; hooks, events, drop target and focus support
// are separate bases beside it.
class CFqCoComboBoxList2 : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                           public atl::CComCoClass<CFqCoComboBoxList2>,
                           public CFqScriptableT<FqForwardIFqComboBoxList2<CFqCoComboBoxList2,
                               FqForwardIFqFloatingWnd<CFqCoComboBoxList2,
                                   IFqPopupWinImpl<CFqCoComboBoxList2, IFqComboBoxList2,
                                                   &IID_IFqComboBoxList2>>>>,
                           public IFqMsgHookSupporterImpl<CFqCoComboBoxList2>,
                           public IFqFrameMsgHandlerImpl<CFqCoComboBoxList2>,
                           public IFqCalcSizeSupporterImpl<CFqCoComboBoxList2>,
                           public IFqEventSupporterImpl<CFqCoComboBoxList2>,
                           public IFqWinDropTargetImpl<CFqCoComboBoxList2>,
                           public IFqWinFocusImpl<CFqCoComboBoxList2>,
                           public CFqProvideClassInfoImpl<FqClass_CFqCoComboBoxList2> {
public:
    // IFqFloatingWnd and IFqPopupWin are reached by way of IFqComboBoxList2, which derives from
    // them, so all three come from the same base chain. Each still needs its own entry, since
    // QueryInterface finds only the identifiers listed in the map.
    BEGIN_COM_MAP(CFqCoComboBoxList2)
        COM_INTERFACE_ENTRY(IFqComboBoxList2)
        COM_INTERFACE_ENTRY2(IFqFloatingWnd, IFqComboBoxList2)
        COM_INTERFACE_ENTRY2(IFqPopupWin, IFqComboBoxList2)
        FQ_WIN_COM_ENTRIES(CFqCoComboBoxList2, IFqComboBoxList2)
    END_COM_MAP()

    FQ_CONTROL_COCLASS_BODY(CFqCoComboBoxList2, CFqComboBoxList2, IFqComboBoxList2)
};
