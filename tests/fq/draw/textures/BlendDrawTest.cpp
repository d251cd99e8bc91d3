// The blend draw object and the animated-draw base: the fade steps, counted runs, the mix read back
// from canvases, measuring, attributes, the repaint rule and the real timer.
#include <gtest/gtest.h>

#include "TextureTestSupport.h"
#include "draw/CFqCoBlendDraw.h"
#include "fq/FqObjectApi.h"
#include "PumpMessages.h"
#include "mirrane/JvTimer.h"

namespace {

// Hands back an empty pointer when the object cannot be created, which is why the step test
// asserts on the result before using it. The object starts with no draw objects and time 0, so
// nothing animates until a test calls put_time with a nonzero value.
CComPtr<IFqBlendDraw> NewBlend()
{
    CComPtr<IFqBlendDraw> blend;
    Util::Fq::CreateObject(IID_IFqBlendDraw, blend);
    return blend;
}

// Reaches the implementation behind the interface, where the tests can step the fade by hand and
// read its alpha, last tick and repaint target. The static_cast is unchecked, so pass only objects
// that really are CFqCoBlendDraw, as those from NewBlend are. The reference lives no longer than
// the object.
CFqBlendDraw &Impl(IFqBlendDraw *blend) { return static_cast<CFqCoBlendDraw *>(blend)->GetImpl(); }

// One fade scenario. The offsets count from the start of the run, not from the previous step, and
// each needs an entry at the same index in alphas, because the test indexes both vectors with one
// counter. A playCount of -1 or 0 runs without end.
struct StepCase {
    const char *name;
    BYTE alpha;
    double playCount;
    DWORD time;
    std::vector<DWORD> offsets; // step times after Play, milliseconds
    std::vector<int> alphas;    // current alpha after each step
    bool finished;              // the counted run ended (timer paused)
};

class BlendSteps : public ::testing::TestWithParam<StepCase> {};

// Feeds tick times straight into StepAt, so the expected values do not depend on how fast the
// machine is. Each applied step moves the alpha by 255 * elapsed / time and drops the fraction: at
// 200 ms a 50 ms step adds 63.75, which gives 63, then 126 rather than 127.
TEST_P(BlendSteps, OpacityFollowsTheSteps)
{
    const StepCase &c = GetParam();
    CComPtr<IFqBlendDraw> blend = NewBlend();
    ASSERT_TRUE(blend);
    // The count and the alpha go in before the time, because setting the time starts the run and
    // the run has to begin from these values.
    blend->put_playCount(c.playCount);
    blend->put_alpha(c.alpha);
    blend->put_time(c.time); // plays
    CFqBlendDraw &impl = Impl(blend);
    // Read after put_time, since starting the run sets the tick that the first step is measured
    // from.
    const DWORD start = impl.GetLastTick();
    for (size_t i = 0; i < c.offsets.size(); ++i) {
        impl.StepAt(start + c.offsets[i]);
        EXPECT_EQ(c.alphas[i], static_cast<int>(impl.GetCurrentAlpha())) << c.name << ", step " << i;
    }
    double played = 0;
    blend->GetPlayedCount(&played);
    // Endless runs have no count to reach, so the played count is checked only for the cases that
    // end.
    if (c.finished) {
        EXPECT_GE(played, c.playCount) << c.name;
    }
    blend->Stop();
}

// A finished run does not stop where the arithmetic leaves it: an odd count rests on 255 - alpha
// and an even one on alpha, so two fades end on 255 although the last step alone would give 254.
// In the slow fade a gap of exactly 100 ms is still skipped and 101 ms is applied; skipped ticks
// do not move the last tick, so the step covers all 101 ms: 255 - 12.9 gives 242. Tests are named
// by index because gtest names cannot hold the spaces in the case names.
INSTANTIATE_TEST_SUITE_P(
    Fades, BlendSteps,
    ::testing::Values(
        // The state cross-fade: from 0 it turns at once and rests at 255 - 0 after one fade.
        StepCase{"cross-fade of a state change", 0, 1, 200, {50, 100, 150, 200}, {0, 63, 126, 255}, true},
        // time / 20 = 100 ms: a tick 50 ms later changes nothing.
        StepCase{"slow fades skip close ticks", 255, -1, 2000, {50, 100, 101, 150, 202}, {255, 255, 242, 242, 229}, false},
        StepCase{"two fades rest where they began", 255, 2, 100, {50, 100, 150, 200}, {127, 0, 127, 255}, true},
        StepCase{"three fades rest on the opposite", 255, 3, 100, {50, 100, 150, 200, 250, 300}, {127, 0, 127, 254, 255, 0}, true},
        StepCase{"endless with playCount 0", 255, 0, 100, {100, 200, 300, 400}, {0, 255, 0, 255}, false},
        StepCase{"time 0 never changes", 200, -1, 0, {100, 5000}, {200, 200}, false}),
    [](const ::testing::TestParamInfo<StepCase> &info) { return "Case" + std::to_string(info.index); });

// Play alone resumes with the old played count, while Stop clears both the count and the alpha. A
// caller that wants to run a finished fade again therefore has to call Stop first.
TEST(Blend, StopResetsAndAFinishedRunEndsAgainAtOnce)
{
    CComPtr<IFqBlendDraw> blend = NewBlend();
    blend->put_playCount(1);
    blend->put_alpha(0);
    blend->put_time(100);
    CFqBlendDraw &impl = Impl(blend);
    impl.StepAt(impl.GetLastTick() + 120);
    EXPECT_EQ(255, static_cast<int>(impl.GetCurrentAlpha())) << "one fade done: resting on 255 - alpha";

    blend->Play(); // without Stop: played is still at the count
    // Ten milliseconds is above the skip limit of 100 / 20 = 5, so the step is applied, yet it is
    // only a tenth of a fade and could not complete a run counted from zero.
    impl.StepAt(impl.GetLastTick() + 10);
    impl.StepAt(impl.GetLastTick() + 10);
    EXPECT_EQ(255, static_cast<int>(impl.GetCurrentAlpha())) << "the first applied step ends the run again";

    blend->Stop();
    double played = -1;
    blend->GetPlayedCount(&played);
    EXPECT_EQ(0.0, played);
    EXPECT_EQ(0, static_cast<int>(impl.GetCurrentAlpha())) << "Stop goes back to alpha";
}

// Pins the defaults: playCount -1, alpha 255 and time 0. The variables are preset to other values,
// so a getter that returned without writing would be noticed. The count is a double and keeps
// fractions such as 2.5.
TEST(Blend, AnimatedBaseProperties)
{
    CComPtr<IFqBlendDraw> blend = NewBlend();
    double count = 0;
    ASSERT_EQ(S_OK, blend->get_playCount(&count));
    EXPECT_EQ(-1.0, count);
    blend->put_playCount(2.5);
    blend->get_playCount(&count);
    EXPECT_EQ(2.5, count);
    BOOL play = 7;
    EXPECT_EQ(E_NOTIMPL, blend->get_play(&play));
    EXPECT_EQ(7, play) << "left untouched";
    BYTE alpha = 0;
    blend->get_alpha(&alpha);
    EXPECT_EQ(255, alpha);
    DWORD time = 1;
    blend->get_time(&time);
    EXPECT_EQ(0u, time);
}

// Fills the canvas with opaque blue first, then draws the blend.
struct MixCase {
    const char *name;
    bool background;
    bool foreground;
    BYTE alpha;
    DWORD expected; // premultiplied 0xAARRGGBB, each channel within 2
};

class BlendMix : public ::testing::TestWithParam<MixCase> {};

// The foreground is weighted by alpha / 255 and the background by the rest; a missing side is
// replaced by what the canvas already holds. The pixel at (2, 2) lies inside the drawn rectangle
// and (0, 0) outside it.
TEST_P(BlendMix, CanvasShowsTheMix)
{
    const MixCase &c = GetParam();
    CComPtr<IFqBlendDraw> blend = NewBlend();
    if (c.background)
        blend->put_background(NewSolid(0xFF00FF00));
    if (c.foreground)
        blend->put_foreground(NewSolid(0xFFFF0000));
    blend->put_alpha(c.alpha);
    TestCanvas canvas(6, 6);
    RECT all = {0, 0, 6, 6};
    FillSolidRect(canvas.Handle(), 0xFF0000FF, &all);
    ASSERT_EQ(S_OK, blend->Draw(canvas.Handle(), RectArg(1, 1, 5, 5)));
    DWORD got = canvas.At(2, 2);
    // Compares the four bytes one at a time, alpha included, so that rounding in one channel
    // cannot hide behind another.
    for (int shift = 0; shift < 32; shift += 8) {
        int e = (c.expected >> shift) & 0xFF, g = (got >> shift) & 0xFF;
        EXPECT_NEAR(e, g, 2) << c.name << std::hex << ": got 0x" << got;
    }
    EXPECT_EQ(0xFF0000FFu, canvas.At(0, 0)) << c.name << ": outside the rectangle nothing changes";
}

// Worked values over opaque blue: the foreground alone at 128 gives red 128 (0x80) and leaves blue
// 127 (0x7F). The background alone at 200 gives green 255 - 200 = 55 (0x37) and keeps blue 200
// (0xC8).
INSTANTIATE_TEST_SUITE_P(
    Mixes, BlendMix,
    ::testing::Values(MixCase{"nothing to draw", false, false, 128, 0xFF0000FF},
                      MixCase{"foreground only at half opacity", false, true, 128, 0xFF80007F},
                      MixCase{"full opacity shows the foreground", true, true, 255, 0xFFFF0000},
                      MixCase{"zero opacity shows the background", true, true, 0, 0xFF00FF00},
                      MixCase{"without a foreground the mix fades toward the old content", true, false, 200, 0xFF0037C8}),
    [](const ::testing::TestParamInfo<MixCase> &info) { return "Case" + std::to_string(info.index); });

// Width and height are maximised separately: 100 x 20 and 60 x 40 measure as 100 x 40, a size that
// neither picture has. With neither side set the call still succeeds and writes zero.
TEST(Blend, MeasuresTheLargerOfBoth)
{
    CComPtr<IFqBlendDraw> blend = NewBlend();
    CComPtr<IFqCalcSizeSupporter> measure;
    ASSERT_EQ(S_OK, measure.QueryFrom(blend));
    SIZE size = {-1, -1};
    ASSERT_EQ(S_OK, measure->CalcSize(-1, -1, &size));
    EXPECT_EQ(0, size.cx) << "nothing to measure: 0 x 0";
    CComPtr<IFqTexture> wide = NewTexture(WriteBmp(L"wide.bmp", 100, 20, std::vector<DWORD>(2000, 0x808080)));
    CComPtr<IFqTexture> tall = NewTexture(WriteBmp(L"tall.bmp", 60, 40, std::vector<DWORD>(2400, 0x808080)));
    CComPtr<IFqDraw> back, fore;
    back.QueryFrom(wide);
    fore.QueryFrom(tall);
    blend->put_background(back);
    blend->put_foreground(fore);
    ASSERT_EQ(S_OK, measure->CalcSize(-1, -1, &size));
    EXPECT_EQ(100, size.cx);
    EXPECT_EQ(40, size.cy);
}

// The time attribute would start the timer, so "play" has to take effect after it for the object
// to end up stopped. A null node is answered with S_FALSE instead of an error.
TEST(Blend, AttributesFromMetadata)
{
    CComPtr<IFqDraw> solid = NewSolid(0xFFFF0000);
    CComPtr<IJvData> node = NewNode();
    node->PutDWORD(L"time", 300);
    node->PutInt(L"playCount", 4);
    node->PutBOOL(L"play", FALSE);
    node->PutInterface(L"foreground", IID_IFqDraw, solid);
    node->PutInt(L"alpha", 90);
    CComPtr<IFqBlendDraw> blend = NewBlend();
    EXPECT_EQ(S_FALSE, blend->ParseAttributes(nullptr));
    // The timer count is shared by all timers, so the tests compare it with an earlier reading
    // instead of expecting a fixed number.
    const int timers = JvTimer::GetTimerCount();
    ASSERT_EQ(S_OK, blend->ParseAttributes(node));
    EXPECT_EQ(timers, JvTimer::GetTimerCount()) << "\"play\" = 0 stopped what \"time\" started";
    DWORD time = 0;
    blend->get_time(&time);
    EXPECT_EQ(300u, time);
    double count = 0;
    blend->get_playCount(&count);
    EXPECT_EQ(4.0, count);
    BYTE alpha = 0;
    blend->get_alpha(&alpha);
    EXPECT_EQ(90, alpha);
    CComPtr<IFqDraw> fore;
    blend->get_foreground(&fore);
    EXPECT_TRUE(fore == solid);
}

// A step asks for a repaint only if the object was drawn into a window since its last request;
// that draw supplies both the window and the rectangle. This keeps a hidden or slow window from
// collecting requests.
TEST(Blend, RepaintsOnlyWhereAndWhenItWasPainted)
{
    CComPtr<IFqBlendDraw> blend = NewBlend();
    blend->put_foreground(NewSolid(0xFFFF0000));
    blend->put_time(100);
    CFqBlendDraw &impl = Impl(blend);
    WindowCanvas target;
    ASSERT_TRUE(target.hwnd);

    impl.StepAt(impl.GetLastTick() + 50);
    EXPECT_FALSE(impl.GetTargetWindow()) << "never painted into a window: nothing to repaint";

    // The shifted origin shows that the stored rectangle is in window coordinates: 110 - 10 = 100
    // and 120 - 20 = 100, up to 150 - 10 = 140 and 160 - 20 = 140.
    SetWindowOrg(target.canvas, 10, 20, nullptr);
    ASSERT_EQ(S_OK, blend->Draw(target.canvas, RectArg(110, 120, 150, 160)));
    ASSERT_EQ(S_OK, blend->Draw(target.canvas, RectArg(110, 120, 150, 160)));
    EXPECT_EQ(target.hwnd, impl.GetTargetWindow());
    const RECT &r = impl.GetTargetRect();
    EXPECT_EQ(100, r.left);
    EXPECT_EQ(100, r.top);
    EXPECT_EQ(140, r.right);
    EXPECT_EQ(140, r.bottom);

    // Empties the update region, so that whatever HasUpdate reports next was requested by the step
    // that follows.
    ValidateRect(target.hwnd, nullptr);
    impl.StepAt(impl.GetLastTick() + 50);
    EXPECT_TRUE(target.HasUpdate()) << "painted since the last request";
    RECT update = {};
    GetUpdateRect(target.hwnd, &update, FALSE);
    EXPECT_EQ(100, update.left);
    EXPECT_EQ(140, update.bottom);

    ValidateRect(target.hwnd, nullptr);
    impl.StepAt(impl.GetLastTick() + 50);
    EXPECT_FALSE(target.HasUpdate()) << "no paint since the last request: no new one";

    TestCanvas offscreen(50, 50);
    ASSERT_EQ(S_OK, blend->Draw(offscreen.Handle(), RectArg(0, 0, 10, 10)));
    EXPECT_EQ(target.hwnd, impl.GetTargetWindow()) << "a canvas without a window keeps the old target";
    EXPECT_EQ(100, impl.GetTargetRect().left);

    // The object keeps only a window handle, so a step after the window is gone has to notice that
    // and drop the target.
    DestroyWindow(target.hwnd);
    impl.StepAt(impl.GetLastTick() + 50);
    EXPECT_FALSE(impl.GetTargetWindow()) << "a destroyed window is forgotten";
    blend->Stop();
}

// The one fade here that is driven by timer messages from start to end. Starting adds a single
// timer, a second Play adds none, and the end of the run gives it back.
TEST(Blend, RealTimerRunsACountedFadeAndStops)
{
    CComPtr<IFqBlendDraw> blend = NewBlend();
    blend->put_playCount(1);
    blend->put_alpha(0);
    const int timers = JvTimer::GetTimerCount();
    blend->put_time(150);
    EXPECT_EQ(timers + 1, JvTimer::GetTimerCount()) << "one 50 ms interval";
    blend->Play();
    EXPECT_EQ(timers + 1, JvTimer::GetTimerCount()) << "playing again restarts the same timer";
    // Leaves as soon as the timer is gone; the limit of 40 rounds of 50 ms, about two seconds,
    // keeps a fade that never ends from hanging the test.
    for (int i = 0; i < 40 && JvTimer::GetTimerCount() > timers; ++i)
        PumpMessagesFor(50);
    EXPECT_EQ(timers, JvTimer::GetTimerCount()) << "the counted run paused its timer";
    EXPECT_EQ(255, static_cast<int>(Impl(blend).GetCurrentAlpha()));
}

// The last reference goes at the end of the inner scope while an endless fade is still running, so
// the destructor has to remove the timer itself. Messages are pumped afterwards to let a tick that
// was already queued arrive.
TEST(Blend, DestroyedWhilePlayingLeavesNoTimer)
{
    const int timers = JvTimer::GetTimerCount();
    {
        CComPtr<IFqBlendDraw> blend = NewBlend();
        blend->put_foreground(NewSolid(0xFFFF0000));
        blend->put_time(100);
        PumpMessagesFor(60);
    }
    EXPECT_EQ(timers, JvTimer::GetTimerCount());
    PumpMessagesFor(120); // a late tick must reach nothing
}

} // namespace
