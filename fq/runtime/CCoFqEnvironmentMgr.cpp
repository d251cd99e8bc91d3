#include "CCoFqEnvironmentMgr.h"

#include "FqComClass.h"

FQ_COM_CLASS(CCoFqEnvironmentMgr, IFqEnvironmentMgr);

CCoFqEnvironmentMgr::CCoFqEnvironmentMgr() : m_default(nullptr)
{
    IFqEnvironment *environment = nullptr;
    if (SUCCEEDED(Util::Fq::CreateObject(IID_IFqEnvironment, IID_IFqEnvironment,
                                         reinterpret_cast<void **>(&environment))))
        m_default = environment;
}

void CCoFqEnvironmentMgr::FinalRelease()
{
    std::map<DWORD, std::vector<IFqEnvironment *>> stacks;
    stacks.swap(m_stacks);
    for (auto &stack : stacks)
        for (IFqEnvironment *environment : stack.second)
            if (environment)
                environment->Release();
    if (m_default) {
        m_default->Release();
        m_default = nullptr;
    }
}

STDMETHODIMP CCoFqEnvironmentMgr::PushEnvironment(IFqEnvironment *environment)
{
    if (environment) {
        environment->AddRef();
    } else if (FAILED(Util::Fq::CreateObject(IID_IFqEnvironment, IID_IFqEnvironment,
                                             reinterpret_cast<void **>(&environment)))) {
        environment = nullptr;
    }
    m_stacks[GetCurrentThreadId()].push_back(environment);
    return S_OK;
}

STDMETHODIMP CCoFqEnvironmentMgr::PopEnvironment()
{
    auto it = m_stacks.find(GetCurrentThreadId());
    if (it == m_stacks.end() || it->second.empty())
        return E_FAIL;
    IFqEnvironment *top = it->second.back();
    it->second.pop_back();
    if (top)
        top->Release();
    return S_OK;
}

STDMETHODIMP CCoFqEnvironmentMgr::GetCurrentEnvironment(IFqEnvironment **environment)
{
    auto it = m_stacks.find(GetCurrentThreadId());
    if (it == m_stacks.end() || it->second.empty() || !it->second.back() || !environment)
        return E_FAIL;
    *environment = it->second.back();
    (*environment)->AddRef();
    return S_OK;
}

STDMETHODIMP CCoFqEnvironmentMgr::SetObject(LPCWSTR name, IUnknown *object)
{
    IFqEnvironment *current = nullptr;
    if (FAILED(GetCurrentEnvironment(&current)))
        return E_FAIL;
    HRESULT hr = current->SetObject(name, object);
    current->Release();
    return SUCCEEDED(hr) ? S_OK : E_FAIL;
}

STDMETHODIMP CCoFqEnvironmentMgr::GetObject(LPCWSTR name, IUnknown **object)
{
    IFqEnvironment *current = nullptr;
    if (FAILED(GetCurrentEnvironment(&current)))
        return S_OK;
    HRESULT hr = current->GetObject(name, object);
    current->Release();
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
    *environment = m_default;
    m_default->AddRef();
    return S_OK;
}
