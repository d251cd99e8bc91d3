// The formula animation.
#pragma once

#include "FqCoAnimationT.h"
#include "CFqFormulaAnimation.h"

// COM face of CFqFormulaAnimation. It uses the animation chain, as the key-frame and interpolated
// animations do, and the map therefore takes FQ_ANIMATION_ENTRIES; the animation element entries
// belong to the classes built over the shorter element chain.
class CFqCoFormulaAnimation : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                              public atl::CComCoClass<CFqCoFormulaAnimation>,
                              public FqForwardIFqFormulaAnimation<CFqCoFormulaAnimation,
                                  FqAnimationChain<CFqCoFormulaAnimation, IFqFormulaAnimation, &IID_IFqFormulaAnimation>>,
                              public CFqProvideClassInfoImpl<FqClass_CFqCoFormulaAnimation> {
public:
    BEGIN_COM_MAP(CFqCoFormulaAnimation)
        COM_INTERFACE_ENTRY(IFqFormulaAnimation)
        FQ_ANIMATION_ENTRIES(IFqFormulaAnimation)
    END_COM_MAP()

    FQ_ANIMATION_COCLASS_BODY(CFqCoFormulaAnimation, CFqFormulaAnimation, IFqFormulaAnimation)
};
