// The COM class of CFqProgress: forwards the element, frame and control interfaces to it.
#pragma once

#include "elements/controls/CFqCoControl.h"
#include "runtime/FqComClass.h"
#include "CFqProgress.h"
#include "FqProgressForward.h"

// Gives CFqProgress its COM identity through templates that take CFqCoProgress as a parameter.
// When this declaration is copied for another control, each of these arguments must be changed to
// the new class, or a base would be built for the wrong type.
class CFqCoProgress : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                public atl::CComCoClass<CFqCoProgress>,
                public CFqScriptableT<FqForwardIFqProgress<CFqCoProgress,
                    IFqControlImpl<CFqCoProgress, IFqProgress, &IID_IFqProgress>>>,
                public IFqMsgHookSupporterImpl<CFqCoProgress>,
                public IFqFrameMsgHandlerImpl<CFqCoProgress>,
                public IFqCalcSizeSupporterImpl<CFqCoProgress>,
                public IFqEventSupporterImpl<CFqCoProgress>,
                public CFqProvideClassInfoImpl<FqClass_CFqCoProgress> {
public:
    // IFqProgress stands for the whole control chain here.
    BEGIN_COM_MAP(CFqCoProgress)
        FQ_CONTROL_COM_ENTRIES(CFqCoProgress, IFqProgress)
    END_COM_MAP()

    FQ_CONTROL_COCLASS_BODY(CFqCoProgress, CFqProgress, IFqProgress)
};
