/*
 * Moves the border between two sibling panes by mouse and gives them their new rectangles only on
 * release. A left button press leads to BeginDrag, which needs both panes, notes where the
 * splitter was grabbed and shows a picture of the parent. Moves go through TrackTo, and a release,
 * Escape or a lost button ends in EndDrag. These steps share the grab distances, the last tracked
 * rectangle and m_dragging. Positions stay in screen coordinates until they are turned into drag
 * window coordinates for the feedback or parent coordinates for the final rectangles.
 */
#include "CFqSplitter.h"

#include "fq/FqFileApi.h"
#include "fq/FqFrameMsg.h"
#include "elements/kit/FqAttributeReader.h"
#include "fq/FqMetadataApi.h"
#include "fq/FqObjectApi.h"
#include "jv/JvData.h"
#include "mirrane/image/CxImage.h"
#include "FqDraw.h"

namespace {
// The row is chosen by m_vertical, 0 for the horizontal splitter and 1 for the vertical one.
// AttachTo reads the columns by position as first pane, second pane, first minimum and second
// minimum, so their order must stay the same in both rows.
const LPCWSTR kNames[2][4] = {
    {L"upperCtrl", L"belowCtrl", L"upperCtrlMinHeight", L"belowCtrlMinHeight"},
    {L"leftCtrl", L"rightCtrl", L"leftCtrlMinWidth", L"rightCtrlMinWidth"},
};
const LPCWSTR kCursors[2] = {L"sizeNS", L"sizeWE"};
} // namespace

CFqSplitter::CFqSplitter(int vertical)
    : m_track{0, 0, 0, 0}, m_trackLocal{0, 0, 0, 0}, m_firstMin(0), m_secondMin(0), m_vertical(vertical),
      m_dragging(false), m_grabNear(0), m_grabFar(0)
{
    m_hook.Attach(new DragHook(this));
}

// The drag window sits in the grandparent, which outlives the splitter: take it out with the splitter.
CFqSplitter::~CFqSplitter()
{
    // The hook object may outlive the splitter while a frame still holds a reference to it. It
    // comes off the top frame first, then loses its back pointer, after which both of its handlers
    // return at once on the null owner.
    HookKeys(false);
    m_hook->Unbind();
    if (m_dragWin)
        m_dragWin->Detach();
}

HRESULT CFqSplitter::DragHook::HandleHookedMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled,
                                               LRESULT *result, BOOL *continueRoute, BOOL *passOn)
{
    if (!m_owner || !record)
        return S_OK;
    // The picture stands for the parent: the pointer over it is still over the window below, so the
    // system's mouse tracking sees no leave when it appears.
    if (record->dwMsgId == FQMSG_NCHITTEST && m_owner->m_dragWin &&
        static_cast<IFqFrame *>(m_owner->m_dragWin) == target) {
        if (handled)
            *handled = TRUE;
        if (result)
            *result = HTTRANSPARENT;
        if (passOn)
            *passOn = FALSE;
        return S_OK;
    }
    return PreviewHookedMsg(target, record, handled, result, continueRoute, passOn);
}

HRESULT CFqSplitter::DragHook::PreviewHookedMsg(IFqFrame *, tagBaseArg *record, BOOL *handled, LRESULT *,
                                                BOOL *continueRoute, BOOL *passOn)
{
    // The message id is tested before the cast, since the record has the key layout only for a key
    // message. Other keys, and Escape with no drag under way, pass on untouched.
    if (!m_owner || !record || !m_owner->m_dragging || record->dwMsgId != FQMSG_KEYDOWN ||
        reinterpret_cast<const tagKeyArg *>(record)->dwVirtualKey != VK_ESCAPE)
        return S_OK;
    m_owner->CancelDrag();
    if (handled)
        *handled = TRUE;
    if (continueRoute)
        *continueRoute = FALSE;
    if (passOn)
        *passOn = FALSE;
    return S_OK;
}

HRESULT CFqSplitter::AttachTo(IFqElement *host, IJvData *metadata)
{
    HRESULT hr = CFqControl::AttachTo(host, metadata);
    // Comes after the base attach because it looks up the parent and the grandparent. If either is
    // missing, m_dragWin stays null and drags run without a picture.
    CreateDragWindow();
    FqAttributeReader(metadata).Node(L"properties", [&](IJvData *properties) {
        const LPCWSTR *names = kNames[m_vertical ? 1 : 0];
        FqAttributeReader read(properties);
        read.Text(names[0], [&](BSTR name) { put_firstCtrl(name); });
        read.Text(names[1], [&](BSTR name) { put_secondCtrl(name); });
        read.Int(names[2], [&](int value) { if (value >= 0) m_firstMin = value; });
        read.Int(names[3], [&](int value) { if (value >= 0) m_secondMin = value; });
    });
    m_ncHitTest = HTCLIENT;
    return hr;
}

