// The toolbar's scrolling layout: which items are shown when they do not all fit, where the scroll
// and plus buttons go, the scroll offset's clamping and pull-back, and the natural size.
#include "CFqToolbar.h"

#include <algorithm>

#include "elements/controls/FqControlSupport.h"

namespace {

// Scroll buttons: 14 pixels wide side by side in a row, 18 pixels high stacked in a column.
const int kRowButtonWidth = 14;
const int kColumnButtonHeight = 18;

// A null frame counts as hidden, so loops that skip hidden items skip empty slots too. A frame
// whose get_hidden fails counts as visible.
bool IsHidden(IFqFrame *frame)
{
    BOOL hidden = FALSE;
    return !frame || (SUCCEEDED(frame->get_hidden(&hidden)) && hidden);
}

SIZE SizeOf(IFqFrame *frame)
{
    SIZE size = {0, 0};
    if (frame)
        frame->get_size(&size);
    return size;
}

// A rectangle from spans along the toolbar (x in a row, y in a column) and across it.
RECT AlongAcross(bool row, int alongFrom, int alongTo, int acrossFrom, int acrossTo)
{
    return row ? RECT{alongFrom, acrossFrom, alongTo, acrossTo} : RECT{acrossFrom, alongFrom, acrossTo, alongTo};
}

RECT MarginOf(IFqFrame *frame)
{
    RECT margin = {0, 0, 0, 0};
    if (frame)
        frame->get_margin(&margin);
    return margin;
}

} // namespace

// The space an item takes along the toolbar, margins included. A hidden or null item takes 0, so
// the fitting searches can add it up without a special case. In a row, a width of 20 with margins
// of 3 and 2 gives 25.
int CFqToolbar::Extent(int index)
{
    IFqFrame *item = ItemAt(index);
    if (IsHidden(item))
        return 0;
    const SIZE size = SizeOf(item);
    const RECT margin = MarginOf(item);
    if (m_orientation == FQTOOLBAR_HORIZONTAL)
        return margin.left + size.cx + margin.right;
    return margin.top + size.cy + margin.bottom;
}

int CFqToolbar::ScrollButtonExtent() const
{
    return m_orientation == FQTOOLBAR_HORIZONTAL ? kRowButtonWidth : kColumnButtonHeight;
}

int CFqToolbar::PlusExtent()
{
    // Without a plus button the fitting searches reserve nothing for it.
    if (!m_plus)
        return 0;
    const SIZE size = SizeOf(m_plus);
    return m_orientation == FQTOOLBAR_HORIZONTAL ? size.cx : size.cy;
}

// Adds up extents from start and returns the last item to show. Reaching avail - 2 * f - p means
// the item no longer fits beside the scroll buttons; only a sum above avail - p means the items do
// not fit without them either. In a row of 100 with no plus the limits are 72 and 100: three items
// of 30 reach 90, so the result is 2 (all of them), but with stopAtFirstOverflow it is 1. With
// that flag, start - 1 means that not even the first item fits.
int CFqToolbar::FindLastFitting(int start, int availW, int availH, bool stopAtFirstOverflow)
{
    const int n = ItemCount();
    // A scroll offset past the last item ends here; the answer n - 1 makes LayoutItems pull the
    // window back.
    if (start > n - 1 && start != 0)
        return n - 1;
    const int avail = m_orientation == FQTOOLBAR_HORIZONTAL ? availW : availH;
    const int f = ScrollButtonExtent(), p = PlusExtent();
    int result = -1, sum = 0;
    for (int i = start; i < n; ++i) {
        sum += Extent(i);
        if (sum < avail - 2 * f - p)
            continue;
        if (result < start) {
            result = i - 1;
            if (stopAtFirstOverflow)
                return result;
        }
        // Too long even without scroll buttons, so the index noted for the narrower space is the
        // answer.
        if (sum > avail - p)
            return result;
    }
    return n - 1;
}

