/*
 * Keeps a scroll range and position, turns them into arrow, track and thumb rectangles, and moves
 * the position on mouse input and timers. Layout sets arrows and track, and ComputeThumb then
 * derives the thumb, so it must run after a change of position or track. Mouse messages set
 * m_hover and m_pressed, from which StateOf picks the draw to show. User moves go through ClampTo,
 * ComputeThumb, a repaint and an event, in that order; a held arrow or track repeats them by timer
 * until EndPress. Rectangles and pointer positions count from the bar's own corner.
 */
#include "CFqScrollBar.h"

#include <algorithm>

#include "elements/kit/FqAttributeReader.h"
#include "fq/FqMetadataApi.h"
#include "fq/FqFrameMsg.h"
#include "jv/JvData.h"

namespace {
const int kDefaultStep = 10;
const int kDefaultArrow = 15;
const int kDefaultMax = 100;
const DWORD kLeftButton = MK_LBUTTON;

// Attribute names of the ten draws in reading order: (part, state); part 3 is the track.
struct DrawName {
    LPCWSTR name;
    int part;
    int state;
};
// Vertical and horizontal names lead to the same slots. When the markup gives both, the horizontal
// one is read later and replaces the other.
const DrawName kDrawNames[] = {
    {L"arrowUpNormal", 0, 0},    {L"arrowUpHover", 0, 1},    {L"arrowUpDown", 0, 2},
    {L"arrowDownNormal", 1, 0},  {L"arrowDownHover", 1, 1},  {L"arrowDownDown", 1, 2},
    {L"barVertNormal", 2, 0},    {L"barVertHover", 2, 1},    {L"barVertDown", 2, 2},
    {L"bkgVert", 3, 0},
    {L"arrowLeftNormal", 0, 0},  {L"arrowLeftHover", 0, 1},  {L"arrowLeftDown", 0, 2},
    {L"arrowRightNormal", 1, 0}, {L"arrowRightHover", 1, 1}, {L"arrowRightDown", 1, 2},
    {L"barHorzNormal", 2, 0},    {L"barHorzHover", 2, 1},    {L"barHorzDown", 2, 2},
    {L"bkgHorz", 3, 0},
};

bool Inside(const RECT &r, POINT p) { return PtInRect(&r, p) != FALSE; }
} // namespace

CFqScrollBar::CFqScrollBar()
    : m_type(FQSB_HORIZONTAL), m_scrollStep(kDefaultStep), m_scrollBarWidth(kDefaultArrow),
      m_scrollBarHeight(kDefaultArrow), m_scrollBarMinLength(kFqMinThumbLength), m_min(0), m_max(kDefaultMax),
      m_page(0), m_pos(0), m_parts{}, m_track{}, m_dragPointer(0), m_dragThumbStart(0), m_lastPointer{0, 0},
      m_layoutPending(0), m_hover{}, m_pressed{}, m_pageBefore(FALSE), m_pageAfter(FALSE)
{
    m_ncHitTest = HTCLIENT;
    m_sink.Create(this, &CFqScrollBar::OnTimer);
}

CFqScrollBar::~CFqScrollBar()
{
    FqLayoutTimers().Erase(m_sink, 0);
    m_sink.Clear();
}

HRESULT CFqScrollBar::Uninit()
{
    for (auto &part : m_draws)
        for (auto &draw : part)
            draw.Release();
    m_trackDraw.Release();
    return CFqControl::Uninit();
}

HRESULT CFqScrollBar::ParseAttributes(IJvData *node)
{
    HRESULT hr = CFqControl::ParseAttributes(node);
    if (!node)
        return hr;
    FqAttributeReader read(node);
    read.Enum(L"type", [&](int type) { put_type(type); });
    // Step and minimum length are merely stored, while type, width and height pass through setters
    // that lay out; the latter two also fire their change events.
    read.Int(L"scrollStep", m_scrollStep);
    read.Int(L"scrollBarMinLength", m_scrollBarMinLength);
    read.Int(L"scrollBarWidth", [&](int width) { put_scrollBarWidth(width); });
    read.Int(L"scrollBarHeight", [&](int height) { put_scrollBarHeight(height); });
    for (const DrawName &d : kDrawNames)
        read.Draw(d.name, [&](IFqDraw *draw) { PutDraw(d.part, d.state, draw); });
    return hr;
}

// ---- range and position

