/*
 * Ties a window to a C++ object, whether the window is created here or subclassed. A thunk
 * installed as the window procedure puts the object's address in place of the window handle and
 * jumps on, so WindowProc finds its object without a lookup. For a created window, StartWindowProc
 * installs the thunk on the first message, taking the object from a thread-local. WindowProc
 * counts nested messages in m_depth, and destruction, the final callback and deletion wait until
 * the outermost one is done. All of this assumes the window's messages arrive on its own thread.
 */
#include "atl/WindowImplBase.h"

#include <commctrl.h>

#include "atl/ComModule.h"

namespace atl {

namespace {

// The object whose window is being created on this thread; its first message takes it.
thread_local CWindowImplBase* t_creating = nullptr;

WNDPROC CurrentProc(HWND hwnd) { return reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(hwnd, GWLP_WNDPROC)); }

void SetProc(HWND hwnd, WNDPROC proc)
{
    ::SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc));
}

}  // namespace

CWindowImplBase::CWindowImplBase()
    : m_pfnSuperWindowProc(::DefWindowProcW), m_pCurrentMsg(nullptr), m_dwState(0), m_depth(0)
{
}

CWindowImplBase::~CWindowImplBase() { Unhook(); }

void CWindowImplBase::OnFinalMessage(HWND) {}

// Detaches a window that outlives its object. If our thunk is still the window procedure, the
// previous one is put back. Otherwise a later subclass may still call the thunk, so it is
// orphaned: it then forwards to the previous procedure and is no longer freed with this object.
void CWindowImplBase::Unhook()
{
    HWND hwnd = m_hWnd;
    m_hWnd = nullptr;
    if (!hwnd || !::IsWindow(hwnd))
        return;
    WNDPROC ours = m_thunk.GetWNDPROC();
    if (!ours)
        return;
    if (CurrentProc(hwnd) == ours)
        SetProc(hwnd, m_pfnSuperWindowProc);
    else
        m_thunk.Orphan(hwnd, m_pfnSuperWindowProc);
}

HWND CWindowImplBase::Create(HWND parent, const RECT* rect, LPCWSTR name, DWORD style, DWORD exStyle,
                             MenuOrId menuOrId, ATOM atom, LPVOID param)
{
    if (m_hWnd || !atom)
        return nullptr;
    // Reserving the thunk's memory now means StartWindowProc, which cannot report a failure, has
    // nothing left to allocate.
    if (!m_thunk.Allocate())
        return nullptr;
    int x = CW_USEDEFAULT, y = CW_USEDEFAULT, cx = CW_USEDEFAULT, cy = CW_USEDEFAULT;
    // A RECT holds edges while CreateWindowExW wants sizes: {10, 20, 110, 70} becomes position 10,
    // 20 and size 100 by 50.
    if (rect) {
        x = rect->left;
        y = rect->top;
        cx = rect->right - rect->left;
        cy = rect->bottom - rect->top;
    }
    // While this flag is set, WindowProc skips OnFinalMessage, so a creation that fails is
    // reported only by the null result.
    m_dwState = kStateCreating;
    CWindowImplBase* outer = t_creating;
    t_creating = this;
    HWND hwnd = ::CreateWindowExW(exStyle, MAKEINTATOM(atom), name, style, x, y, cx, cy, parent, menuOrId.m_menu,
                                  GetThisModuleInstance(), param);
    // Puts back what was there before, also when no message ever reached StartWindowProc and the
    // pointer to this object is still set.
    t_creating = outer;
    m_dwState &= ~kStateCreating;
    if (hwnd && m_hWnd != hwnd) {
        // The class answered with a procedure of its own: this object never saw the window.
        ::DestroyWindow(hwnd);
        hwnd = nullptr;
    }
    if (!hwnd) {
        m_hWnd = nullptr;
        m_dwState = 0;
    }
    return hwnd;
}

// Fails if this object already has a live window; a handle whose window is gone does not count.
BOOL CWindowImplBase::SubclassWindow(HWND hWnd)
{
    if (m_hWnd && ::IsWindow(m_hWnd))
        return FALSE;
    if (!::IsWindow(hWnd))
        return FALSE;
    if (!m_thunk.Init(GetWindowProc(), this))
        return FALSE;
    m_hWnd = hWnd;
    m_dwState = 0;
    // A fallback for any message that arrives before the previous procedure is known.
    m_pfnSuperWindowProc = ::DefWindowProcW;
    WNDPROC previous = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_thunk.GetWNDPROC())));
    if (!previous) {
        m_hWnd = nullptr;
        return FALSE;
    }
    m_pfnSuperWindowProc = previous;
    return TRUE;
}

