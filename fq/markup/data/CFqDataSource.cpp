/*
 * Turns a source type and a parameter node into a provider made by the data-source agents.
 * ParseAttributes and put_source both end in Connect, which drops the old provider and asks the
 * agents again with the current type and parameter; Provider hands the result out as
 * IFqDataProvider. put_param only stores its node, so a new parameter takes effect at the next
 * Connect.
 */
#include "CFqDataSource.h"

#include "fq/FqMetadataApi.h"
#include "FqDataSourceAgents.h"

namespace {

const wchar_t kPropertiesField[] = L"properties";
const wchar_t kParamField[] = L"param";
const wchar_t kSourceField[] = L"source";

} // namespace

HRESULT CFqDataSource::AttachTo(IFqElement *host, IJvData *config)
{
    atl::CComPtr<IJvData> properties;
    if (config && SUCCEEDED(config->GetData(kPropertiesField, &properties)) && properties) {
        IFqElement *self = GetSelfElement(); // borrowed
        if (self)
            self->ParseAttributes(properties);
        else
            ParseAttributes(properties);
    }
    CFqElement::AttachTo(host, config);
    return S_OK;
}

HRESULT CFqDataSource::ParseAttributes(IJvData *node)
{
    if (!node)
        return S_FALSE;
    CFqElement::ParseAttributes(node);
    atl::CComPtr<IJvData> param;
    // Stored before the source is read, because Connect below passes m_param to the agents.
    if (SUCCEEDED(Util::Metadata::GetInterface(node, kParamField, &param)) && param)
        m_param = param;
    wchar_t *source = nullptr;
    if (SUCCEEDED(Util::Metadata::Get(node, kSourceField, &source)) && source) {
        m_sourceType = source;
        Util::Metadata::FreeData(source);
        Connect();
    }
    return S_OK;
}

HRESULT CFqDataSource::put_source(BSTR type)
{
    m_sourceType = type ? type : L"";
    Connect();
    return S_OK;
}

HRESULT CFqDataSource::put_param(IJvData *param)
{
    m_param = param;
    return S_OK;
}

HRESULT CFqDataSource::Connect()
{
    // Cleared first, so an empty type or a failed creation leaves no provider of the previous type
    // behind.
    m_provider = nullptr;
    if (m_sourceType.IsEmpty())
        return E_FAIL;
    atl::CComPtr<IUnknown> made;
    HRESULT hr = FqCreateProviderFromAgents(m_sourceType, m_param, nullptr, made);
    m_provider = made;
    return hr;
}

atl::CComPtr<IFqDataProvider> CFqDataSource::Provider()
{
    atl::CComPtr<IFqDataProvider> provider;
    if (m_provider && FAILED(provider.QueryFrom(m_provider)))
        provider = nullptr;
    return provider;
}
