// The COM class of CFqPwdSafeEdit: the element, frame and control interfaces and IFqPwdSafeEdit
// forwarded to it.
#pragma once

#include "elements/controls/CFqCoControl.h"
#include "runtime/FqComClass.h"
#include "CFqPwdSafeEdit.h"
#include "FqPwdEditForward.h"

// Joins the shared control bases, the IFqPwdSafeEdit forwarder and the CFqPwdSafeEdit
// implementation into one COM object.
class CFqCoPwdSafeEdit : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                         public atl::CComCoClass<CFqCoPwdSafeEdit>,
                         public CFqScriptableT<FqForwardIFqPwdSafeEdit<CFqCoPwdSafeEdit,
                             IFqControlImpl<CFqCoPwdSafeEdit, IFqPwdSafeEdit, &IID_IFqPwdSafeEdit>>>,
                         public IFqMsgHookSupporterImpl<CFqCoPwdSafeEdit>,
                         public IFqFrameMsgHandlerImpl<CFqCoPwdSafeEdit>,
                         public IFqCalcSizeSupporterImpl<CFqCoPwdSafeEdit>,
                         public IFqEventSupporterImpl<CFqCoPwdSafeEdit>,
                         public CFqProvideClassInfoImpl<FqClass_CFqCoPwdSafeEdit> {
public:
    // The shared control entries are built on IFqPwdSafeEdit, the same interface that is named to
    // the forwarder base and to the class body; the three must agree.
    BEGIN_COM_MAP(CFqCoPwdSafeEdit)
        FQ_CONTROL_COM_ENTRIES(CFqCoPwdSafeEdit, IFqPwdSafeEdit)
    END_COM_MAP()

    FQ_CONTROL_COCLASS_BODY(CFqCoPwdSafeEdit, CFqPwdSafeEdit, IFqPwdSafeEdit)
};
