/*
 * Arranges a panel's children one after another, wrapped into lines, or in equal shares of the
 * room. m_items holds the order: an insertion enters the item first and takes it out again if the
 * base class refuses it. Arrange picks Stack, Fill, Flow or Split by orientation, while CalcSize
 * works out the wanted size without moving anything. Placing runs over a copy of the order, since
 * the order may change meanwhile. A sort asked for while the panel is locked waits for Unlock.
 */
#include "CFqStackPanel.h"

#include <algorithm>

#include "elements/kit/FqAttributeReader.h"
#include "fq/FqMetadataApi.h"

namespace {
const int kFreeHint = INT_MIN;

RECT Margins(IFqFrame *item)
{
    RECT m = {0, 0, 0, 0};
    item->get_margin(&m);
    return m;
}
} // namespace

// A bottom-up merge sort: runs of 1, 2, 4 and so on are merged in pairs from one array into the
// other. With five items the pass at width 4 merges items 0 to 3 with item 4. The indexes are
// bounded by mid and hi alone, so a comparer with contradictory answers gives an odd order but no
// stray access. A failed Compare counts as not before. The caller's vector is changed only at the
// end.
void FqSortFrames(std::vector<atl::CComPtr<IFqFrame>> &items, IFqElementSort *sorter)
{
    const size_t n = items.size();
    if (!sorter || n < 2)
        return;
    auto before = [sorter](IFqFrame *a, IFqFrame *b) {
        BOOL answer = FALSE;
        if (FAILED(sorter->Compare(a, b, &answer)))
            return false;
        return answer != FALSE;
    };
    std::vector<atl::CComPtr<IFqFrame>> from(items), to(n);
    for (size_t width = 1; width < n; width *= 2) {
        for (size_t lo = 0; lo < n; lo += 2 * width) {
            size_t mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
            size_t i = lo, j = mid, k = lo;
            while (i < mid && j < hi) {
                // The right item moves first only when it goes strictly before: stable.
                if (before(from[j], from[i]))
                    to[k++] = from[j++];
                else
                    to[k++] = from[i++];
            }
            while (i < mid)
                to[k++] = from[i++];
            while (j < hi)
                to[k++] = from[j++];
        }
        from.swap(to);
    }
    items.swap(from);
}

CFqStackPanel::CFqStackPanel()
    : m_orientation(FQSTACK_VERTICAL), m_same(FALSE), m_layoutOnInsert(FALSE), m_sortPending(false),
      m_fillItem(kFqNoFillItem)
{
}

HRESULT CFqStackPanel::Uninit()
{
    m_items.clear();
    m_sorter.Release();
    return CFqFrame::Uninit();
}

// The base class unlocks first, because Sort asks CheckLocked: if the panel is still locked, the
// sort is marked as pending again and waits for the next Unlock. Without a pending sort all items
// are laid out.
HRESULT CFqStackPanel::Unlock()
{
    CFqFrame::Unlock();
    if (m_sortPending)
        Sort();
    else
        LayoutChild(nullptr);
    return S_OK;
}

HRESULT CFqStackPanel::ParseAttributes(IJvData *node)
{
    HRESULT hr = CFqFrame::ParseAttributes(node);
    if (!node)
        return kFqLayoutDeferred;
    FqAttributeReader read(node);
    read.Enum(L"orientation", [&](int value) { put_orientation(value); });
    read.Bool(L"same", [&](BOOL same) { put_same(same); });
    read.Int(L"fillItem", [&](int item) { put_fillItem(item); });
    return hr;
}

int CFqStackPanel::IndexOf(IFqFrame *frame) const
{
    for (int i = (int)m_items.size() - 1; i >= 0; --i)
        if (m_items[i] == frame)
            return i;
    return -1;
}

HRESULT CFqStackPanel::LayoutChild(IFqFrame *child)
{
    // A pass that waits covers every item.
    if (m_layoutPending)
        child = nullptr;
    return CFqPanel::LayoutChild(child);
}

// Tells whether a new child leaves the stack as it is, which lets InsertChild skip the layout.
// Only the stacking axis counts: in a vertical stack an item of height 0 with a top margin of 4
// takes room, and so does one of width 0 and height 20. In the flow and split orientations only a
// hidden child takes none.
bool CFqStackPanel::TakesNoRoom(IFqFrame *child)
{
    BOOL hidden = FALSE;
    child->get_hidden(&hidden);
    if (hidden)
        return true;
    RECT r = {0, 0, 0, 0};
    child->get_rect(&r);
    RECT m = Margins(child);
    if (m_orientation == FQSTACK_HORIZONTAL)
        return r.right - r.left < 1 && m.left < 1 && m.right < 1;
    if (m_orientation == FQSTACK_VERTICAL)
        return r.bottom - r.top < 1 && m.top < 1 && m.bottom < 1;
    return false;
}

