/*
 * Packs document calls into VARIANT arrays and sends them through the proxy's channel, m_link. The
 * methods own the strings they allocate and free them after the call whatever its result; if an
 * allocation fails, nothing is sent and E_OUTOFMEMORY comes back.
 */
#include "CHTMLDocument2.h"

#include "jv/JvUtil.h"
#include "runtime/FqComClass.h"
#include "velkin/VelkinProtocol.h"

FQ_COM_CLASS(CHTMLDocument2, IJvOPCallObject);

namespace {

void SetText(VARIANT &v, BSTR text)
{
    // Overwrites the VARIANT without clearing it, so it may be uninitialised; the string stays the
    // caller's to free.
    v.vt = VT_BSTR;
    v.bstrVal = text;
}

} // namespace

HRESULT CHTMLDocument2::ExecCommand(REFGUID group, DWORD id, DWORD option, VARIANT *in, VARIANT *out)
{
    VARIANT none[2];
    VariantInit(&none[0]);
    VariantInit(&none[1]);
    VARIANT a[5];
    SetText(a[0], SysAllocString(Util::Com::GuidToString(group, 0).GetString()));
    a[1].vt = VT_UINT;
    a[1].uintVal = id;
    a[2].vt = VT_UINT;
    a[2].uintVal = option;
    a[3].vt = VT_BYREF | VT_VARIANT;
    // A null in or out is replaced by a local empty VARIANT, so the references sent always point
    // at something; a result nobody asked for is cleared below.
    a[3].pvarVal = in ? in : &none[0];
    a[4].vt = VT_BYREF | VT_VARIANT;
    a[4].pvarVal = out ? out : &none[1];
    HRESULT hr = a[0].bstrVal ? SendToVelkin<kCallExecCommondTarget>(m_link, a) : E_OUTOFMEMORY;
    SysFreeString(a[0].bstrVal);
    VariantClear(&none[0]);
    VariantClear(&none[1]);
    return hr;
}

HRESULT CHTMLDocument2::PutCookie(LPCWSTR cookie)
{
    VARIANT a;
    SetText(a, SysAllocString(cookie ? cookie : L""));
    HRESULT hr = a.bstrVal ? SendToVelkin<kCallPutCookie>(m_link, a) : E_OUTOFMEMORY;
    SysFreeString(a.bstrVal);
    return hr;
}

HRESULT CHTMLDocument2::CallScript(LPCWSTR function, const std::vector<std::wstring> &args, VARIANT *result)
{
    if (!function || !result)
        return E_POINTER;
    std::wstring text = VelkinJoinScriptArgs(args);
    VARIANT a[4];
    SetText(a[0], SysAllocString(function));
    a[1].vt = VT_UINT;
    a[1].uintVal = UINT(args.size());
    // The explicit length keeps a null character inside the joined text from cutting it short.
    SetText(a[2], SysAllocStringLen(text.data(), UINT(text.size())));
    a[3].vt = VT_BYREF | VT_VARIANT;
    a[3].pvarVal = result;
    HRESULT hr = a[0].bstrVal && a[2].bstrVal ? SendToVelkin<kCallCallJavaScript>(m_link, a) : E_OUTOFMEMORY;
    SysFreeString(a[0].bstrVal);
    SysFreeString(a[2].bstrVal);
    return hr;
}
