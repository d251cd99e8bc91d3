/*
 * Builds a popup menu window from an ordered list of items, measures and places it, and turns a
 * click or key press into a command event. Items enter through AddAttached or the insert calls,
 * all of which end in List; Popup then sorts, measures, positions and shows the menu and may run
 * its own message loop. A chosen item is stored in m_pending and handed to DispatchCommand, at
 * once or through a posted call, which fires the events and closes the menus. Menus form a chain
 * through m_chainOwner: a sub-menu is owned by an item and the item by its menu, and closing or
 * inheriting settings walks that chain upwards.
 */
#include "CFqMenuEx.h"

#include <algorithm>
#include <memory>

#include "elements/base/CFqSortSink.h"
#include "elements/controls/FqControlSupport.h"
#include "elements/controls/FqUserActionReport.h"
#include "elements/kit/FqAttributeReader.h"
#include "elements/kit/FqControlAttributes.h"
#include "elements/kit/FqPropertyKit.h"
#include "fq/FqElementApi.h"
#include "fq/FqEventIds.h"
#include "fq/FqFrameMsg.h"
#include "fq/FqObjectApi.h"
#include "FqMenuSupport.h"
#include "mirrane/JvSysUtil.h"
#include "runtime/FqPlatformString.h"
#include "CFqMenuItemEx.h"
#include "FqExtensions.h"

namespace {

const wchar_t kMenuConfig[] = L"menuEx";
const wchar_t kPreviousArrow[] = L"_PreviousMenuItem";
const wchar_t kNextArrow[] = L"_NextMenuItem";
const wchar_t kArrowUpConfig[] = L"MenuArrowUp";
const wchar_t kArrowDownConfig[] = L"MenuArrowDown";
const wchar_t kEmptyMenuText[] = L"Empty_Menu";
const LONG kDispatchId = 1;
const int kScreenSlack = 30;     // a menu taller than the screen less this scrolls
// Equals kScreenSlack plus both arrows with their gaps: 30 + 2 * (20 + 2) = 74. Change it together
// with those values, or a scrolling menu outgrows the limit that made it scroll.
const int kScrollingSlack = 74;  // the items' height while scrolling: the screen less this
const int kArrowHeight = 20;
const int kArrowGap = 2;
const DWORD kModalPollMs = 50;

// Shared by every menu in the process: SetCloseOnForeignMenu on one menu changes how the modal
// loop of any other reacts to outside clicks.
BOOL g_closeOnForeignMenu = FALSE;

CJvStringW NameOf(IFqElement *element)
{
    CJvBSTR name;
    if (element)
        element->get_name(&name);
    return CJvStringW(name.GetString());
}

bool IsArrowName(const CJvStringW &name)
{
    return wcscmp(name, kPreviousArrow) == 0 || wcscmp(name, kNextArrow) == 0;
}

// Gives null when the item is null, has no owner, or is owned by a frame that is not a menu; the
// chain walks take null as the end of the chain.
atl::CComPtr<IFqMenuEx> MenuOfItem(IFqMenuItemEx *item)
{
    atl::CComPtr<IFqFrame> owner;
    if (!item || owner.KeepIfSucceeded(item->get_owner(&owner)) != S_OK)
        return nullptr;
    return atl::CComQIPtr<IFqMenuEx>(owner.p);
}

SIZE SizeOf(IFqFrame *frame)
{
    SIZE size = {0, 0};
    if (frame)
        frame->get_size(&size);
    return size;
}

BOOL IsShown(IFqFrame *frame)
{
    BOOL visible = FALSE;
    return frame && SUCCEEDED(frame->IsVisible(&visible)) && visible;
}

} // namespace

CFqMenuEx::CFqMenuEx()
    : m_highlightFirst(FALSE), m_creating(FALSE), m_disableShortcut(FALSE), m_blockMode(TRUE), m_disableAdjustPos(FALSE),
      m_menuWidth(0), m_immediate(FALSE), m_popped(FALSE), m_itemEvents(this), m_firstVisible(0), m_maxHeight(0),
      m_scrolling(FALSE), m_measuring(false)
{
    // OnItemCommand posts to this sink, and the call comes back in DispatchCommand.
    m_dispatch.Create(this)->Bind(&CFqMenuEx::DispatchCommand);
}

CFqMenuEx::~CFqMenuEx() { m_dispatch.Reset(); }

// The local reference is released on return, so the result is a bare pointer. Callers about to run
// code that can destroy the menu put it in a CComPtr first.
IFqMenuEx *CFqMenuEx::SelfMenuEx()
{
    atl::CComQIPtr<IFqMenuEx> self(GetSelfFrame());
    return self; // the owner holds this object
}

BOOL CFqMenuEx::CloseOnForeignMenu() { return g_closeOnForeignMenu; }

HRESULT CFqMenuEx::AttachTo(IFqElement *host, IJvData *metadata)
{
    HRESULT hr = CFqMenuWindow::AttachTo(host, metadata);
    put_config(CJvBSTR(kMenuConfig));
    return hr;
}

// Takes the menu apart while a self reference keeps it alive. The destroyed event fires after the
// items are gone but before the base class is torn down.
HRESULT CFqMenuEx::Uninit()
{
    atl::CComPtr<IFqMenuEx> keep(SelfMenuEx());
    std::vector<atl::CComPtr<IFqMenuItemEx>> items;
    // The list is emptied before any item is detached, so a RemoveAttached call arriving meanwhile
    // finds the item unlisted and does not change the vector being walked.
    items.swap(m_items);
    for (IFqMenuItemEx *item : items)
        item->Detach();
    items.clear();
    m_sourceItem = nullptr;
    LeaveSourceWindow();
    FireEvent(FQEVT_MENUEX_DESTROYED, nullptr);
    m_pending = nullptr;
    // This member may hold a reference to the menu itself, left by OnItemCommand; dropping it
    // breaks that cycle.
    m_dispatchHold = nullptr;
    m_arrowUp = m_arrowDown = nullptr;
    return CFqMenuWindow::Uninit();
}

HRESULT CFqMenuEx::Lock()
{
    HRESULT hr = CFqMenuWindow::Lock();
    // Walks a copy that holds references, so an item that changes m_items during the call cannot
    // invalidate the loop.
    for (IFqMenuItemEx *item : std::vector<atl::CComPtr<IFqMenuItemEx>>(m_items.begin(), m_items.end()))
        item->Lock();
    return hr;
}

