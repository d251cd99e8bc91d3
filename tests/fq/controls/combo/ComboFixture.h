// The fixture the combo box tests of each family share: a real window built from markup holding one box
// named "combo" of interface Box, its drop button's picture file, the box and the log of its events; the
// looks the tests give their boxes, told apart by their pixels; a pixel of a window painted anew.
#pragma once

#include <windows.h>

#include <string>

#include "atl/ComPtr.h"
#include "../basic/ControlsTestSupport.h"
#include "../text/TextTestSupport.h"
#include "ComboTestSupport.h"

namespace ComboLook {

const COLORREF kNormalBkg = RGB(0xC0, 0xC0, 0xC0);
const COLORREF kHighlightBkg = RGB(0xE0, 0xE0, 0x80);
const COLORREF kPushedBkg = RGB(0x80, 0x60, 0x40);
const COLORREF kItemBkg = RGB(0xFF, 0xFF, 0xFF);
const COLORREF kItemLit = RGB(0x33, 0x99, 0xFF);
const COLORREF kButton = RGB(0xFF, 0x00, 0x00);
// The box in window coordinates; the window sits at (kLeft, kTop) of the screen.
const int kX = 10, kY = 10, kW = 160, kH = 24;
const int kButtonSide = 16;

} // namespace ComboLook

inline COLORREF PaintedPixel(HWND window, int x, int y)
{
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    PumpMessages();
    HDC dc = GetDC(window);
    COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(window, dc);
    return c;
}

template <class Box>
class ComboWindowFixture : public MarkupWindowFixture {
protected:
    void TearDown() override
    {
        m_log = nullptr;
        m_box = nullptr;
        MarkupWindowFixture::TearDown();
        if (!m_buttonFile.empty())
            DeleteFileW(m_buttonFile.c_str());
    }
    // The drop button's picture, a solid square written to the file: its path for the markup.
    std::string ButtonPicture(const wchar_t *file)
    {
        m_buttonFile = WriteSolidBmp(file, ComboLook::kButtonSide, ComboLook::kButtonSide, ComboLook::kButton);
        return std::string(m_buttonFile.begin(), m_buttonFile.end());
    }
    // Builds and shows the window in front, the pointer out of its way, then finds the box and listens.
    void OpenWindow(const std::string &markup, LPCWSTR title, int width, int height, int top = kTop)
    {
        atl::CComPtr<IFqElement> root;
        ASSERT_EQ(S_OK, m_scope.Build(markup.c_str(), &root));
        m_win.QueryFrom(root);
        ASSERT_TRUE(m_win);
        ASSERT_EQ(S_OK, m_win->CreateWin(nullptr, WS_POPUP | WS_VISIBLE, 0, title, kLeft, top, width, height, nullptr,
                                         nullptr));
        m_win->GetHwnd(&m_hwnd);
        ASSERT_TRUE(m_hwnd);
        SetForegroundWindow(m_hwnd);
        ComboInput::MoveTo(900, 900);
        PumpMessages();
        m_box = Find<Box>(L"combo");
        ASSERT_TRUE(m_box);
        m_log = ListenAll(m_box);
    }

    atl::CComPtr<Box> m_box;
    atl::CComPtr<EventLog> m_log;
    std::wstring m_buttonFile;
};
