// The month calendar's COM class.
#pragma once

#include "elements/controls/CFqCoControl.h"
#include "runtime/FqComClass.h"
#include "CFqMonthCalCtrl.h"
#include "FqMonthCalCtrlForward.h"

// Exposes CFqMonthCalCtrl through COM using inherited code alone. CFqProvideClassInfoImpl serves
// IProvideClassInfo, through which a host finds the type description of the class; its argument
// FqClass_CFqCoMonthCalCtrl contains the class name and has to follow a renaming.
class CFqCoMonthCalCtrl : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                          public atl::CComCoClass<CFqCoMonthCalCtrl>,
                          public CFqScriptableT<FqForwardIFqMonthCalCtrl<CFqCoMonthCalCtrl,
                              IFqControlImpl<CFqCoMonthCalCtrl, IFqMonthCalCtrl, &IID_IFqMonthCalCtrl>>>,
                          public IFqMsgHookSupporterImpl<CFqCoMonthCalCtrl>,
                          public IFqFrameMsgHandlerImpl<CFqCoMonthCalCtrl>,
                          public IFqCalcSizeSupporterImpl<CFqCoMonthCalCtrl>,
                          public IFqEventSupporterImpl<CFqCoMonthCalCtrl>,
                          public CFqProvideClassInfoImpl<FqClass_CFqCoMonthCalCtrl> {
public:
    // Calendar operations need no entry of their own, since they are reached through
    // IFqMonthCalCtrl.
    BEGIN_COM_MAP(CFqCoMonthCalCtrl)
        FQ_CONTROL_COM_ENTRIES(CFqCoMonthCalCtrl, IFqMonthCalCtrl)
    END_COM_MAP()

    FQ_CONTROL_COCLASS_BODY(CFqCoMonthCalCtrl, CFqMonthCalCtrl, IFqMonthCalCtrl)
};
