/*
 * Creates a native window for an element, or takes one over, and keeps the two in step: geometry,
 * style bits, focus and default frames, shortcuts and drag-and-drop. A message route and a
 * receiver are paired with the window, and methods that touch it first ask GetLiveHwnd, so after
 * the window has died they fail or do nothing. A new rectangle travels from SetRectInternal
 * through the base class to UpdateWindowRect and ends in MoveNativeWindow, with m_nextMoveFlags
 * carrying the move's flags along that path. Uninit has to destroy the window while the receiver
 * and the route are still in place, and only then let go of them.
 */
#include "CFqWin.h"

#include <new>
#include <utility>

#include "FqMsgReflect.h"
#include "elements/route/FqRouteHelpers.h"
#include "fq/FqFrameApi.h"
#include "fq/FqFrameMsg.h"
#include "fq/FqMetadataApi.h"
#include "fq/FqObjectApi.h"
#include "runtime/FqDrawSupport.h"

namespace {

// The route of a new window, or null when none can be made.
atl::CComPtr<IFqMessageRoute> CreateRoute()
{
    atl::CComPtr<IUnknown> object;
    if (FAILED(Util::Fq::CreateObject(IID_IFqMessageRoute, IID_IFqMessageRoute, reinterpret_cast<void **>(&object))) ||
        !object)
        return nullptr;
    // The registry hands out the key's interface, a custom factory whatever it likes: ask again.
    return FqRoute::QueryAs<IFqMessageRoute>(object, IID_IFqMessageRoute);
}

using Util::Fq::SameRect;

// The state bits of a frame. A null frame reads as 0, so callers can test a flag without a null
// check of their own; the result of get_state is not looked at, which is why the value starts at
// 0.
int StateOf(IFqControl *frame)
{
    int state = 0;
    if (frame)
        frame->get_state(&state);
    return state;
}

// False for a null frame and for a failed query as well as for a frame that declines the focus.
BOOL AcceptsFocus(IFqControl *frame)
{
    BOOL accept = FALSE;
    return frame && SUCCEEDED(frame->get_acceptFocus(&accept)) && accept;
}

// A style change that moves nothing: the frame is only redrawn as the caller's flags ask.
constexpr UINT kStyleOnlyFlags = SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE;

// Boolean attributes of the window hold TRUE only for exactly 1; -1 and other values are FALSE.
BYTE StoredFlag(BOOL value)
{
    return value == TRUE ? TRUE : FALSE;
}

// The two sets differ only in SWP_NOSENDCHANGING, which keeps the system from sending
// WM_WINDOWPOSCHANGING for the move.
constexpr UINT kOwnMoveFlags = SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER;
constexpr UINT kFollowParentFlags = kOwnMoveFlags | SWP_NOSENDCHANGING;

} // namespace

// A minimum size of -1 means no limit in that direction, and each direction is tested on its own.
// The move flags start as those of a move that follows the parent.
CFqWin::CFqWin()
    : m_receiver(nullptr), m_border{5, 5, 5, 5}, m_minSize{-1, -1}, m_fixSize(FALSE), m_fixPosition(FALSE),
      m_fastRgn(TRUE), m_ownerDraw(FALSE), m_ownWindow(FALSE), m_modalRunning(FALSE), m_backgroundColor(0),
      m_nextMoveFlags(kFollowParentFlags), m_windowClass(nullptr)
{
    // The result is not checked: without a shortcut manager the element still works, and the three
    // shortcut methods answer E_FAIL.
    Util::Fq::CreateObject(IID_IFqShortcutMgr, m_shortcuts);
}

// Destroys no native window; that is Uninit's work. Only the references and the tie to the
// receiver are dropped here.
CFqWin::~CFqWin()
{
    m_shortcuts = nullptr;
    m_defaultFrame = nullptr;
    m_focusFrame = nullptr;
    ReleaseRoute();
    // A receiver still held here has no window left to serve this element.
    ForgetReceiver();
}

// The member is cleared before Abandon runs, so anything that call leads back to already finds no
// receiver and no live window.
void CFqWin::ForgetReceiver()
{
    CFqWinMsgReceiver *receiver = m_receiver;
    m_receiver = nullptr;
    if (receiver)
        receiver->Abandon();
}

