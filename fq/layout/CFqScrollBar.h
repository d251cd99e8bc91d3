// The scroll bar element: a windowless control with two arrows, a track and a thumb, each painted
// with draws for the normal, hover and down states. It keeps an integer range, page and position,
// moves on arrow and track presses with auto-repeat (300 ms, then every 50 ms) and on thumb drags, and
// reports every move and every change of a part's state as an event.
#pragma once

#include "atl/ComPtr.h"
#include "elements/controls/CFqControl.h"
#include "FqLayoutTimers.h"

enum FQ_SCROLLBAR_TYPE {
    FQSB_HORIZONTAL = 0,
    FQSB_VERTICAL = 1,
};

// Events: 100 plus the Windows scroll codes, then the parts' pointer events.
enum FQEVT_SCROLLBAR {
    FQEVT_SB_LINEUP = 100,
    FQEVT_SB_LINEDOWN = 101,
    FQEVT_SB_PAGEUP = 102,
    FQEVT_SB_PAGEDOWN = 103,
    FQEVT_SB_THUMBPOSITION = 104, // "nPos"
    FQEVT_SB_THUMBTRACK = 105,    // "nPos"
    FQEVT_SB_ENDSCROLL = 108,
    FQEVT_SB_WIDTHCHANGE = 109,   // "nWidth"
    FQEVT_SB_HEIGHTCHANGE = 110,  // "nHeight"
    FQEVT_SB_ARROW1LEAVE = 201,
    FQEVT_SB_ARROW1ENTER = 202,
    FQEVT_SB_ARROW2LEAVE = 203,
    FQEVT_SB_ARROW2ENTER = 204,
    FQEVT_SB_THUMBLEAVE = 205,
    FQEVT_SB_THUMBENTER = 206,
    FQEVT_SB_ARROW1PRESS = 207,
    FQEVT_SB_ARROW2PRESS = 208,
    FQEVT_SB_THUMBPRESS = 209,
    FQEVT_SB_ARROW1RELEASE = 210,
    FQEVT_SB_ARROW2RELEASE = 211,
    FQEVT_SB_THUMBRELEASE = 212,
};

// Repeat timers: the delay of a line (1) or page (3) press, then its repeat (2, 4).
enum FQ_SCROLLBAR_TIMER {
    FQSBTIMER_LINEDELAY = 1,
    FQSBTIMER_LINEREPEAT = 2,
    FQSBTIMER_PAGEDELAY = 3,
    FQSBTIMER_PAGEREPEAT = 4,
};
const UINT kFqScrollRepeatDelay = 300;
const UINT kFqScrollRepeatInterval = 50;
// The thumb's fixed minimum length; "scrollBarMinLength" is only stored.
const int kFqMinThumbLength = 12;

class CFqScrollBar : public CFqControl {
public:
    enum Part { kArrow1 = 0, kArrow2 = 1, kThumb = 2, kPartCount = 3 };
    enum State { kNormal = 0, kHover = 1, kDown = 2, kStateCount = 3 };

    CFqScrollBar();
    ~CFqScrollBar();

    HRESULT Uninit() override;
    HRESULT ParseAttributes(IJvData *node) override;

