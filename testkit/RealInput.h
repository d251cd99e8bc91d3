// Real input for the window tests: a list of pointer and key steps played from a thread of its own
// (SetCursorPos and SendInput), while the window's thread runs its message loop, so the input reaches
// the windows the way a user's does, with the system's mouse tracking and capture in between.
#pragma once

#include <windows.h>

#include <vector>

struct RealInputStep {
    enum Kind { kMoveTo, kLeftDown, kLeftUp, kKey, kRightDown, kRightUp, kKeyDown, kKeyUp, kWheel };
    Kind kind;
    int x, y;   // kMoveTo: screen point; kWheel: x the wheel's delta (negative towards the user)
    WORD key;   // kKey: virtual key, pressed and released; kKeyDown, kKeyUp: held down, let go
    DWORD wait; // ms after the step, for the window's thread to take it in
};

namespace RealInputDetail {

inline void Send(DWORD type, DWORD flags, WORD key)
{
    INPUT input = {};
    input.type = type;
    if (type == INPUT_MOUSE) {
        input.mi.dwFlags = flags;
    } else {
        input.ki.wVk = key;
        input.ki.dwFlags = flags;
    }
    SendInput(1, &input, sizeof(input));
}

inline DWORD WINAPI Play(void *param)
{
    for (const RealInputStep &step : *static_cast<const std::vector<RealInputStep> *>(param)) {
        switch (step.kind) {
        case RealInputStep::kMoveTo:
            SetCursorPos(step.x, step.y);
            break;
        case RealInputStep::kLeftDown:
            Send(INPUT_MOUSE, MOUSEEVENTF_LEFTDOWN, 0);
            break;
        case RealInputStep::kLeftUp:
            Send(INPUT_MOUSE, MOUSEEVENTF_LEFTUP, 0);
            break;
        case RealInputStep::kRightDown:
            Send(INPUT_MOUSE, MOUSEEVENTF_RIGHTDOWN, 0);
            break;
        case RealInputStep::kRightUp:
            Send(INPUT_MOUSE, MOUSEEVENTF_RIGHTUP, 0);
            break;
        case RealInputStep::kKey:
            Send(INPUT_KEYBOARD, 0, step.key);
            Send(INPUT_KEYBOARD, KEYEVENTF_KEYUP, step.key);
            break;
        case RealInputStep::kKeyDown:
            Send(INPUT_KEYBOARD, 0, step.key);
            break;
        case RealInputStep::kKeyUp:
            Send(INPUT_KEYBOARD, KEYEVENTF_KEYUP, step.key);
            break;
        case RealInputStep::kWheel: {
            INPUT input = {};
            input.type = INPUT_MOUSE;
            input.mi.dwFlags = MOUSEEVENTF_WHEEL;
            input.mi.mouseData = static_cast<DWORD>(step.x);
            SendInput(1, &input, sizeof(input));
            break;
        }
        }
        Sleep(step.wait);
    }
    return 0;
}

} // namespace RealInputDetail

// Plays the steps and runs this thread's messages until they are done and for settleMs after; false
// when the steps did not end within timeoutMs.
inline bool PlayRealInput(const std::vector<RealInputStep> &steps, DWORD settleMs = 50, DWORD timeoutMs = 20000)
{
    HANDLE thread = CreateThread(nullptr, 0, &RealInputDetail::Play, const_cast<std::vector<RealInputStep> *>(&steps),
                                 0, nullptr);
    if (!thread)
        return false;
    bool done = false;
    const DWORD start = GetTickCount();
    DWORD doneAt = 0;
    for (;;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        const DWORD now = GetTickCount();
        if (done) {
            if (now - doneAt >= settleMs)
                break;
            MsgWaitForMultipleObjects(0, nullptr, FALSE, settleMs - (now - doneAt), QS_ALLINPUT);
            continue;
        }
        if (now - start >= timeoutMs)
            break;
        if (MsgWaitForMultipleObjects(1, &thread, FALSE, timeoutMs - (now - start), QS_ALLINPUT) == WAIT_OBJECT_0) {
            done = true;
            doneAt = GetTickCount();
        }
    }
    if (!done)
        WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    return done;
}