// Gives the window back alive and returns its handle. If someone subclassed it after us, the call
// fails unless force is set, since restoring our previous procedure cuts the later one out.
HWND CWindowImplBase::UnsubclassWindow(BOOL force)
{
    HWND hwnd = m_hWnd;
    if (!hwnd)
        return nullptr;
    WNDPROC ours = m_thunk.GetWNDPROC();
    if (CurrentProc(hwnd) != ours) {
        if (!force)
            return nullptr;
        SetProc(hwnd, m_pfnSuperWindowProc);
        // The later subclass still holds our thunk as its previous procedure.
        m_thunk.Orphan(hwnd, m_pfnSuperWindowProc);
    } else {
        SetProc(hwnd, m_pfnSuperWindowProc);
    }
    m_hWnd = nullptr;
    m_pfnSuperWindowProc = ::DefWindowProcW;
    return hwnd;
}

LRESULT CWindowImplBase::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    return ::CallWindowProcW(m_pfnSuperWindowProc, m_hWnd, msg, wParam, lParam);
}

// Passes on the message being handled, with its original parameters; outside a handler there is
// none and the result is 0.
LRESULT CWindowImplBase::DefWindowProc()
{
    const MSG* msg = GetCurrentMessage();
    return msg ? DefWindowProc(msg->message, msg->wParam, msg->lParam) : 0;
}

const MSG* CWindowImplBase::GetCurrentMessage() const { return m_pCurrentMsg ? &m_pCurrentMsg->msg : nullptr; }

LRESULT CALLBACK CWindowImplBase::StartWindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    CWindowImplBase* self = t_creating;
    if (!self)
        return ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
    // Cleared before the message is handled, so a window created from within the handler does not
    // pick up this object.
    t_creating = nullptr;
    self->m_hWnd = hWnd;
    self->m_thunk.Init(self->GetWindowProc(), self);  // the memory was reserved by Create
    WNDPROC proc = self->m_thunk.GetWNDPROC();
    SetProc(hWnd, proc);
    // Goes through the thunk, so the first message reaches the object like the later ones.
    return proc(hWnd, uMsg, wParam, lParam);
}

LRESULT CALLBACK CWindowImplBase::WindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // The thunk has overwritten the handle argument; the real handle is in m_hWnd.
    CWindowImplBase* self = reinterpret_cast<CWindowImplBase*>(hWnd);
    const CComPtr<IUnknown> held(self->HeldThroughMessages());
    // Copied before the handler runs, because a handler may unsubclass the window and reset both
    // members; the message still goes on to the procedure that was in place.
    HWND hwnd = self->m_hWnd;
    WNDPROC super = self->m_pfnSuperWindowProc;
    // Lives on the stack and links to the message around it, so nested messages form a chain that
    // is unwound one by one.
    CurrentMsg current = {{hwnd, uMsg, wParam, lParam, 0, {0, 0}}, self->m_pCurrentMsg};
    self->m_pCurrentMsg = &current;
    ++self->m_depth;
    LRESULT result = 0;
    BOOL handled = self->ProcessWindowMessage(hwnd, uMsg, wParam, lParam, result, 0);
    self->m_pCurrentMsg = current.outer;

    if (uMsg == WM_NCDESTROY) {
        WNDPROC ours = self->m_thunk.GetWNDPROC();
        if (!handled)
            result = ::CallWindowProcW(super, hwnd, uMsg, wParam, lParam);
        // A subclassed window gets its previous procedure back.
        if (super != ::DefWindowProcW && CurrentProc(hwnd) == ours)
            SetProc(hwnd, super);
        // Only marked here: the handlers further out on the stack still use the object. If a
        // WM_COMMAND handler destroys the window, WM_NCDESTROY sets the flag at depth 2 or more,
        // and the WM_COMMAND call does the final step when depth falls to 0.
        self->m_dwState |= kStateDestroyed;
    } else if (!handled && !(self->m_dwState & kStateDestroyed)) {
        result = ::CallWindowProcW(super, hwnd, uMsg, wParam, lParam);
    }

    // The outermost message of this window has finished only once the previous procedure has answered
    // it too: that answer may send the window messages of its own (an edit's change notice, reflected
    // back), which nest inside it.
    if (self->m_depth == 1 && (self->m_dwState & kStateDestroyWhenIdle)) {
        self->m_dwState &= ~kStateDestroyWhenIdle;
        if (self->m_hWnd && !(self->m_dwState & kStateDestroyed))
            ::DestroyWindow(self->m_hWnd); // its messages nest inside this one
    }
    const bool outermost = --self->m_depth == 0;
    // Read before the final step. OnFinalMessage runs at depth 0, so a DeleteWhenIdle called there
    // deletes at once, and the object must not be read after that.
    const bool deleteNow = outermost && (self->m_dwState & kStateDeleteWhenIdle);
    // The final step waits for the outermost message of this window.
    if ((self->m_dwState & kStateDestroyed) && outermost) {
        HWND gone = self->m_hWnd;
        bool creating = (self->m_dwState & kStateCreating) != 0;
        // Cleared before OnFinalMessage, so a destructor run from there finds no window to unhook.
        self->m_hWnd = nullptr;
        self->m_dwState &= ~kStateDestroyed;
        self->m_pfnSuperWindowProc = ::DefWindowProcW;
        if (!creating)
            self->OnFinalMessage(gone);
    }
    if (deleteNow)
        delete self;
    return result;
}

