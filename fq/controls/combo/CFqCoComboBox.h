// The COM class of CFqComboBox: the element, frame and control interfaces and the combo box's own.
#pragma once

#include "elements/controls/CFqCoControl.h"
#include "runtime/FqComClass.h"
#include "CFqComboBox.h"
#include "FqComboBoxForward.h"

// The chain is read from the inside out: IFqControlImpl supplies the control methods on
// IFqComboBox, FqForwardIFqComboBox layers the combo box's own methods over it, and CFqScriptableT
// wraps the result. The behaviour itself sits in CFqComboBox, which is named in the body macro
// below.
class CFqCoComboBox : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                      public atl::CComCoClass<CFqCoComboBox>,
                      public CFqScriptableT<FqForwardIFqComboBox<CFqCoComboBox,
                          IFqControlImpl<CFqCoComboBox, IFqComboBox, &IID_IFqComboBox>>>,
                      public IFqMsgHookSupporterImpl<CFqCoComboBox>,
                      public IFqFrameMsgHandlerImpl<CFqCoComboBox>,
                      public IFqCalcSizeSupporterImpl<CFqCoComboBox>,
                      public IFqEventSupporterImpl<CFqCoComboBox>,
                      public CFqProvideClassInfoImpl<FqClass_CFqCoComboBox> {
public:
    // IFqComboBox is passed along as the interface that the shared control entries are built on.
    BEGIN_COM_MAP(CFqCoComboBox)
        FQ_CONTROL_COM_ENTRIES(CFqCoComboBox, IFqComboBox)
    END_COM_MAP()

    FQ_CONTROL_COCLASS_BODY(CFqCoComboBox, CFqComboBox, IFqComboBox)
};
