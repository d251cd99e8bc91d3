// The generic action (it does nothing).
#pragma once

#include "FqCoAnimationT.h"
#include "CFqAction.h"

// COM face of CFqAction: the ATL bases bring reference counting and class creation, and the
// forwarding base is built over the animation element chain. An interface missing from the map
// below cannot be obtained through QueryInterface.
class CFqCoAction : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                    public atl::CComCoClass<CFqCoAction>,
                    public FqForwardIFqAction<CFqCoAction,
                        FqAnimationElementChain<CFqCoAction, IFqAction, &IID_IFqAction>>,
                    public CFqProvideClassInfoImpl<FqClass_CFqCoAction> {
public:
    BEGIN_COM_MAP(CFqCoAction)
        COM_INTERFACE_ENTRY(IFqAction)
        FQ_ANIMATION_ELEMENT_ENTRIES(IFqAction)
    END_COM_MAP()

    FQ_ANIMATION_COCLASS_BODY(CFqCoAction, CFqAction, IFqAction)
};