HRESULT CFqMenuEx::Unlock()
{
    HRESULT hr = CFqMenuWindow::Unlock();
    for (IFqMenuItemEx *item : std::vector<atl::CComPtr<IFqMenuItemEx>>(m_items.begin(), m_items.end()))
        item->Unlock();
    return hr;
}

HRESULT CFqMenuEx::ParseAttributes(IJvData *node)
{
    if (!node)
        return S_FALSE;
    CFqMenuWindow::ParseAttributes(node);
    FqAttributeReader read(node);
    // The attribute is looked up in exactly this spelling, the same as the property name, so
    // correcting it would stop existing markup from matching.
    read.Bool(L"hightlightFirstItem", m_highlightFirst);
    read.UInt(L"menuWidth", m_menuWidth);
    read.Bool(L"blockMode", m_blockMode);
    read.Bool(L"disableShortcut", m_disableShortcut);
    read.Bool(L"disableClose", m_disableClose);
    read.Bool(L"disableAdjustPos", m_disableAdjustPos);
    atl::CComPtr<IFqFrame> owner;
    // An absent, unreadable or null owner leaves the current chain owner in place.
    if (SUCCEEDED(ReadObjectAttribute(node, CJvBSTR(L"owner"), owner)) &&
        owner && owner != m_chainOwner)
        m_chainOwner = owner;
    return S_OK;
}

// Lists an item as soon as it is attached, unless CreateItem is attaching it. A deletable item, or
// an element that is neither an item nor IFqMenuExtLogic, switches the whole menu to immediate
// dispatch.
HRESULT CFqMenuEx::AddAttached(IFqElement *element, IJvData *attachParam)
{
    atl::CComQIPtr<IFqMenuItemEx> item(element);
    if (item && !m_creating) {
        AddItem(item);
        BOOL canDelete = FALSE;
        item->get_canDelete(&canDelete);
        if (canDelete)
            m_immediate = TRUE;
    } else if (!item) {
        atl::CComQIPtr<IFqMenuExtLogic> logic(element);
        if (!logic)
            m_immediate = TRUE;
    }
    return CFqMenuWindow::AddAttached(element, attachParam);
}

HRESULT CFqMenuEx::RemoveAttached(IFqElement *element)
{
    atl::CComQIPtr<IFqMenuItemEx> item(element);
    // RemoveItem unlists before it removes the child, so this test also stops the two methods from
    // calling each other again for the same item.
    if (item && IndexOf(item) >= 0)
        RemoveItem(CJvBSTR(NameOf(element)));
    return CFqMenuWindow::RemoveAttached(element);
}

FQ_FIELD_PROPERTY(CFqMenuEx, hightlightFirstItem, BOOL, m_highlightFirst)
FQ_FIELD_PROPERTY(CFqMenuEx, menuWidth, UINT, m_menuWidth)
FQ_FIELD_PROPERTY(CFqMenuEx, disableClose, BOOL, m_disableClose)
FQ_FIELD_PROPERTY(CFqMenuEx, blockMode, BOOL, m_blockMode)
FQ_FIELD_PROPERTY(CFqMenuEx, disableShortcut, BOOL, m_disableShortcut)
FQ_FIELD_PROPERTY(CFqMenuEx, disableAdjustPos, BOOL, m_disableAdjustPos)

HRESULT CFqMenuEx::get_owner(IFqFrame **owner) { return FqGetRequired(m_chainOwner, owner); }

FQ_FIELD_SETTER(CFqMenuEx, owner, IFqFrame *, m_chainOwner)

HRESULT CFqMenuEx::CreateItem(IFqMenuItemEx **item)
{
    if (!item)
        return E_INVALIDARG;
    *item = nullptr;
    atl::CComPtr<IFqMenuItemEx> made;
    if (!CreateMenuItemExElement(&made))
        return E_FAIL;
    // The flag makes AddAttached skip the new item: it becomes a child but is not listed. The
    // caller picks its place with AddItem, InsertItemBefore or InsertItemAt.
    m_creating = TRUE;
    made->AttachTo(GetSelfElement(), nullptr);
    m_creating = FALSE;
    *item = made.Detach();
    return S_OK;
}

// Compares COM identity rather than pointer values, because one object can be reached through
// different interface pointers.
int CFqMenuEx::IndexOf(IFqMenuItemEx *item) const
{
    for (size_t i = 0; i < m_items.size(); ++i)
        if (atl::IsSameObject(m_items[i], item))
            return static_cast<int>(i);
    return -1;
}

// The first match wins, and a null name counts as empty, so it finds the first item without a
// name.
int CFqMenuEx::IndexOfName(BSTR name) const
{
    for (size_t i = 0; i < m_items.size(); ++i)
        if (wcscmp(NameOf(m_items[i]), name ? name : L"") == 0)
            return static_cast<int>(i);
    return -1;
}

// The common end of every insertion. The caller must have checked that the item is not null or
// already listed and that `at` lies between 0 and the item count.
HRESULT CFqMenuEx::List(IFqMenuItemEx *item, size_t at)
{
    // Lock reaches only the items listed when it runs, so a newcomer to a locked menu has to be
    // locked here.
    if (CheckLocked())
        item->Lock();
    m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(at), atl::CComPtr<IFqMenuItemEx>(item));
    // MenuOfItem reads this owner; without it a sub-menu opened from the item could not find its
    // way up to this menu.
    item->put_owner(GetSelfFrame());
    atl::CComQIPtr<IFqFrame> frame(item);
    m_itemEvents.Subscribe(frame, FQEVT_MENUITEMEX_HOVER, &CFqMenuEx::OnItemHover);
    m_itemEvents.Subscribe(frame, FQEVT_MENUITEMEX_DELETE, &CFqMenuEx::OnItemDelete);
    m_itemEvents.Subscribe(frame, FQEVT_MENUITEMEX_SUBMENU, &CFqMenuEx::OnItemSubMenu);
    // Once the menu has popped up with a sorter set, this may move the item away from `at`.
    ReSort();
    Resize();
    return S_OK;
}

HRESULT CFqMenuEx::AddItem(IFqMenuItemEx *item)
{
    if (!item || IndexOf(item) >= 0)
        return E_FAIL;
    CJvBSTR group;
    item->get_group(&group);
    // Keeps groups together: the scan runs from the end and the item takes the index of the last
    // member of its group, pushing that one down. With groups A, A, B a new A goes to index 1,
    // between the two As. An item without a group, or the first of its group, goes to the end.
    if (group.Length()) {
        for (int i = static_cast<int>(m_items.size()) - 1; i >= 0; --i) {
            CJvBSTR other;
            m_items[i]->get_group(&other);
            if (wcscmp(other.GetString(), group.GetString()) == 0)
                return List(item, static_cast<size_t>(i));
        }
    }
    return List(item, m_items.size());
}

