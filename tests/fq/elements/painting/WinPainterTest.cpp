// Window painting through real WM_PAINT messages: pixels of a small frame tree, translucency and the
// disabled blend, the native default for windows that are not owner-drawn, culling, the pre-paint
// notice, a layered window's per-pixel alpha, and the paints after a pass left in the middle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <utility>

#include "HangWatchdog.h"
#include "PaintTestSupport.h"
#include "elements/painting/CFqWinPainter.h"
#include "fq/FqFrameApi.h"
#include "fq/FqObjectApi.h"
#include "FqWin.h"
#include "fq/FqFrameMsg.h"
#include "runtime/CFqDCStateKeeper.h"
#include "runtime/FqDrawSupport.h"
#include "TestDispatchObject.h"

namespace {

// Paints small frame trees in real windows and checks three things: which messages the frames saw,
// what the canvas held, and what reached the window. The fixture opens a native window with a root
// element, and hooks on the frames write what they hear into m_log. A test builds its tree, adds
// the probe last if it wants the canvas pixels, and calls Paint, which clears the old results
// first. Close undoes all this in reverse, so tests with a table of cases call Close and Open for
// a new window per case. The current mode and g_defaultPaints outlive a window and are put back in
// TearDown.
constexpr int kW = 100, kH = 80;
// The top byte is alpha. Checks on ordinary windows mask it off with 0xFFFFFF and compare the
// colour alone; the layered window test compares whole values, because there the alpha is part of
// the result.
constexpr DWORD kWhite = 0xFFFFFFFF, kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;

// Allows one step of difference for the rounding of a blend: where 127 is expected, 126 and 128
// pass too.
void ExpectNear(int expected, int actual, const char *what)
{
    EXPECT_LE(std::abs(expected - actual), 1) << what << ": expected " << expected << ", got " << actual;
}

class PaintTest : public ::testing::Test {
protected:
    void SetUp() override { Open(0); }
    // The mode is put back here as well as in the tests, since an ASSERT that fails in edit mode
    // leaves its test before the line that resets it.
    void TearDown() override
    {
        Close();
        Util::Fq::SetCurrentMode(1);
        g_defaultPaints = 0;
    }

    // Overwrites m_hwnd and m_root without releasing them, so a test that wants another window
    // calls Close first. An ASSERT in here ends this function and not the test that called it.
    void Open(DWORD exStyle)
    {
        m_hwnd = NewPaintWindow(m_x, m_y, kW, kH, exStyle);
        ASSERT_TRUE(m_hwnd);
        RECT rect = {0, 0, kW, kH};
        // The root of a layered window gets its rectangle in screen coordinates, 700,500 to
        // 800,580, where an ordinary root starts at 0,0.
        if (exStyle & WS_EX_LAYERED)
            rect = {m_x, m_y, m_x + kW, m_y + kH};
        m_root = NewPaintTestWin(m_hwnd, rect);
        ASSERT_TRUE(m_root);
        // Tied to the window before it is shown, so the paint that showing it causes already finds
        // its root.
        SetPaintRoot(m_hwnd, m_root);
        ShowWindow(m_hwnd, SW_SHOWNA);
        PumpMessages();
        // Messages from the first showing are dropped, and the log starts with what the test
        // itself sets off.
        m_log.clear();
    }
    // Can be called again on an empty fixture: handle and root are nulled and the list is cleared,
    // so a second call finds nothing to release.
    void Close()
    {
        if (m_hwnd) {
            // The root is taken off before the window goes, so messages sent while it is being
            // destroyed no longer lead to the frame tree.
            SetPaintRoot(m_hwnd, nullptr);
            DestroyWindow(m_hwnd);
            m_hwnd = nullptr;
        }
        // Newest first. A child is added after its parent, so going backwards detaches children
        // while their parents still exist; the root follows last.
        for (auto it = m_frames.rbegin(); it != m_frames.rend(); ++it) {
            (*it)->Detach();
            (*it)->Release();
        }
        m_frames.clear();
        if (m_root) {
            m_root->Detach();
            m_root->Release();
            m_root = nullptr;
        }
        PumpMessages();
    }

    IFqFrame *Root() { return m_root; }
    // The rectangle is in the parent's coordinates. The fixture keeps the reference and the caller
    // gets a borrowed pointer that is good until Close. An argb of 0 is for frames that paint
    // nothing of their own, such as plain containers.
    IFqFrame *Add(IFqFrame *parent, RECT rect, const std::string &name, DWORD argb = 0)
    {
        IFqFrame *frame = NewPaintFrame(parent, rect, name, &m_log, argb);
        m_frames.push_back(frame);
        return frame;
    }
    // A 1x1 frame painted last that reads the window canvas back at its paint-over.
    void AddProbe()
    {
        // Call this after the other frames are added: siblings paint in order, and one added later
        // would be missing from the pixels read back. The probe sits in the last pixel, 99,79, and
        // logs to a list of its own, so it does not appear in the order the tests compare.
        IFqFrame *probe = NewPaintFrame(Root(), {kW - 1, kH - 1, kW, kH}, "", nullptr);
        HookPaint(probe, "probe", &m_probeLog, 0, &m_pixels);
        m_frames.push_back(probe);
    }
    void Paint()
    {
        m_log.clear();
        // Emptied before the paint, so that a probe which did not run shows up as a wrong width
        // and cannot pass with the pixels of an earlier paint.
        m_pixels = CanvasPixels();
        PaintNow(m_hwnd);
    }
    // Counts the paint message alone. A frame that only heard the notice or the erase message is
    // not painted by this measure.
    bool Painted(const std::string &name) const
    {
        std::vector<DWORD> ids = SeenIds(m_log, name);
        return std::find(ids.begin(), ids.end(), (DWORD)FQMSG_PAINT) != ids.end();
    }

