/*
 * Ties window objects to Win32 windows and routes messages to them. A bound window carries a
 * property that holds its object's address; FromHandlePermanent reads it, and FromHandle makes a
 * temporary object for a window without one. AfxWndProc finds the object, records the message in
 * the thread's lastMsg and calls WindowProc, which tries OnWndMsg and then the default procedure.
 * Commands, notifications, owner-draw, colour and scroll messages are first offered to the child
 * control they come from, then to the parent's message map. For windows made by CreateEx,
 * MfcCbtHook does the binding during creation; for subclassed windows it ends at WM_NCDESTROY.
 */
#include "mfc/CWnd.h"

#include "MfcThreadState.h"

#include <stdio.h>

namespace
{

const wchar_t kWndProp[] = L"MfcLayer.CWnd";

// Every bind and unbind of a window to its object moves this on; a thread's remembered look-up holds only
// while it has not moved (the property is a round trip to the window server under Wine, and a window
// gets its messages one after another).
volatile LONG g_bindGeneration = 0;

struct LastLookup
{
    HWND hWnd;
    CWnd* pWnd;
    LONG generation;
};
thread_local LastLookup t_lastLookup = {nullptr, nullptr, -1};

void BindingsChanged()
{
    InterlockedIncrement(&g_bindGeneration);
}

} // namespace

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

CWnd::CWnd() : m_hWnd(nullptr), m_pfnSuper(nullptr) {}

// Acts only on bound objects. A temporary one from FromHandle has a handle but no property, so
// deleting it leaves the window alone. Virtual calls made from here stop at CWnd, so a derived
// PostNcDestroy that deletes the object does not run again.
CWnd::~CWnd()
{
    if (m_hWnd && FromHandlePermanent(m_hWnd) == this)
    {
        // A bound window must not outlive its object.
        if (::IsWindow(m_hWnd))
            ::DestroyWindow(m_hWnd);
        if (m_hWnd)
            UnbindPermanent();
    }
}

CWnd* PASCAL CWnd::FromHandlePermanent(HWND hWnd)
{
    if (!hWnd)
        return nullptr;
    // Read before the property: if a binding changes in between, the entry is stored under the old
    // number and is not used again. A null answer is remembered too, until the next bind or unbind
    // makes it stale.
    const LONG generation = g_bindGeneration;
    LastLookup& last = t_lastLookup;
    if (last.hWnd == hWnd && last.generation == generation)
        return last.pWnd;
    CWnd* pWnd = static_cast<CWnd*>(::GetPropW(hWnd, kWndProp));
    last = LastLookup{hWnd, pWnd, generation};
    return pWnd;
}

// The object may be temporary: AfxDeleteTempObjects, which OnIdle calls among others, discards
// such objects, so the pointer must not be kept past the current message.
CWnd* PASCAL CWnd::FromHandle(HWND hWnd)
{
    if (!hWnd)
        return nullptr;
    if (CWnd* p = FromHandlePermanent(hWnd))
        return p;
    MfcThreadState& st = MfcThreadState::Get();
    auto it = st.tempWnds.find(hWnd);
    if (it != st.tempWnds.end())
        return it->second;
    if (st.tempWnds.size() >= 256)
        st.PruneTempWnds();
    CWnd* p = new CWnd;
    p->m_hWnd = hWnd;
    st.tempWnds[hWnd] = p;
    return p;
}

// Ties one object to one window and fails if either is already taken. Without bSubclass only the
// property is set, so look-ups find the object but the window's own messages do not pass through
// it.
BOOL CWnd::BindPermanent(HWND hWnd, BOOL bSubclass)
{
    if (!hWnd || m_hWnd || FromHandlePermanent(hWnd))
        return FALSE;
    if (!::SetPropW(hWnd, kWndProp, this))
        return FALSE;
    BindingsChanged();
    m_hWnd = hWnd;
    MfcThreadState::Get().tempWnds.erase(hWnd);
    if (bSubclass)
    {
        WNDPROC old = reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(hWnd, GWLP_WNDPROC));
        // A window whose class already uses AfxWndProc gets no m_pfnSuper; storing it would make
        // DefWindowProc call AfxWndProc again without end.
        if (old != AfxWndProc)
        {
            m_pfnSuper = old;
            ::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(AfxWndProc));
        }
    }
    return TRUE;
}

