/*
 * Turns a reference into a live binding and reads the provider's array through it. Bind splits the
 * reference, asks the data-source manager for the provider and adds a listener, whose call goes
 * through OnDataChanged to the owner. No array is cached: Items copies it afresh at each call.
 */
#include "CFqItemSource.h"

#include "markup/data/CFqCoDataSourceMgr.h"
#include "markup/data/FqDataReference.h"

namespace {
// Where the array is copied to be read.
const wchar_t kItemsField[] = L"items";
} // namespace

HRESULT CFqItemSource::Bind(LPCWSTR reference)
{
    // Comes before the checks, so a reference that fails them still ends the former binding.
    Unbind();
    if (!reference || !*reference)
        return S_FALSE;
    CJvStringW source, path;
    if (!FqSplitDataReference(reference, source, path) || path.IsEmpty())
        return E_INVALIDARG;
    atl::CComPtr<IFqDataSourceMgr> manager;
    atl::CComPtr<IUnknown> object;
    atl::CComPtr<IFqDataProvider> provider;
    if (!Util::Fq::GetDataSourceMgr(&manager) || !manager || FAILED(manager->GetSource(CJvBSTR(source), &object)) ||
        !object || FAILED(provider.QueryFrom(object)) || !provider)
        return E_FAIL;
    m_provider = provider;
    m_path = path;
    m_listener.Create(this);
    if (IFqDataChangeListener *listener = m_listener.Get()) // borrowed
        m_provider->AddListener(listener);
    return S_OK;
}

void CFqItemSource::Unbind()
{
    m_listener.Reset(); // the provider keeps an inert sink
    m_provider = nullptr;
    m_path = CJvStringW();
}

atl::CComPtr<IJvArray> CFqItemSource::Items() const
{
    atl::CComPtr<IJvArray> items;
    atl::CComPtr<IJvData> holder;
    // The copy needs a holder: the array lands in it under kItemsField and is read back from
    // there.
    if (!m_provider || FAILED(Util::Data::CreateJvData(&holder)) || !holder ||
        FAILED(FqCopyProviderField(m_provider, m_path, kItemsField, holder)))
        return nullptr;
    holder->GetArray(kItemsField, &items);
    return items;
}

HRESULT CFqItemSource::OnDataChanged()
{
    if (m_owner)
        m_owner->ItemSourceChanged();
    return S_OK;
}
