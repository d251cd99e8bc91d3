/*
 * Keeps, for each extension point, the registered agents and the listeners to be told of changes.
 * Register, Unregister and Update find or change the entry under one lock, copy the listener list
 * and then notify from the copy, so a listener may call back into the registry. Agents are stored
 * in the order they were registered and sorted when Agents hands out a copy. An id is unique
 * within its point: registering it again replaces the earlier agent.
 */
#include "CJvExtensionRegistry.h"

#include <algorithm>
#include <new>

#include "JvDispatchObject.h"

namespace {

const wchar_t kOrderField[] = L"order";

bool IsNull(const GUID& id) { return IsEqualGUID(id, GUID_NULL) != FALSE; }

// A snapshot of one point's agents.
class CJvAgentPoint final : public JvDispatchObject<IJvExtensionAgentPoint> {
public:
    // Takes its own copy of the entries, so later changes in the registry do not show here and
    // reading needs no lock.
    explicit CJvAgentPoint(std::vector<JvAgentEntry> agents) : m_agents(std::move(agents)) {}

    STDMETHOD(GetAgentCount)(int* pCount) override
    {
        if (!pCount) return E_POINTER;
        *pCount = (int)m_agents.size();
        return S_OK;
    }
    STDMETHOD(GetAgentAt)(int index, IJvExtensionAgent** ppAgent) override
    {
        if (!ppAgent) return E_POINTER;
        *ppAgent = nullptr;
        if (index < 0 || index >= (int)m_agents.size()) return E_INVALIDARG;
        // The caller receives a reference of its own and must release it.
        return m_agents[index].agent.CopyTo(ppAgent);
    }
    STDMETHOD(FindAgent)(const GUID* extId, IJvExtensionAgent** ppAgent) override
    {
        if (!extId || !ppAgent) return E_POINTER;
        *ppAgent = nullptr;
        for (auto& entry : m_agents)
            if (IsEqualGUID(entry.extId, *extId)) return entry.agent.CopyTo(ppAgent);
        // Leaves the caller's pointer null when the id is not in the snapshot.
        return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
    }

private:
    std::vector<JvAgentEntry> m_agents;
};

} // namespace

// Agents with an order come before those without, lower orders first, and ties go by registration.
// Order 5 (seq 3), order 1 (seq 4) and no order (seq 1) sort as 1, 5, none.
int JvCompareAgentEntries(const JvAgentEntry& a, const JvAgentEntry& b)
{
    if (a.hasOrder != b.hasOrder) return a.hasOrder ? -1 : 1;
    if (a.hasOrder && a.order != b.order) return a.order < b.order ? -1 : 1;
    if (a.seq != b.seq) return a.seq < b.seq ? -1 : 1;
    return 0;
}

HRESULT CJvExtensionRegistry::Register(REFGUID point, IJvExtensionAgent* agent)
{
    if (!agent) return E_INVALIDARG;
    // Asked before the lock is taken: the agent is outside code.
    JvAgentEntry entry{};
    // The id is the key for replacing and removing, so an agent without one is refused.
    if (FAILED(agent->GetExtensionId(&entry.extId)) || IsNull(entry.extId)) return E_INVALIDARG;
    entry.agent = agent;
    // The order is optional: without configuration data or the field, hasOrder stays false and the
    // agent sorts last.
    atl::CComPtr<IJvData> config;
    if (SUCCEEDED(agent->GetConfigData(&config)) && config &&
        SUCCEEDED(config->GetInt(kOrderField, &entry.order)))
        entry.hasOrder = true;

    // Declared outside the locked block so that the last reference to an agent or listener is not
    // released under the lock.
    atl::CComPtr<IJvExtensionAgent> replaced;
    std::vector<atl::CComPtr<IJvExtensionPointListener>> listeners;
    {
        CJvLock::Holder hold(m_lock);
        Point& p = m_points[point];
        for (auto it = p.agents.begin(); it != p.agents.end(); ++it) {
            if (IsEqualGUID(it->extId, entry.extId)) {
                replaced = it->agent;
                p.agents.erase(it);
                break;
            }
        }
        // A replaced agent's successor gets a new number too, so it moves behind the others of
        // equal order.
        entry.seq = ++m_seq;
        p.agents.push_back(entry);
        listeners = p.listeners;
    }
    for (auto& listener : listeners) {
        // The old agent is reported gone before the new one arrives, so a listener that matches by
        // id or has a limit can make room first.
        if (replaced) listener->OnExtensionUnregister(replaced);
        listener->OnExtensionRegister(agent);
    }
    return S_OK;
}

