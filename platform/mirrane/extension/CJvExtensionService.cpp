/*
 * Holds the extensions of one service and hands them out as lists read by index. Add wraps an
 * agent, its id and its configuration data in an extension object, and Remove takes it out again
 * by id. Listing copies the stored references under the lock, filters the copy through an optional
 * match object and returns a list that later changes do not touch.
 */
#include "CJvExtensionService.h"

#include <new>

namespace {

// One extension of a service: its id, configuration data and its agent for that service.
class CJvServiceExtension final : public JvUnknownObject<IJvExtension>, public IJvExtensionInfo {
public:
    CJvServiceExtension(REFGUID service, REFGUID extId, IUnknown* agent, IJvData* config)
        : m_service(service), m_extId(extId), m_agent(agent), m_config(config)
    {
    }

    // Both base interfaces declare the IUnknown methods; overriding them here gives the two one
    // shared reference count and one interface lookup.
    STDMETHOD(QueryInterface)(REFIID riid, void** ppv) override { return JvUnknownObject::QueryInterface(riid, ppv); }
    STDMETHOD_(ULONG, AddRef)() override { return JvUnknownObject::AddRef(); }
    STDMETHOD_(ULONG, Release)() override { return JvUnknownObject::Release(); }

    STDMETHOD(GetAgent)(REFGUID service, IUnknown** ppAgent) override
    {
        if (!ppAgent) return E_POINTER;
        *ppAgent = nullptr;
        // The agent was made for one service, so asking for another gives not found instead of a
        // wrong agent.
        if (!IsEqualGUID(service, m_service) || !m_agent) return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
        return m_agent.CopyTo(ppAgent);
    }
    STDMETHOD(GetExtensionId)(GUID* pId) override
    {
        if (!pId) return E_POINTER;
        *pId = m_extId;
        return S_OK;
    }
    STDMETHOD(GetConfigData)(IJvData** ppConfig) override
    {
        if (!ppConfig) return E_POINTER;
        m_config.CopyTo(ppConfig);
        // S_FALSE tells the caller that the extension was added without configuration data.
        return m_config ? S_OK : S_FALSE;
    }

protected:
    void* Find(REFIID riid) override
    {
        // The cast picks the second base's part of the object, whose address differs from the
        // first; the base lookup would not know this interface.
        if (IsEqualIID(riid, IID_IJvExtensionInfo)) return static_cast<IJvExtensionInfo*>(this);
        return JvUnknownObject::Find(riid);
    }

private:
    GUID m_service;
    GUID m_extId;
    atl::CComPtr<IUnknown> m_agent;
    atl::CComPtr<IJvData> m_config;
};

// A list of extensions read by index.
class CJvExtensionList final : public JvUnknownObject<IJvExtensionPoint> {
public:
    // Owns references to its extensions, so they stay alive for as long as the list does, even
    // after Remove.
    explicit CJvExtensionList(std::vector<atl::CComPtr<IJvExtension>> extensions) : m_extensions(std::move(extensions)) {}

    STDMETHOD(GetExtensionCount)(int* pCount) override
    {
        if (!pCount) return E_POINTER;
        *pCount = (int)m_extensions.size();
        return S_OK;
    }
    STDMETHOD(GetExtension)(int index, REFIID riid, void** ppv) override
    {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (index < 0 || index >= (int)m_extensions.size()) return E_INVALIDARG;
        // The caller chooses the interface, so it can ask for IJvExtension or go straight to
        // IJvExtensionInfo.
        return m_extensions[index]->QueryInterface(riid, ppv);
    }

private:
    std::vector<atl::CComPtr<IJvExtension>> m_extensions;
};

// Stays GUID_NULL when the extension does not offer its info interface. Add refuses that id, so
// the result cannot match a stored one by mistake.
GUID IdOf(IJvExtension* extension)
{
    GUID id = GUID_NULL;
    atl::CComPtr<IJvExtensionInfo> info;
    if (SUCCEEDED(info.QueryFrom(extension)) && info)
        info->GetExtensionId(&id);
    return id;
}

} // namespace

void* CJvExtensionService::Find(REFIID riid)
{
    // Adds the list interface to those the base class already answers for.
    if (IsEqualIID(riid, IID_IJvExtensionServiceList)) return static_cast<IJvExtensionServiceList*>(this);
    return JvUnknownObject::Find(riid);
}

// An id already present is replaced in its old position, so the order of the list stays the same;
// a new id goes to the end.
HRESULT CJvExtensionService::Add(REFGUID extId, IUnknown* agent, IJvData* config)
{
    if (!agent || IsEqualGUID(extId, GUID_NULL)) return E_INVALIDARG;
    atl::CComPtr<IJvExtension> extension;
    // Built before the lock is taken, so a failed allocation leaves the list untouched.
    extension.Attach(new (std::nothrow) CJvServiceExtension(m_service, extId, agent, config));
    if (!extension) return E_OUTOFMEMORY;
    atl::CComPtr<IJvExtension> replaced;  // released outside the lock
    CJvLock::Holder hold(m_lock);
    for (auto& known : m_extensions) {
        if (IsEqualGUID(IdOf(known), extId)) {
            replaced = known;
            known = extension;
            return S_OK;
        }
    }
    m_extensions.push_back(extension);
    return S_OK;
}

HRESULT CJvExtensionService::Remove(REFGUID extId)
{
    // Declared before the lock holder, so it is destroyed after it: the extension's last release,
    // which may run the agent's code, happens outside the lock.
    atl::CComPtr<IJvExtension> removed;
    CJvLock::Holder hold(m_lock);
    for (auto it = m_extensions.begin(); it != m_extensions.end(); ++it) {
        if (IsEqualGUID(IdOf(*it), extId)) {
            removed = *it;
            m_extensions.erase(it);
            return S_OK;
        }
    }
    return S_FALSE;
}

// Lets ListExtensions call the match object without the lock held, so that object may use the
// service itself.
std::vector<atl::CComPtr<IJvExtension>> CJvExtensionService::Snapshot()
{
    CJvLock::Holder hold(m_lock);
    return m_extensions;
}

STDMETHODIMP CJvExtensionService::GetExtensionPoint(int index, IJvExtensionPoint** ppPoint)
{
    if (!ppPoint) return E_POINTER;
    *ppPoint = nullptr;
    // The service has a single point, at index 0, which lists all its extensions.
    if (index != 0) return E_INVALIDARG;
    return ListExtensions(nullptr, ppPoint);
}

// With no match object every extension is listed. The result may be an empty list, which is still
// a success.
STDMETHODIMP CJvExtensionService::ListExtensions(IJvExtensionAgentMatch* match, IJvExtensionPoint** ppList)
{
    if (!ppList) return E_POINTER;
    *ppList = nullptr;
    std::vector<atl::CComPtr<IJvExtension>> all = Snapshot();
    std::vector<atl::CComPtr<IJvExtension>> listed;
    for (auto& extension : all) {
        BOOL matches = TRUE;
        // An extension whose test fails is left out and the listing goes on with the next.
        if (match && FAILED(match->Matches(extension, &matches))) matches = FALSE;
        if (matches) listed.push_back(extension);
    }
    CJvExtensionList* list = new (std::nothrow) CJvExtensionList(std::move(listed));
    if (!list) return E_OUTOFMEMORY;
    *ppList = list;
    return S_OK;
}