void CWnd::UnbindPermanent()
{
    if (!m_hWnd)
        return;
    // If something else has subclassed the window since, putting the old procedure back would cut
    // it out, so the procedure is then left as it is.
    if (m_pfnSuper && reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(m_hWnd, GWLP_WNDPROC)) == AfxWndProc)
        ::SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    if (::GetPropW(m_hWnd, kWndProp) == this)
        ::RemovePropW(m_hWnd, kWndProp);
    BindingsChanged();
    m_pfnSuper = nullptr;
    m_hWnd = nullptr;
}

BOOL CWnd::Attach(HWND hWndNew)
{
    return BindPermanent(hWndNew, FALSE);
}

// The counterpart of Attach: the window lives on and its procedure is not changed.
// UnsubclassWindow is the one that puts the old procedure back.
HWND CWnd::Detach()
{
    HWND h = m_hWnd;
    if (h && FromHandlePermanent(h) == this)
        ::RemovePropW(h, kWndProp);
    BindingsChanged();
    m_hWnd = nullptr;
    return h;
}

BOOL CWnd::SubclassWindow(HWND hWnd)
{
    if (!BindPermanent(hWnd, TRUE))
        return FALSE;
    PreSubclassWindow();
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent)
{
    if (!pParent)
        return FALSE;
    HWND h = ::GetDlgItem(pParent->m_hWnd, int(nID));
    return h ? SubclassWindow(h) : FALSE;
}

HWND CWnd::UnsubclassWindow()
{
    HWND h = m_hWnd;
    UnbindPermanent();
    return h;
}

BOOL CWnd::PreCreateWindow(CREATESTRUCTW&)
{
    return TRUE;
}
void CWnd::PreSubclassWindow() {}
void CWnd::PostNcDestroy() {}