// The mirror of FindLastFitting: walks back from last and returns the first item of a window that
// ends there, or lowest when the whole range fits. With five items of 30 in a row of 100 and no
// plus, walking back from 4 gives 30, 60, 90; 90 reaches the limit of 72 at item 2, so the result
// is 3. If last alone is too long, the result is last + 1, an empty window.
int CFqToolbar::FindFirstFitting(int lowest, int availW, int availH, int last, bool stopAtFirstOverflow)
{
    lowest = std::max(lowest, 0);
    const int avail = m_orientation == FQTOOLBAR_HORIZONTAL ? availW : availH;
    const int f = ScrollButtonExtent(), p = PlusExtent();
    int result = -1, sum = 0;
    for (int i = last; i >= lowest; --i) {
        sum += Extent(i);
        if (sum < avail - 2 * f - p)
            continue;
        if (result < 0) {
            result = i + 1;
            if (stopAtFirstOverflow)
                return result;
        }
        if (sum > avail - p)
            return result;
    }
    return lowest;
}

// Places the items one after another from at and returns the point after the last one. Hidden
// items are skipped and take no space. Each rectangle includes the item's margins along the
// toolbar and spans the client area's full size across it. A negative last places nothing, unlike
// in ParkItemRange.
POINT CFqToolbar::PlaceItemRange(int first, int last, POINT at)
{
    const RECT client = GetClientRect();
    const bool row = m_orientation == FQTOOLBAR_HORIZONTAL;
    const int across = row ? client.bottom - client.top : client.right - client.left;
    // A reference into at, so moving it along also moves the point that is returned.
    LONG &along = row ? at.x : at.y;
    const LONG acrossAt = row ? at.y : at.x;
    for (int i = std::max(first, 0); i <= last && i < ItemCount(); ++i) {
        IFqFrame *item = ItemAt(i);
        if (IsHidden(item))
            continue;
        const int extent = Extent(i);
        item->PlaceInRect(AlongAcross(row, along, along + extent, acrossAt, acrossAt + across));
        along += extent;
    }
    return at;
}

// Moves items out of view without hiding them: they keep their size, and the position kParked in
// both coordinates is how ScrollToItem recognizes them later. A negative last means up to the
// final item.
void CFqToolbar::ParkItemRange(int first, int last)
{
    first = std::max(first, 0);
    if (last < 0)
        last = ItemCount() - 1;
    for (int i = first; i <= last && i < ItemCount(); ++i) {
        IFqFrame *item = ItemAt(i);
        const SIZE size = SizeOf(item);
        item->SetRect(RECT{kParked, kParked, kParked + size.cx, kParked + size.cy});
    }
}

