// The COM class of CFqMessageBox. IFqMessageBoxImpl forwards the box's own slots to any implementation
// derived from CFqMessageBox.
#pragma once

#include "CFqCoStandardWin.h"
#include "CFqMessageBox.h"
#include "FqMessageBoxForward.h"

// T is the final COM class and Itf the interface it exposes. Both using lines are needed because
// C++ hides base functions by name alone, so different parameters would not keep the popup's
// DoModal visible.
template <class T, class Itf, const IID *piid>
class IFqMessageBoxImpl : public FqForwardIFqMessageBox<T, IFqStandardWinImpl<T, Itf, piid>> {
public:
    // The popup's modal loop, hidden by the box's own DoModal otherwise.
    using IFqStandardWinImpl<T, Itf, piid>::DoModal;
    using FqForwardIFqMessageBox<T, IFqStandardWinImpl<T, Itf, piid>>::DoModal;
};

// The list of bases is that of CFqCoStandardWin; only the forwarding chain differs, with
// IFqMessageBoxImpl as its outer layer.
class CFqCoMessageBox : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                        public atl::CComCoClass<CFqCoMessageBox>,
                        public CFqScriptableT<IFqMessageBoxImpl<CFqCoMessageBox, IFqMessageBox, &IID_IFqMessageBox>>,
                        public IFqMsgHookSupporterImpl<CFqCoMessageBox>,
                        public IFqFrameMsgHandlerImpl<CFqCoMessageBox>,
                        public IFqCalcSizeSupporterImpl<CFqCoMessageBox>,
                        public IFqEventSupporterImpl<CFqCoMessageBox>,
                        public IFqWinDropTargetImpl<CFqCoMessageBox>,
                        public IFqWinFocusImpl<CFqCoMessageBox>,
                        public CFqProvideClassInfoImpl<FqClass_CFqCoMessageBox> {
public:
    // A query for IFqStandardWin or IFqPopupWin is answered by casting through IFqMessageBox, the
    // single base that carries those slots.
    BEGIN_COM_MAP(CFqCoMessageBox)
        COM_INTERFACE_ENTRY(IFqMessageBox)
        COM_INTERFACE_ENTRY2(IFqStandardWin, IFqMessageBox)
        COM_INTERFACE_ENTRY2(IFqPopupWin, IFqMessageBox)
        FQ_WIN_COM_ENTRIES(CFqCoMessageBox, IFqMessageBox)
    END_COM_MAP()

    FQ_CONTROL_COCLASS_BODY(CFqCoMessageBox, CFqMessageBox, IFqMessageBox)
};
