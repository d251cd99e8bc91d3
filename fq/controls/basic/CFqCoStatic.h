// The COM class of CFqStatic: forwards the element, frame, control and static interfaces to it.
#pragma once

#include "elements/controls/CFqCoControl.h"
#include "runtime/FqComClass.h"
#include "CFqStatic.h"
#include "FqStaticForward.h"

// Exposes the static control as a COM object. FqForwardIFqStatic is layered on IFqControlImpl, and
// CFqScriptableT wraps both, so the control's own interface is one inheritance chain. The ATL
// bases supply reference counting and class creation, and the COM map decides which interfaces
// QueryInterface answers.
class CFqCoStatic : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                    public atl::CComCoClass<CFqCoStatic>,
                    public CFqScriptableT<FqForwardIFqStatic<CFqCoStatic,
                        IFqControlImpl<CFqCoStatic, IFqStatic, &IID_IFqStatic>>>,
                    public IFqMsgHookSupporterImpl<CFqCoStatic>,
                    public IFqFrameMsgHandlerImpl<CFqCoStatic>,
                    public IFqCalcSizeSupporterImpl<CFqCoStatic>,
                    public IFqEventSupporterImpl<CFqCoStatic>,
                    public CFqProvideClassInfoImpl<FqClass_CFqCoStatic> {
public:
    BEGIN_COM_MAP(CFqCoStatic)
        FQ_CONTROL_COM_ENTRIES(CFqCoStatic, IFqStatic)
    END_COM_MAP()

    FQ_CONTROL_COCLASS_BODY(CFqCoStatic, CFqStatic, IFqStatic)
};
