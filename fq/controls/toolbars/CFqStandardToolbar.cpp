/*
 * Keeps the same controls in two lists, m_display for the order from left to right and m_priority
 * for who gets room first, and splits them between the row and an overflow menu. InsertChild adds
 * to both lists and ends in Sort, which orders them and calls LayoutChild; size and visibility
 * messages lead there too. LayoutRow walks the priority list to decide what stays, then the
 * display list to place it. While the control is locked, sorting and layout wait for Unlock. An
 * item's parent changes with the layout, but an item in the menu still belongs to both lists.
 */
#include "CFqStandardToolbar.h"

#include <algorithm>

#include "elements/controls/FqControlSupport.h"
#include "elements/kit/FqAttributeReader.h"
#include "fq/FqFrameMsg.h"
#include "fq/FqMetadataApi.h"
#include "fq/FqObjectApi.h"
#include "FqComboButton.h"

namespace {

const wchar_t kDropButtonConfig[] = L"StandardToolbarDropButton";
const wchar_t kDropButtonName[] = L"ExpandBtn";
const wchar_t kSortKeyField[] = L"strSortKey";
const int kToggleStyle = 1; // the button keeps its pushed state between clicks

// Reads the key from the control's item data. An element that is no control, has no data or lacks
// the field gives an empty string, which CompareBySortKey takes as having no key.
CJvStringW SortKeyOf(IFqElement *element)
{
    atl::CComQIPtr<IFqControl> control(element);
    atl::CComPtr<IJvData> data;
    CJvBSTR key;
    if (!control || FAILED(control->get_itemData(&data)) || !data || FAILED(data->GetString(kSortKeyField, &key)))
        return CJvStringW();
    return CJvStringW(key.GetString());
}

// A null frame counts as hidden, while a frame whose get_hidden fails counts as visible.
bool IsHidden(IFqFrame *frame)
{
    BOOL hidden = FALSE;
    return !frame || (SUCCEEDED(frame->get_hidden(&hidden)) && hidden);
}

// Margin left + width + margin right, and margin top + height + margin bottom.
SIZE OuterSize(IFqFrame *frame)
{
    // A width of 40 with margins of 2 and 3 gives an outer width of 45.
    SIZE size = {0, 0};
    RECT margin = {0, 0, 0, 0};
    frame->get_size(&size);
    frame->get_margin(&margin);
    return SIZE{margin.left + size.cx + margin.right, margin.top + size.cy + margin.bottom};
}

// Compares by COM identity, since the stored pointer and the one looked for may be different
// interfaces of one object. Only the first match is removed.
template <class T> bool Erase(std::vector<atl::CComPtr<T>> &list, IUnknown *item)
{
    auto found = std::find_if(list.begin(), list.end(), [item](const atl::CComPtr<T> &e) { return atl::IsSameObject(e, item); });
    if (found == list.end())
        return false;
    list.erase(found);
    return true;
}

// The frame's window forgets which frames the pointer is over.
void ForgetPointer(IFqFrame *frame)
{
    atl::CComPtr<IFqFrame> root;
    atl::CComQIPtr<IFqWin> window;
    // The assignment queries the root for IFqWin, so nothing happens when the root frame is no
    // window.
    if (frame && SUCCEEDED(frame->GetRootFrame(&root)) && (window = root.p))
        window->ClearMouseFrame();
}

} // namespace

// The parts are created here but wired together only in AttachTo, because the drop button needs
// the toolbar's element as its host and the panel needs the menu's item.
CFqStandardToolbar::CFqStandardToolbar()
    : m_visibleCount(0), m_autoSort(TRUE), m_events(this), m_textHidden(FALSE), m_sortPending(FALSE), m_inLayout(false)
{
    m_defaultSorter.Create(this)->Bind(&CFqStandardToolbar::CompareBySortKey);
    Util::Fq::CreateObject(IID_IFqButton, m_dropButton);
    Util::Fq::CreateObject(IID_IFqMenuEx, m_overflowMenu);
    Util::Fq::CreateObject(IID_IFqStackPanel, m_overflowPanel);
}

CFqStandardToolbar::~CFqStandardToolbar()
{
    m_defaultSorter.Reset();
    m_display.clear();
    m_priority.clear();
}