// Drops only this element's reference. Taking the root frame out of the route is a separate step,
// which CreateWin's failure paths do beforehand, while they can still reach the route.
void CFqWin::ReleaseRoute()
{
    m_route = nullptr;
}

// A focus or default notice: a 24-byte record whose first payload word is the value.
void CFqWin::SendValueMsg(IFqControl *frame, DWORD id, DWORD value)
{
    if (!frame)
        return;
    // The record lives on the stack, so it is valid only while the dispatch runs. What the
    // handlers answer is dropped: these are notices, not questions.
    tagBaseArg24 record;
    InitBaseArg24(&record);
    record.dwMsgId = id;
    record.dwParam[0] = value;
    BOOL handled = FALSE;
    LRESULT result = 0;
    Util::Fq::DispatchFrameMsg(frame, reinterpret_cast<tagBaseArg *>(&record), &handled, &result, FALSE);
}

// ---- creation and take-over

HRESULT CFqWin::CreateWin(HWND parent, DWORD style, DWORD exStyle, LPCWSTR name, int x, int y, int cx, int cy,
                          HMENU menuOrId, void *createParam)
{
    // Any receiver blocks a second creation, even one whose window is already dead; Uninit has to
    // clear it first. SubclassWindow is less strict and refuses only while the window lives.
    if (m_receiver)
        return E_FAIL;
    atl::CComPtr<IFqMessageRoute> route = CreateRoute();
    if (!route)
        return E_FAIL;
    ReleaseRoute();
    m_route = std::move(route);
    // The route learns its root frame, and the receiver its route, before the window is made,
    // because the system sends messages while creation is still running.
    m_route->SetRootFrame(GetSelfFrame());

    CFqWinMsgReceiver *receiver = new (std::nothrow) CFqWinMsgReceiver();
    if (!receiver) {
        if (m_route)
            m_route->SetRootFrame(nullptr);
        ReleaseRoute();
        return E_OUTOFMEMORY;
    }
    receiver->SetRoute(m_route);
    m_receiver = receiver;

    // Position and size become edges: x = 10 with cx = 200 gives left 10 and right 210.
    RECT rect = {x, y, x + cx, y + cy};
    HWND hwnd = receiver->CreateInClass(m_windowClass, parent, &rect, name, style, exStyle, atl::MenuOrId(menuOrId),
                                        createParam);
    // Undoes the steps above. With m_receiver null again a later CreateWin passes its first check,
    // and the route is told to forget this frame before the reference to it goes.
    if (!hwnd) {
        m_receiver = nullptr;
        delete receiver;
        if (m_route)
            m_route->SetRootFrame(nullptr);
        ReleaseRoute();
        return E_FAIL;
    }
    // Set only once the window exists, so a failed creation leaves both flags as they were.
    m_ownerDraw = TRUE;
    m_ownWindow = TRUE;
    // Brings the element's stored rectangle in line with the window just made. SetWindowRect makes
    // no SetWindowPos call, but it sends size and location notices where the values differ from
    // the old ones.
    SetWindowRect(rect);
    // Fails quietly where the thread has no OLE.
    atl::CComPtr<IDropTarget> target;
    if (IUnknown *owner = GetSelfFrame())
        target.QueryFrom(owner);
    // An owner without IDropTarget leaves the window unregistered, and creation still succeeds.
    if (target)
        m_receiver->RegisterDropTarget(true, target);
    return S_OK;
}

// Takes over a window made elsewhere. Unlike CreateWin it leaves m_ownWindow, m_ownerDraw and the
// stored rectangle alone and registers no drop target.
HRESULT CFqWin::SubclassWindow(HWND hwnd)
{
    if (m_receiver && m_receiver->GetLiveHwnd())
        return E_FAIL;
    if (!::IsWindow(hwnd))
        return E_FAIL;
    // A receiver whose window has died is used again rather than replaced.
    if (!m_receiver) {
        m_receiver = new (std::nothrow) CFqWinMsgReceiver();
        if (!m_receiver)
            return E_OUTOFMEMORY;
    }
    if (!m_receiver->SubclassWindow(hwnd))
        return E_FAIL;
    atl::CComPtr<IFqMessageRoute> route = CreateRoute();
    if (!route)
        return E_FAIL; // the window stays subclassed, its messages go to the previous procedure
    ReleaseRoute();
    m_route = std::move(route);
    m_route->SetRootFrame(GetSelfFrame());
    m_receiver->SetRoute(m_route);
    return S_OK;
}

