// The COM class of CFqSequenceButton: the element, frame and control interfaces and its own; not IFqButton.
#pragma once

#include "elements/controls/CFqCoControl.h"
#include "runtime/FqComClass.h"
#include "CFqSequenceButton.h"
#include "FqSequenceButtonForward.h"

class CFqCoSequenceButton : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                public atl::CComCoClass<CFqCoSequenceButton>,
                public CFqScriptableT<FqForwardIFqSequenceButton<CFqCoSequenceButton,
                    IFqControlImpl<CFqCoSequenceButton, IFqSequenceButton, &IID_IFqSequenceButton>>>,
                public IFqMsgHookSupporterImpl<CFqCoSequenceButton>,
                public IFqFrameMsgHandlerImpl<CFqCoSequenceButton>,
                public IFqCalcSizeSupporterImpl<CFqCoSequenceButton>,
                public IFqEventSupporterImpl<CFqCoSequenceButton>,
                public CFqProvideClassInfoImpl<FqClass_CFqCoSequenceButton> {
public:
    BEGIN_COM_MAP(CFqCoSequenceButton)
        FQ_CONTROL_COM_ENTRIES(CFqCoSequenceButton, IFqSequenceButton)
    END_COM_MAP()

    FQ_CONTROL_COCLASS_BODY(CFqCoSequenceButton, CFqSequenceButton, IFqSequenceButton)

    // Measured by the button itself: no padding, no "maxAutoSize".
    STDMETHOD(CalcSize)(int widthHint, int heightHint, SIZE *size) override
    {
        return m_impl.CalcSize(widthHint, heightHint, size);
    }
};
