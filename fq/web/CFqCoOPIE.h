// The out-of-process browser element's COM class: the control's interfaces and IFqOPIE forwarded to
// CFqOPIE. Its own IDispatch names and calls, on every interface, are the page host's: the member
// "EnableDefaultExplorer", then the host program's object.
#pragma once

#include "elements/controls/CFqCoControl.h"
#include "runtime/FqComClass.h"
#include "CFqOPIE.h"
#include "FqOPIEForward.h"

class CFqCoOPIE : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                  public atl::CComCoClass<CFqCoOPIE>,
                  public CFqScriptableT<FqForwardIFqOPIE<CFqCoOPIE, IFqControlImpl<CFqCoOPIE, IFqOPIE, &IID_IFqOPIE>>>,
                  public IFqMsgHookSupporterImpl<CFqCoOPIE>,
                  public IFqFrameMsgHandlerImpl<CFqCoOPIE>,
                  public IFqCalcSizeSupporterImpl<CFqCoOPIE>,
                  public IFqEventSupporterImpl<CFqCoOPIE>,
                  public CFqProvideClassInfoImpl<FqClass_CFqCoOPIE> {
public:
    BEGIN_COM_MAP(CFqCoOPIE)
        FQ_CONTROL_COM_ENTRIES(CFqCoOPIE, IFqOPIE)
    END_COM_MAP()

    FQ_CONTROL_COCLASS_BODY(CFqCoOPIE, CFqOPIE, IFqOPIE)

    STDMETHOD(GetIDsOfNames)(REFIID riid, LPOLESTR *names, UINT count, LCID locale, DISPID *ids) override
    {
        return GetImpl().OuterHost().GetIDsOfNames(riid, names, count, locale, ids);
    }
    STDMETHOD(Invoke)(DISPID member, REFIID riid, LCID locale, WORD flags, DISPPARAMS *params, VARIANT *result,
                      EXCEPINFO *exception, UINT *argumentError) override
    {
        return GetImpl().OuterHost().Invoke(member, riid, locale, flags, params, result, exception, argumentError);
    }
};
