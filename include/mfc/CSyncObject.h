// Synchronisation objects: CCriticalSection, CMutex, CEvent, CSemaphore, and the scoped CSingleLock.
#pragma once

#include "mfc/CObject.h"

// Puts Win32 kernel objects and critical sections behind one Lock/Unlock interface. Derived
// constructors create the kernel object and leave its handle in m_hObject; the base waits on that
// handle and closes it on destruction, and each derived class supplies the release.
// CCriticalSection has no handle, so it replaces the wait as well. CSingleLock works through the
// virtual calls on a borrowed pointer, so the object must outlive it.
class CSyncObject : public CObject
{
public:
    explicit CSyncObject(LPCWSTR pstrName = nullptr) : m_hObject(nullptr) { (void)pstrName; }
    ~CSyncObject() override
    {
        if (m_hObject)
            ::CloseHandle(m_hObject);
    }
    operator HANDLE() const { return m_hObject; }
    virtual BOOL Lock(DWORD dwTimeout = INFINITE)
    {
        return m_hObject && ::WaitForSingleObject(m_hObject, dwTimeout) == WAIT_OBJECT_0;
    }
    virtual BOOL Unlock() = 0;
    virtual BOOL Unlock(LONG, LONG* = nullptr) { return TRUE; }
    HANDLE m_hObject;
};

class CCriticalSection : public CSyncObject
{
public:
    CCriticalSection() { ::InitializeCriticalSection(&m_sect); }
    ~CCriticalSection() override { ::DeleteCriticalSection(&m_sect); }
    operator CRITICAL_SECTION*() { return &m_sect; }
    BOOL Lock()
    {
        ::EnterCriticalSection(&m_sect);
        return TRUE;
    }
    // m_hObject stays null here, so the base wait would answer FALSE; this override is what lets
    // CSingleLock work on a critical section. The timeout is not used: the call waits until the
    // section is entered.
    BOOL Lock(DWORD) override { return Lock(); }
    BOOL Unlock() override
    {
        ::LeaveCriticalSection(&m_sect);
        return TRUE;
    }
    CRITICAL_SECTION m_sect;
};

class CMutex : public CSyncObject
{
public:
    explicit CMutex(BOOL bInitiallyOwn = FALSE, LPCWSTR lpszName = nullptr,
                    LPSECURITY_ATTRIBUTES lpsa = nullptr)
    {
        m_hObject = ::CreateMutexW(lpsa, bInitiallyOwn, lpszName);
    }
    BOOL Unlock() override { return m_hObject && ::ReleaseMutex(m_hObject); }
};

class CEvent : public CSyncObject
{
public:
    explicit CEvent(BOOL bInitiallyOwn = FALSE, BOOL bManualReset = FALSE, LPCWSTR lpszName = nullptr,
                    LPSECURITY_ATTRIBUTES lpsa = nullptr)
    {
        // CreateEventW takes the manual-reset flag before the initial state, the reverse of this
        // constructor's order; bInitiallyOwn TRUE makes the event start signalled.
        m_hObject = ::CreateEventW(lpsa, bManualReset, bInitiallyOwn, lpszName);
    }
    BOOL SetEvent() { return m_hObject && ::SetEvent(m_hObject); }
    BOOL ResetEvent() { return m_hObject && ::ResetEvent(m_hObject); }
    BOOL PulseEvent() { return m_hObject && ::PulseEvent(m_hObject); }
    BOOL Unlock() override { return TRUE; }
};

class CSemaphore : public CSyncObject
{
public:
    explicit CSemaphore(LONG lInitialCount = 1, LONG lMaxCount = 1, LPCWSTR pstrName = nullptr,
                        LPSECURITY_ATTRIBUTES lpsa = nullptr)
    {
        m_hObject = ::CreateSemaphoreW(lpsa, lInitialCount, lMaxCount, pstrName);
    }
    BOOL Unlock() override { return Unlock(1, nullptr); }
    BOOL Unlock(LONG lCount, LONG* lpPrevCount) override
    {
        return m_hObject && ::ReleaseSemaphore(m_hObject, lCount, lpPrevCount);
    }
};

// Holds one object locked for its lifetime (or between Lock and Unlock).
class CSingleLock
{
public:
    explicit CSingleLock(CSyncObject* pObject, BOOL bInitialLock = FALSE)
        : m_pObject(pObject), m_bAcquired(FALSE)
    {
        if (bInitialLock)
            Lock();
    }
    ~CSingleLock() { Unlock(); }
    BOOL Lock(DWORD dwTimeOut = INFINITE)
    {
        // A second Lock while held answers TRUE without locking again, so a single Unlock balances
        // both calls.
        if (!m_pObject || m_bAcquired)
            return m_bAcquired;
        m_bAcquired = m_pObject->Lock(dwTimeOut);
        return m_bAcquired;
    }
    BOOL Unlock()
    {
        // A failed release gives !FALSE, so m_bAcquired stays TRUE and a later Unlock or the
        // destructor tries again.
        if (m_pObject && m_bAcquired)
            m_bAcquired = !m_pObject->Unlock();
        return !m_bAcquired;
    }
    BOOL IsLocked() const { return m_bAcquired; }

private:
    CSingleLock(const CSingleLock&) = delete;
    CSingleLock& operator=(const CSingleLock&) = delete;
    CSyncObject* m_pObject;
    BOOL m_bAcquired;
};
