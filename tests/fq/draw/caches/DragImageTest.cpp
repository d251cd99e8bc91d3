// The drag image: a layered, click-through, topmost tool window showing the dragged frame's draw cache
// at half opacity, moved by a thread mouse hook and ended by the left button's release.
#include <gtest/gtest.h>

#include "CachesTestSupport.h"
#include "draw/FqDragImage.h"

namespace {

// Drives the drag image through BeginDragImage, DragImageMouseProc and EndDragImage, and checks
// the outcome in the window and hook they expose, in g_popupLog and in the draw cache manager. The
// fixture gives each test a painting window, a frame placed in it and a fresh log. The image is
// state outside the fixture and only one exists at a time, so TearDown ends it before the window
// and frame go away. Pointer events are fed straight to the hook procedure, except in one test
// that sends real input and pumps messages.
const DWORD kGreen = 0xFF00FF00;
const DWORD kDragExStyles = WS_EX_LAYERED | WS_EX_TOPMOST | WS_EX_TRANSPARENT | WS_EX_TOOLWINDOW;

// Packs the screen position into a MOUSEHOOKSTRUCT, as a mouse hook receives it, so that no real
// cursor movement is needed.
LRESULT Mouse(int code, UINT message, int x, int y)
{
    MOUSEHOOKSTRUCT info = {};
    info.pt.x = x;
    info.pt.y = y;
    return DragImageMouseProc(code, message, reinterpret_cast<LPARAM>(&info));
}

// Only S_OK counts as having a cache. The reference handed out is released again, so asking leaves
// the counts unchanged.
bool HasCache(IFqFrame *frame)
{
    IFqDrawCacheMgr *mgr = GetManager();
    IFqDrawCache *cache = nullptr;
    bool has = mgr && mgr->GetDrawCache(frame, &cache) == S_OK;
    if (cache)
        cache->Release();
    if (mgr)
        mgr->Release();
    return has;
}

class DragImageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterTestPopup();
        // The log is global: without this reset, counts and failCreate would carry over from the
        // test before.
        g_popupLog = PopupLog();
        window = NewCachePaintWindow(100, 100, 200, 150);
        ASSERT_NE(window, nullptr);
        PumpMessages();
        // The frame at (20, 30) in the window, 60 x 40; on screen at (120, 130).
        frame = NewTestFrame({20, 30, 80, 70}, &geometry);
        // The window rectangle shifted by the client origin (100, 100): 20 + 100 = 120 and 80 +
        // 100 = 180.
        geometry->screen = {120, 130, 180, 170};
        geometry->hwnd = window;
        SetPaintFrame(window, frame, kGreen);
    }
    void TearDown() override
    {
        // Runs first, so the hook and popup are gone before their window and frame. It does
        // nothing when a test has already ended the image.
        EndDragImage();
        if (window)
            DestroyWindow(window);
        if (frame)
            frame->Release();
        PumpMessages();
    }

    HWND window = nullptr;
    IFqFrame *frame = nullptr;
    // Points into the frame object, so it must not be used after the frame's last Release.
    TestFrameGeometry *geometry = nullptr;
};