HRESULT CFqStandardToolbar::AttachTo(IFqElement *host, IJvData *metadata)
{
    CFqControl::AttachTo(host, metadata);
    put_tabGroup(TRUE);
    IFqElement *self = GetSelfElement();
    // Tries again if the constructor could not create the button.
    if (!m_dropButton)
        Util::Fq::CreateObject(IID_IFqButton, m_dropButton);
    if (m_dropButton && self) {
        m_dropButton->AttachTo(self, nullptr);
        m_dropButton->put_config(CJvBSTR(kDropButtonConfig));
        m_dropButton->put_name(CJvBSTR(kDropButtonName));
        m_dropButton->put_style(kToggleStyle);
        m_dropButton->put_tabStop(FALSE);
        // Stays hidden until LayoutRow finds items that do not fit.
        m_dropButton->put_hidden(TRUE);
        m_events.Subscribe(m_dropButton, FQEVT_BUTTON_PUSHEDCHANGE, &CFqStandardToolbar::OnDropButtonPushed);
    }
    if (m_overflowMenu) {
        m_overflowMenu->AttachTo(nullptr, nullptr);
        atl::CComPtr<IFqMenuItemEx> item;
        if (SUCCEEDED(m_overflowMenu->CreateItem(&item)) && item) {
            m_overflowMenu->AddItem(item);
            m_overflowItem = item;
        }
        // Switched off so that the same menu object can be opened again after it closes; Uninit
        // switches it back on.
        m_overflowMenu->put_autoDestroy(FALSE);
        m_events.Subscribe(m_overflowMenu, FQEVT_MENUEX_DESTROYED, &CFqStandardToolbar::OnMenuGone);
        m_events.Subscribe(m_overflowMenu, FQEVT_MENUEX_CLOSED, &CFqStandardToolbar::OnMenuGone);
        m_events.Subscribe(m_overflowMenu, FQEVT_COMMAND, &CFqStandardToolbar::OnMenuCommand);
        // With the menu's single item as host, whatever LayoutRow moves into the panel shows up in
        // the popup.
        if (m_overflowPanel && m_overflowItem)
            m_overflowPanel->AttachTo(m_overflowItem, nullptr);
    }
    return S_OK;
}

HRESULT CFqStandardToolbar::Uninit()
{
    if (m_overflowMenu) {
        // Has to come before CloseMenu, so that this last close may also destroy the menu.
        m_overflowMenu->put_autoDestroy(TRUE);
        m_overflowMenu->CloseMenu();
    }
    m_display.clear();
    m_priority.clear();
    m_defaultSorter.Reset();
    return CFqControl::Uninit();
}

HRESULT CFqStandardToolbar::Unlock()
{
    // The base goes first, because Sort and LayoutChild do nothing useful while CheckLocked still
    // holds. Sort ends in a layout itself, hence the either-or below. If a lock remains even now,
    // Sort sets m_sortPending again and the next Unlock retries.
    HRESULT hr = CFqControl::Unlock();
    if (m_sortPending)
        Sort();
    else
        LayoutChild(nullptr);
    return hr;
}

HRESULT CFqStandardToolbar::ParseAttributes(IJvData *node)
{
    if (!node)
        return S_FALSE;
    FqAttributeReader read(node);
    read.Bool(L"textureHidden", [this](BOOL v) { put_textureHidden(v); });
    read.Bool(L"textHidden", [this](BOOL v) { put_textHidden(v); });
    read.Bool(L"autoSort", [this](BOOL v) { put_autoSort(v); });
    read.Text(L"dropButtonConfig", [this](BSTR v) { put_dropButtonConfig(v); });
    return CFqControl::ParseAttributes(node);
}

bool CFqStandardToolbar::IsDropButton(IFqFrame *frame) const
{
    return frame && m_dropButton && atl::IsSameObject(frame, m_dropButton);
}

// Tells the items in the row from those in the overflow panel, which are still in both lists but
// have the panel as their parent.
bool CFqStandardToolbar::IsChildOfToolbar(IFqFrame *frame)
{
    atl::CComPtr<IFqFrame> parent;
    return frame && SUCCEEDED(frame->GetParent(&parent)) && parent && atl::IsSameObject(parent, GetSelfFrame());
}

// forceShow is for items on their way into the menu, which show their text even when m_textHidden
// is set. Controls that are neither buttons nor combo buttons are left alone.
void CFqStandardToolbar::ApplyTextHiding(IFqControl *item, bool forceShow)
{
    const BOOL hide = forceShow ? FALSE : m_textHidden;
    if (atl::CComQIPtr<IFqButton> button = atl::CComQIPtr<IFqButton>(item))
        button->put_textHidden(hide);
    else if (atl::CComQIPtr<IFqComboButton> combo = atl::CComQIPtr<IFqComboButton>(item))
        combo->put_textHidden(hide);
}

