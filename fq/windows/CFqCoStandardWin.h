// The COM class of CFqStandardWin. IFqStandardWinImpl forwards the window's own slots to any
// implementation derived from CFqStandardWin, so the message boxes reuse it.
#pragma once

#include "elements/windows/CFqCoPopupWin.h"
#include "runtime/FqComClass.h"
#include "CFqStandardWin.h"
#include "FqStandardWinForward.h"

// Leaving T, Itf and piid open lets a box pass its own derived interface: CFqCoMessageBox gives
// IFqMessageBox, and the same forwarder then fills the standard window's slots in that interface.
template <class T, class Itf, const IID *piid>
using IFqStandardWinImpl = FqForwardIFqStandardWin<T, IFqPopupWinImpl<T, Itf, piid>>;

// Besides the bases a control such as CFqCoSysButton has, a window class adds the drop target and
// the focus interfaces.
class CFqCoStandardWin : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                         public atl::CComCoClass<CFqCoStandardWin>,
                         public CFqScriptableT<IFqStandardWinImpl<CFqCoStandardWin, IFqStandardWin, &IID_IFqStandardWin>>,
                         public IFqMsgHookSupporterImpl<CFqCoStandardWin>,
                         public IFqFrameMsgHandlerImpl<CFqCoStandardWin>,
                         public IFqCalcSizeSupporterImpl<CFqCoStandardWin>,
                         public IFqEventSupporterImpl<CFqCoStandardWin>,
                         public IFqWinDropTargetImpl<CFqCoStandardWin>,
                         public IFqWinFocusImpl<CFqCoStandardWin>,
                         public CFqProvideClassInfoImpl<FqClass_CFqCoStandardWin> {
public:
    // The class's own interface leads the map, as ATL uses the first entry for the object's
    // identity.
    BEGIN_COM_MAP(CFqCoStandardWin)
        COM_INTERFACE_ENTRY(IFqStandardWin)
        COM_INTERFACE_ENTRY2(IFqPopupWin, IFqStandardWin)
        FQ_WIN_COM_ENTRIES(CFqCoStandardWin, IFqStandardWin)
    END_COM_MAP()

    FQ_CONTROL_COCLASS_BODY(CFqCoStandardWin, CFqStandardWin, IFqStandardWin)
};