// Makes the child window first, then lets the base class attach. The result of CreateWin is not
// looked at: if a receiver already exists the call is refused and the present window stays, and if
// creation fails the element is attached without a window.
HRESULT CFqWin::AttachTo(IFqElement *host, IJvData *metadata)
{
    RECT rect = GetRectInternal();
    HWND parent = nullptr;
    // A host that is no frame leaves the parent null.
    if (host) {
        atl::CComPtr<IFqFrame> hostFrame;
        if (SUCCEEDED(hostFrame.QueryFrom(host)) && hostFrame)
            hostFrame->GetWinHwnd(&parent);
    }
    // The name is owned here and freed after the window has been made; SysFreeString accepts null.
    BSTR name = nullptr;
    get_name(&name);
    CreateWin(parent, WS_CHILD | WS_VISIBLE, 0, name, rect.left, rect.top, rect.right - rect.left,
              rect.bottom - rect.top, nullptr, nullptr);
    ::SysFreeString(name);
    return CFqControl::AttachTo(host, metadata);
}

HRESULT CFqWin::Uninit()
{
    if (m_shortcuts) {
        m_shortcuts->ClearShortcuts();
        m_shortcuts = nullptr;
    }
    // Receiver and route are still set at this point, so the messages of the destruction can be
    // routed. m_ownWindow is not consulted: a window that was taken over is destroyed too.
    if (HWND hwnd = GetLiveHwnd())
        ::DestroyWindow(hwnd);
    ForgetReceiver();
    m_ownerDraw = FALSE;
    m_ownWindow = FALSE;
    m_modalRunning = FALSE;
    m_focusFrame = nullptr;
    ReleaseRoute();
    return CFqControl::Uninit();
}

// The tree builder reads these after AttachTo made the window, so the setters that need it find it.
HRESULT CFqWin::ParseAttributes(IJvData *node)
{
    if (!node)
        return S_FALSE;
    CFqControl::ParseAttributes(node);
    atl::CComQIPtr<IFqWin> self(GetSelfFrame());
    IFqWin *com = self; // borrowed: self holds it
    FqAttributeReader read(node);
    read.Bool(L"ownerDraw", FqSetThrough(com, &IFqWin::put_ownerDraw, this, &CFqWin::put_ownerDraw));
    read.Rect(L"border", [&](RECT r) {
        FqSetThrough(com, &IFqWin::put_border, this, &CFqWin::put_border)(r.left, r.top, r.right, r.bottom);
    });
    read.Size(L"minSize", [&](SIZE v) { FqSetThrough(com, &IFqWin::put_minSize, this, &CFqWin::put_minSize)(v.cx, v.cy); });
    read.Bool(L"topmost", FqSetThrough(com, &IFqWin::put_topmost, this, &CFqWin::put_topmost));
    read.Bool(L"toolWindow", FqSetThrough(com, &IFqWin::put_toolWindow, this, &CFqWin::put_toolWindow));
    read.Bool(L"fixSize", FqSetThrough(com, &IFqWin::put_fixSize, this, &CFqWin::put_fixSize));
    read.Bool(L"fixPosition", FqSetThrough(com, &IFqWin::put_fixPosition, this, &CFqWin::put_fixPosition));
    read.Bool(L"fastRgn", FqSetThrough(com, &IFqWin::put_fastRgn, this, &CFqWin::put_fastRgn));
    read.Color(L"backgroundColor", FqSetThrough(com, &IFqWin::put_backgroundColor, this, &CFqWin::put_backgroundColor));
    return S_OK;
}

// ---- handles, showing, geometry

HRESULT CFqWin::GetHwnd(HWND *hwnd)
{
    // Having no live window is a success with a null handle, so callers must test the handle and
    // not just the result.
    if (!hwnd)
        return E_POINTER;
    *hwnd = GetLiveHwnd();
    return S_OK;
}

HRESULT CFqWin::GetWinHwnd(HWND *hwnd)
{
    return GetHwnd(hwnd);
}

