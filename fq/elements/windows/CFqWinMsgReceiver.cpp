#include "CFqWinMsgReceiver.h"

#include <olectl.h>

#include <map>
#include <memory>
#include <string>

#include "atl/ComCriticalSection.h"

#include "FqMsgReflect.h"

#include "mirrane/JvSysUtil.h"
#include "pentrix/Pentrix.h"
#include "runtime/FqKeyHook.h"
#include "runtime/FqKeyState.h"
#include "runtime/FqLog.h"
#include "runtime/FqScreenMeasure.h"

namespace {

int SignedLow(DWORD_PTR value)
{
    return static_cast<short>(LOWORD(value));
}

int SignedHigh(DWORD_PTR value)
{
    return static_cast<short>(HIWORD(value));
}

// The command bits of WM_SYSCOMMAND; the low four carry the hit-test code of a pointer-begun move or
// size (a keyboard-begun one carries none).
const UINT kSysCommandMask = 0xFFF0;
const UINT kSysCommandHitTestBits = 0x000F;

bool IsPointerSizeMove(WPARAM command)
{
    const UINT kind = static_cast<UINT>(command) & kSysCommandMask;
    return (kind == SC_MOVE || kind == SC_SIZE) && (command & kSysCommandHitTestBits) != 0;
}

bool PassesDirectly(UINT message)
{
    return message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN || message == WM_SYSKEYUP ||
           message == WM_MOUSEWHEEL;
}

} // namespace

namespace {

struct NamedClass {
    std::wstring name;
    atl::CWndClassInfo info;
};

// The class info of a named class of the receiver's own: a copy of the default one under that name.
atl::CWndClassInfo &ClassInfoNamed(LPCWSTR name)
{
    static atl::CComCriticalSection lock;
    static std::map<std::wstring, std::unique_ptr<NamedClass>> classes;
    atl::CComCriticalSection::ScopedLock hold(lock);
    std::unique_ptr<NamedClass> &entry = classes[name];
    if (!entry) {
        entry.reset(new NamedClass{name, CFqWinMsgReceiver::GetWndClassInfo()});
        entry->info.m_wc.lpszClassName = entry->name.c_str();
        entry->info.m_atom = 0;
        entry->info.pWndProc = nullptr;
    }
    return entry->info;
}

} // namespace

HWND CFqWinMsgReceiver::CreateInClass(LPCWSTR className, HWND parent, const RECT *rect, LPCWSTR name, DWORD style,
                                      DWORD exStyle, atl::MenuOrId menuOrId, LPVOID param)
{
    if (!className || ::wcscmp(className, GetWndClassInfo().m_wc.lpszClassName) == 0)
        return Create(parent, rect, name, style, exStyle, menuOrId, param);
    if (m_hWnd)
        return nullptr;
    m_pfnSuperWindowProc = ::DefWindowProcW;
    const ATOM atom = ClassInfoNamed(className).Register(&m_pfnSuperWindowProc);
    if (!atom)
        return nullptr;
    return CWindowImplBase::Create(parent, rect, name, GetWndStyle(style), GetWndExStyle(exStyle), menuOrId, atom,
                                   param);
}

CFqWinMsgReceiver::CFqWinMsgReceiver()
    : m_mouseLeaveArmed(FALSE), m_track(), m_dropRegistered(false), m_owned(true), m_inFinal(false)
{
    m_track.cbSize = sizeof(m_track);
    m_track.dwHoverTime = HOVER_DEFAULT;
    UINT hover = 0;
    if (::SystemParametersInfoW(SPI_GETMOUSEHOVERTIME, 0, &hover, 0))
        m_track.dwHoverTime = hover;
}

CFqWinMsgReceiver::~CFqWinMsgReceiver()
{
    if (GetLiveHwnd()) {
        LogString(JV_LOG_HERE, 2, L"Crash.Expection",
                  L"WinMsgReceiver销毁，但是窗口没有销毁。\n 当前堆栈为: \n %s",
                  Util::Sys::GetCurrentCallStack(L"|", 25, 0));
    }
    SetRoute(nullptr);
}

void CFqWinMsgReceiver::SetRoute(IFqMessageRoute *route)
{
    if (route == m_route)
        return;
    m_route = route;
}

