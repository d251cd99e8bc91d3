/*
 * Implements a floating tip with an arrow, built from one background picture per arrow direction
 * and optional icon, title, text, close button and content. Setters store the parts and mark the
 * layout pending. Showing the tip sizes the window so that the picture's anchor lands on the
 * target point, lays out the parts and may switch the arrow near a screen edge. Painting completes
 * a pending layout, then draws icon and texts. The close button and the timers end the tip through
 * DestroySelf, as does a mouse press unless a flag holds it back.
 */
#include "CFqBubbleTip.h"

#include <algorithm>

#include "elements/kit/FqControlAttributes.h"
#include "fq/FqEventIds.h"
#include "fq/FqFrameMsg.h"
#include "fq/FqMetadataApi.h"
#include "FqWindowHelpers.h"

using FqWindows::ElementOf;
using FqWindows::FrameOf;
using FqWindows::NewObject;
using FqWindows::QueryAs;

namespace {

// Indexed by the FQARROW_ values, so the order has to follow the enumeration: ArrowFromName
// returns the index itself as the arrow.
const LPCWSTR kArrowNames[FQARROW_COUNT] = {L"TOPLEFT",  L"TOPRIGHT",   L"BOTTOMLEFT", L"BOTTOMRIGHT",
                                            L"LEFTTOP",  L"LEFTBOTTOM", L"RIGHTTOP",   L"RIGHTBOTTOM"};
// Markup suffixes, in the order the attributes are read.
const struct {
    LPCWSTR suffix;
    int arrow;
} kBackgroundAttributes[] = {{L"TL", FQARROW_TOPLEFT},     {L"TR", FQARROW_TOPRIGHT}, {L"BL", FQARROW_BOTTOMLEFT},
                             {L"BR", FQARROW_BOTTOMRIGHT}, {L"LB", FQARROW_LEFTBOTTOM}, {L"LT", FQARROW_LEFTTOP},
                             {L"RT", FQARROW_RIGHTTOP},    {L"RB", FQARROW_RIGHTBOTTOM}};

const UINT kTitleFormat = DT_WORDBREAK | DT_EXTERNALLEADING | DT_EDITCONTROL;
const UINT kTextFormat = kTitleFormat | DT_NOFULLWIDTHCHARBREAK;
const int kTextLineSpace = 4;
const int kTextWrap = 220;
const int kGap = 7;
const int kCloseButtonDrop = 3;
const SIZE kImageFallback = {70, 50};
// Widths of the edge zones in ArrowByScreenEdges. On a screen 1000 wide, left <= 49 or right > 950
// is near an edge; left 50 with right 950 is not.
const int kEdge = 49, kEdgeFar = 50;
const UINT kDelayDestroyMs = 100;
const int kHitClient = HTCLIENT;
const int kFree = -1;

// A part that does not offer IFqCalcSizeSupporter measures 0 by 0, which ContentSize takes as
// absent.
SIZE Measure(IUnknown *part, int width = kFree, int height = kFree)
{
    SIZE size = {0, 0};
    if (atl::CComPtr<IFqCalcSizeSupporter> measure = QueryAs<IFqCalcSizeSupporter>(part, IID_IFqCalcSizeSupporter))
        measure->CalcSize(width, height, &size);
    return size;
}

// Grows to the left (horizontal) or upwards (vertical) for these arrows; else right and down.
bool GrowsLeft(int arrow)
{
    return arrow == FQARROW_TOPRIGHT || arrow == FQARROW_BOTTOMRIGHT || arrow == FQARROW_RIGHTTOP ||
           arrow == FQARROW_RIGHTBOTTOM;
}

bool GrowsUp(int arrow)
{
    return arrow == FQARROW_BOTTOMLEFT || arrow == FQARROW_BOTTOMRIGHT || arrow == FQARROW_LEFTBOTTOM ||
           arrow == FQARROW_RIGHTBOTTOM;
}

RECT Place(LONG left, LONG top, SIZE size)
{
    return RECT{left, top, left + size.cx, top + size.cy};
}

} // namespace

