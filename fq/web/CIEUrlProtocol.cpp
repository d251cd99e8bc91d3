/*
 * Counts scheme registrations and talks to the Internet session only for the first and the last.
 * In between, the session calls CreateInstance for a binding, and that binding comes back to
 * FindSource with its URL. Sources are kept in a map by exact URL.
 */
#include "CIEUrlProtocol.h"

#include "CIEUrlBinding.h"
#include "runtime/FqComClass.h"

FQ_COM_CLASS(CIEUrlProtocol, IIEUrlProtocol);

const wchar_t CIEUrlProtocol::kScheme[] = L"jvfile";

HRESULT CIEUrlProtocol::Create(IIEUrlProtocol **protocol)
{
    if (!protocol)
        return E_POINTER;
    *protocol = nullptr;
    // Qualified because the class factory method of the same name hides the inherited one.
    return atl::CComCoClass<CIEUrlProtocol>::CreateInstance(protocol);
}

void CIEUrlProtocol::FinalRelease() { m_sources.clear(); }

STDMETHODIMP CIEUrlProtocol::RegisterNameSpace()
{
    if (m_registrations > 0) {
        ++m_registrations;
        return S_OK;
    }
    atl::CComPtr<IInternetSession> session;
    if (FAILED(session.KeepIfSucceeded(CoInternetGetSession(0, &session.p, 0))) || !session)
        return E_NOINTERFACE;
    HRESULT hr = session->RegisterNameSpace(static_cast<IClassFactory *>(this), CLSID_NULL, kScheme, 0, nullptr, 0);
    if (FAILED(hr))
        return hr;
    // The registration keeps this object alive until the last one is withdrawn.
    AddRef();
    m_registrations = 1;
    return S_OK;
}

STDMETHODIMP CIEUrlProtocol::UnregisterNameSpace()
{
    if (m_registrations <= 0)
        return S_FALSE;
    // S_OK is returned only by the call that withdraws the scheme; earlier ones return S_FALSE.
    if (--m_registrations > 0)
        return S_FALSE;
    atl::CComPtr<IInternetSession> session;
    if (SUCCEEDED(session.KeepIfSucceeded(CoInternetGetSession(0, &session.p, 0))) && session)
        session->UnregisterNameSpace(static_cast<IClassFactory *>(this), kScheme);
    // This may destroy the object, so no member may be touched after it.
    Release();
    return S_OK;
}

STDMETHODIMP CIEUrlProtocol::RegisterUrlSource(BSTR url, IUnknown *source)
{
    if (!url || !source)
        return E_INVALIDARG;
    // emplace keeps an existing entry: a second source for the same URL is not taken, yet the
    // answer is S_OK.
    m_sources.emplace(std::wstring(url, SysStringLen(url)), atl::CComPtr<IUnknown>(source));
    return S_OK;
}

STDMETHODIMP CIEUrlProtocol::UnregisterUrlSource(BSTR url, IUnknown *)
{
    if (url)
        m_sources.erase(std::wstring(url, SysStringLen(url)));
    return S_OK;
}

STDMETHODIMP CIEUrlProtocol::CreateInstance(IUnknown *outer, REFIID iid, void **out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (outer)
        return CLASS_E_NOAGGREGATION;
    // Other interfaces, even IUnknown, are turned down.
    if (!IsEqualIID(iid, IID_IInternetProtocol))
        return E_NOINTERFACE;
    return CIEUrlBinding::Create(this, iid, out);
}

atl::CComPtr<IUnknown> CIEUrlProtocol::FindSource(const std::wstring &url) const
{
    auto found = m_sources.find(url);
    // The copy holds its own reference, so the source outlives a later unregistering.
    return found == m_sources.end() ? atl::CComPtr<IUnknown>() : found->second;
}