HRESULT CFqStackPanel::InsertChild(IFqFrame *child, IJvData *attachParam)
{
    if (!child)
        return E_FAIL;
    bool added = IndexOf(child) < 0;
    if (added)
        m_items.push_back(atl::CComPtr<IFqFrame>(child));
    HRESULT hr = CFqFrame::InsertChild(child, attachParam);
    if (hr != S_OK) {
        // Not our child: it leaves the order it was put into.
        if (added)
            m_items.pop_back();
        return hr;
    }
    InvalidateAutoSize();
    bool split = m_orientation == FQSTACK_VERTICAL_SPLIT || m_orientation == FQSTACK_HORIZONTAL_SPLIT;
    // With same, a fill item or a split, one child can shift or resize the others even if it is
    // empty itself, so those cases lay out whatever TakesNoRoom would say.
    if (m_layoutOnInsert || m_same || m_fillItem != kFqNoFillItem || split || !TakesNoRoom(child))
        LayoutChild(child);
    return hr;
}

HRESULT CFqStackPanel::RemoveChild(IFqFrame *child)
{
    int index = IndexOf(child);
    if (index >= 0)
        m_items.erase(m_items.begin() + index);
    return CFqPanel::RemoveChild(child);
}

HRESULT CFqStackPanel::put_orientation(int value)
{
    m_orientation = value;
    DoLayout();
    return S_OK;
}

HRESULT CFqStackPanel::get_orientation(int *value)
{
    if (!value)
        return E_POINTER;
    *value = m_orientation;
    return S_OK;
}

HRESULT CFqStackPanel::put_same(BOOL value)
{
    m_same = value;
    return S_OK;
}

HRESULT CFqStackPanel::get_same(BOOL *value)
{
    if (!value)
        return E_POINTER;
    *value = m_same;
    return S_OK;
}

HRESULT CFqStackPanel::SetLayoutOnInsert(BOOL value)
{
    m_layoutOnInsert = value;
    return S_OK;
}

HRESULT CFqStackPanel::GetLayoutOnInsert(BOOL *value)
{
    if (!value)
        return E_POINTER;
    *value = m_layoutOnInsert;
    return S_OK;
}

HRESULT CFqStackPanel::put_fillItem(int value)
{
    m_fillItem = value;
    LayoutChild(nullptr);
    return S_OK;
}

HRESULT CFqStackPanel::get_fillItem(int *value)
{
    if (!value)
        return E_POINTER;
    *value = m_fillItem;
    return S_OK;
}

HRESULT CFqStackPanel::GetItem(int index, IFqFrame **item)
{
    if (!item)
        return E_POINTER;
    *item = nullptr;
    if (index < 0 || index >= (int)m_items.size() || !m_items[index])
        return E_FAIL;
    return m_items[index].CopyTo(item);
}

HRESULT CFqStackPanel::SetSorter(IFqElementSort *sorter)
{
    m_sorter = sorter;
    return S_OK;
}

HRESULT CFqStackPanel::Sort()
{
    if (CheckLocked()) {
        m_sortPending = true;
        DoLayout();
        return S_OK;
    }
    m_sortPending = false;
    // Sorted on a copy: a comparer that changes the panel meanwhile cannot pull items from under it.
    Items sorted(m_items);
    atl::CComPtr<IFqElementSort> sorter(m_sorter);
    FqSortFrames(sorted, sorter);
    // If items came or went during the comparisons, so that the counts differ, the sorted copy is
    // dropped and the current order stays.
    if (sorted.size() == m_items.size())
        m_items.swap(sorted);
    DoLayout();
    return S_OK;
}

// The index may equal the count, which appends. A frame already in the order is refused; MoveItem
// is the way to shift it. On failure the entry is looked up anew, since its index may have changed
// during the base call.
HRESULT CFqStackPanel::InsertItem(IFqFrame *frame, int index)
{
    if (!frame || IndexOf(frame) >= 0 || index < 0 || index > (int)m_items.size())
        return E_FAIL;
    m_items.insert(m_items.begin() + index, atl::CComPtr<IFqFrame>(frame));
    HRESULT hr = CFqFrame::InsertChild(frame, nullptr);
    if (hr != S_OK) {
        int at = IndexOf(frame);
        if (at >= 0)
            m_items.erase(m_items.begin() + at);
        return hr;
    }
    InvalidateAutoSize();
    LayoutChild(frame);
    return hr;
}