CFqBubbleTip::CFqBubbleTip()
    : m_iconRect{0, 0, 0, 0}, m_titleRect{0, 0, 0, 0}, m_textRect{0, 0, 0, 0}, m_delayDestroy(FALSE),
      m_autoDestroy(0), m_neverDestroy(FALSE), m_arrow(FQARROW_TOPLEFT), m_anchor{0, 0}, m_currentBorder{0, 0, 0, 0},
      m_target{0, 0}, m_layoutPending(false)
{
    for (Background &b : m_backgrounds) {
        b.anchor = {0, 0};
        b.border = {0, 0, 0, 0};
    }
    // Timer ticks and the close button's command come back to this object through these two sinks,
    // so both exist before any attribute can start a timer or add the button.
    m_timerSink.Create(this, &CFqBubbleTip::OnTimer);
    m_closeSink.Create(this)->Bind(&CFqBubbleTip::OnCloseCommand);
}

CFqBubbleTip::~CFqBubbleTip()
{
    FqLayoutTimers().Erase(m_timerSink, 0);
    m_timerSink.Clear();
    m_closeSink.Reset();
    for (Background &b : m_backgrounds)
        b.image = nullptr;
    m_icon = nullptr;
    m_title = nullptr;
    m_text = nullptr;
    m_closeButton = nullptr;
    m_content = nullptr;
}

// Ignores case. A null or unknown name gives -1, which SetArrowPosition turns into E_INVALIDARG.
int CFqBubbleTip::ArrowFromName(LPCWSTR name)
{
    for (int i = 0; i < FQARROW_COUNT; ++i)
        if (name && ::lstrcmpiW(name, kArrowNames[i]) == 0)
            return i;
    return -1;
}

// ---- attaching and attributes

HRESULT CFqBubbleTip::AttachTo(IFqElement *host, IJvData *metadata)
{
    HRESULT hr = CFqFloatingWnd::AttachTo(host, metadata);
    if (FAILED(hr))
        return hr;
    put_ncHitTest(kHitClient);
    put_fixSize(TRUE);
    put_toolWindow(TRUE);
    CJvBSTR config(L"BubbleTip");
    if (FAILED(put_config(config)))
        return E_FAIL;
    // Gives the tip the background of m_arrow, which is FQARROW_TOPLEFT until SetArrowPosition or
    // PickArrowByScreen changes it.
    ApplyArrow(m_arrow);
    return hr;
}

HRESULT CFqBubbleTip::Uninit()
{
    // Both timers are stopped before the base class shuts down, so that neither calls DestroySelf
    // on a tip that is already going.
    FqLayoutTimers().Erase(m_timerSink, FQBUBBLE_TIMER_DELAY);
    FqLayoutTimers().Erase(m_timerSink, FQBUBBLE_TIMER_AUTO);
    // Takes the listener off the close button and detaches it while the tip is still in working
    // order.
    put_ShowCloseButton(FALSE);
    return CFqFloatingWnd::Uninit();
}