// ---- items

HRESULT CFqStandardToolbar::InsertChild(IFqFrame *child, IJvData *attachParam)
{
    // A listener can veto the insert by setting bAbort in the bag. The event is fired before the
    // lists change, so an abort has nothing to undo.
    atl::CComPtr<IJvData> bag = NewEventBag();
    if (bag) {
        bag->PutInterface(L"pFrame", IID_IFqFrame, child);
        Util::Metadata::PutBOOL(bag, L"bAbort", FALSE);
    }
    FireEvent(FQEVT_TOOLBAR_CHILDINSERTING, bag);
    BOOL abort = FALSE;
    if (bag && SUCCEEDED(Util::Metadata::GetBOOL(bag, L"bAbort", &abort)) && abort)
        return E_ABORT;
    atl::CComQIPtr<IFqControl> item(child);
    // The drop button is attached to the toolbar as well but is no item: in the lists it would be
    // sorted and could be moved into its own menu.
    const bool isItem = item && !IsDropButton(child);
    if (isItem) {
        m_display.push_back(item);
        m_priority.push_back(item);
        m_events.SubscribeEx(child, FQEVT_DETACHED, &CFqStandardToolbar::OnItemDetached);
    }
    // The item is already in both lists at this point, so a failed insert has to take it out
    // again.
    if (FAILED(CFqControl::InsertChild(child, attachParam))) {
        if (isItem)
            TakeOut(item);
        return E_FAIL;
    }
    if (isItem) {
        ApplyTextHiding(item, false);
        InvalidateAutoSize();
        Sort();
    }
    return S_OK;
}

// Both lists must hold the same items, so they are changed together.
void CFqStandardToolbar::TakeOut(IFqControl *item)
{
    Erase(m_display, item);
    Erase(m_priority, item);
}

HRESULT CFqStandardToolbar::RemoveChild(IFqFrame *child)
{
    // The lists may own the last references to the child, so this one keeps it alive until the
    // base has removed it.
    atl::CComPtr<IFqFrame> held(child);
    // Must happen before the layout below, or LayoutRow would put the child back into the row or
    // the menu.
    TakeOut(atl::CComQIPtr<IFqControl>(child));
    CFqControl::RemoveChild(child);
    InvalidateAutoSize();
    LayoutChild(nullptr);
    UpdateAutoSize();
    return S_OK;
}

// Only updates the lists and starts no layout. Because it erases from m_display, a loop that
// detaches items must not run over that list directly.
HRESULT CFqStandardToolbar::OnItemDetached(int, IFqEventSupporter *sender, IJvData *)
{
    TakeOut(atl::CComQIPtr<IFqControl>(sender));
    return S_OK;
}

HRESULT CFqStandardToolbar::RemoveAll()
{
    // Works on a copy, since each Detach can lead to OnItemDetached, which erases from m_display.
    std::vector<atl::CComPtr<IFqControl>> items = m_display;
    for (atl::CComPtr<IFqControl> &item : items)
        item->Detach();
    m_display.clear();
    m_priority.clear();
    LayoutChild(nullptr);
    return S_OK;
}

// Counts the items in the overflow menu too, as they stay in m_display.
HRESULT CFqStandardToolbar::GetItemCount(int *count)
{
    if (!count)
        return E_INVALIDARG;
    *count = static_cast<int>(m_display.size());
    return S_OK;
}

// The index follows the display order, and the caller receives a reference of its own to release.
HRESULT CFqStandardToolbar::GetItem(int index, IFqControl **item)
{
    if (!item || index < 0 || index >= static_cast<int>(m_display.size()))
        return E_INVALIDARG;
    return m_display[static_cast<size_t>(index)].CopyTo(item);
}

HRESULT CFqStandardToolbar::FindElementByName(BSTR name, IFqElement **element)
{
    if (!element)
        return E_POINTER;
    // The items' own names are tried first over the whole list, then what lies inside each item,
    // then the base. An item of the toolbar thus wins over a nested element of the same name.
    const std::wstring wanted = FqTextOf(name);
    for (const atl::CComPtr<IFqControl> &item : m_display) {
        CJvBSTR itemName;
        item->get_name(&itemName);
        if (FqTextOf(itemName) == wanted)
            return item.QueryInterface(element);
    }
    // The items in the overflow panel are no children of the toolbar: asked themselves.
    for (const atl::CComPtr<IFqControl> &item : m_display) {
        atl::CComPtr<IFqElement> found;
        if (SUCCEEDED(item->FindElementByName(name, &found)) && found) {
            *element = found.Detach();
            return S_OK;
        }
    }
    return CFqControl::FindElementByName(name, element);
}

