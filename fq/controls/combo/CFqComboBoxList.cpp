/*
 * Keeps the items of a drop-down in display order and stacks them as rows in a content frame that
 * a view scrolls. Adding or removing an item changes the vector and the frame tree but moves no
 * row: rows get their rectangles in UpdateLayout, which runs on Unlock, after filtering and when
 * the list's own frame changes size. Changing many items between Lock and Unlock therefore costs
 * one layout. AttachTo makes the view and the content, and layout fails without them. Tool tip
 * notifications and hit testing are answered before the floating window sees them.
 */
#include "CFqComboBoxList.h"

#include <oleauto.h>
#include <commctrl.h>

#include <algorithm>
#include <cmath>

#include "elements/frames/CFqFrame.h"
#include "elements/kit/FqPropertyKit.h"
#include "fq/FqElementApi.h"
#include "fq/FqFrameMsg.h"
#include "fq/FqObjectApi.h"
#include "FqComboShared.h"

namespace {

const wchar_t kListViewName[] = L"ComboBoxListView";

// A null item reads as an empty string, so the sorting and filtering code needs no null check of
// its own.
CJvBSTR TextOf(IFqComboBoxItem *item)
{
    CJvBSTR text;
    if (item)
        item->get_text(&text);
    return text;
}

} // namespace

CFqComboBoxList::CFqComboBoxList()
    : m_listMargin{2, 2, 2, 2}, m_itemHeight(kDefaultItemHeight), m_multiple(1.0), m_autoSort(FALSE), m_locked(FALSE),
      m_layoutPending(FALSE)
{
}

CFqComboBoxList::~CFqComboBoxList() {}

bool CFqComboBoxList::Magnified() const { return FqComboMagnified(m_multiple); }

// A null item or a failed query counts as hidden, so an item whose state can't be read gets no row
// at the plain height and is passed over by the keyboard walk.
bool CFqComboBoxList::IsHidden(IFqComboBoxItem *item)
{
    BOOL hidden = TRUE;
    return !item || FAILED(item->get_hidden(&hidden)) || hidden;
}

// The base class attaches first and its result is what the caller gets, unless the list view can't
// be built, which answers E_FAIL.
HRESULT CFqComboBoxList::AttachTo(IFqElement *host, IJvData *metadata)
{
    HRESULT hr = CFqFloatingWnd::AttachTo(host, metadata);
    IFqFrame *self = GetSelfFrame(); // borrowed
    atl::CComQIPtr<IFqWin> win(self);
    if (win)
        win->put_fixSize(TRUE);
    put_autoWidth(TRUE);

    if (FAILED(FqComboMakeListView(self, m_listMargin, kListViewName, m_view, m_content)))
        return E_FAIL;

    put_ncHitTest(HTCLIENT);
    if (win)
        win->put_fixPosition(TRUE);
    // The constructor already holds this value, but only now is there a view to take it as its
    // scroll step. A height set before AttachTo is replaced by the default here.
    put_itemHeight(kDefaultItemHeight);
    return hr;
}

HRESULT CFqComboBoxList::Uninit()
{
    m_owner = nullptr;
    // The items must go while m_content is still set: RemoveAllItems takes them out of that frame
    // and skips the step once the pointer is null.
    RemoveAllItems();
    if (m_content)
        m_content->Detach();
    m_content = nullptr;
    m_view = nullptr;
    if (m_tip)
        m_tip->Detach();
    m_tip = nullptr;
    m_itemNormalBkg = nullptr;
    m_itemHighlightBkg = nullptr;
    return CFqFloatingWnd::Uninit();
}

// While m_locked is set, UpdateLayout returns S_OK without moving anything, and AddItem locks each
// newcomer so that it matches the items locked here.
HRESULT CFqComboBoxList::Lock()
{
    for (IFqComboBoxItem *item : m_items)
        item->Lock();
    m_locked = TRUE;
    return CFqFloatingWnd::Lock();
}