    HRESULT SetRange(int min, int max, int page, BOOL redraw);
    HRESULT GetRange(int *min, int *max, int *page);
    HRESULT SetPos(int pos, BOOL redraw);
    HRESULT GetPos(int *pos);
    HRESULT UpdateLayout(BOOL redraw);
    HRESULT SetVisibleRange(int first, int last, int min, int max, BOOL redraw);
    HRESULT get_type(int *value);
    HRESULT put_type(int value);
    HRESULT get_scrollStep(int *value);
    HRESULT put_scrollStep(int value);
    HRESULT get_scrollBarWidth(int *value);
    HRESULT put_scrollBarWidth(int value);
    HRESULT get_scrollBarHeight(int *value);
    HRESULT put_scrollBarHeight(int value);
    HRESULT get_scrollBarMinLength(int *value);
    HRESULT put_scrollBarMinLength(int value);
    // The ten state draws: (part, state), and the track draw as part kPartCount.
    HRESULT GetDraw(int part, int state, IFqDraw **draw);
    HRESULT PutDraw(int part, int state, IFqDraw *draw);
    // The twenty draw properties: the vertical and horizontal names share the ten draws.
#define FQ_SCROLLBAR_DRAW(name, part, state)                                                                 \
    HRESULT get_##name(IFqDraw **draw) { return GetDraw(part, state, draw); }                                \
    HRESULT put_##name(IFqDraw *draw) { return PutDraw(part, state, draw); }
    FQ_SCROLLBAR_DRAW(arrowUpNormal, kArrow1, kNormal)
    FQ_SCROLLBAR_DRAW(arrowUpHover, kArrow1, kHover)
    FQ_SCROLLBAR_DRAW(arrowUpDown, kArrow1, kDown)
    FQ_SCROLLBAR_DRAW(arrowDownNormal, kArrow2, kNormal)
    FQ_SCROLLBAR_DRAW(arrowDownHover, kArrow2, kHover)
    FQ_SCROLLBAR_DRAW(arrowDownDown, kArrow2, kDown)
    FQ_SCROLLBAR_DRAW(barVertNormal, kThumb, kNormal)
    FQ_SCROLLBAR_DRAW(barVertHover, kThumb, kHover)
    FQ_SCROLLBAR_DRAW(barVertDown, kThumb, kDown)
    FQ_SCROLLBAR_DRAW(bkgVert, kPartCount, kNormal)
    FQ_SCROLLBAR_DRAW(arrowLeftNormal, kArrow1, kNormal)
    FQ_SCROLLBAR_DRAW(arrowLeftHover, kArrow1, kHover)
    FQ_SCROLLBAR_DRAW(arrowLeftDown, kArrow1, kDown)
    FQ_SCROLLBAR_DRAW(arrowRightNormal, kArrow2, kNormal)
    FQ_SCROLLBAR_DRAW(arrowRightHover, kArrow2, kHover)
    FQ_SCROLLBAR_DRAW(arrowRightDown, kArrow2, kDown)
    FQ_SCROLLBAR_DRAW(barHorzNormal, kThumb, kNormal)
    FQ_SCROLLBAR_DRAW(barHorzHover, kThumb, kHover)
    FQ_SCROLLBAR_DRAW(barHorzDown, kThumb, kDown)
    FQ_SCROLLBAR_DRAW(bkgHorz, kPartCount, kNormal)
#undef FQ_SCROLLBAR_DRAW

    HRESULT HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                           BOOL *continueRoute);

    // Layout results, in the bar's own coordinates.
    RECT GetPartRect(int part) const { return part == kPartCount ? m_track : m_parts[part]; }
    void OnTimer(UINT timerId);

private:
    void Layout(BOOL redraw);
    void ComputeThumb();
    void ClampTo(int first);
    // Along the bar: the start and end coordinates of a rectangle.
    int Start(const RECT &r) const { return m_type == FQSB_VERTICAL ? r.top : r.left; }
    int End(const RECT &r) const { return m_type == FQSB_VERTICAL ? r.bottom : r.right; }
    int Along(POINT p) const { return m_type == FQSB_VERTICAL ? p.y : p.x; }
    void InvalidatePart(const RECT &r);
    void Fire(int id, LPCWSTR field = nullptr, int value = 0);
    void ShowState(int part, BOOL fade);
    int StateOf(int part) const;
    void LineMove(int delta, int eventId);
    void PageMove(int delta, int eventId);
    void DragTo(POINT p);
    void EndPress(bool leaving);
    POINT BarPoint(tagBaseArg *record);
    bool PointerBetween(bool before) const;

    int m_type;
    atl::CComPtr<IFqDraw> m_draws[kPartCount][kStateCount];
    atl::CComPtr<IFqDraw> m_trackDraw;
    CFqStateBlend m_blends[kPartCount];
    int m_scrollStep;
    int m_scrollBarWidth;
    int m_scrollBarHeight;
    int m_scrollBarMinLength;
    int m_min, m_max, m_page, m_pos;
    RECT m_parts[kPartCount];
    RECT m_track;
    int m_dragPointer;    // along the bar at the press
    int m_dragThumbStart; // thumb start at the press
    POINT m_lastPointer;
    BYTE m_layoutPending;
    BOOL m_hover[kPartCount];
    BOOL m_pressed[kPartCount]; // arrows pressed, thumb dragging
    BOOL m_pageBefore, m_pageAfter;
    CFqTimerSinkPtr<CFqScrollBar> m_sink;
};
