/*
 * Routes notifications that reach a parent window back to the control they concern, and owner-draw
 * messages of native menus to the menu's frame. ReflectMsg asks TargetOf for the window or menu a
 * message is about. A window gets the message again, offset by OCM__BASE, if that pair was
 * registered; a menu is looked up in the handle map and its frame gets a frame message. The
 * registrations, the menu map and the popup stack are process-wide statics. A popup has to be
 * pushed before its owner-draw messages arrive, because those with a zero wParam are matched to
 * the top of the stack.
 */
#include "FqMsgReflect.h"

#include <olectl.h>

#include <deque>

#include "atl/ComPtr.h"
#include "FqMenu.h"
#include "fq/FqElementApi.h"
#include "fq/FqFrameApi.h"
#include "fq/FqFrameMsg.h"

namespace FqReflect {

namespace {

// One window may register several messages, hence a multimap. It would also accept the same pair
// twice; ModifyReflectMsg keeps pairs unique by looking before it inserts.
typedef std::multimap<HWND, UINT> ReflectMsgMap;
typedef std::deque<HMENU> PopupMenuStack;

// The map is built on the first call, so it does not depend on the initialization order of other
// source files.
ReflectMsgMap &Registrations()
{
    static ReflectMsgMap map;
    return map;
}

PopupMenuStack &Popups()
{
    static PopupMenuStack stack;
    return stack;
}

// The gate for new registrations: ModifyReflectMsg refuses a message that is not listed here.
bool IsReflectable(UINT msg)
{
    switch (msg) {
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_DELETEITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_COMPAREITEM:
    case WM_NOTIFY:
    case WM_COMMAND:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_PARENTNOTIFY:
        return true;
    default:
        return false;
    }
}

// Scans only the entries of this child. A miss gives the end of the whole map, not the end of the
// child's range, so callers compare with Registrations().end().
ReflectMsgMap::iterator FindPair(HWND child, UINT msg)
{
    ReflectMsgMap &map = Registrations();
    auto range = map.equal_range(child);
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second == msg)
            return it;
    }
    return map.end();
}

// A null frame gives a null pointer, which FindItemFrame takes as "not a menu".
atl::CComPtr<IFqMenu> MenuOf(IFqFrame *frame)
{
    atl::CComPtr<IFqMenu> menu;
    if (frame)
        menu.QueryFrom(frame);
    return menu;
}

// Menu handles nest: a menu that (by a faulty registration) holds itself must not loop forever.
constexpr int kMaxMenuDepth = 64;

// Uses find, not operator[], so that asking for an unknown handle does not leave a null entry in
// the map. The result holds its own reference and stays valid if the entry is erased meanwhile.
atl::CComPtr<IFqFrame> MenuFrameOf(HMENU menu)
{
    MenuFrameMap *map = GetMenuFrameMap();
    auto it = map->find(menu);
    if (it == map->end())
        return nullptr;
    return it->second;
}

// Depth-first search in item order. For a command id the result is the frame of the menu that
// contains it; for a popup item it is the frame of the submenu itself. Example: menu A holds
// command 10 and submenu B, and B holds command 20. A search for 20 passes 10, finds that B's
// handle is not 20, descends with depth 1 and returns B's frame.
atl::CComPtr<IFqFrame> FindItemFrame(HMENU menu, UINT itemId, int depth)
{
    if (depth > kMaxMenuDepth)
        return nullptr;
    atl::CComPtr<IFqFrame> frame = MenuFrameOf(menu);
    atl::CComPtr<IFqMenu> owner = MenuOf(frame);
    if (!owner)
        return nullptr;
    atl::CComPtr<IFqFrame> found;
    int count = 0;
    owner->GetMenuItemCount(&count);
    for (int pos = 0; pos < count && !found; ++pos) {
        atl::CComPtr<IFqFrame> subFrame;
        owner->GetSubMenu(pos, &subFrame);
        if (atl::CComPtr<IFqMenu> sub = MenuOf(subFrame)) {
            HMENU subHandle = nullptr;
            sub->GetHMENU(&subHandle);
            sub = nullptr;
            // The system identifies a popup item by its submenu handle instead of a command id, so
            // the handle is compared before the search goes into the submenu.
            if (reinterpret_cast<UINT_PTR>(subHandle) == itemId) {
                found = subFrame;
                subFrame = nullptr;
            } else if (subHandle) {
                found = FindItemFrame(subHandle, itemId, depth + 1);
            }
        } else if (!subFrame) {
            // Reached only for an item without a sub frame. The success check keeps the initial 0
            // from matching an itemId of 0 when the call fails.
            UINT id = 0;
            if (SUCCEEDED(owner->GetMenuItemID(pos, &id)) && id == itemId)
                found = frame;
        }
    }
    return found;
}

