// A named system mutex taken with a bounded wait, held by one object at a time.
#pragma once

#include "EngineMfc.h"

class CAUMutex
{
public:
    CAUMutex();
    virtual ~CAUMutex();

    // Waits up to retries + 1 times, each at most waitMs. TRUE when the mutex is held on return.
    BOOL Acquire(LPCWSTR name, DWORD waitMs, int retries);
    void Release();
    BOOL IsHeld() const { return m_mutex != nullptr; }

private:
    CAUMutex(const CAUMutex&) = delete;
    CAUMutex& operator=(const CAUMutex&) = delete;

    HANDLE m_mutex;
};
