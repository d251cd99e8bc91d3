#include "FqScriptProxy.h"

#include "FqButton.h"
#include "FqFlash.h"
#include "FqFrame.h"
#include "FqPopupWin.h"
#include "FqScript.h"
#include "FqScriptProxies.h"
#include "fq/FqObjectApi.h"

namespace {

struct ScriptProxyKind {
    const IID *elementInterface; // what the element answers
    const IID *proxyKey;         // the proxy class's creation key
};

// First fit wins: a window is a frame too, and a button a control.
const ScriptProxyKind kProxyKinds[] = {
    {&IID_IFqPopupWin, &IID_IFqProxyWindow},
    {&IID_IFqButton, &IID_IFqProxyButton},
    {&IID_IFqFlash, &IID_IFqProxyFlash},
    {&IID_IFqFrame, &IID_IFqProxyFrame},
    {&IID_IFqScript, &IID_IFqProxyScript},
};

} // namespace

HRESULT CreateScriptProxy(IFqElement *element, IDispatch **out)
{
    if (!element || !out)
        return E_INVALIDARG;
    for (const ScriptProxyKind &kind : kProxyKinds) {
        // Every interface asked for derives IFqElement: the proxy is bound to the one that matched.
        atl::CComPtr<IFqElement> matched;
        if (FAILED(matched.QueryFrom(element, *kind.elementInterface)) || !matched)
            continue;
        atl::CComPtr<IDispatch> proxy;
        if (FAILED(Util::Fq::CreateObject(*kind.proxyKey, proxy)) || !proxy) {
            proxy.Detach();
            return E_FAIL;
        }
        atl::CComPtr<IFqScriptProxyBind> bind;
        if (FAILED(bind.QueryFrom(proxy)) || !bind) {
            bind.Detach();
            return E_FAIL;
        }
        if (FAILED(bind->SetElement(matched)))
            return E_FAIL;
        *out = proxy.Detach();
        return S_OK;
    }
    return E_FAIL;
}

HRESULT CFqScriptProxyHolder::Get(IFqElement *element, IDispatch **out)
{
    if (!out)
        return E_INVALIDARG;
    if (!m_proxy) {
        BOOL valid = FALSE;
        if (!element || FAILED(element->IsValid(&valid)) || !valid)
            return E_FAIL;
        atl::CComPtr<IDispatch> proxy;
        if (FAILED(CreateScriptProxy(element, &proxy)) || !proxy)
            return E_FAIL;
        m_proxy = std::move(proxy);
    }
    return m_proxy.CopyTo(out);
}
