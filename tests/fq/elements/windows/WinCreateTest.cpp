// Native windows of the window element: created from a frame tree or directly, taken over from a
// window made elsewhere, messages through our procedure, and teardown.
#include <gtest/gtest.h>

#include "elements/frames/CFqFrame.h"
#include "WinTestSupport.h"

namespace {

// Shared set-up for the creation and teardown tests. The frame count is only recorded here; each
// test compares it itself once its elements and windows are gone, so a new test has to end with
// that check too.
class WinCreateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RouteFactory::Reset();
        RouteFactory::Install();
        m_startCount = FqFrameLiveCount();
    }
    void TearDown() override
    {
        // Messages left in the queue are run now, so that they do not turn up in the next test.
        PumpMessages();
        RouteFactory::Reset();
    }
    float m_startCount = 0;
};

// Despite the name, this is the window's whole outer rectangle, given in the client coordinates of
// its parent.
RECT ClientRectInParent(HWND hwnd)
{
    RECT r;
    GetWindowRect(hwnd, &r);
    MapWindowPoints(HWND_DESKTOP, GetParent(hwnd), reinterpret_cast<POINT *>(&r), 2);
    return r;
}

// Compares edge by edge, so a failure names the edge that is off.
void ExpectRect(const RECT &expected, const RECT &actual)
{
    EXPECT_EQ(expected.left, actual.left);
    EXPECT_EQ(expected.top, actual.top);
    EXPECT_EQ(expected.right, actual.right);
    EXPECT_EQ(expected.bottom, actual.bottom);
}

TEST_F(WinCreateTest, CreateWinMakesAJvFqbaseChildWithTheDefaultStylesAndRectangle)
{
    HWND parent = NewPlainWindow();
    ASSERT_TRUE(parent);
    IFqWin *win = NewWin();
    ASSERT_TRUE(win);
    // A style of 0 asks for the defaults, which the checks below spell out.
    ASSERT_EQ(S_OK, win->CreateWin(parent, 0, 0, L"child", 10, 20, 100, 50, nullptr, nullptr));

    HWND hwnd = nullptr;
    ASSERT_EQ(S_OK, win->GetHwnd(&hwnd));
    ASSERT_TRUE(IsWindow(hwnd));
    wchar_t cls[64] = {};
    GetClassNameW(hwnd, cls, 64);
    EXPECT_STREQ(L"JvFqbase", cls);
    EXPECT_EQ(static_cast<DWORD>(CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS), GetClassLongW(hwnd, GCL_STYLE));
    // A class brush can be a system colour index plus one, so this is a number and not a brush
    // handle.
    EXPECT_EQ(static_cast<ULONG_PTR>(COLOR_WINDOW + 1), GetClassLongPtrW(hwnd, GCLP_HBRBACKGROUND));
    DWORD style = GetWindowLongW(hwnd, GWL_STYLE);
    const DWORD childDefault = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    // Masking with the expected bits only demands that they are present; further style bits are
    // allowed.
    EXPECT_EQ(childDefault, style & childDefault);
    EXPECT_EQ(parent, GetParent(hwnd));
    // Position and size become edges: 10 + 100 = 110 and 20 + 50 = 70.
    ExpectRect({10, 20, 110, 70}, ClientRectInParent(hwnd));
    RECT frame = {};
    win->get_rect(&frame);
    ExpectRect({10, 20, 110, 70}, frame);
    // In its own window the window frame starts at the origin, so its frames land where drawn.
    RECT inWindow = {};
    win->GetWindowRect(&inWindow);
    ExpectRect({0, 0, 100, 50}, inWindow);
    // At (5, 6) inside the element. Were the window frame to keep its parent position of (10, 20),
    // that offset would be counted twice in the screen position, once by the native window and
    // once by the frame.
    IFqControl *inside = NewControl({5, 6, 15, 16});
    ASSERT_EQ(S_OK, win->InsertChild(inside, nullptr));
    RECT screen = {};
    inside->GetScreenRect(&screen);
    POINT corner = {5, 6};
    ClientToScreen(hwnd, &corner);
    EXPECT_EQ(corner.x, screen.left);
    EXPECT_EQ(corner.y, screen.top);
    inside->Release();

    BOOL own = FALSE, ownerDraw = FALSE;
    win->IsOwnWindow(&own);
    win->get_ownerDraw(&ownerDraw);
    EXPECT_TRUE(own);
    EXPECT_TRUE(ownerDraw);

    // Messages reach the route through our procedure: sent, and posted through a pump.
    TestRoute *route = RouteFactory::Last();
    ASSERT_TRUE(route);
    // 42 is not a standard hit-test code, so seeing it come back shows that the answer was the
    // route's and not the default procedure's.
    route->Answer("OnNcHitTest", TRUE, 42);
    route->calls.clear();
    EXPECT_EQ(42, SendMessageW(hwnd, WM_NCHITTEST, 0, 0));
    PostMessageW(hwnd, WM_PASTE, 0, 0);
    PumpMessages();
    EXPECT_EQ(1u, route->CallsOf({"OnNcHitTest"}).size());
    EXPECT_EQ(1u, route->CallsOf({"OnPaste"}).size());

    // Fed directly: the handled flag comes back.
    route->Answer("OnKeyDown", TRUE);
    // Set to 5 so that the 0 expected below must have been written by the call.
    LRESULT result = 5;
    BOOL handled = FALSE;
    EXPECT_EQ(S_OK, win->ProcessWindowMessageEx(WM_KEYDOWN, 'A', 1, &result, &handled));
    EXPECT_EQ(0, result);
    EXPECT_TRUE(handled);

    // A second creation fails and keeps the window, also after that window is gone.
    EXPECT_EQ(E_FAIL, win->CreateWin(parent, 0, 0, L"again", 0, 0, 5, 5, nullptr, nullptr));
    HWND still = nullptr;
    win->GetHwnd(&still);
    EXPECT_EQ(hwnd, still);

    EXPECT_LT(m_startCount, FqFrameLiveCount());
    win->Release();
    EXPECT_LT(m_startCount, FqFrameLiveCount()) << "the live window keeps its element";
    // The element's window is a child of this one and is destroyed along with it. Until then it
    // held the element, even though the test had given up its own reference.
    DestroyWindow(parent);
    PumpMessages();
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(m_startCount, FqFrameLiveCount()) << "the dead window's element is released";
}

