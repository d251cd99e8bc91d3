// The COM class of CFqRichStatic.
#pragma once

#include "elements/controls/CFqCoControl.h"
#include "runtime/FqComClass.h"
#include "CFqRichStatic.h"
#include "FqRichStaticForward.h"

// Puts the rich static's COM object together from template bases. IFqControlImpl, bound to
// IFqRichStatic, is passed to the forwarding template and that one to CFqScriptableT, while
// message hooks, frame messages, size calculation and events come in as separate bases.
class CFqCoRichStatic : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                        public atl::CComCoClass<CFqCoRichStatic>,
                        public CFqScriptableT<FqForwardIFqRichStatic<CFqCoRichStatic,
                            IFqControlImpl<CFqCoRichStatic, IFqRichStatic, &IID_IFqRichStatic>>>,
                        public IFqMsgHookSupporterImpl<CFqCoRichStatic>,
                        public IFqFrameMsgHandlerImpl<CFqCoRichStatic>,
                        public IFqCalcSizeSupporterImpl<CFqCoRichStatic>,
                        public IFqEventSupporterImpl<CFqCoRichStatic>,
                        public CFqProvideClassInfoImpl<FqClass_CFqCoRichStatic> {
public:
    // QueryInterface answers from this map, so an inherited interface reaches clients only through
    // an entry here.
    BEGIN_COM_MAP(CFqCoRichStatic)
        FQ_CONTROL_COM_ENTRIES(CFqCoRichStatic, IFqRichStatic)
    END_COM_MAP()

    FQ_CONTROL_COCLASS_BODY(CFqCoRichStatic, CFqRichStatic, IFqRichStatic)
};