HRESULT CFqMenuEx::InsertItemBefore(BSTR name, IFqMenuItemEx *item)
{
    const int at = IndexOfName(name);
    if (!item || at < 0 || IndexOf(item) >= 0)
        return E_FAIL;
    return List(item, static_cast<size_t>(at));
}

// An index equal to the item count is valid and appends.
HRESULT CFqMenuEx::InsertItemAt(int index, IFqMenuItemEx *item)
{
    if (!item || index < 0 || index > static_cast<int>(m_items.size()) || IndexOf(item) >= 0)
        return E_FAIL;
    return List(item, static_cast<size_t>(index));
}

// Searches depth first: each item's own name is tested before its sub-menu is entered, and only
// the first match is removed. A null name counts as empty.
HRESULT CFqMenuEx::RemoveItem(BSTR name)
{
    for (size_t i = 0; i < m_items.size(); ++i) {
        atl::CComPtr<IFqMenuItemEx> item = m_items[i];
        if (wcscmp(NameOf(item), name ? name : L"") == 0) {
            m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(i));
            // A locked menu is not resized here.
            if (!CheckLocked())
                Resize();
            atl::CComQIPtr<IFqFrame> frame(item);
            return CFqMenuWindow::RemoveChild(frame);
        }
        atl::CComPtr<IFqMenuEx> sub;
        if (SUCCEEDED(item->get_subMenu(&sub)) && sub && sub->RemoveItem(name) == S_OK)
            return S_OK;
    }
    return E_FAIL;
}

HRESULT CFqMenuEx::GetItemCount(int *count) { return FqGetValue(m_items.size(), count); }

// Uses the same depth-first order as RemoveItem. When nothing matches, *item keeps whatever the
// caller had in it, unlike in GetItem.
HRESULT CFqMenuEx::FindItem(BSTR name, IFqMenuItemEx **item)
{
    if (!item)
        return E_POINTER;
    for (IFqMenuItemEx *candidate : m_items) {
        if (wcscmp(NameOf(candidate), name ? name : L"") == 0)
            return atl::CComPtr<IFqMenuItemEx>(candidate).CopyTo(item);
        atl::CComPtr<IFqMenuEx> sub;
        if (SUCCEEDED(candidate->get_subMenu(&sub)) && sub && sub->FindItem(name, item) == S_OK)
            return S_OK;
    }
    return E_FAIL;
}

HRESULT CFqMenuEx::GetItem(int index, IFqMenuItemEx **item)
{
    if (!item)
        return E_POINTER;
    *item = nullptr;
    if (index < 0 || index >= static_cast<int>(m_items.size()))
        return E_FAIL;
    return m_items[index].CopyTo(item);
}

// Subscribes the listener to the leaves of the menu tree: an item with a sub-menu passes it on to
// that menu's items and gets no subscription itself. Items added later are not covered, so call
// this once the menu is filled.
HRESULT CFqMenuEx::AddItemsEventListener(IFqEventListener *listener, int eventId)
{
    if (!listener)
        return E_INVALIDARG;
    if (m_items.empty())
        return E_FAIL;
    for (IFqMenuItemEx *item : m_items) {
        atl::CComPtr<IFqMenuEx> sub;
        if (SUCCEEDED(item->get_subMenu(&sub)) && sub) {
            sub->AddItemsEventListener(listener, eventId);
            continue;
        }
        atl::CComQIPtr<IFqEventSupporter> events(item);
        if (events)
            events->AddEventListener(eventId, listener);
    }
    return S_OK;
}

// With TRUE it closes the items' sub-menus, with FALSE it only clears highlights. It works on a
// copy of the list because either call runs item code that may change m_items.
HRESULT CFqMenuEx::ResetItems(BOOL closeSubMenus)
{
    for (IFqMenuItemEx *item : std::vector<atl::CComPtr<IFqMenuItemEx>>(m_items.begin(), m_items.end())) {
        if (closeSubMenus)
            item->ShowSubMenu(FALSE, FALSE, TRUE);
        else
            item->put_highlight(FALSE);
    }
    return S_OK;
}

HRESULT CFqMenuEx::SetCloseOnForeignMenu(BOOL value)
{
    g_closeOnForeignMenu = value;
    return S_OK;
}

HRESULT CFqMenuEx::SetImmediateCommand()
{
    m_immediate = TRUE;
    return S_OK;
}

// Takes the auto-destroy setting of the topmost menu reachable through the owners, then has the
// sub-menus do the same. A menu without an owner keeps its own value.
HRESULT CFqMenuEx::InheritAutoDestroy()
{
    atl::CComPtr<IFqMenuEx> lastMenu;
    atl::CComPtr<IUnknown> link(m_chainOwner.p);
    int guard = 0;
    // The limit ends the walk if the owners form a loop. Items and menus each use up a step, so
    // the 63 steps reach 31 parent menus when the first link is an item.
    while (link && ++guard < 64) {
        atl::CComQIPtr<IFqMenuEx> menu(link);
        if (menu) {
            lastMenu = menu;
            atl::CComPtr<IFqFrame> next;
            link = next.KeepIfSucceeded(menu->get_owner(&next)) == S_OK ? atl::CComPtr<IUnknown>(next.p) : nullptr;
            continue;
        }
        atl::CComQIPtr<IFqMenuItemEx> item(link);
        if (!item)
            break;
        link = atl::CComPtr<IUnknown>(MenuOfItem(item).p);
    }
    if (lastMenu) {
        BOOL autoDestroy = TRUE;
        if (SUCCEEDED(lastMenu->get_autoDestroy(&autoDestroy)))
            m_autoDestroy = autoDestroy;
    }
    // Sub-menus built before this menu joined its chain took their value from an incomplete chain.
    for (IFqMenuItemEx *item : std::vector<atl::CComPtr<IFqMenuItemEx>>(m_items.begin(), m_items.end())) {
        atl::CComPtr<IFqMenuEx> sub;
        if (SUCCEEDED(item->get_subMenu(&sub)) && sub)
            sub->InheritAutoDestroy();
    }
    return S_OK;
}

