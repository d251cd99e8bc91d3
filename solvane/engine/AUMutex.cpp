/*
 * Takes a named mutex with a limited number of waits and gives it up on Release or destruction.
 */
#include "AUMutex.h"

CAUMutex::CAUMutex() : m_mutex(nullptr) {}

CAUMutex::~CAUMutex() { Release(); }

BOOL CAUMutex::Acquire(LPCWSTR name, DWORD waitMs, int retries)
{
    if (!name || !*name)
        return FALSE;
    Release();
    HANDLE mutex = CreateMutexW(nullptr, FALSE, name);
    if (!mutex)
        return FALSE;
    // With retries 2 and waitMs 500 this waits three times, 1500 ms at most.
    for (int attempt = 0; attempt <= retries; ++attempt)
    {
        const DWORD result = WaitForSingleObject(mutex, waitMs);
        // An abandoned mutex is owned now as well; its last holder is gone.
        if (result == WAIT_OBJECT_0 || result == WAIT_ABANDONED)
        {
            m_mutex = mutex;
            return TRUE;
        }
        if (result != WAIT_TIMEOUT)
            break;
    }
    CloseHandle(mutex);
    return FALSE;
}

// Must run on the thread that acquired the mutex, as Windows requires.
void CAUMutex::Release()
{
    if (!m_mutex)
        return;
    ReleaseMutex(m_mutex);
    CloseHandle(m_mutex);
    m_mutex = nullptr;
}
