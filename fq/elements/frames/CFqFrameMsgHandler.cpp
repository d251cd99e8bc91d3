// A frame's own steps of a frame-message route: tool-tip feeding, cursor, hit-test answer, child
// reordering, window-rectangle updates, and resizing and moving by dragging.
#include <algorithm>
#include <utility>

#include "CFqFrame.h"
#include "elements/base/FqElementIids.h"
#include "FqFrameIids.h"
#include "fq/FqFrameApi.h"
#include "fq/FqFrameMsg.h"
#include "pentrix/Pentrix.h"
#include "elements/frames/FqFrameChildren.h"

void FqDestroyToolTipWindow();
bool FqToolTipWindowExists();
HCURSOR FqNamedCursor(LPCWSTR name);

namespace {

// State noted when a drag begins. Later moves are worked out from this start and not from the
// previous move, so clamping at one step does not add up over the drag.
struct Drag {
    RECT start;
    POINT point;
    BOOL limited;
    RECT limits;
    int zone; // sizing only
};
// Shared by all frames, so they describe one sizing and one moving drag at a time.
Drag g_sizing = {};
Drag g_move = {};

// The begin notices of sizing and moving carry the same fields.
template <class Arg>
void BeginDrag(Drag &drag, const RECT &start, const Arg *arg)
{
    drag.start = start;
    drag.point = {arg->x, arg->y};
    drag.limited = arg->dwLimitsValid;
    drag.limits = arg->rcLimits;
}

void RefuseDrop(DWORD *effect)
{
    if (effect)
        *effect = DROPEFFECT_NONE;
}

} // namespace

// Sizing zone of a local point: edge bits left 1, top 2, right 4, bottom 8; 0 outside the ring.
int FqFrameSizingZone(const RECT &padding, int w, int h, POINT pt, const wchar_t **cursorName)
{
    struct Box {
        RECT r;
        int zone;
        const wchar_t *cursor;
    };
    const LONG pl = padding.left, pt_ = padding.top, pr = padding.right, pb = padding.bottom;
    // Corners carry the sum of their two edge bits. With padding 4 on all sides and a 100 x 50
    // frame, (2,2) gives 3, (98,25) gives 4 and (50,25) lies in no box. A side without padding has
    // empty boxes, which PtInRect does not hit, so the frame cannot be sized there. PtInRect also
    // leaves out the right and bottom edges, which keeps neighbouring boxes from overlapping.
    const Box boxes[] = {
        {{0, 0, pl, pt_}, 3, L"sizeNWSE"},
        {{w - pr, h - pb, w, h}, 12, L"sizeNWSE"},
        {{w - pr, 0, w, pt_}, 6, L"sizeNESW"},
        {{0, h - pb, pl, h}, 9, L"sizeNESW"},
        {{pl, 0, w - pr, pt_}, 2, L"sizeNS"},
        {{0, pt_, pl, h - pb}, 1, L"sizeWE"},
        {{pl, h - pb, w - pr, h}, 8, L"sizeNS"},
        {{w - pr, pt_, w, h - pb}, 4, L"sizeWE"},
    };
    for (const Box &box : boxes) {
        if (PtInRect(&box.r, pt)) {
            if (cursorName)
                *cursorName = box.cursor;
            return box.zone;
        }
    }
    return 0;
}

// Takes the tip window down for the messages that PreviewActsOn picks, and leaves the handled flag
// and the result alone so that the route goes on.
HRESULT CFqFrame::PreviewFrameMsg(IFqFrame *, tagBaseArg *record, BOOL *, LRESULT *, BOOL *)
{
    if (PreviewActsOn(record))
        FqDestroyToolTipWindow();
    return S_OK;
}

void CFqFrame::WalkWindowRects()
{
    if (m_children.empty())
        return;
    // Breadth first; each frame is let go once its children are queued.
    std::vector<atl::CComPtr<IFqFrame>> queue = m_children.Snapshot();
    // Indexed because the queue grows during the loop, which would invalidate iterators and
    // references into it.
    for (size_t next = 0; next < queue.size(); ++next) {
        IFqFrame *frame = queue[next]; // borrowed: the queue holds it until the end of this step
        frame->UpdateWindowRect();
        // A frame that supports kIidFqWin gets its own rectangle updated, but the walk does not go
        // down into its children.
        if (!FqSupports(frame, kIidFqWin)) {
            FqForEachChild(frame, [&queue](IFqFrame *child) { queue.emplace_back(child); });
        }
        queue[next].Release();
    }
}