// The index is the place in the finished order, not a gap between items: moving A to 2 in A B C D
// first gives B C D, then B C A D. That is why the count itself is out of range here, unlike in
// InsertItem. The local reference keeps the frame alive between erase and insert.
HRESULT CFqStackPanel::MoveItem(IFqFrame *frame, int index)
{
    int from = IndexOf(frame);
    if (from < 0 || index < 0 || index >= (int)m_items.size())
        return E_FAIL;
    atl::CComPtr<IFqFrame> item(m_items[from]);
    m_items.erase(m_items.begin() + from);
    m_items.insert(m_items.begin() + index, item);
    DoLayout();
    return S_OK;
}

SIZE CFqStackPanel::OuterSize(IFqFrame *item)
{
    SIZE size = {0, 0};
    item->get_size(&size);
    RECT m = Margins(item);
    return {size.cx + m.left + m.right, size.cy + m.top + m.bottom};
}

// Adds up the thickness of the lines. For rows with a limit of 100 and items of 40x10, 50x20 and
// 30x15, the third would reach 120, so the first row closes with height 20, the second has 15 and
// the answer is 35. An item longer than the limit still gets a line.
int CFqStackPanel::FlowExtent(const std::vector<SIZE> &sizes, bool vertical, int limit)
{
    int total = 0, across = 0, along = 0;
    bool open = false;
    for (const SIZE &s : sizes) {
        int a = vertical ? s.cy : s.cx, b = vertical ? s.cx : s.cy;
        if (open && along + a > limit) {
            total += across;
            across = 0;
            along = 0;
        }
        open = true;
        across = std::max(across, b);
        along += a;
    }
    return total + across;
}

// Works from the items' current outer sizes and ignores both size hints. Along the stacking axis
// the sizes add up, across it the largest counts; a split is measured like the plain stack. With
// same, the first present item's size stands for each one after it.
HRESULT CFqStackPanel::CalcSize(int, int, SIZE *size)
{
    if (!size)
        return E_INVALIDARG;
    std::vector<SIZE> sizes;
    sizes.reserve(m_items.size());
    bool haveFirst = false;
    SIZE first = {0, 0};
    for (const auto &item : m_items) {
        if (!IsPresent(item))
            continue;
        if (m_same && haveFirst) {
            sizes.push_back(first);
            continue;
        }
        SIZE s = OuterSize(item);
        if (!haveFirst) {
            first = s;
            haveFirst = true;
        }
        sizes.push_back(s);
    }
    SIZE answer = {0, 0};
    switch (m_orientation) {
    case FQSTACK_VERTICAL:
    case FQSTACK_VERTICAL_SPLIT:
        for (const SIZE &s : sizes) {
            answer.cx = std::max(answer.cx, s.cx);
            answer.cy += s.cy;
        }
        break;
    case FQSTACK_HORIZONTAL:
    case FQSTACK_HORIZONTAL_SPLIT:
        for (const SIZE &s : sizes) {
            answer.cx += s.cx;
            answer.cy = std::max(answer.cy, s.cy);
        }
        break;
    case FQSTACK_VERTICAL_FLOW: {
        // A flow needs a fixed length to wrap at, so it takes the panel's own current height less
        // the padding, and only the width is worked out from the items.
        RECT c = GetLocalRect();
        RECT p = GetPaddingRect();
        int h = (c.bottom - c.top) - p.top - p.bottom;
        answer.cx = FlowExtent(sizes, true, h);
        answer.cy = h;
        break;
    }
    case FQSTACK_HORIZONTAL_FLOW: {
        RECT c = GetLocalRect();
        RECT p = GetPaddingRect();
        int w = (c.right - c.left) - p.left - p.right;
        answer.cx = w;
        answer.cy = FlowExtent(sizes, false, w);
        break;
    }
    default:
        break;
    }
    *size = answer;
    return S_OK;
}

HRESULT CFqStackPanel::Arrange(IFqFrame *child)
{
    switch (m_orientation) {
    case FQSTACK_VERTICAL_SPLIT:
    case FQSTACK_HORIZONTAL_SPLIT:
        Split();
        break;
    case FQSTACK_VERTICAL:
    case FQSTACK_HORIZONTAL:
        if (m_fillItem != kFqNoFillItem)
            Fill();
        else
            Stack(child);
        break;
    case FQSTACK_VERTICAL_FLOW:
    case FQSTACK_HORIZONTAL_FLOW:
        Flow();
        break;
    default:
        break;
    }
    return S_OK;
}