HRESULT CFqComboBoxList::Unlock()
{
    for (IFqComboBoxItem *item : m_items)
        item->Unlock();
    // Cleared before the layout below, which would otherwise return early and leave the rows where
    // they were before the lock.
    m_locked = FALSE;
    HRESULT hr = CFqFloatingWnd::Unlock();
    UpdateLayout(0);
    return hr;
}

HRESULT CFqComboBoxList::InsertChild(IFqFrame *child, IJvData *attachParam)
{
    if (!child)
        return E_FAIL;
    // A frame found by the lookup takes the child; with none, the child goes into the floating
    // window itself. RemoveChild asks the same lookup, so the two must stay in step.
    IFqFrame *home = FqComboListChildHome(child, m_view, m_content); // borrowed
    return home ? home->InsertChild(child, attachParam) : CFqFloatingWnd::InsertChild(child, attachParam);
}

HRESULT CFqComboBoxList::RemoveChild(IFqFrame *child)
{
    if (!child)
        return E_FAIL;
    IFqFrame *home = FqComboListChildHome(child, m_view, m_content); // borrowed
    return home ? home->RemoveChild(child) : CFqFloatingWnd::RemoveChild(child);
}

// With a height of 20 and five items, two of them hidden, the plain list gives 60, or 100 when
// allItems is set. A magnified list works from the item count alone and ignores allItems.
int CFqComboBoxList::ItemAreaHeight(bool allItems)
{
    const int h = m_itemHeight;
    const int n = static_cast<int>(m_items.size());
    if (!Magnified()) {
        int shown = 0;
        for (IFqComboBoxItem *item : m_items)
            shown += allItems || !IsHidden(item);
        return h * shown;
    }
    return FqComboRowsHeight(n, h, m_multiple);
}

// The hints are ignored. The width is the owner box's, or -1 when there is no owner or it gives no
// size. The height counts hidden items too: five rows of 20 with margins of 2 above and below give
// 104.
HRESULT CFqComboBoxList::CalcSize(int, int, SIZE *size)
{
    if (!size)
        return E_POINTER;
    size->cx = -1;
    if (m_owner) {
        SIZE box = {0, 0};
        if (SUCCEEDED(m_owner->get_size(&box)))
            size->cx = box.cx;
    }
    size->cy = m_listMargin.top + m_listMargin.bottom + ItemAreaHeight(true);
    return S_OK;
}

// Works from m_items in order, so the vector's order is the order on screen. Without a view or
// content it fails; while locked it does nothing and reports success.
HRESULT CFqComboBoxList::UpdateLayout(int)
{
    if (!m_view || !m_content)
        return E_FAIL;
    if (m_locked)
        return S_OK;
    RECT view = {0, 0, 0, 0};
    m_view->GetViewRect(&view);
    const int width = view.right - view.left;
    const int area = ItemAreaHeight(false);
    m_content->put_rect(RECT{0, 0, width, area});
    // Giving the content its height can change the room the view has left, for instance when a
    // scroll bar appears. The width is read again, and the content and the rows below use the
    // second value.
    m_view->GetViewRect(&view);
    const int newWidth = view.right - view.left;
    if (newWidth != width)
        m_content->put_rect(RECT{0, 0, newWidth, area});

    const bool magnified = Magnified();
    const int h = m_itemHeight;
    int y = 0;
    const size_t n = m_items.size();
    // y is the running top of the next row. With a height of 20 and margins of 1 above and below,
    // the first row spans 1 to 21 and the next starts from 22.
    for (size_t i = 0; i < n; ++i) {
        IFqComboBoxItem *item = m_items[i];
        RECT margin = {0, 0, 0, 0};
        item->get_margin(&margin);
        const int top = y + margin.top;
        int bottom = top + h;
        if (!magnified) {
            // Skipped before y moves, so the next shown item takes this place and no gap is left.
            // A magnified list doesn't skip hidden items.
            if (IsHidden(item))
                continue;
        } else {
            // A row is lit when its state reads 1; a failed query counts as not lit.
            auto lit = [&](size_t at) {
                int state = 0;
                return SUCCEEDED(m_items[at]->GetState(&state)) && state == 1;
            };
            // A row's height depends on whether it or a direct neighbour is lit. The index tests
            // keep the first and last rows from looking past the ends of the vector.
            bottom = FqComboRowBottom(top, h, m_multiple, lit(i), (i > 0 && lit(i - 1)) || (i + 1 < n && lit(i + 1)));
        }
        item->put_rect(RECT{margin.left, top, newWidth - margin.right, bottom});
        y = bottom + margin.bottom;
    }
    Invalidate(nullptr);
    m_layoutPending = FALSE;
    return S_OK;
}

