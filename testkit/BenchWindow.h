// A shown top-level window element for the benchmarks that need a real native window.
#pragma once

#include <windows.h>

#include "FqWin.h"
#include "PumpMessages.h"
#include "fq/FqObjectApi.h"

// One reference and its handle; null when no window element can be made.
inline IFqWin *NewBenchWindow(int width, int height, HWND *hwnd)
{
    atl::CComPtr<IFqWin> win;
    if (FAILED(Util::Fq::CreateObject(IID_IFqWin, win)) || !win)
        return nullptr;
    if (FAILED(win->CreateWin(nullptr, WS_POPUP | WS_VISIBLE, WS_EX_TOOLWINDOW, L"bench", 0, 0, width, height,
                              nullptr, nullptr)))
        return nullptr;
    win->GetHwnd(hwnd);
    win->UpdateWindowRect(); // a new top-level window element has no window rectangle yet
    return win.Detach();
}

// Destroys the native window, then detaches and releases the element.
inline void CloseBenchWindow(IFqWin *win, HWND hwnd)
{
    DestroyWindow(hwnd);
    PumpMessages();
    win->Detach();
    win->Release();
}