BOOL CWnd::Create(LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                  CWnd* pParentWnd, UINT nID, CCreateContext*)
{
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle,
                    const RECT& rect, CWnd* pParentWnd, UINT nID, LPVOID lpParam)
{
    // The rectangle gives edges, the other overload wants a size: left 10 and right 110 become x
    // 10 and width 100. For a child window the menu argument carries its id.
    return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top,
                    rect.right - rect.left, rect.bottom - rect.top, pParentWnd ? pParentWnd->m_hWnd : nullptr,
                    reinterpret_cast<HMENU>(UINT_PTR(nID)), lpParam);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle, int x,
                    int y, int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam)
{
    if (m_hWnd)
        return FALSE;
    CREATESTRUCTW cs = {};
    cs.dwExStyle = dwExStyle;
    cs.lpszClass = lpszClassName ? lpszClassName : AfxRegisterWndClass(0);
    cs.lpszName = lpszWindowName;
    cs.style = dwStyle;
    cs.x = x;
    cs.y = y;
    cs.cx = nWidth;
    cs.cy = nHeight;
    cs.hwndParent = hWndParent;
    cs.hMenu = nIDorHMenu;
    cs.hInstance = ::GetModuleHandleW(nullptr);
    cs.lpCreateParams = lpParam;
    // An override may change the fields, and the window is created from cs, not from the
    // arguments. After a refusal, PostNcDestroy lets an object that deletes itself there do so,
    // and nothing of it is touched afterwards.
    if (!PreCreateWindow(cs))
    {
        PostNcDestroy();
        return FALSE;
    }
    MfcThreadState& st = MfcThreadState::Get();
    st.HookWindowCreate(this);
    HWND h = ::CreateWindowExW(cs.dwExStyle, cs.lpszClass, cs.lpszName, cs.style, cs.x, cs.y, cs.cx, cs.cy,
                               cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
    st.UnhookWindowCreate();
    // Tested before m_hWnd is read, because a creation that fails half way can already have sent
    // WM_NCDESTROY, and PostNcDestroy may have deleted the object.
    if (!h)
        return FALSE;
    if (m_hWnd != h)
    {
        // The class was not one we could subclass during creation (or a hook failed): bind now.
        if (!m_hWnd)
            SubclassWindow(h);
    }
    return m_hWnd == h;
}

BOOL CWnd::DestroyWindow()
{
    if (!m_hWnd)
        return FALSE;
    HWND h = m_hWnd;
    bool bound = FromHandlePermanent(h) == this;
    BOOL r = ::DestroyWindow(h);
    // Windows bound without subclassing never see their WM_NCDESTROY here.
    if (bound && m_hWnd == h && !::IsWindow(h))
    {
        UnbindPermanent();
        PostNcDestroy();
    }
    return r;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // CallWindowProcW is needed because the value from GetWindowLongPtrW may be a handle for a
    // procedure of the other character set, not an address to call.
    if (m_pfnSuper)
        return ::CallWindowProcW(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProcW(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT lResult = 0;
    if (!OnWndMsg(message, wParam, lParam, &lResult))
        lResult = DefWindowProc(message, wParam, lParam);
    return lResult;
}

const MSG* PASCAL CWnd::GetCurrentMessage()
{
    return &MfcThreadState::Get().lastMsg;
}

// Repeats the message with the parameters it arrived with, so a handler that changes its own
// arguments does not affect the default processing.
LRESULT CWnd::Default()
{
    const MSG& m = MfcThreadState::Get().lastMsg;
    return DefWindowProc(m.message, m.wParam, m.lParam);
}

namespace
{

bool IsOwnerDrawOrScroll(UINT message)
{
    switch (message)
    {
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_DELETEITEM:
    case WM_COMPAREITEM:
    case WM_HSCROLL:
    case WM_VSCROLL:
        return true;
    default:
        return message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC;
    }
}

// The child control a reflectable message comes from.
HWND ReflectSource(HWND hParent, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_DRAWITEM:
        return lParam ? reinterpret_cast<DRAWITEMSTRUCT*>(lParam)->hwndItem : nullptr;
    case WM_DELETEITEM:
        return lParam ? reinterpret_cast<DELETEITEMSTRUCT*>(lParam)->hwndItem : nullptr;
    case WM_COMPAREITEM:
        return lParam ? reinterpret_cast<COMPAREITEMSTRUCT*>(lParam)->hwndItem : nullptr;
    case WM_MEASUREITEM:
        return wParam ? ::GetDlgItem(hParent, int(wParam)) : nullptr;
    default:
        // Null for a window's own scroll bar; no child is found then, and the message goes to the
        // window's own map.
        return reinterpret_cast<HWND>(lParam); // WM_CTLCOLOR*, WM_HSCROLL, WM_VSCROLL
    }
}

} // namespace

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_COMMAND)
    {
        if (OnCommand(wParam, lParam))
        {
            *pResult = 0;
            return TRUE;
        }
        return FALSE;
    }
    if (message == WM_NOTIFY)
    {
        LRESULT r = 0;
        // Overrides of OnNotify may read lParam unchecked because null stops here.
        if (lParam && OnNotify(wParam, lParam, &r))
        {
            *pResult = r;
            return TRUE;
        }
        return FALSE;
    }
    if (IsOwnerDrawOrScroll(message))
    {
        CWnd* pChild = FromHandlePermanent(ReflectSource(m_hWnd, message, wParam, lParam));
        if (pChild && pChild != this && pChild->OnChildNotify(message, wParam, lParam, pResult))
            return TRUE;
    }
    // One map key covers the whole WM_CTLCOLOR range: WM_CTLCOLOREDIT, 0x0133, is looked up under
    // WM_CTLCOLORMSGBOX, 0x0132, while the real number is still passed as the message.
    UINT key = message;
    if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC)
        key = WM_CTLCOLORMSGBOX;
    return DispatchMapMessage(AfxMsgWindow, key, message, 0, 0, wParam, lParam, pResult);
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    UINT nID = LOWORD(wParam);
    UINT nCode = HIWORD(wParam);
    HWND hCtl = reinterpret_cast<HWND>(lParam);
    if (hCtl)
    {
        CWnd* pChild = FromHandlePermanent(hCtl);
        if (pChild && pChild != this && pChild->OnChildNotify(WM_COMMAND, wParam, lParam, nullptr))
            return TRUE;
    }
    return DispatchMapMessage(AfxMsgCommand, WM_COMMAND, WM_COMMAND, nCode, nID, wParam, lParam, nullptr);
}

