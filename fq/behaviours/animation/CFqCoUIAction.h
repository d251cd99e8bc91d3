// The UI action.
#pragma once

#include "FqCoAnimationT.h"
#include "CFqUIAction.h"

// COM face of CFqUIAction, built over the action chain so that it can stand wherever an IFqAction
// is expected.
class CFqCoUIAction : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                      public atl::CComCoClass<CFqCoUIAction>,
                      public FqForwardIFqUIAction<CFqCoUIAction,
                          FqActionChain<CFqCoUIAction, IFqUIAction, &IID_IFqUIAction>>,
                      public CFqProvideClassInfoImpl<FqClass_CFqCoUIAction> {
public:
    // IFqAction needs its own entry, reached by a cast through IFqUIAction, or QueryInterface
    // would not find it.
    BEGIN_COM_MAP(CFqCoUIAction)
        COM_INTERFACE_ENTRY(IFqUIAction)
        COM_INTERFACE_ENTRY2(IFqAction, IFqUIAction)
        FQ_ANIMATION_ELEMENT_ENTRIES(IFqUIAction)
    END_COM_MAP()

    FQ_ANIMATION_COCLASS_BODY(CFqCoUIAction, CFqUIAction, IFqUIAction)
};
