/*
 * Runs a bar of tab buttons in which a check group holds the selection, and ties a page and an
 * optional floating window to each tab. Selecting goes through the group; the button's
 * pushed-changed event then makes, shows or hides the page, so the pages follow the buttons and
 * not the caller. A page is made at the tab's first push, which needs a page container set
 * beforehand. Floating moves the page into a window of its own, and that window's closing event
 * brings it back. Per-tab data sits in m_tabs, keyed by COM identity, and is looked up again after
 * calls that may change it.
 */
#include "CFqTabCtrl.h"

#include "CFqTabButton.h"

#include <algorithm>

#include "elements/controls/FqControlSupport.h"
#include "elements/kit/FqAttributeReader.h"
#include "fq/FqElementApi.h"
#include "fq/FqEventIds.h"
#include "fq/FqFrameMsg.h"
#include "fq/FqMetadataApi.h"
#include "fq/FqObjectApi.h"

namespace {

const wchar_t kPagePathField[] = L"pagePath";
const wchar_t kConfigField[] = L"config";
const wchar_t kFloatWindowConfig[] = L"floatwindow";
const UINT kShow = SW_SHOW;
const UINT kHide = SW_HIDE;

// COM promises one IUnknown pointer per object, whichever interface it is asked through, so the
// result can serve as a map key and be compared. Null gives null.
atl::CComPtr<IUnknown> IdentityOf(IUnknown *object)
{
    atl::CComPtr<IUnknown> identity;
    if (object)
        identity.QueryFrom(object);
    return identity;
}

// A null frame or a failed call counts as not hidden.
bool IsHidden(IFqFrame *frame)
{
    BOOL hidden = FALSE;
    return frame && SUCCEEDED(frame->get_hidden(&hidden)) && hidden;
}

bool IsPushed(IFqTabButton *tab)
{
    BOOL pushed = FALSE;
    return tab && SUCCEEDED(tab->get_pushed(&pushed)) && pushed;
}

} // namespace

// A pending index of -1 means that no selection is waiting.
CFqTabCtrl::CFqTabCtrl() : m_tabEvents(this), m_layoutType(FQTABCTRL_SCROLLING), m_layoutPending(0), m_pendingSelIndex(-1) {}

CFqTabCtrl::~CFqTabCtrl()
{
    m_tabs.clear();
    m_providers.clear();
}

HRESULT CFqTabCtrl::AttachTo(IFqElement *host, IJvData *metadata)
{
    CFqToolbar::AttachTo(host, metadata);
    atl::CComPtr<IFqMutexLogic> group;
    if (FAILED(Util::Fq::CreateObject(IID_IFqMutexLogic, group)) ||
        !group)
        return E_FAIL;
    m_group = group;
    if (IFqElement *self = GetSelfElement())
        group->AttachTo(self, nullptr);
    return S_OK;
}

HRESULT CFqTabCtrl::Uninit()
{
    // The group leaves m_group before it is detached, so a call that comes back during Detach
    // finds no group and skips it.
    if (atl::CComPtr<IFqMutexLogic> group = std::move(m_group))
        group->Detach();
    m_pageContainer = nullptr;
    m_providers.clear();
    m_tabs.clear();
    return CFqToolbar::Uninit();
}

HRESULT CFqTabCtrl::Unlock()
{
    HRESULT hr = CFqToolbar::Unlock();
    // CheckLocked may still hold after the base call when locks are nested, and the selection then
    // waits for a later Unlock. Markup with selIndex 2 and no tabs yet stores 2; once three tabs
    // are in and the lock is gone, put_selIndex(2) is in range.
    if (m_pendingSelIndex >= 0 && !CheckLocked()) {
        const int index = m_pendingSelIndex;
        // Cleared before the call, so an Unlock nested in the selection does not apply it again.
        m_pendingSelIndex = -1;
        put_selIndex(index);
    }
    return hr;
}

HRESULT CFqTabCtrl::ParseAttributes(IJvData *node)
{
    if (!node)
        return S_FALSE;
    CFqToolbar::ParseAttributes(node);
    FqAttributeReader read(node);
    read.Enum(L"layoutType", [this](int v) { put_layoutType(v); });
    // The tabs of markup come after its attributes: a selection they do not meet yet waits for them.
    read.Int(L"selIndex", [this](int v) { m_pendingSelIndex = FAILED(put_selIndex(v)) ? v : -1; });
    return S_OK;
}

// Returns null for an unlisted tab. The pointer is good only while the entry stays in m_tabs, so
// look it up again after firing an event or calling a provider.
CFqTabCtrl::TabEntry *CFqTabCtrl::EntryOf(IUnknown *tab)
{
    auto found = m_tabs.find(IdentityOf(tab));
    return found == m_tabs.end() ? nullptr : &found->second;
}