void CFqStackPanel::Stack(IFqFrame *child)
{
    const bool vertical = m_orientation == FQSTACK_VERTICAL;
    RECT c = GetClientRect();
    const int W = c.right - c.left, H = c.bottom - c.top;
    int x = c.left, y = c.top;
    // A snapshot: placing an item may change the order (a removal from its size handler).
    Items items(m_items);
    size_t start = 0;
    // Starts at the given child and leaves the items before it alone, which requires that they are
    // already placed. With same the first item sets the size of the rest, so the pass starts from
    // the beginning.
    if (child && !m_same) {
        int index = -1;
        for (int i = (int)items.size() - 1; i >= 0; --i) {
            if (items[i] == child) {
                index = i;
                break;
            }
        }
        if (index < 0)
            return;
        start = (size_t)index;
        // Looks back for the nearest visible item that has some extent and continues after its
        // margin: with a bottom at 40 and a bottom margin of 5 the child starts at 45. If there is
        // none, it starts at the edge of the client area.
        for (int j = index - 1; j >= 0; --j) {
            IFqFrame *earlier = items[j];
            BOOL hidden = FALSE;
            earlier->get_hidden(&hidden);
            if (hidden)
                continue;
            RECT r = {0, 0, 0, 0};
            earlier->get_rect(&r);
            RECT m = Margins(earlier);
            if (vertical && r.bottom - r.top + m.top + m.bottom > 0) {
                y = r.bottom + m.bottom;
                break;
            }
            if (!vertical && r.right - r.left + m.left + m.right > 0) {
                x = r.right + m.right;
                break;
            }
        }
    }
    bool haveFirst = false;
    RECT firstRect = {0, 0, 0, 0};
    POINT firstCursor = {0, 0};
    SIZE firstCell = {0, 0};
    for (size_t i = start; i < items.size(); ++i) {
        IFqFrame *item = items[i];
        if (!IsPresent(item))
            continue;
        if (m_same && haveFirst) {
            // Repeats the first item's final rectangle, with its margins and anchoring already
            // worked in, moved by the cursor's advance. If the first cell starts at 0, is 30 high
            // and its item lies at 5..25, the third item, with y at 60, gets 65..85.
            RECT r = firstRect;
            OffsetRect(&r, x - firstCursor.x, y - firstCursor.y);
            item->put_rect(r);
        } else {
            SIZE outer = {0, 0};
            item->CalcAnchoredSize(vertical ? W : kFreeHint, vertical ? kFreeHint : H, &outer);
            RECT cell = vertical ? RECT{x, y, x + W, y + outer.cy} : RECT{x, y, x + outer.cx, y + H};
            item->PlaceInRect(cell);
            if (m_same) {
                haveFirst = true;
                item->get_rect(&firstRect);
                firstCursor = {x, y};
                firstCell = {cell.right - cell.left, cell.bottom - cell.top};
            } else {
                firstCell = {cell.right - cell.left, cell.bottom - cell.top};
            }
        }
        if (vertical)
            y += firstCell.cy;
        else
            x += firstCell.cx;
    }
    InvalidateAutoSize();
}

void CFqStackPanel::Flow()
{
    const bool vertical = m_orientation == FQSTACK_VERTICAL_FLOW;
    RECT c = GetClientRect();
    Items items(m_items);
    int x = c.left, y = c.top;
    // With same, the first present item sets the cell for all. Cells of width 40 in a client area
    // 100 wide start at 0 and 40; the third would end at 120 and goes to the next row. A cell at
    // the start of a line is never wrapped, so one larger than the panel does not leave an empty
    // line.
    if (m_same) {
        bool haveFirst = false;
        SIZE first = {0, 0};
        for (const auto &item : items) {
            if (!IsPresent(item))
                continue;
            if (!haveFirst) {
                item->CalcAnchoredSize(kFreeHint, kFreeHint, &first);
                haveFirst = true;
            } else if (vertical && y + first.cy > c.bottom && y != c.top) {
                x += first.cx;
                y = c.top;
            } else if (!vertical && x + first.cx > c.right && x != c.left) {
                y += first.cy;
                x = c.left;
            }
            item->PlaceInRect({x, y, x + first.cx, y + first.cy});
            if (vertical)
                y += first.cy;
            else
                x += first.cx;
        }
        return;
    }
    std::vector<IFqFrame *> line; // borrowed from items
    int across = 0;
    // A line is placed only when it is complete, because its thickness is that of its thickest
    // item. Here at runs along the line, then the cursor moves across to where the next line
    // starts.
    auto close = [&]() {
        int at = vertical ? c.top : c.left;
        for (IFqFrame *item : line) {
            SIZE outer = OuterSize(item);
            if (vertical) {
                item->PlaceInRect({x, at, x + across, at + outer.cy});
                at += outer.cy;
            } else {
                item->PlaceInRect({at, y, at + outer.cx, y + across});
                at += outer.cx;
            }
        }
        if (vertical) {
            x += across;
            y = c.top;
        } else {
            y += across;
            x = c.left;
        }
        line.clear();
        across = 0;
    };
    for (const auto &item : items) {
        if (!IsPresent(item))
            continue;
        SIZE outer = {0, 0};
        item->CalcAnchoredSize(kFreeHint, kFreeHint, &outer);
        // Closing an empty line changes nothing, as across is still 0, so an item too long for the
        // panel leaves no gap before it and runs past the edge.
        if (vertical ? y + outer.cy > c.bottom : x + outer.cx > c.right)
            close();
        line.push_back(item);
        if (vertical) {
            across = std::max(across, (int)outer.cx);
            y += outer.cy;
        } else {
            across = std::max(across, (int)outer.cy);
            x += outer.cx;
        }
    }
    close();
}

