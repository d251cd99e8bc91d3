// The core centre: the framework's two factories, the cores by name, the dead queue and the stop.
#pragma once

#include <windows.h>

#include <vector>

#include "../jvcore/CJvLock.h"
#include "CJvCore.h"

class CJvCoreCenter {
public:
    static CJvCoreCenter& Instance();

    void SetCreateObjectFactory(PFN_JvCreateObjectFactory factory);
    void SetGetServiceFactory(PFN_JvGetServiceFactory factory);
    PFN_JvCreateObjectFactory CreateObjectFactory() const;
    PFN_JvGetServiceFactory GetServiceFactory() const;

    bool IsStopped() const { return m_stopped != 0; }
    void Stop();
    // The module is being unloaded without a stop: nothing more is created, the queue is not run.
    void MarkUnloading() { InterlockedExchange(&m_stopped, 1); }

    HRESULT GetCore(LPCWSTR name, IJvCore** ppCore);
    HRESULT CreateCore(LPCWSTR name, IJvCore** ppCore);

    bool AddToDeadQueue(int order, PFN_JvDeadQueueFunc fn);
    bool RemoveFromDeadQueue(int order, PFN_JvDeadQueueFunc fn);

private:
    struct DeadEntry {
        int order;
        unsigned seq;
        PFN_JvDeadQueueFunc fn;
    };

    CJvCoreCenter() = default;
    CJvCore* Find(LPCWSTR name);  // borrowed from m_cores

    CJvLock m_lock;
    volatile LONG m_stopped = 0;
    PFN_JvCreateObjectFactory volatile m_createObject = nullptr;
    PFN_JvGetServiceFactory volatile m_getService = nullptr;
    std::vector<atl::CComPtr<CJvCore>> m_cores;  // the platform core first once made
    std::vector<DeadEntry> m_deadQueue;
    unsigned m_deadSeq = 0;
};
