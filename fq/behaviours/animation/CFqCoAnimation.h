// The animation base as a class of its own: it has no values.
#pragma once

#include "FqCoAnimationT.h"
#include "CFqAnimation.h"

// COM face of CFqAnimation, built over the animation element chain with IFqAnimation as the
// chain's interface. The chain and the entries macro in the map go together: a change of one needs
// the matching change of the other.
class CFqCoAnimation : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                       public atl::CComCoClass<CFqCoAnimation>,
                       public FqForwardIFqAnimation<CFqCoAnimation,
                           FqAnimationElementChain<CFqCoAnimation, IFqAnimation, &IID_IFqAnimation>>,
                       public CFqProvideClassInfoImpl<FqClass_CFqCoAnimation> {
public:
    BEGIN_COM_MAP(CFqCoAnimation)
        COM_INTERFACE_ENTRY(IFqAnimation)
        FQ_ANIMATION_ELEMENT_ENTRIES(IFqAnimation)
    END_COM_MAP()

    FQ_ANIMATION_COCLASS_BODY(CFqCoAnimation, CFqAnimation, IFqAnimation)
};
