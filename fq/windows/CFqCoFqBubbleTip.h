// The COM class of CFqBubbleTip.
#pragma once

#include "elements/windows/CFqCoPopupWin.h"
#include "runtime/FqComClass.h"
#include "CFqBubbleTip.h"
#include "FqBubbleTipForward.h"
#include "FqFloatingWndForward.h"

// The interface chain grows from the inside out: the popup window's slots on IFqBubbleTip, then
// the floating window's, then the tip's own. All three layers therefore fill one IFqBubbleTip base
// instead of three separate ones.
class CFqCoFqBubbleTip : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                         public atl::CComCoClass<CFqCoFqBubbleTip>,
                         public CFqScriptableT<FqForwardIFqBubbleTip<CFqCoFqBubbleTip, FqForwardIFqFloatingWnd<CFqCoFqBubbleTip,
                             IFqPopupWinImpl<CFqCoFqBubbleTip, IFqBubbleTip, &IID_IFqBubbleTip>>>>,
                         public IFqMsgHookSupporterImpl<CFqCoFqBubbleTip>,
                         public IFqFrameMsgHandlerImpl<CFqCoFqBubbleTip>,
                         public IFqCalcSizeSupporterImpl<CFqCoFqBubbleTip>,
                         public IFqEventSupporterImpl<CFqCoFqBubbleTip>,
                         public IFqWinDropTargetImpl<CFqCoFqBubbleTip>,
                         public IFqWinFocusImpl<CFqCoFqBubbleTip>,
                         public CFqProvideClassInfoImpl<FqClass_CFqCoFqBubbleTip> {
public:
    // IFqBubbleTip comes first because ATL takes the object's IUnknown from the first entry. The
    // two base interfaces are cast through IFqBubbleTip, so they need no base class of their own.
    BEGIN_COM_MAP(CFqCoFqBubbleTip)
        COM_INTERFACE_ENTRY(IFqBubbleTip)
        COM_INTERFACE_ENTRY2(IFqFloatingWnd, IFqBubbleTip)
        COM_INTERFACE_ENTRY2(IFqPopupWin, IFqBubbleTip)
        FQ_WIN_COM_ENTRIES(CFqCoFqBubbleTip, IFqBubbleTip)
    END_COM_MAP()

    FQ_CONTROL_COCLASS_BODY(CFqCoFqBubbleTip, CFqBubbleTip, IFqBubbleTip)
};