HRESULT CFqSplitter::Uninit()
{
    m_dragging = false;
    HookKeys(false);
    m_first.Release();
    m_second.Release();
    return CFqControl::Uninit();
}

// Only notes the name and drops the old pane. The lookup waits for the next BeginDrag, so a pane
// created after the splitter can still be named.
HRESULT CFqSplitter::put_firstCtrl(BSTR name)
{
    m_first.Release();
    m_firstName = name;
    return S_OK;
}

HRESULT CFqSplitter::put_secondCtrl(BSTR name)
{
    m_second.Release();
    m_secondName = name;
    return S_OK;
}

HRESULT CFqSplitter::put_firstMin(int value)
{
    if (value < 0)
        return E_FAIL;
    m_firstMin = value;
    return S_OK;
}

HRESULT CFqSplitter::put_secondMin(int value)
{
    if (value < 0)
        return E_FAIL;
    m_secondMin = value;
    return S_OK;
}

atl::CComPtr<IFqFrame> CFqSplitter::Parent()
{
    atl::CComPtr<IFqFrame> parent;
    GetParent(&parent);
    return parent;
}

// Turns a pending name into a pane reference through the parent, then clears the name. With an
// empty name the pane found earlier is kept, so later drags skip the search. Answers false when
// there is no pane to work with.
bool CFqSplitter::ResolvePane(CJvBSTR &name, atl::CComPtr<IFqFrame> &pane)
{
    if (name.Length()) {
        atl::CComPtr<IFqFrame> parent = Parent();
        atl::CComPtr<IFqElement> found;
        if (parent)
            parent->FindElementByName(name, &found);
        if (found) {
            pane.Release();
            pane.QueryFrom(found);
        }
        // Looked up once: a name not found is not tried again until it is set anew.
        name = CJvBSTR();
    }
    return pane != nullptr;
}

void CFqSplitter::SetAxis(RECT &r, int nearEdge, int farEdge) const
{
    if (m_vertical) {
        r.left = nearEdge;
        r.right = farEdge;
    } else {
        r.top = nearEdge;
        r.bottom = farEdge;
    }
}

// Keeps the whole splitter, not just the pointer, inside the limits, which are measured from the
// parent's edges. With a parent from 100 to 500, minimums of 50 and 80 and grab distances of 2 and
// 3, the pointer may go from 152 to 417: at 417 the splitter ends at 420 and leaves 80 for the
// second pane.
int CFqSplitter::Clamp(int v)
{
    atl::CComPtr<IFqFrame> parent = Parent();
    RECT p = {0, 0, 0, 0};
    if (parent)
        parent->GetScreenRect(&p);
    int lo = Near(p) + m_firstMin + m_grabNear;
    int hi = Far(p) - m_grabFar - m_secondMin;
    if (v < lo)
        v = lo;
    else if (v > hi)
        v = hi;
    return v;
}

// The window is attached to the grandparent, beside the parent, so hiding the parent does not take
// the picture away with it. m_dragWin is set last, so a failed creation or attach leaves it null.
void CFqSplitter::CreateDragWindow()
{
    atl::CComPtr<IFqFrame> parent = Parent();
    atl::CComPtr<IFqFrame> grandparent;
    if (m_dragWin || !parent || FAILED(parent->GetParent(&grandparent)) || !grandparent)
        return;
    atl::CComPtr<IFqWin> win;
    if (FAILED(Util::Fq::CreateObject(IID_IFqWin, win)) || !win)
        return; // drags show no picture
    if (FAILED(win->AttachTo(grandparent, nullptr)))
        return;
    win->put_toolWindow(TRUE);
    win->put_fixSize(TRUE);
    win->put_fixPosition(TRUE);
    win->put_transparent(TRUE);
    // Made visible by the native window's creation; nothing shows until a drag begins.
    win->SetShowState(SW_HIDE);
    atl::CComQIPtr<IFqMsgHookSupporter> hooks(win);
    if (hooks)
        hooks->AddMsgHook(m_hook);
    m_dragWin = win;
}

