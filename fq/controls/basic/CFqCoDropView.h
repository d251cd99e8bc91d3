// The drop view's COM class: IFqDropView over the floating window's chain.
#pragma once

#include "elements/windows/CFqCoPopupWin.h"
#include "runtime/FqComClass.h"
#include "CFqDropView.h"
#include "FqDropViewForward.h"
#include "FqFloatingWndForward.h"

// Stacks three layers into one IFqDropView base: IFqPopupWinImpl innermost, then the floating
// window's operations, then the drop view's. Being a window, it also takes the drop target and
// focus bases, which the plain controls do not have.
class CFqCoDropView : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                      public atl::CComCoClass<CFqCoDropView>,
                      public CFqScriptableT<FqForwardIFqDropView<CFqCoDropView,
                          FqForwardIFqFloatingWnd<CFqCoDropView,
                              IFqPopupWinImpl<CFqCoDropView, IFqDropView, &IID_IFqDropView>>>>,
                      public IFqMsgHookSupporterImpl<CFqCoDropView>,
                      public IFqFrameMsgHandlerImpl<CFqCoDropView>,
                      public IFqCalcSizeSupporterImpl<CFqCoDropView>,
                      public IFqEventSupporterImpl<CFqCoDropView>,
                      public IFqWinDropTargetImpl<CFqCoDropView>,
                      public IFqWinFocusImpl<CFqCoDropView>,
                      public CFqProvideClassInfoImpl<FqClass_CFqCoDropView> {
public:
    // COM does not derive a base interface from a derived one, so IFqFloatingWnd and IFqPopupWin
    // need entries of their own; both are reached through IFqDropView.
    BEGIN_COM_MAP(CFqCoDropView)
        COM_INTERFACE_ENTRY(IFqDropView)
        COM_INTERFACE_ENTRY2(IFqFloatingWnd, IFqDropView)
        COM_INTERFACE_ENTRY2(IFqPopupWin, IFqDropView)
        FQ_WIN_COM_ENTRIES(CFqCoDropView, IFqDropView)
    END_COM_MAP()

    FQ_CONTROL_COCLASS_BODY(CFqCoDropView, CFqDropView, IFqDropView)
};
