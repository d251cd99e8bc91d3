/*
 * Keeps a list of items in step with the control's child frames and turns button presses, wheel
 * notches and timer ticks into a scroll offset for the layout. Children come and go through
 * InsertChild and RemoveChild, which hand items to AddItem and RemoveItem; those update the list
 * and call the base class for the parenting. Changes to the items, buttons or offset end in a
 * layout request sent through the toolbar's own frame. While the control is locked, sorting is put
 * off and Unlock catches up.
 */
#include "CFqToolbar.h"

#include <algorithm>

#include "elements/controls/FqControlSupport.h"
#include "elements/kit/FqAttributeReader.h"
#include "fq/FqEventIds.h"
#include "fq/FqFrameMsg.h"
#include "fq/FqMetadataApi.h"
#include "fq/FqObjectApi.h"
#include "layout/FqLayoutTimers.h"
#include "FqComboButton.h"

namespace {

const wchar_t kIconButtonConfig[] = L"iconbutton";
const wchar_t kSortKeyField[] = L"strSortKey";
const int kPlusZOrder = 5;
const int kHitClient = 1;

// The item's "strSortKey" item data, empty when it has none.
CJvStringW SortKeyOf(IFqElement *element)
{
    // An element that is no control, or a control without item data, counts as having no key, so
    // it sorts behind the keyed ones.
    atl::CComQIPtr<IFqControl> control(element);
    atl::CComPtr<IJvData> data;
    if (!control || FAILED(control->get_itemData(&data)) || !data)
        return CJvStringW();
    CJvBSTR key;
    if (FAILED(data->GetString(kSortKeyField, &key)))
        return CJvStringW();
    return CJvStringW(key.GetString());
}

// put_textHidden or put_textureHidden on an item that is a button, else a combo button.
void PassHiddenFlag(IFqFrame *item, BOOL value, bool text)
{
    // An item that is neither kind of button is left as it is, so other frames can sit among the
    // items.
    if (atl::CComQIPtr<IFqButton> button = atl::CComQIPtr<IFqButton>(item)) {
        text ? button->put_textHidden(value) : button->put_textureHidden(value);
        return;
    }
    if (atl::CComQIPtr<IFqComboButton> combo = atl::CComQIPtr<IFqComboButton>(item))
        text ? combo->put_textHidden(value) : combo->put_textureHidden(value);
}

// The getter comes in as a member pointer, so one null test serves the three texture properties.
// Without a button, out is not written.
HRESULT ButtonText(IFqButton *button, HRESULT (STDMETHODCALLTYPE IFqButton::*get)(BSTR *), BSTR *out)
{
    if (!button)
        return E_FAIL;
    return (button->*get)(out);
}

HRESULT ButtonConfig(IFqButton *button, BSTR *name)
{
    if (!button)
        return E_FAIL;
    return button->get_config(name);
}

} // namespace

CFqToolbar::CFqToolbar()
    : m_textHidden(0), m_textureHidden(0), m_itemEvents(this), m_scrollDirection(1), m_scrollBeginIndex(-1),
      m_scrollOffset(0), m_autoSort(FALSE), m_scrollStep{0, 0}, m_orientation(FQTOOLBAR_HORIZONTAL),
      m_sortPending(FALSE), m_inLayout(false)
{
    // Made before there is a host, so they start unattached and AttachTo adds them later. Creation
    // can fail and leave either one null, which is why later code tests them.
    m_forward = CreateIconButton();
    m_backward = CreateIconButton();
    m_defaultSorter.Create(this)->Bind(&CFqToolbar::CompareItems);
    m_timer.Create(this, &CFqToolbar::OnTimer);
}

CFqToolbar::~CFqToolbar()
{
    // Erased before the sink goes, so no late tick reaches it.
    FqLayoutTimers().Erase(m_timer, 0);
    m_timer.Clear();
    // Uninit clears these too; this covers a toolbar destroyed without that call having run.
    m_defaultSorter.Reset();
    m_items.clear();
}