HRESULT CFqBubbleTip::ParseAttributes(IJvData *node)
{
    HRESULT hr = CFqFloatingWnd::ParseAttributes(node);
    if (!node)
        return hr;
    FqAttributeReader read(node);
    read.Text(L"icon", [this](BSTR v) { put_icon(v); });
    read.Text(L"title", [this](BSTR v) { put_title(v); });
    read.Color(L"titleColor", [this](DWORD v) { put_titleColor(v); });
    read.Font(L"titleFont", [this](IFqFont *v) { put_titleFont(v); });
    read.Text(L"text", [this](BSTR v) { put_text(v); });
    read.Color(L"textColor", [this](DWORD v) { put_textColor(v); });
    read.Font(L"textFont", [this](IFqFont *v) { put_textFont(v); });
    read.Bool(L"ShowCloseButton", [this](BOOL v) { put_ShowCloseButton(v); });
    read.Bool(L"delayDestroy", [this](BOOL v) { put_delayDestroy(v); });
    read.UInt(L"autoDestroy", [this](unsigned int v) { SetAutoDestroyTime(v); });
    read.Bool(L"NeverDestroy", [this](BOOL v) { put_NeverDestroy(v); });
    for (const auto &attr : kBackgroundAttributes) {
        // Each direction has three attributes made from its suffix: TL gives backgroundTL,
        // backgroundTLAnchor and backgroundTLBorder.
        CJvStringW name(L"background");
        name += attr.suffix;
        CJvStringW anchor(name), border(name);
        anchor += L"Anchor";
        border += L"Border";
        read.Draw(name, [&](IFqDraw *v) { put_arrowBackground(attr.arrow, v); });
        read.Point(anchor, [&](POINT v) { put_arrowAnchor(attr.arrow, v.x, v.y); });
        read.Rect(border, [&](RECT r) { put_arrowBorder(attr.arrow, r.left, r.top, r.right, r.bottom); });
    }
    return hr;
}

// ---- parts

IFqFontString *CFqBubbleTip::EnsureText(atl::CComPtr<IFqFontString> &part, int lineSpace)
{
    // Made at first use, so colour and font may be set before the text and land on the same
    // object. lineSpace counts only at creation, and the result is null if creation fails.
    if (!part) {
        part = NewObject<IFqFontString>(IID_IFqFontString);
        if (part && lineSpace)
            part->put_lineSpace(lineSpace);
    }
    return part;
}

HRESULT CFqBubbleTip::put_icon(BSTR path)
{
    if (!path)
        return E_INVALIDARG;
    if (!m_icon)
        m_icon = NewObject<IFqTexture>(IID_IFqTexture);
    if (!m_icon || FAILED(m_icon->put_file(path)))
        return E_FAIL;
    // The layout itself waits for the next show, paint or lock message, so several setters in a
    // row cost one layout.
    m_layoutPending = true;
    return S_OK;
}

HRESULT CFqBubbleTip::put_title(BSTR text)
{
    if (!text)
        return E_INVALIDARG;
    IFqFontString *title = EnsureText(m_title, 0);
    if (!title || FAILED(title->put_format(kTitleFormat)) || FAILED(title->put_text(text)))
        return E_FAIL;
    m_layoutPending = true;
    return S_OK;
}

HRESULT CFqBubbleTip::put_titleColor(DWORD argb)
{
    IFqFontString *title = EnsureText(m_title, 0);
    return title ? title->put_color(argb) : E_FAIL;
}

HRESULT CFqBubbleTip::put_titleFont(IFqFont *font)
{
    if (!font)
        return E_INVALIDARG;
    IFqFontString *title = EnsureText(m_title, 0);
    return title ? title->put_font(font) : E_FAIL;
}

HRESULT CFqBubbleTip::put_text(BSTR text)
{
    if (!text)
        return E_INVALIDARG;
    IFqFontString *body = EnsureText(m_text, kTextLineSpace);
    if (!body || FAILED(body->put_format(kTextFormat)) || FAILED(body->put_text(text)))
        return E_FAIL;
    m_layoutPending = true;
    return S_OK;
}

HRESULT CFqBubbleTip::put_textColor(DWORD argb)
{
    IFqFontString *body = EnsureText(m_text, kTextLineSpace);
    return body ? body->put_color(argb) : E_FAIL;
}

HRESULT CFqBubbleTip::put_textFont(IFqFont *font)
{
    if (!font)
        return E_INVALIDARG;
    IFqFontString *body = EnsureText(m_text, kTextLineSpace);
    return body ? body->put_font(font) : E_FAIL;
}

HRESULT CFqBubbleTip::put_delayDestroy(BOOL value)
{
    m_delayDestroy = value;
    return S_OK;
}