// The state is stored first and also without a window. The call answers S_OK either way.
HRESULT CFqWin::SetShowState(UINT command)
{
    CFqFrame::SetShowState(command);
    if (HWND hwnd = GetLiveHwnd()) {
        ::ShowWindow(hwnd, command);
        // Only these two commands bring the window to the foreground; others, such as
        // SW_SHOWNOACTIVATE, leave the foreground window alone.
        if (command == SW_SHOW || command == SW_SHOWNORMAL)
            ::SetForegroundWindow(hwnd);
        Invalidate(nullptr);
        // Paints at once instead of waiting for the message loop to get to WM_PAINT. A hidden
        // window has nothing to paint.
        if (command != SW_HIDE)
            ::UpdateWindow(hwnd);
    }
    return S_OK;
}

HRESULT CFqWin::AnimateWindow(DWORD time, DWORD flags)
{
    HWND hwnd = GetLiveHwnd();
    if (!hwnd)
        return E_FAIL;
    BOOL ok = ::AnimateWindow(hwnd, time, flags);
    // Calls the base version on purpose: this class's own SetShowState would show the window a
    // second time and might take the foreground. The state is stored even when the animation
    // failed.
    CFqFrame::SetShowState((flags & AW_HIDE) ? SW_HIDE : SW_SHOW);
    return ok ? S_OK : E_FAIL;
}

void CFqWin::MoveNativeWindow(UINT flags)
{
    HWND hwnd = GetLiveHwnd();
    if (!hwnd)
        return;
    // Works on a copy, since the stored rectangle stays relative to the parent. With m_rect {10,
    // 20, 110, 70} and a parent origin of (30, 40) the window goes to (40, 60) and keeps its size
    // of 100 by 50.
    RECT r = m_rect;
    if (m_parent) {
        RECT parentWindow = {0, 0, 0, 0};
        m_parent->GetWindowRect(&parentWindow);
        OffsetRect(&r, parentWindow.left, parentWindow.top);
    }
    ::SetWindowPos(hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, flags);
}

void CFqWin::SetRectInternal(RECT rect)
{
    // Compared before the minimum size is applied, so an unchanged rectangle costs nothing and
    // sends no notices.
    if (SameRect(rect, m_rect))
        return;
    // The left and top edges stay and the far edge gives way: with a minimum width of 200, left 50
    // and right 150 become 50 and 250.
    if (m_minSize.cx != -1 && rect.right - rect.left < m_minSize.cx)
        rect.right = rect.left + m_minSize.cx;
    if (m_minSize.cy != -1 && rect.bottom - rect.top < m_minSize.cy)
        rect.bottom = rect.top + m_minSize.cy;
    // The frame's store recomputes the window rectangle (moving the native window through
    // UpdateWindowRect) and announces the change. The frames hear of the move (WM_WINDOWPOSCHANGING).
    m_nextMoveFlags = kOwnMoveFlags;
    CFqFrame::SetRectInternal(rect);
    m_nextMoveFlags = kFollowParentFlags;
}

HRESULT CFqWin::UpdateWindowRect()
{
    HWND own = GetLiveHwnd();
    if (m_parent && own) {
        HWND parentHwnd = nullptr;
        m_parent->GetHwnd(&parentHwnd);
        // Moves the window under the parent's native window only when it is not there yet, and
        // never under itself.
        if (parentHwnd && parentHwnd != own && ::GetParent(own) != parentHwnd)
            ::SetParent(own, parentHwnd);
    }
    // The window hosts its own frames: in its own coordinates it starts at (0, 0). Were it its frame
    // rectangle, a window away from the screen origin would be hit-tested and painted off by its
    // own position.
    SetWindowRectInternal(RECT{0, 0, m_rect.right - m_rect.left, m_rect.bottom - m_rect.top});
    // Taken once: moves that nest inside this one follow the parent.
    UINT flags = m_nextMoveFlags;
    m_nextMoveFlags = kFollowParentFlags;
    MoveNativeWindow(flags);
    return S_OK;
}