TEST_F(WinCreateTest, AttachingToAHostCreatesTheWindowInsideTheHostsWindow)
{
    HWND top = NewPlainWindow();
    IFqWin *root = NewWin({0, 0, 300, 200});
    // The root takes over an existing window instead of making one, so the child has a native
    // window to be created in when it is attached.
    ASSERT_EQ(S_OK, root->SubclassWindow(top));
    IFqWin *child = NewWin({30, 40, 130, 90});
    ASSERT_EQ(S_OK, child->AttachTo(root, nullptr));

    HWND hwnd = nullptr;
    child->GetHwnd(&hwnd);
    ASSERT_TRUE(IsWindow(hwnd));
    EXPECT_NE(top, hwnd);
    EXPECT_EQ(top, GetParent(hwnd));
    DWORD style = GetWindowLongW(hwnd, GWL_STYLE);
    // WS_POPUP is in the mask although it is not expected, so the comparison also shows that it is
    // off.
    EXPECT_EQ(static_cast<DWORD>(WS_CHILD | WS_VISIBLE), style & (WS_CHILD | WS_VISIBLE | WS_POPUP));
    ExpectRect({30, 40, 130, 90}, ClientRectInParent(hwnd));
    // Last is the route made most recently. The child's window came after the root's, so this
    // answer is set on the child's route.
    RouteFactory::Last()->Answer("OnNcHitTest", TRUE, 42);
    EXPECT_EQ(42, SendMessageW(hwnd, WM_NCHITTEST, 0, 0));

    // Detaching the child destroys its window; the top window lives on.
    child->Detach();
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_TRUE(IsWindow(top));
    child->Release();
    // The root is released without a Detach, since that would destroy the top window as well.
    // Destroying the window is what lets the root go.
    root->Release();
    DestroyWindow(top);
    PumpMessages();
    EXPECT_EQ(m_startCount, FqFrameLiveCount());
}