HRESULT CFqBubbleTip::SetAutoDestroyTime(UINT milliseconds)
{
    m_autoDestroy = milliseconds;
    FqLayoutTimers().SetInterval(milliseconds, m_timerSink, FQBUBBLE_TIMER_AUTO);
    return S_OK;
}

HRESULT CFqBubbleTip::put_NeverDestroy(BOOL value)
{
    // Holds back destruction by a mouse press, the delay timer, hiding through ShowFloating and
    // the input hook. The close button and the auto timer do not look at it.
    m_neverDestroy = value;
    return S_OK;
}

HRESULT CFqBubbleTip::put_arrowBackground(int arrow, IUnknown *image)
{
    if (arrow < 0 || arrow >= FQARROW_COUNT || !image)
        return E_INVALIDARG;
    atl::CComPtr<IFqTexture> texture = QueryAs<IFqTexture>(image, IID_IFqTexture);
    if (!texture)
        return E_FAIL;
    m_backgrounds[arrow].image = texture;
    return S_OK;
}

HRESULT CFqBubbleTip::put_arrowAnchor(int arrow, int x, int y)
{
    if (arrow < 0 || arrow >= FQARROW_COUNT)
        return E_INVALIDARG;
    m_backgrounds[arrow].anchor = {x, y};
    return S_OK;
}

HRESULT CFqBubbleTip::put_arrowBorder(int arrow, int left, int top, int right, int bottom)
{
    if (arrow < 0 || arrow >= FQARROW_COUNT)
        return E_INVALIDARG;
    m_backgrounds[arrow].border = {left, top, right, bottom};
    return S_OK;
}

HRESULT CFqBubbleTip::SetArrowPosition(BSTR name)
{
    const int arrow = ArrowFromName(name);
    if (arrow < 0)
        return E_INVALIDARG;
    return ApplyArrow(arrow);
}

HRESULT CFqBubbleTip::SetArrowPoint(int x, int y)
{
    // Read by PlaceWindow, so a tip already on screen stays where it is until it is placed again.
    m_target = {x, y};
    return S_OK;
}

HRESULT CFqBubbleTip::put_ShowCloseButton(BOOL value)
{
    // Each branch also tests whether the button exists, so repeating the same value does nothing
    // and the listener is not added twice.
    if (value && !m_closeButton) {
        m_closeButton = NewObject<IFqButton>(IID_IFqButton);
        if (!m_closeButton)
            return E_FAIL;
        m_closeButton->AttachTo(GetSelfElement(), nullptr);
        CJvBSTR config(L"BubbleTip_closebutton");
        m_closeButton->put_config(config);
        if (auto events = QueryAs<IFqEventSupporter>(m_closeButton, IID_IFqEventSupporter))
            events->AddEventListener(FQEVT_COMMAND, m_closeSink.Get());
    } else if (!value && m_closeButton) {
        // The member is cleared first, so IsCloseButton and the layout no longer see the button
        // while it is taken apart; the local reference keeps it alive through Detach.
        atl::CComPtr<IFqButton> button = m_closeButton;
        m_closeButton = nullptr;
        if (auto events = QueryAs<IFqEventSupporter>(button, IID_IFqEventSupporter))
            events->DelEventListener(FQEVT_COMMAND, m_closeSink.Get());
        button->Detach();
    }
    return S_OK;
}

HRESULT CFqBubbleTip::SetContent(IFqElement *content)
{
    if (!content)
        return E_INVALIDARG;
    atl::CComPtr<IFqFrame> frame = FrameOf(content);
    // Content can be set once: a second call fails, even with the same element.
    if (m_content || !frame)
        return E_FAIL;
    if (FAILED(InsertChild(frame, nullptr)))
        return E_FAIL;
    m_content = frame;
    m_layoutPending = true;
    return S_OK;
}

// ---- arrow, size and layout