// Records a rectangle without moving the native window itself and without applying the minimum
// size. All fields are stored before the notices go out, so their handlers read the new geometry.
HRESULT CFqWin::SetWindowRect(RECT rect)
{
    RECT old = m_rect;
    m_rect = rect;
    m_location = {rect.left, rect.top};
    m_size = {rect.right - rect.left, rect.bottom - rect.top};
    SetWindowRectInternal(RECT{0, 0, m_rect.right - m_rect.left, m_rect.bottom - m_rect.top});
    IFqFrame *self = GetSelfFrame();
    // Size and location are compared separately: going from {0, 0, 100, 50} to {10, 0, 110, 50}
    // keeps the size at 100 by 50 and sends only the location notice.
    SIZE oldSize = {old.right - old.left, old.bottom - old.top};
    if (oldSize.cx != m_size.cx || oldSize.cy != m_size.cy)
        Util::MsgEvt::DispatchMsg_SizeChange(self, oldSize, m_size);
    if (old.left != rect.left || old.top != rect.top)
        Util::MsgEvt::DispatchMsg_LocationChange(self, {old.left, old.top}, {rect.left, rect.top});
    return S_OK;
}

// ---- messages

HRESULT CFqWin::ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ProcessWindowMessageEx(message, wParam, lParam, nullptr, nullptr);
}

HRESULT CFqWin::ProcessWindowMessageEx(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result, BOOL *handled)
{
    // Also guards the receiver used below, since GetLiveHwnd is null without one.
    if (!GetLiveHwnd())
        return E_FAIL;
    BOOL h = FALSE;
    LRESULT r = m_receiver->HandleOnWinMsg(message, wParam, lParam, &h);
    if (result)
        *result = r;
    if (handled)
        *handled = h;
    // S_OK says that the message was delivered; whether it was handled is told only through the
    // handled argument.
    return S_OK;
}

HRESULT CFqWin::ModifyReflect(UINT message, BOOL add)
{
    HWND hwnd = GetLiveHwnd();
    if (!hwnd)
        return E_FAIL;
    return FqReflect::ModifyReflectMsg(hwnd, message, add);
}

// Writes the style word only when it changes; nothing to change is a failure.
HRESULT CFqWin::ChangeStyleWord(int index, DWORD remove, DWORD add, UINT swpFlags)
{
    HWND hwnd = GetLiveHwnd();
    if (!hwnd)
        return E_FAIL;
    DWORD old = static_cast<DWORD>(::GetWindowLongW(hwnd, index));
    // Removal comes before adding, so a bit named in both ends up set: old 5, remove 1, add 3
    // gives 7.
    DWORD style = (old & ~remove) | add;
    if (style == old)
        return E_FAIL;
    ::SetWindowLongW(hwnd, index, static_cast<LONG>(style));
    // With 0 the style word is written and nothing more. A changed frame needs SWP_FRAMECHANGED
    // from the caller, because the system caches frame data.
    if (swpFlags)
        ::SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, swpFlags | kStyleOnlyFlags);
    return S_OK;
}

HRESULT CFqWin::ModifyStyle(DWORD remove, DWORD add, UINT swpFlags)
{
    return ChangeStyleWord(GWL_STYLE, remove, add, swpFlags);
}

HRESULT CFqWin::ModifyStyleEx(DWORD remove, DWORD add, UINT swpFlags)
{
    return ChangeStyleWord(GWL_EXSTYLE, remove, add, swpFlags);
}

// After success the system owns the region and the caller must neither use nor delete it. On
// E_FAIL it still belongs to the caller.
HRESULT CFqWin::SetWindowRgn(HRGN region)
{
    HWND hwnd = GetLiveHwnd();
    if (!hwnd)
        return E_FAIL;
    return ::SetWindowRgn(hwnd, region, TRUE) ? S_OK : E_FAIL;
}

// ---- simple attributes

HRESULT CFqWin::SetWindowText(BSTR text)
{
    HWND hwnd = GetLiveHwnd();
    if (!text || !hwnd)
        return E_FAIL;
    return ::SetWindowTextW(hwnd, text) ? S_OK : E_FAIL;
}

// The previous icon, which the message returns, is not passed on; a caller that must destroy it
// has to keep its own handle.
HRESULT CFqWin::SetIcon(WPARAM kind, HICON icon)
{
    HWND hwnd = GetLiveHwnd();
    if (!hwnd)
        return E_FAIL;
    ::SendMessageW(hwnd, WM_SETICON, kind, reinterpret_cast<LPARAM>(icon));
    return S_OK;
}