void CFqSplitter::ShowDragWindow(IFqFrame *parent)
{
    HWND hwnd = nullptr;
    parent->GetHwnd(&hwnd);
    RECT area = {0, 0, 0, 0};
    parent->GetWindowRect(&area);
    int cx = area.right - area.left, cy = area.bottom - area.top;
    if (!hwnd || cx <= 0 || cy <= 0)
        return;

    CxImage picture;
    HDC dc = ::GetDC(hwnd);
    HDC memory = ::CreateCompatibleDC(dc);
    HBITMAP bitmap = ::CreateCompatibleBitmap(dc, cx, cy);
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    ::BitBlt(memory, 0, 0, cx, cy, dc, area.left, area.top, SRCCOPY);
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
    ::ReleaseDC(hwnd, dc);
    picture.CreateFromHBITMAP(bitmap);
    ::DeleteObject(bitmap);

    BYTE *bytes = nullptr;
    long size = 0;
    if (!picture.Encode(bytes, size, CXIMAGE_FORMAT_BMP) || !bytes || size <= 0) {
        if (bytes)
            CxImage::FreeMemory(bytes);
        return; // no picture: the parent stays visible
    }
    atl::CComPtr<IJvBuffer> buffer;
    Util::Data::CreateJvBuffer(bytes, static_cast<DWORD>(size), &buffer);
    CxImage::FreeMemory(bytes);
    atl::CComPtr<IFqTexture> texture;
    if (!buffer ||
        FAILED(Util::Fq::CreateObject(IID_IFqTexture, texture)) ||
        !texture)
        return;
    texture->SetImageData(buffer);
    m_dragWin->put_background(texture);

    RECT rect = {0, 0, 0, 0};
    parent->get_rect(&rect);
    // Parent and picture share the grandparent, so the parent's rectangle fits the picture
    // unchanged. The picture is shown before the parent is hidden, so the place is not left bare
    // in between.
    m_dragWin->put_rect(rect);
    m_dragWin->put_topmost(TRUE);
    m_dragWin->SetShowState(SW_SHOW);
    parent->put_hidden(TRUE);
    m_dragWin->Invalidate(nullptr);
    HWND own = nullptr;
    m_dragWin->GetHwnd(&own);
    // Paints the picture now rather than with a later WM_PAINT, because the feedback is inverted
    // straight on the window's pixels and a first paint after that would wipe it out.
    if (own)
        ::UpdateWindow(own);
}

// Inverting the same pixels twice restores them, so nothing has to be saved. For a move from
// 100..105 to 103..108 the XOR region holds 100..103 and 105..108: the first strip returns to the
// picture, the second turns inverted and the overlap is not touched. This works only while
// m_trackLocal matches what is on the window.
void CFqSplitter::InvertFeedback(const RECT &next, TrackMode mode)
{
    HWND hwnd = nullptr;
    m_dragWin->GetHwnd(&hwnd);
    if (!hwnd)
        return;
    HDC dc = ::GetWindowDC(hwnd);
    if (!dc)
        return;
    HRGN region = nullptr;
    RECT bounds = next;
    if (mode == kFirst) {
        region = ::CreateRectRgnIndirect(&next);
    } else if (mode == kErase) {
        region = ::CreateRectRgnIndirect(&m_trackLocal);
        bounds = m_trackLocal;
    } else {
        region = ::CreateRectRgnIndirect(&m_trackLocal);
        HRGN added = ::CreateRectRgnIndirect(&next);
        ::CombineRgn(region, region, added, RGN_XOR);
        ::DeleteObject(added);
        ::UnionRect(&bounds, &m_trackLocal, &next);
    }
    ::SelectClipRgn(dc, region);
    ::PatBlt(dc, bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top, DSTINVERT);
    ::SelectClipRgn(dc, nullptr);
    ::DeleteObject(region);
    ::ReleaseDC(hwnd, dc);
    if (mode != kErase)
        m_trackLocal = next;
}

void CFqSplitter::BeginDrag(POINT p)
{
    if (m_dragging)
        return;
    bool first = ResolvePane(m_firstName, m_first);
    bool second = ResolvePane(m_secondName, m_second);
    if (!first || !second)
        return;
    m_dragging = true;
    RECT self = {0, 0, 0, 0};
    GetScreenRect(&self);
    int along = m_vertical ? p.x : p.y;
    // The two distances add up to the splitter's thickness. A press at 302 on a splitter from 300
    // to 305 gives 2 and 3, and each later position v stands for the rectangle from v - 2 to v +
    // 3, so the splitter does not jump to the pointer.
    m_grabNear = along - Near(self);
    m_grabFar = Far(self) - along;
    // A window element attached before the top window had its native window (a tree built from markup
    // is created afterwards) has none of its own: it is made again now.
    HWND own = nullptr;
    if (m_dragWin && (FAILED(m_dragWin->GetHwnd(&own)) || !own || !::IsWindow(own))) {
        m_dragWin->Detach();
        m_dragWin.Release();
        CreateDragWindow();
        own = nullptr;
        if (m_dragWin && (FAILED(m_dragWin->GetHwnd(&own)) || !own)) {
            m_dragWin->Detach();
            m_dragWin.Release();
        }
    }
    if (m_dragWin) {
        atl::CComPtr<IFqFrame> parent = Parent();
        if (parent)
            ShowDragWindow(parent);
    }
    HookKeys(true);
    TrackTo(p, kFirst);
}