HRESULT CFqScrollBar::SetRange(int min, int max, int page, BOOL redraw)
{
    // The values are stored unchecked. The thumb stays as it is until a call such as SetPos or
    // UpdateLayout computes it anew.
    m_min = min;
    m_max = max;
    m_page = page;
    if (redraw)
        Invalidate(nullptr);
    return S_OK;
}

HRESULT CFqScrollBar::GetRange(int *min, int *max, int *page)
{
    if (min)
        *min = m_min;
    if (max)
        *max = m_max;
    if (page)
        *page = m_page;
    return S_OK;
}

HRESULT CFqScrollBar::SetPos(int pos, BOOL redraw)
{
    // The position is stored without clamping, unlike in SetVisibleRange, and no event is fired.
    m_pos = pos;
    ComputeThumb();
    if (redraw)
        InvalidatePart(m_track);
    return S_OK;
}

HRESULT CFqScrollBar::GetPos(int *pos)
{
    if (pos)
        *pos = m_pos;
    return S_OK;
}

// The lower bound is applied last: a page larger than the range shows it from its start.
void CFqScrollBar::ClampTo(int first)
{
    // With a range of 0 to 100 and a page of 30, 90 becomes 70. With a page of 120 the first step
    // gives -20 and the second brings it back to 0.
    if (first + m_page > m_max)
        first = m_max - m_page;
    if (first < m_min)
        first = m_min;
    m_pos = first;
}

HRESULT CFqScrollBar::SetVisibleRange(int first, int last, int min, int max, BOOL redraw)
{
    m_min = min;
    m_max = max;
    // The view ends just before last: 20 and 50 give a page of 30. Range and page must be set
    // before ClampTo, which reads them.
    m_page = last - first;
    ClampTo(first);
    ComputeThumb();
    if (redraw)
        InvalidatePart(m_track);
    return S_OK;
}

HRESULT CFqScrollBar::UpdateLayout(BOOL redraw)
{
    Layout(redraw);
    return S_OK;
}

// ---- properties

HRESULT CFqScrollBar::get_type(int *value)
{
    if (value)
        *value = m_type;
    return S_OK;
}

HRESULT CFqScrollBar::put_type(int value)
{
    m_type = value;
    Layout(TRUE);
    return S_OK;
}

HRESULT CFqScrollBar::get_scrollStep(int *value)
{
    if (value)
        *value = m_scrollStep;
    return S_OK;
}

HRESULT CFqScrollBar::put_scrollStep(int value)
{
    m_scrollStep = value;
    return S_OK;
}

HRESULT CFqScrollBar::get_scrollBarWidth(int *value)
{
    if (value)
        *value = m_scrollBarWidth;
    return S_OK;
}

HRESULT CFqScrollBar::put_scrollBarWidth(int value)
{
    // This is the arrow length of a horizontal bar; a vertical one uses the height. The event
    // fires even when the value is unchanged.
    m_scrollBarWidth = value;
    Layout(FALSE);
    Fire(FQEVT_SB_WIDTHCHANGE, L"nWidth", value);
    return S_OK;
}

HRESULT CFqScrollBar::get_scrollBarHeight(int *value)
{
    if (value)
        *value = m_scrollBarHeight;
    return S_OK;
}

HRESULT CFqScrollBar::put_scrollBarHeight(int value)
{
    m_scrollBarHeight = value;
    Layout(FALSE);
    Fire(FQEVT_SB_HEIGHTCHANGE, L"nHeight", value);
    return S_OK;
}

HRESULT CFqScrollBar::get_scrollBarMinLength(int *value)
{
    if (value)
        *value = m_scrollBarMinLength;
    return S_OK;
}

HRESULT CFqScrollBar::put_scrollBarMinLength(int value)
{
    m_scrollBarMinLength = value;
    return S_OK;
}

HRESULT CFqScrollBar::GetDraw(int part, int state, IFqDraw **draw)
{
    if (!draw)
        return E_POINTER;
    *draw = nullptr;
    // The index kPartCount names the track, whose state is ignored. Other indices out of range
    // succeed with a null draw.
    if (part == kPartCount)
        return m_trackDraw.CopyTo(draw);
    if (part < 0 || part >= kPartCount || state < 0 || state >= kStateCount)
        return S_OK;
    return m_draws[part][state].CopyTo(draw);
}

