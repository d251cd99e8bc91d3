// Ends a process a test started when the test has not called Disarm within the time: a call that
// would wait for ever on that process then returns, and the test fails on Fired instead of hanging.
#pragma once

#include <windows.h>

class CProcessWatchdog {
public:
    CProcessWatchdog(HANDLE process, DWORD ms) : m_ms(ms)
    {
        DuplicateHandle(GetCurrentProcess(), process, GetCurrentProcess(), &m_process, 0, FALSE,
                        DUPLICATE_SAME_ACCESS);
        m_disarmed = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        m_thread = CreateThread(nullptr, 0, Watch, this, 0, nullptr);
    }
    ~CProcessWatchdog()
    {
        Disarm();
        if (m_process) CloseHandle(m_process);
        CloseHandle(m_disarmed);
    }
    CProcessWatchdog(const CProcessWatchdog &) = delete;
    CProcessWatchdog &operator=(const CProcessWatchdog &) = delete;

    void Disarm()
    {
        SetEvent(m_disarmed);
        if (m_thread) {
            WaitForSingleObject(m_thread, INFINITE);
            CloseHandle(m_thread);
            m_thread = nullptr;
        }
    }
    bool Fired() const { return m_fired != 0; }

private:
    static DWORD WINAPI Watch(void *p)
    {
        CProcessWatchdog *self = static_cast<CProcessWatchdog *>(p);
        if (WaitForSingleObject(self->m_disarmed, self->m_ms) == WAIT_TIMEOUT) {
            InterlockedExchange(&self->m_fired, 1);
            TerminateProcess(self->m_process, 9);
        }
        return 0;
    }
    DWORD m_ms;
    HANDLE m_process = nullptr;
    HANDLE m_disarmed;
    HANDLE m_thread;
    volatile LONG m_fired = 0;
};
