// Measuring, anchored placement, relayout and auto-size of a frame.
#include <set>

#include "CFqFrame.h"
#include "elements/base/FqElementIids.h"

namespace {

// Frames waiting to be measured, held as raw pointers without a reference, so a frame must call
// LeavePendingSet before it goes away. The set is built on first use.
std::set<CFqFrame *> &PendingSet()
{
    static std::set<CFqFrame *> pending;
    return pending;
}
// True while ProcessPendingAutoSizes runs. It blocks a nested pass and keeps UpdateAutoSize from
// erasing entries, since the pass replaces the set itself at its end.
bool g_processingPending = false;
// The frames the running pass keeps for a later one; a frame destroyed meanwhile leaves it too.
std::set<CFqFrame *> *g_keptByPass = nullptr;

bool EmptyRect(const RECT &r) { return r.right - r.left <= 0 || r.bottom - r.top <= 0; }

// Empty bounds take over r whole, so the zero rectangle that callers start with does not pull the
// result to the origin: {0,0,0,0} plus {10,10,30,20} gives {10,10,30,20}, and adding {40,5,50,15}
// gives {10,5,50,20}.
void AddToBounds(RECT &bounds, const RECT &r)
{
    if (EmptyRect(bounds)) {
        bounds = r;
        return;
    }
    bounds.left = std::min(bounds.left, r.left);
    bounds.top = std::min(bounds.top, r.top);
    bounds.right = std::max(bounds.right, r.right);
    bounds.bottom = std::max(bounds.bottom, r.bottom);
}

} // namespace

CFqFrameCalcSizeSupporter::CFqFrameCalcSizeSupporter(IFqFrame *frame) : m_frame(frame) {}

CFqFrameCalcSizeSupporter::~CFqFrameCalcSizeSupporter() {}

// Measures only while an automatic size is pending; otherwise the stored size is the answer, and
// without a frame it is {-1,-1}. A dimension that is not automatic is passed to the measurer at
// its stored value and put back afterwards. With a stored size of 100 x 40 and only the height
// automatic, CalcSize(-1, -1) measures with (100, -1); a measured 90 x 55 comes back as 100 x 55.
SIZE CFqFrameCalcSizeSupporter::CalcSize(int w, int h)
{
    SIZE answer = {-1, -1};
    if (!m_frame)
        return answer;
    tagFqLayoutInfo info = {};
    m_frame->GetLayoutInfo(&info);
    answer = info.size;
    if (!info.dwAutoSizePending || (!info.dwAutoWidth && !info.dwAutoHeight))
        return answer;
    atl::CComPtr<IFqCalcSizeSupporter> measure;
    if (FAILED(measure.QueryFrom(m_frame)) || !measure)
        return answer;
    if (!info.dwAutoWidth && w == -1)
        w = info.size.cx;
    if (!info.dwAutoHeight && h == -1)
        h = info.size.cy;
    measure->CalcSize(w, h, &answer);
    measure = nullptr;
    if (!info.dwAutoWidth)
        answer.cx = info.size.cx;
    if (!info.dwAutoHeight)
        answer.cy = info.size.cy;
    return answer;
}

// The default measurement ignores the offered size and returns the extent of the visible children,
// each grown by its margins. Anchored and freely placed children are collected apart because only
// the free ones are measured from the origin.
HRESULT CFqFrame::CalcSize(int, int, SIZE *size)
{
    if (!size)
        return E_INVALIDARG;
    RECT anchored = {0, 0, 0, 0}, free = {0, 0, 0, 0};
    for (IFqFrame *child : m_children) {
        BOOL hidden = FALSE;
        child->get_hidden(&hidden);
        if (hidden)
            continue;
        RECT r = {0, 0, 0, 0};
        child->get_rect(&r);
        tagFqLayoutInfo info = {};
        child->GetLayoutInfo(&info);
        r.left -= info.margin.left;
        r.top -= info.margin.top;
        r.right += info.margin.right;
        r.bottom += info.margin.bottom;
        AddToBounds(info.dwAnchor ? anchored : free, r);
    }
    // The space left of and above a free child counts: one at {10,10,50,30} needs 50 x 30. With
    // anchored children only, this rectangle stays empty and UnionRect ignores it, so
    // {20,10,70,40} needs just 50 x 30.
    free.left = 0;
    free.top = 0;
    RECT all = {0, 0, 0, 0};
    UnionRect(&all, &free, &anchored);
    size->cx = all.right - all.left;
    size->cy = all.bottom - all.top;
    return S_OK;
}

