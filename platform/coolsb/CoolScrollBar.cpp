/*
 * Replaces a window's own scroll bars with ones drawn and handled here. CoolSB_Initialize puts
 * SubclassProc in front of the window's procedure and registers a Window record, which the other
 * calls look up by handle. WM_NCCALCSIZE reserves room and stores the bar rectangles; Measure
 * derives arrows, track and thumb from them for painting, part lookup and dragging alike. Mouse
 * input turns into WM_HSCROLL and WM_VSCROLL messages, and the thumb moves once the window sets a
 * new position. The scroll style bits follow the bars' visibility but are cleared while the old
 * procedure handles frame messages.
 */
#include "coolsb/CoolScrollBar.h"

#include <windowsx.h>

#include <algorithm>
#include <initializer_list>
#include <map>

namespace {

const int kDefaultArrowLength = 15;
const int kDefaultThickness = 15;
// Negative sizes stand for the system's metric, see Extent; CoolSB_SetSize refuses zero.
const int kMinSize = -8;
const int kMaxSize = 256;
const UINT kDefaultMinThumb = 8;
// Lives among the window's own timers, so SubclassProc swallows WM_TIMER for this id and passes
// the others on.
const UINT_PTR kRepeatTimerId = 0xC5B1;
const UINT kRepeatDelay = 300;
const UINT kRepeatInterval = 50;
const DWORD kBarStyles = WS_HSCROLL | WS_VSCROLL;

ICoolSBDrawCallback *g_callback = nullptr;

// The window procedure a window given back goes on to when someone subclassed it after the kit, so
// that the kit's procedure could not be taken out of the chain.
const wchar_t kPassThroughProperty[] = L"CoolSBPassThrough";

struct Bar {
    SCROLLINFO info;
    BOOL visible;
    UINT arrowsDisabled;
    UINT style;
    int arrowLength;
    int thickness;
    UINT minThumb;
    RECT rect; // window coordinates
};

// State of one window taken over. bars is indexed directly by SB_HORZ (0) and SB_VERT (1).
// trackBar and hotBar are -1 when nothing is pressed or hovered; zero would mean the horizontal
// bar, so CoolSB_Initialize has to set them.
struct Window {
    HWND hwnd;
    WNDPROC oldProc;
    Bar bars[2];
    RECT corner;
    int ownStyleChange; // style changes of the kit's own, kept from the window procedure
    // Tracking.
    int trackBar;
    UINT trackPart;
    BOOL trackInside;
    int thumbGrab;   // pointer offset inside the thumb
    int hotBar;
    UINT hotPart;
    BOOL leaveTracked;
};

// The windows taken over, looked up on every message and every scroll call of any window: a window
// property is a trip to the window server under Wine, so the lookup stays in the process. The patched
// scroll functions may be called on any thread: reads share the lock, changes take it alone.
struct Registry {
    SRWLOCK lock = SRWLOCK_INIT;
    std::map<HWND, Window *> windows;
};

Registry &Windows()
{
    static Registry registry;
    return registry;
}

Window *Get(HWND hwnd)
{
    if (!hwnd)
        return nullptr;
    Registry &r = Windows();
    AcquireSRWLockShared(&r.lock);
    auto found = r.windows.find(hwnd);
    Window *w = found == r.windows.end() ? nullptr : found->second;
    ReleaseSRWLockShared(&r.lock);
    return w;
}

void Remember(HWND hwnd, Window *w)
{
    Registry &r = Windows();
    AcquireSRWLockExclusive(&r.lock);
    if (w)
        r.windows[hwnd] = w;
    else
        r.windows.erase(hwnd);
    ReleaseSRWLockExclusive(&r.lock);
}

// Accepts only the two values that index bars; SB_BOTH and SB_CTL give null, as does a window that
// is not taken over.
Bar *GetBar(HWND hwnd, int bar)
{
    Window *w = Get(hwnd);
    if (!w || (bar != SB_HORZ && bar != SB_VERT))
        return nullptr;
    return &w->bars[bar];
}

// SWP_FRAMECHANGED makes the system send WM_NCCALCSIZE although the size stays the same. That is
// how a change of visibility or thickness reaches LayoutBars and the client area.
void RecalcFrame(HWND hwnd)
{
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Sets the window's scroll style bits without the window procedure seeing the change.
void SetStyleBits(Window *w, DWORD bits)
{
    DWORD style = static_cast<DWORD>(GetWindowLongW(w->hwnd, GWL_STYLE));
    DWORD wanted = (style & ~kBarStyles) | bits;
    if (wanted == style)
        return;
    // SetWindowLongW sends WM_STYLECHANGING and WM_STYLECHANGED before it returns; SubclassProc
    // swallows them while this counter is not zero.
    ++w->ownStyleChange;
    SetWindowLongW(w->hwnd, GWL_STYLE, static_cast<LONG>(wanted));
    --w->ownStyleChange;
}

DWORD VisibleBits(const Window *w)
{
    return (w->bars[SB_HORZ].visible ? WS_HSCROLL : 0) | (w->bars[SB_VERT].visible ? WS_VSCROLL : 0);
}

// Calls the old window procedure with the scroll style bits hidden, so that the system neither sizes
// nor paints bars of its own.
LRESULT CallHidingBars(Window *w, UINT message, WPARAM wParam, LPARAM lParam)
{
    DWORD bits = VisibleBits(w);
    SetStyleBits(w, 0);
    LRESULT result = CallWindowProcW(w->oldProc, w->hwnd, message, wParam, lParam);
    if (IsWindow(w->hwnd) && Get(w->hwnd) == w)
        SetStyleBits(w, bits);
    return result;
}

// The bar's thickness or arrow length in pixels, with the system metric standing in for any
// negative setting.
int Extent(const Bar &bar, bool thickness)
{
    int value = thickness ? bar.thickness : bar.arrowLength;
    if (value < 0)
        return GetSystemMetrics(thickness ? SM_CXVSCROLL : SM_CYVSCROLL);
    return value;
}

// True when there is more than one position to go to. For 0 to 99 a page of 99 still scrolls, by
// one step, while a page of 100 shows everything and does not.
bool Scrollable(const SCROLLINFO &info)
{
    return info.nMax > info.nMin && (info.nPage == 0 || static_cast<int>(info.nPage) <= info.nMax - info.nMin);
}

// The last position at which a full page still fits: 0 to 99 with a page of 10 stops at 90. Pages
// of 0 and 1 both allow nMax itself.
int MaxPosition(const SCROLLINFO &info)
{
    int page = static_cast<int>(info.nPage);
    return std::max(info.nMin, info.nMax - std::max(page - 1, 0));
}

// The client rectangle the bars leave, given the rectangle the old procedure left (window coordinates).
void LayoutBars(Window *w, RECT *client)
{
    Bar &h = w->bars[SB_HORZ], &v = w->bars[SB_VERT];
    SetRectEmpty(&h.rect);
    SetRectEmpty(&v.rect);
    SetRectEmpty(&w->corner);
    // The vertical bar first takes the full height and the horizontal bar then the width that is
    // left. The vertical one is shortened afterwards, which leaves the corner square to neither.
    // Thicknesses are capped by the room available, so the client rectangle does not turn inside
    // out.
    if (v.visible) {
        int t = std::min<int>(Extent(v, true), client->right - client->left);
        v.rect = {client->right - t, client->top, client->right, client->bottom};
        client->right -= t;
    }
    if (h.visible) {
        int t = std::min<int>(Extent(h, true), client->bottom - client->top);
        h.rect = {client->left, client->bottom - t, client->right, client->bottom};
        client->bottom -= t;
        if (v.visible)
            v.rect.bottom -= t;
    }
    if (h.visible && v.visible)
        w->corner = {v.rect.left, h.rect.top, v.rect.right, h.rect.bottom};
}

// One bar cut into its parts, in window coordinates. trackStart, trackLength and thumbLength run
// along the bar, whichever its direction, which lets ThumbTo do its sums once for both.
struct Geometry {
    RECT first, second, trackBefore, trackAfter, thumb;
    bool hasThumb;
    int trackStart, trackLength, thumbLength;
};

// Splits a bar into parts. Example: a vertical bar from 0 to 230 with arrows of 15 has a track of
// 200 starting at 15. Range 0 to 99 with page 10 gives a thumb of 200 * 10 / 100 = 20 and a travel
// of 180. Position 45 of 90 then offsets it by 90, so the thumb covers 105 to 125.
Geometry Measure(const Bar &bar, int which)
{
    Geometry g = {};
    bool vertical = which == SB_VERT;
    const RECT &r = bar.rect;
    int start = vertical ? r.top : r.left;
    int end = vertical ? r.bottom : r.right;
    int length = end - start;
    // On a bar too short for both arrows each gets half, and the track shrinks to nothing.
    int arrow = std::min(Extent(bar, false), length / 2);
    auto span = [&](int a, int b) {
        return vertical ? RECT{r.left, a, r.right, b} : RECT{a, r.top, b, r.bottom};
    };
    g.first = span(start, start + arrow);
    g.second = span(end - arrow, end);
    g.trackStart = start + arrow;
    g.trackLength = std::max(0, length - 2 * arrow);
    const SCROLLINFO &info = bar.info;
    int range = info.nMax - info.nMin + 1;
    int page = static_cast<int>(info.nPage);
    g.hasThumb = Scrollable(info) && !(bar.arrowsDisabled == ESB_DISABLE_BOTH) && g.trackLength > 0;
    // Without a thumb the whole track is reported as trackBefore, so painting still covers it.
    if (!g.hasThumb) {
        g.trackBefore = span(g.trackStart, g.trackStart + g.trackLength);
        SetRectEmpty(&g.trackAfter);
        SetRectEmpty(&g.thumb);
        return g;
    }
    // With no page size there is no proportion to show, so the thumb is as long as the bar is
    // thick. The minimum is applied next and the track length last, so a large minThumb cannot
    // push the thumb out of the track.
    int thumb = page > 0 ? MulDiv(g.trackLength, page, range) : Extent(bar, true);
    thumb = std::max<int>(thumb, static_cast<int>(bar.minThumb));
    thumb = std::min(thumb, g.trackLength);
    g.thumbLength = thumb;
    int travel = g.trackLength - thumb;
    int positions = MaxPosition(info) - info.nMin;
    int offset = positions > 0 ? MulDiv(travel, info.nPos - info.nMin, positions) : 0;
    offset = std::max(0, std::min(offset, travel));
    int thumbStart = g.trackStart + offset;
    g.trackBefore = span(g.trackStart, thumbStart);
    g.thumb = span(thumbStart, thumbStart + thumb);
    g.trackAfter = span(thumbStart + thumb, g.trackStart + g.trackLength);
    return g;
}

// Tells which part of the bar lies under a point in window coordinates. A hidden bar has an empty
// rectangle once the frame is laid out and matches nothing. A track without a thumb counts as the
// part before it, as in Measure.
UINT PartAt(const Bar &bar, int which, POINT windowPoint)
{
    if (!PtInRect(&bar.rect, windowPoint))
        return kCoolSBPartNone;
    Geometry g = Measure(bar, which);
    if (PtInRect(&g.first, windowPoint))
        return kCoolSBPartFirstArrow;
    if (PtInRect(&g.second, windowPoint))
        return kCoolSBPartSecondArrow;
    if (g.hasThumb && PtInRect(&g.thumb, windowPoint))
        return kCoolSBPartThumb;
    if (g.hasThumb && PtInRect(&g.trackAfter, windowPoint))
        return kCoolSBPartTrackAfter;
    return kCoolSBPartTrackBefore;
}

// Bar rectangles are relative to the window's top left corner, not the client area's, so mouse
// points are brought to the same origin before comparing.
POINT ToWindow(HWND hwnd, POINT screen)
{
    RECT wr;
    GetWindowRect(hwnd, &wr);
    return POINT{screen.x - wr.left, screen.y - wr.top};
}

// Disabled wins over pressed, and pressed over hot. A pressed part looks normal again while the
// pointer is off it, and nothing is shown hot during tracking.
UINT StateOf(const Window *w, int which, UINT part)
{
    const Bar &bar = w->bars[which];
    bool disabled = bar.arrowsDisabled == ESB_DISABLE_BOTH ||
                    (part == kCoolSBPartFirstArrow && (bar.arrowsDisabled & ESB_DISABLE_LTUP)) ||
                    (part == kCoolSBPartSecondArrow && (bar.arrowsDisabled & ESB_DISABLE_RTDN));
    if (disabled)
        return kCoolSBStateDisabled;
    if (w->trackBar == which && w->trackPart == part && w->trackInside)
        return kCoolSBStatePressed;
    if (w->trackBar < 0 && w->hotBar == which && w->hotPart == part)
        return kCoolSBStateHot;
    return kCoolSBStateNormal;
}

void DrawPartDefault(HDC dc, const RECT &r, int which, UINT part, UINT state)
{
    if (IsRectEmpty(&r))
        return;
    switch (part) {
    case kCoolSBPartFirstArrow:
    case kCoolSBPartSecondArrow: {
        UINT kind = which == SB_VERT ? (part == kCoolSBPartFirstArrow ? DFCS_SCROLLUP : DFCS_SCROLLDOWN)
                                     : (part == kCoolSBPartFirstArrow ? DFCS_SCROLLLEFT : DFCS_SCROLLRIGHT);
        if (state == kCoolSBStatePressed)
            kind |= DFCS_PUSHED | DFCS_FLAT;
        if (state == kCoolSBStateDisabled)
            kind |= DFCS_INACTIVE;
        RECT copy = r;
        DrawFrameControl(dc, &copy, DFC_SCROLL, kind);
        break;
    }
    case kCoolSBPartThumb: {
        RECT copy = r;
        FillRect(dc, &copy, GetSysColorBrush(COLOR_BTNFACE));
        DrawEdge(dc, &copy, EDGE_RAISED, BF_RECT);
        break;
    }
    default:
        FillRect(dc, &r, GetSysColorBrush(state == kCoolSBStatePressed ? COLOR_3DDKSHADOW : COLOR_SCROLLBAR));
        break;
    }
}

// Draws one part, or hands it to the callback as an item record. custom is true only when
// AskCustom found a callback that wants to draw. For the corner, which carries kCoolSBCorner
// instead of a bar index.
void DrawPart(Window *w, HDC dc, bool custom, const RECT &r, int which, UINT part, UINT state)
{
    if (IsRectEmpty(&r))
        return;
    if (!custom) {
        if (which == static_cast<int>(kCoolSBCorner))
            FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
        else
            DrawPartDefault(dc, r, which, part, state);
        return;
    }
    CoolSBCustomDraw record = {};
    record.window = w->hwnd;
    record.controlId = static_cast<UINT_PTR>(GetDlgCtrlID(w->hwnd));
    record.code = kCoolSBCustomDrawCode;
    record.stage = kCoolSBStageItem;
    record.dc = dc;
    record.rect = r;
    record.part = part;
    record.state = state;
    record.bar = static_cast<UINT>(which);
    g_callback->OnCustomDraw(static_cast<int>(kCoolSBCustomDrawCode), &record);
}

// Asks the callback once per bar, before its parts, whether it will draw them. Any answer but
// kCoolSBSkipDefault leaves that bar or corner to the default drawing.
bool AskCustom(Window *w, HDC dc, int which)
{
    if (!g_callback)
        return false;
    CoolSBCustomDraw record = {};
    record.window = w->hwnd;
    record.controlId = static_cast<UINT_PTR>(GetDlgCtrlID(w->hwnd));
    record.code = kCoolSBCustomDrawCode;
    record.stage = kCoolSBStagePrePaint;
    record.dc = dc;
    record.bar = static_cast<UINT>(which);
    record.rect = which == static_cast<int>(kCoolSBCorner) ? w->corner : w->bars[which].rect;
    return g_callback->OnCustomDraw(static_cast<int>(kCoolSBCustomDrawCode), &record) == kCoolSBSkipDefault;
}

void PaintBars(Window *w)
{
    // A window DC has its origin at the window's top left corner, so the stored rectangles can be
    // used as they are.
    HDC dc = GetWindowDC(w->hwnd);
    if (!dc)
        return;
    for (int which = SB_HORZ; which <= SB_VERT; ++which) {
        const Bar &bar = w->bars[which];
        if (!bar.visible || IsRectEmpty(&bar.rect))
            continue;
        bool custom = AskCustom(w, dc, which);
        Geometry g = Measure(bar, which);
        DrawPart(w, dc, custom, g.first, which, kCoolSBPartFirstArrow, StateOf(w, which, kCoolSBPartFirstArrow));
        DrawPart(w, dc, custom, g.second, which, kCoolSBPartSecondArrow, StateOf(w, which, kCoolSBPartSecondArrow));
        DrawPart(w, dc, custom, g.trackBefore, which, kCoolSBPartTrackBefore, StateOf(w, which, kCoolSBPartTrackBefore));
        if (g.hasThumb) {
            DrawPart(w, dc, custom, g.trackAfter, which, kCoolSBPartTrackAfter, StateOf(w, which, kCoolSBPartTrackAfter));
            DrawPart(w, dc, custom, g.thumb, which, kCoolSBPartThumb, StateOf(w, which, kCoolSBPartThumb));
        }
    }
    if (!IsRectEmpty(&w->corner)) {
        bool custom = AskCustom(w, dc, kCoolSBCorner);
        DrawPart(w, dc, custom, w->corner, kCoolSBCorner, 0, kCoolSBStateNormal);
    }
    ReleaseDC(w->hwnd, dc);
}

void Repaint(Window *w)
{
    if (IsWindowVisible(w->hwnd))
        PaintBars(w);
}

// Only the low 16 bits of the position fit into the message. A window with a larger range has to
// read the full value, which CoolSB_GetScrollInfo returns as nTrackPos for SIF_TRACKPOS.
void SendScroll(Window *w, int which, WORD code, int position)
{
    UINT message = which == SB_VERT ? WM_VSCROLL : WM_HSCROLL;
    SendMessageW(w->hwnd, message, MAKEWPARAM(code, static_cast<WORD>(position)), 0);
}

// The codes serve both directions: SB_LINEUP and SB_LINELEFT share one value, and so do the other
// pairs.
WORD ScrollCodeOf(UINT part)
{
    switch (part) {
    case kCoolSBPartFirstArrow: return SB_LINEUP;
    case kCoolSBPartSecondArrow: return SB_LINEDOWN;
    case kCoolSBPartTrackBefore: return SB_PAGEUP;
    case kCoolSBPartTrackAfter: return SB_PAGEDOWN;
    default: return SB_ENDSCROLL;
    }
}

// The reverse of the thumb placement in Measure. With a track from 15, a travel of 180 and 90
// positions, a pointer at 110 that grabbed the thumb 5 pixels in gives offset 90 and position 45.
// Only nTrackPos changes here; the thumb is drawn from nPos and follows when the window sets it.
void ThumbTo(Window *w, POINT windowPoint)
{
    Bar &bar = w->bars[w->trackBar];
    Geometry g = Measure(bar, w->trackBar);
    int along = w->trackBar == SB_VERT ? windowPoint.y : windowPoint.x;
    int travel = g.trackLength - g.thumbLength;
    int offset = std::max(0, std::min(along - w->thumbGrab - g.trackStart, travel));
    int positions = MaxPosition(bar.info) - bar.info.nMin;
    int position = bar.info.nMin + (travel > 0 ? MulDiv(offset, positions, travel) : 0);
    // Several pixels can map to one position, so a message goes out only when the position
    // changes.
    if (position != bar.info.nTrackPos) {
        bar.info.nTrackPos = position;
        SendScroll(w, w->trackBar, SB_THUMBTRACK, position);
    }
}

// Begins a press on a bar part. The tracking state is set before the capture and the first scroll
// message, because both can lead back into SubclassProc. An arrow or track press scrolls at once
// and then repeats by timer; a thumb press only notes where it was grabbed.
void StartTracking(Window *w, int which, UINT part, POINT windowPoint)
{
    w->trackBar = which;
    w->trackPart = part;
    w->trackInside = TRUE;
    SetCapture(w->hwnd);
    Bar &bar = w->bars[which];
    if (part == kCoolSBPartThumb) {
        Geometry g = Measure(bar, which);
        w->thumbGrab = (which == SB_VERT ? windowPoint.y - g.thumb.top : windowPoint.x - g.thumb.left);
        bar.info.nTrackPos = bar.info.nPos;
    } else {
        SendScroll(w, which, ScrollCodeOf(part), 0);
        SetTimer(w->hwnd, kRepeatTimerId, kRepeatDelay, nullptr);
    }
    Repaint(w);
}

void EndTracking(Window *w)
{
    if (w->trackBar < 0)
        return;
    int which = w->trackBar;
    UINT part = w->trackPart;
    KillTimer(w->hwnd, kRepeatTimerId);
    // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED at once; its handler would
    // otherwise end the same tracking a second time.
    w->trackBar = -1;
    w->trackPart = kCoolSBPartNone;
    if (GetCapture() == w->hwnd)
        ReleaseCapture();
    // A drag closes with the last tracked position, and every kind of press closes with
    // SB_ENDSCROLL. Losing the capture to another window takes this same path, so it commits the
    // drag too.
    if (part == kCoolSBPartThumb)
        SendScroll(w, which, SB_THUMBPOSITION, w->bars[which].info.nTrackPos);
    SendScroll(w, which, SB_ENDSCROLL, 0);
    Repaint(w);
}

LRESULT CALLBACK SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Gives the window back: out of the subclass chain when the kit is on top of it, else passing every
// message on from now on.
void Release(HWND hwnd, Window *w, bool recalcFrame)
{
    // Giving up the capture still reaches SubclassProc, which ends the tracking through w. So this
    // has to happen while w is registered and alive.
    if (w->trackBar >= 0) {
        KillTimer(hwnd, kRepeatTimerId);
        if (GetCapture() == hwnd)
            ReleaseCapture();
    }
    // Restoring the old procedure is right only when the kit is the outermost one; otherwise it
    // would cut off whoever subclassed later. The property has to be set before Remember drops w,
    // because SubclassProc turns to it as soon as Get finds nothing.
    if (reinterpret_cast<WNDPROC>(GetWindowLongPtrW(hwnd, GWLP_WNDPROC)) == &SubclassProc)
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(w->oldProc));
    else
        SetPropW(hwnd, kPassThroughProperty, reinterpret_cast<HANDLE>(w->oldProc));
    RemovePropW(hwnd, COOLSB_PROPERTY);
    Remember(hwnd, nullptr);
    delete w;
    if (recalcFrame)
        RecalcFrame(hwnd);
}

// Receives every message of a window taken over. Without a Window record it only passes messages
// on. Otherwise it handles frame, mouse and timer messages for the bars and leaves the rest to the
// old procedure.
LRESULT CALLBACK SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    Window *w = Get(hwnd);
    if (!w) {
        WNDPROC next = reinterpret_cast<WNDPROC>(GetPropW(hwnd, kPassThroughProperty));
        if (message == WM_NCDESTROY)
            RemovePropW(hwnd, kPassThroughProperty);
        if (next)
            return CallWindowProcW(next, hwnd, message, wParam, lParam);
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    switch (message) {
    case WM_STYLECHANGING:
    case WM_STYLECHANGED:
        if (w->ownStyleChange && wParam == static_cast<WPARAM>(GWL_STYLE))
            return 0;
        break;
    case WM_NCCALCSIZE: {
        // The first rectangle comes in as the (proposed) window rectangle in the parent's coordinates and
        // leaves as the client rectangle; the bars are kept in window coordinates.
        RECT *client = reinterpret_cast<RECT *>(lParam);
        // Copied because the old procedure overwrites the rectangle, and its origin is needed
        // below to turn the bar rectangles into window coordinates.
        RECT windowRect = *client;
        LRESULT result = CallHidingBars(w, message, wParam, lParam);
        LayoutBars(w, client);
        for (RECT *r : {&w->bars[SB_HORZ].rect, &w->bars[SB_VERT].rect, &w->corner})
            if (!IsRectEmpty(r))
                OffsetRect(r, -windowRect.left, -windowRect.top);
        return result;
    }
    case WM_NCPAINT: {
        // The old procedure paints the border first, with the scroll styles hidden; the kit's bars
        // then go on top.
        LRESULT result = CallHidingBars(w, message, wParam, lParam);
        if (Get(hwnd) == w)
            PaintBars(w);
        return result;
    }
    case WM_NCHITTEST: {
        POINT pt = ToWindow(hwnd, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        // Answering with the scroll bar codes is what makes the system send the presses as
        // non-client messages with HTVSCROLL or HTHSCROLL in wParam.
        if (PtInRect(&w->bars[SB_VERT].rect, pt))
            return HTVSCROLL;
        if (PtInRect(&w->bars[SB_HORZ].rect, pt))
            return HTHSCROLL;
        if (PtInRect(&w->corner, pt))
            return HTBORDER;
        return CallHidingBars(w, message, wParam, lParam);
    }
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
        if (wParam == HTVSCROLL || wParam == HTHSCROLL) {
            int which = wParam == HTVSCROLL ? SB_VERT : SB_HORZ;
            POINT pt = ToWindow(hwnd, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            UINT part = PartAt(w->bars[which], which, pt);
            if (part != kCoolSBPartNone && StateOf(w, which, part) != kCoolSBStateDisabled)
                StartTracking(w, which, part, pt);
            // Not passed on even for a disabled part, since the default handling would start the
            // system's own scroll bar tracking. A double click counts as another press, so quick
            // clicking on an arrow loses no step.
            return 0;
        }
        break;
    case WM_NCMOUSEMOVE: {
        POINT pt = ToWindow(hwnd, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        int hotBar = -1;
        UINT hotPart = kCoolSBPartNone;
        for (int which = SB_HORZ; which <= SB_VERT; ++which) {
            UINT part = PartAt(w->bars[which], which, pt);
            if (part != kCoolSBPartNone) {
                hotBar = which;
                hotPart = part;
            }
        }
        if (hotBar != w->hotBar || hotPart != w->hotPart) {
            w->hotBar = hotBar;
            w->hotPart = hotPart;
            Repaint(w);
        }
        // The leave notification fires once per request, so it is asked for again on the first
        // move after each WM_NCMOUSELEAVE.
        if (!w->leaveTracked) {
            TRACKMOUSEEVENT track = {sizeof(track), TME_LEAVE | TME_NONCLIENT, hwnd, 0};
            w->leaveTracked = TrackMouseEvent(&track);
        }
        break;
    }
    case WM_NCMOUSELEAVE:
        w->leaveTracked = FALSE;
        if (w->hotBar >= 0) {
            w->hotBar = -1;
            w->hotPart = kCoolSBPartNone;
            Repaint(w);
        }
        break;
    case WM_MOUSEMOVE:
        if (w->trackBar >= 0) {
            // With the mouse captured, moves arrive as client messages in client coordinates, even
            // over the frame. They go through screen coordinates to reach window coordinates.
            POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            ClientToScreen(hwnd, &pt);
            pt = ToWindow(hwnd, pt);
            if (w->trackPart == kCoolSBPartThumb) {
                ThumbTo(w, pt);
            } else {
                BOOL inside = PartAt(w->bars[w->trackBar], w->trackBar, pt) == w->trackPart;
                if (inside != w->trackInside) {
                    w->trackInside = inside;
                    Repaint(w);
                }
            }
            return 0;
        }
        break;
    case WM_LBUTTONUP:
        if (w->trackBar >= 0) {
            EndTracking(w);
            return 0;
        }
        break;
    case WM_CAPTURECHANGED:
        // Tracking ends only when the capture goes elsewhere, not when this window is named as the
        // new owner.
        if (w->trackBar >= 0 && reinterpret_cast<HWND>(lParam) != hwnd)
            EndTracking(w);
        break;
    case WM_TIMER:
        if (wParam == kRepeatTimerId) {
            // The timer keeps running while the pointer is off the pressed part, so scrolling
            // resumes when it comes back. Setting the same id again replaces the longer first
            // delay with the repeat interval.
            if (w->trackBar >= 0 && w->trackInside && w->trackPart != kCoolSBPartThumb) {
                SetTimer(hwnd, kRepeatTimerId, kRepeatInterval, nullptr);
                SendScroll(w, w->trackBar, ScrollCodeOf(w->trackPart), 0);
            }
            return 0;
        }
        break;
    case WM_NCDESTROY: {
        // Saved first because Release deletes w. The pass-through property that Release may just
        // have set is removed as well, since the window is going away.
        WNDPROC old = w->oldProc;
        Release(hwnd, w, false);
        RemovePropW(hwnd, kPassThroughProperty);
        return CallWindowProcW(old, hwnd, message, wParam, lParam);
    }
    default:
        break;
    }
    return CallWindowProcW(w->oldProc, hwnd, message, wParam, lParam);
}

// Takes over the range, page and position the window's own bar had. If they cannot be read, the
// bar starts with the range 0 to 0, which is not scrollable.
Bar NewBar(HWND hwnd, int which, DWORD style)
{
    Bar bar = {};
    bar.info.cbSize = sizeof(SCROLLINFO);
    bar.info.fMask = SIF_ALL;
    if (!GetScrollInfo(hwnd, which, &bar.info)) {
        bar.info = SCROLLINFO{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    }
    bar.visible = (style & (which == SB_VERT ? WS_VSCROLL : WS_HSCROLL)) != 0;
    bar.arrowsDisabled = ESB_ENABLE_BOTH;
    bar.style = kCoolSBStyleNormal;
    bar.arrowLength = kDefaultArrowLength;
    bar.thickness = kDefaultThickness;
    bar.minThumb = kDefaultMinThumb;
    return bar;
}

// Calls fn for the bar or bars named. FALSE means the window is not taken over or bar is none of
// SB_HORZ, SB_VERT and SB_BOTH, and then fn has not run.
template <class Fn>
BOOL ForBars(HWND hwnd, int bar, Fn fn)
{
    Window *w = Get(hwnd);
    if (!w)
        return FALSE;
    if (bar == SB_HORZ || bar == SB_BOTH)
        fn(w->bars[SB_HORZ]);
    if (bar == SB_VERT || bar == SB_BOTH)
        fn(w->bars[SB_VERT]);
    return bar == SB_HORZ || bar == SB_VERT || bar == SB_BOTH;
}

// A range or page change shows or hides the bar as the new range allows.
void ApplyVisibility(Window *w, int which, bool keepShown)
{
    Bar &bar = w->bars[which];
    bool scrollable = Scrollable(bar.info);
    // With SIF_DISABLENOSCROLL the bar keeps its place and is greyed instead of hidden, so the
    // client area does not change size.
    if (keepShown) {
        bar.arrowsDisabled = scrollable ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH;
        return;
    }
    // visible is kept as exactly TRUE or FALSE, which this comparison relies on. Leaving early
    // spares a frame recalculation on each range update.
    if (bar.visible == static_cast<BOOL>(scrollable))
        return;
    bar.visible = scrollable;
    SetStyleBits(w, VisibleBits(w));
    RecalcFrame(w->hwnd);
}

} // namespace

BOOL CoolSB_Initialize(HWND hwnd, DWORD)
{
    // A window given back while subclassed over still has the kit's procedure in its chain.
    if (!IsWindow(hwnd) || Get(hwnd) || GetPropW(hwnd, kPassThroughProperty))
        return FALSE;
    Window *w = new Window();
    w->hwnd = hwnd;
    DWORD style = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
    w->bars[SB_HORZ] = NewBar(hwnd, SB_HORZ, style);
    w->bars[SB_VERT] = NewBar(hwnd, SB_VERT, style);
    w->trackBar = -1;
    w->trackPart = kCoolSBPartNone;
    w->hotBar = -1;
    w->hotPart = kCoolSBPartNone;
    if (!SetPropW(hwnd, COOLSB_PROPERTY, w)) {
        delete w;
        return FALSE;
    }
    // The record is registered before the procedure is installed, so SubclassProc finds it from
    // its first message on. If installing fails, both the property and the registration are
    // undone.
    Remember(hwnd, w);
    w->oldProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SubclassProc)));
    if (!w->oldProc) {
        RemovePropW(hwnd, COOLSB_PROPERTY);
        Remember(hwnd, nullptr);
        delete w;
        return FALSE;
    }
    RecalcFrame(hwnd);
    return TRUE;
}

BOOL CoolSB_Uninitialize(HWND hwnd)
{
    Window *w = Get(hwnd);
    if (!w)
        return FALSE;
    Release(hwnd, w, true);
    return TRUE;
}

BOOL CoolSB_IsInitialized(HWND hwnd) { return Get(hwnd) ? TRUE : FALSE; }

BOOL CoolSB_SetStyle(HWND hwnd, int bar, UINT style)
{
    BOOL ok = ForBars(hwnd, bar, [&](Bar &b) { b.style = style; });
    if (ok)
        Repaint(Get(hwnd));
    return ok;
}

BOOL CoolSB_SetSize(HWND hwnd, int bar, int arrowLength, int thickness)
{
    // Allows -8 to -1 and 1 to 256. One bad value rejects the call before either size is stored.
    auto valid = [](int v) { return v != 0 && v >= kMinSize && v <= kMaxSize; };
    if (!valid(arrowLength) || !valid(thickness))
        return FALSE;
    BOOL ok = ForBars(hwnd, bar, [&](Bar &b) {
        b.arrowLength = arrowLength;
        b.thickness = thickness;
    });
    // Thickness changes the client area, so the frame is laid out again; a repaint alone would use
    // the old rectangles.
    if (ok)
        RecalcFrame(hwnd);
    return ok;
}

BOOL CoolSB_SetMinThumbSize(HWND hwnd, int bar, UINT size)
{
    BOOL ok = ForBars(hwnd, bar, [&](Bar &b) { b.minThumb = size; });
    if (ok)
        Repaint(Get(hwnd));
    return ok;
}

void CoolSB_ReleaseResources()
{
    // The kit draws with the system's shared brushes only; nothing is held between paints.
}

// One callback serves all windows. It is not owned here and has to stay valid while set. Setting
// it repaints nothing, so it shows at the next paint.
void CoolSB_SetDrawCallback(ICoolSBDrawCallback *callback) { g_callback = callback; }

ICoolSBDrawCallback *CoolSB_GetDrawCallback() { return g_callback; }

// Stores the ESB_ flags for the bar. ESB_DISABLE_BOTH also takes away the thumb, see Measure.
BOOL CoolSB_EnableScrollBar(HWND hwnd, int bar, UINT arrows)
{
    BOOL ok = ForBars(hwnd, bar, [&](Bar &b) { b.arrowsDisabled = arrows; });
    if (ok)
        Repaint(Get(hwnd));
    return ok;
}

// Fills in only the fields that fMask asks for and leaves the others as the caller had them.
BOOL CoolSB_GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO info)
{
    Bar *b = GetBar(hwnd, bar);
    if (!b || !info)
        return FALSE;
    if (info->fMask & SIF_PAGE)
        info->nPage = b->info.nPage;
    if (info->fMask & SIF_POS)
        info->nPos = b->info.nPos;
    if (info->fMask & SIF_TRACKPOS)
        info->nTrackPos = b->info.nTrackPos;
    if (info->fMask & SIF_RANGE) {
        info->nMin = b->info.nMin;
        info->nMax = b->info.nMax;
    }
    return TRUE;
}