void CFqStackPanel::Split()
{
    const bool vertical = m_orientation == FQSTACK_VERTICAL_SPLIT;
    RECT c = GetClientRect();
    Items present;
    for (const auto &item : m_items)
        if (IsPresent(item))
            present.push_back(item);
    const int n = (int)present.size();
    if (n == 0)
        return;
    const int total = vertical ? c.bottom - c.top : c.right - c.left;
    // The remainder goes to the first items, one pixel each, so the cells fill the length exactly:
    // 100 for three items gives 34, 33 and 33.
    const int share = total / n, extra = total % n;
    int at = vertical ? c.top : c.left;
    for (int i = 0; i < n; ++i) {
        int length = share + (i < extra ? 1 : 0);
        RECT cell = vertical ? RECT{c.left, at, c.right, at + length} : RECT{at, c.top, at + length, c.bottom};
        present[i]->PlaceInRect(cell);
        at += length;
    }
}

// Stacks the items before the fill item from the near edge and those after it from the far edge,
// and the fill item gets what is left. With a height of 100 and neighbours of 20 and 30, they take
// 0..20 and 70..100 and the fill item 20..70. If the fill item is not present, that middle stays
// empty.
void CFqStackPanel::Fill()
{
    const bool vertical = m_orientation == FQSTACK_VERTICAL;
    RECT c = GetClientRect();
    const int W = c.right - c.left, H = c.bottom - c.top;
    Items items(m_items);
    const int count = (int)items.size();
    if (count == 0)
        return;
    // The index counts absent items too, so hiding one does not pass the filling on to another. An
    // index outside the order means the last item.
    int f = m_fillItem;
    if (f < 0 || f >= count)
        f = count - 1;
    int x = c.left, y = c.top;
    for (int i = 0; i < f; ++i) {
        IFqFrame *item = items[i];
        if (!IsPresent(item))
            continue;
        SIZE outer = {0, 0};
        item->CalcAnchoredSize(vertical ? W : kFreeHint, vertical ? kFreeHint : H, &outer);
        if (vertical) {
            item->PlaceInRect({x, y, x + W, y + outer.cy});
            y += outer.cy;
        } else {
            item->PlaceInRect({x, y, x + outer.cx, y + H});
            x += outer.cx;
        }
    }
    int bottom = c.bottom, right = c.right;
    for (int i = count - 1; i > f; --i) {
        IFqFrame *item = items[i];
        if (!IsPresent(item))
            continue;
        SIZE outer = {0, 0};
        item->CalcAnchoredSize(vertical ? W : kFreeHint, vertical ? kFreeHint : H, &outer);
        if (vertical) {
            item->PlaceInRect({c.left, bottom - outer.cy, c.left + W, bottom});
            bottom -= outer.cy;
        } else {
            item->PlaceInRect({right - outer.cx, c.top, right, c.top + H});
            right -= outer.cx;
        }
    }
    // The fill item takes the room whatever its anchor, less its margins.
    IFqFrame *fill = items[f];
    if (IsPresent(fill)) {
        RECT r = vertical ? RECT{x, y, c.right, bottom} : RECT{x, c.top, right, c.bottom};
        RECT m = Margins(fill);
        fill->put_rect({r.left + m.left, r.top + m.top, r.right - m.right, r.bottom - m.bottom});
    }
}