HRESULT CFqBubbleTip::ApplyArrow(int arrow)
{
    if (arrow < 0 || arrow >= FQARROW_COUNT)
        return E_INVALIDARG;
    const Background &b = m_backgrounds[arrow];
    atl::CComPtr<IFqDraw> draw = QueryAs<IFqDraw>(b.image, IID_IFqDraw);
    if (IFqFrame *self = GetSelfFrame())
        self->put_background(draw);
    else
        CFqFrame::put_background(draw);
    // Copies that PlaceWindow and LayoutChildren work with. A later put_arrowAnchor or
    // put_arrowBorder for the arrow in use does not reach them until ApplyArrow runs again.
    m_anchor = b.anchor;
    m_currentBorder = b.border;
    m_arrow = arrow;
    return S_OK;
}

// Adds up the room the parts need, m_border included; PlaceWindow accounts for the picture's own
// border. With an icon of 32 by 32, a title of 100 by 16 and a text of 200 by 40, the width is
// max(32 + 100 + 7, 200) = 200 and the height max(40 + 16 + 7, 40 + 32 + 7) = 79, before m_border.
// As a side effect it lets go of an icon, title or text that measures empty, so later layout and
// painting skip it.
SIZE CFqBubbleTip::ContentSize()
{
    SIZE icon = Measure(m_icon), title = Measure(m_title), text = Measure(m_text, kTextWrap);
    SIZE button = Measure(m_closeButton), content = Measure(m_content);
    // A part that measures empty counts as absent.
    if (m_icon && (!icon.cx || !icon.cy))
        m_icon = nullptr;
    if (m_title && (!title.cx || !title.cy))
        m_title = nullptr;
    if (m_text && (!text.cx || !text.cy))
        m_text = nullptr;
    // Unlike the icon and the texts, an empty button or content is kept and just not counted, so
    // it can gain a size later.
    const bool hasButton = m_closeButton && button.cx && button.cy;
    const bool hasContent = m_content && content.cx && content.cy;
    const bool i = m_icon, t = m_title, x = m_text;
    SIZE core = {0, 0};
    if (i && t && x)
        core = {std::max<LONG>(icon.cx + title.cx + kGap, text.cx),
                std::max<LONG>(text.cy + title.cy + kGap, text.cy + icon.cy + kGap)};
    else if (t && x)
        core = {std::max(title.cx, text.cx), text.cy + title.cy + kGap};
    else if (i && x)
        core = {text.cx + icon.cx + kGap, std::max(icon.cy, text.cy)};
    else if (i && t)
        core = {title.cx + icon.cx + kGap, std::max(icon.cy, title.cy)};
    else if (x)
        core = text;
    else if (t)
        core = title;
    else if (i)
        core = icon;
    core.cx += m_border.left + m_border.right;
    core.cy += m_border.top + m_border.bottom;
    // Extra width for the button is added only without a title, the same case in which
    // LayoutChildren moves the right edge of the area; the two tests have to stay in step.
    if (hasButton && !t)
        core.cx += button.cx + kGap;
    if (hasContent)
        core.cy += content.cy + kGap;
    return core;
}

void CFqBubbleTip::PlaceWindow()
{
    const Background &b = m_backgrounds[m_arrow];
    // Without a picture there is no base size to grow from, so the window keeps its present
    // rectangle.
    if (!b.image)
        return;
    SIZE image = Measure(b.image);
    // A picture that reports no size is treated as 70 by 50, which keeps the sums below
    // meaningful.
    if (!image.cx || !image.cy)
        image = kImageFallback;
    RECT r = {0, 0, image.cx, image.cy};
    const SIZE content = ContentSize();
    const LONG innerW = image.cx - m_currentBorder.left - m_currentBorder.right;
    const LONG innerH = image.cy - m_currentBorder.top - m_currentBorder.bottom;
    // Only what exceeds the picture's inner area is added, on the side away from the arrow. A
    // picture 100 wide with borders of 10 and 10 leaves 80, so content 120 wide adds 40: the left
    // edge goes to -40 for a right-hand arrow, or the right edge to 140 otherwise.
    if (content.cx > innerW) {
        if (GrowsLeft(m_arrow))
            r.left -= content.cx - innerW;
        else
            r.right += content.cx - innerW;
    }
    if (content.cy > innerH) {
        if (GrowsUp(m_arrow))
            r.top -= content.cy - innerH;
        else
            r.bottom += content.cy - innerH;
    }
    // The anchor is measured in the unstretched picture, whose origin is still 0, 0 here however
    // the edges have moved. Target (500, 300) with anchor (20, 5) shifts the window by (480, 295),
    // which puts the anchor exactly on the target.
    OffsetRect(&r, m_target.x - m_anchor.x, m_target.y - m_anchor.y);
    put_rect(r);
}

