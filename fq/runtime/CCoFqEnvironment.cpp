/*
 * Stores objects and texts in two separate maps, so one name may have both an object and a text.
 * The first value set under a name stays until release.
 */
#include "CCoFqEnvironment.h"

#include "FqComClass.h"

FQ_COM_CLASS(CCoFqEnvironment, IFqEnvironment);

void CCoFqEnvironment::FinalRelease()
{
    // Moved to a local map first: releasing an object can run outside code, and a call back into
    // this environment then finds an empty map instead of one being walked.
    std::map<CJvBSTR, atl::CComPtr<IUnknown>> objects;
    objects.swap(m_objects);
    for (auto &entry : objects)
        entry.second = nullptr; // in name order
}

STDMETHODIMP CCoFqEnvironment::SetObject(LPCWSTR name, IUnknown *object)
{
    if (!object)
        return E_FAIL;
    CJvBSTR key(name);
    if (m_objects.count(key))
        return E_FAIL;
    m_objects[key] = object;
    return S_OK;
}

STDMETHODIMP CCoFqEnvironment::GetObject(LPCWSTR name, IUnknown **object)
{
    auto it = m_objects.find(CJvBSTR(name));
    if (it == m_objects.end() || !object)
        return E_FAIL;
    // Hands out an added reference; the map keeps its own.
    return it->second.CopyTo(object);
}

STDMETHODIMP CCoFqEnvironment::SetString(LPCWSTR name, LPCWSTR text)
{
    CJvBSTR key(name);
    if (m_texts.count(key))
        return E_FAIL;
    m_texts[key] = CJvBSTR(text);
    return S_OK;
}

STDMETHODIMP CCoFqEnvironment::GetString(LPCWSTR name, BSTR *text)
{
    auto it = m_texts.find(CJvBSTR(name));
    if (it == m_texts.end() || !text)
        return E_FAIL;
    // A stored empty text is a valid value: hand out an empty BSTR rather than null.
    *text = it->second.m_str ? it->second.Copy() : SysAllocString(L"");
    return S_OK;
}
