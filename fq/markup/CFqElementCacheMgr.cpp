/*
 * Builds an element from a named theme value on the first request and keeps it with its interface
 * id in a map. A hit returns the stored pair without reading the theme again. A detach listener on
 * each cached element leads back to OnElementDetached, which drops the entry, so the next request
 * builds anew.
 */
#include "CFqElementCacheMgr.h"

#include "fq/FqElementApi.h"
#include "fq/FqMetadataApi.h"
#include "fq/FqObjectApi.h"
#include "jv/JvUtil.h"
#include "runtime/FqComClass.h"
#include "CFqCoThemeMgr.h"
#include "FqMarkupServices.h"

FQ_COM_CLASS(CFqElementCacheMgr, IFqElementCacheMgr);

namespace {

const wchar_t kThemeValueField[] = L"themeValue";
const wchar_t kIidField[] = L"iid";

std::wstring Key(BSTR name) { return name ? std::wstring(name, SysStringLen(name)) : std::wstring(); }

} // namespace

// The sink holds a plain pointer to this object, so it must be off every element before the object
// is gone.
CFqElementCacheMgr::CFqElementCacheMgr() { m_detach.Create(static_cast<void *>(this))->Bind(&CFqElementCacheMgr::DetachThunk); }

CFqElementCacheMgr::~CFqElementCacheMgr()
{
    // The map is emptied before the elements are released, so a detach reported meanwhile finds no
    // entry to erase.
    std::map<std::wstring, Entry> entries;
    entries.swap(m_entries);
    for (auto &entry : entries)
        entry.second.element->RemoveDetachListener(m_detach.Get());
    entries.clear();
    m_detach.Reset();
}

HRESULT CFqElementCacheMgr::DetachThunk(void *self, IFqElement *element)
{
    return static_cast<CFqElementCacheMgr *>(self)->OnElementDetached(element);
}

STDMETHODIMP CFqElementCacheMgr::SetCoreName(LPCWSTR coreName)
{
    m_coreName = coreName;
    return S_OK;
}

// The name alone is the key; typeName matters only when the element is built.
STDMETHODIMP CFqElementCacheMgr::GetElement(BSTR name, BSTR typeName, GUID *iid, IFqElement **element)
{
    if (!iid || !element)
        return E_INVALIDARG;
    auto found = m_entries.find(Key(name));
    if (found != m_entries.end()) {
        *iid = found->second.iid;
        // Gives the caller a reference of its own beside the cached one.
        return found->second.element.CopyTo(element);
    }
    atl::CComPtr<IFqThemeMgr> themes;
    CJvBSTR value;
    if (!Util::Fq::GetThemeMgr(&themes) || !themes || FAILED(themes->GetThemeValue(name, &value)))
        return E_FAIL;
    atl::CComPtr<IJvData> node;
    atl::CComPtr<IFqTypedefMgr> typedefs;
    if (FAILED(Util::Data::CreateJvData(&node)) || !node || !Util::Fq::GetTypedefMgr(&typedefs) || !typedefs ||
        FAILED(typedefs->ConvertValue(CJvBSTR(kThemeValueField), value, typeName, node)))
        return E_FAIL;
    atl::CComPtr<IJvData> metadata;
    if (FAILED(node->GetData(kThemeValueField, &metadata)) || !metadata)
        return E_FAIL;
    atl::CComPtr<IFqElement> built;
    if (FAILED(Util::Metadata::TransMd2FqElement(metadata, &built, nullptr, nullptr)) || !built)
        return E_FAIL;
    // Stays GUID_NULL when the metadata names no iid.
    GUID id = GUID_NULL;
    CJvBSTR iidText;
    if (SUCCEEDED(metadata->GetString(kIidField, &iidText)))
        Util::Com::GuidFromString(iidText.GetString(), &id);
    m_entries[Key(name)] = Entry{built, id};
    // Registered after the entry exists, so a detach can find it.
    built->AddDetachListener(m_detach.Get());
    *iid = id;
    *element = built.Detach();
    return S_OK;
}

HRESULT CFqElementCacheMgr::OnElementDetached(IFqElement *element)
{
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (atl::IsSameObject(it->second.element, element)) {
            // Keeps the element alive past the erase, which drops the cache's reference.
            atl::CComPtr<IFqElement> gone = it->second.element;
            m_entries.erase(it);
            gone->RemoveDetachListener(m_detach.Get());
            return S_OK;
        }
    }
    return S_FALSE;
}
