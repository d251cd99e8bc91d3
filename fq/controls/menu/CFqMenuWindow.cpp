/*
 * Handles menu popups as one process-wide group, tracking which are shown, feeding them input and
 * closing them together. AttachTo creates the native window and lists it; the show and hide
 * messages that reach HandleFrameMsg move it in and out of a second list of open menus. The first
 * menu shown installs the thread hooks and the last one gone removes them. The hook procedures are
 * static, so they reach the menus only through the shared MenuState. CloseAllMenus and CloseMenu
 * destroy a menu or merely hide it, depending on its autoDestroy value, and a marker in that state
 * restrains nested closes.
 */
#include "CFqMenuWindow.h"

#include <algorithm>

#include "elements/kit/FqAttributeReader.h"
#include "elements/kit/FqPropertyKit.h"
#include "fq/FqFrameMsg.h"
#include "fq/FqFrameworkApi.h"
#include "FqRichToolTip.h"

namespace {

// Entries own a reference, so a copied list keeps its menus alive while a loop calls into them and
// the shared list changes underneath.
typedef std::vector<atl::CComPtr<IFqMenuWindow>> MenuList;

const DWORD kMenuStyle = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
const DWORD kMenuExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE;
const int kHitClient = HTCLIENT;
// The menus' own native class, by which hosts and tools find open menus.
const wchar_t kMenuWindowClass[] = L"JvMenuWindow";

// The hook handles are null while not installed. The closing marker owns a reference too and is
// set only for the time one menu is being closed.
struct MenuState {
    MenuList windows; // every live menu window, in creation order
    MenuList open;    // the shown ones, in the order they were shown
    HHOOK keyboard = nullptr;
    HHOOK callWndProc = nullptr;
    HHOOK getMessage = nullptr;
    atl::CComPtr<IFqMenuWindow> closing;
};

// Built on first use, so no order of static initialisation has to be respected.
MenuState &State()
{
    static MenuState state;
    return state;
}

HWND HwndOf(IFqMenuWindow *menu)
{
    HWND hwnd = nullptr;
    if (menu)
        menu->GetHwnd(&hwnd);
    return hwnd;
}

void Remove(MenuList &list, IFqMenuWindow *menu)
{
    auto found = std::find_if(list.begin(), list.end(), [&](const atl::CComPtr<IFqMenuWindow> &m) { return m == menu; });
    if (found != list.end()) {
        atl::CComPtr<IFqMenuWindow> removed = std::move(*found); // released after the list changed
        list.erase(found);
    }
}

bool Contains(const MenuList &list, IFqMenuWindow *menu)
{
    return std::find_if(list.begin(), list.end(), [&](const atl::CComPtr<IFqMenuWindow> &m) { return m == menu; }) !=
           list.end();
}

// A menu that cannot answer counts as self-destroying, so closing detaches it instead of leaving
// it hidden.
BOOL AutoDestroyOf(IFqMenuWindow *menu)
{
    BOOL autoDestroy = TRUE;
    if (FAILED(menu->get_autoDestroy(&autoDestroy)))
        autoDestroy = TRUE;
    return autoDestroy;
}

// Hidden (not destroyed) and told so; a popup menu also closes its items' sub-menus.
void HideMenu(IFqMenuWindow *menu)
{

    // The menu stays in the windows list after hiding, so it can be found and shown again.
    menu->SetShowState(SW_HIDE);
    atl::CComQIPtr<IFqMenuEx> popup(menu);
    if (popup)
        popup->ResetItems(TRUE);
    menu->OnMenuClosed();
}

bool IsRichToolTipWindow(HWND hwnd)
{
    atl::CComPtr<IFqbaseMgr> framework;
    atl::CComPtr<IFqPopupWin> window;
    // Only S_OK together with a window counts as found; every other outcome means the handle is no
    // tooltip.
    if (!hwnd || !Util::Fq::GetFqbaseMgr(&framework) || !framework ||
        window.KeepIfSucceeded(framework->FindPopupByHwnd(hwnd, &window)) != S_OK || !window)
        return false;
    atl::CComQIPtr<IFqRichToolTip> tip(window.p);
    return tip != nullptr;
}

} // namespace

CFqMenuWindow::CFqMenuWindow() : m_autoDestroy(TRUE), m_disableClose(FALSE) {}

CFqMenuWindow::~CFqMenuWindow() {}

// The query's own reference is gone on return, so callers that may close the menu take another one
// first, as Uninit and CloseMenu do.
IFqMenuWindow *CFqMenuWindow::SelfMenu()
{
    atl::CComQIPtr<IFqMenuWindow> self(GetSelfFrame());
    return self; // the owner holds this object: valid without the reference
}

