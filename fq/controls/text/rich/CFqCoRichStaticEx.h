// The COM class of CFqRichStaticEx.
#pragma once

#include "elements/controls/CFqCoControl.h"
#include "runtime/FqComClass.h"
#include "CFqRichStaticEx.h"
#include "FqRichStaticForward.h"

// Builds the COM object of the extended rich static the way CFqCoRichStatic is built, with
// IFqRichStaticEx and its own forwarding template in the chain. The class names itself as a
// template argument in its base list, so a rename has to reach those arguments, the map and the
// body macro together.
class CFqCoRichStaticEx : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                        public atl::CComCoClass<CFqCoRichStaticEx>,
                        public CFqScriptableT<FqForwardIFqRichStaticEx<CFqCoRichStaticEx,
                            IFqControlImpl<CFqCoRichStaticEx, IFqRichStaticEx, &IID_IFqRichStaticEx>>>,
                        public IFqMsgHookSupporterImpl<CFqCoRichStaticEx>,
                        public IFqFrameMsgHandlerImpl<CFqCoRichStaticEx>,
                        public IFqCalcSizeSupporterImpl<CFqCoRichStaticEx>,
                        public IFqEventSupporterImpl<CFqCoRichStaticEx>,
                        public CFqProvideClassInfoImpl<FqClass_CFqCoRichStaticEx> {
public:
    BEGIN_COM_MAP(CFqCoRichStaticEx)
        FQ_CONTROL_COM_ENTRIES(CFqCoRichStaticEx, IFqRichStaticEx)
    END_COM_MAP()

    FQ_CONTROL_COCLASS_BODY(CFqCoRichStaticEx, CFqRichStaticEx, IFqRichStaticEx)
};
