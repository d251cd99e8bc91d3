// The storyboard.
#pragma once

#include "FqCoAnimationT.h"
#include "CFqStoryboard.h"

// COM face of CFqStoryboard. It stands on the animation element chain, like the generic action,
// and not on the chain of the formula and key-frame animations, so the map takes the animation
// element entries.
class CFqCoStoryboard : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                        public atl::CComCoClass<CFqCoStoryboard>,
                        public FqForwardIFqStoryboard<CFqCoStoryboard,
                            FqAnimationElementChain<CFqCoStoryboard, IFqStoryboard, &IID_IFqStoryboard>>,
                        public CFqProvideClassInfoImpl<FqClass_CFqCoStoryboard> {
public:
    BEGIN_COM_MAP(CFqCoStoryboard)
        COM_INTERFACE_ENTRY(IFqStoryboard)
        FQ_ANIMATION_ELEMENT_ENTRIES(IFqStoryboard)
    END_COM_MAP()

    FQ_ANIMATION_COCLASS_BODY(CFqCoStoryboard, CFqStoryboard, IFqStoryboard)
};
