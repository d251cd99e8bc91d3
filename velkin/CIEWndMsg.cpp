/*
 * Swaps the page window's procedure for PageProc and passes chosen input to Fq on the way.
 * Subclass stores the object in a window property; PageProc reads it back for each message and
 * runs Filter, which calls Fq first and the earlier procedure second. Unsubclass, the destructor
 * or the window's own destruction ends the arrangement.
 */
#include "CIEWndMsg.h"

#include "velkin/VelkinProtocol.h"

namespace {
const wchar_t kOwnerProp[] = L"VelkinPageWndMsg";

bool IsForwarded(UINT msg)
{
    // The key range takes in WM_CHAR and the WM_SYSKEY messages too; button releases, double
    // clicks and mouse moves stay out.
    return (msg >= WM_KEYFIRST && msg <= WM_KEYLAST) || msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN;
}
} // namespace

CIEWndMsg::~CIEWndMsg() { Unsubclass(); }

bool CIEWndMsg::Subclass(HWND page)
{
    if (m_window || !IsWindow(page)) return false;
    // The property goes in before the procedure, since PageProc finds its object through it.
    SetPropW(page, kOwnerProp, static_cast<HANDLE>(this));
    m_previous = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(page, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(PageProc)));
    if (!m_previous) {
        RemovePropW(page, kOwnerProp);
        return false;
    }
    m_window = page;
    return true;
}

void CIEWndMsg::Unsubclass()
{
    if (!m_window) return;
    if (IsWindow(m_window)) {
        SetWindowLongPtrW(m_window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_previous));
        RemovePropW(m_window, kOwnerProp);
    }
    m_window = nullptr;
}

LRESULT CALLBACK CIEWndMsg::PageProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    CIEWndMsg* owner = static_cast<CIEWndMsg*>(GetPropW(hwnd, kOwnerProp));
    if (!owner || owner->m_window != hwnd) return DefWindowProcW(hwnd, msg, wParam, lParam);
    atl::CComPtr<CIEWndMsg> hold(owner);  // a nested call may let go of it meanwhile
    return owner->Filter(msg, wParam, lParam);
}

LRESULT CIEWndMsg::Filter(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Copied before the call to Fq, during which Unsubclass may clear m_window.
    HWND window = m_window;
    WNDPROC previous = m_previous;
    if (msg == WM_ERASEBKGND) return 1;
    if (IsForwarded(msg)) {
        VARIANT a[4];
        a[0].vt = VT_UINT;
        a[0].uintVal = msg;
        a[1].vt = VT_UINT;
        a[1].uintVal = UINT(wParam);
        a[2].vt = VT_UINT;
        a[2].uintVal = UINT(lParam);
        INT handled = FALSE;
        a[3].vt = VT_BYREF | VT_INT;
        a[3].pintVal = &handled;
        SendToFq<kCallOnWndMsg>(*this, a);  // the page gets the message whatever Fq answers
    }
    LRESULT result = CallWindowProcW(previous, window, msg, wParam, lParam);
    if (msg == WM_NCDESTROY) {
        // Restored only while PageProc is still in place, so that a procedure set later by someone
        // else is not overwritten.
        if (GetWindowLongPtrW(window, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(PageProc))
            SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
        RemovePropW(window, kOwnerProp);
        if (m_window == window) m_window = nullptr;
    }
    return result;
}
