/*
 * Gives native controls a first parent that returns their notifications, then keeps them in step
 * with the element that hosts them. A control moves from the hidden window into the host window,
 * is placed in that window's client coordinates, and is shown and enabled as its element is. The
 * caller keeps the *parent variable, which records the window the control was last moved into. The
 * move has to come before placing, because positions count from the parent.
 */
#include "FqNativeChild.h"

#include "atl/ComPtr.h"
#include "elements/frames/CFqFrame.h"
#include "elements/windows/FqMsgReflect.h"
#include "fq/FqFrameMsg.h"

namespace {

const wchar_t kClassName[] = L"FqNotifyParent";

LRESULT CALLBACK NotifyParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    // Messages that are not reflected get the default handling.
    if (FqReflect::ReflectMsg(hwnd, message, wParam, lParam, &result))
        return result;
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

ATOM RegisterOnce()
{
    static ATOM atom = 0;
    if (!atom) {
        WNDCLASSEXW wc = {};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = NotifyParentProc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = kClassName;
        atom = ::RegisterClassExW(&wc);
        // Another thread may have registered the class between the test of atom and this call, so
        // an existing class is looked up instead of being treated as a failure.
        if (!atom && ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS)
            atom = static_cast<ATOM>(::GetClassInfoExW(wc.hInstance, kClassName, &wc));
    }
    return atom;
}

} // namespace

HWND FqNotifyParentWindow()
{
    // One window per thread, since a window's messages are handled by the thread that created it.
    // The IsWindow test makes a new one if the old one has been destroyed.
    static thread_local HWND window = nullptr;
    if (window && ::IsWindow(window))
        return window;
    if (!RegisterOnce())
        return nullptr;
    window = ::CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, ::GetModuleHandleW(nullptr),
                               nullptr);
    return window;
}

bool FqAdoptNativeChild(HWND child, HWND host, HWND *parent)
{
    if (!child || !host || host == *parent)
        return false;
    ::SetParent(child, host);
    *parent = host;
    return true;
}

bool FqNativeChildSwallows(DWORD frameMsgId)
{
    switch (frameMsgId) {
    case FQMSG_MOUSEENTER:
    case FQMSG_MOUSELEAVE:
    case FQMSG_LBUTTONDOWN:
    case FQMSG_LBUTTONUP:
    case FQMSG_LCLICK:
    case FQMSG_KEYDOWN:
        return true;
    default:
        return false;
    }
}

RECT FqNativeChildRect(HWND parent, RECT r, RECT inset)
{
    // Frames count from the window's top left corner, child windows from its client area's, which a
    // window with a non-client band of its own (a standard window's caption) moves.
    RECT window = {0, 0, 0, 0};
    POINT client = {0, 0};
    // The shift is the window corner less the client origin. With the window at (100, 100) and its
    // client area at (108, 131), a frame point (20, 50) becomes (12, 19). If either call fails,
    // the rectangle is not shifted.
    if (parent && ::GetWindowRect(parent, &window) && ::ClientToScreen(parent, &client))
        OffsetRect(&r, window.left - client.x, window.top - client.y);
    r.left += inset.left;
    r.top += inset.top;
    r.right -= inset.right;
    r.bottom -= inset.bottom;
    return r;
}

void FqPlaceNativeChild(HWND child, RECT windowRect, RECT inset)
{
    if (!child)
        return;
    // Uses the child's actual parent, so the child must already be in its host window.
    const RECT r = FqNativeChildRect(::GetParent(child), windowRect, inset);
    ::SetWindowPos(child, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOACTIVATE | SWP_NOZORDER);
}

HWND FqHostWindowOf(CFqFrame &element)
{
    HWND hwnd = nullptr;
    atl::CComPtr<IFqFrame> parent;
    if (SUCCEEDED(element.GetParent(&parent)) && parent)
        parent->GetHwnd(&hwnd);
    return hwnd;
}

void FqPlaceNativeChildOf(CFqFrame &element, HWND child, HWND *parent)
{
    FqAdoptNativeChild(child, FqHostWindowOf(element), parent);
    FqPlaceNativeChild(child, element.GetWindowRectInternal(), element.GetPaddingRect());
}

void FqSyncNativeWindowVisible(CFqFrame &element, HWND child, HWND *parent)
{
    if (!child)
        return;
    // The child is placed only if it has just moved. The second adoption inside that call does
    // nothing, because *parent already equals the host by then.
    if (FqAdoptNativeChild(child, FqHostWindowOf(element), parent))
        FqPlaceNativeChildOf(element, child, parent);
    // Starts as FALSE, so the child is hidden if the element gives no answer.
    BOOL visible = FALSE;
    element.IsVisible(&visible);
    ::ShowWindow(child, visible ? SW_SHOWNA : SW_HIDE);
}

void FqSyncNativeWindowEnabled(CFqFrame &element, HWND child)
{
    BOOL enabled = FALSE;
    element.IsEnabled(&enabled);
    if (child)
        ::EnableWindow(child, enabled);
}