// With no background set this answers E_FAIL, just as for a null out pointer. Otherwise the caller
// receives a reference of its own to release.
HRESULT CFqComboBoxList::get_itemNormalBkg(IFqDraw **draw)
{
    if (!draw || !m_itemNormalBkg)
        return E_FAIL;
    return m_itemNormalBkg.CopyTo(draw);
}

// Kept for items added later and passed at once to those present. Null is passed on here too,
// while AddItem hands over only a background that is set.
HRESULT CFqComboBoxList::put_itemNormalBkg(IFqDraw *draw)
{
    m_itemNormalBkg = draw;
    for (IFqComboBoxItem *item : m_items)
        item->put_normalBkg(draw);
    return S_OK;
}

HRESULT CFqComboBoxList::get_itemHighlightBkg(IFqDraw **draw)
{
    if (!draw || !m_itemHighlightBkg)
        return E_FAIL;
    return m_itemHighlightBkg.CopyTo(draw);
}

HRESULT CFqComboBoxList::put_itemHighlightBkg(IFqDraw *draw)
{
    m_itemHighlightBkg = draw;
    for (IFqComboBoxItem *item : m_items)
        item->put_highlightBkg(draw);
    return S_OK;
}

HRESULT CFqComboBoxList::get_itemHeight(int *value) { return FqGetValue(m_itemHeight, value, kNullOutAnswer); }

// One wheel or arrow step scrolls by this amount vertically. Existing rows keep their old height
// until the next UpdateLayout.
HRESULT CFqComboBoxList::put_itemHeight(int value)
{
    m_itemHeight = value;
    if (m_view)
        m_view->put_scrollStep(0, value);
    return S_OK;
}

FQ_FIELD_PROPERTY(CFqComboBoxList, multiple, double, m_multiple)

HRESULT CFqComboBoxList::get_listMargin(RECT *value) { return FqGetValue(m_listMargin, value, kNullOutAnswer); }

// Before AttachTo the margin is only stored; AttachTo then builds the view with it.
HRESULT CFqComboBoxList::put_listMargin(RECT value)
{
    m_listMargin = value;
    if (m_view)
        m_view->put_margin(value);
    return S_OK;
}

// The value isn't stored, so it reaches only the items in the list now and has to be set again for
// items added later.
HRESULT CFqComboBoxList::put_eraseButton(BOOL value)
{
    for (IFqComboBoxItem *item : m_items)
        item->put_eraseButton(value);
    return S_OK;
}

// Calls one string setter on each item and ignores the results. The calling convention is part of
// the pointer type because the interface methods use it. Nothing is stored, so later items don't
// receive the value.
void CFqComboBoxList::ForEachItem(HRESULT (STDMETHODCALLTYPE IFqComboBoxItem::*setter)(BSTR), BSTR value)
{
    for (IFqComboBoxItem *item : m_items)
        (item->*setter)(value);
}

HRESULT CFqComboBoxList::put_eraseButtonConfig(BSTR name)
{
    ForEachItem(&IFqComboBoxItem::put_eraseButtonConfig, name);
    return S_OK;
}

