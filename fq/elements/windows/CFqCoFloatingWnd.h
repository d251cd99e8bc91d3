// The COM side of the floating window: IFqFloatingWnd over the popup's chain.
#pragma once

#include "CFqCoPopupWin.h"
#include "CFqFloatingWnd.h"
#include "FqFloatingWndForward.h"

// The popup layer is instantiated with IFqFloatingWnd as its primary interface, so Destroy is
// inherited from IFqPopupWinImpl and posts WM_CLOSE to the live window here too. The floating
// window's forwarding layer sits on top of that chain, and CFqScriptableT wraps the whole.
class CFqCoFloatingWnd : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                         public atl::CComCoClass<CFqCoFloatingWnd>,
                         public CFqScriptableT<FqForwardIFqFloatingWnd<CFqCoFloatingWnd,
                             IFqPopupWinImpl<CFqCoFloatingWnd, IFqFloatingWnd, &IID_IFqFloatingWnd>>>,
                         public IFqMsgHookSupporterImpl<CFqCoFloatingWnd>,
                         public IFqFrameMsgHandlerImpl<CFqCoFloatingWnd>,
                         public IFqCalcSizeSupporterImpl<CFqCoFloatingWnd>,
                         public IFqEventSupporterImpl<CFqCoFloatingWnd>,
                         public IFqWinDropTargetImpl<CFqCoFloatingWnd>,
                         public IFqWinFocusImpl<CFqCoFloatingWnd>,
                         public CFqProvideClassInfoImpl<FqClass_CFqCoFloatingWnd> {
public:
    // A query for IFqPopupWin is answered through the IFqFloatingWnd base, so this entry needs
    // IFqFloatingWnd to stay derived from IFqPopupWin.
    BEGIN_COM_MAP(CFqCoFloatingWnd)
        COM_INTERFACE_ENTRY(IFqFloatingWnd)
        COM_INTERFACE_ENTRY2(IFqPopupWin, IFqFloatingWnd)
        FQ_WIN_COM_ENTRIES(CFqCoFloatingWnd, IFqFloatingWnd)
    END_COM_MAP()

    FQ_CONTROL_COCLASS_BODY(CFqCoFloatingWnd, CFqFloatingWnd, IFqFloatingWnd)
};