// Returns the button unattached, or null when it cannot be created; attaching it is up to the
// caller.
atl::CComPtr<IFqButton> CFqToolbar::CreateIconButton()
{
    atl::CComPtr<IFqButton> button;
    if (FAILED(Util::Fq::CreateObject(IID_IFqButton, button)) || !button)
        return nullptr;
    button->put_config(CJvBSTR(kIconButtonConfig));
    button->put_border(0, 0, 0, 0);
    button->put_textureColorize(TRUE);
    return button;
}

HRESULT CFqToolbar::AttachTo(IFqElement *host, IJvData *metadata)
{
    HRESULT hr = CFqControl::AttachTo(host, metadata);
    // Presses on the toolbar's own background are the toolbar's (events 896, 897), not the window's.
    put_ncHitTest(kHitClient);
    IFqElement *self = GetSelfElement();
    for (IFqButton *button : {m_forward.p, m_backward.p})
        if (button && self)
            button->AttachTo(self, nullptr);
    return hr;
}

HRESULT CFqToolbar::Uninit()
{
    // The sorter calls back into this object and the timers tick on it, so both are let go before
    // the base class tears down.
    m_defaultSorter.Reset();
    m_items.clear();
    StopRepeat();
    return CFqControl::Uninit();
}

// The base call comes first so that CheckLocked already sees the lock released. AddItem skips
// sorting under a lock, hence the catch-up here for autoSort as well as for a postponed Sort. If
// another lock is still held, Sort just marks itself pending again. Sort does its own layout, so
// UpdateLayout is needed only in the other branch.
HRESULT CFqToolbar::Unlock()
{
    HRESULT hr = CFqControl::Unlock();
    if (m_autoSort || m_sortPending)
        Sort();
    else
        UpdateLayout();
    return hr;
}

HRESULT CFqToolbar::ParseAttributes(IJvData *node)
{
    if (!node)
        return S_FALSE;
    FqAttributeReader read(node);
    read.Bool(L"textureHidden", [this](BOOL v) { put_textureHidden(v); });
    read.Bool(L"textHidden", [this](BOOL v) { put_textHidden(v); });
    read.Enum(L"orientation", [this](int v) { put_orientation(v); });
    // Has to come before "plusBtnFile" and "plusButtonConfig": their setters fail while there is
    // no plus button.
    read.Bool(L"plusButton", [this](BOOL v) { put_plusButton(v); });
    read.Text(L"plusBtnFile", [this](BSTR v) { put_plusBtnFile(v); });
    read.Text(L"forwardFile", [this](BSTR v) { put_forwardFile(v); });
    read.Text(L"backwardFile", [this](BSTR v) { put_backwardFile(v); });
    read.Text(L"forwardConfig", [this](BSTR v) { put_forwardConfig(v); });
    read.Text(L"backwardConfig", [this](BSTR v) { put_backwardConfig(v); });
    read.Size(L"scrollStep", [this](SIZE v) { put_scrollStep(v.cx, v.cy); });
    read.Text(L"plusButtonConfig", [this](BSTR v) { put_plusButtonConfig(v); });
    read.Bool(L"autoSort", [this](BOOL v) { put_autoSort(v); });
    read.Int(L"scrollBeginIndex", [this](int v) { put_scrollBeginIndex(v); });
    return CFqControl::ParseAttributes(node);
}

bool CFqToolbar::ContainsItem(IFqFrame *item) const
{
    for (const atl::CComPtr<IFqFrame> &entry : m_items)
        if (atl::IsSameObject(entry, item))
            return true;
    return false;
}

bool CFqToolbar::IsScrollButton(IFqFrame *frame) const
{
    // The null test matters because the button members can be null themselves, and a null frame
    // must not match a missing button.
    return frame && (atl::IsSameObject(frame, m_forward) || atl::IsSameObject(frame, m_backward));
}

bool CFqToolbar::IsOwnButton(IFqFrame *frame) const
{
    return IsScrollButton(frame) || (frame && atl::IsSameObject(frame, m_plus));
}