CFqTabCtrl::TabEntry &CFqTabCtrl::EnsureEntry(IFqTabButton *tab)
{
    TabEntry &entry = m_tabs[IdentityOf(tab)];
    entry.tab = tab;
    return entry;
}

HRESULT CFqTabCtrl::AddItem(IFqFrame *item, IJvData *info)
{
    atl::CComQIPtr<IFqTabButton> tab(item);
    // A refused tab (no tab, or one listed already) changes nothing and is not announced.
    if (!tab || ContainsItem(item))
        return E_FAIL;
    // All tabs but the first get a margin of -1 on the side facing the tab before, left in a
    // horizontal bar and top otherwise. RemoveItem clears it for whichever tab becomes first.
    if (!m_items.empty())
        item->put_margin(m_orientation == FQTOOLBAR_HORIZONTAL ? RECT{-1, 0, 0, 0} : RECT{0, -1, 0, 0});
    if (m_group)
        m_group->AddAttached(atl::CComQIPtr<IFqElement>(item), nullptr);
    // The entry and the subscription come before the base call, so a push during the adding
    // already finds its entry. The page path is only stored here; MakePage uses it at the first
    // push.
    TabEntry &entry = EnsureEntry(tab);
    CJvBSTR path;
    if (info && SUCCEEDED(info->GetString(kPagePathField, &path)) && !path.IsEmpty())
        entry.pagePath = path.GetString();
    m_tabEvents.SubscribeEx(item, FQEVT_TAB_PUSHEDCHANGE, &CFqTabCtrl::OnTabPushedChanged);
    HRESULT hr = CFqToolbar::AddItem(item, info);
    // Undoes the group membership and the entry. Without an entry, OnTabPushedChanged ignores the
    // button.
    if (FAILED(hr)) {
        if (m_group)
            m_group->RemoveAttached(atl::CComQIPtr<IFqElement>(item));
        m_tabs.erase(IdentityOf(item));
        return hr;
    }
    LayoutChild(nullptr);
    FireTabEvent(FQEVT_TAB_ADDED, tab, nullptr, nullptr, false);
    return hr;
}

HRESULT CFqTabCtrl::RemoveItem(IFqFrame *item)
{
    // This reference keeps the button alive for the removed event below, after the control has let
    // go of its own.
    atl::CComQIPtr<IFqTabButton> tab(item);
    if (tab && ContainsItem(item)) {
        m_tabs.erase(IdentityOf(item));
        // A tab that left the control no longer takes part in its selection.
        if (m_group)
            m_group->RemoveAttached(atl::CComQIPtr<IFqElement>(item));
    }
    HRESULT hr = CFqToolbar::RemoveItem(item);
    if (!m_items.empty())
        m_items.front()->put_margin(RECT{0, 0, 0, 0});
    FireTabEvent(FQEVT_TAB_REMOVED, tab, nullptr, nullptr, false);
    return hr;
}

// Null arguments are left out of the bag, and bPushed goes only with the selected event. If no bag
// can be made, the event still fires, with a null one.
void CFqTabCtrl::FireTabEvent(int eventId, IFqTabButton *tab, IFqFrame *page, IUnknown *window, bool pushed)
{
    atl::CComPtr<IJvData> bag = NewEventBag();
    if (bag) {
        if (page)
            bag->PutInterface(L"pTabPage", IID_IFqFrame, page);
        if (tab)
            bag->PutInterface(L"pTabButton", IID_IFqTabButton, tab);
        if (window)
            bag->PutInterface(L"pPageWin", IID_IFqStandardWin, window);
        if (eventId == FQEVT_TAB_SELECTED)
            Util::Metadata::PutBOOL(bag, L"bPushed", pushed);
    }
    FireEvent(eventId, bag);
}

// ---- layout

HRESULT CFqTabCtrl::LayoutChild(IFqFrame *child)
{
    // Under a lock the layout is only noted; HandleFrameMsg carries it out when the lock message
    // finds the control unlocked.
    if (CheckLocked()) {
        m_layoutPending = 1;
        return 0;
    }
    if (m_layoutType == FQTABCTRL_SCROLLING)
        return CFqToolbar::LayoutChild(child);
    // Equal widths depend on the whole set of shown tabs, so the child argument plays no part
    // here.
    if (m_layoutType == FQTABCTRL_EQUAL_WIDTHS)
        LayoutEqualWidths();
    return 0;
}

