// The COM class of CFqSpinControl: IFqSpinControl over the edit's forwarders (IFqEditImpl).
#pragma once

#include "CFqCoEdit.h"
#include "CFqSpinControl.h"
#include "FqSpinForward.h"

// Joins the shared control bases, the IFqSpinControl forwarder laid over the edit's, and the
// CFqSpinControl implementation into one COM object.
class CFqCoSpinControl : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                         public atl::CComCoClass<CFqCoSpinControl>,
                         public CFqScriptableT<FqForwardIFqSpinControl<CFqCoSpinControl,
                             IFqEditImpl<CFqCoSpinControl, IFqSpinControl, &IID_IFqSpinControl>>>,
                         public IFqMsgHookSupporterImpl<CFqCoSpinControl>,
                         public IFqFrameMsgHandlerImpl<CFqCoSpinControl>,
                         public IFqCalcSizeSupporterImpl<CFqCoSpinControl>,
                         public IFqEventSupporterImpl<CFqCoSpinControl>,
                         public CFqProvideClassInfoImpl<FqClass_CFqCoSpinControl> {
public:
    // IFqEdit is answered with the IFqSpinControl pointer, so a client that knows only the edit
    // interface can drive the spin control as an edit.
    BEGIN_COM_MAP(CFqCoSpinControl)
        FQ_CONTROL_COM_ENTRIES(CFqCoSpinControl, IFqSpinControl)
        COM_INTERFACE_ENTRY2(IFqEdit, IFqSpinControl)
    END_COM_MAP()

    FQ_CONTROL_COCLASS_BODY(CFqCoSpinControl, CFqSpinControl, IFqSpinControl)
};
