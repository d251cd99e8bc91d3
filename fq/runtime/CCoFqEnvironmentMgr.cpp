/*
 * Keeps a stack of environments per thread and a default one shared by all threads. Builders push,
 * work against the top entry and pop on the same thread. Object lookups try the top first and the
 * default second, while SetObject writes only to the top.
 */
#include "CCoFqEnvironmentMgr.h"

#include <utility>

#include "FqComClass.h"

FQ_COM_CLASS(CCoFqEnvironmentMgr, IFqEnvironmentMgr);

CCoFqEnvironmentMgr::CCoFqEnvironmentMgr()
{
    // If creation fails m_default stays null, and the methods that need it return E_FAIL.
    atl::CComPtr<IFqEnvironment> environment;
    if (SUCCEEDED(Util::Fq::CreateObject(IID_IFqEnvironment, IID_IFqEnvironment,
                                         reinterpret_cast<void **>(&environment))))
        m_default = std::move(environment);
}

void CCoFqEnvironmentMgr::FinalRelease()
{
    std::map<DWORD, std::vector<atl::CComPtr<IFqEnvironment>>> stacks;
    stacks.swap(m_stacks);
    stacks.clear();
    m_default = nullptr;
}

STDMETHODIMP CCoFqEnvironmentMgr::PushEnvironment(IFqEnvironment *environment)
{
    atl::CComPtr<IFqEnvironment> entry(environment);
    if (!entry && FAILED(Util::Fq::CreateObject(IID_IFqEnvironment, IID_IFqEnvironment,
                                                reinterpret_cast<void **>(&entry))))
        entry = nullptr;
    // A null entry is pushed even when creation failed, so each push still has its matching pop.
    m_stacks[GetCurrentThreadId()].push_back(std::move(entry));
    return S_OK;
}

STDMETHODIMP CCoFqEnvironmentMgr::PopEnvironment()
{
    auto it = m_stacks.find(GetCurrentThreadId());
    if (it == m_stacks.end() || it->second.empty())
        return E_FAIL;
    // Held until the function returns, so the entry is already off the stack when its release
    // runs.
    atl::CComPtr<IFqEnvironment> top = std::move(it->second.back());
    it->second.pop_back();
    return S_OK;
}

STDMETHODIMP CCoFqEnvironmentMgr::GetCurrentEnvironment(IFqEnvironment **environment)
{
    auto it = m_stacks.find(GetCurrentThreadId());
    // A null top is a failure; the entries beneath it are not tried.
    if (it == m_stacks.end() || it->second.empty() || !it->second.back() || !environment)
        return E_FAIL;
    return it->second.back().CopyTo(environment);
}

STDMETHODIMP CCoFqEnvironmentMgr::SetObject(LPCWSTR name, IUnknown *object)
{
    atl::CComPtr<IFqEnvironment> current;
    if (FAILED(GetCurrentEnvironment(&current)))
        return E_FAIL;
    HRESULT hr = current->SetObject(name, object);
    return SUCCEEDED(hr) ? S_OK : E_FAIL;
}

STDMETHODIMP CCoFqEnvironmentMgr::GetObject(LPCWSTR name, IUnknown **object)
{
    atl::CComPtr<IFqEnvironment> current;
    // With no current environment the lookup ends here, and neither the default nor object is
    // touched.
    if (FAILED(GetCurrentEnvironment(&current)))
        return S_OK;
    HRESULT hr = current->GetObject(name, object);
    current = nullptr;
    if (SUCCEEDED(hr))
        return hr;
    if (!m_default)
        return E_FAIL;
    return m_default->GetObject(name, object);
}

STDMETHODIMP CCoFqEnvironmentMgr::GetDefaultEnvironment(IFqEnvironment **environment)
{
    if (!m_default || !environment)
        return E_FAIL;
    return m_default.CopyTo(environment);
}
