// The window element's markup attributes, read after its native window exists, and how the native
// window follows the frame rectangle.
#include <gtest/gtest.h>

#include "elements/frames/CFqFrame.h"
#include "fq/FqMetadataApi.h"
#include "jv/JvData.h"
#include "WinTestSupport.h"

namespace
{

class WinAttributesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RouteFactory::Reset();
        RouteFactory::Install();
        m_startCount = FqFrameLiveCount();
        ASSERT_EQ(S_OK, Util::Data::CreateJvData(&node));
    }
    void TearDown() override
    {
        if (node)
            node->Release();
        PumpMessages();
        RouteFactory::Reset();
        EXPECT_EQ(m_startCount, FqFrameLiveCount());
    }
    void Close(IFqWin* win)
    {
        win->Detach();
        win->Release();
    }

    IJvData* node = nullptr;
    float m_startCount = 0;
};

struct WinValues
{
    BOOL ownerDraw, fixSize, fixPosition, fastRgn, topmost, toolWindow;
    int border[4]; // left, top, right, bottom
    SIZE minSize;
    DWORD color;
};

WinValues ValuesOf(IFqWin* win)
{
    WinValues v = {};
    win->get_ownerDraw(&v.ownerDraw);
    win->get_fixSize(&v.fixSize);
    win->get_fixPosition(&v.fixPosition);
    win->get_fastRgn(&v.fastRgn);
    win->get_topmost(&v.topmost);
    win->get_toolWindow(&v.toolWindow);
    win->get_border(&v.border[0], &v.border[1], &v.border[2], &v.border[3]);
    int cx = 0, cy = 0;
    win->get_minSize(&cx, &cy);
    v.minSize = {cx, cy};
    win->get_backgroundColor(&v.color);
    return v;
}

} // namespace

TEST_F(WinAttributesTest, MarkupIsAppliedToTheCreatedWindowAndWinsOverCreation)
{
    IFqWin* win = NewWin();
    ASSERT_EQ(S_OK, win->CreateWin(nullptr, WS_POPUP, 0, L"a", 0, 0, 50, 50, nullptr, nullptr));
    HWND hwnd = HwndOf(win);

    Util::Metadata::PutBOOL(node, L"ownerDraw", FALSE);
    Util::Data::PutRect(node, L"border", RECT{1, 2, 3, 4});
    Util::Data::PutSize(node, L"minSize", SIZE{300, 200});
    Util::Metadata::PutBOOL(node, L"topmost", TRUE);
    Util::Metadata::PutBOOL(node, L"toolWindow", TRUE);
    Util::Metadata::PutBOOL(node, L"fixSize", TRUE);
    Util::Metadata::PutBOOL(node, L"fixPosition", TRUE);
    Util::Metadata::PutBOOL(node, L"fastRgn", FALSE);
    Util::Metadata::Put(node, L"backgroundColor", static_cast<DWORD>(0x80FF0000));
    Util::Metadata::Put(node, L"tabOrder", 7u); // the control's own attributes are read too
    EXPECT_EQ(S_OK, win->ParseAttributes(node));

    WinValues v = ValuesOf(win);
    EXPECT_FALSE(v.ownerDraw) << "the attribute wins over what creation set";
    EXPECT_TRUE(v.fixSize);
    EXPECT_TRUE(v.fixPosition);
    EXPECT_FALSE(v.fastRgn);
    EXPECT_TRUE(v.topmost);
    EXPECT_TRUE(v.toolWindow);
    EXPECT_EQ(1, v.border[0]);
    EXPECT_EQ(2, v.border[1]);
    EXPECT_EQ(3, v.border[2]);
    EXPECT_EQ(4, v.border[3]);
    EXPECT_EQ(300, v.minSize.cx);
    EXPECT_EQ(200, v.minSize.cy);
    EXPECT_EQ(0x80FF0000u, v.color);
    UINT order = 0;
    EXPECT_EQ(S_OK, win->get_tabOrder(&order));
    EXPECT_EQ(7u, order);

    // The styles are the native window's own.
    DWORD exStyle = GetWindowLongW(hwnd, GWL_EXSTYLE);
    EXPECT_TRUE(exStyle & WS_EX_TOPMOST);
    EXPECT_TRUE(exStyle & WS_EX_TOOLWINDOW);
    // The minimum size read from markup holds for the rectangles set afterwards.
    win->put_rect({10, 10, 20, 20});
    RECT native = {};
    GetWindowRect(hwnd, &native);
    EXPECT_EQ(300, native.right - native.left);
    EXPECT_EQ(200, native.bottom - native.top);

    // Turning them off again goes to the window too.
    IJvData* off = nullptr;
    ASSERT_EQ(S_OK, Util::Data::CreateJvData(&off));
    Util::Metadata::PutBOOL(off, L"topmost", FALSE);
    Util::Metadata::PutBOOL(off, L"toolWindow", FALSE);
    EXPECT_EQ(S_OK, win->ParseAttributes(off));
    off->Release();
    exStyle = GetWindowLongW(hwnd, GWL_EXSTYLE);
    EXPECT_FALSE(exStyle & WS_EX_TOPMOST);
    EXPECT_FALSE(exStyle & WS_EX_TOOLWINDOW);
    Close(win);
}

