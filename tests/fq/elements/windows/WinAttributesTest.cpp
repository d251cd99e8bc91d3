// The window element's markup attributes, read after its native window exists, and how the native
// window follows the frame rectangle.
#include <gtest/gtest.h>

#include "elements/frames/CFqFrame.h"
#include "fq/FqMetadataApi.h"
#include "jv/JvData.h"
#include "WinTestSupport.h"

namespace
{

// Shared set-up for tests that feed markup to a window element. The number of live frames is taken
// before each test and compared after it, so a test that forgets to release an element fails in
// TearDown even if its own checks pass.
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
        // TearDown also runs when the ASSERT in SetUp has failed, and then there may be no node to
        // release.
        if (node)
            node->Release();
        // Queued messages run before the count is compared, since letting go of an element can
        // depend on its window's last messages.
        PumpMessages();
        RouteFactory::Reset();
        EXPECT_EQ(m_startCount, FqFrameLiveCount());
    }
    // Detach comes first because it destroys the native window, and a live window keeps its
    // element. Release alone would leave both behind and upset the frame count.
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

// Takes a snapshot through the public getters. Their results are not looked at, so a getter that
// fails without writing leaves the zero from the initialiser.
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
    // The window exists before any markup is read, so the attributes have to reach a live window
    // and not just wait for a later creation.
    ASSERT_EQ(S_OK, win->CreateWin(nullptr, WS_POPUP, 0, L"a", 0, 0, 50, 50, nullptr, nullptr));
    HWND hwnd = HwndOf(win);

    // Creation sets this flag to TRUE, so only FALSE can show that the attribute was read. The
    // same goes for fastRgn below, which is TRUE by default.
    Util::Metadata::PutBOOL(node, L"ownerDraw", FALSE);
    // Four different numbers, so that two swapped edges would be noticed.
    Util::Data::PutRect(node, L"border", RECT{1, 2, 3, 4});
    // Larger than the 50 by 50 window on both axes, so the limit has something to do once a
    // rectangle is set.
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
    // The rectangle just set is 10 by 10 at (10, 10). The minimum of 300 by 200 keeps the corner
    // and pushes the far edges out to 310 and 210.
    RECT native = {};
    GetWindowRect(hwnd, &native);
    EXPECT_EQ(300, native.right - native.left);
    EXPECT_EQ(200, native.bottom - native.top);

    // Turning them off again goes to the window too.
    IJvData* off = nullptr;
    // A fresh node holds just the two attributes to be turned off. Using the first node again
    // would apply all its other values a second time.
    ASSERT_EQ(S_OK, Util::Data::CreateJvData(&off));
    Util::Metadata::PutBOOL(off, L"topmost", FALSE);
    Util::Metadata::PutBOOL(off, L"toolWindow", FALSE);
    EXPECT_EQ(S_OK, win->ParseAttributes(off));
    off->Release();
    // The earlier value is a copy taken before the change, so the style has to be read from the
    // window again.
    exStyle = GetWindowLongW(hwnd, GWL_EXSTYLE);
    EXPECT_FALSE(exStyle & WS_EX_TOPMOST);
    EXPECT_FALSE(exStyle & WS_EX_TOOLWINDOW);
    Close(win);
}

TEST_F(WinAttributesTest, AbsentOrUnreadableAttributesChangeNothing)
{
    IFqWin* win = NewWin();
    ASSERT_EQ(S_OK, win->CreateWin(nullptr, WS_POPUP, 0, L"b", 0, 0, 50, 50, nullptr, nullptr));
    // No node at all gives S_FALSE, still a success code, which sets it apart from a node that was
    // read.
    EXPECT_EQ(S_FALSE, win->ParseAttributes(nullptr));
    // Wrong shapes: a border that is no rectangle, a minimum size that is no pair.
    Util::Metadata::Put(node, L"border", 3);
    // A rectangle is not taken in part as a size: the minimum stays at -1 and does not become 1 by
    // 2.
    Util::Data::PutRect(node, L"minSize", RECT{1, 2, 3, 4});
    Util::Metadata::Put(node, L"unrelated", 1);
    // Unreadable values do not make the call fail, so a caller cannot learn from the result that
    // its markup had the wrong shape.
    EXPECT_EQ(S_OK, win->ParseAttributes(node));

    WinValues v = ValuesOf(win);
    EXPECT_TRUE(v.ownerDraw) << "set by creation";
    EXPECT_TRUE(v.fastRgn);
    EXPECT_FALSE(v.fixSize);
    EXPECT_FALSE(v.fixPosition);
    EXPECT_FALSE(v.topmost);
    // 5 is the border an element has when nothing sets one, and -1 as a minimum size means no
    // limit on that axis.
    EXPECT_EQ(5, v.border[0]);
    EXPECT_EQ(5, v.border[3]);
    EXPECT_EQ(-1, v.minSize.cx);
    EXPECT_EQ(-1, v.minSize.cy);
    EXPECT_EQ(0u, v.color);
    Close(win);
}

