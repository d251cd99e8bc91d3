/*
 * Shows a floating tip while the pointer rests on a watched target. Mouse moves on the target
 * compute a hot rectangle in screen coordinates and call Popup, which starts the delay timer or
 * shows the tip at once. When the delay ends and the pointer is still in that rectangle, Show fits
 * the window to its children, places it near the pointer and starts a poll timer. The poll hides
 * the tip once the pointer has left both the tip and the hot rectangle; releasing the left button
 * on the tip hides it too.
 */
#include "CFqRichToolTip.h"

#include <algorithm>

#include "elements/kit/FqAttributeReader.h"
#include "elements/kit/FqPropertyKit.h"
#include "fq/FqFrameMsg.h"
#include "fq/FqObjectApi.h"
#include "FqDraw.h"

namespace {

const UINT kDefaultShowTime = 1000;
const UINT kDefaultInitialTime = 500;
const POINT kDefaultOffset = {0, 21};
const RECT kTipBorder = {0, 0, 2, 2};
const DWORD kTipFrameColor = 0xFF000000;
const DWORD kTipFillColor = 0xFFFEFEE1;
const int kSolidFill = 0;
const int kMinimumContent = 2; // content this small (or none) shows no tooltip

bool CursorIn(const RECT &rect)
{
    POINT cursor = {0, 0};
    ::GetCursorPos(&cursor);
    return ::PtInRect(&rect, cursor) != FALSE;
}

// A black frame around a pale yellow fill.
atl::CComPtr<IFqDraw> TipBackground()
{
    atl::CComPtr<IFqShape> shape;
    atl::CComPtr<IFqBrush> fill;
    if (FAILED(Util::Fq::CreateObject(IID_IFqShape, shape)) || !shape ||
        FAILED(Util::Fq::CreateObject(IID_IFqBrush, fill)) || !fill)
        return nullptr;
    shape->put_clrBorder(kTipFrameColor);
    fill->put_clrFrom(kTipFillColor);
    fill->put_drawType(kSolidFill);
    shape->put_fill(fill);
    return atl::CComQIPtr<IFqDraw>(shape.p);
}

} // namespace

CFqRichToolTip::CFqRichToolTip()
    : m_showTime(kDefaultShowTime), m_initialTime(kDefaultInitialTime), m_autoSize(TRUE), m_toolRect{0, 0, 0, 0},
      m_hotRect{0, 0, 0, 0}, m_offset(kDefaultOffset), m_hooks(this)
{
    m_timer.Create(this, &CFqRichToolTip::OnTimer);
}

// Clearing the sink cuts its link to this object, so a tick that comes later finds nothing to
// call.
CFqRichToolTip::~CFqRichToolTip() { m_timer.Clear(); }

HRESULT CFqRichToolTip::AttachTo(IFqElement *host, IJvData *metadata)
{
    put_hidden(TRUE); // shown only by its own delay
    HRESULT hr = CFqFloatingWnd::AttachTo(host, metadata);
    put_topmost(TRUE);
    put_fixSize(TRUE);
    put_fixPosition(TRUE);
    put_toolWindow(TRUE);
    put_border(kTipBorder.left, kTipBorder.top, kTipBorder.right, kTipBorder.bottom);
    put_colorizeBackground(FALSE);
    if (atl::CComPtr<IFqDraw> background = TipBackground())
        put_background(background);
    return hr;
}

HRESULT CFqRichToolTip::Uninit()
{
    // Timers and hooks go before the base teardown, so neither can call into a tip that is half
    // closed.
    FqLayoutTimers().Erase(m_timer, 0);
    m_timer.Clear(); // a late tick does nothing
    m_hooks.UnhookAll();
    m_target = nullptr;
    m_children.clear();
    return CFqFloatingWnd::Uninit();
}

HRESULT CFqRichToolTip::ParseAttributes(IJvData *node)
{
    if (!node)
        return S_FALSE;
    CFqFloatingWnd::ParseAttributes(node);
    FqAttributeReader read(node);
    read.UInt(L"initialTime", m_initialTime);
    read.UInt(L"showTime", m_showTime);
    read.Point(L"offset", m_offset);
    return S_OK;
}