    // Screen position of the window. Of the two kinds of root, the layered one has it in its
    // rectangle.
    int m_x = 700, m_y = 500;
    HWND m_hwnd = nullptr;
    IFqPopupWin *m_root = nullptr;
    // One owned reference per entry, in the order of adding; Close depends on parents standing
    // before their children.
    std::vector<IFqFrame *> m_frames;
    std::vector<PaintSeen> m_log;
    // Not cleared between paints, so readers take the newest entry from the back.
    std::vector<PaintSeen> m_probeLog;
    CanvasPixels m_pixels;
};

TEST_F(PaintTest, PaintsTheFrameTreeInOrderIntoTheWindow)
{
    HookPaint(Root(), "root", &m_log, kWhite);
    IFqFrame *a = Add(Root(), {10, 10, 50, 40}, "a", kRed);
    Add(a, {5, 5, 15, 15}, "b", kBlue);
    Add(Root(), {60, 10, 90, 70}, "c", kGreen);
    AddProbe();
    Paint();

    // Each frame gets erase, paint and paint-over, parents before children, siblings in order.
    std::vector<std::string> erased = FramesThatSaw(m_log, FQMSG_ERASEBACKGROUND);
    // Names in the order of their erase message, which is the order in which the painter goes
    // through the tree: a, then its child b, and only then a's sibling c.
    EXPECT_EQ((std::vector<std::string>{"root", "a", "b", "c"}), erased);
    for (const char *name : {"root", "a", "b", "c"})
        EXPECT_EQ((std::vector<DWORD>{FQMSG_PREPAINT, FQMSG_ERASEBACKGROUND, FQMSG_PAINT, FQMSG_PAINTOVER}),
                  SeenIds(m_log, name))
            << name;
    // Opaque frames paint into the one window canvas with their visible rectangle in window
    // coordinates, inside the painting state.
    HPCANVAS canvas = 0;
    // The first entry that is not a notice fixes the canvas, and the entries after it must carry
    // the same handle. Notices are left out because they arrive before painting begins.
    for (const PaintSeen &s : m_log) {
        if (s.id == FQMSG_PREPAINT) {
            EXPECT_FALSE(s.painting);
            continue;
        }
        EXPECT_TRUE(s.painting);
        if (!canvas)
            canvas = s.canvas;
        EXPECT_EQ(canvas, s.canvas);
        // b lies at 5,5 inside a, and a at 10,10 in the window, so b starts at 15,15 and, being 10
        // wide and high, ends at 25,25.
        if (s.frame == "b") {
            EXPECT_EQ(15, s.rect.left);
            EXPECT_EQ(15, s.rect.top);
            EXPECT_EQ(25, s.rect.right);
            EXPECT_EQ(25, s.rect.bottom);
        }
    }
    EXPECT_FALSE(Util::Fq::IsPainting());

    // The pair 49,39 and 50,40 pins down a's edge: its rectangle ends at 50,40, and right and
    // bottom are exclusive, so the first spot is still red and the second is the root's white.
    struct Spot { int x, y; DWORD rgb; } spots[] = {
        {2, 2, 0xFFFFFF}, {12, 12, 0xFF0000}, {20, 20, 0x0000FF}, {49, 39, 0xFF0000},
        {50, 40, 0xFFFFFF}, {70, 20, 0x00FF00}, {95, 75, 0xFFFFFF},
    };
    // The probe must have delivered its copy before single pixels are looked up in it.
    ASSERT_EQ(kW, m_pixels.width);
    ASSERT_EQ(kH, m_pixels.height);
    // The same spots are checked twice, on the canvas and on the window, which also covers the
    // copying from one to the other.
    CanvasPixels screen = ReadWindow(m_hwnd);
    for (const Spot &s : spots) {
        EXPECT_EQ(s.rgb, m_pixels.At(s.x, s.y) & 0xFFFFFF) << "canvas at " << s.x << "," << s.y;
        EXPECT_EQ(s.rgb, screen.At(s.x, s.y) & 0xFFFFFF) << "window at " << s.x << "," << s.y;
    }
}

TEST_F(PaintTest, PartialUpdateRepaintsOnlyTheFramesItTouches)
{
    HookPaint(Root(), "root", &m_log, kWhite);
    Add(Root(), {10, 10, 30, 30}, "a", kRed);
    Add(Root(), {60, 10, 90, 70}, "c", kGreen);
    // Fills the whole window once, so there is earlier content for the partial update to leave
    // alone.
    PaintNow(m_hwnd);
    m_log.clear();
    // Lies entirely inside c, which spans 60,10 to 90,70, and does not touch a.
    RECT part = {65, 20, 80, 30};
    InvalidateRect(m_hwnd, &part, FALSE);
    // Sends WM_PAINT at once instead of waiting for the message loop, so the log is complete when
    // the call returns.
    UpdateWindow(m_hwnd);
    EXPECT_FALSE(Painted("a"));
    EXPECT_TRUE(Painted("root"));
    EXPECT_TRUE(Painted("c"));
    CanvasPixels screen = ReadWindow(m_hwnd);
    EXPECT_EQ(0x00FF00u, screen.At(70, 25) & 0xFFFFFF);
    EXPECT_EQ(0xFF0000u, screen.At(20, 20) & 0xFFFFFF) << "left from the first paint";
}

// Children outside the repaint are passed over by where they are now: after their panel moves, the
// repaint of the new place reaches them and the old place no longer does.
TEST_F(PaintTest, PartialUpdateFollowsFramesThatMoved)
{
    HookPaint(Root(), "root", &m_log, kWhite);
    // Has no colour of its own, so around its children the root's white shows.
    IFqFrame *panel = Add(Root(), {0, 0, 100, 40}, "panel");
    Add(panel, {5, 5, 15, 15}, "a", kRed);
    Add(panel, {75, 5, 85, 15}, "b", kBlue);
    PaintNow(m_hwnd);
    // Moves the panel down by 40. In the window a goes from 5,5 to 5,45 and b from 75,5 to 75,45,
    // although their own rectangles, which are relative to the panel, stay as they were.
    panel->put_rect({0, 40, 100, 80});
    // Brings the window up to date with the move, so the small updates below start from a settled
    // picture.
    PaintNow(m_hwnd);
    // The last row is a strip across the full width at the children's new height, so one update
    // has to reach both of them.
    struct Case {
        RECT part;
        bool a, b;
    } cases[] = {
        {{7, 7, 10, 10}, false, false}, // where a was
        {{7, 47, 10, 50}, true, false}, // where a is
        {{77, 47, 80, 50}, false, true},
        {{0, 45, 100, 50}, true, true},
    };
    for (const Case &c : cases) {
        m_log.clear();
        InvalidateRect(m_hwnd, &c.part, FALSE);
        UpdateWindow(m_hwnd);
        EXPECT_EQ(c.a, Painted("a")) << c.part.left << "," << c.part.top;
        EXPECT_EQ(c.b, Painted("b")) << c.part.left << "," << c.part.top;
        EXPECT_TRUE(Painted("root"));
    }
    CanvasPixels screen = ReadWindow(m_hwnd);
    EXPECT_EQ(0xFF0000u, screen.At(10, 50) & 0xFFFFFF);
    EXPECT_EQ(0xFFFFFFu, screen.At(10, 10) & 0xFFFFFF);
}

// The translucent blend: a frame's own alpha applies once, on top of what its ancestors hand down;
// disabled frames are halved.
TEST_F(PaintTest, TranslucentAndDisabledFramesBlendAtTheirEffectiveAlpha)
{
    // Red over white leaves red at 255 and takes the effective alpha away from green and blue, so
    // 128 gives 127 and 64 gives 191. For the grandchild the two alphas multiply, 128 x 128 / 255,
    // which is about 64, and a disabled frame at 255 comes to 127.
    struct Case {
        BYTE childAlpha;
        BOOL childEnabled;
        BYTE grandAlpha; // 0: the child itself paints red, no grandchild
        int effective;
    } cases[] = {
        {128, TRUE, 0, 128},   // not 64: the child's alpha is not applied twice
        {200, TRUE, 0, 200},
        {255, FALSE, 0, 127},
        {128, FALSE, 0, 64},
        {128, TRUE, 128, 64},  // 128 handed down x 128 of its own
        {255, TRUE, 128, 128},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "child alpha " << int(c.childAlpha) << " enabled " << c.childEnabled
                                        << " grandchild " << int(c.grandAlpha));
        // Starts each row on a new window. Otherwise the frames of the rows before would still be
        // in the tree and blend into the result.
        Close();
        Open(0);
        HookPaint(Root(), "root", &m_log, kWhite);
        IFqFrame *child = Add(Root(), {10, 10, 60, 60}, "child", c.grandAlpha ? 0 : kRed);
        child->put_alpha(c.childAlpha);
        if (!c.childEnabled)
            child->put_enable(FALSE);
        if (c.grandAlpha) {
            IFqFrame *grand = Add(child, {10, 10, 40, 40}, "grand", kRed);
            grand->put_alpha(c.grandAlpha);
        }
        AddProbe();
        Paint();
        ASSERT_EQ(kW, m_pixels.width);
        // Inside the child, which covers 10,10 to 60,60, and also inside the grandchild, which
        // lies at 20,20 to 50,50 in the window, so one spot serves both kinds of row.
        DWORD p = m_pixels.At(30, 30);
        ExpectNear(255, R(p), "red");
        ExpectNear(255 - c.effective, G(p), "green");
        ExpectNear(255 - c.effective, B(p), "blue");
        // Outside the child: the blend must leave the white around it alone.
        EXPECT_EQ(0xFFFFFFu, m_pixels.At(5, 5) & 0xFFFFFF);

        // A translucent frame paints into a canvas of its own, in local coordinates.
        const std::string painter = c.grandAlpha ? "grand" : "child";
        // Looks at the frame that has the colour. The probe paints into the window canvas, so its
        // handle tells whether this frame was given a different one, and a rectangle that starts
        // at 0,0 and not at the frame's place in the window shows the local coordinates.
        for (const PaintSeen &s : m_log) {
            if (s.frame != painter || s.id != FQMSG_PAINT)
                continue;
            EXPECT_NE(m_probeLog.empty() ? 0 : m_probeLog.back().canvas, s.canvas);
            EXPECT_EQ(0, s.rect.left);
            EXPECT_EQ(0, s.rect.top);
        }
    }
}