void CFqToolbar::PlaceScrollButtons(POINT end, bool shown)
{
    const RECT c = GetClientRect();
    const bool row = m_orientation == FQTOOLBAR_HORIZONTAL;
    // Buttons without room (no height in a row, no width in a column, or less space along the
    // toolbar than the two take) are not shown: a button is never placed with no height or width.
    if (shown && (c.bottom <= c.top || c.right <= c.left ||
                  (row ? c.right - c.left : c.bottom - c.top) < 2 * ScrollButtonExtent()))
        shown = false;
    // The plus button gets its natural size, not stretched across the toolbar; negative
    // measurements count as 0.
    SIZE plusSize = {0, 0};
    if (m_plus) {
        SIZE natural = MeasurePart(m_plus, -1, -1);
        plusSize = SIZE{std::max<LONG>(natural.cx, 0), std::max<LONG>(natural.cy, 0)};
    }
    const int acrossFrom = row ? c.top : c.left, acrossTo = row ? c.bottom : c.right;
    const int plusAlong = row ? plusSize.cx : plusSize.cy, plusAcross = row ? plusSize.cy : plusSize.cx;
    if (shown) {
        // From the far end: the backward button last, the forward button before it, the plus before both.
        const int farEnd = row ? c.right : c.bottom, extent = ScrollButtonExtent();
        // In a row that ends at 100, backward takes 86 to 100, forward 72 to 86, and the plus
        // button ends at 72.
        const RECT backward = AlongAcross(row, farEnd - extent, farEnd, acrossFrom, acrossTo);
        const RECT forward = AlongAcross(row, farEnd - 2 * extent, farEnd - extent, acrossFrom, acrossTo);
        for (IFqButton *button : {m_backward.p, m_forward.p})
            if (button)
                button->put_hidden(FALSE);
        if (m_backward)
            m_backward->put_rect(backward);
        if (m_forward)
            m_forward->put_rect(forward);
        if (m_plus) {
            const int plusEnd = farEnd - 2 * extent;
            m_plus->put_rect(AlongAcross(row, plusEnd - plusAlong, plusEnd, acrossFrom, acrossFrom + plusAcross));
        }
        return;
    }
    for (IFqButton *button : {m_backward.p, m_forward.p})
        if (button)
            button->put_hidden(TRUE);
    if (m_plus) {
        // Without scroll buttons the plus button follows the last placed item directly.
        const int plusStart = row ? end.x : end.y;
        m_plus->put_rect(AlongAcross(row, plusStart, plusStart + plusAlong, acrossFrom, acrossFrom + plusAcross));
    }
}

HRESULT CFqToolbar::LayoutChild(IFqFrame *)
{
    if (CheckLocked())
        return 1;
    if (m_inLayout) // placing an item reports back to its parent; one pass places everything
        return 0;
    m_inLayout = true;
    HRESULT hr = LayoutItems();
    m_inLayout = false;
    return hr;
}

// Items before m_scrollBeginIndex stay in place; those after it form a window that starts
// m_scrollOffset items further on. The method finds the window's last item, corrects the offset,
// then places the window and parks the rest. Example: a row of 100, five items of 30, begin index
// 0, no plus, offset 4. The tail fits, so the window is pulled back to start at item 3; the offset
// becomes 3, items 0 to 2 are parked, and items 3 and 4 start at 0 and 30.
HRESULT CFqToolbar::LayoutItems()
{
    const int n = ItemCount();
    m_scrollBeginIndex = std::min(std::max(m_scrollBeginIndex, 0), n);
    // Only the lower bound is set here; an offset that is too large is reduced below, once the
    // fitting start is known.
    m_scrollOffset = std::max(m_scrollOffset, 0);
    const RECT c = GetClientRect();
    // With neither orientation there is no item layout: the plus button fills the client area.
    if (m_orientation != FQTOOLBAR_HORIZONTAL && m_orientation != FQTOOLBAR_VERTICAL) {
        for (IFqButton *button : {m_backward.p, m_forward.p})
            if (button)
                button->put_hidden(TRUE);
        if (m_plus)
            m_plus->put_rect(c);
        return 0;
    }
    // Held through the layout: placing an item may detach others.
    std::vector<atl::CComPtr<IFqFrame>> hold = m_items;
    const int b = m_scrollBeginIndex;
    const POINT pos = PlaceItemRange(0, b - 1, POINT{c.left, c.top});
    const int availW = c.right - pos.x, availH = c.bottom - pos.y;
    // First asks whether everything after the fixed items fits without scrolling. Only if not is
    // the window measured from the scrolled start, with room kept for the scroll buttons.
    int last = FindLastFitting(b, availW, availH, false);
    if (last < n - 1)
        last = FindLastFitting(b + m_scrollOffset, availW, availH, true);
    POINT end = pos;
    bool shown = false;
    if (m_scrollOffset == 0) {
        end = PlaceItemRange(b, last, pos);
        ParkItemRange(last + 1, n - 1);
        shown = last != n - 1;
    } else if (last == n - 1) {
        // The scrolled tail fits: pull the window back so that no room is left after the last item.
        int first = FindFirstFitting(b, availW, availH, last, false);
        if (first != b && m_scrollOffset > 0)
            first = FindFirstFitting(b, availW, availH, last, true);
        // If everything fits again, for example after the toolbar grew, first equals b: the offset
        // returns to 0 and the scroll buttons go away.
        m_scrollOffset = first - b;
        // Parking has to come before placing: with first at 0 the last index is -1, which parks
        // all items, and the placement then brings the visible ones back.
        ParkItemRange(b, first - 1);
        end = PlaceItemRange(first, last, pos);
        ParkItemRange(last + 1, n - 1);
        shown = first != b;
    } else {
        ParkItemRange(b, b + m_scrollOffset - 1);
        end = PlaceItemRange(b + m_scrollOffset, last, pos);
        ParkItemRange(last + 1, n - 1);
        shown = true;
    }
    PlaceScrollButtons(end, shown);
    // The backward button is enabled while items remain after the window, the forward button while
    // some are scrolled off before it.
    if (m_backward)
        m_backward->put_enable(last < n - 1);
    if (m_forward)
        m_forward->put_enable(m_scrollOffset > 0);
    Invalidate(nullptr);
    return 0;
}

