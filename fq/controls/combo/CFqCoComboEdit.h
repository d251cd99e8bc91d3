// The COM class of CFqComboEdit: the element, frame and control interfaces and the combo edit's own.
#pragma once

#include "elements/controls/CFqCoControl.h"
#include "runtime/FqComClass.h"
#include "CFqComboEdit.h"
#include "FqComboEditForward.h"

// IFqControlImpl supplies the control methods on IFqComboEdit, the combo edit's forwarder adds its
// own methods over them, and CFqScriptableT wraps both. The body macro below ties this shell to
// CFqComboEdit, where the behaviour is.
class CFqCoComboEdit : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                       public atl::CComCoClass<CFqCoComboEdit>,
                       public CFqScriptableT<FqForwardIFqComboEdit<CFqCoComboEdit,
                           IFqControlImpl<CFqCoComboEdit, IFqComboEdit, &IID_IFqComboEdit>>>,
                       public IFqMsgHookSupporterImpl<CFqCoComboEdit>,
                       public IFqFrameMsgHandlerImpl<CFqCoComboEdit>,
                       public IFqCalcSizeSupporterImpl<CFqCoComboEdit>,
                       public IFqEventSupporterImpl<CFqCoComboEdit>,
                       public CFqProvideClassInfoImpl<FqClass_CFqCoComboEdit> {
public:
    // IFqComboEdit is passed along as the interface that the shared control entries are built on.
    BEGIN_COM_MAP(CFqCoComboEdit)
        FQ_CONTROL_COM_ENTRIES(CFqCoComboEdit, IFqComboEdit)
    END_COM_MAP()

    FQ_CONTROL_COCLASS_BODY(CFqCoComboEdit, CFqComboEdit, IFqComboEdit)
};
