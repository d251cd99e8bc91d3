/*
 * Carries out a client's calls on an HTML document. OnCall passes the name and arguments, with the
 * kCalls table, to VelkinServeCall; the handlers that take arguments read them by fixed position
 * and check their types before using the document. Results go back through by-reference variants
 * and the HRESULT.
 */
#include "COPHTMLDocument2.h"

#include <docobj.h>

#include <string>
#include <vector>

#include "VelkinArgs.h"
#include "jv/JvUtil.h"
#include "velkin/VelkinProtocol.h"

COPHTMLDocument2::COPHTMLDocument2(IHTMLDocument2* document) : CJvOPCallObjectBase(false), m_document(document) {}

STDMETHODIMP COPHTMLDocument2::OnCall(LPCWSTR name, int count, VARIANT* args)
{
    return VelkinServeCall(this, kCalls, name, count, args);
}

HRESULT COPHTMLDocument2::ExecCommondTarget(VARIANT* a)
{
    BSTR groupText = nullptr;
    DWORD command = 0, option = 0;
    if (!VelkinArgs::Text(a[0], &groupText) || !VelkinArgs::Number(a[1], &command) ||
        !VelkinArgs::Number(a[2], &option) || !VelkinArgs::IsRef(a[3], VT_VARIANT) ||
        !VelkinArgs::IsRef(a[4], VT_VARIANT))
        return E_INVALIDARG;
    // The target is null when there is no document or it takes no commands; both end in E_FAIL.
    atl::CComQIPtr<IOleCommandTarget> target(m_document);
    if (!target) return E_FAIL;
    GUID group;
    if (FAILED(Util::Com::GuidFromString(groupText, &group))) return E_INVALIDARG;
    // Exec gets the variants the arguments point to, so its output lands there directly.
    return target->Exec(&group, command, option, a[3].pvarVal, a[4].pvarVal);
}

HRESULT COPHTMLDocument2::PutCookie(VARIANT* a)
{
    BSTR cookie = nullptr;
    if (!m_document || !VelkinArgs::Text(a[0], &cookie)) return E_INVALIDARG;
    return m_document->put_cookie(cookie);
}

HRESULT COPHTMLDocument2::CallJavaScript(VARIANT* a)
{
    BSTR name = nullptr, text = nullptr;
    DWORD k = 0;
    if (!VelkinArgs::Text(a[0], &name) || !VelkinArgs::Number(a[1], &k) || !VelkinArgs::Text(a[2], &text) ||
        !VelkinArgs::IsRef(a[3], VT_VARIANT) || !name)
        return E_INVALIDARG;
    std::vector<std::wstring> values;
    // The length is passed along, so a null character inside the text need not end it. The loop
    // below reads values up to index k - 1, so a successful split must give k of them.
    if (!VelkinSplitScriptArgs(text ? text : L"", text ? SysStringLen(text) : 0, k, &values)) return E_INVALIDARG;
    atl::CComPtr<IDispatch> script;
    if (!m_document || FAILED(m_document->get_Script(&script)) || !script) return E_NOINTERFACE;
    DISPID id = DISPID_UNKNOWN;
    LPOLESTR names[1] = {name};
    if (FAILED(script->GetIDsOfNames(IID_NULL, names, 1, LOCALE_SYSTEM_DEFAULT, &id))) return E_FAIL;
    // A dispatch call takes its arguments last first.
    std::vector<VARIANT> args(k);
    HRESULT hr = S_OK;
    for (DWORD i = 0; i < k; ++i) {
        VariantInit(&args[i]);
        // With k = 3, args[0] takes values[2] and args[2] takes values[0]. Each goes as text, even
        // a number.
        const std::wstring& value = values[k - 1 - i];
        args[i].vt = VT_BSTR;
        args[i].bstrVal = SysAllocStringLen(value.data(), UINT(value.size()));
        // A failed allocation skips the script call, but the strings already made are still
        // cleared below.
        if (!args[i].bstrVal) hr = E_OUTOFMEMORY;
    }
    VARIANT result;
    VariantInit(&result);
    if (SUCCEEDED(hr)) {
        DISPPARAMS params = {k ? args.data() : nullptr, nullptr, UINT(k), 0};
        EXCEPINFO exception = {};
        UINT argError = UINT(-1);
        hr = script->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, &result, &exception, &argError);
        // The caller of Invoke owns the exception's strings; freeing a null one does nothing.
        SysFreeString(exception.bstrSource);
        SysFreeString(exception.bstrDescription);
        SysFreeString(exception.bstrHelpFile);
        if (FAILED(hr)) hr = E_FAIL;
    }
    for (VARIANT& v : args) VariantClear(&v);
    if (FAILED(hr)) return hr;
    // Frees the old value before the overwrite; on the failure paths above, the caller's variant
    // is left as it was.
    VariantClear(a[3].pvarVal);
    *a[3].pvarVal = result;  // the caller owns it now
    return S_OK;
}

HRESULT COPHTMLDocument2::Dropped(VARIANT*)
{
    // The document reference is not given up here; it stays until this object is destroyed.
    DropChannel();
    return S_OK;
}