// Frames are also kept in this class's own list, which Show measures; elements that are no frames
// go to the base only.
HRESULT CFqRichToolTip::AddAttached(IFqElement *element, IJvData *attachParam)
{
    atl::CComQIPtr<IFqFrame> frame(element);
    if (frame && std::find(m_children.begin(), m_children.end(), frame) == m_children.end())
        m_children.push_back(frame);
    return CFqFloatingWnd::AddAttached(element, attachParam);
}

void CFqRichToolTip::Forget(IFqFrame *child)
{
    // Compared by object identity, because the same child may arrive through a different interface
    // pointer.
    auto found = std::find_if(m_children.begin(), m_children.end(),
                              [&](const atl::CComPtr<IFqFrame> &c) { return atl::IsSameObject(c, child); });
    if (found != m_children.end())
        m_children.erase(found);
}

HRESULT CFqRichToolTip::RemoveAttached(IFqElement *element)
{
    atl::CComQIPtr<IFqFrame> frame(element);
    Forget(frame);
    return CFqFloatingWnd::RemoveAttached(element);
}

HRESULT CFqRichToolTip::RemoveChild(IFqFrame *child)
{
    Forget(child);
    return CFqFloatingWnd::RemoveChild(child);
}

FQ_FIELD_PROPERTY(CFqRichToolTip, initialTime, UINT, m_initialTime)
FQ_FIELD_PROPERTY(CFqRichToolTip, showTime, UINT, m_showTime)
FQ_FIELD_PROPERTY(CFqRichToolTip, autoSize, BOOL, m_autoSize)

HRESULT CFqRichToolTip::get_offset(int *x, int *y) { return FqGetPair(m_offset, x, y); }

HRESULT CFqRichToolTip::put_offset(int x, int y)
{
    m_offset = POINT{x, y};
    return S_OK;
}

HRESULT CFqRichToolTip::get_toolRect(RECT *rect) { return FqGetValue(m_toolRect, rect); }

HRESULT CFqRichToolTip::put_toolRect(int left, int top, int right, int bottom)
{
    m_toolRect = RECT{left, top, right, bottom};
    return S_OK;
}

// A new target replaces the old one in the hook map: the earlier target is no longer watched.
HRESULT CFqRichToolTip::put_target(IFqFrame *frame)
{
    // Setting the same target again returns early, so its move handler is not added twice.
    if (atl::IsSameObject(frame, m_target))
        return S_OK;
    m_target = frame;
    if (frame) {
        m_hooks.HookFrame(frame);
        m_hooks.AddHandler(frame, FQMSG_MOUSEMOVE, &CFqRichToolTip::OnTargetMouseMove);
    } else {
        m_hooks.UnhookAll();
    }
    return S_OK;
}

HRESULT CFqRichToolTip::get_target(IFqFrame **frame)
{
    if (frame && m_target)
        m_target.CopyTo(frame);
    return S_OK;
}

bool CFqRichToolTip::CursorInHotRect() const { return CursorIn(m_hotRect); }

HRESULT CFqRichToolTip::OnTargetMouseMove(tagBaseArg *, BOOL *, LRESULT *, BOOL *)
{
    if (!m_target)
        return S_OK;
    RECT target = {0, 0, 0, 0};
    m_target->GetScreenRect(&target);
    // A tool rectangle without width means the whole target. Otherwise it is relative to the
    // target's top left corner: a target at 100,200 with the tool rectangle 10,5,60,25 gives the
    // hot rectangle 110,205,160,225.
    if (m_toolRect.right - m_toolRect.left < 1)
        m_hotRect = target;
    else
        m_hotRect = RECT{target.left + m_toolRect.left, target.top + m_toolRect.top, target.left + m_toolRect.right,
                         target.top + m_toolRect.bottom};
    if (CursorInHotRect())
        Popup();
    return S_OK;
}

HRESULT CFqRichToolTip::Popup()
{
    // Moves over the target keep arriving while the tip is up, and they must not start the delay
    // again.
    BOOL visible = FALSE;
    if (SUCCEEDED(IsVisible(&visible)) && visible)
        return S_OK;
    if (m_initialTime > 0)
        FqLayoutTimers().SetInterval(m_initialTime, m_timer, kDelayTimer);
    else
        Show(TRUE);
    return S_OK;
}

