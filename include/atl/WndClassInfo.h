// A window class registered once per process on first use. Declared inside a CWindowImpl class:
//     DECLARE_WND_CLASS(L"JvFqbase")                    CS_HREDRAW|CS_VREDRAW|CS_DBLCLKS, COLOR_WINDOW
//     DECLARE_WND_CLASS_EX(L"Name", CS_DBLCLKS, COLOR_BTNFACE)
//     DECLARE_WND_SUPERCLASS(L"FqTreeView", WC_TREEVIEWW)   a copy of an existing class whose
//                                                       procedure becomes the super window procedure
// A null name gets a name made from the class info's address.
#pragma once
#include <windows.h>

namespace atl {

struct CWndClassInfo {
    WNDCLASSEXW m_wc;
    LPCWSTR m_lpszOrigName;  // the class a superclass copies, else null
    WNDPROC pWndProc;        // that class's own procedure, once registered
    LPCWSTR m_lpszCursorID;
    BOOL m_bSystemCursor;
    ATOM m_atom;
    WCHAR m_szAutoName[32];

    // Registers the class (once; safe from several threads) and returns its atom, or 0. For a
    // superclass *superProc receives the copied class's procedure.
    ATOM Register(WNDPROC* superProc);
};

}  // namespace atl

#define DECLARE_WND_CLASS(name) DECLARE_WND_CLASS_EX(name, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, COLOR_WINDOW)
#define DECLARE_WND_CLASS_EX(name, style, background)                                                       \
    static ::atl::CWndClassInfo& GetWndClassInfo()                                                          \
    {                                                                                                       \
        static ::atl::CWndClassInfo wc = {{sizeof(WNDCLASSEXW), static_cast<UINT>(style), StartWindowProc, 0, \
                                           0, nullptr, nullptr, nullptr,                                    \
                                           reinterpret_cast<HBRUSH>(static_cast<INT_PTR>((background) + 1)),  \
                                           nullptr, name, nullptr},                                         \
                                          nullptr,                                                          \
                                          nullptr,                                                          \
                                          IDC_ARROW,                                                        \
                                          TRUE,                                                             \
                                          0,                                                                \
                                          {0}};                                                             \
        return wc;                                                                                          \
    }
#define DECLARE_WND_SUPERCLASS(name, origName)                                                                 \
    static ::atl::CWndClassInfo& GetWndClassInfo()                                                             \
    {                                                                                                          \
        static ::atl::CWndClassInfo wc = {                                                                     \
            {sizeof(WNDCLASSEXW), 0, StartWindowProc, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, name, \
             nullptr},                                                                                         \
            origName,                                                                                          \
            nullptr,                                                                                           \
            nullptr,                                                                                           \
            TRUE,                                                                                              \
            0,                                                                                                 \
            {0}};                                                                                              \
        return wc;                                                                                             \
    }