// The frame's own cursor is set first. With dragSizing on, the padding ring then overrides it with
// a sizing cursor, while outside the ring the own cursor stays.
void CFqFrame::OnSetCursor(tagBaseArg *record, BOOL *handled)
{
    if (m_cursor) {
        if (handled)
            *handled = TRUE;
        ::SetCursor(m_cursor);
    }
    if (!m_dragSizing)
        return;
    const tagSetCursorArg *arg = reinterpret_cast<const tagSetCursorArg *>(record);
    const wchar_t *name = nullptr;
    if (!SizingZoneAt(arg->x, arg->y, &name))
        return;
    // The sizing cursors come from the cursor manager; the system ones stand in when there is none.
    HCURSOR cursor = FqNamedCursor(name);
    if (!cursor) {
        // Preset for "sizeWE", the one zone cursor that the comparisons below do not test for.
        LPCWSTR id = (LPCWSTR)IDC_SIZEWE;
        if (!lstrcmpW(name, L"sizeNWSE"))
            id = (LPCWSTR)IDC_SIZENWSE;
        else if (!lstrcmpW(name, L"sizeNESW"))
            id = (LPCWSTR)IDC_SIZENESW;
        else if (!lstrcmpW(name, L"sizeNS"))
            id = (LPCWSTR)IDC_SIZENS;
        cursor = ::LoadCursorW(nullptr, id);
    }
    ::SetCursor(cursor);
    if (handled)
        *handled = TRUE;
}

// Takes screen coordinates and makes them local: with the frame at (300,200) on screen, (302,210)
// becomes (2,10). The padding serves as the sizing ring.
int CFqFrame::SizingZoneAt(LONG x, LONG y, const wchar_t **cursorName)
{
    RECT screen = {0, 0, 0, 0};
    IFqFrame *self = GetSelfFrame();
    if (self)
        self->GetScreenRect(&screen);
    POINT local = {x - screen.left, y - screen.top};
    return FqFrameSizingZone(m_padding, m_rect.right - m_rect.left, m_rect.bottom - m_rect.top, local, cursorName);
}

// The begin message records the start rectangle and the zone under the mouse; later messages apply
// the whole distance from there, and inactive ones are ignored. The zone stays fixed for the drag
// even when the mouse leaves the ring.
void CFqFrame::OnDragSizing(tagBaseArg *record)
{
    if (record->dwMsgId == FQMSG_DRAGBEGIN) {
        const tagDragBeginArg *arg = reinterpret_cast<const tagDragBeginArg *>(record);
        BeginDrag(g_sizing, GetRectInternal(), arg);
        g_sizing.zone = SizingZoneAt(arg->x, arg->y, nullptr);
        return;
    }
    const tagDragMoveArg *arg = reinterpret_cast<const tagDragMoveArg *>(record);
    if (!arg->dwActive)
        return;
    LONG dx = arg->x - g_sizing.point.x, dy = arg->y - g_sizing.point.y;
    RECT r = g_sizing.start;
    // Zone bits combine, so 12 moves the right and bottom edges together. The opposite edge stays
    // put and a gap of 20 is kept, so the rectangle cannot turn inside out: from {100,100,200,180}
    // with zone 4 and dx -95, the right edge would be 105 but stops at 120.
    if (g_sizing.zone & 1) {
        r.left += dx;
        r.left = std::min(r.left, r.right - 20);
    }
    if (g_sizing.zone & 4) {
        r.right += dx;
        r.right = std::max(r.right, r.left + 20);
    }
    if (g_sizing.zone & 2) {
        r.top += dy;
        r.top = std::min(r.top, r.bottom - 20);
    }
    if (g_sizing.zone & 8) {
        r.bottom += dy;
        r.bottom = std::max(r.bottom, r.top + 20);
    }
    // The rectangle is cropped here, not shifted: a dragged edge stops at the border of the
    // parent's client area, and then at the limits given when the drag began.
    if (m_parent) {
        RECT pc = {0, 0, 0, 0};
        m_parent->get_clientRect(&pc);
        IntersectRect(&r, &r, &pc);
    }
    if (g_sizing.limited)
        IntersectRect(&r, &r, &g_sizing.limits);
    // Stored before Relayout, because the layout of a frame without an anchor reads location and
    // size from these fields.
    m_location = {r.left, r.top};
    m_size = {r.right - r.left, r.bottom - r.top};
    IFqFrame *self = GetSelfFrame();
    if (self)
        self->Relayout(FQRELAYOUT_DRAGSIZE);
    InvalidateWindowRect(self);
}