// The setters generated here only store the flag. They need no window and change nothing on it.
#define FQ_WIN_BOOL_PROPERTY(name, field)           \
    HRESULT CFqWin::get_##name(BOOL *value)         \
    {                                               \
        if (!value)                                 \
            return E_POINTER;                       \
        *value = field ? TRUE : FALSE;              \
        return S_OK;                                \
    }                                               \
    HRESULT CFqWin::put_##name(BOOL value)          \
    {                                               \
        field = StoredFlag(value);                  \
        return S_OK;                                \
    }
FQ_WIN_BOOL_PROPERTY(ownerDraw, m_ownerDraw)
FQ_WIN_BOOL_PROPERTY(fixPosition, m_fixPosition)
#undef FQ_WIN_BOOL_PROPERTY

HRESULT CFqWin::get_fixSize(BOOL *value)
{
    if (!value)
        return E_POINTER;
    *value = m_fixSize ? TRUE : FALSE;
    return S_OK;
}

// Fixed takes the sizing frame and the maximise box away; unfixing gives back the frame only.
HRESULT CFqWin::put_fixSize(BOOL value)
{
    m_fixSize = StoredFlag(value);
    // Without a live window only the flag is kept.
    if (HWND hwnd = GetLiveHwnd()) {
        DWORD style = static_cast<DWORD>(::GetWindowLongW(hwnd, GWL_STYLE));
        style = m_fixSize ? (style & ~(WS_THICKFRAME | WS_MAXIMIZEBOX)) : (style | WS_THICKFRAME);
        ::SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>(style));
    }
    return S_OK;
}

HRESULT CFqWin::get_fastRgn(BOOL *value)
{
    if (!value)
        return E_POINTER;
    *value = m_fastRgn ? TRUE : FALSE;
    return S_OK;
}

HRESULT CFqWin::put_fastRgn(BOOL value)
{
    // Stored before the update, so a region query made during it reads the new value.
    m_fastRgn = StoredFlag(value);
    if (IFqFrame *self = GetSelfFrame())
        Util::Fq::UpdateWindowRegion(self);
    return S_OK;
}

HRESULT CFqWin::IsOwnWindow(BOOL *own)
{
    if (!own)
        return E_POINTER;
    *own = m_ownWindow ? TRUE : FALSE;
    return S_OK;
}

HRESULT CFqWin::get_border(int *left, int *top, int *right, int *bottom)
{
    if (!left || !top || !right || !bottom)
        return E_POINTER;
    *left = m_border.left;
    *top = m_border.top;
    *right = m_border.right;
    *bottom = m_border.bottom;
    return S_OK;
}

HRESULT CFqWin::put_border(int left, int top, int right, int bottom)
{
    m_border = {left, top, right, bottom};
    return S_OK;
}

HRESULT CFqWin::get_minSize(int *cx, int *cy)
{
    if (!cx || !cy)
        return E_POINTER;
    *cx = m_minSize.cx;
    *cy = m_minSize.cy;
    return S_OK;
}

HRESULT CFqWin::put_minSize(int cx, int cy)
{
    // The present rectangle is not grown; SetRectInternal applies the limit to the next rectangle
    // that differs from the stored one.
    m_minSize = {cx, cy};
    return S_OK;
}

HRESULT CFqWin::get_topmost(BOOL *value)
{
    HWND hwnd = GetLiveHwnd();
    if (!value || !hwnd)
        return E_FAIL;
    *value = (::GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST) ? TRUE : FALSE;
    return S_OK;
}

