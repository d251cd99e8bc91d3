// The COM class of CFqSysButton: the control's interfaces, its own IFqSysButton slots and its own
// measuring (no padding, no "maxAutoSize").
#pragma once

#include "elements/controls/CFqCoControl.h"
#include "runtime/FqComClass.h"
#include "CFqSysButton.h"
#include "FqSysButtonForward.h"

// Assembled like any control class, except that CalcSize is overridden at the end of the class, so
// layout asks this button for its size by a route of its own.
class CFqCoSysButton : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                       public atl::CComCoClass<CFqCoSysButton>,
                       public CFqScriptableT<FqForwardIFqSysButton<CFqCoSysButton,
                           IFqControlImpl<CFqCoSysButton, IFqSysButton, &IID_IFqSysButton>>>,
                       public IFqMsgHookSupporterImpl<CFqCoSysButton>,
                       public IFqFrameMsgHandlerImpl<CFqCoSysButton>,
                       public IFqCalcSizeSupporterImpl<CFqCoSysButton>,
                       public IFqEventSupporterImpl<CFqCoSysButton>,
                       public CFqProvideClassInfoImpl<FqClass_CFqCoSysButton> {
public:
    // CalcSize needs no entry of its own here: overriding the virtual method changes what existing
    // interface pointers call.
    BEGIN_COM_MAP(CFqCoSysButton)
        FQ_CONTROL_COM_ENTRIES(CFqCoSysButton, IFqSysButton)
    END_COM_MAP()

    FQ_CONTROL_COCLASS_BODY(CFqCoSysButton, CFqSysButton, IFqSysButton)

    STDMETHOD(CalcSize)(int widthHint, int heightHint, SIZE *size) override
    {
        // Goes to CalcGroupSize, and both hints are passed on unchanged.
        return m_impl.CalcGroupSize(widthHint, heightHint, size);
    }
};
