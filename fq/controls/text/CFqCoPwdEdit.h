// The COM class of CFqPwdEdit: the element, frame and control interfaces and IFqPwdEdit forwarded to it.
#pragma once

#include "elements/controls/CFqCoControl.h"
#include "runtime/FqComClass.h"
#include "CFqPwdEdit.h"
#include "FqPwdEditForward.h"

// Joins the shared control bases, the IFqPwdEdit forwarder and the CFqPwdEdit implementation into
// one COM object.
class CFqCoPwdEdit : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                     public atl::CComCoClass<CFqCoPwdEdit>,
                     public CFqScriptableT<FqForwardIFqPwdEdit<CFqCoPwdEdit,
                         IFqControlImpl<CFqCoPwdEdit, IFqPwdEdit, &IID_IFqPwdEdit>>>,
                     public IFqMsgHookSupporterImpl<CFqCoPwdEdit>,
                     public IFqFrameMsgHandlerImpl<CFqCoPwdEdit>,
                     public IFqCalcSizeSupporterImpl<CFqCoPwdEdit>,
                     public IFqEventSupporterImpl<CFqCoPwdEdit>,
                     public CFqProvideClassInfoImpl<FqClass_CFqCoPwdEdit> {
public:
    // The shared control entries are built on IFqPwdEdit, the same interface that is named to the
    // forwarder base and to the class body; the three must agree.
    BEGIN_COM_MAP(CFqCoPwdEdit)
        FQ_CONTROL_COM_ENTRIES(CFqCoPwdEdit, IFqPwdEdit)
    END_COM_MAP()

    FQ_CONTROL_COCLASS_BODY(CFqCoPwdEdit, CFqPwdEdit, IFqPwdEdit)
};