HRESULT CFqScrollBar::PutDraw(int part, int state, IFqDraw *draw)
{
    if (part == kPartCount) {
        m_trackDraw = draw;
        return S_OK;
    }
    if (part < 0 || part >= kPartCount || state < 0 || state >= kStateCount)
        return S_OK;
    m_draws[part][state] = draw;
    // A new draw for the state now shown appears at once and without fading; those for other
    // states wait until ShowState picks them.
    if (StateOf(part) == state) {
        m_blends[part].SwitchTo(draw, FALSE);
        InvalidatePart(m_parts[part]);
    }
    return S_OK;
}

// ---- layout

void CFqScrollBar::Layout(BOOL redraw)
{
    // Under a lock the old rectangles stay; the lock message or a later paint runs the missed
    // layout.
    if (CheckLocked()) {
        m_layoutPending = 1;
        return;
    }
    m_layoutPending = 0;
    const int W = m_rect.right - m_rect.left, H = m_rect.bottom - m_rect.top;
    if (m_type == FQSB_VERTICAL) {
        int a = m_scrollBarHeight;
        // The arrows share a bar too short for both: a height of 20 with arrows of 15 gives two of
        // 10 and an empty track.
        if (H < 2 * a)
            a = H / 2;
        m_parts[kArrow1] = {0, 0, W, a};
        m_parts[kArrow2] = {0, H - a, W, H};
        m_track = {0, a, W, H - a};
    } else if (m_type == FQSB_HORIZONTAL) {
        int a = m_scrollBarWidth;
        if (W < 2 * a)
            a = W / 2;
        m_parts[kArrow1] = {0, 0, a, H};
        m_parts[kArrow2] = {W - a, 0, W, H};
        m_track = {a, 0, W - a, H};
    }
    ComputeThumb();
    if (redraw)
        Invalidate(nullptr);
}

void CFqScrollBar::ComputeThumb()
{
    RECT thumb = m_track;
    const bool vertical = m_type == FQSB_VERTICAL;
    LONG &start = vertical ? thumb.top : thumb.left;
    LONG &end = vertical ? thumb.bottom : thumb.right;
    const int s = Start(m_track), e = End(m_track);
    // Returning here also keeps the divisor R above zero. The thumb collapses to an empty one in
    // the middle, and the enabled state is left alone.
    if (e - s <= kFqMinThumbLength || m_min >= m_max) {
        start = end = (s + e) / 2;
        m_parts[kThumb] = thumb;
        return;
    }
    // A minimum thumb length is set aside, and the rest, L, is shared in proportion. With L = 200,
    // a range of 0 to 100, a page of 20 and a position of 30, before is 60, after is 100 and
    // length is 40 plus the minimum, which together fill the track. The products are 64 bits wide
    // because a large range times the track length can exceed an int.
    const int L = e - s - kFqMinThumbLength, R = m_max - m_min;
    int before = std::max(0, (int)((long long)(m_pos - m_min) * L / R));
    int after = std::max(0, (int)((long long)(m_max - m_page - m_pos) * L / R));
    int length = (int)((long long)m_page * L / R) + kFqMinThumbLength;
    if (before == 0 && after == 0) {
        start = s;
        end = e;
    } else if (before < after) {
        // The thumb is fixed at its nearer end, which puts rounding losses on the far side. At the
        // first position before is 0 and the thumb touches the start exactly; the other branch
        // does the same for the end.
        start = s + before;
        end = start + length;
    } else {
        end = e - after;
        start = end - length;
    }
    // A thumb as long as the track means there is nothing to scroll, so it is emptied and the bar
    // disabled. Otherwise the bar is enabled again, whatever was set before.
    if (end - start >= e - s) {
        end = start;
        put_enable(FALSE);
    } else {
        put_enable(TRUE);
    }
    m_parts[kThumb] = thumb;
}

void CFqScrollBar::InvalidatePart(const RECT &r) { Invalidate(&r); }

// ---- events and states

void CFqScrollBar::Fire(int id, LPCWSTR field, int value)
{
    atl::CComPtr<IJvData> args;
    if (field && SUCCEEDED(Util::Data::CreateJvData(&args)) && args)
        Util::Metadata::Put(args, field, value);
    FireEvent(id, args);
}

int CFqScrollBar::StateOf(int part) const
{
    // Hover is asked first: a pressed part shows as normal while its hover flag is off.
    if (!m_hover[part])
        return kNormal;
    return m_pressed[part] ? kDown : kHover;
}