// Padding comes off before the content is measured and goes back on afterwards, while a measured
// -1 is passed on unchanged. The limit is applied last and so includes the padding: 80 plus 5 on
// both sides is 90, which a maxAutoSize.cx of 70 cuts to 70. A limit of 0 or less means none.
HRESULT CFqFrame::CalcSizeWithPadding(int w, int h, SIZE *size)
{
    if (!size)
        return E_FAIL;
    SIZE answer = {0, 0};
    CalcSize(w - m_padding.left - m_padding.right, h - m_padding.top - m_padding.bottom, &answer);
    size->cx = answer.cx == -1 ? -1 : answer.cx + m_padding.left + m_padding.right;
    size->cy = answer.cy == -1 ? -1 : answer.cy + m_padding.top + m_padding.bottom;
    if (m_maxAutoSize.cx > 0 && m_maxAutoSize.cx < size->cx)
        size->cx = m_maxAutoSize.cx;
    if (m_maxAutoSize.cy > 0 && m_maxAutoSize.cy < size->cy)
        size->cy = m_maxAutoSize.cy;
    return S_OK;
}

// Reports the stored state as it is. Unlike get_size it does not run a pending update, so the size
// supporter can call it in the middle of one.
HRESULT CFqFrame::GetLayoutInfo(tagFqLayoutInfo *info)
{
    if (!info)
        return E_FAIL;
    info->margin = m_margin;
    info->size = m_size;
    info->location = m_location;
    DWORD flags = 0;
    m_anchor.GetAnchor(&flags);
    info->dwAnchor = flags;
    info->dwAutoHeight = m_autoHeight ? 1 : 0;
    info->dwAutoWidth = m_autoWidth ? 1 : 0;
    info->dwAutoSizePending = m_autoSizePending ? 1 : 0;
    return S_OK;
}

HRESULT CFqFrame::PlaceInRect(RECT container)
{
    CFqFrameCalcSizeSupporter supporter(GetSelfFrame());
    RECT r = m_anchor.GetAnchorResult(container, m_margin, &supporter);
    // Cleared only after the anchor result is known, because the supporter measures only while the
    // flag is set.
    m_autoSizePending = FALSE;
    SetRectInternal(r);
    return S_OK;
}

// A null child means all children. Anchored ones are placed in the client rectangle; the others
// keep their stored location and take their measured or stored size.
HRESULT CFqFrame::LayoutChild(IFqFrame *child)
{
    if (m_layoutSuspended)
        return S_OK;
    // Held through the layout: placing one child may detach others.
    std::vector<atl::CComPtr<IFqFrame>> targets;
    if (child)
        targets.push_back(child);
    else
        targets = m_children.Snapshot();
    for (IFqFrame *c : targets) {
        tagFqLayoutInfo info = {};
        c->GetLayoutInfo(&info);
        if (info.dwAnchor) {
            c->PlaceInRect(GetClientRect());
        } else {
            CFqFrameCalcSizeSupporter supporter(c);
            SIZE size = supporter.CalcSize(info.size.cx, info.size.cy);
            RECT r = {info.location.x, info.location.y, info.location.x + size.cx, info.location.y + size.cy};
            c->SetRect(r);
        }
    }
    return S_OK;
}

// The guard stops recursion: placing a child can make it report a layout change to this same
// frame. The frame's own size is settled first so that the children are laid out in the final
// client area. Suspending the layout holds back the placing, not the size update.
HRESULT CFqFrame::OnChildLayoutChanged(IFqFrame *child, int)
{
    if (m_layoutGuard)
        return S_OK;
    m_layoutGuard = TRUE;
    UpdateAutoSize();
    if (!m_layoutSuspended) {
        IFqFrame *self = GetSelfFrame();
        if (self)
            self->LayoutChild(child);
        else
            LayoutChild(child);
    }
    m_layoutGuard = FALSE;
    return S_OK;
}

// With a parent, the parent does the placing. A frame without one sizes itself and stays at its
// stored location.
HRESULT CFqFrame::Relayout(int reason)
{
    IFqFrame *self = GetSelfFrame();
    if (m_parent)
        return m_parent->OnChildLayoutChanged(self, reason);
    CFqFrameCalcSizeSupporter supporter(self);
    SIZE size = supporter.CalcSize(m_size.cx, m_size.cy);
    m_size = size;
    RECT r = {m_location.x, m_location.y, m_location.x + size.cx, m_location.y + size.cy};
    SetRectInternal(r);
    return S_OK;
}