TEST_F(WinCreateTest, FailedRouteLeavesNoReceiverOrRouteBehind)
{
    IFqWin *win = NewWin();
    // Makes the route's creation fail, so CreateWin has to undo what it had already set up before
    // it returns E_FAIL.
    RouteFactory::fail = true;
    EXPECT_EQ(E_FAIL, win->CreateWin(nullptr, WS_POPUP, 0, L"x", 0, 0, 50, 50, nullptr, nullptr));
    // A handle that is not null, so the null below must have been written by GetHwnd.
    HWND hwnd = reinterpret_cast<HWND>(1);
    win->GetHwnd(&hwnd);
    EXPECT_EQ(nullptr, hwnd);
    EXPECT_EQ(E_FAIL, win->ClearMouseFrame());
    EXPECT_EQ(E_FAIL, win->ProcessWindowMessage(WM_KEYDOWN, 'A', 1));

    // Nothing left behind: a later creation succeeds.
    RouteFactory::fail = false;
    // The same element is used again, which works only if the failed attempt left neither a window
    // nor a receiver on it.
    EXPECT_EQ(S_OK, win->CreateWin(nullptr, WS_POPUP, 0, L"x", 0, 0, 50, 50, nullptr, nullptr));
    EXPECT_EQ(S_OK, win->ClearMouseFrame());
    EXPECT_EQ(1, RouteFactory::Last()->clears);
    win->GetHwnd(&hwnd);
    // With a popup style given, the child defaults are not mixed in: WS_CHILD is off.
    EXPECT_EQ(static_cast<DWORD>(WS_POPUP), GetWindowLongW(hwnd, GWL_STYLE) & (WS_POPUP | WS_CHILD));
    win->Detach();
    win->Release();
    EXPECT_EQ(m_startCount, FqFrameLiveCount());
}

TEST_F(WinCreateTest, SubclassedWindowRoutesItsMessagesAndKeepsThePreviousProcedure)
{
    HWND hwnd = NewPlainWindow();
    IFqWin *win = NewWin({0, 0, 300, 200});
    ASSERT_EQ(S_OK, win->SubclassWindow(hwnd));
    TestRoute *route = RouteFactory::Last();
    ASSERT_TRUE(route);

    route->Answer("OnNcHitTest", TRUE, 42);
    EXPECT_EQ(42, SendMessageW(hwnd, WM_NCHITTEST, 0, 0));
    g_plainAnswered = 0;
    route->calls.clear();
    // 7 is the answer of the plain window's own procedure. The route is not even asked, as its
    // empty call list shows.
    EXPECT_EQ(7, SendMessageW(hwnd, kMsgPlain, 0, 0)) << "the user range goes to the old procedure";
    EXPECT_EQ(1, g_plainAnswered);
    EXPECT_TRUE(route->calls.empty());
    // Now the route sees the message but leaves it unhandled, so it falls through to the procedure
    // the window had before.
    route->Answer("OnNcHitTest", FALSE);
    EXPECT_EQ(HTCAPTION, SendMessageW(hwnd, WM_NCHITTEST, 0, MAKELPARAM(100, 5)))
        << "unhandled: the old procedure's answer";
    PostMessageW(hwnd, WM_PASTE, 0, 0);
    PumpMessages();
    EXPECT_EQ(1u, route->CallsOf({"OnPaste"}).size());

    // Both start as TRUE because FALSE is expected: a window taken over is neither the element's
    // own nor owner-drawn by default.
    BOOL own = TRUE, ownerDraw = TRUE;
    win->IsOwnWindow(&own);
    win->get_ownerDraw(&ownerDraw);
    EXPECT_FALSE(own);
    EXPECT_FALSE(ownerDraw);
    HWND got = nullptr;
    win->GetWinHwnd(&got);
    EXPECT_EQ(hwnd, got);

    // A live window cannot be taken over twice, nor created beside it.
    HWND other = NewPlainWindow();
    // The refused window is left as it was, so the test still has to destroy it.
    EXPECT_EQ(E_FAIL, win->SubclassWindow(other));
    EXPECT_EQ(E_FAIL, win->CreateWin(nullptr, WS_POPUP, 0, L"x", 0, 0, 5, 5, nullptr, nullptr));
    DestroyWindow(other);

    // Destroying the window releases the element through its route.
    win->Release();
    DestroyWindow(hwnd);
    PumpMessages();
    EXPECT_EQ(m_startCount, FqFrameLiveCount());
}

