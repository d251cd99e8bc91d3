// The COM class of CFqComboBoxList: IFqComboBoxList over the floating window's chain.
#pragma once

#include "elements/windows/CFqCoPopupWin.h"
#include "runtime/FqComClass.h"
#include "CFqComboBoxList.h"
#include "FqComboBoxForward.h"
#include "FqFloatingWndForward.h"

// There is one layer more than in the control classes: IFqPopupWinImpl is the core, the floating
// window's forwarder wraps it, and the list's own forwarder wraps that. Being a window, it also
// takes the drop target and focus implementations.
class CFqCoComboBoxList : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                         public atl::CComCoClass<CFqCoComboBoxList>,
                         public CFqScriptableT<FqForwardIFqComboBoxList<CFqCoComboBoxList,
                             FqForwardIFqFloatingWnd<CFqCoComboBoxList,
                                 IFqPopupWinImpl<CFqCoComboBoxList, IFqComboBoxList, &IID_IFqComboBoxList>>>>,
                         public IFqMsgHookSupporterImpl<CFqCoComboBoxList>,
                         public IFqFrameMsgHandlerImpl<CFqCoComboBoxList>,
                         public IFqCalcSizeSupporterImpl<CFqCoComboBoxList>,
                         public IFqEventSupporterImpl<CFqCoComboBoxList>,
                         public IFqWinDropTargetImpl<CFqCoComboBoxList>,
                         public IFqWinFocusImpl<CFqCoComboBoxList>,
                         public CFqProvideClassInfoImpl<FqClass_CFqCoComboBoxList> {
public:
    // The second and third entries reach their interface by a cast through IFqComboBoxList, which
    // must therefore derive from both. ATL uses the first entry for the object's IUnknown, so a
    // simple entry has to stay on top.
    BEGIN_COM_MAP(CFqCoComboBoxList)
        COM_INTERFACE_ENTRY(IFqComboBoxList)
        COM_INTERFACE_ENTRY2(IFqFloatingWnd, IFqComboBoxList)
        COM_INTERFACE_ENTRY2(IFqPopupWin, IFqComboBoxList)
        FQ_WIN_COM_ENTRIES(CFqCoComboBoxList, IFqComboBoxList)
    END_COM_MAP()

    FQ_CONTROL_COCLASS_BODY(CFqCoComboBoxList, CFqComboBoxList, IFqComboBoxList)
};
