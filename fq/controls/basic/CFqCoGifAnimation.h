// The COM class of CFqGifAnimation.
#pragma once

#include "elements/controls/CFqCoControl.h"
#include "runtime/FqComClass.h"
#include "CFqGifAnimation.h"
#include "FqGifAnimationForward.h"

// Builds the COM side of CFqGifAnimation from nested templates. FqForwardIFqGifAnimation derives
// from IFqControlImpl instead of standing beside it: as separate bases the two would each bring
// their own copy of the interface, and neither would complete the other's.
class CFqCoGifAnimation : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                          public atl::CComCoClass<CFqCoGifAnimation>,
                          public CFqScriptableT<FqForwardIFqGifAnimation<CFqCoGifAnimation,
                              IFqControlImpl<CFqCoGifAnimation, IFqGifAnimation, &IID_IFqGifAnimation>>>,
                          public IFqMsgHookSupporterImpl<CFqCoGifAnimation>,
                          public IFqFrameMsgHandlerImpl<CFqCoGifAnimation>,
                          public IFqCalcSizeSupporterImpl<CFqCoGifAnimation>,
                          public IFqEventSupporterImpl<CFqCoGifAnimation>,
                          public CFqProvideClassInfoImpl<FqClass_CFqCoGifAnimation> {
public:
    // IFqGifAnimation is passed on as the primary interface, the same one that the base chain
    // above implements.
    BEGIN_COM_MAP(CFqCoGifAnimation)
        FQ_CONTROL_COM_ENTRIES(CFqCoGifAnimation, IFqGifAnimation)
    END_COM_MAP()

    FQ_CONTROL_COCLASS_BODY(CFqCoGifAnimation, CFqGifAnimation, IFqGifAnimation)
};
