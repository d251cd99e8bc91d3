/*
 * Sorts the messages of the page window: TRUE ends a message here with the given result, and FALSE
 * passes it on.
 */
#include "CFqIEPageHook.h"

#include "FqBrowserRules.h"

BOOL CFqIEPageHook::ProcessWindowMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD)
{
    if (message == WM_ERASEBKGND) {
        result = 0;
        return TRUE;
    }
    if (FqBrowserRules::IsKeyMessage(message) && m_owner && m_owner->OnPageKey(message, wParam, lParam)) {
        result = 1;
        return TRUE;
    }
    if ((message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN) && m_owner)
        m_owner->OnPageMouseDown();
    // A press also gets here, so the forwarder can still keep it from the page after the owner was
    // told.
    BOOL handled = FALSE;
    if (m_forwarder)
        m_forwarder->ForwardMessage(message, wParam, lParam, &handled);
    if (handled) {
        result = 0;
        return TRUE;
    }
    return FALSE;
}
