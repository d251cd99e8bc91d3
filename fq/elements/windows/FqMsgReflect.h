// Message reflection: the process-wide tables that send a child control's notifications back to the
// control as their OCM_ twins, and turn owner-draw messages of native menus into frame messages for
// the menu element that owns the menu. Used only from the thread that runs the windows (no lock).
#pragma once

#include <windows.h>

#include <map>

#include "FqFrame.h"
#include "atl/ComPtr.h"

struct IFqMenu;

namespace FqReflect {

// Native menu handle -> the menu element that owns it (the map holds a reference). The menu element
// inserts itself when it creates its menu and erases its entry when it is torn down.
typedef std::map<HMENU, atl::CComPtr<IFqFrame>> MenuFrameMap;

// Registers (add) or unregisters one (child, message) pair. E_FAIL for a null or dead window, a message
// that cannot be reflected, a duplicate add or a missing remove; nothing changes then.
HRESULT ModifyReflectMsg(HWND child, UINT msg, BOOL add);
// Erases every registration of the window; how many there were.
int RemoveReflectWindow(HWND child);
// Whether the pair is registered.
bool IsReflectRegistered(HWND child, UINT msg);

MenuFrameMap *GetMenuFrameMap();
// The element registered for the menu, or null.
atl::CComPtr<IFqFrame> FindMenuFrame(HMENU menu);
// The element that measures the item (a command id, or a submenu handle for a popup item) of the
// menu or of its submenus, or null.
atl::CComPtr<IFqFrame> FindMenuItemFrame(HMENU menu, UINT itemId);

// The open popup menus of every framework window, the most recent last. Popping an empty stack does
// nothing; Top gives null when empty.
void PushPopupMenu(HMENU menu);
void PopPopupMenu();
HMENU TopPopupMenu();
size_t PopupMenuDepth();

// Reflects a message that arrived at the window self. TRUE when it was sent back to its child control
// (result holds the child's answer) or answered for a menu; FALSE leaves it with self.
BOOL ReflectMsg(HWND self, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT *result);

} // namespace FqReflect