void CFqTabCtrl::LayoutEqualWidths()
{
    std::vector<atl::CComPtr<IFqFrame>> shown;
    for (const atl::CComPtr<IFqFrame> &item : m_items)
        if (!IsHidden(item))
            shown.push_back(item);
    // The scroll buttons have no place among equal tabs.
    for (IFqButton *button : {m_forward.p, m_backward.p})
        if (button)
            button->put_hidden(TRUE);
    // Also keeps the division below from dividing by zero.
    if (shown.empty())
        return;
    const RECT c = GetClientRect();
    const int n = static_cast<int>(shown.size());
    // The remainder goes to the first r tabs, one pixel each, so the tabs fill the width exactly:
    // 100 over 3 gives q 33 and r 1, hence 34, 33 and 33.
    const int width = c.right - c.left, q = width / n, r = width % n;
    LONG x = c.left;
    for (int i = 0; i < n; ++i) {
        const LONG w = q + (i < r ? 1 : 0);
        shown[static_cast<size_t>(i)]->put_rect(RECT{x, c.top, x + w, c.bottom});
        x += w;
    }
    Invalidate(nullptr);
}

FQ_FIELD_GETTER(CFqTabCtrl, layoutType, int, m_layoutType)
FQ_FIELD_SETTER(CFqTabCtrl, layoutType, int, m_layoutType, LayoutChild(nullptr))

HRESULT CFqTabCtrl::HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                                   BOOL *continueRoute)
{
    if (record && record->dwMsgId == FQMSG_LOCK && atl::IsSameObject(target, GetSelfFrame()) && m_layoutPending &&
        !CheckLocked()) {
        // Cleared first, so a layout put off again during UpdateLayout is not lost.
        m_layoutPending = 0;
        UpdateLayout();
    }
    return CFqToolbar::HandleFrameMsg(target, record, handled, result, continueRoute);
}

// ---- pages and selection

HRESULT CFqTabCtrl::get_pageContainer(IFqFrame **container)
{
    if (!container)
        return E_INVALIDARG;
    *container = nullptr;
    return FqGetObject(m_pageContainer, container);
}

HRESULT CFqTabCtrl::put_pageContainer(IFqFrame *container)
{
    if (!container)
        return E_INVALIDARG;
    // Setting a container makes no page for a tab that is already pushed; that waits for its next
    // push. Pages in a former container fail IsInContainer and are no longer shown or hidden with
    // their tabs.
    m_pageContainer = container;
    return S_OK;
}

HRESULT CFqTabCtrl::get_selIndex(int *index)
{
    if (!index)
        return E_POINTER;
    // Asks the buttons themselves and not the group, whose last checked tab may have been unpushed
    // since. With no tab pushed the call fails and leaves the index untouched.
    for (int i = 0; i < ItemCount(); ++i) {
        if (IsPushed(atl::CComQIPtr<IFqTabButton>(ItemAt(i)))) {
            *index = i;
            return S_OK;
        }
    }
    return E_FAIL;
}

HRESULT CFqTabCtrl::put_selIndex(int index)
{
    if (index < 0 || index >= ItemCount())
        return E_FAIL;
    atl::CComQIPtr<IFqTabButton> tab(ItemAt(index));
    if (!tab)
        return E_FAIL;
    return SelectTab(tab);
}

HRESULT CFqTabCtrl::AddPageProvider(IUnknown *provider)
{
    if (!provider)
        return E_INVALIDARG;
    // Adding the same object twice succeeds but lists it once. The order of adding is the order in
    // which MakePage asks.
    for (const atl::CComPtr<IUnknown> &entry : m_providers)
        if (atl::IsSameObject(entry, provider))
            return S_OK;
    m_providers.push_back(atl::CComPtr<IUnknown>(provider));
    return S_OK;
}

HRESULT CFqTabCtrl::RemovePageProvider(IUnknown *provider)
{
    auto found = std::find_if(m_providers.begin(), m_providers.end(), [provider](const atl::CComPtr<IUnknown> &e) {
        return atl::IsSameObject(e, provider);
    });
    if (found != m_providers.end())
        m_providers.erase(found);
    return S_OK;
}

HRESULT CFqTabCtrl::SelectTab(IFqTabButton *tab)
{
    if (!m_group)
        return S_OK;
    atl::CComQIPtr<IFqCheckable> member(tab);
    if (!member)
        return E_INVALIDARG;
    // Checking through the group lets it unpush the former tab. The pages are not touched here but
    // in OnTabPushedChanged.
    return m_group->SetCheck(member, 1);
}

