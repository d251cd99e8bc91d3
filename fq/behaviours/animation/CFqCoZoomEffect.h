// The zoom effect.
#pragma once

#include "FqCoAnimationT.h"
#include "CFqZoomEffect.h"

// COM face of CFqZoomEffect, built over the trigger chain like the padding effect. The map's
// entries macro is given IFqZoomEffect, the same interface the chain is built on, so both describe
// one inheritance path.
class CFqCoZoomEffect : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                        public atl::CComCoClass<CFqCoZoomEffect>,
                        public FqForwardIFqZoomEffect<CFqCoZoomEffect,
                            FqTriggerChain<CFqCoZoomEffect, IFqZoomEffect, &IID_IFqZoomEffect>>,
                        public CFqProvideClassInfoImpl<FqClass_CFqCoZoomEffect> {
public:
    BEGIN_COM_MAP(CFqCoZoomEffect)
        COM_INTERFACE_ENTRY(IFqZoomEffect)
        FQ_TRIGGER_ENTRIES(IFqZoomEffect)
    END_COM_MAP()

    FQ_ANIMATION_COCLASS_BODY(CFqCoZoomEffect, CFqZoomEffect, IFqZoomEffect)
};