BOOL CWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    NMHDR* p = reinterpret_cast<NMHDR*>(lParam);
    if (p->hwndFrom)
    {
        CWnd* pChild = FromHandlePermanent(p->hwndFrom);
        if (pChild && pChild != this && pChild->OnChildNotify(WM_NOTIFY, wParam, lParam, pResult))
            return TRUE;
    }
    return DispatchMapMessage(AfxMsgNotify, WM_NOTIFY, WM_NOTIFY, p->code, UINT(p->idFrom), wParam, lParam,
                              pResult);
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    return ReflectChildNotify(message, wParam, lParam, pResult);
}

// Runs on the child. The message is shifted by WM_REFLECT_BASE so that the child's map can tell
// its own notification from one sent by its children; for commands and notifications the id is 0
// because the control itself is the source.
BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    UINT reflected = message + WM_REFLECT_BASE;
    if (message == WM_COMMAND)
        return DispatchMapMessage(AfxMsgReflectCommand, reflected, reflected, HIWORD(wParam), 0, wParam,
                                  lParam, pResult);
    if (message == WM_NOTIFY)
    {
        NMHDR* p = reinterpret_cast<NMHDR*>(lParam);
        return DispatchMapMessage(AfxMsgReflectNotify, reflected, reflected, p->code, 0, wParam, lParam,
                                  pResult);
    }
    // Reflected colour messages share a key as well, but under the last of the range,
    // WM_CTLCOLORSTATIC, not the first as in OnWndMsg; map entries must match this.
    UINT key = reflected;
    if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC)
        key = WM_CTLCOLORSTATIC + WM_REFLECT_BASE;
    return DispatchMapMessage(AfxMsgReflectWindow, key, reflected, 0, 0, wParam, lParam, pResult);
}

BOOL CWnd::PreTranslateMessage(MSG*)
{
    return FALSE;
}

void CWnd::GetWindowText(CString& s) const
{
    int n = ::GetWindowTextLengthW(m_hWnd);
    if (n <= 0)
    {
        s.Empty();
        return;
    }
    int got = ::GetWindowTextW(m_hWnd, s.GetBufferSetLength(n), n + 1);
    s.ReleaseBuffer(got >= 0 && got <= n ? got : 0);
}

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    DWORD old = GetStyle();
    // Removal comes before addition, so a bit named in both ends up set: 5 with 1 removed and 3
    // added gives 7.
    DWORD now = (old & ~dwRemove) | dwAdd;
    if (old == now)
        return FALSE;
    ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, LONG_PTR(now));
    // Windows caches frame data, so a change to the borders takes effect only if nFlags includes
    // SWP_FRAMECHANGED.
    if (nFlags)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                       SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
    return TRUE;
}

BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    DWORD old = GetExStyle();
    DWORD now = (old & ~dwRemove) | dwAdd;
    if (old == now)
        return FALSE;
    ::SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE, LONG_PTR(now));
    if (nFlags)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                       SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
    return TRUE;
}

