// The COM class of CFqListCtrl: IFqListCtrl forwarded to it.
#pragma once

#include "elements/controls/CFqCoControl.h"
#include "runtime/FqComClass.h"
#include "CFqListCtrl.h"
#include "FqListForward.h"

// Message hooks, frame messages, size calculation and events each come from an implementation
// template that gets this class as its argument; the list's own methods go to CFqListCtrl, the
// implementation named in the body macro.
class CFqCoListCtrl : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                      public atl::CComCoClass<CFqCoListCtrl>,
                      public CFqScriptableT<FqForwardIFqListCtrl<CFqCoListCtrl,
                          IFqControlImpl<CFqCoListCtrl, IFqListCtrl, &IID_IFqListCtrl>>>,
                      public IFqMsgHookSupporterImpl<CFqCoListCtrl>,
                      public IFqFrameMsgHandlerImpl<CFqCoListCtrl>,
                      public IFqCalcSizeSupporterImpl<CFqCoListCtrl>,
                      public IFqEventSupporterImpl<CFqCoListCtrl>,
                      public CFqProvideClassInfoImpl<FqClass_CFqCoListCtrl> {
public:
    // The shared control macro supplies the map's entries, with IFqListCtrl as the control's own
    // interface.
    BEGIN_COM_MAP(CFqCoListCtrl)
        FQ_CONTROL_COM_ENTRIES(CFqCoListCtrl, IFqListCtrl)
    END_COM_MAP()

    FQ_CONTROL_COCLASS_BODY(CFqCoListCtrl, CFqListCtrl, IFqListCtrl)
};
