// The COM class of CFqSizeGrip: forwards the element, frame and control interfaces to it.
#pragma once

#include "elements/controls/CFqCoControl.h"
#include "runtime/FqComClass.h"
#include "CFqSizeGrip.h"

class CFqCoSizeGrip : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                public atl::CComCoClass<CFqCoSizeGrip>,
                public IFqControlImpl<CFqCoSizeGrip, IFqSizeGrip, &IID_IFqSizeGrip>,
                public IFqMsgHookSupporterImpl<CFqCoSizeGrip>,
                public IFqFrameMsgHandlerImpl<CFqCoSizeGrip>,
                public IFqCalcSizeSupporterImpl<CFqCoSizeGrip>,
                public IFqEventSupporterImpl<CFqCoSizeGrip>,
                public CFqProvideClassInfoImpl<FqClass_CFqCoSizeGrip> {
public:
    BEGIN_COM_MAP(CFqCoSizeGrip)
        FQ_CONTROL_COM_ENTRIES(CFqCoSizeGrip, IFqSizeGrip)
    END_COM_MAP()

    FQ_CONTROL_COCLASS_BODY(CFqCoSizeGrip, CFqSizeGrip, IFqSizeGrip)

    // The grip measures as its background, without padding.
    STDMETHOD(CalcSize)(int widthHint, int heightHint, SIZE *size) override
    {
        return m_impl.CalcSizeFromBackground(widthHint, heightHint, size);
    }
};
