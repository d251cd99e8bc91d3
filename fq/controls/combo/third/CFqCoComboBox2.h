// The COM class of CFqComboBox2: the element, frame and control interfaces and the third box's own.
#pragma once

#include "elements/controls/CFqCoControl.h"
#include "runtime/FqComClass.h"
#include "CFqComboBox2.h"
#include "FqComboBox2Forward.h"

// Wraps CFqComboBox2 as a COM object. The box's own interface and the control interfaces under it
// form one nested chain of bases, while message hooks, frame messages, size calculation and events
// come from separate ones.
class CFqCoComboBox2 : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                       public atl::CComCoClass<CFqCoComboBox2>,
                       public CFqScriptableT<FqForwardIFqComboBox2<CFqCoComboBox2,
                           IFqControlImpl<CFqCoComboBox2, IFqComboBox2, &IID_IFqComboBox2>>>,
                       public IFqMsgHookSupporterImpl<CFqCoComboBox2>,
                       public IFqFrameMsgHandlerImpl<CFqCoComboBox2>,
                       public IFqCalcSizeSupporterImpl<CFqCoComboBox2>,
                       public IFqEventSupporterImpl<CFqCoComboBox2>,
                       public CFqProvideClassInfoImpl<FqClass_CFqCoComboBox2> {
public:
    // QueryInterface answers from this map, so an interface added as a base also needs an entry
    // here.
    BEGIN_COM_MAP(CFqCoComboBox2)
        FQ_CONTROL_COM_ENTRIES(CFqCoComboBox2, IFqComboBox2)
    END_COM_MAP()

    FQ_CONTROL_COCLASS_BODY(CFqCoComboBox2, CFqComboBox2, IFqComboBox2)
};
