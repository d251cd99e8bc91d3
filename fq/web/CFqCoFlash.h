// The Flash element's COM class: the control's interfaces and IFqFlash forwarded to CFqFlash.
#pragma once

#include "elements/controls/CFqCoControl.h"
#include "runtime/FqComClass.h"
#include "CFqFlash.h"
#include "FqFlashForward.h"

// The main base is a chain: IFqControlImpl lies innermost, FqForwardIFqFlash wraps it and
// CFqScriptableT is outermost. The IFqFlash calls therefore sit on top of the general control
// ones.
class CFqCoFlash : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                   public atl::CComCoClass<CFqCoFlash>,
                   public CFqScriptableT<FqForwardIFqFlash<CFqCoFlash,
                       IFqControlImpl<CFqCoFlash, IFqFlash, &IID_IFqFlash>>>,
                   public IFqMsgHookSupporterImpl<CFqCoFlash>,
                   public IFqFrameMsgHandlerImpl<CFqCoFlash>,
                   public IFqCalcSizeSupporterImpl<CFqCoFlash>,
                   public IFqEventSupporterImpl<CFqCoFlash>,
                   public CFqProvideClassInfoImpl<FqClass_CFqCoFlash> {
public:
    // The map and the class body below must name the same interface, IFqFlash.
    BEGIN_COM_MAP(CFqCoFlash)
        FQ_CONTROL_COM_ENTRIES(CFqCoFlash, IFqFlash)
    END_COM_MAP()

    FQ_CONTROL_COCLASS_BODY(CFqCoFlash, CFqFlash, IFqFlash)
};
