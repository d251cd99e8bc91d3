/*
 * Passes script calls on to the bound element's IFqScript, and answers E_FAIL when the proxy is
 * unbound or the element has no such interface.
 */
#include "CFqProxyScript.h"

FQ_SCRIPT_PROXY(CFqProxyScript, IFqProxyScript);

#include "FqScript.h"

// These answer the script element's own results.
STDMETHODIMP CFqProxyScript::get_bin(VARIANT *value)
{
    atl::CComPtr<IFqScript> script = ElementAs<IFqScript>();
    return script ? script->get_bin(value) : E_FAIL;
}

STDMETHODIMP CFqProxyScript::AddObject(BSTR name, VARIANT value)
{
    atl::CComPtr<IFqScript> script = ElementAs<IFqScript>();
    return script ? script->AddObject(name, value) : E_FAIL;
}

STDMETHODIMP CFqProxyScript::LoadCode(BSTR code)
{
    // The local pointer holds a reference, so the element outlives the call even if the proxy is
    // unbound meanwhile.
    atl::CComPtr<IFqScript> script = ElementAs<IFqScript>();
    return script ? script->LoadCode(code) : E_FAIL;
}

STDMETHODIMP CFqProxyScript::LoadCodeFile(BSTR path)
{
    atl::CComPtr<IFqScript> script = ElementAs<IFqScript>();
    return script ? script->LoadCodeFile(path) : E_FAIL;
}