TEST_F(PaintTest, WindowThatIsNotOwnerDrawnGetsTheNativePaint)
{
    HookPaint(Root(), "root", &m_log, kWhite);
    Add(Root(), {10, 10, 50, 40}, "a", kRed);
    SetOwnerDraw(m_root, FALSE);
    // The counter is global and may hold paints from opening the window, so it is set to zero just
    // before the paint that is measured.
    g_defaultPaints = 0;
    Paint();
    EXPECT_TRUE(m_log.empty()) << "no frame sees 933, 922, 901 or 923";
    EXPECT_EQ(1, g_defaultPaints);

    // Calls the painter directly to see its contract with the window procedure: S_OK with handled
    // left FALSE means that the native default still has to run. A null frame or a null flag is
    // refused with E_FAIL.
    BOOL handled = FALSE;
    EXPECT_EQ(S_OK, CFqWinPainter::OnPaint(Root(), &handled));
    EXPECT_FALSE(handled);
    EXPECT_EQ(E_FAIL, CFqWinPainter::OnPaint(Root(), nullptr));
    EXPECT_EQ(E_FAIL, CFqWinPainter::OnPaint(nullptr, &handled));

    // An owner-drawn window element without a native window: handled, nothing painted.
    IFqPopupWin *detached = NewPaintTestWin(nullptr, {0, 0, kW, kH});
    ASSERT_TRUE(detached);
    HookPaint(detached, "detached", &m_log, kWhite);
    // Set back to FALSE so that the TRUE checked below must have been written by this call.
    handled = FALSE;
    EXPECT_EQ(S_OK, CFqWinPainter::OnPaint(detached, &handled));
    EXPECT_TRUE(handled);
    EXPECT_TRUE(m_log.empty());
    detached->Detach();
    detached->Release();
}

