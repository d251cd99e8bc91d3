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