// Only stores the sorter; the order changes at the next Sort, or at the next ReSort after the menu
// has popped up.
HRESULT CFqMenuEx::SetSorter(IFqElementSort *sorter)
{
    m_sorter = sorter;
    return S_OK;
}

HRESULT CFqMenuEx::Sort()
{
    SortElements(m_items, m_sorter);
    return S_OK;
}

// Items added before the first Popup are left unsorted, since Popup sorts them all in one go.
void CFqMenuEx::ReSort()
{
    if (m_sorter && m_popped)
        SortElements(m_items, m_sorter);
}

// Does nothing before the first Popup, which measures the menu itself.
void CFqMenuEx::Resize()
{
    if (!m_popped)
        return;
    AdjustWindowSize();
}

void CFqMenuEx::AdjustWindowSize()
{
    // CalcSize sets item rectangles, and the size-change messages this causes can come back here
    // through HandleFrameMsg. Without the guard, measuring would call itself again.
    if (m_measuring)
        return;
    HWND hwnd = GetLiveHwnd();
    SIZE size = {0, 0};
    CalcSize(-1, -1, &size);
    if (hwnd)
        ::SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOACTIVATE);
    // The stored rectangle must follow the window's new size; its top left corner stays put.
    RECT rect = GetRectInternal();
    rect.right = rect.left + size.cx;
    rect.bottom = rect.top + size.cy;
    SetRectInternal(rect);
}

// Reduces each run of separators to its first one, so item, separator, separator, item loses the
// second separator. A single separator at the top or bottom is kept.
void CFqMenuEx::CollapseSeparators()
{
    bool previousSeparator = false;
    for (size_t i = 0; i < m_items.size();) {
        BOOL separator = FALSE;
        m_items[i]->get_seperator(&separator);
        if (separator && previousSeparator) {
            m_items[i]->put_hidden(TRUE); // stays attached, hidden and unlisted
            m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(i));
            // The index stays put because the erase has moved the next item into this slot.
            continue;
        }
        previousSeparator = separator != FALSE;
        ++i;
    }
}

// Measures and lays out in one go: it finds the widest item, with m_menuWidth as the minimum,
// stacks all items at that width and reports the size with borders. A menu too tall for the screen
// is then laid out again with arrows.
HRESULT CFqMenuEx::CalcSize(int, int, SIZE *size)
{
    if (!size)
        return E_POINTER;
    // Only the outermost call clears the flag, so a nested measurement cannot lift the guard
    // early.
    const bool outer = !m_measuring;
    m_measuring = true;
    int left = 0, top = 0, right = 0, bottom = 0;
    get_border(&left, &top, &right, &bottom);
    int contentWidth = static_cast<int>(m_menuWidth);
    for (IFqMenuItemEx *item : m_items) {
        SIZE own = SizeOf(item);
        contentWidth = own.cx > contentWidth ? own.cx : contentWidth;
    }
    int y = top;
    for (IFqMenuItemEx *item : m_items) {
        const SIZE own = SizeOf(item);
        item->put_rect(RECT{left, y, left + contentWidth, y + own.cy});
        y += own.cy;
    }
    size->cx = left + contentWidth + right;
    size->cy = y + bottom;
    const int screen = ::GetSystemMetrics(SM_CYSCREEN);
    // On a screen 1080 high, a menu taller than 1050 scrolls and its items get at most 1006. The
    // arrows and gaps add 44, which brings it back to 1050 plus the borders.
    if (size->cy > screen - kScreenSlack) {
        m_maxHeight = screen - kScrollingSlack;
        m_scrolling = TRUE;
        int height = 0;
        const int count = VisibleCount(&height);
        LayoutScrolling(count, size);
        UpdateArrows(count);
    } else {
        m_maxHeight = screen - kScreenSlack;
        // The arrows outlive the scrolling state, so a menu that has become short enough needs
        // this pass to show all its items again and hide the arrows. The size computed above
        // already holds, hence the null.
        if (m_scrolling || m_arrowUp) {
            m_scrolling = FALSE;
            m_firstVisible = 0;
            LayoutScrolling(static_cast<int>(m_items.size()), nullptr);
        }
    }
    if (outer)
        m_measuring = false;
    return S_OK;
}

// Counts the whole items that fit from m_firstVisible on; one that would fit only in part is left
// out. With a limit of 1006 and items 24 high, 41 fit (984), since a 42nd would need 1008.
int CFqMenuEx::VisibleCount(int *height) const
{
    int sum = 0, count = 0;
    for (size_t i = static_cast<size_t>(m_firstVisible); i < m_items.size(); ++i) {
        const int h = SizeOf(m_items[i]).cy;
        if (sum + h > m_maxHeight)
            break;
        sum += h;
        ++count;
    }
    if (height)
        *height = sum;
    return count;
}

// Creates the two arrow buttons once, on first need. A button that cannot be created leaves its
// field null, which is why the users of the arrows test each one.
void CFqMenuEx::MakeArrows()
{
    if (m_arrowUp)
        return;
    struct Arrow {
        // The address of the smart pointer itself is needed here; its own & operator gives the
        // address of the raw pointer inside, hence std::addressof.
        atl::CComPtr<IFqButton> *field;
        LPCWSTR name, config;
        CFqEventSinkMap<CFqMenuEx>::BagHandler handler;
    } arrows[] = {{std::addressof(m_arrowUp), kPreviousArrow, kArrowUpConfig, &CFqMenuEx::ScrollUp},
                  {std::addressof(m_arrowDown), kNextArrow, kArrowDownConfig, &CFqMenuEx::ScrollDown}};
    for (Arrow &arrow : arrows) {
        atl::CComPtr<IFqButton> button;
        if (FAILED(Util::Fq::CreateObject(IID_IFqButton, button)) || !button)
            continue;
        button->put_name(CJvBSTR(arrow.name));
        button->AttachTo(GetSelfElement(), nullptr);
        button->put_config(CJvBSTR(arrow.config));
        m_itemEvents.Subscribe(button, FQEVT_COMMAND, arrow.handler);
        *arrow.field = button;
    }
}