void CFqBubbleTip::LayoutChildren()
{
    // While locked nothing moves; the flag lets the lock or paint message catch up later.
    if (CheckLocked()) {
        m_layoutPending = true;
        return;
    }
    m_layoutPending = false;
    RECT area = GetClientRect();
    area = {area.left + m_border.left + m_currentBorder.left, area.top + m_border.top + m_currentBorder.top,
            area.right - m_border.right - m_currentBorder.right,
            area.bottom - m_border.bottom - m_currentBorder.bottom};
    // A window with no room inside its borders, such as one not yet placed, keeps the earlier part
    // rectangles.
    if (IsRectEmpty(&area))
        return;
    if (m_closeButton) {
        const SIZE size = Measure(m_closeButton);
        const RECT place = Place(area.right - size.cx, area.top + kCloseButtonDrop, size);
        m_closeButton->put_rect(place);
        if (!m_title)
            area.right = place.left - kGap;
    }
    const SIZE icon = Measure(m_icon), title = Measure(m_title);
    m_iconRect = m_icon ? Place(area.left, area.top, icon) : RECT{area.left, area.top, area.left, area.top};
    if (m_title)
        m_titleRect = m_icon ? Place(m_iconRect.right + kGap, m_iconRect.top, title) : Place(area.left, area.top, title);
    if (m_text) {
        LONG left = area.left, top = area.top;
        int wrap = kTextWrap;
        if (m_icon && m_title) {
            top = std::max(m_iconRect.bottom, m_titleRect.bottom) + kGap;
            left = m_iconRect.left;
            // Text below an icon and title may use their joint width: 32 + 250 + 7 = 289 replaces
            // the usual 220, while a narrower pair leaves it at 220.
            wrap = std::max<int>(kTextWrap, icon.cx + title.cx + kGap);
        } else if (m_icon) {
            left = m_iconRect.right + kGap;
            top = m_iconRect.top;
        } else if (m_title) {
            left = m_titleRect.left;
            top = m_titleRect.bottom + kGap;
            wrap = std::max<int>(kTextWrap, title.cx);
        }
        m_textRect = Place(left, top, Measure(m_text, wrap));
    }
    if (m_content) {
        // Content goes to the bottom right corner of the area, which ends left of the close button
        // when there is no title.
        const SIZE size = Measure(m_content);
        m_content->put_rect(RECT{area.right - size.cx, area.bottom - size.cy, area.right, area.bottom});
    }
    if (m_icon) {
        // The icon was aligned to the top so that title and text could be placed from it; only now
        // is it moved to the middle of the title, or of the text if there is no title. An icon 32
        // high at top 10 beside a title from 10 to 26 has centre 18, so it shifts by 18 - 16 - 10
        // = -8 and starts at 2. Doing this earlier would shift the text as well.
        LONG centre = m_iconRect.top + icon.cy / 2;
        if (m_title)
            centre = (m_titleRect.top + m_titleRect.bottom) / 2;
        else if (m_text)
            centre = m_textRect.top + Measure(m_text).cy / 2;
        OffsetRect(&m_iconRect, 0, centre - icon.cy / 2 - m_iconRect.top);
    }
}

