#include "COPIEHost.h"

#include <string.h>

#include "web/CFqActiveXPermit.h"
#include "jv/JvUtil.h"
#include "runtime/FqComClass.h"
#include "runtime/FqLog.h"

FQ_COM_CLASS(COPIEHost, IJvOPCallObject);

STDMETHODIMP COPIEHost::OnCall(LPCWSTR name, int count, VARIANT *a)
{
    if (!name)
        return E_FAIL;
    if (wcscmp(name, L"Release") == 0)
        return Dropped();
    if (wcscmp(name, L"OnScriptError") == 0) {
        LogPrintf(L"COPIEHost.cpp", __LINE__, L"OnCall", 3, L"OPIE", L"%s", L"COPIEHost.OnScriptError");
        if (m_owner)
            m_owner->OnPageScriptError();
        return S_OK;
    }
    if (wcscmp(name, L"CheckPermitActiveX") == 0) {
        if (count != 2 || !a || a[0].vt != VT_BSTR || a[1].vt != (VT_BYREF | VT_BOOL) || !a[1].pboolVal)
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
    return E_FAIL;
}