HRESULT CFqToolbar::AddItem(IFqFrame *item, IJvData *)
{
    // A null or already listed item is refused, so the list holds no duplicates.
    if (!item || ContainsItem(item))
        return E_FAIL;
    atl::CComQIPtr<IFqControl> control(item);
    BOOL tabGroup = FALSE;
    if (control && SUCCEEDED(get_tabGroup(&tabGroup)) && tabGroup)
        control->put_tabStop(TRUE);
    // Listed before it is inserted, so that a ContainsItem test made during the insertion already
    // finds it. The undo below relies on this item still being the last one.
    m_items.push_back(atl::CComPtr<IFqFrame>(item));
    PassHiddenFlag(item, m_textureHidden, false);
    // Calls the base version on purpose: the toolbar's own InsertChild would lead back to AddItem,
    // which would refuse the item as already listed.
    HRESULT hr = CFqControl::InsertChild(item, nullptr);
    if (FAILED(hr)) {
        // Not a child (it has another parent): it is no item either.
        m_items.pop_back();
        return hr;
    }
    // Under a lock neither the order nor the layout is touched; Unlock brings both up to date.
    if (!CheckLocked()) {
        if (m_autoSort)
            Sort();
        InvalidateAutoSize();
        UpdateLayout();
    }
    // Subscribed last, so an item whose insertion failed leaves no subscription behind.
    m_itemEvents.Subscribe(item, FQEVT_ITEMDATACHANGE, &CFqToolbar::OnItemDataChange);
    return S_OK;
}

// The sort key is part of the item data, so a change there can move the item. Under a lock, Sort
// postpones itself.
HRESULT CFqToolbar::OnItemDataChange(IJvData *)
{
    Sort();
    return S_OK;
}

HRESULT CFqToolbar::RemoveItem(IFqFrame *item)
{
    auto found = std::find_if(m_items.begin(), m_items.end(),
                              [item](const atl::CComPtr<IFqFrame> &entry) { return atl::IsSameObject(entry, item); });
    if (!item || found == m_items.end())
        return E_FAIL;
    atl::CComPtr<IFqFrame> leaving = *found; // held through its removal as a child
    // Taken off the list before the base removal, so if RemoveChild is entered again for this
    // frame, it finds no item and goes straight to the base class.
    m_items.erase(found);
    CFqControl::RemoveChild(leaving);
    InvalidateAutoSize();
    UpdateLayout();
    return S_OK;
}

HRESULT CFqToolbar::RemoveItemByName(BSTR name)
{
    if (!name)
        return E_FAIL;
    atl::CComPtr<IFqElement> element;
    if (FAILED(FindElementByName(name, &element)) || !element)
        return E_FAIL;
    atl::CComQIPtr<IFqFrame> frame(element);
    IFqToolbar *self = atl::CComQIPtr<IFqToolbar>(GetSelfFrame());
    if (!frame)
        return E_FAIL;
    return self ? self->RemoveItem(frame) : RemoveItem(frame);
}

HRESULT CFqToolbar::RemoveAllItems()
{
    // Works on a copy, because detaching an item can come back through RemoveChild to RemoveItem,
    // which erases from m_items and would invalidate a loop over it.
    std::vector<atl::CComPtr<IFqFrame>> items = m_items;
    for (atl::CComPtr<IFqFrame> &item : items)
        item->Detach();
    m_items.clear();
    UpdateLayout();
    return S_OK;
}

HRESULT CFqToolbar::GetItemCount(int *count)
{
    if (!count)
        return E_INVALIDARG;
    *count = ItemCount();
    return S_OK;
}

HRESULT CFqToolbar::GetItem(int index, IFqFrame **item)
{
    if (!item || index < 0 || index >= ItemCount())
        return E_INVALIDARG;
    // CopyTo adds a reference, which the caller must release.
    return m_items[static_cast<size_t>(index)].CopyTo(item);
}

// Under a lock this only sets the pending flag and returns 1, a success code, so callers testing
// with FAILED do not notice the delay. Otherwise a comparer given to SetSorter wins over the
// default one, and a layout follows to show the new order.
HRESULT CFqToolbar::Sort()
{
    if (CheckLocked()) {
        m_sortPending = TRUE;
        return 1;
    }
    m_sortPending = FALSE;
    SortElements(m_items, m_sorter ? m_sorter.p : static_cast<IFqElementSort *>(m_defaultSorter.Get()));
    return LayoutChild(nullptr);
}