void CFqScrollBar::ShowState(int part, BOOL fade)
{
    IFqDraw *draw = m_draws[part][StateOf(part)]; // borrowed
    if (m_blends[part].GetCurrent() == draw)
        return;
    m_blends[part].SwitchTo(draw, fade && m_animate);
    InvalidatePart(m_parts[part]);
}

// ---- moves

void CFqScrollBar::LineMove(int delta, int eventId)
{
    // The first step is made at once; the timer set below starts the repeats for a button held
    // longer.
    ClampTo(m_pos + delta);
    ComputeThumb();
    InvalidatePart(m_track);
    Fire(eventId);
    FqLayoutTimers().SetInterval(kFqScrollRepeatDelay, m_sink, FQSBTIMER_LINEDELAY);
}

void CFqScrollBar::PageMove(int delta, int eventId)
{
    ClampTo(m_pos + delta);
    ComputeThumb();
    InvalidatePart(m_track);
    Fire(eventId);
    FqLayoutTimers().SetInterval(kFqScrollRepeatDelay, m_sink, FQSBTIMER_PAGEDELAY);
}

bool CFqScrollBar::PointerBetween(bool before) const
{
    const RECT &thumb = m_parts[kThumb];
    const bool vertical = m_type == FQSB_VERTICAL;
    int along = vertical ? m_lastPointer.y : m_lastPointer.x;
    int across = vertical ? m_lastPointer.x : m_lastPointer.y;
    int acrossLo = vertical ? thumb.left : thumb.top, acrossHi = vertical ? thumb.right : thumb.bottom;
    // Edges do not count. With a vertical thumb from 60 to 100, y = 80 is on neither side, so page
    // repeats stop moving once the thumb has reached the pointer.
    if (!(across > acrossLo && across < acrossHi))
        return false;
    if (before)
        return along > End(m_parts[kArrow1]) && along < Start(thumb);
    return along > End(thumb) && along < Start(m_parts[kArrow2]);
}

void CFqScrollBar::OnTimer(UINT timerId)
{
    switch (timerId) {
    case FQSBTIMER_LINEDELAY:
        // The delay has done its work and is removed, so that the repeat timer alone drives the
        // moves.
        FqLayoutTimers().Erase(m_sink, FQSBTIMER_LINEDELAY);
        FqLayoutTimers().SetInterval(kFqScrollRepeatInterval, m_sink, FQSBTIMER_LINEREPEAT);
        break;
    case FQSBTIMER_PAGEDELAY:
        FqLayoutTimers().Erase(m_sink, FQSBTIMER_PAGEDELAY);
        FqLayoutTimers().SetInterval(kFqScrollRepeatInterval, m_sink, FQSBTIMER_PAGEREPEAT);
        break;
    case FQSBTIMER_LINEREPEAT:
        // The timer runs on while the pointer is off the arrow, but no move is made; coming back
        // with the button still held resumes them.
        if (m_pressed[kArrow1] && m_hover[kArrow1]) {
            SetVisibleRange(m_pos - m_scrollStep, m_pos - m_scrollStep + m_page, m_min, m_max, TRUE);
            Fire(FQEVT_SB_LINEUP);
        } else if (m_pressed[kArrow2] && m_hover[kArrow2]) {
            SetVisibleRange(m_pos + m_scrollStep, m_pos + m_scrollStep + m_page, m_min, m_max, TRUE);
            Fire(FQEVT_SB_LINEDOWN);
        }
        break;
    case FQSBTIMER_PAGEREPEAT:
        if (m_pageBefore && PointerBetween(true)) {
            SetVisibleRange(m_pos - m_page, m_pos, m_min, m_max, TRUE);
            Fire(FQEVT_SB_PAGEUP);
        } else if (m_pageAfter && PointerBetween(false)) {
            SetVisibleRange(m_pos + m_page, m_pos + 2 * m_page, m_min, m_max, TRUE);
            Fire(FQEVT_SB_PAGEDOWN);
        }
        break;
    default:
        break;
    }
}