HWND CFqWinMsgReceiver::GetLiveHwnd() const
{
    // The window's own procedure sees its end (WM_NCDESTROY marks it, the outermost message clears the
    // handle), so no IsWindow is needed: on a destroyed handle that is a round trip to the server.
    return m_hWnd && !(m_dwState & kStateDestroyed) ? m_hWnd : nullptr;
}

void CFqWinMsgReceiver::RegisterDropTarget(bool enable, IDropTarget *target)
{
    if (!m_hWnd || !::IsWindow(m_hWnd))
        return;
    if (enable) {
        if (m_dropRegistered || !target)
            return;
        // Fails where the thread has no OLE; the revoke on WM_DESTROY is harmless then.
        ::RegisterDragDrop(m_hWnd, target);
        m_dropRegistered = true;
    } else if (m_dropRegistered) {
        ::RevokeDragDrop(m_hWnd);
        m_dropRegistered = false;
    }
}

void CFqWinMsgReceiver::Abandon()
{
    m_owned = false;
    // Without a window (or inside the last message) nothing else will come to delete it.
    if (!m_inFinal && !m_hWnd)
        delete this;
}

BOOL CFqWinMsgReceiver::ProcessWindowMessage(HWND, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT &lResult,
                                             DWORD msgMapID)
{
    if (msgMapID != 0 || uMsg > 0xFFFF)
        return FALSE;
    BOOL handled = TRUE;
    lResult = HandleOnWinMsg(uMsg, wParam, lParam, &handled);
    return handled;
}

void CFqWinMsgReceiver::OnFinalMessage(HWND)
{
    m_inFinal = true;
    m_mouseLeaveArmed = FALSE;
    if (atl::CComPtr<IFqMessageRoute> route = m_route) {
        // 911 to the root and its detach; this may release the element, which abandons this receiver.
        route->OnFinalMessage();
        route->ReleaseFrames();
        SetRoute(nullptr);
    }
    m_inFinal = false;
    if (!m_owned)
        delete this;
}

void CFqWinMsgReceiver::ArmMouseLeave()
{
    m_mouseLeaveArmed = TRUE;
    m_track.dwFlags = TME_LEAVE;
    m_track.hwndTrack = m_hWnd;
    ::TrackMouseEvent(&m_track);
}

BOOL CFqWinMsgReceiver::Reflect(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result)
{
    return FqReflect::ReflectMsg(m_hWnd, message, wParam, lParam, result);
}

LRESULT CFqWinMsgReceiver::HandleOnWinMsg(UINT message, WPARAM wParam, LPARAM lParam, BOOL *handled)
{
    BOOL local = FALSE;
    if (!handled)
        handled = &local;
    *handled = FALSE;

    // Metrics kept for measuring text are read again after the screen or the settings change.
    if (message == WM_DISPLAYCHANGE || message == WM_SETTINGCHANGE)
        Util::Fq::ScreenMetricsChanged();

    // The input language and the Alt key go to the default procedure untouched: the menu bar never
    // takes over from an Alt press.
    if (message == WM_INPUTLANGCHANGEREQUEST || message == WM_INPUTLANGCHANGE ||
        (message == WM_SYSKEYDOWN && wParam == VK_MENU)) {
        *handled = TRUE;
        return ::DefWindowProcW(m_hWnd, message, wParam, lParam);
    }
    if (!m_pCurrentMsg && !PassesDirectly(message))
        return 0;

    Util::Fq::NotifyHookKeyMsg(message, m_hWnd, wParam, lParam, handled);

    // The route stays alive through the call even when a handler lets go of it.
    atl::CComPtr<IFqMessageRoute> route(m_route);
    return Crack(route, message, wParam, lParam, handled);
}