// Tests the left edge, then the right, then top and bottom, so a window touching both sides counts
// as left. On 1920 by 1080, a window with left 10, top 600 and bottom 700 misses both corners, and
// as 600 >= 540 it gets FQARROW_LEFTBOTTOM. Away from all edges the current arrow stays.
int CFqBubbleTip::ArrowByScreenEdges(RECT w, SIZE screen, int current)
{
    const LONG W = screen.cx, H = screen.cy;
    if (w.left <= kEdge) {
        if (w.top <= kEdge)
            return FQARROW_TOPLEFT;
        if (w.bottom > H - kEdgeFar)
            return FQARROW_BOTTOMLEFT;
        return w.top >= H / 2 ? FQARROW_LEFTBOTTOM : FQARROW_LEFTTOP;
    }
    if (w.right > W - kEdgeFar) {
        if (w.top <= kEdge)
            return FQARROW_TOPRIGHT;
        if (w.bottom > H - kEdgeFar)
            return FQARROW_BOTTOMRIGHT;
        return w.top >= H / 2 ? FQARROW_RIGHTBOTTOM : FQARROW_RIGHTTOP;
    }
    if (w.top <= kEdge)
        return w.left >= W / 2 ? FQARROW_TOPRIGHT : FQARROW_TOPLEFT;
    if (w.bottom > H - kEdgeFar)
        return w.left >= W / 2 ? FQARROW_BOTTOMRIGHT : FQARROW_BOTTOMLEFT;
    return current;
}

