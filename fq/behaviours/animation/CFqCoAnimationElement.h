// The plain grouping node of an animation tree.
#pragma once

#include "FqCoAnimationT.h"
#include "CFqAnimationElement.h"

// COM face of CFqAnimationElement. IFqAnimationElement sits directly on IFqElementImpl here, with
// no animation chain between them, which is why the map ends with the element tail entries and not
// with the animation element entries that the action and storyboard classes use.
class CFqCoAnimationElement : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                              public atl::CComCoClass<CFqCoAnimationElement>,
                              public FqForwardIFqAnimationElement<CFqCoAnimationElement,
                                  IFqElementImpl<CFqCoAnimationElement, IFqAnimationElement, &IID_IFqAnimationElement>>,
                              public CFqProvideClassInfoImpl<FqClass_CFqCoAnimationElement> {
public:
    BEGIN_COM_MAP(CFqCoAnimationElement)
        COM_INTERFACE_ENTRY(IFqAnimationElement)
        FQ_ELEMENT_TAIL_ENTRIES(IFqAnimationElement)
    END_COM_MAP()

    FQ_ANIMATION_COCLASS_BODY(CFqCoAnimationElement, CFqAnimationElement, IFqAnimationElement)
};
