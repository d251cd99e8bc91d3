// The COM side of the rich edit element: IFqRichEdit and the control chain forwarded to a CFqRichEdit.
#pragma once

#include "elements/controls/CFqCoControl.h"
#include "runtime/FqComClass.h"
#include "CFqRichEdit.h"
#include "FqRichEditForward.h"

// The bases are nested: the IFqRichEdit forwarder wraps the control implementation, and the
// scripting layer wraps both. Each takes this class as a template argument, so calls are bound at
// compile time to the element named in the body macro below.
class CFqCoRichEdit : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                      public atl::CComCoClass<CFqCoRichEdit>,
                      public CFqScriptableT<FqForwardIFqRichEdit<CFqCoRichEdit,
                          IFqControlImpl<CFqCoRichEdit, IFqRichEdit, &IID_IFqRichEdit>>>,
                      public IFqMsgHookSupporterImpl<CFqCoRichEdit>,
                      public IFqFrameMsgHandlerImpl<CFqCoRichEdit>,
                      public IFqCalcSizeSupporterImpl<CFqCoRichEdit>,
                      public IFqEventSupporterImpl<CFqCoRichEdit>,
                      public CFqProvideClassInfoImpl<FqClass_CFqCoRichEdit> {
public:
    // QueryInterface answers from this map alone: an interface that a base implements is out of
    // reach until it has an entry here.
    BEGIN_COM_MAP(CFqCoRichEdit)
        FQ_CONTROL_COM_ENTRIES(CFqCoRichEdit, IFqRichEdit)
    END_COM_MAP()

    FQ_CONTROL_COCLASS_BODY(CFqCoRichEdit, CFqRichEdit, IFqRichEdit)
};
