// The animation trigger.
#pragma once

#include "FqCoAnimationT.h"
#include "CFqAnimationTrigger.h"

// COM face of CFqAnimationTrigger, built over the trigger chain that the padding and zoom effects
// share. The class, its interface and its IID are each named several times in the bases, and these
// must agree or the object would answer for the wrong interface.
class CFqCoAnimationTrigger : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                              public atl::CComCoClass<CFqCoAnimationTrigger>,
                              public FqForwardIFqAnimationTrigger<CFqCoAnimationTrigger,
                                  FqTriggerChain<CFqCoAnimationTrigger, IFqAnimationTrigger, &IID_IFqAnimationTrigger>>,
                              public CFqProvideClassInfoImpl<FqClass_CFqCoAnimationTrigger> {
public:
    BEGIN_COM_MAP(CFqCoAnimationTrigger)
        COM_INTERFACE_ENTRY(IFqAnimationTrigger)
        FQ_TRIGGER_ENTRIES(IFqAnimationTrigger)
    END_COM_MAP()

    FQ_ANIMATION_COCLASS_BODY(CFqCoAnimationTrigger, CFqAnimationTrigger, IFqAnimationTrigger)
};