HRESULT CFqComboBoxList::put_eraseButtonTip(BSTR text)
{
    ForEachItem(&IFqComboBoxItem::put_eraseButtonTip, text);
    return S_OK;
}

// Prepares the item with owner, backgrounds and lock state before it enters the vector and the
// frame tree. No row is placed here: UpdateLayout or Unlock has to follow.
HRESULT CFqComboBoxList::AddItem(IFqComboBoxItem *item)
{
    if (!item)
        return E_FAIL;
    m_layoutPending = TRUE;
    item->SetComboBox(m_owner);
    if (m_itemNormalBkg)
        item->put_normalBkg(m_itemNormalBkg);
    if (m_itemHighlightBkg)
        item->put_highlightBkg(m_itemHighlightBkg);
    if (m_locked)
        item->Lock();
    auto at = m_items.end();
    // The new item goes before the first one whose text sorts after it in the user's locale, so
    // equal texts keep their order of arrival. Adding "Bob" to "Ann", "Bob", "Carl" puts it third.
    // This holds only if the list is already sorted.
    if (m_autoSort) {
        const CJvBSTR text = TextOf(item);
        at = std::find_if(m_items.begin(), m_items.end(), [&](const atl::CComPtr<IFqComboBoxItem> &existing) {
            return VarBstrCmp(text, TextOf(existing), LOCALE_USER_DEFAULT, 0) == VARCMP_LT;
        });
    }
    m_items.insert(at, atl::CComPtr<IFqComboBoxItem>(item));
    if (IFqFrame *self = GetSelfFrame())
        self->InsertChild(item, nullptr);
    return S_OK;
}

HRESULT CFqComboBoxList::RemoveItem(IFqComboBoxItem *item)
{
    m_layoutPending = TRUE;
    if (!item)
        return E_FAIL;
    // Items are matched by pointer, not by text, so two items with the same text stay distinct.
    auto it = std::find_if(m_items.begin(), m_items.end(),
                           [&](const atl::CComPtr<IFqComboBoxItem> &existing) { return existing.p == item; });
    if (it == m_items.end())
        return E_FAIL;
    // Kept until the end: the vector may hold the last reference.
    atl::CComPtr<IFqComboBoxItem> keep = item;
    if (!m_locked)
        item->Unlock();
    m_items.erase(it);
    // The item leaves the content frame first and is detached after that, in the same order as in
    // RemoveAllItems.
    if (m_content)
        m_content->RemoveChild(item);
    item->Detach();
    return S_OK;
}

HRESULT CFqComboBoxList::RemoveAllItems()
{
    std::vector<atl::CComPtr<IFqComboBoxItem>> items;
    // The list is already empty while the items are taken down, so a call that comes back here
    // can't disturb the loop. The local vector keeps the items alive until the end.
    items.swap(m_items);
    for (IFqComboBoxItem *item : items) {
        if (m_content)
            m_content->RemoveChild(item);
        item->Detach();
    }
    m_layoutPending = TRUE;
    return S_OK;
}

HRESULT CFqComboBoxList::GetItemCount(int *count)
{
    if (!count)
        return E_INVALIDARG;
    *count = static_cast<int>(m_items.size());
    return S_OK;
}

HRESULT CFqComboBoxList::GetItem(int index, IFqComboBoxItem **item)
{
    // The out pointer must be null on entry: overwriting a pointer the caller still holds would
    // lose its reference.
    if (!item || *item || index < 0 || index >= static_cast<int>(m_items.size()))
        return E_INVALIDARG;
    return m_items[index].CopyTo(item);
}

// The index counts hidden items as well, and fits GetItem.
HRESULT CFqComboBoxList::GetItemIndex(IFqComboBoxItem *item, int *index)
{
    if (!item || !index)
        return E_FAIL;
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].p == item) {
            *index = static_cast<int>(i);
            return S_OK;
        }
    return E_FAIL;
}

// Items already in the list are not told. AddItem passes on the owner held at that moment, so the
// owner has to be set before items are added.
HRESULT CFqComboBoxList::put_owner(IFqComboBox *box)
{
    m_owner = box;
    return S_OK;
}

