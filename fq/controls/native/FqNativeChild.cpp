/*
 * Keeps native child windows in step with the frame elements that host them. A control starts
 * under a per-thread message-only window whose procedure reflects notifications back to it, and is
 * moved into the host's window once that exists. The caller's parent variable records where the
 * child is now; adoption compares and updates it, so the same variable must go into each call for
 * a child. Frame messages drive the rest: placement converts window coordinates to client ones,
 * while visibility and enabling are copied from the element.
 */
#include "FqNativeChild.h"

#include <olectl.h>

#include "atl/ComPtr.h"
#include "atl/WindowImplBase.h"
#include "runtime/CFqChildWndMsgForwarder.h"
#include "elements/frames/CFqFrame.h"
#include "elements/windows/FqMsgReflect.h"
#include "fq/FqFrameMsg.h"

namespace {

const wchar_t kClassName[] = L"FqNotifyParent";

LRESULT CALLBACK NotifyParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (FqReflect::ReflectMsg(hwnd, message, wParam, lParam, &result))
        return result;
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

// The atom is kept for the process, so registering happens once. If the class name is already
// taken in this module, that existing class is looked up and used instead of failing.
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
        if (!atom && ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS)
            atom = static_cast<ATOM>(::GetClassInfoExW(wc.hInstance, kClassName, &wc));
    }
    return atom;
}

} // namespace

HWND FqNotifyParentWindow()
{
    // One window per thread, because a window's messages are handled by the thread that made it.
    // The IsWindow test makes a new one when the remembered window has been destroyed.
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
    // An unchanged host answers false, so callers may run this on each message at no cost; the
    // child stays where it is when there is no host window yet.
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
    // For a window at 100,100 whose client area starts at 108,131 the shift is -8,-31: the
    // rectangle 20,50,120,80 becomes 12,19,112,49, and an inset of 1 on each side leaves
    // 13,20,111,48. Without a parent the shift is left out.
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
    // A moved child still has a position counted from its old parent, so it is placed again before
    // it is shown.
    if (FqAdoptNativeChild(child, FqHostWindowOf(element), parent))
        FqPlaceNativeChildOf(element, child, parent);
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

bool FqNativeChildFollowFrameMsg(CFqFrame &element, HWND child, HWND *parent, const tagBaseArg *record)
{
    switch (record->dwMsgId) {
    case FQMSG_PAINT:
        // Once the child has left the notify window this test fails, so later paints do not place
        // it again.
        if (child && *parent == FqNotifyParentWindow())
            FqPlaceNativeChildOf(element, child, parent);
        return false;
    case FQMSG_PARENTCHANGE:
        if (!child)
            return true;
        // With no new parent the child stays in its old window and is hidden there, or it would
        // remain on screen without its element.
        if (reinterpret_cast<const tagParentChangeArg *>(record)->pParent)
            FqSyncNativeWindowVisible(element, child, parent);
        else
            ::ShowWindow(child, SW_HIDE);
        return false;
    case FQMSG_SIZECHANGE:
    case FQMSG_LOCATIONCHANGE:
    case FQMSG_WINDOWRECTCHANGE:
        if (child)
            FqPlaceNativeChildOf(element, child, parent);
        return false;
    case FQMSG_HIDDENCHANGE:
        FqSyncNativeWindowVisible(element, child, parent);
        return false;
    case FQMSG_INHERITEDSHOWCHANGE:
        // The record carries the new state, so it is used directly instead of asking the element.
        if (child)
            ::ShowWindow(child, reinterpret_cast<const tagStateChangeArg *>(record)->dwValue ? SW_SHOWNA : SW_HIDE);
        return false;
    case FQMSG_INHERITEDENABLECHANGE:
    case FQMSG_ENABLECHANGE:
        FqSyncNativeWindowEnabled(element, child);
        return true;
    default:
        return false;
    }
}

BOOL FqNativeChildLeftOver(HWND child, CFqChildWndMsgForwarder &forwarder, UINT message, WPARAM wParam,
                           LPARAM lParam, LRESULT &result)
{
    // Reflected messages are the originals plus OCM__BASE: WM_COMMAND, 0x0111, comes back as
    // 0x2111. They are answered here and never reach the forwarder.
    if (message >= OCM__BASE && message <= OCM__BASE + 0x1FFF)
        return atl::CWindowImplBase::DefaultReflectionHandler(child, message, wParam, lParam, result);
    BOOL handled = FALSE;
    forwarder.ForwardMessage(message, wParam, lParam, &handled);
    return handled;
}