// Shifts the start rectangle by the whole mouse distance and keeps its size. Inactive messages
// after the begin are ignored.
void CFqFrame::OnDragMove(tagBaseArg *record)
{
    if (record->dwMsgId == FQMSG_TRACKBEGIN) {
        BeginDrag(g_move, GetRectInternal(), reinterpret_cast<const tagTrackBeginArg *>(record));
        return;
    }
    const tagTrackMoveArg *arg = reinterpret_cast<const tagTrackMoveArg *>(record);
    if (!arg->dwActive)
        return;
    LONG dx = arg->x - g_move.point.x, dy = arg->y - g_move.point.y;
    const RECT &s = g_move.start;
    // Shortens the distance instead of cropping the rectangle. A start of {10,10,60,40} with dx
    // 100 in {0,0,120,100} would reach 160 on the right, so dx becomes 60 and the frame ends at
    // {70,10,120,40} when dy is 0.
    auto clamp = [&](const RECT &c) {
        if (s.left + dx < c.left)
            dx = c.left - s.left;
        else if (s.right + dx > c.right)
            dx = c.right - s.right;
        if (s.top + dy < c.top)
            dy = c.top - s.top;
        else if (s.bottom + dy > c.bottom)
            dy = c.bottom - s.bottom;
    };
    if (m_parent) {
        RECT pc = {0, 0, 0, 0};
        m_parent->get_clientRect(&pc);
        clamp(pc);
    }
    // Applied after the parent's area, so these limits win where the two disagree.
    if (g_move.limited)
        clamp(g_move.limits);
    // Saved before the move so that the area the frame leaves is repainted as well as the one it
    // enters.
    RECT oldWindow = m_windowRect;
    RECT moved = {s.left + dx, s.top + dy, s.right + dx, s.bottom + dy};
    SetRectInternal(moved);
    HWND hwnd = nullptr;
    IFqFrame *self = GetSelfFrame();
    if (self && SUCCEEDED(self->GetHwnd(&hwnd)) && hwnd) {
        ::InvalidateRect(hwnd, &oldWindow, FALSE);
        ::InvalidateRect(hwnd, &m_windowRect, FALSE);
    }
}

namespace {

// A draw that does not colorize by itself follows the frame's "colorizeBackground".
void ApplyColorizeRule(IFqDraw *draw, BYTE colorizeBackground)
{
    // Starts as TRUE so that a draw which gives no answer is left as it is.
    BOOL colorize = TRUE;
    draw->get_colorize(&colorize);
    if (!colorize)
        draw->put_colorize(colorizeBackground ? TRUE : FALSE);
}

RECT ToDevice(HDC dc, RECT logical)
{
    // A RECT is laid out as two points, left-top and right-bottom, so one call converts both.
    LPtoDP(dc, reinterpret_cast<POINT *>(&logical), 2);
    return logical;
}

// Limits drawing to the padding ring inside the paint rectangle: (clip XOR inner) AND paint, in device
// coordinates. Without a clip region the paint rectangle stands for the whole surface.
void ClipToPaddingRing(HDC dc, const RECT &innerLocal, const RECT &paintWindow)
{
    // Clip regions use device coordinates. The paint rectangle therefore only needs the viewport
    // origin added, while the inner one is logical and goes through the full mapping.
    POINT viewport = {0, 0};
    GetViewportOrgEx(dc, &viewport);
    RECT paint = paintWindow;
    OffsetRect(&paint, viewport.x, viewport.y);
    RECT inner = ToDevice(dc, innerLocal);

    HRGN paintRgn = CreateRectRgnIndirect(&paint);
    HRGN innerRgn = CreateRectRgnIndirect(&inner);
    if (paintRgn && innerRgn) {
        // GetClipRgn returns 1 only if a clip region is set. Without one, the XOR below would have
        // no starting area to cut from.
        HRGN current = CreateRectRgn(0, 0, 0, 0);
        if (current && GetClipRgn(dc, current) != 1)
            SelectClipRgn(dc, paintRgn);
        if (current)
            DeleteObject(current);
        // With a clip of {0,0,100,50} and an inner area of {10,10,90,40}, XOR leaves just the
        // ring. Where the inner area reaches past the clip, XOR would add it, and the AND trims
        // that back to the paint rectangle.
        ExtSelectClipRgn(dc, innerRgn, RGN_XOR);
        ExtSelectClipRgn(dc, paintRgn, RGN_AND);
    }
    // Selecting a clip region copies it, so both can be deleted here.
    if (paintRgn)
        DeleteObject(paintRgn);
    if (innerRgn)
        DeleteObject(innerRgn);
}

} // namespace

