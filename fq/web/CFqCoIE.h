// The in-process browser element's COM class: the control's interfaces and IFqIE forwarded to CFqIE.
// Its own dispatch answers like the page's window.external: "EnableDefaultExplorer" is the element's,
// every other name and call goes to the host set with SetIEHost.
#pragma once

#include "elements/controls/CFqCoControl.h"
#include "runtime/FqComClass.h"
#include "CFqIE.h"
#include "FqIEForward.h"

class CFqCoIE : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                public atl::CComCoClass<CFqCoIE>,
                public CFqScriptableT<FqForwardIFqIE<CFqCoIE, IFqControlImpl<CFqCoIE, IFqIE, &IID_IFqIE>>>,
                public IFqMsgHookSupporterImpl<CFqCoIE>,
                public IFqFrameMsgHandlerImpl<CFqCoIE>,
                public IFqCalcSizeSupporterImpl<CFqCoIE>,
                public IFqEventSupporterImpl<CFqCoIE>,
                public CFqProvideClassInfoImpl<FqClass_CFqCoIE> {
public:
    BEGIN_COM_MAP(CFqCoIE)
        FQ_CONTROL_COM_ENTRIES(CFqCoIE, IFqIE)
    END_COM_MAP()

    FQ_CONTROL_COCLASS_BODY(CFqCoIE, CFqIE, IFqIE)

    // IDispatch of every interface of the object.
    STDMETHOD(GetIDsOfNames)(REFIID riid, LPOLESTR *names, UINT count, LCID locale, DISPID *ids) override
    {
        return GetImpl().Host().GetIDsOfNames(riid, names, count, locale, ids);
    }
    STDMETHOD(Invoke)(DISPID member, REFIID riid, LCID locale, WORD flags, DISPPARAMS *params, VARIANT *result,
                      EXCEPINFO *exception, UINT *argumentError) override
    {
        return GetImpl().Host().Invoke(member, riid, locale, flags, params, result, exception, argumentError);
    }
};
