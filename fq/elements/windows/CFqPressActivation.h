// What a window sees of one press while the press is taken off the queue: the system sends
// WM_MOUSEACTIVATE (and activates the window) before it dispatches the press. A listener that runs a
// modal loop in that activation (a message box over a focus event) takes the press's release first,
// so the release reaches the window before the press does. The window then lets the press take no
// capture, and hands its controls the release after the press.
#pragma once

#include <windows.h>

class CFqPressActivation {
public:
    // WM_MOUSEACTIVATE: the press it is sent for, when its button is held.
    void OnMouseActivate(LPARAM lParam);
    // A release (client or non-client) of the button of that press-down message reached the window.
    void OnRelease(UINT down);
    // The press of that down message (WM_LBUTTONDOWN or WM_RBUTTONDOWN, whichever form it came in) is
    // dispatched: whether its release was already taken in its activation. Forgets the activation.
    bool TakeReleased(UINT down);

private:
    UINT m_press = 0;
    bool m_released = false;
};