LRESULT CFqWinMsgReceiver::Crack(IFqMessageRoute *route, UINT message, WPARAM wParam, LPARAM lParam, BOOL *handled)
{
    if ((message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) || message == WM_MOUSELEAVE ||
        (message >= WM_NCMOUSEMOVE && message <= WM_NCMBUTTONDBLCLK) || message == WM_NCHITTEST ||
        message == WM_SETCURSOR || message == WM_MOUSEACTIVATE)
        return CrackMouse(route, message, wParam, lParam, handled);
    if (message >= OCM__BASE && message < OCM__BASE + WM_USER)
        return CrackReflected(route, message, wParam, lParam, handled);

    // Messages the receiver answers itself, route or not.
    switch (message) {
    case WM_CREATE:
        *handled = TRUE;
        return 0;
    case WM_DESTROY:
        // Registrations of a dead handle would be reflected to whatever window reuses it.
        FqReflect::RemoveReflectWindow(m_hWnd);
        // OLE holds the element through its drop target: let it go with the window.
        RegisterDropTarget(false, nullptr);
        return 0;
    case WM_QUERYENDSESSION:
        LogPrintf(JV_LOG_HERE, 2, L"Logout", L"%s", L"Fq进入OnQueryEndSession");
        return 0;
    case WM_ENDSESSION:
        LogPrintf(JV_LOG_HERE, 2, L"Logout", L"%s", L"Fq进入OnEndSession");
        return 0;
    case WM_SYSCOMMAND:
        // A move or size loop ends at the release of the press that began it. When a modal loop run
        // inside that press's activation (a listener's) has taken the release already, the loop would
        // follow the pointer until some later click: it does not begin.
        if (IsPointerSizeMove(wParam) && !FqKeyHeld(VK_LBUTTON)) {
            LogPrintf(JV_LOG_HERE, kFqLogTrace, L"FqWin", L"%s",
                      L"window drag not begun: the press that asked for it has been released already");
            *handled = TRUE;
            return 0;
        }
        break;
    case WM_SYSKEYUP:
        if (wParam == VK_MENU) {
            *handled = TRUE;
            return 0;
        }
        if (route)
            route->OnSysKeyUp(static_cast<UINT>(wParam), FALSE, SignedLow(lParam), HIWORD(lParam), handled);
        // F10 would open the menu bar.
        if (!*handled && wParam == VK_F10)
            *handled = TRUE;
        return 0;
    case WM_COMMAND:
    case WM_NOTIFY: {
        LRESULT reflected = 0;
        if (Reflect(message, wParam, lParam, &reflected)) {
            *handled = TRUE;
            return message == WM_NOTIFY ? reflected : 0;
        }
        break;
    }
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_DELETEITEM:
    case WM_COMPAREITEM:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_HSCROLL:
    case WM_VSCROLL: {
        LRESULT reflected = 0;
        if (!Reflect(message, wParam, lParam, &reflected))
            return 0;
        *handled = TRUE;
        switch (message) {
        case WM_DRAWITEM:
        case WM_MEASUREITEM:
        case WM_DELETEITEM:
        case WM_HSCROLL:
        case WM_VSCROLL:
            return 0;
        default:
            return reflected;
        }
    }
    case WM_INITMENUPOPUP:
        // Owner-draw messages of menu items (control id 0) go to the popup opened last.
        FqReflect::PushPopupMenu(reinterpret_cast<HMENU>(wParam));
        return 0;
    case WM_UNINITMENUPOPUP:
        FqReflect::PopPopupMenu();
        // The system menu closed: leave any menu mode it left behind.
        if (HIWORD(lParam) == MF_SYSMENU && m_hWnd)
            ::SendMessageW(m_hWnd, WM_CANCELMODE, 0, 0);
        return 0;
    default:
        break;
    }

    if (!route)
        return 0;

    LRESULT out = 0;
    switch (message) {
    // flag only
    case WM_MOVE:
        route->OnMove(handled);
        return 0;
    case WM_PAINT:
        route->OnPaint(handled);
        return 0;
    case WM_COPY:
        route->OnCopy(handled);
        return 0;
    case WM_PASTE:
        route->OnPaste(handled);
        return 0;
    case WM_CUT:
        route->OnCut(handled);
        return 0;
    case WM_CLEAR:
        route->OnClear(handled);
        return 0;
    case WM_IME_STARTCOMPOSITION:
        route->OnImeStartComposition(handled);
        return 0;
    case WM_IME_ENDCOMPOSITION:
        route->OnImeEndComposition(handled);
        return 0;
    case WM_IME_COMPOSITIONFULL:
        route->OnImeCompositionFull(handled);
        return 0;

    // flag and result
    case WM_ENTERSIZEMOVE:
        route->OnSizeMoveBegin(handled, &out);
        return out;
    case WM_EXITSIZEMOVE:
        route->OnSizeMoveEnd(handled, &out);
        return out;
    case WM_ERASEBKGND:
        route->OnEraseBkgnd(handled, &out);
        return *handled ? out : 0;
    case WM_UNDO:
        route->OnUndo(handled, &out);
        return 0;

    // one value
    case WM_SETFOCUS:
        route->OnSetFocus(reinterpret_cast<HWND>(wParam), handled);
        return 0;
    case WM_KILLFOCUS:
        route->OnKillFocus(reinterpret_cast<HWND>(wParam), handled);
        return 0;
    case WM_NCPAINT:
        route->OnNcPaint(reinterpret_cast<HRGN>(wParam), handled);
        return 0;
    case WM_SETTEXT:
        route->OnSetText(reinterpret_cast<LPCWSTR>(lParam), handled);
        return 0;
    case WM_GETMINMAXINFO:
        route->OnMinMaxInfo(reinterpret_cast<MINMAXINFO *>(lParam), handled);
        return 0;
    case WM_MOVING:
        route->OnMoving(reinterpret_cast<RECT *>(lParam), handled);
        return 0;

    // one value and result; unhandled they answer 1 (go on)
    case WM_WINDOWPOSCHANGING:
        route->OnPosChanging(reinterpret_cast<WINDOWPOS *>(lParam), handled, &out);
        return *handled ? out : 1;
    case WM_NCACTIVATE:
        route->OnNcActivate(static_cast<BOOL>(wParam), handled, &out);
        return *handled ? out : 1;

    // two values
    case WM_SHOWWINDOW:
        route->OnShowWindow(static_cast<BOOL>(wParam), static_cast<UINT>(lParam), handled);
        return 0;
    case WM_ACTIVATEAPP:
        route->OnActivateApp(static_cast<BOOL>(wParam), static_cast<DWORD>(lParam), handled);
        return 0;
    case WM_IME_COMPOSITION:
        route->OnImeComposition(wParam, lParam, handled);
        return 0;
    case WM_IME_SELECT:
        route->OnImeSelect(wParam, lParam, handled);
        return 0;

    // two values and result
    case WM_NCCALCSIZE:
        route->OnNcCalcSize(wParam, lParam, handled, &out);
        return *handled ? out : 0;
    case WM_NOTIFY:
        route->OnNotify(wParam, lParam, handled, &out);
        return *handled ? out : 0;
    case WM_IME_SETCONTEXT:
        route->OnImeSetContext(wParam, lParam, handled, &out);
        return *handled ? out : 0;
    case WM_IME_NOTIFY:
        route->OnImeNotify(wParam, lParam, handled, &out);
        return *handled ? out : 0;
    case WM_IME_CONTROL:
        route->OnImeControl(wParam, lParam, handled, &out);
        return *handled ? out : 0;
    case WM_IME_CHAR:
        route->OnImeChar(wParam, lParam, handled, &out);
        return *handled ? out : 0;
    case WM_IME_REQUEST:
        route->OnImeRequest(wParam, lParam, handled, &out);
        return *handled ? out : 0;
    case WM_IME_KEYDOWN:
        route->OnImeKeyDown(wParam, lParam, handled, &out);
        return *handled ? out : 0;
    case WM_IME_KEYUP:
        route->OnImeKeyUp(wParam, lParam, handled, &out);
        return *handled ? out : 0;

    case WM_ACTIVATE:
        route->OnActivate(LOWORD(wParam), reinterpret_cast<HWND>(lParam), HIWORD(wParam), handled);
        return 0;
    case WM_COMMAND:
        route->OnCommand(LOWORD(wParam), reinterpret_cast<HWND>(lParam), HIWORD(wParam), handled);
        return 0;
    case WM_ENABLE:
        route->OnEnable(wParam == 1 ? TRUE : FALSE, handled, &out);
        return 0;
    case WM_SIZE:
        route->OnSize(static_cast<UINT>(wParam), SignedLow(lParam), SignedHigh(lParam), handled);
        return 0;
    case WM_DISPLAYCHANGE:
        route->OnDisplayChange(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam), handled);
        return 0;
    case WM_HOTKEY:
        route->OnHotKey(static_cast<int>(wParam), LOWORD(lParam), HIWORD(lParam), handled);
        return 0;
    case WM_SYSCOMMAND:
        route->OnSysCommand(static_cast<UINT>(wParam), SignedLow(lParam), SignedHigh(lParam), handled);
        return 0;
    case WM_KEYDOWN:
        route->OnKeyDown(static_cast<UINT>(wParam), TRUE, SignedLow(lParam), HIWORD(lParam), handled);
        return 0;
    case WM_SYSKEYDOWN:
        route->OnSysKeyDown(static_cast<UINT>(wParam), TRUE, SignedLow(lParam), HIWORD(lParam), handled);
        return 0;
    case WM_KEYUP:
        route->OnKeyUp(static_cast<UINT>(wParam), FALSE, SignedLow(lParam), HIWORD(lParam), handled);
        return 0;
    case WM_CHAR:
        route->OnChar(static_cast<UINT>(wParam), SignedLow(lParam), handled);
        return 0;
    case WM_SYSCHAR:
        route->OnSysChar(static_cast<UINT>(wParam), handled);
        return 0;
    case WM_CLOSE: {
        int cancel = 0;
        HRESULT hr = route->OnClose(wParam, &cancel, handled);
        // A close the frames took without keeping the window: the default procedure will not run.
        if (SUCCEEDED(hr) && *handled && !cancel && m_hWnd)
            ::DestroyWindow(m_hWnd);
        return 0;
    }
    default:
        // Cracked but left to the previous procedure (timers, palette, menu loop, capture change, the
        // user, application and registered ranges), and every message not listed.
        return 0;
    }
}

