// A critical section and its scoped holder, for the platform library's process-wide tables.
#pragma once

#include <windows.h>

// Wraps a Windows critical section that a Holder keeps entered for its own lifetime, so each way
// out of the guarded block leaves it. A thread may enter again while inside, but every Enter needs
// its own Leave.
class CJvLock {
public:
    CJvLock() { InitializeCriticalSection(&m_cs); }
    ~CJvLock() { DeleteCriticalSection(&m_cs); }
    CJvLock(const CJvLock&) = delete;
    CJvLock& operator=(const CJvLock&) = delete;

    void Enter() { EnterCriticalSection(&m_cs); }
    void Leave() { LeaveCriticalSection(&m_cs); }

    // Keeps a reference, so the lock must outlive the holder. A copy would leave twice for one
    // enter.
    class Holder {
    public:
        explicit Holder(CJvLock& lock) : m_lock(lock) { m_lock.Enter(); }
        ~Holder() { m_lock.Leave(); }
        Holder(const Holder&) = delete;
        Holder& operator=(const Holder&) = delete;

    private:
        CJvLock& m_lock;
    };

private:
    CRITICAL_SECTION m_cs;
};