TEST_F(PaintTest, HiddenAndCoveredFramesAreCulledExceptInEditMode)
{
    // A row counts as covering only if the frame is fully opaque, its clipChild allows it, and it
    // contains the whole update. One row short at the bottom, 79 of 80, is enough to bring the
    // frames beneath back, while reaching 10 beyond each side does no harm.
    struct Case {
        const char *what;
        int clipChild;   // of the covering frame; -1: automatic with an opaque background, -2: automatic, none
        RECT coverRect;
        BYTE coverAlpha;
        bool covers;     // in the normal mode
    } cases[] = {
        {"user clipChild 0, whole window", 0, {0, 0, kW, kH}, 255, true},
        {"clipChild 1 never covers", 1, {0, 0, kW, kH}, 255, false},
        {"translucent cover", 0, {0, 0, kW, kH}, 200, false},
        {"cover smaller than the update", 0, {0, 0, kW, kH - 1}, 255, false},
        {"cover larger than the window", 0, {-10, -10, kW + 10, kH + 10}, 255, true},
        {"automatic clipChild, opaque background", -1, {0, 0, kW, kH}, 255, true},
        {"automatic clipChild, no background", -2, {0, 0, kW, kH}, 255, false},
    };
    // 1 is the normal mode, in which culling applies, and 2 the edit mode, in which hidden and
    // covered frames are painted too.
    for (int mode : {1, 2}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << ", mode " << mode);
            Close();
            Open(0);
            HookPaint(Root(), "root", &m_log, kWhite);
            IFqFrame *hidden = Add(Root(), {5, 5, 20, 20}, "hidden", kRed);
            hidden->put_hidden(TRUE);
            Add(Root(), {10, 10, 30, 30}, "before", kGreen);
            IFqFrame *cover = Add(Root(), c.coverRect, "cover", kBlue);
            // The negative values are markers of this table and are not passed on; the frame then
            // keeps its automatic setting.
            if (c.clipChild >= 0)
                cover->put_clipChild(c.clipChild);
            if (c.clipChild == -1) {
                IFqDraw *solid = NewSolidDraw(kBlue);
                cover->put_background(solid);
                // Gives up the local reference; the draw object stays with the frame for the
                // paint.
                solid->Release();
            }
            cover->put_alpha(c.coverAlpha);
            Add(cover, {10, 10, 20, 20}, "inside", kRed);
            Add(Root(), {40, 40, 60, 60}, "after", kGreen);
            // Switched on after the tree is built, so both modes paint a tree that was made in the
            // same way.
            ASSERT_EQ(S_OK, Util::Fq::SetCurrentMode(mode));
            Paint();
            // Covering takes away what paints beneath the cover: the root and the sibling added
            // before it. The cover's own child and the sibling added after it lie on top and have
            // to be painted in every row.
            bool culled = mode == 1 && c.covers;
            EXPECT_EQ(!culled, Painted("root"));
            EXPECT_EQ(!culled, Painted("before"));
            EXPECT_EQ(mode == 2, Painted("hidden"));
            EXPECT_TRUE(Painted("cover"));
            EXPECT_TRUE(Painted("inside"));
            EXPECT_TRUE(Painted("after"));
            // The notice goes to exactly the frames that paint (the edit mode takes it away).
            if (mode == 1) {
                // Compares names and order together, so a notice to a culled frame fails here just
                // as a missing one does.
                EXPECT_EQ(FramesThatSaw(m_log, FQMSG_PAINT), FramesThatSaw(m_log, FQMSG_PREPAINT));
            }
            // Back to the normal mode before the next round closes this window and builds another
            // tree.
            Util::Fq::SetCurrentMode(1);
        }
    }
}

