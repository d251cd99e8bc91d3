// The COM classes of the menu window family: the plain menu window, and the template of the window
// chain with IFqMenuWindow that the popup menu's class builds on.
#pragma once

#include "elements/windows/CFqCoPopupWin.h"
#include "runtime/FqComClass.h"
#include "CFqMenuWindow.h"
#include "FqMenuExForward.h"

// The window chain of an interface derived from IFqMenuWindow, with IFqMenuWindow's own methods.
template <class T, class Itf, const IID *piid>
using FqMenuWindowChain = FqForwardIFqMenuWindow<T, IFqPopupWinImpl<T, Itf, piid>>;

#define FQ_MENU_WINDOW_SUPPORTERS(cls)                                                                        \
    public IFqMsgHookSupporterImpl<cls>, public IFqFrameMsgHandlerImpl<cls>, public IFqCalcSizeSupporterImpl<cls>, \
        public IFqEventSupporterImpl<cls>, public IFqWinDropTargetImpl<cls>, public IFqWinFocusImpl<cls>

class CFqCoMenuWindow : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                        public atl::CComCoClass<CFqCoMenuWindow>,
                        public CFqScriptableT<FqMenuWindowChain<CFqCoMenuWindow, IFqMenuWindow, &IID_IFqMenuWindow>>,
                        FQ_MENU_WINDOW_SUPPORTERS(CFqCoMenuWindow),
                        public CFqProvideClassInfoImpl<FqClass_CFqCoMenuWindow> {
public:
    BEGIN_COM_MAP(CFqCoMenuWindow)
        COM_INTERFACE_ENTRY(IFqMenuWindow)
        COM_INTERFACE_ENTRY2(IFqPopupWin, IFqMenuWindow)
        FQ_WIN_COM_ENTRIES(CFqCoMenuWindow, IFqMenuWindow)
    END_COM_MAP()

    FQ_CONTROL_COCLASS_BODY(CFqCoMenuWindow, CFqMenuWindow, IFqMenuWindow)
};
