// What the tree and the list share over the system's common controls: the colour forms (0xAARRGGBB on
// the framework's side, COLORREF on the control's; read back with alpha 0xFF), the common-control
// classes registered once, a new event bag, and drawing switched off while the element is locked.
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

// Lock and Unlock of an element over one native control: WM_SETREDRAW FALSE and TRUE. The markup
// builder locks an element before it attaches, so before its control exists: that lock holds for the
// control from its creation on, and the items that markup adds while it is locked are added with
// drawing off (Wine's list view otherwise updates its scroll bars after every row).
class FqRedrawLock {
public:
    void Lock(HWND control)
    {
        m_locked = true;
        if (control)
            ::SendMessageW(control, WM_SETREDRAW, FALSE, 0);
    }
    void Unlock(HWND control)
    {
        m_locked = false;
        if (control)
            ::SendMessageW(control, WM_SETREDRAW, TRUE, 0);
    }
    // The control was just made.
    void Created(HWND control)
    {
        if (m_locked && control)
            ::SendMessageW(control, WM_SETREDRAW, FALSE, 0);
    }

private:
    bool m_locked = false;
};