int CoolSB_GetScrollPos(HWND hwnd, int bar)
{
    Bar *b = GetBar(hwnd, bar);
    return b ? b->info.nPos : 0;
}

BOOL CoolSB_GetScrollRange(HWND hwnd, int bar, LPINT minimum, LPINT maximum)
{
    Bar *b = GetBar(hwnd, bar);
    if (!b || !minimum || !maximum)
        return FALSE;
    *minimum = b->info.nMin;
    *maximum = b->info.nMax;
    return TRUE;
}

// Applies range, page and position in that order, because each is limited by those before it, and
// returns the resulting position.
int CoolSB_SetScrollInfo(HWND hwnd, int bar, LPCSCROLLINFO info, BOOL redraw)
{
    Window *w = Get(hwnd);
    Bar *b = GetBar(hwnd, bar);
    if (!w || !b || !info)
        return 0;
    SCROLLINFO &s = b->info;
    if (info->fMask & SIF_RANGE) {
        s.nMin = info->nMin;
        // An inverted range collapses to its minimum: 10 to 5 becomes 10 to 10.
        s.nMax = std::max(info->nMin, info->nMax);
    }
    if (info->fMask & SIF_PAGE)
        s.nPage = info->nPage;
    UINT range = static_cast<UINT>(s.nMax - s.nMin + 1);
    if (s.nPage > range)
        s.nPage = range;
    if (info->fMask & SIF_POS)
        s.nPos = info->nPos;
    // Clamped even when no position was passed, since a new range or page can strand the old one.
    // At position 90 of 0 to 99 with page 10, a new range of 0 to 49 moves it to 40.
    s.nPos = std::max(s.nMin, std::min(s.nPos, MaxPosition(s)));
    if (info->fMask & (SIF_RANGE | SIF_PAGE))
        ApplyVisibility(w, bar, (info->fMask & SIF_DISABLENOSCROLL) != 0);
    if (redraw)
        Repaint(w);
    return s.nPos;
}