void CFqScrollBar::DragTo(POINT p)
{
    const int trackLength = End(m_track) - Start(m_track);
    // A track that became too short for a thumb since the press gives no position to move to.
    if (trackLength <= kFqMinThumbLength)
        return;
    int v = 0;
    // This is the inverse of ComputeThumb, measured from the press and not from the last move, so
    // rounding does not add up. With 200 pixels of travel over a range of 0 to 100, a thumb
    // pressed 60 pixels into the track and pulled 40 further gives 50.
    if (m_type == FQSB_VERTICAL || m_type == FQSB_HORIZONTAL)
        v = m_min + (int)((long long)(m_dragThumbStart + Along(p) - m_dragPointer - Start(m_track)) *
                          (m_max - m_min) / (trackLength - kFqMinThumbLength));
    // The value is held to the range, and ClampTo then keeps the page inside it as well. The event
    // carries v, which can be larger than m_pos: with a range of 0 to 100 and a page of 20, a v of
    // 90 leaves the position at 80.
    v = std::max(m_min, std::min(m_max, v));
    ClampTo(v);
    ComputeThumb();
    InvalidatePart(m_track);
    Fire(FQEVT_SB_THUMBTRACK, L"nPos", v);
}

void CFqScrollBar::EndPress(bool leaving)
{
    // Without a press in progress nothing happens, so button release and mouse leave can both call
    // this and the closing events go out once.
    if (m_pressed[kArrow1] || m_pressed[kArrow2]) {
        int part = m_pressed[kArrow1] ? kArrow1 : kArrow2;
        m_pressed[part] = FALSE;
        ShowState(part, leaving);
        if (leaving)
            InvalidatePart(m_parts[part]);
        // The press may have ended during the delay or during the repeats, so both timers are
        // removed.
        FqLayoutTimers().Erase(m_sink, FQSBTIMER_LINEDELAY);
        FqLayoutTimers().Erase(m_sink, FQSBTIMER_LINEREPEAT);
        Fire(FQEVT_SB_ENDSCROLL);
        Fire(part == kArrow1 ? FQEVT_SB_ARROW1RELEASE : FQEVT_SB_ARROW2RELEASE);
    } else if (m_pressed[kThumb]) {
        m_pressed[kThumb] = FALSE;
        ShowState(kThumb, leaving);
        if (leaving)
            InvalidatePart(m_parts[kThumb]);
        Fire(FQEVT_SB_THUMBPOSITION, L"nPos", m_pos);
        Fire(FQEVT_SB_ENDSCROLL);
        Fire(FQEVT_SB_THUMBRELEASE);
    } else if (m_pageBefore || m_pageAfter) {
        m_pageBefore = m_pageAfter = FALSE;
        FqLayoutTimers().Erase(m_sink, FQSBTIMER_PAGEDELAY);
        FqLayoutTimers().Erase(m_sink, FQSBTIMER_PAGEREPEAT);
        Fire(FQEVT_SB_ENDSCROLL);
    }
}

POINT CFqScrollBar::BarPoint(tagBaseArg *record)
{
    // The record must belong to a mouse message, as the cast checks nothing. Its screen
    // coordinates become relative to the bar, like the rectangles in m_parts.
    const tagMouseArg *arg = reinterpret_cast<const tagMouseArg *>(record);
    RECT screen = {0, 0, 0, 0};
    GetScreenRect(&screen);
    return {arg->x - screen.left, arg->y - screen.top};
}

// ---- messages

