// The key-frame animation.
#pragma once

#include "FqCoAnimationT.h"
#include "CFqMutiFrameAnimation.h"

// COM face of CFqMutiFrameAnimation, built over the animation chain. The reference count lives in
// this object through CComObjectRootEx, so outside holders keep it alive with interface pointers
// and must not delete it; its threading follows the module's CComObjectThreadModel.
class CFqCoMutiFrameAnimation : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                                public atl::CComCoClass<CFqCoMutiFrameAnimation>,
                                public FqForwardIFqMutiFrameAnimation<CFqCoMutiFrameAnimation,
                                    FqAnimationChain<CFqCoMutiFrameAnimation, IFqMutiFrameAnimation, &IID_IFqMutiFrameAnimation>>,
                                public CFqProvideClassInfoImpl<FqClass_CFqCoMutiFrameAnimation> {
public:
    BEGIN_COM_MAP(CFqCoMutiFrameAnimation)
        COM_INTERFACE_ENTRY(IFqMutiFrameAnimation)
        FQ_ANIMATION_ENTRIES(IFqMutiFrameAnimation)
    END_COM_MAP()

    FQ_ANIMATION_COCLASS_BODY(CFqCoMutiFrameAnimation, CFqMutiFrameAnimation, IFqMutiFrameAnimation)
};