// Shows `count` items from m_firstVisible on and hides the rest, with the arrows around them while
// m_scrolling is set. With no top border and 41 items 24 high, the up arrow takes 0 to 20, the
// items 22 to 1006 and the down arrow 1008 to 1028. Pass null for size to keep the window as it
// is.
void CFqMenuEx::LayoutScrolling(int count, SIZE *size)
{
    MakeArrows();
    int left = 0, top = 0, right = 0, bottom = 0;
    get_border(&left, &top, &right, &bottom);
    // Everything is hidden first, so items that have scrolled out of range do not stay on screen.
    for (IFqMenuItemEx *item : m_items)
        item->put_hidden(TRUE);
    int width = 0;
    for (IFqMenuItemEx *item : m_items)
        width = SizeOf(item).cx > width ? SizeOf(item).cx : width;
    int y = top;
    if (m_arrowUp) {
        if (m_scrolling) {
            m_arrowUp->put_rect(RECT{left, top, left + width, top + kArrowHeight});
            m_arrowUp->put_hidden(FALSE);
            y = top + kArrowHeight + kArrowGap;
        } else {
            m_arrowUp->put_hidden(TRUE);
        }
    }
    for (int i = m_firstVisible; i < m_firstVisible + count && i < static_cast<int>(m_items.size()); ++i) {
        const SIZE own = SizeOf(m_items[i]);
        m_items[i]->put_rect(RECT{left, y, left + own.cx, y + own.cy});
        m_items[i]->put_hidden(FALSE);
        y += own.cy;
    }
    int end = y;
    if (m_arrowDown) {
        if (m_scrolling) {
            m_arrowDown->put_rect(RECT{left, y + kArrowGap, left + width, y + kArrowGap + kArrowHeight});
            m_arrowDown->put_hidden(FALSE);
            end = y + kArrowGap + kArrowHeight;
        } else {
            m_arrowDown->put_hidden(TRUE);
        }
    }
    if (size) {
        size->cx = width + left + right;
        size->cy = end + bottom;
    }
}

void CFqMenuEx::UpdateArrows(int count)
{
    if (m_arrowUp)
        m_arrowUp->put_enable(m_firstVisible > 0);
    // Enabled while at least one item lies below the visible ones. With 50 items and 41 showing,
    // that holds up to m_firstVisible 8 (8 + 41 + 1 = 50) and ends at 9.
    if (m_arrowDown)
        m_arrowDown->put_enable(static_cast<int>(m_items.size()) >= m_firstVisible + count + 1);
}

HRESULT CFqMenuEx::ScrollUp(IJvData *)
{
    if (m_firstVisible <= 0)
        return S_OK;
    --m_firstVisible;
    // Counted afresh after each step, because items may differ in height and another number may
    // fit.
    const int count = VisibleCount(nullptr);
    LayoutScrolling(count, nullptr);
    UpdateArrows(count);
    Invalidate(nullptr);
    return S_OK;
}

HRESULT CFqMenuEx::ScrollDown(IJvData *)
{
    // This bound only keeps the last item in view; UpdateArrows disables the down arrow earlier,
    // once no item is left below.
    if (m_firstVisible + 1 >= static_cast<int>(m_items.size()))
        return S_OK;
    ++m_firstVisible;
    const int count = VisibleCount(nullptr);
    LayoutScrolling(count, nullptr);
    UpdateArrows(count);
    Invalidate(nullptr);
    return S_OK;
}

// Closes the sub-menus of all other items before highlighting the chosen one, whose own sub-menu
// is left alone. An index out of range, such as -1, just clears the selection.
void CFqMenuEx::SelectItem(int index)
{
    for (int i = 0; i < static_cast<int>(m_items.size()); ++i) {
        if (i == index)
            continue;
        m_items[i]->ShowSubMenu(FALSE, FALSE, TRUE);
        m_items[i]->put_highlight(FALSE);
    }
    if (index >= 0 && index < static_cast<int>(m_items.size()))
        m_items[index]->put_highlight(TRUE);
}

HRESULT CFqMenuEx::OnItemHover(IJvData *)
{
    ResetItems(FALSE);
    return S_OK;
}

HRESULT CFqMenuEx::OnItemSubMenu(IJvData *args)
{
    atl::CComPtr<IFqMenuItemEx> item;
    if (args)
        Util::Data::GetInterface(args, L"frame", item);
    const int index = IndexOf(item);
    if (index >= 0)
        SelectItem(index);
    return S_OK;
}

HRESULT CFqMenuEx::OnItemDelete(IJvData *args)
{
    atl::CComPtr<IFqMenuItemEx> item;
    if (args)
        Util::Data::GetInterface(args, L"frame", item);
    // An event for an item no longer in the list is ignored.
    if (IndexOf(item) < 0)
        return S_OK;
    atl::CComPtr<IFqMenuEx> keep(SelfMenuEx());
    atl::CComPtr<IJvData> bag = NewEventBag();
    if (bag) {
        bag->PutString(L"name", CJvBSTR(NameOf(item)));
        bag->PutInterface(L"frame", IID_IFqFrame, atl::CComQIPtr<IFqFrame>(item.p));
    }
    // Listeners hear of the deletion while the item is still attached and can be queried. The self
    // reference above covers a listener that destroys the menu.
    FireEvent(FQEVT_MENUEX_ITEMDELETED, bag);
    item->Detach();
    AdjustWindowSize();
    // The handle is fetched again because the calls above may have ended the window; SW_SHOWNA
    // shows it without taking the activation.
    if (HWND hwnd = GetLiveHwnd())
        ::ShowWindow(hwnd, SW_SHOWNA);
    return S_OK;
}

// Climbs from menu to owning item to that item's menu, and stops at the first menu whose owner is
// not an item inside a menu. A null menu gives null, and the limit of 64 ends a circular chain.
atl::CComPtr<IFqMenuEx> CFqMenuEx::RootOfChain(IFqMenuEx *menu)
{
    atl::CComPtr<IFqMenuEx> root(menu);
    for (int guard = 0; root && guard < 64; ++guard) {
        atl::CComPtr<IFqFrame> owner;
        if (owner.KeepIfSucceeded(root->get_owner(&owner)) != S_OK)
            break;
        atl::CComQIPtr<IFqMenuItemEx> item(owner.p);
        atl::CComPtr<IFqMenuEx> parent = MenuOfItem(item);
        if (!parent)
            break;
        root = parent;
    }
    return root;
}

// Hides the chain but destroys nothing, because the command still has to be dispatched from a
// living menu; DispatchCommand does the real closing afterwards.
void CFqMenuEx::CloseChain()
{
    atl::CComPtr<IFqMenuEx> root = RootOfChain(SelfMenuEx());
    if (!root)
        return;
    root->SetShowState(SW_HIDE);
    root->ResetItems(TRUE);
}

