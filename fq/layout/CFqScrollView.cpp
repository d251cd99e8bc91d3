/*
 * Scrolls a content frame that may be larger than the area it shows through, with two optional
 * scroll bars and a corner piece. Children given to the view go into the content frame, whose size
 * follows their right and bottom edges and is raised to fill the visible area. Bar events, the
 * wheel and the page keys end in ScrollBy, which shifts the offset m_x, m_y and moves the content.
 * FullLayout picks the bars to show, places the parts and corrects the offset; RecalcExtent calls
 * it when the children change the content size. Both are put off while the view is locked.
 */
#include "CFqScrollView.h"

#include <algorithm>
#include <cstdlib>

#include "elements/controls/CFqCoControl.h"
#include "fq/FqFrameMsg.h"
#include "elements/kit/FqAttributeReader.h"
#include "fq/FqMetadataApi.h"
#include "fq/FqObjectApi.h"
#include "CFqScrollBar.h"

// The listener the view registers with its bars; the view unbinds it before it goes.
class CFqScrollViewBarSink final : public IFqEventListener {
public:
    // The count starts at 1 for the creator, so the view takes the new sink with Attach and adds
    // no reference.
    explicit CFqScrollViewBarSink(CFqScrollView *owner) : m_ref(1), m_owner(owner) {}
    // A bar can hold its reference longer than the view lives; with the owner cleared, a late
    // event ends in OnEvent without touching the view.
    void Unbind() { m_owner = nullptr; }
    STDMETHOD(QueryInterface)(REFIID riid, void **out) override
    {
        if (!out)
            return E_POINTER;
        // IDispatch is answered although its four methods below return E_NOTIMPL: events arrive
        // through OnEvent alone.
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IFqEventListener) {
            *out = static_cast<IFqEventListener *>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHOD_(ULONG, AddRef)() override { return (ULONG)++m_ref; }
    STDMETHOD_(ULONG, Release)() override
    {
        // The new count is kept in a local because the member is gone after the delete. The count
        // is not interlocked, so references must be taken and dropped on one thread.
        LONG left = --m_ref;
        if (!left)
            delete this;
        return (ULONG)left;
    }
    STDMETHOD(GetTypeInfoCount)(UINT *) override { return E_NOTIMPL; }
    STDMETHOD(GetTypeInfo)(UINT, LCID, ITypeInfo **) override { return E_NOTIMPL; }
    STDMETHOD(GetIDsOfNames)(REFIID, LPOLESTR *, UINT, LCID, DISPID *) override { return E_NOTIMPL; }
    STDMETHOD(Invoke)(DISPID, REFIID, LCID, WORD, DISPPARAMS *, VARIANT *, EXCEPINFO *, UINT *) override
    {
        return E_NOTIMPL;
    }
    STDMETHOD(OnEvent)(int eventId, IFqEventSupporter *sender, IJvData *args) override
    {
        if (m_owner)
            m_owner->OnBarEvent(eventId, sender, args);
        return S_OK;
    }

private:
    // Private, so only the last Release can destroy the sink.
    ~CFqScrollViewBarSink() = default;
    LONG m_ref;
    CFqScrollView *m_owner; // borrowed; cleared by Unbind
};

namespace {
// The range 100 to 200 takes in the bar's moves and size changes and leaves out the pointer events
// of its parts, which start at 201.
const int kBarEventFirst = 100;
const int kBarEventEnd = 200;
const int kShow = SW_SHOW;
const int kHide = SW_HIDE;

} // namespace

CFqScrollView::CFqScrollView()
    : m_scrollLimit(TRUE), m_vertDockLeft(FALSE), m_horzDockTop(FALSE), m_enable{FALSE, FALSE},
      m_hidden{FALSE, FALSE}, m_step{kFqScrollViewStep, kFqScrollViewStep}, m_unitScroll(FALSE),
      m_autoHide{FALSE, FALSE}, m_contentWidth(0), m_contentHeight(0), m_naturalWidth(0), m_naturalHeight(0), m_x(0), m_y(0), m_view{0, 0, 0, 0},
      m_thickness(kFqScrollViewThickness), m_layoutPending(0), m_widthFollows(FALSE), m_heightFollows(FALSE),
      m_contentInserted(false)
{
    m_ncHitTest = HTCLIENT;
    Util::Fq::CreateObject(IID_IFqControl, m_content);
    m_barSink.Attach(new CFqScrollViewBarSink(this));
}

// Uninit unbinds the sink but leaves m_barSink set, so this call works whether or not Uninit ran
// first.
CFqScrollView::~CFqScrollView() { m_barSink->Unbind(); }

// Puts the content frame into the view once. It does nothing until Self() yields a frame, so
// AttachTo, InsertChild and FullLayout each call it and the first that can do the work does it.
void CFqScrollView::EnsureContent()
{
    if (m_contentInserted || !m_content || !Self())
        return;
    // Set before the insertion, so that a layout set off by InsertChild does not insert the
    // content a second time.
    m_contentInserted = true;
    CFqFrame::InsertChild(m_content, nullptr);
}

HRESULT CFqScrollView::AttachTo(IFqElement *host, IJvData *metadata)
{
    HRESULT hr = CFqControl::AttachTo(host, metadata);
    EnsureContent();
    return hr;
}

// Drops the parts before the base class shuts down. Calls that come later find null pointers,
// which is why the methods below test m_content and m_bars before use.
HRESULT CFqScrollView::Uninit()
{
    m_barSink->Unbind();
    m_content.Release();
    m_bars[0].Release();
    m_bars[1].Release();
    m_corner.Release();
    return CFqControl::Uninit();
}

// Tells the view's own four parts from the caller's children. Parts not yet created are skipped,
// so a null frame never matches.
bool CFqScrollView::IsOwnPart(IFqFrame *frame) const
{
    const IFqFrame *parts[] = {m_content.p, m_bars[0].p, m_bars[1].p, m_corner.p};
    for (const IFqFrame *part : parts)
        if (part && part == frame)
            return true;
    return false;
}

// Own parts become direct children of the view; any other frame is handed on to the content frame.
HRESULT CFqScrollView::InsertChild(IFqFrame *child, IJvData *attachParam)
{
    if (!child)
        return E_FAIL;
    if (IsOwnPart(child))
        return CFqFrame::InsertChild(child, attachParam);
    EnsureContent();
    if (!m_content)
        return E_FAIL;
    // A new child can only enlarge the extent, so measuring that child alone is enough. A result
    // other than S_OK leaves the extent as it was.
    HRESULT hr = m_content->InsertChild(child, attachParam);
    if (hr == S_OK)
        RecalcExtent(child);
    return hr;
}

HRESULT CFqScrollView::RemoveChild(IFqFrame *child)
{
    if (!child)
        return S_FALSE;
    if (IsOwnPart(child) || !m_content)
        return CFqFrame::RemoveChild(child);
    // The removed child may have been the one that set the extent, so the remaining children are
    // all measured again.
    HRESULT hr = m_content->RemoveChild(child);
    RecalcExtent(nullptr);
    return hr;
}

HRESULT CFqScrollView::ParseAttributes(IJvData *node)
{
    HRESULT hr = CFqControl::ParseAttributes(node);
    if (!node)
        return hr;
    FqAttributeReader read(node);
    read.Bool(L"scrollLimit", [&](BOOL on) { m_scrollLimit = on; });
    // Enabling creates the bar at once, before its step and config are read below. That order
    // works because put_scrollStep and the config setters store their value and also pass it to a
    // bar that exists.
    read.Bool(L"enableHorz", [&](BOOL on) { put_enableHorz(on); });
    read.Bool(L"enableVert", [&](BOOL on) { put_enableVert(on); });
    read.Bool(L"autoHideHorz", [&](BOOL on) { m_autoHide[FQSV_HORIZONTAL] = on; });
    read.Bool(L"autoHideVert", [&](BOOL on) { m_autoHide[FQSV_VERTICAL] = on; });
    read.Bool(L"vertScrollBarDockLeft", [&](BOOL on) { m_vertDockLeft = on; });
    read.Bool(L"horzScrollBarDockTop", [&](BOOL on) { m_horzDockTop = on; });
    read.Size(L"scrollStep", [&](SIZE step) { put_scrollStep(step.cx, step.cy); });
    read.Bool(L"unitScroll", [&](BOOL on) { m_unitScroll = on; });
    read.Text(L"horzConfig", [&](BSTR name) { put_horzConfig(name); });
    read.Text(L"vertConfig", [&](BSTR name) { put_vertConfig(name); });
    return hr;
}

// ---- bars

void CFqScrollView::CreateBar(int which)
{
    // A bar is made on first enable and then kept: disabling only hides it, and a later enable
    // finds it here.
    if (m_bars[which])
        return;
    atl::CComPtr<IFqScrollBar> bar;
    if (FAILED(Util::Fq::CreateObject(IID_IFqScrollBar, bar)) || !bar)
        return;
    if (CFqControl *impl = FqControlImpl(bar))
        impl->EventSupporter().AddEventListenerRange(kBarEventFirst, kBarEventEnd, m_barSink);
    // Stored before the calls below, because OnBarEvent drops events from a bar it cannot find in
    // m_bars.
    m_bars[which] = bar;
    CFqFrame::InsertChild(bar, nullptr);
    bar->put_type(which == FQSV_VERTICAL ? FQSB_VERTICAL : FQSB_HORIZONTAL);
    // The step and config may have been set before the bar existed, so the stored values are
    // applied now.
    bar->put_scrollStep(m_step[which]);
    if (m_config[which].Length())
        bar->put_config(m_config[which]);
    // The corner fills the square where the two bars meet, so it is needed only once both exist.
    if (m_bars[0] && m_bars[1] && !m_corner) {
        atl::CComPtr<IFqControl> corner;
        if (SUCCEEDED(Util::Fq::CreateObject(IID_IFqControl, corner)) &&
            corner) {
            m_corner = corner;
            CFqFrame::InsertChild(corner, nullptr);
        }
    }
}

// m_hidden is the auto-hide state, kept apart from m_enable so that a bar hidden for lack of need
// can return without being enabled again.
bool CFqScrollView::Shown(int which) const { return m_bars[which] && m_enable[which] && !m_hidden[which]; }

void CFqScrollView::OnBarEvent(int eventId, IFqEventSupporter *sender, IJvData *args)
{
    atl::CComPtr<IFqControl> control;
    if (!sender || FAILED(control.QueryFrom(sender)))
        return;
    // The sender is matched by comparing IFqControl pointers on both sides, since the bars are
    // held as a different interface. An unknown sender is ignored.
    int which = -1;
    for (int i = 0; i < 2; ++i) {
        atl::CComPtr<IFqControl> bar;
        if (m_bars[i])
            bar.QueryFrom(m_bars[i]);
        if (bar && bar == control)
            which = i;
    }
    if (which < 0)
        return;
    const bool h = which == FQSV_HORIZONTAL;
    // ScrollBy subtracts its argument from the offset, so "up" events pass a positive distance and
    // "down" events a negative one.
    auto scroll = [&](int d) { h ? ScrollBy(d, 0) : ScrollBy(0, d); };
    int pos = 0;
    switch (eventId) {
    case FQEVT_SB_LINEUP:
        scroll(m_step[which]);
        break;
    case FQEVT_SB_LINEDOWN:
        scroll(-m_step[which]);
        break;
    case FQEVT_SB_PAGEUP:
        scroll(h ? ViewWidth() : ViewHeight());
        break;
    case FQEVT_SB_PAGEDOWN:
        scroll(-(h ? ViewWidth() : ViewHeight()));
        break;
    case FQEVT_SB_THUMBTRACK:
        // nPos is an absolute position, turned into a distance here: at offset 40 with nPos 100
        // the distance is -60, and ScrollBy makes the offset 40 + 60 = 100.
        if (args && SUCCEEDED(Util::Metadata::Get(args, L"nPos", &pos)))
            scroll((h ? m_x : m_y) - pos);
        break;
    case FQEVT_SB_WIDTHCHANGE:
        if (args && SUCCEEDED(Util::Metadata::Get(args, L"nWidth", &pos))) {
            // One thickness serves both bars, so a width reported by either one changes the room
            // kept for both.
            m_thickness = pos;
            FullLayout();
        }
        break;
    default:
        break;
    }
}

// ---- geometry

void CFqScrollView::UpdateViewRect()
{
    // m_view stays in the coordinates of m_rect. With m_rect from 10 to 310 across and a 16 wide
    // vertical bar on the right, the view runs from 10 to 294.
    m_view = m_rect;
    if (Shown(FQSV_HORIZONTAL)) {
        if (m_horzDockTop)
            m_view.top += m_thickness;
        else
            m_view.bottom -= m_thickness;
    }
    if (Shown(FQSV_VERTICAL)) {
        if (m_vertDockLeft)
            m_view.left += m_thickness;
        else
            m_view.right -= m_thickness;
    }
    // Content that was only stretched to fill the view is stretched anew from the children's
    // extent. With children 100 wide, a view going from 300 to 200 takes the content to 200; if it
    // stayed at 300, the auto-hide test would see an overflow.
    if (m_widthFollows)
        m_contentWidth = std::max(m_naturalWidth, ViewWidth());
    if (m_heightFollows)
        m_contentHeight = std::max(m_naturalHeight, ViewHeight());
    if ((m_widthFollows || m_heightFollows) && m_content)
        m_content->put_size({m_contentWidth, m_contentHeight});
}

// Hides a bar that has nothing to scroll. It only changes the flag and the bar's visibility; the
// room the bar leaves is given to the view by a following UpdateViewRect, so callers must lay out
// again.
void CFqScrollView::AutoHide(int which)
{
    if (!m_enable[which] || !m_autoHide[which] || !m_bars[which] || m_hidden[which])
        return;
    const bool h = which == FQSV_HORIZONTAL;
    int content = h ? m_contentWidth : m_contentHeight, view = h ? ViewWidth() : ViewHeight();
    int pos = h ? m_x : m_y;
    // With the limit on, the offset is kept in range and sizes decide alone. Without it the
    // content can be dragged off either edge, so both its edges must be in view: content 100 at
    // offset -50 ends at 150 and fits a view of 200, but at offset 20 its start is cut off and the
    // bar stays.
    bool fits = m_scrollLimit ? content <= view : (pos <= 0 && content - pos <= view);
    if (fits) {
        m_bars[which]->SetShowState(kHide);
        m_hidden[which] = TRUE;
    }
}

// The exact opposite test of AutoHide, so one state of offset and sizes cannot ask for both. Only
// FullLayout calls it; scrolling alone can hide a bar but not bring one back.
void CFqScrollView::AutoShow(int which)
{
    if (!m_enable[which] || !m_autoHide[which] || !m_bars[which] || !m_hidden[which])
        return;
    const bool h = which == FQSV_HORIZONTAL;
    int content = h ? m_contentWidth : m_contentHeight, view = h ? ViewWidth() : ViewHeight();
    int pos = h ? m_x : m_y;
    bool needed = m_scrollLimit ? content > view : (pos > 0 || content - pos > view);
    if (needed) {
        m_bars[which]->SetShowState(kShow);
        m_hidden[which] = FALSE;
    }
}

void CFqScrollView::PlaceContent()
{
    if (!m_content)
        return;
    // The content's position is relative to the view's own corner, while m_view is not, hence the
    // subtraction of m_rect. With m_rect.left 10, a 16 wide bar docked left and m_x 50, left is 26
    // - 10 - 50 = -34.
    int left = m_view.left - m_rect.left - m_x, top = m_view.top - m_rect.top - m_y;
    m_content->put_rect({left, top, left + m_contentWidth, top + m_contentHeight});
}

// Gives the bar the visible stretch of the content, such as 50 to 250 of 0 to 600 for offset 50
// and a view of 200.
void CFqScrollView::SetBarRange(int which)
{
    if (!Shown(which))
        return;
    if (which == FQSV_HORIZONTAL)
        m_bars[which]->SetVisibleRange(m_x, m_x + ViewWidth(), 0, m_contentWidth, TRUE);
    else
        m_bars[which]->SetVisibleRange(m_y, m_y + ViewHeight(), 0, m_contentHeight, TRUE);
}

void CFqScrollView::ApplyContentExtent()
{
    // When only one direction can scroll, the other is tied to the view: with just the vertical
    // bar enabled and a view 300 wide, children reaching to 400 still give a content width of 300
    // here.
    bool horzOnly = m_bars[0] && m_enable[0] && !(m_bars[1] && m_enable[1]);
    bool vertOnly = m_bars[1] && m_enable[1] && !(m_bars[0] && m_enable[0]);
    // Raised to the view from the children's own extent, so a view that shrinks again gets the
    // children's extent back instead of the larger view it once had.
    int width = vertOnly ? ViewWidth() : m_naturalWidth;
    int height = horzOnly ? ViewHeight() : m_naturalHeight;
    // Noted before the raise below, because afterwards the content is at least as large as the
    // view in any case. UpdateViewRect uses these flags to follow the next change of view size.
    m_widthFollows = width <= ViewWidth();
    m_heightFollows = height <= ViewHeight();
    m_contentWidth = std::max(width, ViewWidth());
    m_contentHeight = std::max(height, ViewHeight());
    if (m_content)
        m_content->put_size({m_contentWidth, m_contentHeight});
}

// Lays out everything in a fixed order: view, bars to show, bar rectangles, offset, content, bar
// ranges. Each step uses the results of those before it.
void CFqScrollView::FullLayout()
{
    if (CheckLocked()) {
        m_layoutPending = 1;
        return;
    }
    EnsureContent();
    // The auto-hide tests need the current view size, and their outcome changes how much room the
    // bars take, so the view is worked out before and after them.
    UpdateViewRect();
    AutoHide(FQSV_HORIZONTAL);
    AutoHide(FQSV_VERTICAL);
    AutoShow(FQSV_HORIZONTAL);
    AutoShow(FQSV_VERTICAL);
    UpdateViewRect();

    // The part rectangles count from the view's own corner, not in the coordinates of m_rect.
    const int W = m_rect.right - m_rect.left, H = m_rect.bottom - m_rect.top, s = m_thickness;
    const bool hs = Shown(FQSV_HORIZONTAL), vs = Shown(FQSV_VERTICAL);
    RECT hr = {0, 0, 0, 0}, vr = {0, 0, 0, 0}, cr = {0, 0, 0, 0};
    if (hs && vs) {
        if (m_horzDockTop && m_vertDockLeft) {
            hr = {s, 0, W, s}; vr = {0, s, s, H}; cr = {0, 0, s, s};
        } else if (m_horzDockTop) {
            hr = {0, 0, W - s, s}; vr = {W - s, s, W, H}; cr = {W - s, 0, W, s};
        } else if (m_vertDockLeft) {
            hr = {s, H - s, W, H}; vr = {0, 0, s, H - s}; cr = {0, H - s, s, H};
        } else {
            // For W 300, H 200 and s 16 the horizontal bar covers 0 to 284 across, the vertical
            // bar 0 to 184 down, and the corner the 16 by 16 square left at the bottom right.
            hr = {0, H - s, W - s, H}; vr = {W - s, 0, W, H - s}; cr = {W - s, H - s, W, H};
        }
    } else if (hs) {
        hr = m_horzDockTop ? RECT{0, 0, W, s} : RECT{0, H - s, W, H};
    } else if (vs) {
        vr = m_vertDockLeft ? RECT{0, 0, s, H} : RECT{W - s, 0, W, H};
    }
    auto place = [](IFqFrame *part, bool shown, const RECT &r) {
        if (!part)
            return;
        if (shown) {
            part->put_rect(r);
            part->SetShowState(kShow);
        } else {
            part->SetShowState(kHide);
        }
    };
    place(m_bars[FQSV_HORIZONTAL], hs, hr);
    place(m_bars[FQSV_VERTICAL], vs, vr);
    place(m_corner, hs && vs, cr);

    // A larger view or smaller content can leave a gap past the content's end, so the offset is
    // pulled back. Content 300 at offset 200 shows 100 in a view of 150, so dx is 50 and the
    // offset becomes 150.
    if (m_scrollLimit) {
        int dx = m_contentWidth - m_x < ViewWidth() ? m_x + ViewWidth() - m_contentWidth : 0;
        int dy = m_contentHeight - m_y < ViewHeight() ? m_y + ViewHeight() - m_contentHeight : 0;
        ScrollBy(dx, dy);
    }
    PlaceContent();
    SetBarRange(FQSV_HORIZONTAL);
    SetBarRange(FQSV_VERTICAL);
    ApplyContentExtent();
}

// Updates the extent from one added child, or from all children when child is null. Only right and
// bottom edges count, measured from the content's origin, and negative ones count as 0.
void CFqScrollView::RecalcExtent(IFqFrame *child)
{
    if (CheckLocked()) {
        m_layoutPending = 1;
        return;
    }
    if (!m_content)
        return;
    int width = m_naturalWidth, height = m_naturalHeight;
    if (child) {
        RECT r = {0, 0, 0, 0};
        child->get_rect(&r);
        if (width || height) {
            width = std::max(width, (int)r.right);
            height = std::max(height, (int)r.bottom);
        } else {
            width = std::max(0, (int)r.right);
            height = std::max(0, (int)r.bottom);
        }
    } else {
        int count = 0;
        m_content->GetChildCount(&count);
        for (int i = 0; i < count; ++i) {
            atl::CComPtr<IFqFrame> c;
            if (FAILED(m_content->GetChild(i, &c)) || !c)
                continue;
            RECT r = {0, 0, 0, 0};
            c->get_rect(&r);
            // The first child replaces the stored extent and the others only raise it, which lets
            // the extent shrink after a child was removed or made smaller.
            if (i == 0) {
                width = std::max(0, (int)r.right);
                height = std::max(0, (int)r.bottom);
            } else {
                width = std::max(width, (int)r.right);
                height = std::max(height, (int)r.bottom);
            }
        }
    }
    m_naturalWidth = width;
    m_naturalHeight = height;
    RECT before = {0, 0, 0, 0};
    // Read before ApplyContentExtent, which resizes the content itself; a later reading would hide
    // the change tested below.
    m_content->get_rect(&before);
    ApplyContentExtent();
    // A full layout runs only if the content size really changed. The position is kept here, and
    // FullLayout then corrects the offset and bars.
    if (before.right - before.left != m_contentWidth || before.bottom - before.top != m_contentHeight) {
        m_content->put_rect({before.left, before.top, before.left + m_contentWidth, before.top + m_contentHeight});
        FullLayout();
    }
}

// ---- scrolling

HRESULT CFqScrollView::ScrollBy(int dx, int dy)
{
    // Positive distances move toward the start of the content and negative ones toward its end.
    // Returns S_OK for a full move, and S_FALSE if nothing moved or the limit cut the distance.
    bool limited = false;
    int *d[2] = {&dx, &dy};
    for (int axis = 0; axis < 2; ++axis) {
        int &v = *d[axis];
        const int pos = axis == 0 ? m_x : m_y;
        const int view = axis == 0 ? ViewWidth() : ViewHeight();
        const int content = axis == 0 ? m_contentWidth : m_contentHeight;
        const int h = m_step[axis];
        // Rounds the distance to whole steps, with h the step: at 20, a distance of 33 becomes 40
        // and 27 becomes 20. A step of 0 or less skips this, which also keeps the remainder from
        // dividing by zero.
        if (m_unitScroll && h > 0) {
            int sign = v < 0 ? -1 : 1;
            int a = std::abs(v), rem = a % h;
            a = rem > h / 2 ? a - rem + h : a - rem;
            v = sign * a;
            // A move that would stop within half a step of an edge is lengthened to reach it. With
            // the limit on, the clamp below then cuts it to land exactly there: step 20, content
            // 500, view 200, offset 250 and distance -40 give -90, cut to -50, so the offset ends
            // at 300.
            if (v > 0 && pos - v <= h / 2)
                v = v + pos;
            else if (v < 0 && content - view - pos + v <= h / 2)
                v = v + pos + view - content;
        }
        if (m_scrollLimit) {
            if (v < 0) {
                // The end of the content may not come before the end of the view: content 500,
                // view 200 and offset 250 leave 50, so -100 becomes -50. The outer min keeps a
                // downward request from turning into an upward move when the content is smaller
                // than the view.
                int cut = std::min(0, std::max(v, view + pos - content));
                limited |= cut != v;
                v = cut;
            } else {
                // Moving back stops at offset 0: at offset 30 a distance of 100 becomes 30.
                int cut = std::max(0, std::min(v, pos));
                limited |= cut != v;
                v = cut;
            }
        }
    }
    if (dx == 0 && dy == 0)
        return S_FALSE;
    m_x -= dx;
    m_y -= dy;
    bool relaid = false;
    for (int which = 0; which < 2 && !relaid; ++which) {
        if (!m_enable[which] || !m_bars[which])
            continue;
        BOOL hidden = FALSE;
        m_bars[which]->get_hidden(&hidden);
        if (hidden)
            continue;
        bool wasHidden = m_hidden[which];
        AutoHide(which);
        // Hiding a bar frees room, so everything is laid out again. FullLayout sets both bar
        // ranges itself, so the loop can stop there.
        if (m_hidden[which] && !wasHidden) {
            FullLayout();
            relaid = true;
        } else if (!m_hidden[which]) {
            SetBarRange(which);
        }
    }
    PlaceContent();
    if (m_content) {
        // The rectangle is in the content's coordinates, so it starts at the offset.
        RECT visible = {m_x, m_y, m_x + ViewWidth(), m_y + ViewHeight()};
        m_content->Invalidate(&visible);
    }
    return limited ? S_FALSE : S_OK;
}

// Turns a target offset into the distance ScrollBy subtracts, so the step rounding and the limit
// apply here too.
HRESULT CFqScrollView::ScrollTo(int x, int y) { return ScrollBy(m_x - x, m_y - y); }

HRESULT CFqScrollView::GetScrollBar(int which, IFqScrollBar **bar)
{
    if (!bar)
        return S_FALSE;
    *bar = nullptr;
    // A wrong index or a bar that was never created gives S_OK with a null pointer, so callers
    // must test the pointer and not just the result.
    if (which != FQSV_HORIZONTAL && which != FQSV_VERTICAL)
        return S_OK;
    return m_bars[which] ? m_bars[which].CopyTo(bar) : S_OK;
}

HRESULT CFqScrollView::EnableBar(int which, BOOL enable)
{
    if (which != FQSV_HORIZONTAL && which != FQSV_VERTICAL)
        return E_INVALIDARG;
    if (enable)
        CreateBar(which);
    // Set even if the bar could not be created; Shown also asks for the bar itself, so no room is
    // then kept for it.
    m_enable[which] = enable;
    FullLayout();
    return S_OK;
}

HRESULT CFqScrollView::GetScrollOffset(POINT *offset)
{
    if (offset)
        *offset = {m_x, m_y};
    return S_OK;
}

HRESULT CFqScrollView::GetContentRect(RECT *rect)
{
    // In coordinates where the visible area starts at 0, 0: the corner turns negative as the view
    // scrolls. The size is the one raised to the view, not the bare extent of the children.
    if (rect)
        *rect = {-m_x, -m_y, m_contentWidth - m_x, m_contentHeight - m_y};
    return S_OK;
}

HRESULT CFqScrollView::GetViewRect(RECT *rect)
{
    if (rect)
        *rect = m_view;
    return S_OK;
}

HRESULT CFqScrollView::SetAutoHide(int which, BOOL autoHide)
{
    if (which == FQSV_HORIZONTAL || which == FQSV_VERTICAL)
        m_autoHide[which] = autoHide;
    return S_OK;
}

HRESULT CFqScrollView::IsContentChild(IFqFrame *frame, BOOL *answer)
{
    if (!frame || !answer)
        return E_FAIL;
    // Only direct children of the content frame count; a frame nested deeper gives FALSE.
    atl::CComPtr<IFqFrame> parent;
    frame->GetParent(&parent);
    *answer = m_content && parent && parent.p == static_cast<IFqFrame *>(m_content.p) ? TRUE : FALSE;
    return S_OK;
}

HRESULT CFqScrollView::GetContentChild(int index, IFqFrame **child)
{
    return m_content ? m_content->GetChild(index, child) : E_FAIL;
}

HRESULT CFqScrollView::GetContentChildCount(int *count)
{
    return m_content ? m_content->GetChildCount(count) : E_FAIL;
}

HRESULT CFqScrollView::GetContentFrame(IFqControl **content)
{
    if (!content)
        return E_POINTER;
    return m_content.CopyTo(content);
}

// These getters accept a null pointer and still return S_OK, unlike the config getters, which
// return E_POINTER.
#define FQ_SV_BOOL(name, field)                                                  \
    HRESULT CFqScrollView::get_##name(BOOL *value)                               \
    {                                                                            \
        if (value)                                                               \
            *value = field;                                                      \
        return S_OK;                                                             \
    }
FQ_SV_BOOL(scrollLimit, m_scrollLimit)
FQ_SV_BOOL(enableHorz, m_enable[FQSV_HORIZONTAL])
FQ_SV_BOOL(enableVert, m_enable[FQSV_VERTICAL])
FQ_SV_BOOL(autoHideHorz, m_autoHide[FQSV_HORIZONTAL])
FQ_SV_BOOL(autoHideVert, m_autoHide[FQSV_VERTICAL])
FQ_SV_BOOL(unitScroll, m_unitScroll)
FQ_SV_BOOL(vertScrollBarDockLeft, m_vertDockLeft)
FQ_SV_BOOL(horzScrollBarDockTop, m_horzDockTop)
#undef FQ_SV_BOOL

HRESULT CFqScrollView::put_scrollLimit(BOOL value)
{
    // Only stored: an offset already out of range is brought back by the next FullLayout, not
    // here.
    m_scrollLimit = value;
    return S_OK;
}
HRESULT CFqScrollView::put_enableHorz(BOOL value) { return EnableBar(FQSV_HORIZONTAL, value); }
HRESULT CFqScrollView::put_enableVert(BOOL value) { return EnableBar(FQSV_VERTICAL, value); }
HRESULT CFqScrollView::put_autoHideHorz(BOOL value) { return SetAutoHide(FQSV_HORIZONTAL, value); }
HRESULT CFqScrollView::put_autoHideVert(BOOL value) { return SetAutoHide(FQSV_VERTICAL, value); }
HRESULT CFqScrollView::put_unitScroll(BOOL value)
{
    m_unitScroll = value;
    return S_OK;
}
HRESULT CFqScrollView::put_vertScrollBarDockLeft(BOOL value)
{
    // The bar keeps its side until the next FullLayout, as this call starts none.
    m_vertDockLeft = value;
    return S_OK;
}
HRESULT CFqScrollView::put_horzScrollBarDockTop(BOOL value)
{
    m_horzDockTop = value;
    return S_OK;
}

HRESULT CFqScrollView::get_scrollStep(SIZE *step)
{
    if (step)
        *step = {m_step[FQSV_HORIZONTAL], m_step[FQSV_VERTICAL]};
    return S_OK;
}

HRESULT CFqScrollView::put_scrollStep(int horizontal, int vertical)
{
    // The steps are kept here for the wheel, the arrows and the unit rounding, and for bars
    // created later; existing bars get a copy at once.
    m_step[FQSV_HORIZONTAL] = horizontal;
    m_step[FQSV_VERTICAL] = vertical;
    for (int which = 0; which < 2; ++which)
        if (m_bars[which])
            m_bars[which]->put_scrollStep(m_step[which]);
    return S_OK;
}

HRESULT CFqScrollView::get_horzConfig(BSTR *name)
{
    // The returned string belongs to the caller, who frees it with SysFreeString.
    if (!name)
        return E_POINTER;
    *name = SysAllocString(m_config[FQSV_HORIZONTAL].Length() ? (LPCWSTR)m_config[FQSV_HORIZONTAL] : L"");
    return S_OK;
}

HRESULT CFqScrollView::put_horzConfig(BSTR name)
{
    // Stored as well as passed on, so that CreateBar can apply it to a bar that does not exist
    // yet.
    m_config[FQSV_HORIZONTAL] = name;
    if (m_bars[FQSV_HORIZONTAL])
        m_bars[FQSV_HORIZONTAL]->put_config(name);
    return S_OK;
}

HRESULT CFqScrollView::get_vertConfig(BSTR *name)
{
    if (!name)
        return E_POINTER;
    *name = SysAllocString(m_config[FQSV_VERTICAL].Length() ? (LPCWSTR)m_config[FQSV_VERTICAL] : L"");
    return S_OK;
}

HRESULT CFqScrollView::put_vertConfig(BSTR name)
{
    m_config[FQSV_VERTICAL] = name;
    if (m_bars[FQSV_VERTICAL])
        m_bars[FQSV_VERTICAL]->put_config(name);
    return S_OK;
}

// ---- messages

HRESULT CFqScrollView::HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                                      BOOL *continueRoute)
{
    if (!record)
        return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
    IFqFrame *self = Self(); // borrowed
    switch (record->dwMsgId) {
    case FQMSG_MOUSEWHEEL: {
        if (handled && *handled)
            return S_OK;
        const tagMouseWheelArg *arg = reinterpret_cast<const tagMouseWheelArg *>(record);
        // A positive delta moves toward the start of the content; a delta of 0 counts as negative.
        int sign = arg->nDelta > 0 ? 1 : -1;
        const POINT before = {m_x, m_y};
        // The vertical direction has priority: the wheel scrolls sideways only when the content
        // has nothing above or below the view.
        if (m_y > 0 || m_contentHeight - m_y > ViewHeight())
            ScrollBy(0, sign * kFqWheelSteps * m_step[FQSV_VERTICAL]);
        else if (m_x > 0 || m_contentWidth - m_x > ViewWidth())
            ScrollBy(sign * kFqWheelSteps * m_step[FQSV_HORIZONTAL], 0);
        // Only a wheel that moved the view ends here; at an edge it goes on to an outer view.
        if ((before.x != m_x || before.y != m_y) && handled)
            *handled = TRUE;
        return S_OK;
    }
    case FQMSG_KEYDOWN: {
        const tagKeyArg *arg = reinterpret_cast<const tagKeyArg *>(record);
        // The page keys move by the height of the view. The message then still goes to the base
        // class.
        if (arg->dwVirtualKey == VK_PRIOR)
            ScrollBy(0, ViewHeight());
        else if (arg->dwVirtualKey == VK_NEXT)
            ScrollBy(0, -ViewHeight());
        break;
    }
    case FQMSG_LOCK:
        // Runs the layout work put off during the lock. The mark is cleared first, so that a new
        // lock during the layout can set it again. All children are measured, since any number may
        // have changed meanwhile.
        if (m_layoutPending && !CheckLocked()) {
            m_layoutPending = 0;
            FullLayout();
            RecalcExtent(nullptr);
        }
        break;
    case FQMSG_SIZECHANGE:
    case FQMSG_LOCATIONCHANGE:
        if (target == self) {
            if (record->dwMsgId == FQMSG_SIZECHANGE) {
                FullLayout();
                ApplyContentExtent();
            }
        } else if (target && m_content && !IsOwnPart(target)) {
            // A child that moved or changed size may set a new extent. Only direct children of the
            // content matter, and the view's own parts are left out because the layout itself
            // moves them.
            atl::CComPtr<IFqFrame> parent;
            target->GetParent(&parent);
            if (parent && parent.p == static_cast<IFqFrame *>(m_content.p))
                RecalcExtent(nullptr);
        }
        break;
    default:
        break;
    }
    return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
}