// Goes through SetWindowPos because the topmost state cannot be changed by writing the style word.
// Any nonzero value turns it on here, unlike the stored flags, which accept only 1.
HRESULT CFqWin::put_topmost(BOOL value)
{
    HWND hwnd = GetLiveHwnd();
    if (!hwnd)
        return E_FAIL;
    ::SetWindowPos(hwnd, value ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return S_OK;
}

HRESULT CFqWin::get_toolWindow(BOOL *value)
{
    HWND hwnd = GetLiveHwnd();
    if (!value || !hwnd)
        return E_FAIL;
    *value = (::GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) ? TRUE : FALSE;
    return S_OK;
}

HRESULT CFqWin::put_toolWindow(BOOL value)
{
    if (!GetLiveHwnd())
        return E_FAIL;
    // Nothing to change is no failure here.
    ChangeStyleWord(GWL_EXSTYLE, value ? 0 : WS_EX_TOOLWINDOW, value ? WS_EX_TOOLWINDOW : 0, 0);
    return S_OK;
}

// Does nothing, but must keep its place: the slots after it are found by position.
HRESULT CFqWin::Reserved(void *)
{
    return E_NOTIMPL;
}

HRESULT CFqWin::CenterIf(BOOL center)
{
    HWND host = nullptr;
    // Asks the base class's GetHwnd, not this class's override, so the test can concern another
    // window than the one CenterWindow then moves.
    if (!center || FAILED(CFqFrame::GetHwnd(&host)) || !host || !::IsWindow(host))
        return E_FAIL;
    return CenterWindow();
}

HRESULT CFqWin::get_backgroundColor(DWORD *argb)
{
    if (!argb)
        return E_POINTER;
    *argb = m_backgroundColor;
    return S_OK;
}

HRESULT CFqWin::put_backgroundColor(DWORD argb)
{
    m_backgroundColor = argb;
    return S_OK;
}

HRESULT CFqWin::AddShortcut(BSTR text, IFqControl *control)
{
    return m_shortcuts ? m_shortcuts->AddShortcut(text, control) : E_FAIL;
}

HRESULT CFqWin::RemoveShortcut(IFqControl *control)
{
    return m_shortcuts ? m_shortcuts->RemoveShortcut(control) : E_FAIL;
}

HRESULT CFqWin::FindShortcut(WORD virtualKey, IFqControl **control)
{
    return m_shortcuts ? m_shortcuts->FindShortcut(virtualKey, control) : E_FAIL;
}

// Places the window over its parent's client area, its owner or the work area, without sizing it.
HRESULT CFqWin::CenterWindow()
{
    HWND hwnd = GetLiveHwnd();
    if (!hwnd)
        return S_OK;
    RECT own = {0, 0, 0, 0}, reference = {0, 0, 0, 0}, limit = {0, 0, 0, 0};
    ::GetWindowRect(hwnd, &own);
    // A child is placed in its parent's client coordinates, other windows in screen coordinates,
    // which is what SetWindowPos expects of each.
    if (::GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD) {
        if (HWND parent = ::GetParent(hwnd))
            ::GetClientRect(parent, &reference);
        limit = reference;
    } else {
        ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &limit, 0);
        reference = limit;
        HWND owner = ::GetWindow(hwnd, GW_OWNER);
        DWORD ownerStyle = owner ? static_cast<DWORD>(::GetWindowLongW(owner, GWL_STYLE)) : 0;
        // A hidden or minimised owner is passed over and the work area stays the reference.
        if (owner && (ownerStyle & WS_VISIBLE) && !(ownerStyle & WS_MINIMIZE))
            ::GetWindowRect(owner, &reference);
    }
    int width = own.right - own.left, height = own.bottom - own.top;
    // Centred on the reference, then pushed back inside the limit. With a reference from 1800 to
    // 2000, a limit ending at 1920 and a width of 300, left is 1900 - 150 = 1750; its right edge
    // of 2050 is too far, so left becomes 1620.
    int left = (reference.left + reference.right) / 2 - width / 2;
    int top = (reference.top + reference.bottom) / 2 - height / 2;
    if (left < limit.left)
        left = limit.left;
    else if (left + width > limit.right)
        left = limit.right - width;
    if (top < limit.top)
        top = limit.top;
    else if (top + height > limit.bottom)
        top = limit.bottom - height;
    ::SetWindowPos(hwnd, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return S_OK;
}

HRESULT CFqWin::BringWindowToTop()
{
    if (HWND hwnd = GetLiveHwnd())
        ::BringWindowToTop(hwnd);
    return S_OK;
}

HRESULT CFqWin::ClearMouseFrame()
{
    return m_route ? m_route->ClearMouseFrames() : E_FAIL;
}

// ---- focus and default frames

HRESULT CFqWin::SetFocusFrame(IFqControl *frame)
{
    // Setting the same frame again sends no notices.
    if (frame == m_focusFrame)
        return S_OK;
    if (frame) {
        BOOL visible = FALSE, enabled = FALSE;
        // A hidden or disabled frame is turned down with S_OK and the focus stays where it was.
        // Null skips this test and clears the focus.
        if (FAILED(frame->IsVisible(&visible)) || !visible || FAILED(frame->IsEnabled(&enabled)) || !enabled)
            return S_OK;
    }
    // The old focus frame hears of it only after it stopped being the focus frame.
    atl::CComPtr<IFqControl> old = std::move(m_focusFrame);
    m_focusFrame = frame;
    if (old) {
        SendValueMsg(old, FQMSG_FOCUSCHANGE, 0);
        if (StateOf(old) & FQSTATE_DEFAULT)
            SendValueMsg(old, FQMSG_DEFAULTCHANGE, 0);
        old = nullptr;
    }
    // Kept through the notices: a handler may move the focus on.
    atl::CComPtr<IFqControl> kept(frame);
    if (frame)
        SendValueMsg(frame, FQMSG_FOCUSCHANGE, 1);
    // A focused frame that accepts the focus also takes the default mark. Say A is the default
    // frame and B gets the focus: B is sent 1 and A, if marked, 0. When the focus is later
    // cleared, B is sent 0 above and A gets its 1 back in the other branch.
    if (frame && AcceptsFocus(frame)) {
        SendValueMsg(frame, FQMSG_DEFAULTCHANGE, 1);
        if (m_defaultFrame && m_defaultFrame != frame && (StateOf(m_defaultFrame) & FQSTATE_DEFAULT))
            SendValueMsg(m_defaultFrame, FQMSG_DEFAULTCHANGE, 0);
    } else if (m_defaultFrame && !(StateOf(m_defaultFrame) & FQSTATE_DEFAULT)) {
        // A disabled default frame does not get the mark back.
        BOOL enable = FALSE;
        if (SUCCEEDED(m_defaultFrame->get_enable(&enable)) && enable)
            SendValueMsg(m_defaultFrame, FQMSG_DEFAULTCHANGE, 1);
    }
    return S_OK;
}

HRESULT CFqWin::GetFocusFrame(IFqControl **frame)
{
    if (!frame)
        return E_POINTER;
    // With no focus frame the answer is still S_OK and nothing is written, so callers must start
    // from a null pointer.
    if (m_focusFrame)
        m_focusFrame.CopyTo(frame);
    return S_OK;
}

HRESULT CFqWin::SetDefaultFrame(IFqControl *frame)
{
    m_defaultFrame = frame;
    // Notices go out only while the focused frame does not accept the focus. Otherwise the new
    // default frame is merely remembered, and SetFocusFrame marks it once the focus moves to a
    // frame that accepts none.
    if (m_focusFrame && !AcceptsFocus(m_focusFrame)) {
        SendValueMsg(m_focusFrame, FQMSG_DEFAULTCHANGE, 0);
        if (frame && !(StateOf(frame) & FQSTATE_DEFAULT))
            SendValueMsg(frame, FQMSG_DEFAULTCHANGE, 1);
    }
    return S_OK;
}

HRESULT CFqWin::GetDefaultFrame(IFqControl **frame)
{
    if (!frame)
        return E_POINTER;
    if (m_defaultFrame)
        m_defaultFrame.CopyTo(frame);
    return S_OK;
}

// Stores the frame without the visibility and enabled tests and without any notice, unlike
// SetFocusFrame.
HRESULT CFqWin::PutFocusFrame(IFqControl *frame)
{
    m_focusFrame = frame;
    return S_OK;
}

// ---- OLE drop target

HRESULT CFqWin::DragEnter(IDataObject *data, DWORD keys, POINTL point, DWORD *effect)
{
    // The route writes the effect; its own result is not looked at, so S_OK means only that it was
    // asked. The point is in screen coordinates, as OLE delivers it.
    if (!data || !effect || !m_route)
        return E_FAIL;
    m_route->OnOleDragEnter(data, keys, point.x, point.y, effect);
    return S_OK;
}

HRESULT CFqWin::DragOver(DWORD keys, POINTL point, DWORD *effect)
{
    if (!effect || !m_route)
        return E_FAIL;
    m_route->OnOleDragOver(keys, point.x, point.y, effect);
    return S_OK;
}

HRESULT CFqWin::DragLeave()
{
    if (!m_route)
        return E_FAIL;
    m_route->OnOleDragLeave();
    return S_OK;
}

HRESULT CFqWin::Drop(IDataObject *data, DWORD keys, POINTL point, DWORD *effect)
{
    if (!data || !effect || !m_route)
        return E_FAIL;
    m_route->OnOleDragDrop(data, keys, point.x, point.y, effect);
    return S_OK;
}
