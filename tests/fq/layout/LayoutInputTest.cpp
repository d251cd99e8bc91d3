// Real input: a native window holding a splitter between two panes and a scroll view, driven by real
// WM_LBUTTONDOWN / WM_MOUSEMOVE / WM_LBUTTONUP and WM_MOUSEWHEEL messages through the message route,
// with the window's pixels read back to show what moved.
#include <gtest/gtest.h>

#include "LayoutTestSupport.h"
#include "PumpMessages.h"
#include "SolidTestDraw.h"
#include "FqWin.h"
#include "fq/FqElementApi.h"
#include "layout/CFqScrollBar.h"
#include "layout/CFqScrollView.h"

namespace {

constexpr int kLeft = 100, kTop = 50, kWidth = 320, kHeight = 220;
const DWORD kRed = 0xFFFF0000, kBlue = 0xFF0000FF;
const COLORREF kRedPixel = RGB(255, 0, 0), kBluePixel = RGB(0, 0, 255);

atl::CComPtr<IFqDraw> Fill(DWORD argb)
{
    atl::CComObject<SolidTestDraw> *created = nullptr;
    atl::CComObject<SolidTestDraw>::CreateInstance(&created);
    created->color = argb;
    return atl::CComPtr<IFqDraw>(static_cast<IFqDraw *>(created));
}

LPARAM Client(int x, int y) { return MAKELPARAM(x, y); }

class LayoutInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_win = Create<IFqWin>(IID_IFqWin);
        ASSERT_TRUE(m_win);
        ASSERT_EQ(S_OK, m_win->CreateWin(nullptr, WS_POPUP | WS_VISIBLE, 0, L"layout", kLeft, kTop, kWidth, kHeight,
                                         nullptr, nullptr));
        m_win->GetHwnd(&m_hwnd);
        ASSERT_TRUE(m_hwnd);
        SetCursorPos(900, 900);
        PumpMessages();
    }
    void TearDown() override
    {
        if (GetCapture())
            ReleaseCapture();
        if (m_hwnd && IsWindow(m_hwnd))
            DestroyWindow(m_hwnd);
        PumpMessages();
        m_win.Release();
    }
    COLORREF Pixel(int x, int y)
    {
        RedrawWindow(m_hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        PumpMessages();
        HDC dc = GetDC(m_hwnd);
        COLORREF c = GetPixel(dc, x, y);
        ReleaseDC(m_hwnd, dc);
        return c;
    }
    void Drag(int x0, int y0, int x1, int y1)
    {
        SendMessageW(m_hwnd, WM_MOUSEMOVE, 0, Client(x0, y0));
        SendMessageW(m_hwnd, WM_LBUTTONDOWN, MK_LBUTTON, Client(x0, y0));
        SendMessageW(m_hwnd, WM_MOUSEMOVE, MK_LBUTTON, Client((x0 + x1) / 2, (y0 + y1) / 2));
        SendMessageW(m_hwnd, WM_MOUSEMOVE, MK_LBUTTON, Client(x1, y1));
        SendMessageW(m_hwnd, WM_LBUTTONUP, 0, Client(x1, y1));
        PumpMessages();
    }

    atl::CComPtr<IFqWin> m_win;
    HWND m_hwnd = nullptr;
};

} // namespace

TEST_F(LayoutInputTest, SplitterDraggedByRealMouseMessagesMovesTheBorder)
{
    FrameScope scope;
    IFqFrame *upper = scope.Child({0, 0, 320, 100});
    IFqFrame *lower = scope.Child({0, 106, 320, 220});
    upper->put_name(CJvBSTR(L"upper"));
    lower->put_name(CJvBSTR(L"lower"));
    upper->put_background(Fill(kRed));
    lower->put_background(Fill(kBlue));
    atl::CComPtr<IFqHorzSplitter> splitter = Create<IFqHorzSplitter>(IID_IFqHorzSplitter);
    scope.Keep(splitter);
    splitter->put_rect({0, 100, 320, 106});
    splitter->put_upperCtrl(CJvBSTR(L"upper"));
    splitter->put_belowCtrl(CJvBSTR(L"lower"));
    m_win->InsertChild(upper, nullptr);
    m_win->InsertChild(splitter, nullptr);
    m_win->InsertChild(lower, nullptr);
    EXPECT_EQ(kBluePixel, Pixel(50, 130));

    Drag(50, 102, 50, 152);
    EXPECT_EQ((RECT{0, 0, 320, 150}), RectOf(upper));
    EXPECT_EQ((RECT{0, 150, 320, 156}), RectOf(splitter));
    EXPECT_EQ((RECT{0, 156, 320, 220}), RectOf(lower));
    EXPECT_EQ(kRedPixel, Pixel(50, 130));
    EXPECT_EQ(kBluePixel, Pixel(50, 180));
}

TEST_F(LayoutInputTest, ScrollViewFollowsTheWheelAndItsThumb)
{
    FrameScope scope;
    atl::CComPtr<IFqScrollView> view = Create<IFqScrollView>(IID_IFqScrollView);
    scope.Keep(view);
    view->put_rect({0, 0, 200, 150});
    view->put_enableVert(TRUE);
    m_win->InsertChild(view, nullptr);
    IFqFrame *top = scope.Child({0, 0, 185, 100});
    IFqFrame *rest = scope.Child({0, 100, 185, 600});
    top->put_background(Fill(kRed));
    rest->put_background(Fill(kBlue));
    view->InsertChild(top, nullptr);
    view->InsertChild(rest, nullptr);
    EXPECT_EQ(kRedPixel, Pixel(20, 90));

    // One notch down: three steps of 10 pixels.
    POINT screen = {kLeft + 20, kTop + 90};
    SendMessageW(m_hwnd, WM_MOUSEMOVE, 0, Client(20, 90));
    SendMessageW(m_hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, (WORD)(SHORT)-WHEEL_DELTA), MAKELPARAM(screen.x, screen.y));
    PumpMessages();
    POINT offset = {};
    view->GetScrollOffset(&offset);
    EXPECT_EQ(3 * kFqScrollViewStep, offset.y);
    EXPECT_EQ(kBluePixel, Pixel(20, 90));

    // The thumb dragged down by 20 pixels of a track of 120 - 12 for a range of 600.
    atl::CComPtr<IFqScrollBar> bar;
    view->GetScrollBar(FQSV_VERTICAL, &bar);
    ASSERT_TRUE(bar);
    RECT barRect = RectOf(bar);
    RECT thumb = static_cast<CFqScrollBar *>(FqFrameImpl(bar))->GetPartRect(CFqScrollBar::kThumb);
    int x = barRect.left + 7, y = barRect.top + (thumb.top + thumb.bottom) / 2;
    int before = offset.y;
    Drag(x, y, x, y + 20);
    view->GetScrollOffset(&offset);
    EXPECT_GT(offset.y, before + 90);
    EXPECT_LT(offset.y, before + 130);
    EXPECT_EQ(kBluePixel, Pixel(20, 10)); // the red top is out of view
}
