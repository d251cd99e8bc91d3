// The formula object.
#pragma once

#include "FqCoAnimationT.h"
#include "CFqFormula.h"

// COM face of CFqFormula. A formula is an element but not an animation: its interface sits
// directly on IFqElementImpl, so the map adds the element tail entries and none of the animation
// ones.
class CFqCoFormula : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                     public atl::CComCoClass<CFqCoFormula>,
                     public FqForwardIFqFormula<CFqCoFormula,
                         IFqElementImpl<CFqCoFormula, IFqFormula, &IID_IFqFormula>>,
                     public CFqProvideClassInfoImpl<FqClass_CFqCoFormula> {
public:
    BEGIN_COM_MAP(CFqCoFormula)
        COM_INTERFACE_ENTRY(IFqFormula)
        FQ_ELEMENT_TAIL_ENTRIES(IFqFormula)
    END_COM_MAP()

    FQ_ANIMATION_COCLASS_BODY(CFqCoFormula, CFqFormula, IFqFormula)
};