HRESULT CFqComboBoxList::GetListView(IFqScrollView **view) { return FqGetObject(m_view, view, kNullOutAnswer); }

HRESULT CFqComboBoxList::ScrollBy(int dx, int dy)
{
    if (!m_view)
        return S_OK;
    return m_view->ScrollBy(dx, dy);
}

// Uses the rectangle from the last layout, so a pending change must be laid out first for the
// scroll to reach the right place.
HRESULT CFqComboBoxList::EnsureItemVisible(IFqComboBoxItem *item)
{
    if (!item || !m_view || !m_content)
        return E_FAIL;
    RECT r = {0, 0, 0, 0};
    item->get_rect(&r);
    return FqComboScrollIntoView(m_view, m_content, r);
}

// Only the value 1 turns sorting on; -1, for example, turns it off. Items already present are not
// reordered.
HRESULT CFqComboBoxList::put_autoSort(BOOL value)
{
    m_autoSort = value == 1;
    return S_OK;
}

HRESULT CFqComboBoxList::FilterItems(BSTR prefix)
{
    const UINT length = prefix ? SysStringLen(prefix) : 0;
    for (IFqComboBoxItem *item : m_items) {
        const CJvBSTR text = TextOf(item);
        // The comparison is case-sensitive: the prefix "An" keeps "Anna" and hides "anna" and "A".
        // A null or empty prefix has length 0 and keeps all items.
        const bool keep = text.Length() >= length && wcsncmp(text.GetString(), prefix ? prefix : L"", length) == 0;
        item->put_hidden(keep ? FALSE : TRUE);
    }
    // The rows are laid out before the box places the list. The local reference below keeps the
    // box alive through that call even if m_owner is cleared meanwhile.
    UpdateLayout(0);
    if (atl::CComPtr<IFqComboBox> owner = m_owner)
        owner->PlaceList();
    return S_OK;
}

// Walks by step without wrapping round. S_OK with a null *item means that nothing was found or
// that from isn't in the list, so callers must test the pointer. With item 1 hidden, going forward
// from item 0 gives item 2.
HRESULT CFqComboBoxList::FindVisible(IFqComboBoxItem *from, int step, IFqComboBoxItem **item)
{
    if (!item || *item)
        return E_FAIL;
    const int n = static_cast<int>(m_items.size());
    // Without a starting item the walk begins at the first item going forward and at the last
    // going back.
    int at = step > 0 ? 0 : n - 1;
    if (from) {
        int index = -1;
        if (FAILED(GetItemIndex(from, &index)))
            return S_OK;
        at = index + step;
    }
    for (; at >= 0 && at < n; at += step)
        if (!IsHidden(m_items[at]))
            return m_items[at].CopyTo(item);
    return S_OK;
}

HRESULT CFqComboBoxList::GetNextVisibleItem(IFqComboBoxItem *from, IFqComboBoxItem **item)
{
    return FindVisible(from, 1, item);
}

HRESULT CFqComboBoxList::GetPrevVisibleItem(IFqComboBoxItem *from, IFqComboBoxItem **item)
{
    return FindVisible(from, -1, item);
}

HRESULT CFqComboBoxList::ShowTip(BSTR text, int x, int y)
{
    // The tip is made on first use and kept until Uninit. Text and location are set before Show,
    // so they are in force when the tip appears.
    if (!m_tip) {
        atl::CComPtr<IFqComboBoxTip> tip;
        if (FAILED(Util::Fq::CreateObject(IID_IFqComboBoxTip, tip)) ||
            !tip)
            return E_FAIL;
        if (IFqFrame *self = GetSelfFrame())
            tip->AttachTo(self, nullptr);
        m_tip = tip;
    }
    if (!text)
        return E_FAIL;
    m_tip->put_text(text);
    m_tip->put_location(POINT{x, y});
    return m_tip->Show(TRUE);
}

