// The thread's own state of keys and mouse buttons. It follows the messages taken off the queue, not
// the device: a button is up once its release has been taken, even while its press is still being
// handled (a modal loop inside the press's handling can take the release first).
#pragma once

#include <windows.h>

inline bool FqKeyHeld(int virtualKey)
{
    return (::GetKeyState(virtualKey) & 0x8000) != 0;
}