// A control asks for its item size by id, from the window it was created under: one that has moved to
// another parent since (a native child adopted by its host) is found among the windows that asked for
// the reflection.
HWND MeasuredChildById(UINT id)
{
    for (const auto &registration : Registrations()) {
        // Entries are ordered by window handle, so if several registered windows share the id, the
        // first in that order is taken.
        if (registration.second == WM_MEASUREITEM && static_cast<UINT>(::GetDlgCtrlID(registration.first)) == id)
            return registration.first;
    }
    return nullptr;
}

// The window the message is about, or a menu handle (as a window-sized value; *fromMenu is set then),
// or null.
HANDLE TargetOf(HWND self, UINT msg, WPARAM wParam, LPARAM lParam, bool *fromMenu)
{
    *fromMenu = false;
    HMENU popup = TopPopupMenu();
    switch (msg) {
    case WM_DRAWITEM: {
        // In the owner-draw messages wParam is the control id, and zero means that a menu sent it.
        // With no popup open the target is null and ReflectMsg leaves the message alone.
        if (!wParam) {
            *fromMenu = true;
            return popup;
        }
        const DRAWITEMSTRUCT *dis = reinterpret_cast<const DRAWITEMSTRUCT *>(lParam);
        return dis ? dis->hwndItem : nullptr;
    }
    case WM_MEASUREITEM: {
        if (!wParam) {
            *fromMenu = true;
            return popup;
        }
        // Unlike the draw, delete and compare structures, this one carries no window handle, so
        // the control has to be found by its id.
        const MEASUREITEMSTRUCT *mis = reinterpret_cast<const MEASUREITEMSTRUCT *>(lParam);
        if (!mis || !self)
            return nullptr;
        // GetDlgItem sees only direct children of self; a control that has moved to another parent
        // needs the lookup that follows.
        if (HWND child = ::GetDlgItem(self, static_cast<int>(mis->CtlID)))
            return child;
        return MeasuredChildById(mis->CtlID);
    }
    case WM_DELETEITEM: {
        if (!wParam) {
            *fromMenu = true;
            return popup;
        }
        const DELETEITEMSTRUCT *del = reinterpret_cast<const DELETEITEMSTRUCT *>(lParam);
        return del ? del->hwndItem : nullptr;
    }
    case WM_COMPAREITEM: {
        if (!wParam) {
            *fromMenu = true;
            return popup;
        }
        const COMPAREITEMSTRUCT *cmp = reinterpret_cast<const COMPAREITEMSTRUCT *>(lParam);
        return cmp ? cmp->hwndItem : nullptr;
    }
    case WM_NOTIFY: {
        const NMHDR *hdr = reinterpret_cast<const NMHDR *>(lParam);
        return hdr ? hdr->hwndFrom : nullptr;
    }
    case WM_COMMAND:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
        // For these messages lParam is the control's window. It is null for a command from a menu
        // or accelerator and for a window's own scroll bars, so those are not reflected.
        return reinterpret_cast<HANDLE>(lParam);
    default:
        return nullptr;
    }
}

// Packs the message into an item argument and sends it to the frame; a null frame is ignored. The
// handled flag and result are dropped, so an answer such as a measured size can only travel back
// through the structure that lParam points to.
void DispatchToMenu(IFqFrame *frame, DWORD id, WPARAM wParam, LPARAM lParam)
{
    if (!frame)
        return;
    tagItemArg arg;
    FqInitFrameMsg(&arg, id);
    arg.wParam = wParam;
    arg.pItem = reinterpret_cast<void *>(lParam);
    BOOL handled = FALSE;
    LRESULT result = 0;
    Util::Fq::DispatchFrameMsg(frame, FqBaseArg(&arg), &handled, &result, FALSE);
}

} // namespace

