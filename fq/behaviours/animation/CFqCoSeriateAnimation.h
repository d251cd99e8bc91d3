// The interpolated animation.
#pragma once

#include "FqCoAnimationT.h"
#include "CFqSeriateAnimation.h"

// COM face of CFqSeriateAnimation, built over the animation chain. An interface added to this
// object needs both a base that implements it and an entry in the map below; with the base alone,
// QueryInterface would still refuse it.
class CFqCoSeriateAnimation : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                              public atl::CComCoClass<CFqCoSeriateAnimation>,
                              public FqForwardIFqSeriateAnimation<CFqCoSeriateAnimation,
                                  FqAnimationChain<CFqCoSeriateAnimation, IFqSeriateAnimation, &IID_IFqSeriateAnimation>>,
                              public CFqProvideClassInfoImpl<FqClass_CFqCoSeriateAnimation> {
public:
    BEGIN_COM_MAP(CFqCoSeriateAnimation)
        COM_INTERFACE_ENTRY(IFqSeriateAnimation)
        FQ_ANIMATION_ENTRIES(IFqSeriateAnimation)
    END_COM_MAP()

    FQ_ANIMATION_COCLASS_BODY(CFqCoSeriateAnimation, CFqSeriateAnimation, IFqSeriateAnimation)
};
