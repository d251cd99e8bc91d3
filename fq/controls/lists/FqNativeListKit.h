// What the tree and the list share over the system's common controls: the colour forms (0xAARRGGBB on
// the framework's side, COLORREF on the control's; read back with alpha 0xFF), the common-control
// classes registered once, and a new event bag.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <cstring>
#include <string>
#include <vector>

#include "atl/ComPtr.h"
#include "jv/JvData.h"

inline COLORREF FqColorrefFromArgb(DWORD argb)
{
    return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
}

inline DWORD FqArgbFromColorref(COLORREF c)
{
    return 0xFF000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

// ICC_TREEVIEW_CLASSES or ICC_LISTVIEW_CLASSES; each once per process.
void FqRegisterCommonControls(DWORD classes);

// A fresh argument bag, or null when none can be made.
atl::CComPtr<IJvData> FqNewEventBag();

// The pieces of a text split at every "|" (a row's cells, a list's data fields); one piece for a text
// without one, none for null.
std::vector<std::wstring> FqSplitCells(const wchar_t *texts);

// The native item's rectangle (TVM_GETITEMRECT: the handle goes in the rectangle's first bytes; text
// TRUE for the label only); ok tells whether the item is shown.
inline RECT FqTreeItemRect(HWND tree, HTREEITEM item, BOOL text, bool *ok)
{
    RECT r = {};
    memcpy(&r, &item, sizeof(item));
    *ok = ::SendMessageW(tree, TVM_GETITEMRECT, text, reinterpret_cast<LPARAM>(&r)) != 0;
    return r;
}
