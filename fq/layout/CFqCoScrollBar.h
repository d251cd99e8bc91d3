// The scroll bar's coclass: a control with the bar's range, layout, metrics and the twenty draw
// properties (vertical and horizontal names share the ten fields).
#pragma once

#include "CFqScrollBar.h"
#include "FqLayout.h"
#include "FqLayoutForward.h"
#include "elements/controls/CFqCoControl.h"

class CFqCoScrollBar : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                       public atl::CComCoClass<CFqCoScrollBar>,
                       public CFqScriptableT<FqForwardIFqScrollBar<CFqCoScrollBar,
                           IFqControlImpl<CFqCoScrollBar, IFqScrollBar, &IID_IFqScrollBar>>>,
                       public IFqMsgHookSupporterImpl<CFqCoScrollBar>,
                       public IFqFrameMsgHandlerImpl<CFqCoScrollBar>,
                       public IFqCalcSizeSupporterImpl<CFqCoScrollBar>,
                       public IFqEventSupporterImpl<CFqCoScrollBar>,
                       public CFqProvideClassInfoImpl<FqClass_CFqCoScrollBar> {
public:
    BEGIN_COM_MAP(CFqCoScrollBar)
        FQ_CONTROL_COM_ENTRIES(CFqCoScrollBar, IFqScrollBar)
    END_COM_MAP()

    FQ_CONTROL_COCLASS_BODY(CFqCoScrollBar, CFqScrollBar, IFqScrollBar)
};