TEST_F(WinAttributesTest, ASubclassedWindowIsOwnerDrawnOnlyWhenTheMarkupSaysSo)
{
    // The flag needs a third state for an absent attribute. Taking over a window leaves it FALSE,
    // unlike creation, so the absent and false cases end alike and only TRUE changes the value.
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
        // -1 equals neither expected value, so a getter that writes nothing fails the check.
        BOOL ownerDraw = -1;
        win->get_ownerDraw(&ownerDraw);
        EXPECT_EQ(c.expected, ownerDraw);
        // There is no Detach here. The element lives on with its window after this release and
        // goes when the window is destroyed and the queue pumped.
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
    // This is a child window, so its frame rectangle counts from the parent's client area and not
    // from the screen.
    ASSERT_EQ(S_OK, win->CreateWin(parent, 0, 0, L"c", 10, 10, 100, 50, nullptr, nullptr));
    HWND hwnd = HwndOf(win);
    TestRoute* route = RouteFactory::Last();
    ASSERT_TRUE(route);

    // Creating the window may already have recorded calls. Clearing them makes the single notice
    // below belong to put_rect alone.
    route->calls.clear();
    win->put_rect({20, 30, 140, 90});
    EXPECT_EQ(1u, route->CallsOf({"OnPosChanging"}).size());
    RECT native = {};
    GetWindowRect(hwnd, &native);
    // GetWindowRect answers in screen coordinates. Mapping two points converts both corners to the
    // parent's, where the frame says (20, 30) to (140, 90), a width of 120.
    MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&native), 2);
    EXPECT_EQ(20, native.left);
    EXPECT_EQ(30, native.top);
    EXPECT_EQ(120, native.right - native.left);

    route->calls.clear();
    win->put_rect({20, 30, 140, 90});
    EXPECT_TRUE(route->CallsOf({"OnPosChanging"}).empty()) << "an unchanged rectangle moves nothing";

    // Someone else moves the window; following the frame rectangle puts it back without the notice.
    MoveWindow(hwnd, 0, 0, 10, 10, FALSE);
    // Cleared after the outside move, so that nothing the move itself recorded is mistaken for the
    // work of UpdateWindowRect.
    route->calls.clear();
    // The outside move did not change the frame rectangle, which is what the window is brought
    // back to: left 20 and width 120 again.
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

namespace {

class WinStyleTest : public WinAttributesTest {
protected:
    // Takes edges where CreateWin takes a width and height, hence the subtractions. EXPECT is used
    // because ASSERT needs a function that returns void.
    IFqWin* MakeTopLevel(DWORD style, RECT rect)
    {
        IFqWin* win = NewWin();
        EXPECT_EQ(S_OK, win->CreateWin(nullptr, style, 0, L"styled", rect.left, rect.top, rect.right - rect.left,
                                       rect.bottom - rect.top, nullptr, nullptr));
        return win;
    }
};

} // namespace

