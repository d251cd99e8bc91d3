// The COM class of CFqClientArea.
#pragma once

#include "elements/controls/CFqCoControl.h"
#include "runtime/FqComClass.h"
#include "CFqClientArea.h"
#include "FqStandardWinForward.h"

// IFqControlImpl is given IFqClientArea as its interface and the client area's forwarder wraps it,
// so control slots and client-area slots share one IFqClientArea base.
class CFqCoClientArea : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                        public atl::CComCoClass<CFqCoClientArea>,
                        public CFqScriptableT<FqForwardIFqClientArea<CFqCoClientArea,
                            IFqControlImpl<CFqCoClientArea, IFqClientArea, &IID_IFqClientArea>>>,
                        public IFqMsgHookSupporterImpl<CFqCoClientArea>,
                        public IFqFrameMsgHandlerImpl<CFqCoClientArea>,
                        public IFqCalcSizeSupporterImpl<CFqCoClientArea>,
                        public IFqEventSupporterImpl<CFqCoClientArea>,
                        public CFqProvideClassInfoImpl<FqClass_CFqCoClientArea> {
public:
    // The shared control entries are enough here, because the one interface this class adds is
    // passed to the macro as its second argument.
    BEGIN_COM_MAP(CFqCoClientArea)
        FQ_CONTROL_COM_ENTRIES(CFqCoClientArea, IFqClientArea)
    END_COM_MAP()

    FQ_CONTROL_COCLASS_BODY(CFqCoClientArea, CFqClientArea, IFqClientArea)
};
