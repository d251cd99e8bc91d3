// The COM class of CFqRadioButtonGroup.
#pragma once

#include "elements/controls/CFqCoControl.h"
#include "runtime/FqComClass.h"
#include "CFqRadioButtonGroup.h"
#include "FqCheckButtonForward.h"

// Wraps CFqRadioButtonGroup as a COM control in its own right. It has no IFqCheckable base, so it
// does without the IDispatch overrides that CFqCoCheckButton needs. The forwarding header included
// above is the check button's, so an edit there affects this class as well.
class CFqCoRadioButtonGroup : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                              public atl::CComCoClass<CFqCoRadioButtonGroup>,
                              public CFqScriptableT<FqForwardIFqRadioButtonGroup<CFqCoRadioButtonGroup,
                                  IFqControlImpl<CFqCoRadioButtonGroup, IFqRadioButtonGroup, &IID_IFqRadioButtonGroup>>>,
                              public IFqMsgHookSupporterImpl<CFqCoRadioButtonGroup>,
                              public IFqFrameMsgHandlerImpl<CFqCoRadioButtonGroup>,
                              public IFqCalcSizeSupporterImpl<CFqCoRadioButtonGroup>,
                              public IFqEventSupporterImpl<CFqCoRadioButtonGroup>,
                              public CFqProvideClassInfoImpl<FqClass_CFqCoRadioButtonGroup> {
public:
    // The shared entry list is enough, as no second dispatch interface has to be told apart.
    BEGIN_COM_MAP(CFqCoRadioButtonGroup)
        FQ_CONTROL_COM_ENTRIES(CFqCoRadioButtonGroup, IFqRadioButtonGroup)
    END_COM_MAP()

    FQ_CONTROL_COCLASS_BODY(CFqCoRadioButtonGroup, CFqRadioButtonGroup, IFqRadioButtonGroup)
};
