// The COM class of CFqComboBoxTip: IFqComboBoxTip over the floating window's chain.
#pragma once

#include "elements/windows/CFqCoPopupWin.h"
#include "runtime/FqComClass.h"
#include "CFqComboBoxTip.h"
#include "FqComboBoxForward.h"
#include "FqFloatingWndForward.h"

// Layered like the list's class: IFqPopupWinImpl at the core, then the floating window's
// forwarder, then the tip's own, with CFqScriptableT outermost. The drop target and focus
// implementations come in because this is a window and not a control.
class CFqCoComboBoxTip : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                         public atl::CComCoClass<CFqCoComboBoxTip>,
                         public CFqScriptableT<FqForwardIFqComboBoxTip<CFqCoComboBoxTip,
                             FqForwardIFqFloatingWnd<CFqCoComboBoxTip,
                                 IFqPopupWinImpl<CFqCoComboBoxTip, IFqComboBoxTip, &IID_IFqComboBoxTip>>>>,
                         public IFqMsgHookSupporterImpl<CFqCoComboBoxTip>,
                         public IFqFrameMsgHandlerImpl<CFqCoComboBoxTip>,
                         public IFqCalcSizeSupporterImpl<CFqCoComboBoxTip>,
                         public IFqEventSupporterImpl<CFqCoComboBoxTip>,
                         public IFqWinDropTargetImpl<CFqCoComboBoxTip>,
                         public IFqWinFocusImpl<CFqCoComboBoxTip>,
                         public CFqProvideClassInfoImpl<FqClass_CFqCoComboBoxTip> {
public:
    // The floating and popup window entries cast through IFqComboBoxTip, so that interface must
    // derive from both. The simple entry stays first because ATL takes the object's IUnknown from
    // it.
    BEGIN_COM_MAP(CFqCoComboBoxTip)
        COM_INTERFACE_ENTRY(IFqComboBoxTip)
        COM_INTERFACE_ENTRY2(IFqFloatingWnd, IFqComboBoxTip)
        COM_INTERFACE_ENTRY2(IFqPopupWin, IFqComboBoxTip)
        FQ_WIN_COM_ENTRIES(CFqCoComboBoxTip, IFqComboBoxTip)
    END_COM_MAP()

    FQ_CONTROL_COCLASS_BODY(CFqCoComboBoxTip, CFqComboBoxTip, IFqComboBoxTip)
};
