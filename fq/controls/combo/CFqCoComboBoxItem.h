// The COM class of CFqComboBoxItem: the element, frame and control interfaces and the item's own.
#pragma once

#include "elements/controls/CFqCoControl.h"
#include "runtime/FqComClass.h"
#include "CFqComboBoxItem.h"
#include "FqComboBoxForward.h"

// Built in the same layers as the combo box class: IFqControlImpl at the core on IFqComboBoxItem,
// the item's forwarder around it and CFqScriptableT outermost. The class name is passed to each
// template, so a copy made for a new control must change it in all of them.
class CFqCoComboBoxItem : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                          public atl::CComCoClass<CFqCoComboBoxItem>,
                          public CFqScriptableT<FqForwardIFqComboBoxItem<CFqCoComboBoxItem,
                              IFqControlImpl<CFqCoComboBoxItem, IFqComboBoxItem, &IID_IFqComboBoxItem>>>,
                          public IFqMsgHookSupporterImpl<CFqCoComboBoxItem>,
                          public IFqFrameMsgHandlerImpl<CFqCoComboBoxItem>,
                          public IFqCalcSizeSupporterImpl<CFqCoComboBoxItem>,
                          public IFqEventSupporterImpl<CFqCoComboBoxItem>,
                          public CFqProvideClassInfoImpl<FqClass_CFqCoComboBoxItem> {
public:
    // IFqComboBoxItem is passed along as the interface that the shared control entries are built
    // on.
    BEGIN_COM_MAP(CFqCoComboBoxItem)
        FQ_CONTROL_COM_ENTRIES(CFqCoComboBoxItem, IFqComboBoxItem)
    END_COM_MAP()

    FQ_CONTROL_COCLASS_BODY(CFqCoComboBoxItem, CFqComboBoxItem, IFqComboBoxItem)
};