// ---- order

HRESULT CFqStandardToolbar::CompareBySortKey(IFqElement *a, IFqElement *b, BOOL *before)
{
    if (!before)
        return E_POINTER;
    // Items with a key come before those without, and of two items without a key neither is before
    // the other. Keys "b", none and "a" therefore sort as "a", "b", none.
    const CJvStringW keyA = SortKeyOf(a), keyB = SortKeyOf(b);
    *before = !keyA.IsEmpty() && (keyB.IsEmpty() || keyA < keyB);
    return S_OK;
}

HRESULT CFqStandardToolbar::SetSorter(IFqElementSort *sorter)
{
    m_displaySorter = sorter;
    return S_OK;
}

HRESULT CFqStandardToolbar::SetPriorityComparer(IFqElementSort *sorter)
{
    m_prioritySorter = sorter;
    // The new comparer takes effect at the next Unlock, or earlier if Sort is called.
    m_sortPending = TRUE;
    return S_OK;
}

HRESULT CFqStandardToolbar::SortPriority()
{
    if (CheckLocked())
        return S_OK;
    // Without a priority comparer the display comparer is used, and without that the sort key, so
    // by default room is given out in the display order.
    IFqElementSort *sorter = m_prioritySorter   ? m_prioritySorter.p
                             : m_displaySorter ? m_displaySorter.p
                                               : static_cast<IFqElementSort *>(m_defaultSorter.Get());
    SortElements(m_priority, sorter);
    return S_OK;
}

HRESULT CFqStandardToolbar::Sort()
{
    SortPriority();
    // SortPriority has skipped its work under a lock as well, so the flag makes Unlock repeat the
    // sort of both lists.
    if (CheckLocked()) {
        m_sortPending = TRUE;
    } else {
        m_sortPending = FALSE;
        SortElements(m_display, m_displaySorter ? m_displaySorter.p
                                                : static_cast<IFqElementSort *>(m_defaultSorter.Get()));
    }
    return LayoutChild(nullptr);
}

HRESULT CFqStandardToolbar::Relayout() { return LayoutChild(nullptr); }

HRESULT CFqStandardToolbar::get_textHidden(BOOL *value) { return FqGetValue(m_textHidden, value); }

HRESULT CFqStandardToolbar::put_textHidden(BOOL value)
{
    m_textHidden = value;
    for (const atl::CComPtr<IFqControl> &item : m_display)
        ApplyTextHiding(item, false);
    InvalidateAutoSize();
    return S_OK;
}

FQ_FIELD_PROPERTY(CFqStandardToolbar, autoSort, BOOL, m_autoSort)

HRESULT CFqStandardToolbar::get_dropButtonConfig(BSTR *name)
{
    return m_dropButton ? m_dropButton->get_config(name) : E_FAIL;
}

HRESULT CFqStandardToolbar::put_dropButtonConfig(BSTR name)
{
    return m_dropButton ? m_dropButton->put_config(name) : E_FAIL;
}

// ---- layout

HRESULT CFqStandardToolbar::LayoutChild(IFqFrame *)
{
    if (CheckLocked() || m_inLayout) // moving items between the row and the panel reports back here
        return S_OK;
    m_inLayout = true;
    HRESULT hr = LayoutRow();
    m_inLayout = false;
    return hr;
}