void CFqMenuEx::CloseRootMenu(IFqMenuEx *menu)
{
    atl::CComPtr<IFqMenuEx> root = RootOfChain(menu);
    if (!root)
        return;
    BOOL autoDestroy = TRUE;
    if (FAILED(root->get_autoDestroy(&autoDestroy)))
        autoDestroy = TRUE;
    // A root whose setting cannot be read counts as auto-destroying. One that is kept is only
    // hidden and reports the closed event, so it can pop up again.
    if (autoDestroy) {
        root->Detach();
    } else {
        root->SetShowState(SW_HIDE);
        root->OnMenuClosed();
    }
}

HRESULT CFqMenuEx::OnMenuClosed()
{
    FireEvent(FQEVT_MENUEX_CLOSED, nullptr);
    return S_OK;
}

HRESULT CFqMenuEx::OnItemClick(IFqFrame *clicked, BOOL *close)
{
    if (close)
        *close = FALSE;
    // The arrows scroll through their own command event, so a click on one must not be treated as
    // choosing an item.
    if (IsArrowName(NameOf(clicked)))
        return S_OK;
    return OnItemCommand(clicked, close);
}

// Packs the chosen frame into an event bag and dispatches it now or by post. *close comes back
// FALSE in all cases, because closing is decided in DispatchCommand.
HRESULT CFqMenuEx::OnItemCommand(IFqFrame *item, BOOL *close)
{
    if (close)
        *close = FALSE;
    if (!item || IsArrowName(NameOf(item)))
        return S_OK;
    atl::CComPtr<IJvData> bag = NewEventBag();
    if (bag) {
        bag->PutString(L"name", CJvBSTR(NameOf(item)));
        bag->PutInterface(L"frame", IID_IFqFrame, item);
    }
    m_pending = bag;
    // Keeps the menu alive until the posted call arrives, since hiding the chain may make others
    // let go of it.
    m_dispatchHold = SelfMenuEx();
    atl::CComQIPtr<IFqMenuItemEx> menuItem(item);
    atl::CComQIPtr<IFqMenuExtLogic> logic(item);
    if (!menuItem && !logic)
        m_immediate = TRUE;
    // In immediate mode the handlers run inside the click, with the menu still showing; otherwise
    // the chain is hidden first and they run from the message queue.
    if (m_immediate)
        return DispatchCommand(kDispatchId);
    CloseChain();
    if (!m_post &&
        !CreateCoreObject(IID_IFqPostMessage, m_post))
        Util::Fq::CreateObject(IID_IFqPostMessage, m_post);
    if (!m_post) {
        m_pending = nullptr; // without the helper the command cannot be dispatched later
        m_dispatchHold = nullptr;
        return E_FAIL;
    }
    m_post->PostCall(m_dispatch.Get(), kDispatchId);
    return S_OK;
}

// Fires the chosen event on the item, then the command event on the menu. Both carry the same bag,
// so a listener to either can store closeMenu = 0 in it to keep the menus open; a missing value
// means close.
HRESULT CFqMenuEx::DispatchCommand(LONG id)
{
    if (id != kDispatchId || !m_pending)
        return S_OK;
    // Emptied before any handler runs, so a second posted call finds nothing to do and a handler
    // may start a new command. The hold keeps the menu alive to the end of this method.
    atl::CComPtr<IJvData> bag = std::move(m_pending);
    atl::CComPtr<IFqMenuEx> hold = std::move(m_dispatchHold);
    atl::CComPtr<IFqFrame> frame;
    Util::Data::GetInterface(bag, L"frame", frame);
    atl::CComQIPtr<IFqMenuItemEx> item(frame.p);
    if (item) {
        atl::CComQIPtr<IFqEventSupporter> events(item);
        if (events)
            events->FireEvent(FQEVT_MENUITEMEX_CHOSEN, bag);
        CJvBSTR reportId;
        item->get_reportId(&reportId);
        ReportUserAction(reportId);
    }
    FireEvent(FQEVT_COMMAND, bag);
    int closeMenu = 1;
    if (FAILED(bag->GetInt(L"closeMenu", &closeMenu)))
        closeMenu = 1;
    if (!m_disableClose && closeMenu)
        CloseAllMenus();
    return S_OK;
}

bool CFqMenuEx::Selectable(IFqMenuItemEx *item) const
{
    BOOL separator = FALSE, enabled = TRUE;
    item->get_seperator(&separator);
    item->get_enable(&enabled);
    return !separator && enabled;
}

int CFqMenuEx::HighlightedIndex() const
{
    for (size_t i = 0; i < m_items.size(); ++i) {
        BOOL highlighted = FALSE;
        m_items[i]->get_highlight(&highlighted);
        if (highlighted)
            return static_cast<int>(i);
    }
    return -1;
}

// The next selectable item from `from` (exclusive) stepping by step, wrapping; -1 when the search comes
// back to where it started. From -1 the search starts at the first (or, backwards, the last) item.
int CFqMenuEx::NextSelectable(int from, int step) const
{
    const int count = static_cast<int>(m_items.size());
    if (count == 0)
        return -1;
    if (from < 0) {
        for (int i = 0; i < count; ++i) {
            const int at = step > 0 ? i : count - 1 - i;
            if (Selectable(m_items[at]))
                return at;
        }
        return -1;
    }
    for (int i = 1; i < count; ++i) {
        // The remainder of a negative number is negative in C++, hence the added count. With 5
        // items, stepping back from 0 gives -1 % 5 = -1, then 4, the last item.
        const int at = ((from + step * i) % count + count) % count;
        if (Selectable(m_items[at]))
            return at;
    }
    return -1;
}

HRESULT CFqMenuEx::HandleKey(UINT virtualKey, BOOL *handled) { return OnKey(virtualKey, handled); }