LRESULT CFqWinMsgReceiver::CrackMouse(IFqMessageRoute *route, UINT message, WPARAM wParam, LPARAM lParam,
                                      BOOL *handled)
{
    // Client-area button and move messages carry client coordinates: the route works on the screen.
    POINT screen = {SignedLow(lParam), SignedHigh(lParam)};
    switch (message) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
        ::ClientToScreen(m_hWnd, &screen);
        break;
    default:
        break;
    }
    UINT keys = static_cast<UINT>(wParam);
    LRESULT out = 0;

    switch (message) {
    case WM_MOUSEMOVE:
        if (!route)
            return 0;
        if (!m_mouseLeaveArmed)
            ArmMouseLeave();
        route->OnMouseMove(screen.x, screen.y, keys, handled);
        return 0;
    case WM_MOUSELEAVE:
        m_mouseLeaveArmed = FALSE;
        if (route)
            route->OnMouseLeave(handled);
        return 0;
    case WM_NCMOUSEMOVE:
        // Over the non-client part the mouse has left the client area.
        if (route) {
            m_mouseLeaveArmed = FALSE;
            route->OnMouseLeave(handled);
        }
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK: {
        const bool left = message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK;
        // The release already went (as a non-client one, over what the activation removed): the press
        // takes no capture that nothing would end, and its release follows it at once.
        const bool released = m_activation.TakeReleased(left ? WM_LBUTTONDOWN : WM_RBUTTONDOWN);
        if (!route)
            return 0;
        if (!released && ::GetCapture() != m_hWnd)
            ::SetCapture(m_hWnd);
        BOOL dbl = (message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDBLCLK) ? TRUE : FALSE;
        if (left)
            route->OnLButtonDown(dbl, screen.x, screen.y, keys, handled);
        else
            route->OnRButtonDown(dbl, screen.x, screen.y, keys, handled);
        if (released) {
            const UINT upKeys = keys & ~static_cast<UINT>(left ? MK_LBUTTON : MK_RBUTTON);
            BOOL upHandled = FALSE;
            if (left)
                route->OnLButtonUp(screen.x, screen.y, upKeys, &upHandled);
            else
                route->OnRButtonUp(screen.x, screen.y, upKeys, &upHandled);
        }
        return 0;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
        m_activation.OnRelease(message == WM_LBUTTONUP ? WM_LBUTTONDOWN : WM_RBUTTONDOWN);
        if (!route)
            return 0;
        if (::GetCapture() == m_hWnd)
            ::ReleaseCapture();
        if (message == WM_LBUTTONUP)
            route->OnLButtonUp(screen.x, screen.y, keys, handled);
        else
            route->OnRButtonUp(screen.x, screen.y, keys, handled);
        return 0;
    case WM_MOUSEWHEEL:
        if (route)
            route->OnMouseWheel(screen.x, screen.y, static_cast<short>(HIWORD(wParam)),
                                static_cast<UINT>(SignedLow(wParam)), handled);
        return 0;
    case WM_NCHITTEST:
        if (!route || FAILED(route->OnNcHitTest(screen.x, screen.y, handled, &out)))
            return HTERROR;
        return *handled ? out : 0;
    case WM_SETCURSOR: {
        if (!route)
            return 0;
        // The position comes from the system, not from lParam (which holds the hit-test code).
        POINT cursor = {0, 0};
        ::GetCursorPos(&cursor);
        route->OnSetCursor(cursor.x, cursor.y, LOWORD(lParam), handled, &out);
        return *handled ? out : 1;
    }
    case WM_MOUSEACTIVATE:
        m_activation.OnMouseActivate(lParam);
        if (!route)
            return 0;
        route->OnMouseActivate(reinterpret_cast<HWND>(wParam), LOWORD(lParam), HIWORD(lParam), handled, &out);
        return *handled ? out : 0;
    case WM_NCLBUTTONDOWN:
        m_activation.TakeReleased(WM_LBUTTONDOWN);
        if (route)
            route->OnNcLButtonDown(FALSE, screen.x, screen.y, keys, handled);
        return 0;
    case WM_NCLBUTTONUP:
        m_activation.OnRelease(WM_LBUTTONDOWN);
        if (route)
            route->OnNcLButtonUp(screen.x, screen.y, keys, handled);
        return 0;
    case WM_NCLBUTTONDBLCLK:
        if (route)
            route->OnNcLButtonDblClk(screen.x, screen.y, keys, handled);
        return 0;
    case WM_NCRBUTTONDOWN:
        m_activation.TakeReleased(WM_RBUTTONDOWN);
        if (route)
            route->OnNcRButtonDown(screen.x, screen.y, keys, handled);
        return 0;
    case WM_NCRBUTTONUP:
        m_activation.OnRelease(WM_RBUTTONDOWN);
        if (route)
            route->OnNcRButtonUp(screen.x, screen.y, keys, handled);
        return 0;
    default:
        // Middle and extra buttons, WM_NCRBUTTONDBLCLK: left to the previous procedure.
        return 0;
    }
}

