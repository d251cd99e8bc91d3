// The padding effect.
#pragma once

#include "FqCoAnimationT.h"
#include "CFqPaddingEffect.h"

// COM face of CFqPaddingEffect. The effect is built over the trigger chain and not the animation
// chain: it reacts to a frame's messages and has no timed value, so the map takes the trigger
// entries.
class CFqCoPaddingEffect : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                           public atl::CComCoClass<CFqCoPaddingEffect>,
                           public FqForwardIFqPaddingEffect<CFqCoPaddingEffect,
                               FqTriggerChain<CFqCoPaddingEffect, IFqPaddingEffect, &IID_IFqPaddingEffect>>,
                           public CFqProvideClassInfoImpl<FqClass_CFqCoPaddingEffect> {
public:
    BEGIN_COM_MAP(CFqCoPaddingEffect)
        COM_INTERFACE_ENTRY(IFqPaddingEffect)
        FQ_TRIGGER_ENTRIES(IFqPaddingEffect)
    END_COM_MAP()

    FQ_ANIMATION_COCLASS_BODY(CFqCoPaddingEffect, CFqPaddingEffect, IFqPaddingEffect)
};
