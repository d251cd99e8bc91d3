/*
 * Places the drop-down's rows inside a scrolling view and moves them when the highlight changes.
 * PlaceItems works out the row rectangles from top to bottom; LayoutItems applies them at once,
 * while LayoutItemsAnimated can queue the changes in m_slides for the timer to walk. AttachTo has
 * to succeed first, since both passes place nothing without m_view and m_content. SetOwner belongs
 * before AddItem, which hands each item the box known at that moment. Adding or removing items
 * does not lay out the rest, so the caller asks for a layout afterwards.
 */
#include "CFqComboBoxPearlList.h"

#include <algorithm>

#include "elements/kit/FqControlAttributes.h"
#include "elements/kit/FqPropertyKit.h"
#include "fq/FqElementApi.h"
#include "fq/FqFrameMsg.h"
#include "fq/FqObjectApi.h"
#include "layout/FqLayoutTimers.h"
#include "../FqComboShared.h"

namespace {

const wchar_t kViewName[] = L"ComboBoxPearlListView";
const wchar_t kConfigName[] = L"ComboBoxPearlList";

// One slide step of an edge toward its target, never past it.
LONG StepToward(LONG from, LONG to, int step)
{
    // With step 3, an edge at 10 bound for 14 goes to 13 and then 14; one bound for 4 goes to 7
    // and then 4. An edge already at its target falls to the second return and stays there.
    if (from < to)
        return std::min<LONG>(from + step, to);
    return std::max<LONG>(from - step, to);
}

bool SameRect(const RECT &a, const RECT &b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

} // namespace

CFqComboBoxPearlList::CFqComboBoxPearlList()
    : m_border{2, 2, 2, 2}, m_itemHeight(kDefaultItemHeight), m_multiple(1.0), m_layoutPending(false)
{
    m_timer.Create(this, &CFqComboBoxPearlList::OnSlideTick);
}

CFqComboBoxPearlList::~CFqComboBoxPearlList() { m_timer.Clear(); }

bool CFqComboBoxPearlList::Locked() { return CheckLocked() != FALSE; }

HRESULT CFqComboBoxPearlList::AttachTo(IFqElement *host, IJvData *metadata)
{
    HRESULT hr = CFqFloatingWnd::AttachTo(host, metadata);
    if (FAILED(hr))
        return hr;
    // Created here because the view and content need the popup's frame, which the base class's
    // AttachTo has to set up first.
    IFqFrame *self = GetSelfFrame(); // borrowed
    // The content has no anchor: with the view's own sizing an anchored content re-lays itself without
    // end; the layout gives it the view's width.
    if (FAILED(FqComboMakeListView(self, m_border, kViewName, m_view, m_content)))
        return E_FAIL;

    atl::CComQIPtr<IFqWin> win(self);
    if (win) {
        win->put_fixSize(TRUE);
        win->put_fixPosition(TRUE);
    }
    put_autoWidth(TRUE);
    put_ncHitTest(HTCLIENT);
    put_borderSize(m_border.left, m_border.top, m_border.right, m_border.bottom);
    m_view->put_scrollStep(0, m_itemHeight);
    put_config(CJvBSTR(kConfigName));
    return S_OK;
}

// Slides and items go before the content and view that carry them, and the base class is torn down
// last because the steps above still work on its frame.
HRESULT CFqComboBoxPearlList::Uninit()
{
    StopSlides();
    m_owner = nullptr;
    RemoveAllItems();
    if (m_content)
        m_content->Detach();
    m_content = nullptr;
    m_view = nullptr;
    return CFqFloatingWnd::Uninit();
}

HRESULT CFqComboBoxPearlList::ParseAttributes(IJvData *node)
{
    if (!node)
        return S_FALSE;
    // The base reads its own attributes from the same node first. scrollviewConfig needs the view,
    // so it fails with E_FAIL if the node is parsed before AttachTo.
    CFqFloatingWnd::ParseAttributes(node);
    FqAttributeReader read(node);
    read.Rect(L"borderSize", [&](RECT r) { put_borderSize(r.left, r.top, r.right, r.bottom); });
    read.Int(L"itemHeight", this, &CFqComboBoxPearlList::put_itemHeight);
    read.Double(L"multiple", m_multiple);
    read.Text(L"scrollviewConfig", this, &CFqComboBoxPearlList::put_scrollviewConfig);
    return S_OK;
}

HRESULT CFqComboBoxPearlList::InsertChild(IFqFrame *child, IJvData *attachParam)
{
    if (!child)
        return E_INVALIDARG;
    // A null home means the child belongs to the popup itself and goes to the base class.
    // RemoveChild asks the same helper, so a child is looked for where it was put.
    IFqFrame *home = FqComboListChildHome(child, m_view, m_content); // borrowed
    return home ? home->InsertChild(child, attachParam) : CFqFloatingWnd::InsertChild(child, attachParam);
}

HRESULT CFqComboBoxPearlList::RemoveChild(IFqFrame *child)
{
    if (!child)
        return E_INVALIDARG;
    IFqFrame *home = FqComboListChildHome(child, m_view, m_content); // borrowed
    return home ? home->RemoveChild(child) : CFqFloatingWnd::RemoveChild(child);
}

int CFqComboBoxPearlList::ContentHeight() const
{
    return FqComboRowsHeight(static_cast<int>(m_items.size()), m_itemHeight, m_multiple);
}

HRESULT CFqComboBoxPearlList::CalcSize(int, int, SIZE *size)
{
    if (!size)
        return E_INVALIDARG;
    // The width stays -1 unless the owner box reports its size, so the list is normally as wide as
    // the box. The height is the whole column plus the top and bottom border: a 120 pixel column
    // with the default border of 2 asks for 124.
    size->cx = -1;
    SIZE box = {0, 0};
    if (m_owner && SUCCEEDED(m_owner->get_size(&box)))
        size->cx = box.cx;
    size->cy = ContentHeight() + m_border.top + m_border.bottom;
    return S_OK;
}

HRESULT CFqComboBoxPearlList::put_size(SIZE size)
{
    // While the bar shows, the list keeps its size (the bar would come and go with every step).
    atl::CComPtr<IFqScrollBar> bar;
    BOOL barShown = FALSE, shown = FALSE;
    IsVisible(&shown);
    // In this state the requested size is dropped and only the rows are laid out again. Hidden, or
    // without a visible vertical bar, the popup takes the new size through the base class.
    if (shown && m_view && SUCCEEDED(m_view->GetScrollBar(1, &bar)) && bar && SUCCEEDED(bar->IsVisible(&barShown)) &&
        barShown) {
        LayoutItems();
        return S_OK;
    }
    return CFqFloatingWnd::put_size(size);
}

void CFqComboBoxPearlList::PlaceItems(RECT c, bool animate)
{
    const int h = m_itemHeight;
    const bool magnify = FqComboMagnified(m_multiple);
    const size_t n = m_items.size();
    // All highlights are read before any row is placed, because a row's height also depends on the
    // item after it.
    std::vector<BYTE> lit(n, 0);
    for (size_t i = 0; i < n; ++i)
        m_items[i]->get_highlight(&lit[i]);
    BOOL visible = FALSE;
    IsVisible(&visible);
    // Without magnification, or while the popup is hidden, an animated request places the rows at
    // once as well.
    const bool slide = magnify && animate && visible;
    // Old slides are dropped, and new ones start from each row's present rectangle. A highlight
    // that changes halfway through a slide therefore carries on from where the rows are, without a
    // jump.
    if (slide)
        m_slides.clear();
    int y = 0;
    for (size_t i = 0; i < n; ++i) {
        RECT margin = {0, 0, 0, 0};
        m_items[i]->get_margin(&margin);
        RECT target = {c.left + margin.left, y + margin.top, c.right - margin.right, 0};
        // The bounds checks come first, so the first row has no upper neighbour and the last no
        // lower one.
        const bool besideHot = (i > 0 && lit[i - 1]) || (i + 1 < n && lit[i + 1]);
        target.bottom = FqComboRowBottom(target.top, h, m_multiple, lit[i] != 0, besideHot);
        // Both margins move the next row down. With top and bottom margins of 1, a row starting at
        // y = 0 has its top at 1; if its bottom comes out at 25, y becomes 26 and the next row's
        // top is 27.
        y = target.bottom + margin.bottom;
        if (!slide) {
            m_items[i]->put_rect(target);
            continue;
        }
        RECT current = {0, 0, 0, 0};
        m_items[i]->get_rect(&current);
        // Rows already in place get no slide; if that holds for all of them, the timer is not
        // started here.
        if (!SameRect(current, target)) {
            m_slides.push_back(Slide{m_items[i], current, target});
            FqLayoutTimers().SetInterval(kSlideMs, m_timer, kSlideTimer);
        }
    }
}

HRESULT CFqComboBoxPearlList::LayoutItems()
{
    // A locked popup only notes the request. HandleFrameMsg makes up for it at the first paint
    // that finds the lock gone.
    if (Locked()) {
        m_layoutPending = true;
        return S_OK;
    }
    m_layoutPending = false;
    if (m_view && m_content) {
        RECT view = {0, 0, 0, 0};
        m_view->GetViewRect(&view);
        m_content->put_rect(RECT{0, 0, view.right - view.left, ContentHeight()});
        // Read back after put_rect so the rows follow the rectangle the content really has. It is
        // shifted to start at 0,0 because row rectangles are relative to the content.
        RECT content = {0, 0, 0, 0};
        m_content->get_rect(&content);
        PlaceItems(RECT{0, 0, content.right - content.left, content.bottom - content.top}, false);
    }
    Invalidate(nullptr);
    return S_OK;
}

// Does the same as LayoutItems but lets rows slide. It does not wait for a lock, and it clears a
// pending layout because it replaces it.
HRESULT CFqComboBoxPearlList::LayoutItemsAnimated()
{
    m_layoutPending = false;
    if (m_view && m_content) {
        RECT view = {0, 0, 0, 0};
        m_view->GetViewRect(&view);
        m_content->put_rect(RECT{0, 0, view.right - view.left, ContentHeight()});
        RECT content = {0, 0, 0, 0};
        m_content->get_rect(&content);
        PlaceItems(RECT{0, 0, content.right - content.left, content.bottom - content.top}, true);
    }
    Invalidate(nullptr);
    return S_OK;
}

void CFqComboBoxPearlList::OnSlideTick(UINT timerId)
{
    if (timerId != kSlideTimer)
        return;
    bool moved = false;
    // The lock spans the whole loop so that all rows step together instead of being redrawn one by
    // one.
    Lock();
    for (Slide &slide : m_slides) {
        if (SameRect(slide.current, slide.target))
            continue;
        slide.current.top = StepToward(slide.current.top, slide.target.top, kSlideStep);
        slide.current.bottom = StepToward(slide.current.bottom, slide.target.bottom, kSlideStep);
        slide.item->put_rect(RECT{slide.current.left, slide.current.top, slide.current.right, slide.current.bottom});
        // Left and right do not slide: once top and bottom arrived the row is where it belongs.
        if (slide.current.top == slide.target.top && slide.current.bottom == slide.target.bottom)
            slide.current = slide.target;
        moved = true;
    }
    Unlock();
    // A tick that finds every slide finished ends the run. An edge with 7 pixels to go moves 3, 3
    // and 1, and the fourth tick stops the timer.
    if (!moved)
        StopSlides();
}

void CFqComboBoxPearlList::StopSlides()
{
    m_slides.clear();
    FqLayoutTimers().Erase(m_timer, kSlideTimer);
}

HRESULT CFqComboBoxPearlList::put_borderSize(int left, int top, int right, int bottom)
{
    m_border = {left, top, right, bottom};
    if (m_view)
        m_view->put_margin(m_border);
    return S_OK;
}

// The scroll step follows the height, so one step scrolls by one plain row. Rows already placed
// keep their size until the next layout.
HRESULT CFqComboBoxPearlList::put_itemHeight(int height)
{
    m_itemHeight = height;
    if (m_view)
        m_view->put_scrollStep(0, height);
    return S_OK;
}

// Only stores the factor; it takes effect at the next layout.
HRESULT CFqComboBoxPearlList::put_multiple(double multiple)
{
    m_multiple = multiple;
    return S_OK;
}

HRESULT CFqComboBoxPearlList::get_multiple(double *multiple)
{
    if (!multiple)
        return E_INVALIDARG;
    *multiple = m_multiple;
    return S_OK;
}

HRESULT CFqComboBoxPearlList::put_scrollviewConfig(BSTR config)
{
    if (!config)
        return E_INVALIDARG;
    if (!m_view)
        return E_FAIL;
    return m_view->put_config(config);
}

HRESULT CFqComboBoxPearlList::SetOwner(IFqComboBoxPearl *box)
{
    m_owner = box;
    return S_OK;
}

HRESULT CFqComboBoxPearlList::get_scrollView(IFqScrollView **view)
{
    // The out pointer must come in null, so that a reference the caller still holds is not
    // overwritten. GetItem asks the same.
    if (!view || *view)
        return E_INVALIDARG;
    return FqGetObject(m_view, view);
}

HRESULT CFqComboBoxPearlList::Scroll(int dx, int dy)
{
    if (!m_view)
        return S_OK;
    return m_view->ScrollBy(dx, dy);
}

HRESULT CFqComboBoxPearlList::EnsureVisible(IFqComboBoxPearlItem *item)
{
    if (!item)
        return E_INVALIDARG;
    // The item's present rectangle is used, so during a slide this scrolls to where the row is
    // now, not to where it will end.
    RECT r = {0, 0, 0, 0};
    item->get_rect(&r);
    return FqComboScrollIntoView(m_view, m_content, r);
}

HRESULT CFqComboBoxPearlList::AddItem(IFqComboBoxPearlItem *item)
{
    if (!item)
        return E_INVALIDARG;
    // The item gets the owner as it is now; a later SetOwner does not reach items already added.
    item->put_owner(m_owner);
    m_items.push_back(atl::CComPtr<IFqComboBoxPearlItem>(item));
    if (IFqFrame *self = GetSelfFrame())
        self->InsertChild(item, nullptr);
    return S_OK;
}

HRESULT CFqComboBoxPearlList::RemoveItem(IFqComboBoxPearlItem *item)
{
    if (!item)
        return E_INVALIDARG;
    auto it = std::find_if(m_items.begin(), m_items.end(),
                           [&](const atl::CComPtr<IFqComboBoxPearlItem> &held) { return held.p == item; });
    if (it == m_items.end())
        return E_FAIL;
    // Kept to the end: the vector may hold the last reference.
    atl::CComPtr<IFqComboBoxPearlItem> keep = item;
    // The item's slide goes too, or the next tick would still move a row that has left the list.
    m_slides.erase(std::remove_if(m_slides.begin(), m_slides.end(), [&](const Slide &s) { return s.item.p == item; }),
                   m_slides.end());
    m_items.erase(it);
    item->Detach();
    return S_OK;
}

HRESULT CFqComboBoxPearlList::RemoveAllItems()
{
    m_slides.clear();
    // The items are moved to a local vector first, so m_items is already empty if a Detach calls
    // back into the list. The local references keep every item alive through the loop. A timer
    // still running stops itself at its next tick, since no slides are left.
    std::vector<atl::CComPtr<IFqComboBoxPearlItem>> items;
    items.swap(m_items);
    for (IFqComboBoxPearlItem *item : items)
        item->Detach();
    return S_OK;
}

HRESULT CFqComboBoxPearlList::GetItem(int index, IFqComboBoxPearlItem **item)
{
    if (!item || *item || index < 0 || index >= static_cast<int>(m_items.size()))
        return E_INVALIDARG;
    return m_items[index].CopyTo(item);
}

HRESULT CFqComboBoxPearlList::GetItemIndex(IFqComboBoxPearlItem *item, int *index)
{
    if (!item || !index)
        return E_INVALIDARG;
    // Items are matched by interface pointer. An unknown item gives E_FAIL and leaves the index
    // untouched.
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].p == item) {
            *index = static_cast<int>(i);
            return S_OK;
        }
    return E_FAIL;
}

