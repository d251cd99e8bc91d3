/*
 * A one-line edit box that turns Enter, Escape and a loss of focus into a single end of edit,
 * reported through the handler.
 */
#include "CFqListEditWnd.h"

BOOL CFqListEditWnd::ProcessWindowMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD)
{
    result = 0;
    switch (message) {
    case WM_KILLFOCUS:
        End();
        result = DefWindowProc(message, wParam, lParam);
        return TRUE;
    case WM_CHAR:
        if (wParam == VK_ESCAPE || wParam == VK_RETURN) {
            m_cancel = wParam == VK_ESCAPE;
            ::SetFocus(::GetParent(m_hWnd)); // the focus loss ends the edit
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

void CFqListEditWnd::End()
{
    if (!m_hWnd || !::IsWindowVisible(m_hWnd))
        return;
    // The flag goes back to cancel before the handler runs, so the next edit starts uncommitted
    // unless Enter clears it.
    const bool commit = !m_cancel;
    m_cancel = true;
    ::ShowWindow(m_hWnd, SW_HIDE);
    if (m_onEnd)
        m_onEnd(m_context, commit);
}
