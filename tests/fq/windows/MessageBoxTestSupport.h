// What the message box tests share: the native window of a frame, a button's text, a click at a
// frame's middle as its window gets it, the owner window the boxes run over, and letting go of the
// boxes a test made.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "atl/ComPtr.h"
#include "fq/FqObjectApi.h"
#include "FqButton.h"
#include "FqFrame.h"
#include "FqWin.h"
#include "PumpMessages.h"

inline HWND WindowOf(IUnknown *object)
{
    atl::CComPtr<IFqFrame> frame;
    frame.QueryFrom(object);
    HWND hwnd = nullptr;
    if (frame)
        frame->GetHwnd(&hwnd);
    return hwnd;
}

inline std::wstring TextOf(IFqButton *button)
{
    BSTR text = nullptr;
    button->get_text(&text);
    std::wstring value = text ? text : L"";
    SysFreeString(text);
    return value;
}

// The pointer's move, press and release at the middle of the frame, sent to its window.
inline void ClickFrame(IUnknown *object)
{
    atl::CComPtr<IFqFrame> frame;
    frame.QueryFrom(object);
    ASSERT_TRUE(frame);
    HWND hwnd = WindowOf(frame);
    RECT screen = {0, 0, 0, 0};
    frame->GetScreenRect(&screen);
    POINT at = {(screen.left + screen.right) / 2, (screen.top + screen.bottom) / 2};
    ScreenToClient(hwnd, &at);
    const LPARAM where = MAKELPARAM(at.x, at.y);
    SendMessageW(hwnd, WM_MOUSEMOVE, 0, where);
    SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, where);
    SendMessageW(hwnd, WM_LBUTTONUP, 0, where);
}

// The owner window the boxes run over.
class OwnerWindow {
public:
    OwnerWindow()
    {
        Util::Fq::CreateObject(IID_IFqWin, win);
        win->CreateWin(nullptr, WS_POPUP | WS_VISIBLE, 0, L"owner", 200, 150, 500, 400, nullptr, nullptr);
        hwnd = WindowOf(win);
    }
    ~OwnerWindow()
    {
        win->Detach();
        if (IsWindow(hwnd))
            DestroyWindow(hwnd);
        PumpMessages();
    }
    atl::CComPtr<IFqWin> win;
    HWND hwnd = nullptr;
};

// Detaches every box and destroys a window one left, then forgets them.
template <class Box>
void DestroyBoxes(std::vector<atl::CComPtr<Box>> &boxes)
{
    for (auto &box : boxes) {
        HWND hwnd = WindowOf(box);
        box->Detach();
        if (hwnd && IsWindow(hwnd))
            DestroyWindow(hwnd);
    }
    PumpMessages();
    boxes.clear();
}