TEST_F(PaintTest, AlphaZeroChildAndChildWindowsAreLeftOutWithTheirSubtrees)
{
    HookPaint(Root(), "root", &m_log, kWhite);
    IFqFrame *faded = Add(Root(), {10, 10, 50, 50}, "faded", kRed);
    Add(faded, {5, 5, 20, 20}, "fadedChild", kRed);
    // Alpha 0 removes the frame and what is in it: fadedChild has full alpha itself and must still
    // be left out.
    faded->put_alpha(0);

    // A window element placed in the tree as a child. The root's paint must pass over it and over
    // insideWin, an ordinary frame below it.
    IFqPopupWin *childWin = NewPaintTestWin(nullptr, {50, 10, 90, 50});
    ASSERT_TRUE(childWin);
    HookPaint(childWin, "childWin", &m_log, kBlue);
    Root()->InsertChild(childWin, nullptr);
    // Handed to the fixture for release, and before insideWin is added, so that Close detaches
    // insideWin first.
    m_frames.push_back(childWin);
    Add(childWin, {5, 5, 20, 20}, "insideWin", kBlue);
    // Comes after both skipped subtrees and shows that the walk goes on behind them.
    Add(Root(), {0, 60, 20, 80}, "plain", kGreen);
    AddProbe();
    Paint();

    EXPECT_EQ((std::vector<std::string>{"root", "plain"}), FramesThatSaw(m_log, FQMSG_ERASEBACKGROUND));
    EXPECT_EQ((std::vector<std::string>{"root", "plain"}), FramesThatSaw(m_log, FQMSG_PREPAINT));
    // Spots inside fadedChild and, below, inside insideWin: both show the root's white, so neither
    // subtree left anything on the canvas.
    EXPECT_EQ(0xFFFFFFu, m_pixels.At(20, 20) & 0xFFFFFF);
    EXPECT_EQ(0xFFFFFFu, m_pixels.At(60, 20) & 0xFFFFFF);
}

TEST_F(PaintTest, PrePaintReachesEveryFrameBeforeAnyPaints)
{
    HookPaint(Root(), "root", &m_log, kWhite);
    IFqFrame *a = Add(Root(), {10, 10, 50, 40}, "a", kRed);
    Add(a, {5, 5, 15, 15}, "b", kBlue);
    Add(a, {-5, -5, 15, 15}, "clipped", kBlue); // sticks out of its parent
    Add(Root(), {60, 10, 90, 70}, "c", kGreen);
    Paint();

    ASSERT_FALSE(m_log.empty());
    // The log's size stands for no paint seen yet. The first entry that is not a notice replaces
    // it once, while lastNotice moves on with every notice.
    size_t firstPaint = m_log.size(), lastNotice = 0;
    for (size_t i = 0; i < m_log.size(); ++i) {
        if (m_log[i].id == FQMSG_PREPAINT)
            lastNotice = i;
        else if (firstPaint == m_log.size())
            firstPaint = i;
    }
    EXPECT_LT(lastNotice, firstPaint);
    EXPECT_EQ((std::vector<std::string>{"root", "a", "b", "clipped", "c"}), FramesThatSaw(m_log, FQMSG_PREPAINT));
    // The notice carries the visible rectangle: the part of the frame inside its parent.
    for (const PaintSeen &s : m_log)
        if (s.id == FQMSG_PREPAINT && s.frame == "clipped") {
            // The frame starts at -5,-5 inside a, which is 5,5 in the window, and a begins at
            // 10,10. What remains is 10,10 to 25,25.
            EXPECT_EQ(10, s.rect.left);
            EXPECT_EQ(10, s.rect.top);
            EXPECT_EQ(25, s.rect.right);
            EXPECT_EQ(25, s.rect.bottom);
        }
}

TEST_F(PaintTest, FrameBackgroundsPaintThroughTheEraseStep)
{
    // The draw objects count how often they are drawn. Neither frame has a paint colour here, so
    // every coloured pixel comes from a background.
    int rootDraws = 0, childDraws = 0;
    IFqDraw *white = NewSolidDraw(kWhite, &rootDraws);
    IFqDraw *red = NewSolidDraw(kRed, &childDraws);
    Root()->put_background(white);
    IFqFrame *child = Add(Root(), {20, 20, 40, 40}, "child");
    child->put_background(red);
    child->put_alpha(128);
    // The frames keep the draw objects from here on, and the counters stay readable because they
    // are locals of the test.
    white->Release();
    red->Release();
    AddProbe();
    Paint();

    // Exactly one draw each, also for the translucent child, which goes through a canvas of its
    // own.
    EXPECT_EQ(1, rootDraws);
    EXPECT_EQ(1, childDraws);
    ASSERT_EQ(kW, m_pixels.width);
    EXPECT_EQ(0xFFFFFFu, m_pixels.At(5, 5) & 0xFFFFFF);
    DWORD p = m_pixels.At(30, 30);
    ExpectNear(255, R(p), "red");
    ExpectNear(127, G(p), "green");
}

