#include "COPIEHost.h"

#include "web/CFqActiveXPermit.h"
#include "jv/JvUtil.h"
#include "runtime/FqComClass.h"
#include "runtime/FqLog.h"

FQ_COM_CLASS(COPIEHost, IJvOPCallObject);

STDMETHODIMP COPIEHost::OnCall(LPCWSTR name, int count, VARIANT *a)
{
    // A script error says nothing but that it happened: taken with any argument count.
    const VelkinCallRow<COPIEHost> *row = VelkinFindCall(kCalls, name);
    if (row && row->call == kCallOnScriptError)
        return ScriptError(a);
    return VelkinServeCall(this, kCalls, name, count, a);
}

HRESULT COPIEHost::ScriptError(VARIANT *)
{
    LogPrintf(L"COPIEHost.cpp", __LINE__, L"OnCall", 3, L"OPIE", L"%s", L"COPIEHost.OnScriptError");
    if (m_owner)
        m_owner->OnPageScriptError();
    return S_OK;
}

HRESULT COPIEHost::CheckPermitActiveX(VARIANT *a)
{
    if (a[0].vt != VT_BSTR || a[1].vt != (VT_BYREF | VT_BOOL) || !a[1].pboolVal)
        return E_FAIL;
    GUID clsid;
    if (FAILED(Util::Com::GuidFromString(a[0].bstrVal, &clsid)))
        return E_INVALIDARG;
    // Velkin asks about a request that names no control as GUID_NULL.
    const bool named = !IsEqualGUID(clsid, GUID_NULL);
    const BOOL permitted = CFqActiveXPermit::Instance().CheckRequest(named ? &clsid : nullptr);
    *a[1].pboolVal = permitted ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}
