// The COM class of CFqComboButton: the element, frame and control interfaces and the combo button's own.
#pragma once

#include "elements/controls/CFqCoControl.h"
#include "runtime/FqComClass.h"
#include "CFqComboButton.h"
#include "FqComboButtonForward.h"

class CFqCoComboButton : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                public atl::CComCoClass<CFqCoComboButton>,
                public CFqScriptableT<FqForwardIFqComboButton<CFqCoComboButton,
                    IFqControlImpl<CFqCoComboButton, IFqComboButton, &IID_IFqComboButton>>>,
                public IFqMsgHookSupporterImpl<CFqCoComboButton>,
                public IFqFrameMsgHandlerImpl<CFqCoComboButton>,
                public IFqCalcSizeSupporterImpl<CFqCoComboButton>,
                public IFqEventSupporterImpl<CFqCoComboButton>,
                public CFqProvideClassInfoImpl<FqClass_CFqCoComboButton> {
public:
    BEGIN_COM_MAP(CFqCoComboButton)
        FQ_CONTROL_COM_ENTRIES(CFqCoComboButton, IFqComboButton)
    END_COM_MAP()

    FQ_CONTROL_COCLASS_BODY(CFqCoComboButton, CFqComboButton, IFqComboButton)

    // The control's highlight background is bound to the pushed button part over a highlighted control too.
    STDMETHOD(put_highlightBackground)(IFqDraw *d) override
    {
        m_impl.SetStateDraw(FQCOMBO_BUTTON_PUSHED | FQSTATE_HIGHLIGHT, d, FQCOMBO_BUTTON_MASK | FQSTATE_VISUAL_MASK);
        return m_impl.CFqControl::put_highlightBackground(d);
    }
};