HRESULT CFqMenuWindow::AttachTo(IFqElement *host, IJvData *)
{
    HWND owner = nullptr;
    atl::CComQIPtr<IFqFrame> hostFrame(host);
    if (hostFrame)
        hostFrame->GetHwnd(&owner);
    // Both settings go before Create, which makes the native window under the menus' class.
    put_hidden(TRUE);
    UseWindowClass(kMenuWindowClass);
    HRESULT hr = Create(owner, kMenuStyle, kMenuExStyle, L"", RECT{0, 0, 0, 0}, nullptr);
    put_ncHitTest(kHitClient);
    put_toolWindow(TRUE);
    put_fixPosition(TRUE);
    put_fixSize(TRUE);
    // Listed whatever Create returned. The Contains test keeps a second attach from adding a
    // duplicate, and Uninit takes the entry out again.
    IFqMenuWindow *self = SelfMenu();
    if (self && !Contains(State().windows, self))
        State().windows.emplace_back(self);
    return hr;
}

HRESULT CFqMenuWindow::Uninit()
{
    IFqMenuWindow *self = SelfMenu();
    // The list entries dropped below may hold the last references, so this one carries the menu
    // through to the base teardown.
    atl::CComPtr<IFqMenuWindow> keep(self);
    LeaveOpenMenus();
    // With autoDestroy forced on, CloseAllMenus takes its detaching branch for this menu instead
    // of hiding it. If a close is already in progress, the marker limits that call to the menu
    // being closed.
    m_autoDestroy = TRUE;
    CloseAllMenus();
    Remove(State().windows, self);
    return CFqPopupWin::Uninit();
}

HRESULT CFqMenuWindow::ParseAttributes(IJvData *node)
{
    if (!node)
        return S_FALSE;
    CFqPopupWin::ParseAttributes(node);
    FqAttributeReader(node).Bool(L"autoDestroy", m_autoDestroy);
    return S_OK;
}

FQ_FIELD_PROPERTY(CFqMenuWindow, autoDestroy, BOOL, m_autoDestroy)

HRESULT CFqMenuWindow::FindMenuWindow(HWND hwnd, IFqMenuWindow **menu)
{
    if (!menu)
        return E_POINTER;
    *menu = nullptr;
    // A null handle matches nothing, even though a menu without a native window also yields null.
    for (IFqMenuWindow *window : MenuList(State().windows))
        if (hwnd && HwndOf(window) == hwnd)
            return atl::CComPtr<IFqMenuWindow>(window).CopyTo(menu);
    return E_FAIL;
}

HRESULT CFqMenuWindow::FindOpenMenu(HWND hwnd, IFqMenuWindow **menu)
{
    if (!menu)
        return E_POINTER;
    *menu = nullptr;
    for (IFqMenuWindow *open : MenuList(State().open))
        if (hwnd && HwndOf(open) == hwnd)
            return atl::CComPtr<IFqMenuWindow>(open).CopyTo(menu);
    return E_FAIL;
}

size_t CFqMenuWindow::MenuWindowCount() { return State().windows.size(); }

size_t CFqMenuWindow::OpenMenuCount() { return State().open.size(); }

// A partial installation makes both this and NoHookInstalled return false.
bool CFqMenuWindow::HooksInstalled()
{
    const MenuState &state = State();
    return state.keyboard && state.callWndProc && state.getMessage;
}

bool CFqMenuWindow::NoHookInstalled()
{
    const MenuState &state = State();
    return !state.keyboard && !state.callWndProc && !state.getMessage;
}

void CFqMenuWindow::SetMenuBeingClosed(IFqMenuWindow *menu) { State().closing = menu; }

IFqMenuWindow *CFqMenuWindow::MenuBeingClosed() { return State().closing; }

void CFqMenuWindow::JoinOpenMenus()
{
    MenuState &state = State();
    IFqMenuWindow *self = SelfMenu();
    // Showing a menu that is already listed keeps its place in the order and adds no duplicate.
    if (self && !Contains(state.open, self))
        state.open.emplace_back(self);
    const DWORD thread = ::GetCurrentThreadId();
    // A hook that could not be installed is tried again the next time a menu is shown.
    if (!state.keyboard)
        state.keyboard = ::SetWindowsHookExW(WH_KEYBOARD, &KeyboardProc, ::GetModuleHandleW(nullptr), thread);
    if (!state.callWndProc)
        state.callWndProc = ::SetWindowsHookExW(WH_CALLWNDPROC, &CallWndProc, ::GetModuleHandleW(nullptr), thread);
    if (!state.getMessage)
        state.getMessage = ::SetWindowsHookExW(WH_GETMESSAGE, &GetMessageProc, ::GetModuleHandleW(nullptr), thread);
}