// Sets before to TRUE only when a must precede b. With the keys "a", "b" and none: "a" against "b"
// is TRUE, "b" against none is TRUE, none against "a" is FALSE, and two items without keys are
// FALSE both ways. Equal keys are also FALSE both ways, which keeps the order consistent for a
// sort.
HRESULT CFqToolbar::CompareItems(IFqElement *a, IFqElement *b, BOOL *before)
{
    if (!before)
        return E_POINTER;
    const CJvStringW keyA = SortKeyOf(a), keyB = SortKeyOf(b);
    *before = !keyA.IsEmpty() && (keyB.IsEmpty() || keyA < keyB);
    return S_OK;
}

// Takes effect at the next Sort; null brings back the default order.
HRESULT CFqToolbar::SetSorter(IFqElementSort *sorter)
{
    m_sorter = sorter;
    return S_OK;
}

HRESULT CFqToolbar::UpdateLayout()
{
    // Goes through the frame's interface when there is one, so a frame that supplies its own
    // LayoutChild gets the call; the direct call is the fallback.
    IFqFrame *self = GetSelfFrame();
    return self ? self->LayoutChild(nullptr) : LayoutChild(nullptr);
}

HRESULT CFqToolbar::Scroll(int delta)
{
    // A negative delta moves back towards the first items: an offset of 3 with delta -1 becomes 2.
    m_scrollOffset += delta;
    UpdateLayout();
    return S_OK;
}

// Listeners are asked before anything changes: one that sets "bAbort" to TRUE makes the insertion
// end with E_ABORT. If no bag could be made, the event still fires but cannot be answered. Calling
// AddItem directly skips this event, since it goes to the base InsertChild.
HRESULT CFqToolbar::InsertChild(IFqFrame *child, IJvData *attachParam)
{
    atl::CComPtr<IJvData> bag = NewEventBag();
    if (bag) {
        bag->PutInterface(L"pFrame", IID_IFqFrame, child);
        Util::Metadata::PutBOOL(bag, L"bAbort", FALSE);
    }
    FireEvent(FQEVT_TOOLBAR_CHILDINSERTING, bag);
    BOOL abort = FALSE;
    if (bag && SUCCEEDED(Util::Metadata::GetBOOL(bag, L"bAbort", &abort)) && abort)
        return E_ABORT;
    // The toolbar's own buttons become children but not items, so they stay out of the count, the
    // sorting and the focus order.
    if (IsOwnButton(child))
        return CFqControl::InsertChild(child, attachParam);
    IFqToolbar *self = atl::CComQIPtr<IFqToolbar>(GetSelfFrame());
    return self ? self->AddItem(child, nullptr) : AddItem(child, nullptr);
}

// Items must leave through RemoveItem, or the list would keep a frame that is no longer a child.
// Own buttons and other children go directly to the base class.
HRESULT CFqToolbar::RemoveChild(IFqFrame *child)
{
    if (IsOwnButton(child) || !ContainsItem(child))
        return CFqControl::RemoveChild(child);
    IFqToolbar *self = atl::CComQIPtr<IFqToolbar>(GetSelfFrame());
    return self ? self->RemoveItem(child) : RemoveItem(child);
}

// Walks backwards from the item before current: from index 3 it tries 2, 1, 0. A null current
// starts at the last item. Items that are no controls are skipped, and there is no wrapping:
// before the first item the result is E_FAIL. The control found is handed over with its reference.
HRESULT CFqToolbar::NavigateFocus(IFqControl *current, IFqControl **previous)
{
    if (!previous)
        return E_POINTER;
    int start = ItemCount() - 1;
    if (current) {
        auto found = std::find_if(m_items.begin(), m_items.end(),
                                  [current](const atl::CComPtr<IFqFrame> &e) { return atl::IsSameObject(e, current); });
        if (found == m_items.end())
            return E_FAIL;
        start = static_cast<int>(found - m_items.begin()) - 1;
    }
    for (int i = start; i >= 0; --i) {
        atl::CComQIPtr<IFqControl> control(ItemAt(i));
        if (control) {
            *previous = control.Detach();
            return S_OK;
        }
    }
    return E_FAIL;
}