void CFqSplitter::HookKeys(bool hook)
{
    // An earlier hook is removed first, so calling this twice with true does not hook twice.
    // m_keyHost remembers the frame that was hooked, so the removal reaches it even if the root
    // has changed since.
    if (m_keyHost) {
        m_keyHost->DelMsgHook(m_hook);
        m_keyHost.Release();
    }
    atl::CComPtr<IFqFrame> root;
    if (!hook || FAILED(GetRootFrame(&root)) || !root)
        return;
    if (SUCCEEDED(root.QueryInterface(&m_keyHost)) && m_keyHost)
        m_keyHost->AddMsgHook(m_hook);
}

void CFqSplitter::CancelDrag()
{
    POINT cursor = {0, 0};
    ::GetCursorPos(&cursor);
    TrackTo(cursor, kErase);
    EndDrag();
}

void CFqSplitter::TrackTo(POINT p, TrackMode mode)
{
    int v = Clamp(m_vertical ? p.x : p.y);
    RECT self = {0, 0, 0, 0};
    GetScreenRect(&self);
    SetAxis(self, v - m_grabNear, v + m_grabFar);
    if (mode != kErase)
        m_track = self;
    if (!m_dragWin)
        return;
    POINT topLeft = {self.left, self.top}, bottomRight = {self.right, self.bottom};
    IFqFrame *win = m_dragWin; // borrowed from m_dragWin
    Util::Fq::ScreenPoint2ClientPoint(win, topLeft);
    Util::Fq::ScreenPoint2ClientPoint(win, bottomRight);
    InvertFeedback({topLeft.x, topLeft.y, bottomRight.x, bottomRight.y}, mode);
}

// Only the panes' inner edges move. With the parent at 100, v at 250 and grab distances of 2 and
// 3, the first pane ends at 248 and the second starts at 253 on the screen, which become 148 and
// 153 once the parent's origin is taken off.
void CFqSplitter::FinishDrag(POINT p)
{
    TrackTo(p, kErase);
    atl::CComPtr<IFqFrame> parent = Parent();
    // A pane setter called during the drag releases its pane; the drag then ends without resizing.
    if (!parent || !m_first || !m_second) {
        EndDrag();
        return;
    }
    RECT first = {0, 0, 0, 0}, second = {0, 0, 0, 0}, self = {0, 0, 0, 0}, origin = {0, 0, 0, 0};
    m_first->GetScreenRect(&first);
    m_second->GetScreenRect(&second);
    GetScreenRect(&self);
    parent->GetScreenRect(&origin);
    int v = Clamp(m_vertical ? p.x : p.y);
    SetAxis(self, v - m_grabNear, v + m_grabFar);
    SetAxis(first, Near(first), v - m_grabNear);
    SetAxis(second, v + m_grabFar, Far(second));
    for (RECT *r : {&first, &second, &self})
        OffsetRect(r, -origin.left, -origin.top);
    parent->Lock();
    m_first->put_rect(first);
    m_second->put_rect(second);
    put_rect(self);
    parent->Unlock();
    EndDrag();
}

// m_dragging is cleared and the parent shown again before the event, so a handler already finds
// the splitter idle.
void CFqSplitter::EndDrag()
{
    m_dragging = false;
    HookKeys(false);
    atl::CComPtr<IFqFrame> parent = Parent();
    if (m_dragWin) {
        m_dragWin->put_topmost(FALSE);
        m_dragWin->SetShowState(SW_HIDE);
        if (parent)
            parent->put_hidden(FALSE);
    }
    FireEvent(kFqSplitterDragEnd, nullptr);
}

HRESULT CFqSplitter::HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                                    BOOL *continueRoute)
{
    if (record) {
        const tagMouseArg *mouse = reinterpret_cast<const tagMouseArg *>(record);
        switch (record->dwMsgId) {
        case FQMSG_LBUTTONDOWN:
            BeginDrag({mouse->x, mouse->y});
            break;
        case FQMSG_MOUSEMOVE:
            if (m_dragging && (mouse->dwKeyState & MK_LBUTTON))
                TrackTo({mouse->x, mouse->y}, kMove);
            break;
        case FQMSG_LBUTTONUP:
            if (m_dragging)
                FinishDrag({mouse->x, mouse->y});
            break;
        case FQMSG_MOUSELEAVE:
            // Leaving while the button is held (out of the window, which keeps the capture) goes on;
            // a release that went elsewhere ends the drag without resizing.
            if (m_dragging && ::GetKeyState(VK_LBUTTON) >= 0)
                CancelDrag();
            break;
        case FQMSG_SETCURSOR:
            if (HCURSOR cursor = FqNamedCursor(kCursors[m_vertical ? 1 : 0])) {
                ::SetCursor(cursor);
                if (handled)
                    *handled = TRUE;
            }
            break;
        default:
            break;
        }
    }
    return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
}