// Paints the padding draw over the whole frame, clipped to the ring unless fillPaddingDraw is set,
// and then the background over the client area, so the background ends up on top. The size check
// comes before the cast because a shorter record would not hold the paint fields.
LRESULT CFqFrame::EraseBackground(tagBaseArg *record)
{
    if (!record || record->dwSize < sizeof(tagPaintArg))
        return 0;
    const tagPaintArg *arg = reinterpret_cast<const tagPaintArg *>(record);
    HPCANVAS canvas = reinterpret_cast<HPCANVAS>(arg->hCanvas);
    if (!canvas)
        return 0;

    // Held through the step: a draw may call back into the frame and replace itself.
    if (atl::CComPtr<IFqDraw> padding = m_paddingDraw) {
        ApplyColorizeRule(padding, m_colorizeBackground);
        HDC dc = GetCanvasHandle(canvas);
        // Saved before the clipping so that RestoreDC removes the ring again; otherwise the
        // background, which belongs inside the ring, would be cut away.
        int saved = dc ? SaveDC(dc) : 0;
        if (dc && !m_fillPaddingDraw)
            ClipToPaddingRing(dc, GetClientRect(), arg->rcPaint);
        RECT local = GetLocalRect();
        padding->Draw(canvas, &local);
        if (saved)
            RestoreDC(dc, saved);
    }
    if (atl::CComPtr<IFqDraw> background = m_background) {
        ApplyColorizeRule(background, m_colorizeBackground);
        RECT client = GetClientRect();
        background->Draw(canvas, &client);
    }
    return 0;
}

// A z-order change is handled by the parent of the target, so it is tested before the rest, which
// applies only to messages aimed at this frame itself.
HRESULT CFqFrame::HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                                 BOOL *continueRoute)
{
    if (!record)
        return S_OK;
    IFqFrame *self = GetSelfFrame();
    if (record->dwMsgId == FQMSG_ZORDERCHANGE && target) {
        atl::CComPtr<IFqFrame> targetParent;
        target->GetParent(&targetParent);
        if (targetParent) {
            bool mine = targetParent == self;
            targetParent = nullptr;
            if (mine) {
                IFqFrame *moved = reinterpret_cast<tagZOrderChangeArg *>(record)->pFrame; // borrowed
                // Taking the child out and inserting it again puts it at the place its new z-order
                // calls for. If it is not in the list, Remove returns nothing and nothing is
                // inserted.
                if (atl::CComPtr<IFqFrame> kept = m_children.Remove(moved)) // held while it moves
                    InsertByZOrder(moved);
                return S_OK;
            }
        }
    }
    if (target != self)
        return S_OK;

    switch (record->dwMsgId) {
    case FQMSG_MOUSEMOVE:
        if (FqToolTipWindowExists())
            RelayToolTipMouse();
        break;
    case FQMSG_MOUSEENTER:
        UpdateToolTip(TRUE);
        break;
    case FQMSG_MOUSELEAVE:
        UpdateToolTip(FALSE);
        break;
    case FQMSG_SETCURSOR:
        OnSetCursor(record, handled);
        break;
    case FQMSG_DRAGBEGIN:
    case FQMSG_DRAGEND:
    case FQMSG_DRAGMOVE:
        OnDragSizing(record);
        break;
    case FQMSG_TRACKBEGIN:
    case FQMSG_TRACKEND:
    case FQMSG_TRACKMOVE:
        OnDragMove(record);
        break;
    case FQMSG_OLEDRAGENTER:
        // A frame that takes no drops answers with no effect; otherwise the effect is left for
        // others to decide.
        if (!m_oleDrop)
            RefuseDrop(reinterpret_cast<tagOleDragEnterArg *>(record)->pdwEffect);
        break;
    case FQMSG_OLEDRAGOVER:
        if (!m_oleDrop)
            RefuseDrop(reinterpret_cast<tagOleDragOverArg *>(record)->pdwEffect);
        break;
    case FQMSG_NCHITTEST:
        if (handled)
            *handled = TRUE;
        // Any of these features needs ordinary mouse messages, so they force a client-area answer
        // over the configured one. Ending the route below makes this answer final.
        if (result)
            *result = (m_dragMove || m_oleDrag || m_oleDrop || m_client || m_dragSizing) ? HTCLIENT : m_ncHitTest;
        if (continueRoute)
            *continueRoute = FALSE;
        break;
    case FQMSG_ERASEBACKGROUND:
        return (HRESULT)EraseBackground(record);
    case FQMSG_PARENTCHANGE:
        // The frame's own window rectangle comes first, then those of its descendants.
        if (self)
            self->UpdateWindowRect();
        WalkWindowRects();
        break;
    case FQMSG_ALPHACHANGE:
        if (self)
            self->Invalidate(nullptr);
        break;
    case FQMSG_PREPAINT:
        // Sizes left pending are settled before painting starts, so that the frames are drawn at
        // their final size.
        ProcessPendingAutoSizes();
        break;
    case FQMSG_FOCUSCHANGE:
        // Only a nonzero value, the gaining of focus, moves the keyboard focus to the frame's
        // window.
        if (reinterpret_cast<tagControlArg *>(record)->dwValue) {
            HWND hwnd = nullptr;
            if (self && SUCCEEDED(self->GetHwnd2(&hwnd)) && hwnd)
                ::SetFocus(hwnd);
        }
        break;
    case FQMSG_LOCATIONCHANGE:
        WalkWindowRects();
        break;
    default:
        break;
    }
    return S_OK;
}
