// A window handle with the common calls as members. Owns nothing: copying it copies the handle.
#pragma once
#include <windows.h>

namespace atl {

// Stores one native window handle and passes it to the matching Win32 call, so callers needn't
// repeat it. Nothing about the window is cached: styles, text and rectangles are read from the
// system at each call, and results come back unchanged. The handle is set by the constructor or
// Attach and given up by Detach, none of which touches the window itself. Most methods are const
// because they change the window, not this object. The two style modifiers share one private
// helper that does the read, compare and write.
class CWindow {
public:
    CWindow(HWND hWnd = nullptr) : m_hWnd(hWnd) {}

    operator HWND() const { return m_hWnd; }
    // Overwrites the old handle without destroying its window, so a caller that still needs that
    // window must Detach first.
    void Attach(HWND hWnd) { m_hWnd = hWnd; }
    HWND Detach()
    {
        HWND h = m_hWnd;
        m_hWnd = nullptr;
        return h;
    }

    BOOL IsWindow() const { return ::IsWindow(m_hWnd); }
    BOOL DestroyWindow()
    {
        // The handle is cleared by the window's last message when a window object owns it.
        return ::DestroyWindow(m_hWnd);
    }
    LRESULT SendMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) const
    {
        // The leading :: is required: inside the class the unqualified name would find this member
        // instead of the Win32 function.
        return ::SendMessageW(m_hWnd, msg, wParam, lParam);
    }
    BOOL PostMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) const
    {
        // Returns before the message is handled, so data that lParam points to must outlive this
        // call.
        return ::PostMessageW(m_hWnd, msg, wParam, lParam);
    }
    BOOL ShowWindow(int cmd) const { return ::ShowWindow(m_hWnd, cmd); }
    BOOL UpdateWindow() const { return ::UpdateWindow(m_hWnd); }
    BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
    BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
    BOOL EnableWindow(BOOL enable = TRUE) const { return ::EnableWindow(m_hWnd, enable); }
    BOOL SetWindowText(LPCWSTR text) const { return ::SetWindowTextW(m_hWnd, text); }
    int GetWindowText(LPWSTR text, int count) const { return ::GetWindowTextW(m_hWnd, text, count); }
    // Excludes the terminating null, while GetWindowText's count includes it: a length of 4 needs
    // a buffer of 5.
    int GetWindowTextLength() const { return ::GetWindowTextLengthW(m_hWnd); }
    BOOL GetWindowRect(RECT* rect) const { return ::GetWindowRect(m_hWnd, rect); }
    BOOL GetClientRect(RECT* rect) const { return ::GetClientRect(m_hWnd, rect); }
    BOOL ClientToScreen(POINT* point) const { return ::ClientToScreen(m_hWnd, point); }
    BOOL ScreenToClient(POINT* point) const { return ::ScreenToClient(m_hWnd, point); }
    BOOL MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE) const
    {
        return ::MoveWindow(m_hWnd, x, y, width, height, repaint);
    }
    BOOL SetWindowPos(HWND after, int x, int y, int cx, int cy, UINT flags) const
    {
        return ::SetWindowPos(m_hWnd, after, x, y, cx, cy, flags);
    }
    BOOL Invalidate(BOOL erase = TRUE) const { return ::InvalidateRect(m_hWnd, nullptr, erase); }
    BOOL InvalidateRect(const RECT* rect, BOOL erase = TRUE) const { return ::InvalidateRect(m_hWnd, rect, erase); }
    HWND GetParent() const { return ::GetParent(m_hWnd); }
    HWND SetParent(HWND parent) const { return ::SetParent(m_hWnd, parent); }
    HWND GetDlgItem(int id) const { return ::GetDlgItem(m_hWnd, id); }
    HWND SetFocus() const { return ::SetFocus(m_hWnd); }
    HWND SetCapture() const { return ::SetCapture(m_hWnd); }
    // The cast keeps the top bit, WS_POPUP, from making the value negative.
    DWORD GetStyle() const { return static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_STYLE)); }
    DWORD GetExStyle() const { return static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_EXSTYLE)); }
    LONG_PTR GetWindowLongPtr(int index) const { return ::GetWindowLongPtrW(m_hWnd, index); }
    LONG_PTR SetWindowLongPtr(int index, LONG_PTR value) const { return ::SetWindowLongPtrW(m_hWnd, index, value); }
    // With no callback, ticks arrive as WM_TIMER messages carrying id in wParam.
    UINT_PTR SetTimer(UINT_PTR id, UINT elapse) const { return ::SetTimer(m_hWnd, id, elapse, nullptr); }
    BOOL KillTimer(UINT_PTR id) const { return ::KillTimer(m_hWnd, id); }
    // Changes the style bits; with flags, also SetWindowPos(flags | SWP_NOSIZE | SWP_NOMOVE |
    // SWP_NOZORDER | SWP_NOACTIVATE) so the frame follows. FALSE when nothing changed.
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0) const { return ModifyBits(GWL_STYLE, remove, add, flags); }
    BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT flags = 0) const
    {
        return ModifyBits(GWL_EXSTYLE, remove, add, flags);
    }

    HWND m_hWnd;

private:
    BOOL ModifyBits(int index, DWORD remove, DWORD add, UINT flags) const
    {
        DWORD old = static_cast<DWORD>(::GetWindowLongW(m_hWnd, index));
        // Removal comes first, so a bit in both masks ends up set: old 6, remove 2, add 8 gives 4,
        // then 12.
        DWORD next = (old & ~remove) | add;
        if (old == next)
            return FALSE;
        ::SetWindowLongW(m_hWnd, index, static_cast<LONG>(next));
        // The zero position and size are ignored because of the SWP_NO flags; recalculating the
        // frame needs SWP_FRAMECHANGED in flags.
        if (flags)
            ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                           flags | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        return TRUE;
    }
};

}  // namespace atl