HRESULT CFqStandardToolbar::LayoutRow()
{
    m_visibleCount = 0;
    // The menu is hidden before items are moved out of its panel.
    if (m_overflowMenu)
        m_overflowMenu->SetShowState(SW_HIDE);
    const RECT r = GetClientRect();
    const LONG width = r.right - r.left, height = r.bottom - r.top;
    LONG x = r.left;
    bool overflow = false;
    IFqFrame *self = GetSelfFrame();
    // Held through the layout: moving an item may detach others.
    std::vector<atl::CComPtr<IFqControl>> priority = m_priority;
    // First pass, in priority order: it decides which items stay in the row and changes their
    // parent where needed, but does not place them yet.
    for (size_t i = 0; i < priority.size(); ++i) {
        IFqControl *item = priority[i];
        if (IsHidden(item))
            continue;
        ApplyTextHiding(item, false);
        const LONG w = OuterSize(item).cx;
        // Behind every item but the last in the list, room for the drop button is kept free. In a
        // row 100 wide with items of 40, 40 and 30, the first needs 0 + 15 + 40 = 55 and the
        // second 40 + 15 + 40 = 95, so both fit; the last needs 80 + 30 = 110 and overflows, and
        // the button takes 80 to 95.
        const LONG limit = x + (i + 1 < priority.size() ? kDropButtonWidth : 0);
        atl::CComPtr<IFqFrame> parent;
        item->GetParent(&parent);
        // The comparison is strict, so an item that would end exactly at the right edge overflows.
        // Once one has overflowed the rest follow, even narrow ones, so that no item is shown
        // ahead of one with higher priority.
        if (!overflow && limit + w < r.left + width) {
            x += w;
            if (!parent || !atl::IsSameObject(parent, self)) {
                if (parent)
                    parent->RemoveChild(item);
                ApplyTextHiding(item, false);
                // Calls the base on purpose: this class's own InsertChild would fire the inserting
                // event and add the item to both lists a second time.
                CFqControl::InsertChild(item, nullptr);
            }
            m_visibleCount = static_cast<int>(i) + 1;
            continue;
        }
        overflow = true;
        // Here too the base's RemoveChild is needed, since the override would drop the item from
        // the lists and it would be lost to later layouts.
        if (parent && atl::IsSameObject(parent, self))
            CFqControl::RemoveChild(item);
        else if (parent)
            parent->RemoveChild(item);
        ApplyTextHiding(item, true);
        if (m_overflowPanel)
            m_overflowPanel->InsertChild(item, nullptr);
    }
    if (m_dropButton) {
        if (!overflow || m_display.empty()) {
            m_dropButton->put_hidden(TRUE);
        } else {
            // The menu item is fixed to the panel's measured size, so the popup is as large as the
            // items moved into it.
            SIZE panel = MeasurePart(m_overflowPanel, -1, -1);
            if (m_overflowPanel)
                m_overflowPanel->put_size(panel);
            if (m_overflowItem) {
                m_overflowItem->put_size(panel);
                m_overflowItem->put_fixLength(panel.cx);
                m_overflowItem->put_fixHeight(panel.cy);
            }
            RECT margin = {0, 0, 0, 0};
            m_dropButton->get_margin(&margin);
            m_dropButton->put_hidden(FALSE);
            // x still marks the end of the last item that fitted, so the button has to be placed
            // before x is reset for the second pass.
            m_dropButton->put_rect(RECT{x, r.top + margin.top, x + kDropButtonWidth, r.top + height - margin.bottom});
        }
    }
    x = r.left;
    // Second pass, in display order: it places the items that are still children of the toolbar.
    // It runs over a copy, so a change to m_display on the way cannot break the loop.
    for (const atl::CComPtr<IFqControl> &item : std::vector<atl::CComPtr<IFqControl>>(m_display)) {
        if (IsHidden(item) || !IsChildOfToolbar(item))
            continue;
        item->UpdateAutoSize(); // measured afresh (its text may have been shown in the menu)
        const LONG w = OuterSize(item).cx;
        item->PlaceInRect(RECT{x, r.top, x + w, r.top + height});
        x += w;
    }
    Invalidate(nullptr);
    return S_OK;
}

HRESULT CFqStandardToolbar::CalcSize(int, int, SIZE *size)
{
    if (!size)
        return E_POINTER;
    // Items in the overflow panel are counted too, so the result does not depend on how many fit
    // at present. Outer widths of 40, 40 and 30 give 110, and the height is that of the tallest.
    SIZE total = {0, 0};
    for (const atl::CComPtr<IFqControl> &item : m_display) {
        if (IsHidden(item))
            continue;
        const SIZE outer = OuterSize(item);
        total.cx += outer.cx;
        total.cy = std::max(total.cy, outer.cy);
    }
    *size = total;
    return S_OK;
}

// ---- focus order: the items in the row, left to right; none after the drop button