TEST_F(WinAttributesTest, AbsentOrUnreadableAttributesChangeNothing)
{
    IFqWin* win = NewWin();
    ASSERT_EQ(S_OK, win->CreateWin(nullptr, WS_POPUP, 0, L"b", 0, 0, 50, 50, nullptr, nullptr));
    EXPECT_EQ(S_FALSE, win->ParseAttributes(nullptr));
    // Wrong shapes: a border that is no rectangle, a minimum size that is no pair.
    Util::Metadata::Put(node, L"border", 3);
    Util::Data::PutRect(node, L"minSize", RECT{1, 2, 3, 4});
    Util::Metadata::Put(node, L"unrelated", 1);
    EXPECT_EQ(S_OK, win->ParseAttributes(node));

    WinValues v = ValuesOf(win);
    EXPECT_TRUE(v.ownerDraw) << "set by creation";
    EXPECT_TRUE(v.fastRgn);
    EXPECT_FALSE(v.fixSize);
    EXPECT_FALSE(v.fixPosition);
    EXPECT_FALSE(v.topmost);
    EXPECT_EQ(5, v.border[0]);
    EXPECT_EQ(5, v.border[3]);
    EXPECT_EQ(-1, v.minSize.cx);
    EXPECT_EQ(-1, v.minSize.cy);
    EXPECT_EQ(0u, v.color);
    Close(win);
}

TEST_F(WinAttributesTest, ASubclassedWindowIsOwnerDrawnOnlyWhenTheMarkupSaysSo)
{
    struct Case
    {
        const char* name;
        int ownerDraw; // -1: attribute absent
        BOOL expected;
    } cases[] = {{"absent", -1, FALSE}, {"true", TRUE, TRUE}, {"false", FALSE, FALSE}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        HWND hwnd = NewPlainWindow();
        IFqWin* win = NewWin({0, 0, 100, 100});
        ASSERT_EQ(S_OK, win->SubclassWindow(hwnd));
        IJvData* markup = nullptr;
        ASSERT_EQ(S_OK, Util::Data::CreateJvData(&markup));
        if (c.ownerDraw >= 0)
            Util::Metadata::PutBOOL(markup, L"ownerDraw", c.ownerDraw);
        EXPECT_EQ(S_OK, win->ParseAttributes(markup));
        markup->Release();
        BOOL ownerDraw = -1;
        win->get_ownerDraw(&ownerDraw);
        EXPECT_EQ(c.expected, ownerDraw);
        win->Release();
        DestroyWindow(hwnd);
        PumpMessages();
    }
}

// A rectangle set on the window reaches its frames as WM_WINDOWPOSCHANGING (912 at the root); the
// move that only brings the native window back to the frame rectangle does not.
TEST_F(WinAttributesTest, OwnRectangleChangesAreAnnouncedToTheRouteFollowingMovesAreNot)
{
    HWND parent = NewPlainWindow();
    IFqWin* win = NewWin();
    ASSERT_EQ(S_OK, win->CreateWin(parent, 0, 0, L"c", 10, 10, 100, 50, nullptr, nullptr));
    HWND hwnd = HwndOf(win);
    TestRoute* route = RouteFactory::Last();
    ASSERT_TRUE(route);

    route->calls.clear();
    win->put_rect({20, 30, 140, 90});
    EXPECT_EQ(1u, route->CallsOf({"OnPosChanging"}).size());
    RECT native = {};
    GetWindowRect(hwnd, &native);
    MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&native), 2);
    EXPECT_EQ(20, native.left);
    EXPECT_EQ(30, native.top);
    EXPECT_EQ(120, native.right - native.left);

    route->calls.clear();
    win->put_rect({20, 30, 140, 90});
    EXPECT_TRUE(route->CallsOf({"OnPosChanging"}).empty()) << "an unchanged rectangle moves nothing";

    // Someone else moves the window; following the frame rectangle puts it back without the notice.
    MoveWindow(hwnd, 0, 0, 10, 10, FALSE);
    route->calls.clear();
    EXPECT_EQ(S_OK, win->UpdateWindowRect());
    EXPECT_TRUE(route->CallsOf({"OnPosChanging"}).empty());
    EXPECT_FALSE(route->CallsOf({"OnSize"}).empty()) << "the window did move back";
    GetWindowRect(hwnd, &native);
    MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&native), 2);
    EXPECT_EQ(20, native.left);
    EXPECT_EQ(120, native.right - native.left);

    Close(win);
    DestroyWindow(parent);
}