// Escape is handled even with shortcuts disabled; every other key then returns E_FAIL with
// *handled untouched. The self reference is needed because closing or running an item can destroy
// the menu.
HRESULT CFqMenuEx::OnKey(UINT virtualKey, BOOL *handled)
{
    BOOL local = FALSE;
    if (!handled)
        handled = &local;
    atl::CComPtr<IFqMenuEx> keep(SelfMenuEx());
    if (virtualKey == VK_ESCAPE) {
        *handled = TRUE;
        CloseAllMenus();
        return S_OK;
    }
    if (m_disableShortcut)
        return E_FAIL;
    switch (virtualKey) {
    case VK_DOWN:
    case VK_UP: {
        *handled = TRUE;
        const int step = virtualKey == VK_DOWN ? 1 : -1;
        const int current = HighlightedIndex();
        if (current >= 0)
            m_items[current]->put_highlight(FALSE);
        const int next = NextSelectable(current, step);
        if (next >= 0)
            m_items[next]->put_highlight(TRUE);
        return S_OK;
    }
    case VK_LEFT:
        *handled = TRUE;
        // Only a menu opened by an item can be closed this way; in a top-level menu the key is
        // consumed without effect.
        if (atl::CComQIPtr<IFqMenuItemEx> opener = m_chainOwner.p)
            opener->ShowSubMenu(FALSE, FALSE, TRUE);
        return S_OK;
    case VK_RIGHT: {
        *handled = TRUE;
        const int current = HighlightedIndex();
        if (current >= 0)
            m_items[current]->ShowSubMenu(TRUE, TRUE, TRUE);
        return S_OK;
    }
    default:
        break;
    }
    atl::CComPtr<IFqControl> control;
    // Return acts on the highlighted item. Without one it is looked up as a shortcut, like any
    // other key.
    if (virtualKey == VK_RETURN && HighlightedIndex() >= 0)
        control.QueryFrom(m_items[HighlightedIndex()]);
    if (!control && control.KeepIfSucceeded(FindShortcut(static_cast<WORD>(virtualKey), &control)) != S_OK)
        control = nullptr;
    if (!control)
        return S_OK;
    MSG pending;
    ::PeekMessageW(&pending, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE);
    atl::CComPtr<IJvData> bag = NewEventBag();
    control->DoDefaultAction(static_cast<DWORD>(reinterpret_cast<UINT_PTR>(bag.p)));
    *handled = TRUE;
    atl::CComQIPtr<IFqElement> element(control.p);
    // The action may have torn the item down, so it is checked before being used again.
    if (!Util::Fq::IsValidFqElement(element))
        return E_FAIL;
    int handledByItem = 1;
    if (!bag || FAILED(bag->GetInt(L"bHandled", &handledByItem)))
        handledByItem = 1;
    // Only an explicit bHandled of 0 sends the item through the normal command path; a missing
    // value means the item did the work itself.
    if (!handledByItem) {
        atl::CComQIPtr<IFqFrame> frame(control.p);
        OnItemCommand(frame, nullptr);
    }
    return S_OK;
}

HRESULT CFqMenuEx::HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                                  BOOL *continueRoute)
{
    // A closed menu no longer answers for the window it was popped from.
    if (record && record->dwMsgId == FQMSG_SHOWWINDOW && target && target == GetSelfFrame() &&
        !reinterpret_cast<tagShowWindowArg *>(record)->dwShown)
        LeaveSourceWindow();
    // A listed item that changes size while the menu is showing makes the menu measure itself
    // again. Changes made by CalcSize itself are dropped by the guard in AdjustWindowSize.
    if (record && record->dwMsgId == FQMSG_SIZECHANGE && target && target != GetSelfFrame() && m_popped) {
        atl::CComQIPtr<IFqMenuItemEx> item(target);
        if (item && IndexOf(item) >= 0 && IsShown(GetSelfFrame()))
            AdjustWindowSize();
    }
    return CFqMenuWindow::HandleFrameMsg(target, record, handled, result, continueRoute);
}