// The forward counterpart of NavigateFocus: from index 3 it tries 4, 5 and so on, and a null
// current starts at 0.
HRESULT CFqToolbar::GetNextChildControl(IFqControl *current, IFqControl **next)
{
    if (!next)
        return E_POINTER;
    int start = 0;
    if (current) {
        auto found = std::find_if(m_items.begin(), m_items.end(),
                                  [current](const atl::CComPtr<IFqFrame> &e) { return atl::IsSameObject(e, current); });
        if (found == m_items.end())
            return E_FAIL;
        start = static_cast<int>(found - m_items.begin()) + 1;
    }
    for (int i = start; i < ItemCount(); ++i) {
        atl::CComQIPtr<IFqControl> control(ItemAt(i));
        if (control) {
            *next = control.Detach();
            return S_OK;
        }
    }
    return E_FAIL;
}

// ---- properties

HRESULT CFqToolbar::get_textHidden(BOOL *value) { return FqGetValue(m_textHidden, value); }

HRESULT CFqToolbar::put_textHidden(BOOL value)
{
    m_textHidden = value == 1;
    for (const atl::CComPtr<IFqFrame> &item : m_items)
        PassHiddenFlag(item, value, true);
    // Hiding text changes the items' widths. The size is only invalidated here; the toolbar's next
    // paint message calls UpdateAutoSize.
    InvalidateAutoSize();
    return S_OK;
}

HRESULT CFqToolbar::get_textureHidden(BOOL *value) { return FqGetValue(m_textureHidden, value); }

HRESULT CFqToolbar::put_textureHidden(BOOL value)
{
    m_textureHidden = value == 1;
    for (const atl::CComPtr<IFqFrame> &item : m_items)
        PassHiddenFlag(item, value, false);
    InvalidateAutoSize();
    return S_OK;
}

// The trailing macro arguments name the work that goes with a new value. The autoSort property
// names none, so switching it on leaves the present order until the next Sort.
FQ_FIELD_GETTER(CFqToolbar, orientation, int, m_orientation)
FQ_FIELD_SETTER(CFqToolbar, orientation, int, m_orientation, InvalidateAutoSize(), UpdateLayout())
FQ_FIELD_PROPERTY(CFqToolbar, autoSort, BOOL, m_autoSort)
FQ_FIELD_GETTER(CFqToolbar, scrollBeginIndex, int, m_scrollBeginIndex)
FQ_FIELD_SETTER(CFqToolbar, scrollBeginIndex, int, m_scrollBeginIndex, UpdateLayout())

HRESULT CFqToolbar::get_scrollStep(SIZE *step) { return FqGetValue(m_scrollStep, step); }

HRESULT CFqToolbar::put_scrollStep(int cx, int cy)
{
    m_scrollStep = SIZE{cx, cy};
    return S_OK;
}

HRESULT CFqToolbar::get_plusButton(BOOL *value) { return FqGetValue(m_plus ? TRUE : FALSE, value); }

// E_FAIL also reports that there was nothing to make or remove. Asking for a button that exists
// still unhides it, and switching off a missing one changes nothing.
HRESULT CFqToolbar::put_plusButton(BOOL value)
{
    if (value) {
        if (m_plus) {
            m_plus->put_hidden(FALSE);
            return E_FAIL;
        }
        atl::CComPtr<IFqButton> plus;
        if (FAILED(Util::Fq::CreateObject(IID_IFqButton, plus)) || !plus)
            return E_FAIL;
        // Stored before it is attached, so that InsertChild, if the attaching leads there,
        // recognises it as an own button instead of adding it as an item.
        m_plus = plus;
        if (IFqElement *self = GetSelfElement())
            plus->AttachTo(self, nullptr);
        plus->put_zOrder(kPlusZOrder);
        plus->put_config(CJvBSTR(kIconButtonConfig));
        UpdateLayout();
        return S_OK;
    }
    if (!m_plus)
        return E_FAIL;
    // The local reference keeps the button alive while it detaches. The member is cleared only
    // afterwards, so RemoveChild can still tell it is an own button.
    atl::CComPtr<IFqButton> plus = m_plus;
    plus->Detach();
    m_plus = nullptr;
    UpdateLayout();
    return S_OK;
}

HRESULT CFqToolbar::get_plusBtnFile(BSTR *file) { return ButtonText(m_plus, &IFqButton::get_texture, file); }