HRESULT CFqFrame::CalcAnchoredSize(int w, int h, SIZE *size)
{
    if (!size)
        return E_FAIL;
    InvalidateAutoSize();
    DWORD kept = 0;
    m_anchor.GetAnchor(&kept);
    DWORD flags = kept;
    // The value 0x80000000 marks a direction without a bound. There is no far edge or centre to
    // anchor to then, so those bits give way to the left or top one.
    if (w == (int)0x80000000)
        flags = (flags & ~(DWORD)(FQANCHOR_RIGHT | FQANCHOR_HCENTER)) | FQANCHOR_LEFT;
    if (h == (int)0x80000000)
        flags = (flags & ~(DWORD)(FQANCHOR_BOTTOM | FQANCHOR_VCENTER)) | FQANCHOR_TOP;
    m_anchor.SetAnchor(flags);
    CFqFrameCalcSizeSupporter supporter(GetSelfFrame());
    RECT container = {0, 0, w, h};
    RECT r = m_anchor.GetAnchorResult(container, m_margin, &supporter);
    // The changed flags were only for this calculation; leaving them in place would alter the next
    // real placement.
    m_anchor.SetAnchor(kept);
    // GetAnchorResult took the margins off, so they are added again: a result 80 wide with margins
    // of 10 on both sides reports 100.
    size->cx = (r.right - r.left) + m_margin.left + m_margin.right;
    size->cy = (r.bottom - r.top) + m_margin.top + m_margin.bottom;
    return S_OK;
}

// Only marks and queues the frame; the measuring follows in UpdateAutoSize, at the latest when a
// pre-paint message runs the pending pass. With neither dimension automatic it clears the mark
// instead.
HRESULT CFqFrame::InvalidateAutoSize()
{
    m_autoSizePending = (m_autoWidth || m_autoHeight) ? TRUE : FALSE;
    if (m_autoSizePending)
        PendingSet().insert(this);
    return S_OK;
}

// Returns S_FALSE without measuring when nothing is pending, the frame is locked or an update is
// already under way. The busy flag matters because measuring or the relayout may ask for this
// frame's size again through get_size.
HRESULT CFqFrame::UpdateAutoSize()
{
    if (m_autoSizeBusy || !m_autoSizePending || CheckLocked() || (!m_autoWidth && !m_autoHeight))
        return S_FALSE;
    SIZE old = m_size;
    m_autoSizeBusy = TRUE;
    CFqFrameCalcSizeSupporter supporter(GetSelfFrame());
    m_size = supporter.CalcSize(-1, -1);
    // Reset after the measuring, which needs it set, and before the relayout, where the supporter
    // then returns the new stored size instead of measuring again.
    m_autoSizePending = FALSE;
    if (old.cx != m_size.cx || old.cy != m_size.cy)
        RelayoutSelf(FQRELAYOUT_SIZE);
    if (!g_processingPending)
        PendingSet().erase(this);
    m_autoSizeBusy = FALSE;
    return S_OK;
}

HRESULT CFqFrame::RefreshAutoSize()
{
    InvalidateAutoSize();
    return UpdateAutoSize();
}

// Both sets must forget the frame: the kept one becomes the live set when the pass ends and would
// bring a dead pointer back.
void CFqFrame::LeavePendingSet()
{
    PendingSet().erase(this);
    if (g_keptByPass)
        g_keptByPass->erase(this);
}

size_t CFqFrame::GetPendingAutoSizeCount() { return PendingSet().size(); }

void CFqFrame::ProcessPendingAutoSizes()
{
    std::set<CFqFrame *> &pending = PendingSet();
    if (g_processingPending || pending.empty())
        return;
    g_processingPending = true;
    // A snapshot: a frame destroyed by a relayout leaves the live set, so it is skipped here.
    std::vector<CFqFrame *> frames(pending.begin(), pending.end());
    std::set<CFqFrame *> kept;
    g_keptByPass = &kept;
    for (CFqFrame *frame : frames) {
        // Checked before the pointer is used, since an earlier frame's update may have destroyed
        // this one.
        if (!pending.count(frame))
            continue;
        atl::CComPtr<IUnknown> owner(frame->GetOuter()); // keeps the frame alive through its update
        frame->UpdateAutoSize();
        // Still pending means that UpdateAutoSize turned the frame away, for instance because it
        // is locked, so it waits for the next pass.
        if (frame->m_autoSizePending && (frame->m_autoWidth || frame->m_autoHeight) && pending.count(frame))
            kept.insert(frame);
        owner = nullptr;
    }
    g_keptByPass = nullptr;
    pending.swap(kept);
    g_processingPending = false;
}