class LayeredPaintTest : public PaintTest {
protected:
    // Takes the place of the base SetUp and does not call it; calling both would open two windows
    // and lose the first.
    void SetUp() override { Open(WS_EX_LAYERED); }
};

TEST_F(LayeredPaintTest, LayeredWindowGetsPerPixelAlpha)
{
    // The window style alone does not do it in this test: the element is told as well that it is
    // layered.
    m_root->put_layered(TRUE);
    HookPaint(Root(), "root", &m_log, 0); // the window itself stays transparent
    Add(Root(), {0, 0, 40, kH}, "opaque", kBlue);
    IFqFrame *half = Add(Root(), {60, 0, kW, kH}, "half", kRed);
    half->put_alpha(128);
    AddProbe();
    Paint();
    ASSERT_TRUE(Painted("opaque"));

    ASSERT_EQ(kW, m_pixels.width);
    ASSERT_EQ(kH, m_pixels.height);
    EXPECT_TRUE(m_pixels.filter & PX_FILTER_ALPHA);
    // Compared with its alpha byte, so the blue has to arrive fully opaque, while the gap between
    // 40 and 60, where no frame paints, has to stay at zero in all four bytes.
    EXPECT_EQ(kBlue, m_pixels.At(10, 10));
    EXPECT_EQ(0u, m_pixels.At(50, 10)) << "uncovered pixels stay fully transparent";
    // Red at alpha 128 over nothing. With premultiplied colour the stored red is 255 x 128 / 255 =
    // 128, the same as the alpha and not 255.
    DWORD p = m_pixels.At(80, 10);
    ExpectNear(128, A(p), "alpha");
    ExpectNear(128, R(p), "premultiplied red");
    EXPECT_EQ(0, G(p));

    // The content reached the screen through UpdateLayeredWindow.
    PumpMessages();
    CanvasPixels screen = ReadWindow(m_hwnd, true);
    EXPECT_EQ(0x0000FFu, screen.At(10, 10) & 0xFFFFFF);
}

} // namespace

