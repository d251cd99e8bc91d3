/*
 * Answers the provider interface of the data-source element by passing each call to the provider
 * connected at that moment.
 */
#include "CFqCoDataSource.h"

#include "runtime/FqComClass.h"

FQ_COM_CLASS(CFqCoDataSource, IFqDataSource);

STDMETHODIMP CFqCoDataSource::ProviderOperation1(LONG_PTR argument)
{
    // The local reference keeps the provider alive during the call, even if the element is
    // disconnected meanwhile.
    atl::CComPtr<IFqDataProvider> provider = m_impl.Provider();
    return provider ? provider->ProviderOperation1(argument) : E_FAIL;
}

STDMETHODIMP CFqCoDataSource::GetData(IJvDataRead **data)
{
    atl::CComPtr<IFqDataProvider> provider = m_impl.Provider();
    return provider ? provider->GetData(data) : E_FAIL;
}

STDMETHODIMP CFqCoDataSource::AddListener(IFqDataChangeListener *listener)
{
    // Nothing is remembered here: the listener goes to the present provider only.
    atl::CComPtr<IFqDataProvider> provider = m_impl.Provider();
    return provider ? provider->AddListener(listener) : E_FAIL;
}

STDMETHODIMP CFqCoDataSource::ProviderOperation4(LONG_PTR argument)
{
    atl::CComPtr<IFqDataProvider> provider = m_impl.Provider();
    return provider ? provider->ProviderOperation4(argument) : E_FAIL;
}