// Default handlers: the default processing of whatever message is current.
int CWnd::OnCreate(LPCREATESTRUCTW)
{
    return int(Default());
}
void CWnd::OnDestroy()
{
    Default();
}
void CWnd::OnNcDestroy()
{
    Default();
}
void CWnd::OnClose()
{
    Default();
}
void CWnd::OnTimer(UINT_PTR)
{
    Default();
}
void CWnd::OnSize(UINT, int, int)
{
    Default();
}
void CWnd::OnMove(int, int)
{
    Default();
}
// The system's default processing validates the update region; a handler that neither calls this
// nor validates the region itself gets WM_PAINT again and again.
void CWnd::OnPaint()
{
    Default();
}
BOOL CWnd::OnEraseBkgnd(CDC*)
{
    return BOOL(Default());
}
void CWnd::OnLButtonDown(UINT, CPoint)
{
    Default();
}
void CWnd::OnLButtonUp(UINT, CPoint)
{
    Default();
}
void CWnd::OnLButtonDblClk(UINT, CPoint)
{
    Default();
}
void CWnd::OnRButtonDown(UINT, CPoint)
{
    Default();
}
void CWnd::OnRButtonUp(UINT, CPoint)
{
    Default();
}
void CWnd::OnMouseMove(UINT, CPoint)
{
    Default();
}
void CWnd::OnMouseLeave()
{
    Default();
}
int CWnd::OnMouseActivate(CWnd*, UINT, UINT)
{
    return int(Default());
}
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT)
{
    return BOOL(Default());
}
LRESULT CWnd::OnNcHitTest(CPoint)
{
    return Default();
}
void CWnd::OnKeyDown(UINT, UINT, UINT)
{
    Default();
}
void CWnd::OnKeyUp(UINT, UINT, UINT)
{
    Default();
}
void CWnd::OnChar(UINT, UINT, UINT)
{
    Default();
}
void CWnd::OnSetFocus(CWnd*)
{
    Default();
}
void CWnd::OnKillFocus(CWnd*)
{
    Default();
}
void CWnd::OnShowWindow(BOOL, UINT)
{
    Default();
}
void CWnd::OnActivate(UINT, CWnd*, BOOL)
{
    Default();
}
void CWnd::OnSysCommand(UINT, LPARAM)
{
    Default();
}
// lastMsg holds the actual colour message, not the shared map key, so the brush fits the kind of
// control.
HBRUSH CWnd::OnCtlColor(CDC*, CWnd*, UINT)
{
    return reinterpret_cast<HBRUSH>(Default());
}
void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT)
{
    Default();
}
void CWnd::OnMeasureItem(int, LPMEASUREITEMSTRUCT)
{
    Default();
}
void CWnd::OnDeleteItem(int, LPDELETEITEMSTRUCT)
{
    Default();
}
int CWnd::OnCompareItem(int, LPCOMPAREITEMSTRUCT)
{
    return int(Default());
}
BOOL CWnd::OnQueryEndSession()
{
    return BOOL(Default());
}
void CWnd::OnEndSession(BOOL)
{
    Default();
}
BOOL CWnd::OnCopyData(CWnd*, COPYDATASTRUCT*)
{
    return BOOL(Default());
}
void CWnd::OnGetMinMaxInfo(MINMAXINFO*)
{
    Default();
}
void CWnd::OnWindowPosChanged(WINDOWPOS*)
{
    Default();
}
void CWnd::OnContextMenu(CWnd*, CPoint)
{
    Default();
}
void CWnd::OnHScroll(UINT, UINT, CWnd*)
{
    Default();
}
void CWnd::OnVScroll(UINT, UINT, CWnd*)
{
    Default();
}

LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
    if (!pWnd)
        return ::DefWindowProcW(hWnd, nMsg, wParam, lParam);
    MfcThreadState& st = MfcThreadState::Get();
    // Handlers may send messages that re-enter here, so the outer message is kept and put back for
    // a later Default.
    MSG saved = st.lastMsg;
    st.lastMsg.hwnd = hWnd;
    st.lastMsg.message = nMsg;
    st.lastMsg.wParam = wParam;
    st.lastMsg.lParam = lParam;
    LRESULT r = pWnd->WindowProc(nMsg, wParam, lParam);
    if (nMsg == WM_NCDESTROY && pWnd->m_hWnd == hWnd)
    {
        // Unbound first, so that a destructor run from PostNcDestroy finds m_hWnd null and does
        // not destroy the window again. After that call pWnd is not used.
        pWnd->UnbindPermanent();
        pWnd->PostNcDestroy(); // may delete pWnd
    }
    st.lastMsg = saved;
    return r;
}

LRESULT CALLBACK MfcCbtHook(int nCode, WPARAM wParam, LPARAM lParam)
{
    MfcThreadState& st = MfcThreadState::Get();
    // This comes before the new window gets its first message. pWndInit is cleared at once, since
    // child windows created in the course of the same creation must not be bound to the same
    // object.
    if (nCode == HCBT_CREATEWND && st.pWndInit)
    {
        CWnd* p = st.pWndInit;
        st.pWndInit = nullptr;
        p->BindPermanent(reinterpret_cast<HWND>(wParam), TRUE);
    }
    return ::CallNextHookEx(st.hHookCbt, nCode, wParam, lParam);
}

LPCWSTR AFXAPI AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON hIcon)
{
    return MfcRegisterClassName(nClassStyle, hCursor, hbrBackground, hIcon);
}

// Ends the life of this thread's temporary FromHandle objects; AfxWinMain, ThreadEntry and the
// first OnIdle of an idle period call it.
void AFXAPI AfxDeleteTempObjects()
{
    MfcThreadState::Get().DeleteTempObjects();
}