// Boolean attribute setters keep TRUE for exactly 1 only.
TEST_F(WinStyleTest, BooleanSettersStoreTrueOnlyForOne)
{
    IFqWin* win = MakeTopLevel(WS_POPUP, {0, 0, 50, 50});
    using Put = HRESULT (STDMETHODCALLTYPE IFqWin::*)(BOOL);
    using Get = HRESULT (STDMETHODCALLTYPE IFqWin::*)(BOOL*);
    // Each row pairs a setter with its getter, so a new flag that follows the same rule needs just
    // one more row.
    const struct {
        const char* name;
        Put put;
        Get get;
    } setters[] = {
        {"ownerDraw", &IFqWin::put_ownerDraw, &IFqWin::get_ownerDraw},
        {"fixSize", &IFqWin::put_fixSize, &IFqWin::get_fixSize},
        {"fixPosition", &IFqWin::put_fixPosition, &IFqWin::get_fixPosition},
        {"fastRgn", &IFqWin::put_fastRgn, &IFqWin::get_fastRgn},
    };
    // The order matters. The 1 leaves TRUE behind, so the -1 after it must really store FALSE; a
    // setter that merely ignored it would still show TRUE. -1 is also VARIANT_TRUE, so a caller
    // with an automation boolean has to convert it first.
    const struct {
        BOOL in;
        BOOL stored;
    } values[] = {{1, TRUE}, {-1, FALSE}, {2, FALSE}, {0, FALSE}};
    for (const auto& setter : setters) {
        for (const auto& value : values) {
            EXPECT_EQ(S_OK, (win->*setter.put)(value.in));
            // A value that no setter stores, so an output left untouched is noticed.
            BOOL stored = -7;
            EXPECT_EQ(S_OK, (win->*setter.get)(&stored));
            EXPECT_EQ(value.stored, stored) << setter.name << " put " << value.in;
        }
    }
    Close(win);
}

TEST_F(WinStyleTest, FixSizeTakesTheSizingFrameAndMaximiseBoxUnfixingGivesBackTheFrameOnly)
{
    IFqWin* win = MakeTopLevel(WS_POPUP | WS_THICKFRAME | WS_MAXIMIZEBOX, {0, 0, 80, 80});
    HWND hwnd = HwndOf(win);
    EXPECT_EQ(S_OK, win->put_fixSize(TRUE));
    DWORD style = GetWindowLongW(hwnd, GWL_STYLE);
    EXPECT_FALSE(style & WS_THICKFRAME);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    // Unfixing adds the sizing frame back, but the maximise box that was taken away is not
    // remembered. A window that needs it must have it set again.
    EXPECT_EQ(S_OK, win->put_fixSize(FALSE));
    style = GetWindowLongW(hwnd, GWL_STYLE);
    EXPECT_TRUE(style & WS_THICKFRAME);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    Close(win);

    // Without a window the flag is stored all the same.
    IFqWin* bare = NewWin();
    // The setter does not need a window to succeed, unlike the tool-window setter, which fails
    // without one in the next test.
    EXPECT_EQ(S_OK, bare->put_fixSize(TRUE));
    BOOL fixed = FALSE;
    bare->get_fixSize(&fixed);
    EXPECT_TRUE(fixed);
    bare->Release();
}

