// The message pump of the window tests: runs what is queued for this thread now.
#pragma once

#include <windows.h>

inline void PumpMessages()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// Pumps for the given time, in small sleeps (timers and posted work come in meanwhile).
inline void PumpMessagesFor(DWORD milliseconds)
{
    DWORD end = GetTickCount() + milliseconds;
    while (static_cast<LONG>(end - GetTickCount()) > 0) {
        PumpMessages();
        Sleep(5);
    }
}

// Pumps until done() holds or the time is up; whether it held. For waits whose length depends on the
// machine's load (a timer's first tick), with a bound far above the usual.
template <class Done>
bool PumpMessagesUntil(Done done, DWORD milliseconds)
{
    DWORD end = GetTickCount() + milliseconds;
    for (;;) {
        PumpMessages();
        if (done())
            return true;
        if (static_cast<LONG>(end - GetTickCount()) <= 0)
            return false;
        Sleep(5);
    }
}