HRESULT CFqTabCtrl::GetSelectedTab(IFqTabButton **tab)
{
    if (!tab)
        return E_POINTER;
    *tab = nullptr;
    atl::CComPtr<IFqCheckable> checked;
    if (!m_group || m_group->get_checked(&checked) != S_OK || !checked)
        return S_FALSE;
    atl::CComQIPtr<IFqTabButton> selected(checked.p);
    // The group remembers the last one checked, which may have been unpushed or removed since.
    if (!selected || !IsPushed(selected) || !ContainsItem(atl::CComQIPtr<IFqFrame>(selected.p)))
        return S_FALSE;
    *tab = selected.Detach();
    return S_OK;
}

// False for a floated page, whose parent is its window, so pushing or unpushing other tabs does
// not hide it.
bool CFqTabCtrl::IsInContainer(IFqFrame *page)
{
    atl::CComPtr<IFqFrame> parent;
    return page && m_pageContainer && SUCCEEDED(page->GetParent(&parent)) && atl::IsSameObject(parent, m_pageContainer);
}

atl::CComPtr<IFqFrame> CFqTabCtrl::MakePage(TabEntry &entry)
{
    atl::CComPtr<IFqFrame> page;
    atl::CComQIPtr<IFqElement> container(m_pageContainer.p);
    // A page path decides alone: if its markup fails to load, the providers are not asked. A null
    // result leaves the entry without a page, and the next push tries again.
    if (!entry.pagePath.IsEmpty()) {
        CJvBSTR core;
        Util::Fq::GetPlatformCoreName(&core);
        atl::CComPtr<IFqElement> element;
        if (SUCCEEDED(Util::Fq::RawCreateFqElementByXtml(entry.pagePath.GetString(), &element, container,
                                                         core.GetString())) &&
            element)
            page.QueryFrom(element);
        return page;
    }
    // A copy: a provider may add or remove providers while it is asked.
    std::vector<atl::CComPtr<IUnknown>> providers = m_providers;
    // The first provider to return a page wins.
    for (atl::CComPtr<IUnknown> &provider : providers) {
        page = AskProvider(provider, entry.tab);
        if (page)
            return page;
    }
    return page;
}

atl::CComPtr<IFqFrame> CFqTabCtrl::AskProvider(IUnknown *provider, IFqTabButton *tab)
{
    atl::CComPtr<IFqFrame> page;
    // A provider with the typed interface is asked through that alone, even when it returns
    // nothing; OnEvent is for the rest.
    if (atl::CComQIPtr<IFqTabPageCreator> creator = provider) {
        atl::CComQIPtr<IFqControl> control(tab);
        atl::CComQIPtr<IFqElement> container(m_pageContainer.p);
        atl::CComPtr<IFqControl> made;
        made.KeepIfSucceeded(creator->CreatePage(control, container, &made));
        if (made)
            page.QueryFrom(made);
        return page;
    }
    atl::CComQIPtr<IFqEventListener> listener(provider);
    if (!listener)
        return page;
    // The listener's three arguments carry the tab button, the page container and the page's out
    // pointer in place of an event id, a sender and a bag.
    static_assert(sizeof(int) == sizeof(IFqTabButton *), "the tab button travels as the event id");
    IFqFrame *made = nullptr; // the provider's reference, taken over below
    HRESULT hr = listener->OnEvent(static_cast<int>(reinterpret_cast<INT_PTR>(tab)),
                                   reinterpret_cast<IFqEventSupporter *>(m_pageContainer.p),
                                   reinterpret_cast<IJvData *>(&made));
    // Attach takes over the reference without adding one, so a page handed out along with a
    // failure is released by the reset below.
    page.Attach(made);
    if (FAILED(hr))
        page = nullptr;
    return page;
}

HRESULT CFqTabCtrl::OnTabPushedChanged(int eventId, IFqEventSupporter *sender, IJvData *args)
{
    if (eventId != FQEVT_TAB_PUSHEDCHANGE || !args)
        return S_OK;
    atl::CComQIPtr<IFqTabButton> tab(sender);
    TabEntry *entry = tab ? EntryOf(tab) : nullptr;
    if (!entry)
        return S_OK;
    BOOL pushed = FALSE;
    Util::Metadata::GetBOOL(args, L"bPushed", &pushed);
    // Keeps the button alive and usable as a key even if the entry is erased during the calls
    // below.
    atl::CComPtr<IFqTabButton> held = entry->tab;
    if (m_pageContainer) {
        if (pushed && !entry->page) {
            atl::CComPtr<IFqFrame> page = MakePage(*entry);
            entry = EntryOf(held); // making a page may have removed the tab
            if (page && entry) {
                // Stored before the event, so a push raised by a listener finds this page and does
                // not make a second one.
                entry->page = page;
                FireTabEvent(FQEVT_TAB_PAGECREATED, held, page, nullptr, false);
                page->SetShowState(kShow);
            }
        } else if (entry->page && IsInContainer(entry->page)) {
            entry->page->SetShowState(pushed ? kShow : kHide);
        }
    }
    if (pushed) {
        // Listeners of the page-created event may have removed the tab, so the entry is fetched
        // anew. The selected event fires even when there is no page.
        entry = EntryOf(held);
        FireTabEvent(FQEVT_TAB_SELECTED, held, entry ? entry->page.p : nullptr, nullptr, true);
    }
    return S_OK;
}