void CFqMenuWindow::LeaveOpenMenus()
{
    MenuState &state = State();
    Remove(state.open, SelfMenu());
    // The hooks serve all open menus together. With a parent and its sub-menu open, closing the
    // sub-menu leaves one entry and the hooks stay; closing the parent empties the list and
    // removes them.
    if (!state.open.empty())
        return;
    for (HHOOK *hook : {&state.keyboard, &state.callWndProc, &state.getMessage}) {
        if (*hook)
            ::UnhookWindowsHookEx(*hook);
        *hook = nullptr;
    }
}

// Walks a snapshot of every live menu, shown or not, and reads the marker afresh for each. With
// menus A, B and C and no marker, A is detached while marked, so a nested call from its teardown
// skips B and C; the marker then returns to null and the loop goes on to B. When CloseMenu has
// already marked B, a call touches B alone.
HRESULT CFqMenuWindow::CloseAllMenus()
{

    MenuList snapshot = State().windows;
    for (atl::CComPtr<IFqMenuWindow> &menu : snapshot) {
        IFqMenuWindow *closing = MenuBeingClosed();
        if (closing && menu != closing)
            continue;
        if (AutoDestroyOf(menu)) {
            // Its teardown closes menus again: only itself, the others are this loop's.
            atl::CComPtr<IFqMenuWindow> previous(closing);
            SetMenuBeingClosed(menu);
            menu->Detach();
            SetMenuBeingClosed(previous);
            // Drops the snapshot's reference now, so a detached menu need not wait for the rest of
            // the loop to be freed.
            menu = nullptr;
        } else {
            HideMenu(menu);
        }
    }
    return S_OK;
}

// The base takes no key: the flag stays FALSE as KeyboardProc set it, so the next open menu is
// asked.
HRESULT CFqMenuWindow::HandleKey(UINT, BOOL *) { return E_NOTIMPL; }

HRESULT CFqMenuWindow::OnMenuClosed() { return E_NOTIMPL; }

// Leaves the close flag at the TRUE set by the caller, so by default a click on an item closes the
// menus.
HRESULT CFqMenuWindow::OnItemClick(IFqFrame *, BOOL *) { return S_OK; }

HRESULT CFqMenuWindow::CloseMenu()
{
    atl::CComPtr<IFqMenuWindow> self(SelfMenu());
    if (!self)
        return S_OK;
    atl::CComPtr<IFqMenuWindow> previous(MenuBeingClosed());
    // Confines any CloseAllMenus call made during the teardown to this menu, so its parent stays
    // open. The earlier marker is put back afterwards, not null, because closes can nest.
    SetMenuBeingClosed(self);
    if (AutoDestroyOf(self)) {
        self->Detach();
    } else {
        self->SetShowState(SW_HIDE);
        self->OnMenuClosed();
    }
    SetMenuBeingClosed(previous);
    return S_OK;
}

HRESULT CFqMenuWindow::HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                                      BOOL *continueRoute)
{
    if (!record || !handled || !result)
        return CFqPopupWin::HandleFrameMsg(target, record, handled, result, continueRoute);
    IFqFrame *self = GetSelfFrame();
    // A click on the menu's own background chooses nothing: the control's click and command events
    // would read as a chosen command.
    if (record->dwMsgId == FQMSG_LCLICK && target == self)
        return S_OK;
    // OnItemClick runs first and may clear the close flag; the base then routes the click, and
    // only after that do the menus close, so handlers still find the menu in place. Disabled
    // frames and clicks already handled skip this and close nothing here.
    if (record->dwMsgId == FQMSG_LCLICK && target && target != self && !*handled) {
        BOOL enabled = FALSE;
        target->get_enable(&enabled);
        if (enabled) {
            atl::CComPtr<IFqFrame> keep(self); // the click may close this menu
            BOOL close = TRUE;
            OnItemClick(target, &close);
            HRESULT hr = CFqPopupWin::HandleFrameMsg(target, record, handled, result, continueRoute);
            if (close && !m_disableClose)
                CloseAllMenus();
            return hr;
        }
    }
    if (target == self) {
        switch (record->dwMsgId) {
        // MA_NOACTIVATE leaves the active window as it is while the click itself is still
        // delivered.
        case FQMSG_MOUSEACTIVATE:
            *handled = TRUE;
            *result = MA_NOACTIVATE;
            break;
        case FQMSG_ACTIVATEAPP:
            if (!reinterpret_cast<tagActivateAppArg *>(record)->dwActive)
                CloseAllMenus();
            break;
        // The open list follows the native show state, so it does not matter which call showed or
        // hid the menu.
        case FQMSG_SHOWWINDOW:
            if (reinterpret_cast<tagShowWindowArg *>(record)->dwShown)
                JoinOpenMenus();
            else
                LeaveOpenMenus();
            break;
        case FQMSG_WINDOWDESTROYED:
            LeaveOpenMenus(); // gone while shown: no WM_SHOWWINDOW says so
            break;
        default:
            break;
        }
    }
    return CFqPopupWin::HandleFrameMsg(target, record, handled, result, continueRoute);
}