void CWindowImplBase::DestroyWindowWhenIdle()
{
    if (!m_hWnd)
        return;
    // A message is still being handled, so the window is only hidden, and WindowProc destroys it
    // when the outermost message ends.
    if (m_depth > 0) {
        ::ShowWindow(m_hWnd, SW_HIDE);
        m_dwState |= kStateDestroyWhenIdle;
        return;
    }
    ::DestroyWindow(m_hWnd);
}

// The object must come from new, and the caller must not touch it afterwards, as it may already be
// gone.
void CWindowImplBase::DeleteWhenIdle()
{
    if (m_depth > 0) {
        m_dwState |= kStateDeleteWhenIdle;
        return;
    }
    delete this;
}

// Sends a notification back to the child control it came from, with OCM__BASE added to the message
// number: WM_COMMAND 0x0111 arrives as 0x2111. The switch only finds the child. Without one, as
// for a menu command whose lParam is 0, bHandled becomes FALSE; otherwise it keeps the caller's
// value.
LRESULT CWindowImplBase::ReflectNotifications(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled)
{
    HWND child = nullptr;
    switch (uMsg) {
    case WM_COMMAND:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
        child = reinterpret_cast<HWND>(lParam);
        break;
    case WM_NOTIFY:
        child = reinterpret_cast<LPNMHDR>(lParam)->hwndFrom;
        break;
    case WM_PARENTNOTIFY:
        switch (LOWORD(wParam)) {
        case WM_CREATE:
        case WM_DESTROY:
            child = reinterpret_cast<HWND>(lParam);
            break;
        default:
            child = GetDlgItem(HIWORD(wParam));
            break;
        }
        break;
    case WM_DRAWITEM:
        // A control id of 0 means a menu item, which has no window to reflect to.
        if (wParam)
            child = reinterpret_cast<LPDRAWITEMSTRUCT>(lParam)->hwndItem;
        break;
    case WM_MEASUREITEM:
        if (wParam)
            child = GetDlgItem(static_cast<int>(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam)->CtlID));
        break;
    case WM_COMPAREITEM:
        if (wParam)
            child = reinterpret_cast<LPCOMPAREITEMSTRUCT>(lParam)->hwndItem;
        break;
    case WM_DELETEITEM:
        if (wParam)
            child = reinterpret_cast<LPDELETEITEMSTRUCT>(lParam)->hwndItem;
        break;
    default:
        break;
    }
    if (!child || !::IsWindow(child)) {
        bHandled = FALSE;
        return 1;
    }
    return ::SendMessageW(child, OCM__BASE + uMsg, wParam, lParam);
}

// For the child's side: a reflected message it does not handle is turned back into the original
// number and given to DefWindowProcW. Other messages return FALSE and leave lResult alone.
BOOL CWindowImplBase::DefaultReflectionHandler(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult)
{
    switch (uMsg) {
    case OCM_COMMAND:
    case OCM_NOTIFY:
    case OCM_PARENTNOTIFY:
    case OCM_DRAWITEM:
    case OCM_MEASUREITEM:
    case OCM_COMPAREITEM:
    case OCM_DELETEITEM:
    case OCM_VKEYTOITEM:
    case OCM_CHARTOITEM:
    case OCM_HSCROLL:
    case OCM_VSCROLL:
    case OCM_CTLCOLORBTN:
    case OCM_CTLCOLORDLG:
    case OCM_CTLCOLOREDIT:
    case OCM_CTLCOLORLISTBOX:
    case OCM_CTLCOLORMSGBOX:
    case OCM_CTLCOLORSCROLLBAR:
    case OCM_CTLCOLORSTATIC:
        lResult = ::DefWindowProcW(hWnd, uMsg - OCM__BASE, wParam, lParam);
        return TRUE;
    default:
        return FALSE;
    }
}

}  // namespace atl