void CFqBubbleTip::PickArrowByScreen()
{
    RECT window = GetRectInternal();
    const SIZE screen = {::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    const int arrow = ArrowByScreenEdges(window, screen, m_arrow);
    // The choice is made once per show: the place that results from the new arrow is not tested
    // again, so two arrows cannot keep replacing each other.
    if (arrow == m_arrow || FAILED(ApplyArrow(arrow)))
        return;
    put_rect(RECT{0, 0, 0, 0});
    PlaceWindow();
    LayoutChildren();
}

// ---- showing, input and destruction

HRESULT CFqBubbleTip::SetShowState(UINT command)
{
    // Names the base version, so SW_HIDE hides even a tip marked NeverDestroy, which this class's
    // own ShowFloating would leave up.
    if (command == SW_HIDE)
        return CFqFloatingWnd::ShowFloating(FALSE, FALSE);
    // The order matters: the layout needs the client area that placing sets, and the arrow choice
    // needs the window's position on screen.
    PlaceWindow();
    LayoutChildren();
    PickArrowByScreen();
    return CFqFloatingWnd::ShowFloating(TRUE, FALSE);
}

HRESULT CFqBubbleTip::ShowFloating(BOOL show, BOOL force)
{
    // Reports success although the tip stays visible, so the caller cannot tell the refusal from
    // the result.
    if (!show && m_neverDestroy)
        return S_OK;
    return CFqFloatingWnd::ShowFloating(show, force);
}

void CFqBubbleTip::HookInput()
{
    if (!m_neverDestroy)
        CFqFloatingWnd::HookInput();
}

void CFqBubbleTip::UnhookInput()
{
    // Not tied to m_neverDestroy, since the flag may have been set after the hook was installed.
    CFqFloatingWnd::UnhookInput();
}

HRESULT CFqBubbleTip::put_topmost(BOOL value)
{
    HRESULT hr = CFqFloatingWnd::put_topmost(value);
    if (HWND hwnd = GetLiveHwnd())
        ::SetForegroundWindow(hwnd);
    return hr;
}

// Compares object identity rather than pointers, because one object can hand out different
// addresses for its IFqFrame and IFqButton interfaces.
bool CFqBubbleTip::IsCloseButton(IFqFrame *frame)
{
    return m_closeButton && frame && atl::IsSameObject(frame, m_closeButton);
}

void CFqBubbleTip::DestroySelf()
{
    BOOL valid = FALSE;
    // Several paths lead here, among them a press, the close button and two timers, so a tip that
    // is no longer valid is left alone.
    if (FAILED(IsValid(&valid)) || !valid)
        return;
    // Detach may drop the last outside reference; this one keeps the tip alive until the method is
    // done.
    atl::CComPtr<IFqFrame> keep = GetSelfFrame();
    if (keep)
        keep->Detach();
}

HRESULT CFqBubbleTip::OnCloseCommand(int, IFqEventSupporter *, IJvData *)
{
    DestroySelf();
    return S_OK;
}

void CFqBubbleTip::OnTimer(UINT timerId)
{
    if (timerId == FQBUBBLE_TIMER_DELAY) {
        // Erased before DestroySelf, so no further tick arrives for a tip on its way out. The
        // delay timer also cancels the auto timer, as one ending is enough; other timer ids fall
        // through to the return below.
        FqLayoutTimers().Erase(m_timerSink, FQBUBBLE_TIMER_DELAY);
        FqLayoutTimers().Erase(m_timerSink, FQBUBBLE_TIMER_AUTO);
    } else if (timerId == FQBUBBLE_TIMER_AUTO) {
        FqLayoutTimers().Erase(m_timerSink, FQBUBBLE_TIMER_AUTO);
    } else {
        return;
    }
    DestroySelf();
}

HRESULT CFqBubbleTip::HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                                     BOOL *continueRoute)
{
    if (!record)
        return CFqFloatingWnd::HandleFrameMsg(target, record, handled, result, continueRoute);
    const bool self = atl::IsSameObject(target, GetSelfFrame());
    // The tip may go while it handles the message.
    atl::CComPtr<IFqFrame> keep = GetSelfFrame();
    switch (record->dwMsgId) {
    case FQMSG_LBUTTONDOWN:
        // On the tip itself or on any child, as the press bubbles up.
        if (!IsCloseButton(target))
            FireEvent(FQEVT_BUBBLETIPCLICK, nullptr);
        // Without either flag a press ends the tip at once, and the base handler is skipped
        // because the tip has been detached. With m_delayDestroy set, the button release starts
        // the 100 ms timer instead.
        if (!m_neverDestroy && !m_delayDestroy) {
            DestroySelf();
            return S_OK;
        }
        break;
    case FQMSG_LBUTTONUP:
        if (m_delayDestroy && !m_neverDestroy)
            FqLayoutTimers().SetInterval(kDelayDestroyMs, m_timerSink, FQBUBBLE_TIMER_DELAY);
        break;
    // For the close button the event is fired on the completed click; the press handler leaves it
    // out, so one click does not report twice.
    case FQMSG_LCLICK:
        if (IsCloseButton(target))
            FireEvent(FQEVT_BUBBLETIPCLICK, nullptr);
        break;
    case FQMSG_PAINT:
        if (self) {
            // If the tip is still locked, it is painted with the rectangles of the last layout and
            // the flag stays set.
            if (m_layoutPending && !CheckLocked())
                LayoutChildren();
            const UINT_PTR canvas = reinterpret_cast<UINT_PTR>(reinterpret_cast<tagPaintArg *>(record)->hCanvas);
            if (m_title)
                m_title->Draw(canvas, &m_titleRect);
            if (m_text)
                m_text->Draw(canvas, &m_textRect);
            if (m_icon)
                m_icon->Draw(canvas, &m_iconRect);
        }
        break;
    case FQMSG_LOCK:
        // Carries out a layout put off during the lock, once CheckLocked no longer reports one.
        if (self && m_layoutPending && !CheckLocked())
            LayoutChildren();
        break;
    case FQMSG_NCHITTEST:
        // Makes the whole tip count as client area. Messages for child frames, or without both
        // output pointers, go on to the base class.
        if (self && handled && result) {
            *handled = TRUE;
            *result = kHitClient;
            return S_OK;
        }
        break;
    default:
        break;
    }
    return CFqFloatingWnd::HandleFrameMsg(target, record, handled, result, continueRoute);
}