LRESULT CALLBACK CFqMenuWindow::KeyboardProc(int code, WPARAM key, LPARAM flags)
{
    // Key releases (the top bit of the flags) and other codes pass on.
    if (code != HC_ACTION || flags < 0)
        return ::CallNextHookEx(nullptr, code, key, flags);
    // A menu that takes the pending key press off the queue while it handles that press (or pumps
    // messages) brings the same press back here: it is swallowed, not handled twice.
    static bool s_handling = false;
    if (s_handling)
        return 1;
    s_handling = true;
    // A handler may close menus and so change the open list, hence the copy. Going backwards lets
    // a sub-menu answer before the parent it was opened from.
    MenuList open = State().open;
    for (auto it = open.rbegin(); it != open.rend(); ++it) {
        BOOL handled = FALSE;
        (*it)->HandleKey(static_cast<UINT>(key), &handled);
        if (handled)
            break;
    }
    s_handling = false;
    return 1; // no key press reaches the thread's windows while a menu is open
}

LRESULT CALLBACK CFqMenuWindow::CallWndProc(int code, WPARAM sent, LPARAM info)
{
    const CWPSTRUCT *call = reinterpret_cast<const CWPSTRUCT *>(info);
    // This hook sees the message before the window that gains the focus does. Focus moving to an
    // open menu's own window is left alone.
    if (code >= 0 && call && call->message == WM_SETFOCUS) {
        MenuList open = State().open;
        bool toMenu = false;
        for (IFqMenuWindow *menu : open)
            toMenu = toMenu || HwndOf(menu) == call->hwnd;
        // Any menu would do for the call, since CloseAllMenus works on the shared list and not on
        // its own object.
        if (!toMenu && !open.empty())
            open.front()->CloseAllMenus();
    }
    return ::CallNextHookEx(nullptr, code, sent, info);
}

LRESULT CALLBACK CFqMenuWindow::GetMessageProc(int code, WPARAM removed, LPARAM message)
{
    MSG *msg = reinterpret_cast<MSG *>(message);
    if (code < 0 || !msg)
        return ::CallNextHookEx(nullptr, code, removed, message);
    switch (msg->message) {
    case WM_LBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_NCRBUTTONDOWN: {
        ::CallNextHookEx(nullptr, code, removed, message);
        // Only when the message is taken off the queue: a peek that leaves it would close twice.
        if (removed != PM_REMOVE)
            return 0;
        MenuList open = State().open;
        // A press inside an open menu is that menu's own business. Otherwise the menus close and
        // the message stays unchanged, so the pressed window still receives it.
        for (auto it = open.rbegin(); it != open.rend(); ++it)
            if (HwndOf(*it) == msg->hwnd)
                return 0;
        if (!open.empty())
            open.front()->CloseAllMenus();
        return 0;
    }
    default:
        break;
    }
    // Tested after the presses, so a tooltip over a menu keeps its pointer and wheel messages, but
    // pressing it still closes the menus.
    if (IsRichToolTipWindow(msg->hwnd))
        return ::CallNextHookEx(nullptr, code, removed, message);
    switch (msg->message) {
    case WM_MOUSEMOVE:
    case WM_MOUSEWHEEL:
    case WM_SETCURSOR: {
        MenuList open = State().open;
        // Native child windows count as part of their menu here, so controls hosted in it keep
        // receiving pointer messages.
        for (auto it = open.rbegin(); it != open.rend(); ++it) {
            HWND menu = HwndOf(*it);
            if (menu && (menu == msg->hwnd || ::IsChild(menu, msg->hwnd)))
                return ::CallNextHookEx(nullptr, code, removed, message);
        }
        ::CallNextHookEx(nullptr, code, removed, message);
        msg->message = WM_NULL; // dropped: other windows see no pointer moves while a menu is open
        return 1;
    }
    default:
        return ::CallNextHookEx(nullptr, code, removed, message);
    }
}