HRESULT CFqStandardToolbar::GetNextChildControl(IFqControl *current, IFqControl **next)
{
    if (!next)
        return E_POINTER;
    if (current && IsDropButton(current))
        return E_FAIL;
    // Without a current control the search starts at the first item, otherwise just behind the
    // current one. Items in the overflow panel are passed over.
    size_t start = 0;
    if (current) {
        auto found = std::find_if(m_display.begin(), m_display.end(),
                                  [current](const atl::CComPtr<IFqControl> &e) { return atl::IsSameObject(e, current); });
        if (found == m_display.end())
            return E_FAIL;
        start = static_cast<size_t>(found - m_display.begin()) + 1;
    }
    for (size_t i = start; i < m_display.size(); ++i)
        if (IsChildOfToolbar(m_display[i]))
            return m_display[i].CopyTo(next);
    return E_FAIL;
}

HRESULT CFqStandardToolbar::NavigateFocus(IFqControl *current, IFqControl **previous)
{
    if (!previous)
        return E_POINTER;
    // Without a current control, or coming from the drop button, the search starts at the end, as
    // if the button stood behind the last item.
    size_t end = m_display.size();
    if (current && !IsDropButton(current)) {
        auto found = std::find_if(m_display.begin(), m_display.end(),
                                  [current](const atl::CComPtr<IFqControl> &e) { return atl::IsSameObject(e, current); });
        if (found == m_display.end())
            return E_FAIL;
        end = static_cast<size_t>(found - m_display.begin());
    }
    // The index is tested before it is lowered, so the unsigned value stops after item 0 and is
    // not used after wrapping round.
    for (size_t i = end; i-- > 0;)
        if (IsChildOfToolbar(m_display[i]))
            return m_display[i].CopyTo(previous);
    return E_FAIL;
}

// ---- the overflow menu

HRESULT CFqStandardToolbar::OnDropButtonPushed(IJvData *args)
{
    BOOL pushed = FALSE;
    // Only the change to pushed opens the menu; the change back is ignored.
    if (!args || FAILED(Util::Metadata::GetBOOL(args, L"bPushed", &pushed)) || !pushed || !m_overflowMenu)
        return S_OK;
    RECT screen = {0, 0, 0, 0};
    m_dropButton->GetScreenRect(&screen);
    m_overflowMenu->put_size(SIZE{0, 0});
    m_overflowMenu->SetCloseOnForeignMenu(TRUE);
    atl::CComPtr<IFqMenuEx> menu = m_overflowMenu; // the popup may run a modal loop
    menu->Popup(m_dropButton, screen.left, screen.bottom);
    return S_OK;
}

HRESULT CFqStandardToolbar::OnMenuGone(IJvData *)
{
    // Takes back what OnDropButtonPushed set for the time the menu is open.
    if (m_overflowMenu)
        m_overflowMenu->SetCloseOnForeignMenu(FALSE);
    if (!m_dropButton)
        return S_OK;
    m_dropButton->put_state(0);
    // A toggle button pressed from its normal state only lights up: it pushes (and so opens the menu)
    // from its hover state, which it takes when the pointer enters it. The pointer may rest on it still
    // (the menu went by Escape) or come back without the window seeing it leave (the menu swallowed the
    // moves): the window forgets the pointer, so the next move or press enters the button anew.
    atl::CComQIPtr<IFqFrame> drop(m_dropButton.p);
    ForgetPointer(drop);
    return S_OK;
}

HRESULT CFqStandardToolbar::OnMenuCommand(IJvData *args)
{
    atl::CComPtr<IFqComboButton> combo;
    // A command from a combo button gets closeMenu set to 0 in its bag; for other senders the bag
    // stays as it is.
    if (args && SUCCEEDED(Util::Data::GetInterface(args, L"frame", combo)) && combo)
        args->PutInt(L"closeMenu", 0);
    return S_OK;
}

HRESULT CFqStandardToolbar::HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                                           BOOL *continueRoute)
{
    if (record && target) {
        // A new size of the toolbar, or a row child shown or hidden, calls for a new split.
        // LayoutRow hides and shows the drop button itself, and m_inLayout keeps such a message
        // from starting a second layout inside the first.
        const bool onSelf = atl::IsSameObject(target, GetSelfFrame());
        if (onSelf && record->dwMsgId == FQMSG_SIZECHANGE) {
            InvalidateAutoSize();
            LayoutChild(nullptr);
        } else if (!onSelf && record->dwMsgId == FQMSG_HIDDENCHANGE && IsChildOfToolbar(target)) {
            InvalidateAutoSize();
            LayoutChild(nullptr);
        }
    }
    return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
}