namespace {

// The whole road: a window element's native window, its receiver and route, and the window painting.
TEST(WindowElementPaint, WmPaintOfAWindowElementPaintsItsFramesUnlessNotOwnerDrawn)
{
    IFqWin *win = nullptr;
    ASSERT_EQ(S_OK, Util::Fq::CreateObject(IID_IFqWin, IID_IFqWin, reinterpret_cast<void **>(&win)));
    ASSERT_TRUE(win);
    // At the screen origin: the window element's window rectangle is its frame rectangle, which for a
    // top-level window is its screen position.
    ASSERT_EQ(S_OK, win->CreateWin(nullptr, WS_POPUP | WS_VISIBLE, WS_EX_TOOLWINDOW | WS_EX_TOPMOST, L"paint", 0, 0,
                                   kW, kH, nullptr, nullptr));
    HWND hwnd = nullptr;
    win->GetHwnd(&hwnd);
    ASSERT_TRUE(IsWindow(hwnd));
    win->UpdateWindowRect(); // a new top-level window element may not have its window rectangle yet

    std::vector<PaintSeen> log;
    HookPaint(win, "win", &log, kWhite);
    IFqFrame *child = NewPaintFrame(win, {10, 10, 50, 40}, "child", &log, kRed);
    // Added after the child for the same reason as in the fixture: it has to paint last to read
    // the finished canvas.
    IFqFrame *probe = NewPaintFrame(win, {kW - 1, kH - 1, kW, kH}, "", nullptr);
    std::vector<PaintSeen> probeLog;
    CanvasPixels pixels;
    HookPaint(probe, "probe", &probeLog, 0, &pixels);
    // Lets the paints from creating and showing the window pass before the log is cleared and the
    // measured paint starts.
    PumpMessages();

    log.clear();
    PaintNow(hwnd);
    EXPECT_EQ((std::vector<std::string>{"win", "child"}), FramesThatSaw(log, FQMSG_ERASEBACKGROUND));
    ASSERT_EQ(kW, pixels.width);
    EXPECT_EQ(0xFFFFFFu, pixels.At(5, 5) & 0xFFFFFF);
    EXPECT_EQ(0xFF0000u, pixels.At(20, 20) & 0xFFFFFF);

    // Changed on the live window: the next WM_PAINT must already go to the native paint, without
    // the window being created again.
    win->put_ownerDraw(FALSE);
    log.clear();
    PaintNow(hwnd);
    EXPECT_TRUE(log.empty()) << "the native default paint runs instead";

    DestroyWindow(hwnd);
    PumpMessages();
    // This test has no fixture, so it cleans up itself, in the same order: window first, then the
    // frames below the element, then the element.
    for (IFqFrame *f : {probe, child}) {
        f->Detach();
        f->Release();
    }
    win->Detach();
    win->Release();
}

// Runs an action when its frame hears the pre-paint notice, once.
class NoticeAction : public TestDispatchObject<IFqMsgHook, &IID_IFqMsgHook> {
public:
    explicit NoticeAction(std::function<void()> action) : m_action(std::move(action)) {}
    // Does nothing before the frame's own handling; the action belongs to the handling step below.
    STDMETHOD(PreviewHookedMsg)(IFqFrame *, tagBaseArg *, BOOL *, LRESULT *, BOOL *, BOOL *) override { return S_OK; }
    STDMETHOD(HandleHookedMsg)(IFqFrame *, tagBaseArg *record, BOOL *, LRESULT *, BOOL *, BOOL *) override
    {
        if (record->dwMsgId == FQMSG_PREPAINT && m_action) {
            // Taken out and cleared before it runs. The action may change the tree and cause more
            // notices to this frame, and it must not start again from within itself. The explicit
            // null is needed because a moved-from std::function has no defined content.
            std::function<void()> action = std::move(m_action);
            m_action = nullptr;
            action();
        }
        return S_OK;
    }

private:
    std::function<void()> m_action;
};

void OnNotice(IFqFrame *frame, std::function<void()> action)
{
    atl::CComPtr<IFqMsgHookSupporter> hooks;
    hooks.QueryFrom(frame);
    ASSERT_TRUE(hooks);
    // Created with one reference held here. The hook list keeps its own, so this one is released
    // after the hook is added.
    NoticeAction *hook = new NoticeAction(std::move(action));
    hooks->AddMsgHook(hook);
    hook->Release();
}

// The notices' handlers may change the tree or the area to paint: the paint shows the tree as it is
// after them. Without a change the tree is walked once for both.
TEST_F(PaintTest, APaintAfterNoticeHandlersShowsWhatTheyChanged)
{
    // left contains a and right contains c, while b, from 40 to 60, touches neither. b is still
    // expected to paint in the row that invalidates right during a paint of left, as it lies in
    // the rectangle 0,0 to 95,35 that encloses both.
    const RECT whole = {0, 0, kW, kH}, left = {0, 0, 35, 35}, right = {65, 5, 95, 35};
    // The actions capture f by reference and read it when they run, so they act on the frames of
    // the current row although the table is built before any frame exists.
    struct Frames {
        IFqFrame *a, *b, *c, *hidden;
    } f = {};
    struct Case {
        const char *what;
        RECT area; // invalidated before the paint
        // Runs while notices are still going out. A frame added here goes through Add, so Close
        // releases it, and a frame removed from the tree stays alive through the fixture's
        // reference.
        std::function<void()> action; // run on the first frame's notice
        std::vector<std::string> painted;
        // How often the tree is gone through: once if what was collected for the notices still
        // holds for the paint, twice if a handler changed the tree or widened the area.
        // Invalidating a part of the area already being painted asks for nothing new and stays at
        // one.
        unsigned long walks;
        std::vector<std::pair<POINT, DWORD>> pixels;
    } cases[] = {
        {"nothing changes", whole, nullptr, {"root", "a", "b", "c"}, 1, {{{50, 20}, 0x0000FF}}},
        {"a frame is added",
         whole,
         [this] { Add(Root(), {10, 50, 30, 70}, "late", kGreen); },
         {"root", "a", "b", "c", "late"},
         2,
         {{{20, 60}, 0x00FF00}}},
        {"a later sibling is removed",
         whole,
         [this, &f] { Root()->RemoveChild(f.b); },
         {"root", "a", "c"},
         2,
         {{{50, 20}, 0xFFFFFF}}},
        {"a later sibling is hidden",
         whole,
         [&f] { f.b->put_hidden(TRUE); },
         {"root", "a", "c"},
         2,
         {{{50, 20}, 0xFFFFFF}}},
        {"a hidden frame is shown",
         whole,
         [&f] { f.hidden->put_hidden(FALSE); },
         {"root", "a", "b", "c", "hidden"},
         2,
         {{{50, 60}, 0xFF0000}}},
        {"a frame moves",
         whole,
         [&f] { f.c->put_rect({70, 40, 90, 70}); },
         {"root", "a", "b", "c"},
         2,
         {{{80, 20}, 0xFFFFFF}, {{80, 60}, 0x00FF00}}},
        {"an area outside the one to paint is invalidated",
         left,
         [this, &right] { InvalidateRect(m_hwnd, &right, FALSE); },
         {"root", "a", "b", "c"},
         2,
         {{{80, 20}, 0x00FF00}}},
        {"an area inside the one to paint is invalidated",
         whole,
         [this, &left] { InvalidateRect(m_hwnd, &left, FALSE); },
         {"root", "a", "b", "c"},
         1,
         {{{20, 20}, 0xFF0000}}},
    };
    for (const Case &c : cases) {
        Close();
        Open(0);
        HookPaint(Root(), "root", &m_log, kWhite);
        f.a = Add(Root(), {10, 10, 30, 30}, "a", kRed);
        f.b = Add(Root(), {40, 10, 60, 30}, "b", kBlue);
        f.c = Add(Root(), {70, 10, 90, 30}, "c", kGreen);
        f.hidden = Add(Root(), {40, 50, 60, 70}, "hidden", kRed);
        f.hidden->put_hidden(TRUE);
        // Set on a, the first child, so its notice comes before those of b, c and hidden, and the
        // action changes frames the notices have not reached yet.
        if (c.action)
            OnNotice(f.a, c.action);
        PumpMessages();
        m_log.clear();

        // The counter runs on over all paints, so the difference across this one paint is what
        // counts.
        const unsigned long walks = CFqWinPainter::CollectionCount();
        InvalidateRect(m_hwnd, &c.area, FALSE);
        UpdateWindow(m_hwnd);
        EXPECT_EQ(c.walks, CFqWinPainter::CollectionCount() - walks) << c.what;
        EXPECT_EQ(c.painted, FramesThatSaw(m_log, FQMSG_PAINT)) << c.what;
        CanvasPixels window = ReadWindow(m_hwnd);
        for (const auto &pixel : c.pixels)
            EXPECT_EQ(pixel.second, window.At(pixel.first.x, pixel.first.y) & 0xFFFFFF)
                << c.what << " at (" << pixel.first.x << "," << pixel.first.y << ")";
    }
}

} // namespace

