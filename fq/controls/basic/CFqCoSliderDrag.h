// The COM class of the slider's thumb.
#pragma once

#include "elements/controls/CFqCoControl.h"
#include "runtime/FqComClass.h"
#include "CFqSliderDrag.h"

// Exposes the thumb as a COM object of its own. CFqScriptableT wraps IFqControlImpl directly here,
// with no forwarding layer between them. The ATL bases supply reference counting and class
// creation, and the COM map decides which interfaces QueryInterface answers.
class CFqCoSliderDrag : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                public atl::CComCoClass<CFqCoSliderDrag>,
                public CFqScriptableT<IFqControlImpl<CFqCoSliderDrag, IFqSliderDrag, &IID_IFqSliderDrag>>,
                public IFqMsgHookSupporterImpl<CFqCoSliderDrag>,
                public IFqFrameMsgHandlerImpl<CFqCoSliderDrag>,
                public IFqCalcSizeSupporterImpl<CFqCoSliderDrag>,
                public IFqEventSupporterImpl<CFqCoSliderDrag>,
                public CFqProvideClassInfoImpl<FqClass_CFqCoSliderDrag> {
public:
    BEGIN_COM_MAP(CFqCoSliderDrag)
        FQ_CONTROL_COM_ENTRIES(CFqCoSliderDrag, IFqSliderDrag)
    END_COM_MAP()

    FQ_CONTROL_COCLASS_BODY(CFqCoSliderDrag, CFqSliderDrag, IFqSliderDrag)
};