HRESULT CFqTabCtrl::FloatTab(BSTR name, IJvData *info, IFqWin **window)
{
    atl::CComPtr<IFqElement> element;
    if (!name || FAILED(FindElementByName(name, &element)) || !element)
        return E_FAIL;
    atl::CComQIPtr<IFqTabButton> tab(element);
    if (!tab || !ContainsItem(atl::CComQIPtr<IFqFrame>(tab.p)))
        return E_FAIL;
    // Pushing the tab first lets OnTabPushedChanged make a missing page, which is why the entry is
    // read only afterwards.
    tab->put_state(FQTAB_PUSHED_NORMAL);
    TabEntry *entry = EntryOf(tab);
    // Refuses a hidden tab, one without a page and one that already floats.
    if (IsHidden(atl::CComQIPtr<IFqFrame>(tab.p)) || !entry || !entry->page || entry->window)
        return E_FAIL;
    atl::CComPtr<IFqStandardWin> floating;
    if (FAILED(Util::Fq::CreateObject(IID_IFqStandardWin, floating)) ||
        !floating)
        return E_FAIL;
    floating->AttachTo(nullptr, nullptr);
    CJvBSTR config;
    if (!info || FAILED(info->GetString(kConfigField, &config)) || config.IsEmpty())
        config = kFloatWindowConfig;
    floating->put_config(config);
    if (info)
        floating->ParseAttributes(info);
    atl::CComPtr<IFqFrame> page = entry->page;
    // Where the page is on the screen now: the window's client area takes its place.
    RECT screen = {0, 0, 0, 0};
    // Has to be read while the page still sits in its old parent, before the tab is hidden and the
    // page moved.
    page->GetScreenRect(&screen);
    tab->put_hidden(TRUE);
    atl::CComPtr<IFqFrame> parent;
    if (SUCCEEDED(page->GetParent(&parent)) && parent)
        parent->RemoveChild(page);
    floating->InsertChild(page, nullptr);
    floating->put_clientAreaScreenRect(screen);
    floating->SetShowState(kShow);
    m_tabEvents.SubscribeEx(floating, FQEVT_WINCLOSING, &CFqTabCtrl::OnFloatWindowClosing);
    // The window and frame calls above may have led to the tab's removal, so the earlier entry
    // pointer is not reused.
    entry = EntryOf(tab);
    if (entry)
        entry->window = floating;
    FireTabEvent(FQEVT_TAB_FLOATED, tab, page, floating, false);
    if (window)
        return floating.QueryInterface(window);
    return S_OK;
}

HRESULT CFqTabCtrl::OnFloatWindowClosing(int eventId, IFqEventSupporter *sender, IJvData *)
{
    if (eventId != FQEVT_WINCLOSING)
        return S_OK;
    atl::CComPtr<IUnknown> window = IdentityOf(sender);
    TabEntry *entry = nullptr;
    for (auto &tab : m_tabs)
        if (tab.second.window && atl::IsSameObject(tab.second.window, window))
            entry = &tab.second;
    if (!entry)
        return S_OK;
    // Tab and page are held locally because the calls below can run code that erases the entry.
    atl::CComPtr<IFqTabButton> tab = entry->tab;
    atl::CComPtr<IFqFrame> page = entry->page;
    // Frees the tab to float again, and a repeated closing event from this window finds no entry.
    entry->window = nullptr;
    tab->put_hidden(FALSE);
    if (page && m_pageContainer) {
        atl::CComPtr<IFqFrame> parent;
        if (SUCCEEDED(page->GetParent(&parent)) && parent)
            parent->RemoveChild(page);
        m_pageContainer->InsertChild(page, nullptr);
    }
    // Comes after the page is back in the container: if this changes the pushed flag,
    // OnTabPushedChanged shows the page only when IsInContainer holds.
    tab->put_state(FQTAB_PUSHED_NORMAL);
    FireTabEvent(FQEVT_TAB_DOCKED, tab, page, nullptr, false);
    return S_OK;
}