HRESULT CFqComboBoxPearlList::GetItemCount(int *count)
{
    if (!count)
        return E_INVALIDARG;
    *count = static_cast<int>(m_items.size());
    return S_OK;
}

HRESULT CFqComboBoxPearlList::HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                                             BOOL *continueRoute)
{
    if (record && atl::IsSameObject(target, GetSelfFrame())) {
        // The layout has to come before the base class handles the paint, or this paint would show
        // the old rows.
        if (record->dwMsgId == FQMSG_PAINT && m_layoutPending && !Locked())
            LayoutItems();
        if (record->dwMsgId == FQMSG_SIZECHANGE) {
            // The base class goes first here, so that LayoutItems measures the view after it has
            // handled the new size.
            HRESULT hr = CFqFloatingWnd::HandleFrameMsg(target, record, handled, result, continueRoute);
            LayoutItems();
            return hr;
        }
    }
    return CFqFloatingWnd::HandleFrameMsg(target, record, handled, result, continueRoute);
}

HRESULT CFqComboBoxPearlList::PreviewFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                                              BOOL *continueRoute)
{
    // Hit tests that the shared helper answers end here; everything else takes the base class's
    // route.
    if (FqComboListHitTest(record, handled, result, continueRoute))
        return S_OK;
    return CFqFloatingWnd::PreviewFrameMsg(target, record, handled, result, continueRoute);
}