TEST_F(WinCreateTest, SubclassingAgainAfterTheWindowDiedReusesTheReceiver)
{
    // In the test before, the death of the window released the element through its route. With
    // this flag set the element can be given a second window.
    RouteFactory::keepOnDestroy = true;
    IFqWin *win = NewWin();
    HWND first = NewPlainWindow();
    ASSERT_EQ(S_OK, win->SubclassWindow(first));
    DestroyWindow(first);
    PumpMessages();

    HWND second = NewPlainWindow();
    ASSERT_EQ(S_OK, win->SubclassWindow(second));
    TestRoute *route = RouteFactory::Last();
    // The element is the same, but each takeover made a route of its own: one for the first window
    // and one for the second.
    EXPECT_EQ(2, RouteFactory::Made());
    route->Answer("OnNcHitTest", TRUE, 42);
    EXPECT_EQ(42, SendMessageW(second, WM_NCHITTEST, 0, 0));

    // Uninit of a subclassed window destroys that window too.
    win->Detach();
    // Detach ends a window taken over just as it ends a created one. A caller that wants to keep
    // the window must not detach the element while it is live.
    EXPECT_FALSE(IsWindow(second));
    win->Release();
    PumpMessages();
    EXPECT_EQ(m_startCount, FqFrameLiveCount());
}

TEST_F(WinCreateTest, MinimumSizeWidensTheRectangleAndMovesTheWindow)
{
    IFqWin *win = NewWin();
    ASSERT_EQ(S_OK, win->CreateWin(nullptr, WS_POPUP, 0, L"m", 0, 0, 50, 50, nullptr, nullptr));
    HWND hwnd = nullptr;
    win->GetHwnd(&hwnd);

    // The first case is 100 by 100 at (10, 10) with a minimum of 300 by 200, so the right edge
    // becomes 10 + 300 = 310 and the bottom 10 + 200 = 210. A -1 leaves its axis alone: in the
    // second case the width stays 100 and only the bottom moves, to 20 + 200 = 220.
    struct Case {
        int minCx, minCy;
        RECT in, stored;
    } cases[] = {
        {300, 200, {10, 10, 110, 110}, {10, 10, 310, 210}},
        {-1, 200, {20, 20, 120, 120}, {20, 20, 120, 220}},
        {-1, -1, {5, 5, 105, 105}, {5, 5, 105, 105}},
    };
    for (const Case &c : cases) {
        // The minimum goes in before the rectangle, because the rectangle is widened as it is set.
        win->put_minSize(c.minCx, c.minCy);
        win->put_rect(c.in);
        RECT stored = {};
        win->get_rect(&stored);
        ExpectRect(c.stored, stored);
        RECT native = {};
        GetWindowRect(hwnd, &native);
        // A top-level window's frame rectangle is in screen coordinates, so it can be compared
        // without mapping.
        ExpectRect(c.stored, native);
    }
    win->Detach();
    win->Release();
    EXPECT_EQ(m_startCount, FqFrameLiveCount());
}

TEST_F(WinCreateTest, OperationsWithoutAWindowFail)
{
    IFqWin *win = NewWin();
    EXPECT_EQ(E_FAIL, win->ProcessWindowMessage(WM_NULL, 0, 0));
    EXPECT_EQ(E_FAIL, win->ModifyStyle(0, WS_BORDER, 0));
    EXPECT_EQ(E_FAIL, win->AnimateWindow(10, AW_HIDE));
    EXPECT_EQ(E_FAIL, win->ClearMouseFrame());
    EXPECT_EQ(S_OK, win->SetShowState(SW_SHOW)) << "showing without a window still succeeds";
    EXPECT_EQ(E_NOTIMPL, win->Reserved(nullptr));
    win->Release();
    EXPECT_EQ(m_startCount, FqFrameLiveCount());
}