// S_FALSE means that the point or the id is unknown; no listener is called then.
HRESULT CJvExtensionRegistry::Unregister(REFGUID point, REFGUID extId)
{
    atl::CComPtr<IJvExtensionAgent> removed;
    std::vector<atl::CComPtr<IJvExtensionPointListener>> listeners;
    {
        CJvLock::Holder hold(m_lock);
        auto found = m_points.find(point);
        if (found == m_points.end()) return S_FALSE;
        auto& agents = found->second.agents;
        for (auto it = agents.begin(); it != agents.end(); ++it) {
            if (IsEqualGUID(it->extId, extId)) {
                removed = it->agent;
                agents.erase(it);
                break;
            }
        }
        if (!removed) return S_FALSE;
        listeners = found->second.listeners;
    }
    for (auto& listener : listeners) listener->OnExtensionUnregister(removed);
    return S_OK;
}

// Passes the news on and changes nothing stored: the agent's order is not read again, so its place
// stays the same.
HRESULT CJvExtensionRegistry::Update(REFGUID point, REFGUID extId, LPCWSTR type, IJvData* info)
{
    atl::CComPtr<IJvExtensionAgent> agent;
    std::vector<atl::CComPtr<IJvExtensionPointListener>> listeners;
    {
        CJvLock::Holder hold(m_lock);
        auto found = m_points.find(point);
        if (found == m_points.end()) return S_FALSE;
        // Needs no early exit, as Register leaves at most one entry with a given id.
        for (auto& entry : found->second.agents)
            if (IsEqualGUID(entry.extId, extId)) agent = entry.agent;
        if (!agent) return S_FALSE;
        listeners = found->second.listeners;
    }
    for (auto& listener : listeners) listener->OnExtensionUpdate(agent, type ? type : L"", info);
    return S_OK;
}

// Agents registered before the subscription are not reported to the new listener; it has to read
// them itself. Subscribing twice gives S_FALSE, so a listener is not called twice for one change.
HRESULT CJvExtensionRegistry::Subscribe(REFGUID point, IUnknown* listener)
{
    if (!listener) return E_INVALIDARG;
    atl::CComPtr<IJvExtensionPointListener> typed;
    // Both Subscribe and Unsubscribe ask for the same interface, so that the pointers they compare
    // are of one kind.
    if (FAILED(typed.QueryFrom(listener)) || !typed)
        return E_NOINTERFACE;
    CJvLock::Holder hold(m_lock);
    auto& listeners = m_points[point].listeners;
    for (auto& known : listeners)
        if (known.p == typed.p) return S_FALSE;
    listeners.push_back(typed);
    return S_OK;
}

HRESULT CJvExtensionRegistry::Unsubscribe(REFGUID point, IUnknown* listener)
{
    if (!listener) return E_INVALIDARG;
    atl::CComPtr<IJvExtensionPointListener> typed;
    if (FAILED(typed.QueryFrom(listener)) || !typed)
        return S_FALSE;
    atl::CComPtr<IJvExtensionPointListener> removed;  // released outside the lock
    CJvLock::Holder hold(m_lock);
    auto found = m_points.find(point);
    if (found == m_points.end()) return S_FALSE;
    auto& listeners = found->second.listeners;
    for (auto it = listeners.begin(); it != listeners.end(); ++it) {
        if (it->p == typed.p) {
            // Moves the reference out of the list instead of releasing it. As removed is declared
            // before the lock holder, it is destroyed after the lock has been given up.
            removed.Attach(it->Detach());
            listeners.erase(it);
            return S_OK;
        }
    }
    return S_FALSE;
}

std::vector<JvAgentEntry> CJvExtensionRegistry::Agents(REFGUID point)
{
    std::vector<JvAgentEntry> agents;
    {
        CJvLock::Holder hold(m_lock);
        auto found = m_points.find(point);
        if (found != m_points.end()) agents = found->second.agents;
    }
    // Sorts the copy after the lock is released, which keeps the locked part short.
    std::stable_sort(agents.begin(), agents.end(),
                     [](const JvAgentEntry& a, const JvAgentEntry& b) { return JvCompareAgentEntries(a, b) < 0; });
    return agents;
}

HRESULT CJvExtensionRegistry::GetPointObject(REFGUID point, IUnknown** ppPoint)
{
    if (!ppPoint) return E_POINTER;
    // Handed to the caller without a further AddRef: the caller takes over the reference the new
    // object starts with.
    CJvAgentPoint* object = new (std::nothrow) CJvAgentPoint(Agents(point));
    if (!object) return E_OUTOFMEMORY;
    *ppPoint = static_cast<IJvExtensionAgentPoint*>(object);
    return S_OK;
}

void CJvExtensionRegistry::Clear()
{
    std::map<GUID, Point, JvGuidLess> points;
    {
        CJvLock::Holder hold(m_lock);
        // The swap empties the map in one step; the old content is destroyed when the function
        // returns, after the lock is gone. The sequence counter keeps running.
        points.swap(m_points);
    }
}
