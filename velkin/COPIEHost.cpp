/*
 * Turns the container's host calls into calls to Fq and hands back the result. The ActiveX
 * question starts from a refusal, which only a successful call with a true answer lifts.
 */
#include "COPIEHost.h"

#include "jv/JvUtil.h"
#include "velkin/VelkinProtocol.h"

STDMETHODIMP COPIEHost::QueryInterface(REFIID riid, void** ppv)
{
    if (ppv && IsEqualIID(riid, __uuidof(IVelkinContainerHost))) {
        *ppv = static_cast<IVelkinContainerHost*>(this);
        AddRef();
        return S_OK;
    }
    return CJvOPCallObjectBase::QueryInterface(riid, ppv);
}

STDMETHODIMP COPIEHost::OnScriptError()
{
    return SendToFq<kCallOnScriptError>(*this);
}

STDMETHODIMP COPIEHost::CheckPermitActiveX(REFCLSID clsid, BOOL* allowed)
{
    if (!allowed) return E_POINTER;
    *allowed = FALSE;
    CJvStringW text = Util::Com::GuidToString(clsid, 0);
    VARIANT a[2];
    a[0].vt = VT_BSTR;
    a[0].bstrVal = SysAllocString(text.GetString());
    if (!a[0].bstrVal) return E_OUTOFMEMORY;
    VARIANT_BOOL answer = VARIANT_FALSE;
    a[1].vt = VT_BYREF | VT_BOOL;
    a[1].pboolVal = &answer;
    HRESULT hr = SendToFq<kCallCheckPermitActiveX>(*this, a);
    SysFreeString(a[0].bstrVal);
    // Any result but S_OK, S_FALSE included, leaves the refusal standing. The type is checked
    // again because the array was handed to the call.
    if (hr == S_OK && a[1].vt == (VT_BYREF | VT_BOOL)) *allowed = answer != VARIANT_FALSE;
    return hr;
}