HRESULT CFqComboBoxList::HideTip()
{
    if (!m_tip)
        return E_FAIL;
    return m_tip->Show(FALSE);
}

// Counts items not marked hidden, whether or not they are scrolled into view.
HRESULT CFqComboBoxList::GetVisibleItemCount(int *count)
{
    if (!count)
        return E_INVALIDARG;
    *count = static_cast<int>(std::count_if(m_items.begin(), m_items.end(),
                                            [](const atl::CComPtr<IFqComboBoxItem> &item) { return !IsHidden(item); }));
    return S_OK;
}

bool CFqComboBoxList::PlaceToolTip(const NMHDR *header)
{
    // Only the framework's shared tool tip of a frame in this list: the tip of an item or of its erase
    // button.
    const HWND tip = FqToolTipWindow();
    CFqFrame *owner = FqToolTipOwner();
    IFqFrame *self = GetSelfFrame();
    if (!header || header->code != static_cast<UINT>(TTN_SHOW) || !tip || header->hwndFrom != tip || !owner ||
        !self)
        return false;
    // The tool tip window is shared, so the frame it speaks for may belong to another window. Only
    // a frame whose root is this list goes on.
    atl::CComPtr<IFqFrame> frame(owner->GetSelfFrame()), root;
    if (!frame || FAILED(frame->GetRootFrame(&root)) || !atl::IsSameObject(root, self))
        return false;
    // Under the item the frame belongs to, at the frame's left edge.
    RECT at = {0, 0, 0, 0};
    frame->GetScreenRect(&at);
    // Climbs from the frame to the item around it. The item gives top and bottom, while left and
    // right stay the frame's own. If no item is met, the frame's rectangle is used whole.
    for (atl::CComPtr<IFqFrame> walk = frame; walk && !atl::IsSameObject(walk, self);) {
        atl::CComQIPtr<IFqComboBoxItem> item(walk);
        RECT itemRect = {0, 0, 0, 0};
        if (item && SUCCEEDED(walk->GetScreenRect(&itemRect))) {
            at.top = itemRect.top;
            at.bottom = itemRect.bottom;
            break;
        }
        atl::CComPtr<IFqFrame> parent;
        walk->GetParent(&parent);
        walk = parent;
    }
    RECT tipRect = {0, 0, 0, 0};
    ::GetWindowRect(tip, &tipRect);
    const POINT place = FqComboListPlace(at, tipRect.right - tipRect.left, tipRect.bottom - tipRect.top);
    ::SetWindowPos(tip, nullptr, place.x, place.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return true;
}

HRESULT CFqComboBoxList::HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                                        BOOL *continueRoute)
{
    // The tool tip about to show goes by the item it is about; TRUE tells the tip it was placed.
    if (record && target == GetSelfFrame() && record->dwMsgId == FQMSG_NOTIFY &&
        record->dwSize >= sizeof(tagNotifyArg) && PlaceToolTip(reinterpret_cast<tagNotifyArg *>(record)->pHeader)) {
        if (handled)
            *handled = TRUE;
        if (result)
            *result = TRUE;
        return S_OK;
    }
    // The base class handles the size change before the rows are laid out again, since their width
    // is taken from the view.
    if (record && target == GetSelfFrame() && record->dwMsgId == FQMSG_SIZECHANGE) {
        HRESULT hr = CFqFloatingWnd::HandleFrameMsg(target, record, handled, result, continueRoute);
        UpdateLayout(0);
        return hr;
    }
    return CFqFloatingWnd::HandleFrameMsg(target, record, handled, result, continueRoute);
}

HRESULT CFqComboBoxList::PreviewFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                                         BOOL *continueRoute)
{
    // When the helper answers the message, the floating window's preview is not called.
    if (FqComboListHitTest(record, handled, result, continueRoute))
        return S_OK;
    return CFqFloatingWnd::PreviewFrameMsg(target, record, handled, result, continueRoute);
}
