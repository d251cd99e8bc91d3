// The COM class of CFqSlider: forwards the element, frame and control interfaces to it.
#pragma once

#include "elements/controls/CFqCoControl.h"
#include "runtime/FqComClass.h"
#include "CFqSlider.h"
#include "FqSliderForward.h"

// Exposes the slider as a COM object. FqForwardIFqSlider is layered on IFqControlImpl, and
// CFqScriptableT wraps both, so the slider's own interface is one inheritance chain. The ATL bases
// supply reference counting and class creation, and the COM map decides which interfaces
// QueryInterface answers.
class CFqCoSlider : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                public atl::CComCoClass<CFqCoSlider>,
                public CFqScriptableT<FqForwardIFqSlider<CFqCoSlider,
                    IFqControlImpl<CFqCoSlider, IFqSlider, &IID_IFqSlider>>>,
                public IFqMsgHookSupporterImpl<CFqCoSlider>,
                public IFqFrameMsgHandlerImpl<CFqCoSlider>,
                public IFqCalcSizeSupporterImpl<CFqCoSlider>,
                public IFqEventSupporterImpl<CFqCoSlider>,
                public CFqProvideClassInfoImpl<FqClass_CFqCoSlider> {
public:
    BEGIN_COM_MAP(CFqCoSlider)
        FQ_CONTROL_COM_ENTRIES(CFqCoSlider, IFqSlider)
    END_COM_MAP()

    FQ_CONTROL_COCLASS_BODY(CFqCoSlider, CFqSlider, IFqSlider)
};
