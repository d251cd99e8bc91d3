// The button's COM class: forwards the element, frame and control interfaces to CFqButton and
// implements the button's own operations.
#pragma once

#include "elements/controls/CFqCoControl.h"
#include "runtime/FqComClass.h"
#include "CFqButton.h"
#include "FqButtonForward.h"

// Puts a COM class around CFqButton out of base templates, with no method written by hand.
// FqForwardIFqButton is stacked on IFqControlImpl, so the button's and the control's operations
// end in one IFqButton base; the other bases add hooks, frame messages, measuring and events.
class CFqCoButton : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                    public atl::CComCoClass<CFqCoButton>,
                    public CFqScriptableT<FqForwardIFqButton<CFqCoButton,
                        IFqControlImpl<CFqCoButton, IFqButton, &IID_IFqButton>>>,
                    public IFqMsgHookSupporterImpl<CFqCoButton>,
                    public IFqFrameMsgHandlerImpl<CFqCoButton>,
                    public IFqCalcSizeSupporterImpl<CFqCoButton>,
                    public IFqEventSupporterImpl<CFqCoButton>,
                    public CFqProvideClassInfoImpl<FqClass_CFqCoButton> {
public:
    // QueryInterface answers from this map, so a new interface needs an entry here as well as a
    // base.
    BEGIN_COM_MAP(CFqCoButton)
        FQ_CONTROL_COM_ENTRIES(CFqCoButton, IFqButton)
    END_COM_MAP()

    FQ_CONTROL_COCLASS_BODY(CFqCoButton, CFqButton, IFqButton)
};
