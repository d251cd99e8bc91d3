// Script objects of elements. CreateScriptProxy makes the proxy that fits an element; the proxy kinds
// themselves live with the scripting code, which registers them in the object registry under their
// interfaces' ids, so element classes of every layer reach them from here.
//
// A scriptable coclass keeps its proxy in a CFqScriptProxyHolder: made on first request, handed out
// with a reference, released by the coclass's Detach before it forwards. While both live, the element
// holds the proxy and the proxy holds the element; the release in Detach ends that cycle.
#pragma once

#include <windows.h>

#include "atl/ComPtr.h"

#include "FqElement.h"

// The proxy kind for element (window, button, Flash, frame, script element, asked in that order), bound
// to it, in *out with one reference: S_OK. E_INVALIDARG for a null argument; E_FAIL, *out untouched,
// when no kind fits or the proxy cannot be made.
HRESULT CreateScriptProxy(IFqElement *element, IDispatch **out);

class CFqScriptProxyHolder {
public:
    // The kept proxy with a reference added, made for element (borrowed: the coclass itself) on the
    // first call. E_FAIL when none can be made, and for an element already torn down: a proxy made then
    // would never be released.
    HRESULT Get(IFqElement *element, IDispatch **out);
    void Release() { m_proxy = nullptr; }

private:
    atl::CComPtr<IDispatch> m_proxy;
};

// Wraps the interface template of a scriptable coclass (IFqFrameImpl<...>, IFqPopupWinImpl<...>):
// GetScriptObject answers the kept proxy, Detach releases it before the implementation's Detach runs.
template <class Base>
class CFqScriptableT : public Base {
public:
    STDMETHOD(GetScriptObject)(IDispatch **script) override
    {
        return m_scriptProxy.Get(static_cast<IFqElement *>(this), script);
    }
    STDMETHOD(Detach)() override
    {
        m_scriptProxy.Release();
        return Base::Detach();
    }

private:
    CFqScriptProxyHolder m_scriptProxy;
};
