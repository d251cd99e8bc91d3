// The COM class of CFqComboBoxPearlList: IFqComboBoxPearlList over the floating window's chain.
#pragma once

#include "elements/windows/CFqCoPopupWin.h"
#include "runtime/FqComClass.h"
#include "CFqComboBoxPearlList.h"
#include "FqComboBoxPearlForward.h"
#include "FqFloatingWndForward.h"

// The list is a window rather than a plain control, so its chain starts at IFqPopupWinImpl and has
// two forwarders, the floating window's and, over it, the list's own. The drop target and window
// focus bases come with being a window; the box and its items have neither.
class CFqCoComboBoxPearlList : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                               public atl::CComCoClass<CFqCoComboBoxPearlList>,
                               public CFqScriptableT<FqForwardIFqComboBoxPearlList<CFqCoComboBoxPearlList,
                                   FqForwardIFqFloatingWnd<CFqCoComboBoxPearlList,
                                       IFqPopupWinImpl<CFqCoComboBoxPearlList, IFqComboBoxPearlList,
                                                       &IID_IFqComboBoxPearlList>>>>,
                               public IFqMsgHookSupporterImpl<CFqCoComboBoxPearlList>,
                               public IFqFrameMsgHandlerImpl<CFqCoComboBoxPearlList>,
                               public IFqCalcSizeSupporterImpl<CFqCoComboBoxPearlList>,
                               public IFqEventSupporterImpl<CFqCoComboBoxPearlList>,
                               public IFqWinDropTargetImpl<CFqCoComboBoxPearlList>,
                               public IFqWinFocusImpl<CFqCoComboBoxPearlList>,
                               public CFqProvideClassInfoImpl<FqClass_CFqCoComboBoxPearlList> {
public:
    // COM_INTERFACE_ENTRY2 casts by way of IFqComboBoxPearlList, which settles the path to the two
    // window interfaces it extends. ATL answers IUnknown from the first entry, so a plain
    // COM_INTERFACE_ENTRY has to stay at the top.
    BEGIN_COM_MAP(CFqCoComboBoxPearlList)
        COM_INTERFACE_ENTRY(IFqComboBoxPearlList)
        COM_INTERFACE_ENTRY2(IFqFloatingWnd, IFqComboBoxPearlList)
        COM_INTERFACE_ENTRY2(IFqPopupWin, IFqComboBoxPearlList)
        FQ_WIN_COM_ENTRIES(CFqCoComboBoxPearlList, IFqComboBoxPearlList)
    END_COM_MAP()

    FQ_CONTROL_COCLASS_BODY(CFqCoComboBoxPearlList, CFqComboBoxPearlList, IFqComboBoxPearlList)
};
