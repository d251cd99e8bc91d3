/*
 * Owns the process-wide list of cores, the two factory pointers and the queue of functions to run
 * at the stop. Lookups and creation share one lock, so two threads asking for the same name get
 * the same core. Stop raises the stopped flag, takes both lists out under the lock and then tears
 * them down without it: timers first, then the dead queue, then the cores.
 */
#include "CJvCoreCenter.h"

#include <algorithm>

#include "CJvTimerService.h"

CJvCoreCenter& CJvCoreCenter::Instance()
{
    static CJvCoreCenter center;
    return center;
}

void CJvCoreCenter::SetCreateObjectFactory(PFN_JvCreateObjectFactory factory)
{
    // The pointer is swapped atomically because CreateObjectFactory reads it without taking
    // m_lock.
    InterlockedExchangePointer(reinterpret_cast<PVOID volatile*>(&m_createObject), reinterpret_cast<PVOID>(factory));
}

void CJvCoreCenter::SetGetServiceFactory(PFN_JvGetServiceFactory factory)
{
    InterlockedExchangePointer(reinterpret_cast<PVOID volatile*>(&m_getService), reinterpret_cast<PVOID>(factory));
}

PFN_JvCreateObjectFactory CJvCoreCenter::CreateObjectFactory() const { return m_createObject; }

PFN_JvGetServiceFactory CJvCoreCenter::GetServiceFactory() const { return m_getService; }

CJvCore* CJvCoreCenter::Find(LPCWSTR name)
{
    for (CJvCore* core : m_cores) {  // borrowed
        LPCWSTR own = core->GetNameRef();
        // Names compare ordinally and without case, so "Main" and "MAIN" are one core whatever the
        // user's locale.
        if (CompareStringOrdinal(own, -1, name, -1, TRUE) == CSTR_EQUAL) return core;
    }
    return nullptr;
}

// A null or empty name means the platform core, which is made on demand; an unknown other name
// fails with ERROR_NOT_FOUND.
HRESULT CJvCoreCenter::GetCore(LPCWSTR name, IJvCore** ppCore)
{
    if (!ppCore) return E_POINTER;
    if (IsStopped()) return E_FAIL;
    bool platform = !name || !*name;
    if (platform) name = JV_PLATFORM_CORE_NAME;
    CJvLock::Holder hold(m_lock);
    CJvCore* core = Find(name);  // borrowed
    if (!core) {
        if (!platform) return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
        // The platform core exists from the first call that asks for it.
        atl::CComPtr<CJvCore> made;
        HRESULT hr = CJvCore::Create(JV_PLATFORM_CORE_NAME, true, &made);
        if (FAILED(hr)) return hr;
        // The raw pointer is taken before the move; it stays valid because the list then owns the
        // reference.
        core = made;
        m_cores.insert(m_cores.begin(), std::move(made));
    }
    return atl::CComPtr<IJvCore>(core).CopyTo(ppCore);
}

HRESULT CJvCoreCenter::CreateCore(LPCWSTR name, IJvCore** ppCore)
{
    if (!ppCore) return E_POINTER;
    if (!name || !*name) return E_INVALIDARG;
    // The platform name is routed to GetCore so that this core is made with its platform flag set
    // and placed at the front of the list.
    if (CompareStringOrdinal(name, -1, JV_PLATFORM_CORE_NAME, -1, TRUE) == CSTR_EQUAL) return GetCore(nullptr, ppCore);
    if (IsStopped()) return E_FAIL;
    CJvLock::Holder hold(m_lock);
    CJvCore* core = Find(name);  // borrowed
    if (!core) {
        atl::CComPtr<CJvCore> made;
        HRESULT hr = CJvCore::Create(name, false, &made);
        if (FAILED(hr)) return hr;
        core = made;
        m_cores.push_back(std::move(made));
    }
    return atl::CComPtr<IJvCore>(core).CopyTo(ppCore);
}

bool CJvCoreCenter::AddToDeadQueue(int order, PFN_JvDeadQueueFunc fn)
{
    if (!fn) return false;
    CJvLock::Holder hold(m_lock);
    if (IsStopped()) return false;
    m_deadQueue.push_back(DeadEntry{order, m_deadSeq++, fn});
    return true;
}

bool CJvCoreCenter::RemoveFromDeadQueue(int order, PFN_JvDeadQueueFunc fn)
{
    CJvLock::Holder hold(m_lock);
    size_t before = m_deadQueue.size();
    // Drops every entry with this order and function, so a function added twice under one order
    // goes with a single call.
    m_deadQueue.erase(std::remove_if(m_deadQueue.begin(), m_deadQueue.end(),
                                     [&](const DeadEntry& e) { return e.order == order && e.fn == fn; }),
                      m_deadQueue.end());
    return m_deadQueue.size() != before;
}

void CJvCoreCenter::Stop()
{
    std::vector<DeadEntry> queue;
    std::vector<atl::CComPtr<CJvCore>> cores;
    {
        CJvLock::Holder hold(m_lock);
        // A repeated stop returns here, but a flag set earlier by MarkUnloading does not prevent
        // the teardown while a list still has entries.
        if (InterlockedExchange(&m_stopped, 1) != 0 && m_deadQueue.empty() && m_cores.empty()) return;
        queue.swap(m_deadQueue);
        cores.swap(m_cores);
    }
    // Callbacks first: nothing that the dead queue tears down may be called afterwards.
    CJvTimerService::DropAllIfCreated();
    // Lower orders run first and equal orders keep the order they were added in: 5, 1, 5 runs as
    // 1, first 5, second 5.
    std::stable_sort(queue.begin(), queue.end(),
                     [](const DeadEntry& a, const DeadEntry& b) { return a.order < b.order; });
    for (const DeadEntry& entry : queue) entry.fn();
    for (auto& core : cores) {
        // Shutdown comes before the release because others may still hold references that keep the
        // core alive.
        core->Shutdown();
        core = nullptr;
    }
}
