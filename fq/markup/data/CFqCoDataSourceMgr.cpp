/*
 * Finds data providers by name and reads the values that references point to. GetSource looks
 * among the registered providers first and then asks the agents; CopyField and AddSourceListener
 * split a reference and go through GetSource to the provider. GetValueText builds on CopyField,
 * using a temporary node.
 */
#include "CFqCoDataSourceMgr.h"

#include "jv/JvString.h"
#include "runtime/FqComClass.h"
#include "runtime/FqRegistry.h"
#include "FqDataReference.h"
#include "FqDataSourceAgents.h"

FQ_COM_CLASS(CFqCoDataSourceMgr, IFqDataSourceMgr);

namespace {

// A null name and an empty one give the same key.
std::wstring Key(BSTR name) { return name ? std::wstring(name, SysStringLen(name)) : std::wstring(); }

// Null for a null object as well as for one that does not offer IFqDataProvider.
atl::CComPtr<IFqDataProvider> ProviderOf(IUnknown *object)
{
    atl::CComPtr<IFqDataProvider> provider;
    if (object && FAILED(provider.QueryFrom(object)))
        provider = nullptr;
    return provider;
}

} // namespace

STDMETHODIMP CFqCoDataSourceMgr::RegisterSource(BSTR name, IUnknown *provider)
{
    // A null provider does not unregister: an entry already held under the name stays.
    if (!provider)
        return S_FALSE;
    m_sources[Key(name)] = provider;
    return S_OK;
}

STDMETHODIMP CFqCoDataSourceMgr::GetSource(BSTR name, IUnknown **provider)
{
    if (!provider)
        return E_INVALIDARG;
    *provider = nullptr;
    auto found = m_sources.find(Key(name));
    if (found != m_sources.end())
        return found->second.CopyTo(provider);
    atl::CComPtr<IUnknown> made;
    // What the agents make is not put into m_sources, so the next request for the same
    // unregistered name asks them again.
    HRESULT hr = FqCreateProviderFromAgents(name, nullptr, nullptr, made);
    if (FAILED(hr))
        return hr;
    *provider = made.Detach();
    return S_OK;
}

STDMETHODIMP CFqCoDataSourceMgr::CreateSource(BSTR type, LONG_PTR, IUnknown **provider)
{
    if (!provider)
        return E_INVALIDARG;
    *provider = nullptr;
    // Goes straight to the agents by type; registered providers are not consulted.
    atl::CComPtr<IJvExtensionAgentMatch> match;
    if (FAILED(Util::Extension::CreateTypedExtensionAgentMatch(type, &match)) || !match)
        return E_FAIL;
    atl::CComPtr<IUnknown> made;
    HRESULT hr = FqCreateProviderFromAgents(type, nullptr, match, made);
    if (FAILED(hr))
        return hr;
    *provider = made.Detach();
    return S_OK;
}

STDMETHODIMP CFqCoDataSourceMgr::CopyField(BSTR reference, BSTR field, IJvData *destination)
{
    CJvStringW source, path;
    if (!destination || !FqSplitDataReference(reference, source, path))
        return E_FAIL;
    atl::CComPtr<IUnknown> object;
    if (FAILED(GetSource(CJvBSTR(source), &object)) || !object)
        return E_FAIL;
    return FqCopyProviderField(ProviderOf(object), path, field, destination);
}

STDMETHODIMP CFqCoDataSourceMgr::GetValueText(BSTR reference, BSTR *text)
{
    if (!text)
        return E_INVALIDARG;
    atl::CComPtr<IJvData> temp;
    // The value is copied under a fixed field name into a node of its own, then turned into text
    // from there.
    if (FAILED(Util::Data::CreateJvData(&temp)) || !temp ||
        FAILED(CopyField(reference, CJvBSTR(kFqDataTempField), temp)))
        return E_FAIL;
    CJvStringW value;
    // From here on *text is written even when hr is a failure; the returns above leave it
    // untouched.
    HRESULT hr = FqDataValueText(temp, kFqDataTempField, value);
    *text = CJvBSTR(value).Detach();
    return hr;
}

STDMETHODIMP CFqCoDataSourceMgr::AddSourceListener(BSTR reference, IFqDataChangeListener *listener)
{
    CJvStringW source, path;
    if (!FqSplitDataReference(reference, source, path))
        return E_FAIL;
    atl::CComPtr<IUnknown> object;
    if (FAILED(GetSource(CJvBSTR(source), &object)) || !object)
        return E_FAIL;
    // A source may be registered as any IUnknown, so whether it is a provider shows only here.
    atl::CComPtr<IFqDataProvider> provider = ProviderOf(object);
    if (!provider)
        return E_FAIL;
    return provider->AddListener(listener);
}

namespace Util {
namespace Fq {

BOOL GetDataSourceMgr(IFqDataSourceMgr **out)
{
    if (!out)
        return FALSE;
    return GetServiceForGetter(IID_IFqDataSourceMgr, reinterpret_cast<void **>(out));
}

} // namespace Fq
} // namespace Util
