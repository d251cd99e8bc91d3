// The COM class of CFqComboBoxPearlItem: the element, frame and control interfaces and the pearl item's own.
#pragma once

#include "elements/controls/CFqCoControl.h"
#include "runtime/FqComClass.h"
#include "CFqComboBoxPearlItem.h"
#include "FqComboBoxPearlForward.h"

// An item is a control in its own right, with IFqControlImpl at the bottom of the chain, the
// forwarder over it and scripting outermost. Because one object carries both the frame and the
// item interface, the box's InsertChild can receive it as an IFqFrame and query it for
// IFqComboBoxPearlItem.
class CFqCoComboBoxPearlItem : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                               public atl::CComCoClass<CFqCoComboBoxPearlItem>,
                               public CFqScriptableT<FqForwardIFqComboBoxPearlItem<CFqCoComboBoxPearlItem,
                                   IFqControlImpl<CFqCoComboBoxPearlItem, IFqComboBoxPearlItem, &IID_IFqComboBoxPearlItem>>>,
                               public IFqMsgHookSupporterImpl<CFqCoComboBoxPearlItem>,
                               public IFqFrameMsgHandlerImpl<CFqCoComboBoxPearlItem>,
                               public IFqCalcSizeSupporterImpl<CFqCoComboBoxPearlItem>,
                               public IFqEventSupporterImpl<CFqCoComboBoxPearlItem>,
                               public CFqProvideClassInfoImpl<FqClass_CFqCoComboBoxPearlItem> {
public:
    // A missing item entry here would make InsertChild and RemoveChild of the box answer
    // E_INVALIDARG.
    BEGIN_COM_MAP(CFqCoComboBoxPearlItem)
        FQ_CONTROL_COM_ENTRIES(CFqCoComboBoxPearlItem, IFqComboBoxPearlItem)
    END_COM_MAP()

    FQ_CONTROL_COCLASS_BODY(CFqCoComboBoxPearlItem, CFqComboBoxPearlItem, IFqComboBoxPearlItem)
};