TEST_F(DragImageTest, ShowsTheFrameInALayeredClickThroughWindow)
{
    int paintsBefore = PaintCount(window);
    // The answer is 0 for failures too, so success has to be read from GetDragImageWindow.
    EXPECT_EQ(BeginDragImage(frame, 130, 135), 0);
    ASSERT_EQ(g_popupLog.created, 1);
    ASSERT_NE(GetDragImageWindow(), nullptr);
    EXPECT_NE(GetDragImageHook(), nullptr);

    EXPECT_EQ(g_popupLog.owner, window);
    // Layered 0x80000, tool window 0x80, transparent 0x20 and topmost 0x8 add up to 0x800A8.
    EXPECT_EQ(g_popupLog.exStyle, 0x000800A8u);
    EXPECT_EQ(g_popupLog.text, L"JvDragWindow");
    EXPECT_TRUE(EqualRect(&g_popupLog.createRect, &geometry->screen));
    HWND popup = g_popupLog.hwnd;
    ASSERT_NE(popup, nullptr);
    DWORD exStyle = static_cast<DWORD>(GetWindowLongW(popup, GWL_EXSTYLE));
    // Masked, because the real window may carry further style bits.
    EXPECT_EQ(exStyle & kDragExStyles, kDragExStyles);
    BYTE alpha = 0;
    DWORD flags = 0;
    ASSERT_TRUE(GetLayeredWindowAttributes(popup, nullptr, &alpha, &flags));
    EXPECT_EQ(alpha, 128);
    EXPECT_EQ(flags & LWA_ALPHA, static_cast<DWORD>(LWA_ALPHA));
    ASSERT_EQ(g_popupLog.showStates.size(), 1u);
    // SW_SHOWNA shows the window without activating it, so the drag does not take the activation
    // from the window it started in.
    EXPECT_EQ(g_popupLog.showStates[0], static_cast<UINT>(SW_SHOWNA));
    EXPECT_TRUE(IsWindowVisible(popup));
    EXPECT_NE(GetActiveWindow(), popup) << "never activated";

    // The frame was painted now, into its cache, and the cache is the window's background.
    EXPECT_GT(PaintCount(window), paintsBefore);
    BOOL cached = FALSE;
    frame->get_drawCacheFlag(&cached);
    EXPECT_TRUE(cached);
    IFqDrawCacheMgr *mgr = GetManager();
    IFqDrawCache *cache = nullptr;
    ASSERT_EQ(mgr->GetDrawCache(frame, &cache), S_OK);
    EXPECT_EQ(g_popupLog.background, static_cast<IFqDraw *>(cache));
    TestCanvas image(60, 40);
    RECT all = {0, 0, 60, 40};
    cache->Draw(image.Handle(), &all);
    EXPECT_EQ(image.At(0, 0), kGreen);
    EXPECT_EQ(image.At(59, 39), kGreen);
    cache->Release();
    mgr->Release();
}

TEST_F(DragImageTest, WindowFollowsThePointerByTheGrabOffset)
{
    BeginDragImage(frame, 130, 135); // 10 right of and 5 below the frame's corner
    HWND popup = g_popupLog.hwnd;
    ASSERT_NE(popup, nullptr);
    struct Move {
        int x, y;
    } moves[] = {{300, 200}, {10, 5}, {0, 0}};
    // The grab offset is 130 - 120 = 10 and 135 - 130 = 5. Pointer (300, 200) puts the window at
    // (290, 195), and (0, 0) puts it at (-10, -5): positions are not clamped to the screen.
    for (const Move &m : moves) {
        Mouse(HC_ACTION, WM_MOUSEMOVE, m.x, m.y);
        ASSERT_FALSE(g_popupLog.locations.empty());
        EXPECT_EQ(g_popupLog.locations.back().x, m.x - 10);
        EXPECT_EQ(g_popupLog.locations.back().y, m.y - 5);
        RECT r = {};
        GetWindowRect(popup, &r);
        EXPECT_EQ(r.left, m.x - 10);
        EXPECT_EQ(r.top, m.y - 5);
    }
    size_t moved = g_popupLog.locations.size();
    Mouse(-1, WM_MOUSEMOVE, 500, 500);
    EXPECT_EQ(g_popupLog.locations.size(), moved) << "negative hook codes are only passed on";
}

TEST_F(DragImageTest, SecondBeginChangesNothing)
{
    BeginDragImage(frame, 130, 135);
    IFqFrame *other = NewTestFrame({0, 0, 10, 10});
    EXPECT_EQ(BeginDragImage(other, 0, 0), 0);
    EXPECT_EQ(g_popupLog.created, 1);
    EXPECT_FALSE(HasCache(other));
    Mouse(HC_ACTION, WM_MOUSEMOVE, 200, 200);
    // 200 - 10 = 190. The other frame's screen rectangle starts at (0, 0) and was grabbed there,
    // so taking over its offset would give 200.
    EXPECT_EQ(g_popupLog.locations.back().x, 190) << "the first offset stays";
    EXPECT_EQ(g_popupLog.locations.back().y, 195);
    other->Release();
}