TEST_F(WinCreateTest, ShowStateShortcutsAndDropTargetGoThroughTheWindow)
{
    IFqWin *win = NewWin();
    ASSERT_EQ(S_OK, win->CreateWin(nullptr, WS_POPUP, 0, L"s", 0, 0, 80, 60, nullptr, nullptr));
    HWND hwnd = nullptr;
    win->GetHwnd(&hwnd);

    EXPECT_EQ(S_OK, win->SetShowState(SW_SHOW));
    EXPECT_TRUE(IsWindowVisible(hwnd));
    EXPECT_EQ(S_OK, win->SetShowState(SW_HIDE));
    EXPECT_FALSE(IsWindowVisible(hwnd));
    BOOL hidden = FALSE;
    // Showing and hiding the native window also keeps the frame's own flag in step.
    win->get_hidden(&hidden);
    EXPECT_TRUE(hidden);

    IFqControl *button = NewControl();
    BSTR text = SysAllocString(L"Ctrl+K");
    EXPECT_EQ(S_OK, win->AddShortcut(text, button));
    SysFreeString(text);
    IFqControl *found = nullptr;
    // The letter alone is not enough: the modifier is part of the match, and no Ctrl key is down
    // while the test runs.
    EXPECT_EQ(E_FAIL, win->FindShortcut('K', &found)) << "Ctrl is not held";
    EXPECT_EQ(S_OK, win->RemoveShortcut(button));
    // The first removal took the button's entry out, and removing what is not there is a failure.
    EXPECT_EQ(E_FAIL, win->RemoveShortcut(button));

    atl::CComPtr<IDropTarget> drop;
    ASSERT_EQ(S_OK, drop.QueryFrom(win));
    DWORD effect = 0;
    POINTL pt = {0, 0};
    // A drag without a data object is refused, and so is a missing effect pointer in the next
    // call. With an effect pointer DragOver succeeds even though no DragEnter did before it.
    EXPECT_EQ(E_FAIL, drop->DragEnter(nullptr, 0, pt, &effect));
    EXPECT_EQ(E_FAIL, drop->DragOver(0, pt, nullptr));
    EXPECT_EQ(S_OK, drop->DragOver(0, pt, &effect));
    EXPECT_EQ(S_OK, drop->DragLeave());
    drop.Release();

    // Uninit destroys the window, empties the shortcut table and lets the focus frame go.
    atl::CComPtr<IFqWinFocus> focus;
    focus.QueryFrom(win);
    // Gives the element a focus frame to let go of, so that the null read after Detach means
    // something.
    focus->PutFocusFrame(button);
    win->Detach();
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(E_FAIL, win->AddShortcut(nullptr, button));
    IFqControl *left = nullptr;
    focus->GetFocusFrame(&left);
    EXPECT_EQ(nullptr, left);
    EXPECT_EQ(E_FAIL, win->ClearMouseFrame()) << "the route is gone";
    // This pointer holds a reference to the element and has to go before the frames are counted.
    focus.Release();
    button->Release();
    win->Release();
    PumpMessages();
    EXPECT_EQ(m_startCount, FqFrameLiveCount());
}

