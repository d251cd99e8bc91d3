// The COM class of the rich tooltip: the floating window chain and IFqRichToolTip forwarded to
// CFqRichToolTip.
#pragma once

#include "elements/windows/CFqCoFloatingWnd.h"
#include "runtime/FqComClass.h"
#include "CFqRichToolTip.h"
#include "FqRichToolTipForward.h"

// Three layers make up the interface chain: IFqPopupWinImpl at the bottom, the floating window
// forwarder over it and the tooltip forwarder on top. All of them implement parts of the one
// IFqRichToolTip table. Drop target and focus support are added as separate bases, as for the menu
// windows.
class CFqCoRichToolTip : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                         public atl::CComCoClass<CFqCoRichToolTip>,
                         public CFqScriptableT<FqForwardIFqRichToolTip<CFqCoRichToolTip,
                             FqForwardIFqFloatingWnd<CFqCoRichToolTip,
                                 IFqPopupWinImpl<CFqCoRichToolTip, IFqRichToolTip, &IID_IFqRichToolTip>>>>,
                         public IFqMsgHookSupporterImpl<CFqCoRichToolTip>,
                         public IFqFrameMsgHandlerImpl<CFqCoRichToolTip>,
                         public IFqCalcSizeSupporterImpl<CFqCoRichToolTip>,
                         public IFqEventSupporterImpl<CFqCoRichToolTip>,
                         public IFqWinDropTargetImpl<CFqCoRichToolTip>,
                         public IFqWinFocusImpl<CFqCoRichToolTip>,
                         public CFqProvideClassInfoImpl<FqClass_CFqCoRichToolTip> {
public:
    // IFqFloatingWnd and IFqPopupWin are cast from IFqRichToolTip, so that interface must keep
    // deriving from both for these entries to compile.
    BEGIN_COM_MAP(CFqCoRichToolTip)
        COM_INTERFACE_ENTRY(IFqRichToolTip)
        COM_INTERFACE_ENTRY2(IFqFloatingWnd, IFqRichToolTip)
        COM_INTERFACE_ENTRY2(IFqPopupWin, IFqRichToolTip)
        FQ_WIN_COM_ENTRIES(CFqCoRichToolTip, IFqRichToolTip)
    END_COM_MAP()

    FQ_CONTROL_COCLASS_BODY(CFqCoRichToolTip, CFqRichToolTip, IFqRichToolTip)
};