TEST_F(WinStyleTest, StyleChangesFailWhenNothingChangesOrThereIsNoWindow)
{
    IFqWin* win = MakeTopLevel(WS_POPUP, {0, 0, 50, 50});
    HWND hwnd = HwndOf(win);
    // The arguments are the bits to remove, the bits to add and the flags for the position update.
    // E_FAIL also covers the case where the style would stay as it is, so here it does not have to
    // mean an error.
    EXPECT_EQ(E_FAIL, win->ModifyStyle(0, 0, 0));
    EXPECT_EQ(S_OK, win->ModifyStyle(0, WS_BORDER, SWP_FRAMECHANGED));
    EXPECT_TRUE(GetWindowLongW(hwnd, GWL_STYLE) & WS_BORDER);
    EXPECT_EQ(E_FAIL, win->ModifyStyle(0, WS_BORDER, 0)) << "already there";
    EXPECT_EQ(S_OK, win->ModifyStyle(WS_BORDER, 0, 0));
    EXPECT_FALSE(GetWindowLongW(hwnd, GWL_STYLE) & WS_BORDER);

    EXPECT_EQ(E_FAIL, win->ModifyStyleEx(0, 0, 0));
    EXPECT_EQ(S_OK, win->ModifyStyleEx(0, WS_EX_TOOLWINDOW, 0));
    EXPECT_EQ(E_FAIL, win->ModifyStyleEx(0, WS_EX_TOOLWINDOW, 0));
    // The tool-window attribute answers S_OK when it is already as asked.
    EXPECT_EQ(S_OK, win->put_toolWindow(TRUE));
    EXPECT_TRUE(GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
    Close(win);

    IFqWin* bare = NewWin();
    EXPECT_EQ(E_FAIL, bare->ModifyStyle(0, WS_BORDER, 0));
    EXPECT_EQ(E_FAIL, bare->ModifyStyleEx(0, WS_EX_TOOLWINDOW, 0));
    // Already being as asked counts as success only when there is a window; without one the setter
    // reports the failure.
    EXPECT_EQ(E_FAIL, bare->put_toolWindow(TRUE));
    EXPECT_EQ(S_OK, bare->CenterWindow()) << "nothing to centre is no failure";
    EXPECT_EQ(S_OK, bare->BringWindowToTop());
    bare->Release();
}

TEST_F(WinStyleTest, ANullCaptionIsRefusedAndLeavesTheTitle)
{
    IFqWin* win = MakeTopLevel(WS_POPUP, {0, 0, 50, 50});
    // Null is not taken as an empty title: the text given at creation is still there afterwards.
    EXPECT_EQ(E_FAIL, win->SetWindowText(nullptr));
    wchar_t title[32] = {};
    GetWindowTextW(HwndOf(win), title, 32);
    EXPECT_STREQ(L"styled", title);
    BSTR text = SysAllocString(L"new");
    EXPECT_EQ(S_OK, win->SetWindowText(text));
    SysFreeString(text);
    GetWindowTextW(HwndOf(win), title, 32);
    EXPECT_STREQ(L"new", title);
    Close(win);
}

TEST_F(WinStyleTest, CenteringUsesTheOwnerOrTheWorkAreaAndKeepsTheLeftEdgeOnIt)
{
    // The expected positions are worked out from the actual work area, so the test does not depend
    // on the screen size or on where the taskbar sits.
    RECT work = {};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const int workWidth = work.right - work.left, workHeight = work.bottom - work.top;

    // Wider than the work area: the left limit is tested first.
    IFqWin* wide = MakeTopLevel(WS_POPUP, {0, 0, workWidth + 200, 100});
    // Centred, the window would start 100 to the left of the work area and end 100 past its right
    // edge. Both limits are broken and the left one wins, so the overhang is all on the right.
    EXPECT_EQ(S_OK, wide->CenterWindow());
    RECT r = {};
    GetWindowRect(HwndOf(wide), &r);
    EXPECT_EQ(work.left, r.left);
    EXPECT_EQ(work.top + workHeight / 2 - 50, r.top);
    Close(wide);

    // Over a visible owner; a hidden owner counts as none.
    HWND owner = CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP | WS_VISIBLE, 200, 100, 400, 300, nullptr, nullptr,
                                 nullptr, nullptr);
    // The owner covers 200 to 600 across and 100 to 400 down, so its centre is (400, 250). The
    // owned window is 100 by 60, which puts its corner at (350, 220).
    ASSERT_TRUE(owner);
    IFqWin* owned = NewWin();
    ASSERT_EQ(S_OK, owned->CreateWin(owner, WS_POPUP, 0, L"owned", 0, 0, 100, 60, nullptr, nullptr));
    EXPECT_EQ(S_OK, owned->CenterWindow());
    GetWindowRect(HwndOf(owned), &r);
    EXPECT_EQ(400 - 50, r.left);
    EXPECT_EQ(250 - 30, r.top);
    ShowWindow(owner, SW_HIDE);
    // The owner is still set but no longer visible, so the same call now centres on the work area.
    owned->CenterWindow();
    GetWindowRect(HwndOf(owned), &r);
    EXPECT_EQ((work.left + work.right) / 2 - 50, r.left);
    EXPECT_EQ((work.top + work.bottom) / 2 - 30, r.top);

    // CenterIf needs the argument and a host window of a parent frame: a top-level element has none.
    SetWindowPos(HwndOf(owned), nullptr, 5, 6, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(E_FAIL, owned->CenterIf(FALSE));
    EXPECT_EQ(E_FAIL, owned->CenterIf(TRUE));
    // The window was put at (5, 6) by hand, a place that centring would not choose, so finding it
    // there shows that neither failed call moved it.
    GetWindowRect(HwndOf(owned), &r);
    EXPECT_EQ(5, r.left);
    EXPECT_EQ(6, r.top);
    // The owned window is closed first, because destroying an owner also destroys the windows it
    // owns.
    Close(owned);
    DestroyWindow(owner);
}