TEST_F(WinCreateTest, OnlyACreatedWindowIsRegisteredAsDropTargetAndTheRegistrationGoesWithIt)
{
    // Drag and drop registration needs OLE on this thread, and it is part of creating the window,
    // so this has to come before CreateWin.
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
    IFqWin *win = NewWin();
    ASSERT_EQ(S_OK, win->CreateWin(nullptr, WS_POPUP, 0, L"o", 0, 0, 40, 40, nullptr, nullptr));
    HWND hwnd = nullptr;
    win->GetHwnd(&hwnd);
    atl::CComPtr<IDropTarget> drop;
    drop.QueryFrom(win);
    // Windows allows one drop target per window. The refusal is the visible proof that creation
    // had already registered one.
    EXPECT_EQ(DRAGDROP_E_ALREADYREGISTERED, RegisterDragDrop(hwnd, drop));
    drop.Release();
    win->Release();
    DestroyWindow(hwnd);
    PumpMessages();
    EXPECT_EQ(m_startCount, FqFrameLiveCount()) << "the registration held no reference past the window";

    HWND plain = NewPlainWindow();
    IFqWin *sub = NewWin();
    ASSERT_EQ(S_OK, sub->SubclassWindow(plain));
    drop.QueryFrom(sub);
    EXPECT_EQ(S_OK, RegisterDragDrop(plain, drop)) << "a subclassed window is not registered";
    // A registration holds a reference to the drop target. Without this call the element would
    // outlive its window and the last count would be off.
    RevokeDragDrop(plain);
    drop.Release();
    sub->Release();
    DestroyWindow(plain);
    PumpMessages();
    EXPECT_EQ(m_startCount, FqFrameLiveCount());
    OleUninitialize();
}

// The window dies inside one of its own messages: the receiver outlives the message, the element
// goes once the message is over.
TEST_F(WinCreateTest, WindowDestroyedFromInsideItsOwnMessageReleasesTheElementAfterwards)
{
    // The first pass destroys the window directly from the message, the second through the
    // element's Detach. Both have to end with the window gone and no frame left.
    for (bool detachRoot : {false, true}) {
        IFqWin *win = NewWin();
        ASSERT_EQ(S_OK, win->CreateWin(nullptr, WS_POPUP, 0, L"d", 0, 0, 40, 40, nullptr, nullptr));
        HWND hwnd = HwndOf(win);
        TestRoute *route = RouteFactory::Last();
        RouteAnswer answer;
        if (detachRoot) {
            // The frames detach the window element while handling the message.
            answer.action = [route] { route->root->Detach(); };
            answer.handled = TRUE;
            route->answers["OnSysCommand"] = answer;
        } else {
            answer.action = [hwnd] { DestroyWindow(hwnd); };
            route->answers["OnSysCommand"] = answer;
        }
        // From here on only the live window keeps the element, so its last owner disappears in the
        // middle of the message.
        win->Release();
        // A sent message has been fully handled when the call returns, so the window can be
        // checked at once; the element is counted only after the pump.
        SendMessageW(hwnd, WM_SYSCOMMAND, 0xF0F0, 0);
        EXPECT_FALSE(IsWindow(hwnd)) << detachRoot;
        PumpMessages();
        EXPECT_EQ(m_startCount, FqFrameLiveCount()) << detachRoot;
    }
}

} // namespace

namespace {

// The frame's hidden state follows the animation's direction.
TEST_F(WinCreateTest, AnimateWindowShowsAndHidesTheWindowAndTheFrame)
{
    IFqWin *win = NewWin();
    ASSERT_EQ(S_OK, win->CreateWin(nullptr, WS_POPUP, 0, L"a", 0, 0, 60, 40, nullptr, nullptr));
    HWND hwnd = HwndOf(win);
    ASSERT_FALSE(IsWindowVisible(hwnd));
    // Brings the frame's flag in line with the window, which was created invisible, so that the
    // first animation has to change both.
    win->put_hidden(TRUE);

    // Without AW_HIDE the animation shows the window. The call returns only when the 20
    // milliseconds are over, so the state can be read right away.
    EXPECT_EQ(S_OK, win->AnimateWindow(20, AW_BLEND));
    EXPECT_TRUE(IsWindowVisible(hwnd));
    BOOL hidden = TRUE;
    win->get_hidden(&hidden);
    EXPECT_FALSE(hidden);

    EXPECT_EQ(S_OK, win->AnimateWindow(20, AW_BLEND | AW_HIDE));
    EXPECT_FALSE(IsWindowVisible(hwnd));
    win->get_hidden(&hidden);
    EXPECT_TRUE(hidden);

    win->Detach();
    win->Release();
    PumpMessages();
    EXPECT_EQ(m_startCount, FqFrameLiveCount());
}

} // namespace