HRESULT CFqScrollBar::HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                                     BOOL *continueRoute)
{
    IFqFrame *self = GetSelfFrame(); // borrowed
    if (!record || target != self)
        return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
    switch (record->dwMsgId) {
    case FQMSG_MOUSEMOVE: {
        POINT p = BarPoint(record);
        m_lastPointer = p;
        static const int kEvents[2][2] = {{FQEVT_SB_ARROW1LEAVE, FQEVT_SB_ARROW1ENTER},
                                          {FQEVT_SB_ARROW2LEAVE, FQEVT_SB_ARROW2ENTER}};
        for (int part : {kArrow1, kArrow2}) {
            bool inside = Inside(m_parts[part], p);
            if (m_hover[part] && !inside && !m_pressed[kThumb]) {
                m_hover[part] = FALSE;
                ShowState(part, TRUE);
                Fire(kEvents[part][0]);
            } else if (!m_hover[part] && inside) {
                m_hover[part] = TRUE;
                ShowState(part, TRUE);
                Fire(kEvents[part][1]);
            }
        }
        bool insideThumb = Inside(m_parts[kThumb], p);
        if (m_hover[kThumb] && !insideThumb) {
            // A dragged thumb keeps its hover when the pointer slips off, so it stays in its down
            // state until the release or until the mouse leaves the bar.
            if (!m_pressed[kThumb]) {
                m_hover[kThumb] = FALSE;
                ShowState(kThumb, TRUE);
                Fire(FQEVT_SB_THUMBLEAVE);
            }
        } else if (!m_hover[kThumb] && insideThumb) {
            m_hover[kThumb] = TRUE;
            ShowState(kThumb, TRUE);
            Fire(FQEVT_SB_THUMBENTER);
        }
        if (m_pressed[kThumb])
            DragTo(p);
        break;
    }
    case FQMSG_LBUTTONDOWN: {
        POINT p = BarPoint(record);
        m_lastPointer = p;
        // What is pressed follows from the hover flags of earlier moves; the point itself decides
        // just for the track on either side of the thumb.
        if (m_hover[kArrow1]) {
            m_pressed[kArrow1] = TRUE;
            ShowState(kArrow1, FALSE);
            LineMove(-m_scrollStep, FQEVT_SB_LINEUP);
            Fire(FQEVT_SB_ARROW1PRESS);
        } else if (m_hover[kArrow2]) {
            m_pressed[kArrow2] = TRUE;
            ShowState(kArrow2, FALSE);
            LineMove(m_scrollStep, FQEVT_SB_LINEDOWN);
            Fire(FQEVT_SB_ARROW2PRESS);
        } else if (m_hover[kThumb]) {
            m_pressed[kThumb] = TRUE;
            ShowState(kThumb, FALSE);
            m_dragPointer = Along(p);
            m_dragThumbStart = Start(m_parts[kThumb]);
            Fire(FQEVT_SB_THUMBPRESS);
        } else {
            const RECT &a1 = m_parts[kArrow1], &a2 = m_parts[kArrow2], &t = m_parts[kThumb];
            RECT before, after;
            if (m_type == FQSB_VERTICAL) {
                before = {a1.left, a1.bottom, a1.right, t.top};
                after = {a2.left, t.bottom, a2.right, a2.top};
            } else {
                before = {a1.right, a1.top, t.left, a1.bottom};
                after = {t.right, a2.top, a2.left, a2.bottom};
            }
            if (Inside(before, p)) {
                // The flag lasts until EndPress and lets the repeat timer page on in this
                // direction.
                m_pageBefore = TRUE;
                PageMove(-m_page, FQEVT_SB_PAGEUP);
            } else if (Inside(after, p)) {
                m_pageAfter = TRUE;
                PageMove(m_page, FQEVT_SB_PAGEDOWN);
            }
        }
        break;
    }
    case FQMSG_LBUTTONUP:
        EndPress(false);
        break;
    case FQMSG_MOUSELEAVE: {
        static const int kLeave[kPartCount] = {FQEVT_SB_ARROW1LEAVE, FQEVT_SB_ARROW2LEAVE, FQEVT_SB_THUMBLEAVE};
        for (int part = 0; part < kPartCount; ++part) {
            // Hover is cleared before EndPress, so a pressed part returns to its normal state, and
            // the leave events come before the end of the scroll.
            if (m_hover[part]) {
                m_hover[part] = FALSE;
                ShowState(part, TRUE);
                Fire(kLeave[part]);
            }
        }
        EndPress(true);
        break;
    }
    case FQMSG_PAINT: {
        if (m_layoutPending && !CheckLocked())
            Layout(FALSE);
        const tagPaintArg *arg = reinterpret_cast<const tagPaintArg *>(record);
        UINT_PTR canvas = reinterpret_cast<UINT_PTR>(arg->hCanvas);
        if (m_trackDraw)
            m_trackDraw->Draw(canvas, &m_track);
        // The state blend keeps the draw of the current state; it is painted as it stands.
        auto drawPart = [&](int part) {
            if (IFqDraw *draw = m_blends[part].GetCurrent()) // borrowed
                draw->Draw(canvas, &m_parts[part]);
        };
        // A thumb emptied by ComputeThumb is not drawn. The arrows are painted last and lie on
        // top.
        if (End(m_parts[kThumb]) - Start(m_parts[kThumb]) >= kFqMinThumbLength)
            drawPart(kThumb);
        drawPart(kArrow1);
        drawPart(kArrow2);
        return S_OK;
    }
    case FQMSG_PARENTCHANGE:
    case FQMSG_SIZECHANGE:
    case FQMSG_LOCATIONCHANGE:
        Layout(FALSE);
        break;
    case FQMSG_LOCK:
        // The message has an effect here once the lock is gone: a layout missed meanwhile is made
        // up. It is not passed on to the base.
        if (m_layoutPending && !CheckLocked())
            Layout(FALSE);
        return S_OK;
    default:
        break;
    }
    return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
}