HRESULT CFqToolbar::put_plusBtnFile(BSTR file)
{
    if (!m_plus)
        return E_FAIL;
    // Giving the button an image also shows it again if it was hidden.
    m_plus->put_hidden(FALSE);
    HRESULT hr = m_plus->put_texture(file);
    UpdateLayout();
    return hr;
}

HRESULT CFqToolbar::EnsureScrollButton(atl::CComPtr<IFqButton> &button)
{
    if (button)
        return S_OK;
    button = CreateIconButton();
    if (!button)
        return E_FAIL;
    // Attached only when the toolbar is itself attached; otherwise AttachTo does it later.
    if (IFqElement *self = GetSelfElement())
        if (m_owner && GetSelfFrame())
            button->AttachTo(self, nullptr);
    return S_OK;
}

HRESULT CFqToolbar::get_forwardFile(BSTR *file) { return ButtonText(m_forward, &IFqButton::get_texture, file); }

HRESULT CFqToolbar::put_forwardFile(BSTR file)
{
    if (FAILED(EnsureScrollButton(m_forward)))
        return E_FAIL;
    HRESULT hr = m_forward->put_texture(file);
    UpdateLayout();
    return hr;
}

HRESULT CFqToolbar::get_backwardFile(BSTR *file) { return ButtonText(m_backward, &IFqButton::get_texture, file); }

HRESULT CFqToolbar::put_backwardFile(BSTR file)
{
    if (FAILED(EnsureScrollButton(m_backward)))
        return E_FAIL;
    HRESULT hr = m_backward->put_texture(file);
    UpdateLayout();
    return hr;
}

HRESULT CFqToolbar::get_forwardConfig(BSTR *name) { return ButtonConfig(m_forward, name); }

HRESULT CFqToolbar::put_forwardConfig(BSTR name)
{
    // Unlike put_forwardFile, this does not make a missing button but fails.
    if (!m_forward)
        return E_FAIL;
    HRESULT hr = m_forward->put_config(name);
    UpdateLayout();
    return hr;
}

HRESULT CFqToolbar::get_backwardConfig(BSTR *name) { return ButtonConfig(m_backward, name); }

HRESULT CFqToolbar::put_backwardConfig(BSTR name)
{
    if (!m_backward)
        return E_FAIL;
    HRESULT hr = m_backward->put_config(name);
    UpdateLayout();
    return hr;
}

HRESULT CFqToolbar::get_plusButtonConfig(BSTR *name) { return ButtonConfig(m_plus, name); }

HRESULT CFqToolbar::put_plusButtonConfig(BSTR name)
{
    if (!m_plus)
        return E_FAIL;
    HRESULT hr = m_plus->put_config(name);
    UpdateLayout();
    return hr;
}

// ---- messages and the repeat

void CFqToolbar::FireMouseEvent(int eventId, tagBaseArg *record)
{
    atl::CComPtr<IJvData> bag = NewEventBag();
    // The record is read as a button message only if its stated size covers that structure. With a
    // shorter one the event still fires, just without position and keys.
    if (bag && record->dwSize >= sizeof(tagMouseButtonDownArg)) {
        const tagMouseButtonDownArg *mouse = reinterpret_cast<const tagMouseButtonDownArg *>(record);
        Util::Metadata::Put(bag, L"nX", mouse->x);
        Util::Metadata::Put(bag, L"nY", mouse->y);
        Util::Metadata::Put(bag, L"nKeyFlags", static_cast<int>(mouse->dwKeyState));
    }
    FireEvent(eventId, bag);
}

// Either timer may be running, depending on how long the button has been held, so both are erased.
void CFqToolbar::StopRepeat()
{
    FqLayoutTimers().Erase(m_timer, kRepeatTimer);
    FqLayoutTimers().Erase(m_timer, kRepeatDelayTimer);
}

void CFqToolbar::OnTimer(UINT timerId)
{
    // The delay tick swaps the timers without scrolling. With 400 and 200 ms, a held button steps
    // at the press, then at about 600 ms, 800 ms and so on.
    if (timerId == kRepeatDelayTimer) {
        FqLayoutTimers().Erase(m_timer, kRepeatDelayTimer);
        FqLayoutTimers().SetInterval(kRepeatMs, m_timer, kRepeatTimer);
        return;
    }
    if (timerId != kRepeatTimer)
        return;
    // Held at zero: with offset 0 and direction -1 the result stays 0, so holding the button at
    // the start builds up no negative offset to be worked off later.
    m_scrollOffset = std::max(0, m_scrollOffset + m_scrollDirection);
    UpdateLayout();
}