BOOL CFqFrame::HasCalcSizeSupporter()
{
    return FqSupports(m_owner, IID_IFqCalcSizeSupporter) ? TRUE : FALSE;
}

// put_autoWidth and put_autoHeight: only a frame that can measure itself sizes automatically.
HRESULT CFqFrame::PutAutoSize(BYTE &flag, BOOL value)
{
    if (!HasCalcSizeSupporter()) {
        flag = FALSE;
        return E_FAIL;
    }
    // Only the value 1 switches the flag on; other values switch it off and leave a pending mark
    // as it is.
    flag = (value == 1);
    if (value == 1)
        InvalidateAutoSize();
    return S_OK;
}

HRESULT CFqFrame::put_autoWidth(BOOL value) { return PutAutoSize(m_autoWidth, value); }

HRESULT CFqFrame::put_autoHeight(BOOL value) { return PutAutoSize(m_autoHeight, value); }

// Settles a pending automatic size first, so merely asking for the size can cause a relayout.
HRESULT CFqFrame::get_size(SIZE *size)
{
    if (!size)
        return E_FAIL;
    UpdateAutoSize();
    *size = m_size;
    return S_OK;
}

HRESULT CFqFrame::put_size(SIZE size)
{
    SIZE before = m_size;
    // Stored before measuring because the supporter reads the fixed dimensions back through
    // GetLayoutInfo. With only the height automatic, a request for 120 x 30 that measures 48 high
    // ends as 120 x 48.
    m_size = size;
    if (m_rect.right - m_rect.left == size.cx && m_rect.bottom - m_rect.top == size.cy)
        return S_OK;
    InvalidateAutoSize();
    CFqFrameCalcSizeSupporter supporter(GetSelfFrame());
    m_size = supporter.CalcSize(size.cx, size.cy);
    if (m_rect.right - m_rect.left != m_size.cx || m_rect.bottom - m_rect.top != m_size.cy ||
        m_size.cx != before.cx || m_size.cy != before.cy)
        RelayoutSelf(FQRELAYOUT_SIZE);
    return S_OK;
}

HRESULT CFqFrame::put_maxAutoSize(SIZE size)
{
    m_maxAutoSize = size;
    InvalidateAutoSize();
    return S_OK;
}

// An anchored frame ignores the call, as its anchor decides the position.
HRESULT CFqFrame::put_location(POINT location)
{
    DWORD flags = 0;
    m_anchor.GetAnchor(&flags);
    if (flags || (location.x == m_location.x && location.y == m_location.y))
        return S_OK;
    m_location = location;
    // If the relayout does not go through, the stored location returns to where the frame really
    // is.
    if (RelayoutSelf(FQRELAYOUT_LOCATION) != S_OK)
        m_location = {m_rect.left, m_rect.top};
    return S_OK;
}

HRESULT CFqFrame::put_margin(RECT margin)
{
    if (EqualRect(&margin, &m_margin))
        return S_OK;
    m_margin = margin;
    RelayoutSelf(FQRELAYOUT_MARGIN);
    return S_OK;
}

// Null counts as empty text and clears the anchor. The relayout runs either way.
HRESULT CFqFrame::put_anchor(BSTR anchor)
{
    HRESULT hr = m_anchor.SetAnchor(anchor ? anchor : L"");
    RelayoutSelf(FQRELAYOUT_ANCHOR);
    return hr;
}

// Works purely through the anchor: true ties both opposite corners to the parent, false clears the
// anchor, including one set by put_anchor.
HRESULT CFqFrame::put_sizeAsParent(BOOL value)
{
    BSTR text = SysAllocString(value ? L"TOPLEFT,BOTTOMRIGHT" : L"");
    IFqFrame *self = GetSelfFrame();
    if (self)
        self->put_anchor(text);
    else
        put_anchor(text);
    SysFreeString(text);
    return S_OK;
}