// The window must be alive for a removal too. Entries of a window already destroyed can only be
// cleared with RemoveReflectWindow.
HRESULT ModifyReflectMsg(HWND child, UINT msg, BOOL add)
{
    if (!child || !::IsWindow(child) || !IsReflectable(msg))
        return E_FAIL;
    auto it = FindPair(child, msg);
    if (add) {
        if (it != Registrations().end())
            return E_FAIL;
        Registrations().insert(std::make_pair(child, msg));
        return S_OK;
    }
    if (it == Registrations().end())
        return E_FAIL;
    Registrations().erase(it);
    return S_OK;
}

// Erases by key without checking the window, so it also works after destruction. A window
// registered for three messages gives 3, an unknown one 0.
int RemoveReflectWindow(HWND child)
{
    return static_cast<int>(Registrations().erase(child));
}

bool IsReflectRegistered(HWND child, UINT msg)
{
    return FindPair(child, msg) != Registrations().end();
}

// Hands out the map itself, not a copy: what a caller inserts or erases is at once visible to the
// lookups here.
MenuFrameMap *GetMenuFrameMap()
{
    static MenuFrameMap map;
    return &map;
}

atl::CComPtr<IFqFrame> FindMenuFrame(HMENU menu)
{
    return MenuFrameOf(menu);
}

atl::CComPtr<IFqFrame> FindMenuItemFrame(HMENU menu, UINT itemId)
{
    return FindItemFrame(menu, itemId, 0);
}

// Handles are neither checked nor made unique. Each push needs its own pop, in reverse order,
// since PopPopupMenu takes no handle and removes whatever is on top.
void PushPopupMenu(HMENU menu)
{
    Popups().push_back(menu);
}

void PopPopupMenu()
{
    if (!Popups().empty())
        Popups().pop_back();
}

HMENU TopPopupMenu()
{
    return Popups().empty() ? nullptr : Popups().back();
}

size_t PopupMenuDepth()
{
    return Popups().size();
}

BOOL ReflectMsg(HWND self, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT *result)
{
    // Lets the caller pass null when it does not want the answer. When FALSE is returned the
    // caller's result is left untouched.
    LRESULT local = 0;
    if (!result)
        result = &local;
    bool fromMenu = false;
    HANDLE target = TargetOf(self, msg, wParam, lParam, &fromMenu);
    if (!target)
        return FALSE;

    // Only an owner-draw message with no control id names a menu: a control's notifications (a row
    // fill sends several per row) are not checked against the menus.
    if (!fromMenu || !::IsMenu(reinterpret_cast<HMENU>(target))) {
        // A popup handle that is no longer a menu also ends up here and is looked up like a
        // window. The send is synchronous, so the child's answer is ready on return. Example:
        // WM_COMMAND, 0x0111, reaches the child as 0x2111, because OCM__BASE is 0x2000.
        HWND child = reinterpret_cast<HWND>(target);
        if (!IsReflectRegistered(child, msg))
            return FALSE;
        *result = ::SendMessageW(child, msg + OCM__BASE, wParam, lParam);
        return TRUE;
    }

    // A menu item: drawn or measured by the menu element; nothing else is done for it.
    if (msg == WM_DRAWITEM) {
        const DRAWITEMSTRUCT *dis = reinterpret_cast<const DRAWITEMSTRUCT *>(lParam);
        // For a menu item the item window field holds the item's own menu.
        if (dis)
            DispatchToMenu(MenuFrameOf(reinterpret_cast<HMENU>(dis->hwndItem)), FQMSG_DRAWITEM, wParam, lParam);
    } else if (msg == WM_MEASUREITEM) {
        // The measure structure names the item but not its menu, so the search starts at the top
        // popup and goes down through its submenus. Drawing needs no search.
        const MEASUREITEMSTRUCT *mis = reinterpret_cast<const MEASUREITEMSTRUCT *>(lParam);
        if (mis)
            DispatchToMenu(FindItemFrame(reinterpret_cast<HMENU>(target), mis->itemID, 0), FQMSG_MEASUREITEM,
                           wParam, lParam);
    }
    // TRUE is returned even if no frame was found or the message was a delete or compare, so self
    // does not process a menu's message any further.
    return TRUE;
}

} // namespace FqReflect

namespace Util {
namespace Fq {

// Passes the call on unchanged: a nonzero add registers the pair, zero removes it.
HRESULT ModifyReflect(HWND child, UINT message, BOOL add)
{
    return FqReflect::ModifyReflectMsg(child, message, add);
}

} // namespace Fq
} // namespace Util