HRESULT CFqToolbar::HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                                   BOOL *continueRoute)
{
    if (!record || !target)
        return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
    IFqFrame *self = GetSelfFrame();
    // Messages of child frames arrive here as well, so each case first tells the toolbar's own
    // from those of its items and buttons.
    const bool onSelf = atl::IsSameObject(target, self);
    switch (record->dwMsgId) {
    case FQMSG_LBUTTONDOWN:
        if (onSelf) {
            FireMouseEvent(FQEVT_TOOLBAR_LBUTTONDOWN, record);
        } else if (IsScrollButton(target)) {
            // The forward button lowers the offset and the backward button raises it: from 5, a
            // press gives 4 or 6. The first step is taken at once, and the timer handles the rest.
            m_scrollDirection = atl::IsSameObject(target, m_forward) ? -1 : 1;
            m_scrollOffset += m_scrollDirection;
            UpdateLayout();
            // Clears a repeat still running from an earlier press, so that it cannot step
            // alongside the new one.
            StopRepeat();
            FqLayoutTimers().SetInterval(kRepeatDelayMs, m_timer, kRepeatDelayTimer);
            return S_OK;
        }
        break;
    case FQMSG_LBUTTONUP:
        if (IsScrollButton(target)) {
            StopRepeat();
            return S_OK;
        }
        break;
    case FQMSG_RBUTTONDOWN:
        if (onSelf)
            FireMouseEvent(FQEVT_TOOLBAR_RBUTTONDOWN, record);
        break;
    case FQMSG_LCLICK:
        if (m_plus && atl::IsSameObject(target, m_plus))
            FireEvent(FQEVT_TOOLBAR_PLUSCLICK, nullptr);
        break;
    case FQMSG_MOUSEWHEEL:
        // The wheel scrolls while the scroll buttons are shown: a notch away from the user goes
        // towards the first items.
        if (record->dwSize >= sizeof(tagMouseWheelArg) && m_forward && (onSelf || ContainsItem(target) || IsOwnButton(target))) {
            // The visibility of the forward button stands for both scroll buttons. While it is
            // hidden, the wheel message goes on to the base class.
            BOOL hidden = TRUE;
            m_forward->get_hidden(&hidden);
            const int delta = reinterpret_cast<const tagMouseWheelArg *>(record)->nDelta;
            if (!hidden && delta != 0) {
                // A delta of 240 is two notches with a WHEEL_DELTA of 120. A fine wheel sending 40
                // would divide to 0, so it is raised to one step. The sign is applied on the next
                // line: 240 scrolls by -2, and -240 by 2.
                const int notches = std::max(1, std::abs(delta) / WHEEL_DELTA);
                Scroll(delta > 0 ? -notches : notches);
                if (handled)
                    *handled = TRUE;
                return S_OK;
            }
        }
        break;
    case FQMSG_PAINT:
        if (onSelf)
            UpdateAutoSize();
        break;
    case FQMSG_LOCATIONCHANGE:
        if (onSelf)
            InvalidateAutoSize();
        break;
    case FQMSG_HIDDENCHANGE:
        if (onSelf) {
            InvalidateAutoSize();
            UpdateLayout();
        } else if (!IsOwnButton(target)) {
            // Own buttons are left out because the layout shows and hides them itself, and
            // reacting to that could set it off again.
            InvalidateAutoSize();
            UpdateAutoSize();
            UpdateLayout();
        }
        break;
    case FQMSG_INHERITEDSHOWCHANGE:
        if (onSelf) {
            InvalidateAutoSize();
            UpdateLayout();
        }
        break;
    case FQMSG_SIZECHANGE:
        if (!onSelf && ContainsItem(target)) {
            // A resized item shifts its neighbours and may change the toolbar's size, so the size
            // is brought up to date before the layout uses it.
            InvalidateAutoSize();
            UpdateAutoSize();
            UpdateLayout();
        }
        break;
    default:
        break;
    }
    return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
}