void CFqRichToolTip::OnTimer(UINT id)
{
    atl::CComPtr<IFqFrame> keep(GetSelfFrame());
    // The timer repeats, so it is erased on its first tick to act once. If the pointer left in the
    // meantime nothing is shown, and a later move over the target starts a new delay.
    if (id == kDelayTimer) {
        FqLayoutTimers().Erase(m_timer, kDelayTimer);
        if (CursorInHotRect())
            Show(TRUE);
    } else if (id == kPollTimer) {
        RECT own = {0, 0, 0, 0};
        GetScreenRect(&own);
        // The tip's own rectangle counts as well, so the pointer can move onto the tip without
        // closing it.
        if (!CursorIn(own) && !CursorInHotRect()) {
            FqLayoutTimers().Erase(m_timer, kPollTimer);
            Show(FALSE);
        }
    }
}

void CFqRichToolTip::Show(BOOL show)
{
    // The size is the farthest right and bottom edge of the children, margins included, plus the
    // border. Children ending at 120 with margin 5 and at 90 with margin 10 give a width of 125,
    // and the border of 0 and 2 makes it 127.
    if (m_autoSize) {
        int width = 0, height = 0;
        for (IFqFrame *child : std::vector<atl::CComPtr<IFqFrame>>(m_children.begin(), m_children.end())) {
            RECT rect = {0, 0, 0, 0}, margin = {0, 0, 0, 0};
            child->get_rect(&rect);
            child->get_margin(&margin);
            width = rect.right + margin.right > width ? rect.right + margin.right : width;
            height = rect.bottom + margin.bottom > height ? rect.bottom + margin.bottom : height;
        }
        // Turns a request to show into a hide, so a tip without real content never appears.
        if (width <= kMinimumContent || height <= kMinimumContent)
            show = FALSE;
        int left = 0, top = 0, right = 0, bottom = 0;
        get_border(&left, &top, &right, &bottom);
        put_size(SIZE{width + left + right, height + top + bottom});
    }
    if (show) {
        SIZE size = {0, 0};
        get_size(&size);
        POINT at = {0, 0};
        ::GetCursorPos(&at);
        at.x += m_offset.x;
        at.y += m_offset.y;
        RECT work = {0, 0, 0, 0};
        MONITORINFO info = {sizeof(info)};
        HMONITOR monitor = ::MonitorFromPoint(at, MONITOR_DEFAULTTONEAREST);
        if (monitor && ::GetMonitorInfoW(monitor, &info))
            work = info.rcWork;
        // Pulls the tip back into the monitor's work area. With the pointer at 1900,1060, the
        // default offset, a 200 by 60 tip and a work area of 1920 by 1040, the start 1900,1081
        // becomes 1720,980. Left and top are checked last, so a tip larger than the area keeps its
        // top left corner visible.
        if (at.x + size.cx > work.right)
            at.x = work.right - size.cx;
        if (at.y + size.cy > work.bottom)
            at.y = work.bottom - size.cy;
        if (at.x < work.left)
            at.x = work.left;
        if (at.y < work.top)
            at.y = work.top;
        put_location(at);
        // The show time is the interval between pointer checks, not a limit on how long the tip
        // stays. With 0 no check runs, and the tip does not close by itself when the pointer
        // leaves.
        if (m_showTime > 0)
            FqLayoutTimers().SetInterval(m_showTime, m_timer, kPollTimer);
    }
    ShowFloating(show, FALSE);
}

HRESULT CFqRichToolTip::HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                                       BOOL *continueRoute)
{
    // The target is not compared, so a release on a child hides the tip as well; the message then
    // still takes its normal route.
    if (record && record->dwMsgId == FQMSG_LBUTTONUP) {
        atl::CComPtr<IFqFrame> keep(GetSelfFrame());
        Show(FALSE);
    }
    return CFqFloatingWnd::HandleFrameMsg(target, record, handled, result, continueRoute);
}
