// A Win32 critical section whose initialisation can be checked, and a scoped lock for it.
#pragma once
#include <windows.h>

namespace atl {

// Wraps a critical section and remembers whether its initialisation succeeded. After a failure
// Lock and Unlock do nothing and give no sign of it, so an owner that needs exclusion must ask
// IsReady first. ScopedLock pairs the two calls over a block, including early returns.
class CComCriticalSection {
public:
    CComCriticalSection() { m_ready = ::InitializeCriticalSectionAndSpinCount(&m_sec, 0) != FALSE; }
    ~CComCriticalSection()
    {
        if (m_ready)
            ::DeleteCriticalSection(&m_sec);
    }
    CComCriticalSection(const CComCriticalSection&) = delete;
    CComCriticalSection& operator=(const CComCriticalSection&) = delete;

    bool IsReady() const { return m_ready; }
    void Lock()
    {
        if (m_ready)
            ::EnterCriticalSection(&m_sec);
    }
    void Unlock()
    {
        if (m_ready)
            ::LeaveCriticalSection(&m_sec);
    }

    class ScopedLock {
    public:
        explicit ScopedLock(CComCriticalSection& cs) : m_cs(cs) { m_cs.Lock(); }
        ~ScopedLock() { m_cs.Unlock(); }
        ScopedLock(const ScopedLock&) = delete;
        ScopedLock& operator=(const ScopedLock&) = delete;

    private:
        // Held by reference, so the section must outlive the lock.
        CComCriticalSection& m_cs;
    };

private:
    CRITICAL_SECTION m_sec;
    bool m_ready;
};

}  // namespace atl