// Shows the menu at screen position x, y, moved as needed to fit the monitor. In block mode with a
// source that is not a menu item, it returns only when the loop in RunModalLoop ends.
HRESULT CFqMenuEx::Popup(IFqFrame *source, int x, int y)
{
    if (!GetLiveHwnd())
        return E_FAIL;
    atl::CComPtr<IFqMenuEx> keep(SelfMenuEx());
    m_popped = TRUE;
    atl::CComQIPtr<IFqMenuItemEx> ownerItem(m_chainOwner.p);
    const bool subMenu = ownerItem != nullptr;
    // An empty menu gets one placeholder item. CreateItem does not list it, so AddItem has to; if
    // no text can be loaded, the key itself is shown.
    if (m_items.empty()) {
        atl::CComPtr<IFqMenuItemEx> empty;
        if (SUCCEEDED(CreateItem(&empty)) && empty) {
            LPCWSTR text = LoadPlatformString(kEmptyMenuText);
            empty->put_text(CJvBSTR(text ? text : kEmptyMenuText));
            AddItem(empty);
        }
    }
    ReSort();
    atl::CComPtr<IFqFrame> root;
    if (SUCCEEDED(GetRootFrame(&root)) && root && root != GetSelfFrame()) {
        atl::CComQIPtr<IFqMenuEx> rootMenu(root.p);
        // Stops the other menu's DispatchCommand from closing the menus after a command.
        if (rootMenu)
            rootMenu->put_disableClose(TRUE);
    }
    InheritAutoDestroy();
    // Must come before CalcSize, or the dropped separators would still count in the height.
    CollapseSeparators();
    int left = 0, top = 0, right = 0, bottom = 0;
    get_border(&left, &top, &right, &bottom);
    SIZE size = {0, 0};
    CalcSize(-1, -1, &size);
    // Stays all zero when adjusting is disabled, so the clamps further down then only keep x and y
    // from going negative.
    RECT monitor = {0, 0, 0, 0};
    if (!m_disableAdjustPos) {
        MONITORINFO info = {sizeof(info)};
        HMONITOR nearest = ::MonitorFromPoint(POINT{x, y}, MONITOR_DEFAULTTONEAREST);
        if (nearest && ::GetMonitorInfoW(nearest, &info))
            monitor = info.rcMonitor;
        else
            monitor = RECT{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
        RECT sourceRect = {0, 0, 0, 0};
        atl::CComQIPtr<IFqMenuItemEx> sourceItem(source);
        if (source) {
            source->GetScreenRect(&sourceRect);
            if (sourceItem)
                m_sourceItem = sourceItem;
            if (m_highlightFirst && !m_items.empty())
                SelectItem(0);
        }
        const int sourceWidth = sourceRect.right - sourceRect.left;
        const int sourceHeight = sourceRect.bottom - sourceRect.top;
        // Past the right edge, the menu flips to the left of its source, or of the point if the
        // source has no width. With the edge at 1920, x 1800 and width 200, a source starting at
        // 1700 gives x 1500, and no source gives 1600.
        if (monitor.right < x + size.cx)
            x = sourceWidth > 0 ? sourceRect.left - size.cx : x - size.cx;
        if (monitor.bottom < y + size.cy) {
            // Past the bottom edge, a menu opened from an item lines its bottom up with the
            // item's, and any other goes above its source. For a source from 970 to 1000 and a
            // height of 300, that gives y 700 or 670.
            if (sourceHeight > 0)
                y = sourceItem ? sourceRect.bottom - size.cy : sourceRect.top - size.cy;
            else
                y = y - size.cy;
            // Makes up for the border, so the last row, not the frame, lines up with the opening
            // item; the shift by `top` below does the same for the first row.
            if (subMenu)
                y += bottom;
        } else if (subMenu) {
            y -= top;
        }
    }
    // Applied after the flips, so a menu too big for the monitor keeps its top left corner on
    // screen.
    if (x < monitor.left)
        x = monitor.left;
    if (y < monitor.top)
        y = monitor.top;
    if (source && !subMenu && !atl::CComQIPtr<IFqMenuItemEx>(source))
        FollowSourceWindow(source);
    HWND hwnd = GetLiveHwnd();
    ::SetWindowPos(hwnd, HWND_TOPMOST, x, y, size.cx, size.cy, SWP_NOACTIVATE);
    SetRectInternal(RECT{x, y, x + size.cx, y + size.cy});
    SetShowState(SW_SHOWNA);
    // Must follow the showing of the window, as the loop ends at once when it finds the window
    // invisible.
    if (m_blockMode && source)
        RunModalLoop(source);
    return S_OK;
}

// Watches the top frame of the source, so the menu closes when that frame is detached. Watching
// the same frame again changes nothing; a different one replaces the old watch.
void CFqMenuEx::FollowSourceWindow(IFqFrame *source)
{
    atl::CComPtr<IFqFrame> root;
    if (FAILED(source->GetRootFrame(&root)) || !root)
        root = source;
    // A source inside a menu belongs to that menu's chain, which closes this one.
    if (atl::CComQIPtr<IFqMenuWindow>(root.p))
        return;
    atl::CComQIPtr<IFqElement> window(root.p);
    if (!window || window == m_sourceWindow)
        return;
    LeaveSourceWindow();
    // The sink carries a bare pointer to this menu, so the watch has to end before the menu does;
    // Uninit and the hide message both call LeaveSourceWindow.
    CFqDestroySink *sink = m_sourceWindowSink.Create(static_cast<void *>(this));
    sink->Bind(&CFqMenuEx::SourceWindowDetached);
    if (SUCCEEDED(window->AddDetachListener(sink)))
        m_sourceWindow = window;
    else
        m_sourceWindowSink.Reset();
}

void CFqMenuEx::LeaveSourceWindow()
{
    // Moved out first, so a nested call finds no window and does not remove the listener twice.
    atl::CComPtr<IFqElement> window = std::move(m_sourceWindow);
    if (window && m_sourceWindowSink)
        window->RemoveDetachListener(m_sourceWindowSink.Get());
    m_sourceWindowSink.Reset();
}

// Clears m_sourceWindow before closing, so the LeaveSourceWindow call that closing triggers does
// not remove a listener from a window that is busy detaching.
HRESULT CFqMenuEx::SourceWindowDetached(void *owner, IFqElement *)
{
    auto *menu = static_cast<CFqMenuEx *>(owner);
    // The window drops its listeners itself.
    menu->m_sourceWindow = nullptr;
    menu->m_sourceWindowSink.Reset();
    // Closed as by a click outside the menus: every open menu goes, destroyed or hidden.
    atl::CComPtr<IFqMenuWindow> self(menu->SelfMenu());
    if (self)
        self->CloseAllMenus();
    return S_OK;
}

// Pumps messages until the menu goes away, so Popup can block its caller. A source that is a menu
// item, or has no window, gets no loop.
void CFqMenuEx::RunModalLoop(IFqFrame *parent)
{
    atl::CComQIPtr<IFqMenuItemEx> parentItem(parent);
    if (!parent || parentItem)
        return;
    HWND parentWindow = nullptr;
    parent->GetHwnd(&parentWindow);
    if (!parentWindow)
        return;
    // Handlers run by DispatchMessageW can destroy the menu, so the loop holds its own reference.
    atl::CComPtr<IFqMenuEx> self(SelfMenuEx());
    const HWND window = GetLiveHwnd();
    for (;;) {
        MSG msg;
        // Messages are only looked at here, not removed. One that ends the loop thus stays in the
        // queue for the loop outside.
        while (!::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE))
            ::Sleep(kModalPollMs);
        if (msg.message == WM_QUIT) {
            // Taken off and posted again with its exit code, for the loop outside.
            ::GetMessageW(&msg, nullptr, 0, 0);
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        // The low four bits of wParam are used by the system in WM_SYSCOMMAND and must be masked
        // off before the comparison.
        if (msg.hwnd == window &&
            (msg.message == WM_DESTROY || msg.message == WM_CLOSE ||
             (msg.message == WM_SYSCOMMAND && (msg.wParam & 0xFFF0) == SC_CLOSE)))
            return;
        if (!window || !::IsWindow(window) || !::IsWindowVisible(window))
            return;
        // A press on a window with no open menu gives a null root and one in another chain a
        // different root; both close this menu. A press in one of its own sub-menus has the same
        // root and is dispatched as usual.
        if (g_closeOnForeignMenu && msg.message == WM_LBUTTONDOWN && msg.hwnd != window) {
            atl::CComPtr<IFqMenuWindow> open;
            atl::CComPtr<IFqMenuEx> foreignRoot;
            if (open.KeepIfSucceeded(FindOpenMenu(msg.hwnd, &open)) == S_OK && open)
                foreignRoot = RootOfChain(atl::CComQIPtr<IFqMenuEx>(open.p));
            if (!atl::IsSameObject(foreignRoot, RootOfChain(self))) {
                CloseRootMenu(self);
                return;
            }
        }
        if (::GetMessageW(&msg, nullptr, 0, 0) <= 0) {
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
        Util::Window::NotifyIdle();
    }
}

// On success the caller owns the one reference in *menu; on failure *menu is null, provided the
// pointer itself was valid.
BOOL CreateMenuExElement(IFqMenuEx **menu)
{
    if (!menu)
        return FALSE;
    *menu = nullptr;
    atl::CComPtr<IFqMenuEx> made;
    if (FAILED(Util::Fq::CreateObject(IID_IFqMenuEx, made)) || !made)
        return FALSE;
    *menu = made.Detach();
    return TRUE;
}
