/*
 * Keeps per-thread data for window creation and temporary wrappers, and registers window classes
 * for the whole process. pWndInit holds the object being created between HookWindowCreate and
 * UnhookWindowCreate, which must be called in pairs. The wrapper maps need no lock, as each thread
 * has its own; the list of class names is shared and guarded by a critical section.
 */
#include "MfcThreadState.h"

#include <stdio.h>
#include <list>

MfcThreadState& MfcThreadState::Get()
{
    static thread_local MfcThreadState state;
    return state;
}

MfcThreadState::~MfcThreadState()
{
    DeleteTempObjects();
    if (hHookCbt)
        ::UnhookWindowsHookEx(hHookCbt);
}

void MfcThreadState::HookWindowCreate(CWnd* pWnd)
{
    // The outermost call installs the hook. A nested one takes nHookDepth from 1 to 2 and its
    // UnhookWindowCreate back to 1, which leaves the hook in place.
    if (nHookDepth++ == 0 && !hHookCbt)
        hHookCbt = ::SetWindowsHookExW(WH_CBT, MfcCbtHook, nullptr, ::GetCurrentThreadId());
    pWndInit = pWnd;
}

void MfcThreadState::UnhookWindowCreate()
{
    pWndInit = nullptr;
    if (--nHookDepth == 0 && hHookCbt)
    {
        ::UnhookWindowsHookEx(hHookCbt);
        hHookCbt = nullptr;
    }
}

void MfcThreadState::PruneTempWnds()
{
    for (auto it = tempWnds.begin(); it != tempWnds.end();)
    {
        if (!::IsWindow(it->first))
        {
            // The wrapper gives up the dead handle before its destructor runs.
            it->second->m_hWnd = nullptr;
            delete it->second;
            it = tempWnds.erase(it);
        }
        else
        {
            ++it;
        }
    }
}

void MfcThreadState::DeleteTempObjects()
{
    // Handles are taken out first: only the wrappers are to go, not the windows, DCs and GDI
    // objects behind them.
    for (auto& e : tempWnds)
    {
        e.second->m_hWnd = nullptr;
        delete e.second;
    }
    tempWnds.clear();
    for (auto& e : tempDCs)
    {
        e.second->Detach();
        delete e.second;
    }
    tempDCs.clear();
    for (auto& e : tempGdi)
    {
        e.second->Detach();
        delete e.second;
    }
    tempGdi.clear();
}

namespace
{

struct ClassNames
{
    CRITICAL_SECTION cs;
    std::list<CString> names;
    ClassNames() { InitializeCriticalSection(&cs); }
};

ClassNames& Names()
{
    static ClassNames n;
    return n;
}

} // namespace

// The arguments and the module handle form the class name, so equal requests share one class. The
// result points into the names list, whose nodes stay put as it grows; null means that
// registration failed.
LPCWSTR MfcRegisterClassName(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON hIcon)
{
    HINSTANCE hInst = ::GetModuleHandleW(nullptr);
    wchar_t name[96];
    _snwprintf(name, 95, L"MfcWnd:%p:%x:%p:%p:%p", static_cast<void*>(hInst), nClassStyle,
               static_cast<void*>(hCursor), static_cast<void*>(hbrBackground), static_cast<void*>(hIcon));
    name[95] = 0;
    ClassNames& n = Names();
    EnterCriticalSection(&n.cs);
    for (const CString& s : n.names)
    {
        if (s == name)
        {
            LeaveCriticalSection(&n.cs);
            return s.GetString();
        }
    }
    WNDCLASSW wc = {};
    // The class may exist without being in the list; then only its name is added.
    if (!::GetClassInfoW(hInst, name, &wc))
    {
        wc.style = nClassStyle;
        wc.lpfnWndProc = ::DefWindowProcW;
        wc.hInstance = hInst;
        wc.hCursor = hCursor;
        wc.hbrBackground = hbrBackground;
        wc.hIcon = hIcon;
        wc.lpszClassName = name;
        if (!::RegisterClassW(&wc))
        {
            LeaveCriticalSection(&n.cs);
            return nullptr;
        }
    }
    n.names.push_back(CString(name));
    LPCWSTR r = n.names.back().GetString();
    LeaveCriticalSection(&n.cs);
    return r;
}