LRESULT CFqWinMsgReceiver::CrackReflected(IFqMessageRoute *route, UINT message, WPARAM wParam, LPARAM lParam,
                                          BOOL *handled)
{
    if (!route)
        return 0;
    LRESULT out = 0;
    switch (message) {
    case OCM_COMMAND:
        route->OnCommand(LOWORD(wParam), reinterpret_cast<HWND>(lParam), HIWORD(wParam), handled);
        return 0;
    case OCM_NOTIFY:
        route->OnNotify(wParam, lParam, handled, &out);
        return *handled ? out : 0;
    case OCM_DRAWITEM:
        route->OnDrawItem(wParam, lParam, handled);
        return 0;
    case OCM_MEASUREITEM:
        route->OnMeasureItem(wParam, lParam, handled);
        return 0;
    case OCM_DELETEITEM:
        route->OnDeleteItem(wParam, lParam, handled);
        return 0;
    case OCM_COMPAREITEM:
        route->OnCompareItem(wParam, lParam, handled, &out);
        return *handled ? out : 0;
    case OCM_CTLCOLORMSGBOX:
    case OCM_CTLCOLOREDIT:
    case OCM_CTLCOLORLISTBOX:
    case OCM_CTLCOLORBTN:
    case OCM_CTLCOLORDLG:
    case OCM_CTLCOLORSCROLLBAR:
    case OCM_CTLCOLORSTATIC: {
        HPCANVAS canvas = CreateCanvasFromDC(reinterpret_cast<HDC>(wParam));
        if (!canvas)
            return 0;
        // The route's colour operation takes the canvas handle in its first argument.
        route->OnCtlColor(reinterpret_cast<HDC>(static_cast<UINT_PTR>(canvas)), reinterpret_cast<HWND>(lParam),
                          message - OCM_CTLCOLORMSGBOX, handled, &out);
        DeleteCanvas(canvas);
        return *handled ? out : 0;
    }
    default:
        // OCM_VKEYTOITEM, OCM_CHARTOITEM, the reflected scrolls and parent notices.
        return 0;
    }
}