TEST_F(DragImageTest, LeftButtonReleaseEndsItOnce)
{
    BeginDragImage(frame, 130, 135);
    HWND popup = g_popupLog.hwnd;
    Mouse(HC_ACTION, WM_LBUTTONUP, 140, 140);
    EXPECT_EQ(GetDragImageWindow(), nullptr);
    EXPECT_EQ(GetDragImageHook(), nullptr);
    EXPECT_EQ(g_popupLog.destroyed, 1);
    EXPECT_FALSE(IsWindow(popup));
    EXPECT_FALSE(HasCache(frame));
    // Starts as TRUE so that a getter that writes nothing fails the check.
    BOOL cached = TRUE;
    frame->get_drawCacheFlag(&cached);
    EXPECT_FALSE(cached);

    EXPECT_EQ(EndDragImage(), 0);
    EXPECT_EQ(g_popupLog.destroyed, 1) << "a later end does nothing";
}

TEST_F(DragImageTest, RealButtonReleaseReachesTheHook)
{
    BeginDragImage(frame, 130, 135);
    ASSERT_NE(GetDragImageHook(), nullptr);
    // A point inside the test window, which spans 100 to 300 across, so the clicks go to a window
    // of this thread, the one that is hooked.
    SetCursorPos(150, 150);
    INPUT input[2] = {};
    input[0].type = INPUT_MOUSE;
    input[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    input[1].type = INPUT_MOUSE;
    input[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(2, input, sizeof(INPUT));
    // A thread's mouse hook runs only when that thread retrieves the messages, hence the pumping.
    // The wait gives up after 50 rounds of 10 ms, about half a second.
    for (int i = 0; i < 50 && GetDragImageWindow(); ++i) {
        PumpMessages();
        Sleep(10);
    }
    EXPECT_EQ(GetDragImageWindow(), nullptr);
    EXPECT_EQ(GetDragImageHook(), nullptr);
}

TEST_F(DragImageTest, EndWithoutImageDoesNothing)
{
    EXPECT_EQ(EndDragImage(), 0);
    EXPECT_EQ(g_popupLog.destroyed, 0);
    EXPECT_EQ(GetDragImageHook(), nullptr);
}

TEST_F(DragImageTest, EndRemovesACacheTheFrameHadBefore)
{
    IFqDrawCacheMgr *mgr = GetManager();
    // The cache exists before the drag begins. Ending the drag removes it all the same, so a frame
    // cannot keep its own cache across a drag.
    ASSERT_EQ(mgr->CreateDrawCache(frame), S_OK);
    BeginDragImage(frame, 130, 135);
    ASSERT_NE(GetDragImageWindow(), nullptr);
    EndDragImage();
    EXPECT_FALSE(HasCache(frame));
    EXPECT_EQ(mgr->RemoveDrawCache(frame), S_FALSE);
    mgr->Release();
}

TEST_F(DragImageTest, FailedWindowLeavesNothingBehind)
{
    // Makes CreatePopup answer E_FAIL. The frame must then be left without a cache, and no hook
    // may stay installed.
    g_popupLog.failCreate = true;
    EXPECT_EQ(BeginDragImage(frame, 130, 135), 0);
    EXPECT_EQ(GetDragImageWindow(), nullptr);
    EXPECT_EQ(GetDragImageHook(), nullptr);
    EXPECT_FALSE(HasCache(frame));
    EXPECT_EQ(BeginDragImage(nullptr, 0, 0), 0);
    EXPECT_EQ(GetDragImageWindow(), nullptr);
}

} // namespace