// Adds up the extents along the toolbar and takes the largest one across it, the plus button
// included and the scroll buttons left out. In a row, items of 30 by 20 and 40 by 24 without
// margins and a plus of 10 by 10 give 80 by 24.
HRESULT CFqToolbar::CalcSize(int, int, SIZE *size)
{
    if (!size)
        return E_POINTER;
    SIZE total = {0, 0};
    if (m_plus) {
        const SIZE plus = MeasurePart(m_plus, -1, -1);
        total = SIZE{std::max<LONG>(plus.cx, 0), std::max<LONG>(plus.cy, 0)};
    }
    for (int i = 0; i < ItemCount(); ++i) {
        IFqFrame *item = ItemAt(i);
        if (IsHidden(item))
            continue;
        const SIZE s = SizeOf(item);
        const RECT m = MarginOf(item);
        if (m_orientation == FQTOOLBAR_HORIZONTAL) {
            total.cx += m.left + s.cx + m.right;
            total.cy = std::max<LONG>(total.cy, m.top + s.cy + m.bottom);
        } else {
            total.cy += m.top + s.cy + m.bottom;
            total.cx = std::max<LONG>(total.cx, m.left + s.cx + m.right);
        }
    }
    *size = total;
    return S_OK;
}

// Brings the first visible item with this name into the window. Returns S_FALSE if there is none,
// and changes nothing if the item is not parked.
HRESULT CFqToolbar::ScrollToItem(BSTR name)
{
    const std::wstring wanted = FqTextOf(name);
    int index = -1;
    for (int i = 0; i < ItemCount(); ++i) {
        IFqFrame *item = ItemAt(i);
        if (IsHidden(item))
            continue;
        CJvBSTR itemName;
        item->get_name(&itemName);
        if (FqTextOf(itemName) == wanted) {
            index = i;
            break;
        }
    }
    if (index < 0)
        return S_FALSE;
    POINT location = {0, 0};
    ItemAt(index)->get_location(&location);
    if (location.x != kParked || location.y != kParked)
        return S_OK;
    const SIZE own = SizeOf(GetSelfFrame());
    // An item before the window becomes its first item. One after it becomes the last: with items
    // of 30 in a row of 100, begin index 0 and no plus, item 3 gives a window starting at item 2.
    // UpdateLayout then applies the new offset.
    if (index < m_scrollBeginIndex + m_scrollOffset)
        m_scrollOffset = index - m_scrollBeginIndex;
    else
        m_scrollOffset = FindFirstFitting(m_scrollBeginIndex, own.cx, own.cy, index, true) - m_scrollBeginIndex;
    UpdateLayout();
    return S_OK;
}