// Returns the position from before the call, unlike CoolSB_SetScrollInfo, which returns the new
// one. The request is clamped to the last full page.
int CoolSB_SetScrollPos(HWND hwnd, int bar, int position, BOOL redraw)
{
    Window *w = Get(hwnd);
    Bar *b = GetBar(hwnd, bar);
    if (!w || !b)
        return 0;
    int previous = b->info.nPos;
    b->info.nPos = std::max(b->info.nMin, std::min(position, MaxPosition(b->info)));
    if (redraw)
        Repaint(w);
    return previous;
}

BOOL CoolSB_SetScrollRange(HWND hwnd, int bar, int minimum, int maximum, BOOL redraw)
{
    Window *w = Get(hwnd);
    Bar *b = GetBar(hwnd, bar);
    if (!w || !b)
        return FALSE;
    b->info.nMin = minimum;
    b->info.nMax = std::max(minimum, maximum);
    b->info.nPos = std::max(b->info.nMin, std::min(b->info.nPos, MaxPosition(b->info)));
    // A range of 0 to 0 hides the bar. Other ranges leave visibility alone, so a bar hidden this
    // way does not come back here when the range grows.
    if (minimum == 0 && maximum == 0 && b->visible) {
        b->visible = FALSE;
        SetStyleBits(w, VisibleBits(w));
        RecalcFrame(hwnd);
    }
    if (redraw)
        Repaint(w);
    return TRUE;
}

BOOL CoolSB_ShowScrollBar(HWND hwnd, int bar, BOOL show)
{
    Window *w = Get(hwnd);
    if (!w)
        return FALSE;
    BOOL ok = ForBars(hwnd, bar, [&](Bar &b) { b.visible = show ? TRUE : FALSE; });
    if (ok) {
        // The style bits are brought in line before the frame is recalculated, as in
        // ApplyVisibility, so that CallHidingBars starts from bits that match the bars.
        SetStyleBits(w, VisibleBits(w));
        RecalcFrame(hwnd);
    }
    return ok;
}

BOOL CoolSB_GetBarState(HWND hwnd, int bar, CoolSBBarState *state)
{
    Bar *b = GetBar(hwnd, bar);
    if (!b || !state)
        return FALSE;
    state->visible = b->visible;
    state->arrowsDisabled = b->arrowsDisabled;
    state->style = b->style;
    state->arrowLength = b->arrowLength;
    state->thickness = b->thickness;
    state->minThumb = b->minThumb;
    state->windowRect = b->rect;
    return TRUE;
}