namespace {

// What a frame does in its first paint, leaving the pass in the middle.
enum class MidPass { kFault, kLeavesTree, kRootLeaves, kWindowGoes };

class MidPassHook : public TestDispatchObject<IFqMsgHook, &IID_IFqMsgHook> {
public:
    // Keeps the root and the window handle as plain pointers without references; the fixture holds
    // both for as long as the hook can be called.
    MidPassHook(MidPass what, IFqFrame *root, HWND hwnd) : m_what(what), m_root(root), m_hwnd(hwnd) {}
    STDMETHOD(PreviewHookedMsg)(IFqFrame *, tagBaseArg *, BOOL *, LRESULT *, BOOL *, BOOL *) override { return S_OK; }
    STDMETHOD(HandleHookedMsg)(IFqFrame *target, tagBaseArg *record, BOOL *, LRESULT *, BOOL *, BOOL *) override
    {
        if (record->dwMsgId != FQMSG_PAINT || m_done)
            return S_OK;
        // Set before the action and not after it: the fault never comes back to this method, and
        // the other actions may cause further messages to the same frame.
        m_done = true;
        switch (m_what) {
        case MidPass::kFault: {
            // Both the pointer and what it points to are volatile, so the compiler cannot drop the
            // write to null or reason it away.
            volatile int *volatile nowhere = nullptr;
            *nowhere = 1; // the system's dispatch of WM_PAINT swallows it: no destructor of the pass runs
            break;
        }
        case MidPass::kLeavesTree:
            // The frame leaves while its own paint message is still being handled, so the painter
            // comes back to a frame that is no longer in the tree.
            target->Detach();
            break;
        case MidPass::kRootLeaves:
            m_root->Detach();
            break;
        case MidPass::kWindowGoes:
            // The same order as in Close: root off first, then the window, here from within the
            // window's own WM_PAINT.
            SetPaintRoot(m_hwnd, nullptr);
            DestroyWindow(m_hwnd);
            break;
        }
        return S_OK;
    }

private:
    MidPass m_what;
    IFqFrame *m_root; // borrowed from the fixture
    HWND m_hwnd;
    bool m_done = false;
};

// A pass left in the middle (its frame or window gone, or a fault swallowed by the dispatch, which
// runs no destructor of the pass) leaves the painting of the thread whole: the next window paints,
// within a bounded wait, every frame in its place.
TEST_F(PaintTest, APassLeftInTheMiddleLeavesTheNextPaintWhole)
{
    const struct {
        const char *what;
        MidPass action;
    } cases[] = {
        {"a fault swallowed by the dispatch", MidPass::kFault},
        {"the frame leaves the tree", MidPass::kLeavesTree},
        {"the root leaves", MidPass::kRootLeaves},
        {"the window is destroyed", MidPass::kWindowGoes},
    };
    CHangWatchdog watchdog;
    for (const auto &c : cases) {
        // Armed anew for every row and disarmed after the last, so the time limit covers the
        // broken paint, the closing, and the paint of the window that follows.
        watchdog.Arm(c.what, 10000);
        HookPaint(Root(), "root", &m_log, kWhite);
        IFqFrame *a = Add(Root(), {10, 10, 50, 40}, "a", kRed);
        Add(Root(), {60, 10, 90, 70}, "c", kGreen);
        // Hooked to a, which paints before c, so when the pass breaks off there is still a frame
        // waiting for its turn.
        MidPassHook *hook = new MidPassHook(c.action, Root(), m_hwnd);
        atl::CComQIPtr<IFqMsgHookSupporter>(a)->AddMsgHook(hook);
        hook->Release();
        Paint();
        PumpMessages();
        Close();

        // A new window on the same thread: anything the broken pass left in the thread's painting
        // state would show in this paint.
        Open(0);
        HookPaint(Root(), "root", &m_log, kWhite);
        Add(Root(), {10, 10, 50, 40}, "a", kRed);
        Add(Root(), {60, 10, 90, 70}, "c", kGreen);
        Paint();
        // One spot in a, one in c and one in the gap between them, so a frame that is missing and
        // a frame painted in the wrong place would both be seen.
        CanvasPixels window = ReadWindow(m_hwnd);
        EXPECT_EQ(0xFF0000u, window.At(20, 20) & 0xFFFFFF) << c.what;
        EXPECT_EQ(0x00FF00u, window.At(70, 60) & 0xFFFFFF) << c.what;
        EXPECT_EQ(0xFFFFFFu, window.At(55, 5) & 0xFFFFFF) << c.what;
        // Text draws outside a pass find no pass's device context left behind.
        EXPECT_EQ(nullptr, Util::Fq::GetSharedFontDC()) << c.what;
        Close();
        // Leaves an open window behind, as SetUp does, since the next row begins by hooking its
        // root.
        Open(0);
    }
    watchdog.Disarm();
}

} // namespace
