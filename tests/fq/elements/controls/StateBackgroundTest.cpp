// State backgrounds painted through the control's state blend: the background chosen per state, the
// cross-fade stepped on a driven clock and read back as pixels, freezing, colorizing both blended
// draws, and the focus outline drawn only while the control has the keyboard focus.
#include <gtest/gtest.h>

#include <cstdlib>

#include "ControlTestSupport.h"
#include "TestCanvas.h"
#include "draw/CFqCoBlendDraw.h"
#include "fq/FqFrameApi.h"
#include "fq/FqFrameMsg.h"
#include "fq/FqObjectApi.h"
#include "mirrane/JvTimer.h"

namespace {

// All four are ARGB with full alpha, so a pixel read back can be compared with them directly.
const DWORD kRed = 0xFFFF0000u;
const DWORD kBlue = 0xFF0000FFu;
const DWORD kGreen = 0xFF00FF00u;
const DWORD kWhite = 0xFFFFFFFFu;
const int kWidth = 100, kHeight = 30;

// Gives null if the brush cannot be created; SetUp asserts on its three brushes for that reason.
CComPtr<IFqDraw> SolidBrush(DWORD argb)
{
    CComPtr<IFqBrush> brush;
    Util::Fq::CreateObject(IID_IFqBrush, brush);
    CComPtr<IFqDraw> draw;
    if (brush) {
        brush->put_clrFrom(argb);
        draw.QueryFrom(brush);
    }
    return draw;
}

// One colour channel of a premultiplied opaque pixel.
int Channel(DWORD pixel, int shift) { return static_cast<int>((pixel >> shift) & 0xFF); }

// One control in a window with a red normal, a blue highlight and a green pushed background, so a
// pixel's colour tells which background was painted and, during a fade, how far it has come.
class StateBackground : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Counted before the window and control exist, so that timers already running elsewhere do
        // not disturb the comparisons.
        idleTimers = JvTimer::GetTimerCount();
        window = NewTestWindow();
        control = NewControl({0, 0, kWidth, kHeight});
        ASSERT_TRUE(window && control);
        window->InsertChild(control, nullptr);
        impl = ControlImpl(control);
        normal = SolidBrush(kRed);
        highlight = SolidBrush(kBlue);
        pushed = SolidBrush(kGreen);
        ASSERT_TRUE(normal && highlight && pushed);
        control->put_normalBackground(normal);
        control->put_highlightBackground(highlight);
        control->put_pushedBackground(pushed);
        blend = impl->StateBlend().GetBlend();
        ASSERT_NE(nullptr, blend);
        EXPECT_EQ(idleTimers, JvTimer::GetTimerCount()) << "a control arms no timer before its first fade";
    }
    void TearDown() override
    {
        control->Uninit();
        control->Release();
        window->Uninit();
        window->Release();
    }
    // Reaches behind the interface for the tick, the opacity and StepAt. The cast holds only while
    // the control's blend is a CFqCoBlendDraw.
    CFqBlendDraw &Fade() { return static_cast<CFqCoBlendDraw *>(blend)->GetImpl(); }
    // The blend painted over white, as the control's background paints it.
    DWORD Painted()
    {
        // Each call paints a new canvas, so nothing from an earlier state remains. White lies
        // underneath and would show through if the blend left the pixel partly transparent.
        TestCanvas canvas(4, 4);
        RECT all = {0, 0, 4, 4};
        CComPtr<IFqDraw> white = SolidBrush(kWhite);
        white->Draw(reinterpret_cast<UINT_PTR>(canvas.Handle()), &all);
        CComPtr<IFqDraw> asDraw;
        asDraw.QueryFrom(blend);
        asDraw->Draw(reinterpret_cast<UINT_PTR>(canvas.Handle()), &all);
        return canvas.At(2, 2);
    }
    CComPtr<IFqDraw> Foreground()
    {
        CComPtr<IFqDraw> draw;
        blend->get_foreground(&draw);
        return draw;
    }

    IFqWin *window = nullptr;
    IFqControl *control = nullptr;
    CFqControl *impl = nullptr;
    IFqBlendDraw *blend = nullptr; // borrowed from the control
    CComPtr<IFqDraw> normal, highlight, pushed;
    int idleTimers = 0;
};

} // namespace

TEST_F(StateBackground, EachStateShowsItsBackground)
{
    CComPtr<IFqDraw> defaultHighlight = SolidBrush(0xFF808080u);
    // Backgrounds are looked up by the low six bits of the state, and 0x21 is the highlight bit
    // together with 0x20. Plain highlight, key 1, keeps its blue brush.
    control->SetStateDraw(0x21, defaultHighlight, 0); // its own key only
    struct Case {
        int state;
        IFqDraw *shown;
        DWORD pixel;
        const char *what;
    } const cases[] = {
        {0, normal, kRed, "normal"},
        {1, highlight, kBlue, "highlight"},
        {2, pushed, kGreen, "pushed"},
        {0x201, highlight, kBlue, "highlight while focused: 0x201 & 0x3F = 1"},
        {0x221, defaultHighlight, 0xFF808080u, "highlight while default: 0x221 & 0x3F = 0x21"},
        {0x220, normal, kRed, "default and focused, no visual bit: the normal one"},
    };
    for (const Case &c : cases) {
        // The mask -1 replaces every state bit, so a row does not inherit bits from the one
        // before. The other tests pass 15 and touch the low four bits only.
        control->ModifyState(c.state, -1, FALSE);
        EXPECT_EQ(c.shown, impl->GetCurrentStateDraw()) << c.what;
        EXPECT_EQ(c.shown, Foreground().p) << c.what;
        EXPECT_EQ(c.pixel, Painted()) << c.what << ": shown at once without a fade";
    }
}

TEST_F(StateBackground, TheNewBackgroundFadesInOverTheOldOne)
{
    control->put_animate(TRUE);
    ASSERT_EQ(kRed, Painted());
    control->ModifyState(1, 15, TRUE);
    EXPECT_EQ(idleTimers + 1, JvTimer::GetTimerCount()) << "the fade runs on its timer";
    CFqBlendDraw &fade = Fade();
    DWORD fadeTime = 0;
    blend->get_time(&fadeTime);
    EXPECT_EQ(200u, fadeTime);
    // Steps are counted from the tick the fade itself recorded, so the result does not depend on
    // how long the test has been running.
    const DWORD start = fade.GetLastTick();
    EXPECT_EQ(0, static_cast<int>(fade.GetCurrentAlpha())) << "the old background still shows";
    EXPECT_EQ(kRed, Painted());

    // 200 ms in 50 ms timer steps: the first turns the fade round, then it rises and rests on full.
    struct Step {
        // The values fit a rise of 255 * 50 / 200 = 63 per step, cut to a whole number: 0, 63,
        // 126. A further 63 would give 189, but at 200 ms the time is used up and the opacity goes
        // straight to 255.
        DWORD at;
        int alpha;
    } const steps[] = {{50, 0}, {100, 63}, {150, 126}, {200, 255}};
    int lastBlue = 0;
    for (const Step &s : steps) {
        fade.StepAt(start + s.at);
        EXPECT_EQ(s.alpha, static_cast<int>(fade.GetCurrentAlpha())) << s.at << " ms";
        const DWORD pixel = Painted();
        // Shift 0 is blue and shift 16 is red. Both brushes are opaque, so at opacity 126 blue is
        // near 126 and red near 255 - 126 = 129; the tolerance of 1 absorbs rounding.
        EXPECT_NEAR(s.alpha, Channel(pixel, 0), 1) << std::hex << pixel << ": blue rises with the opacity";
        EXPECT_NEAR(255 - s.alpha, Channel(pixel, 16), 1) << std::hex << pixel << ": red falls";
        EXPECT_GE(Channel(pixel, 0), lastBlue);
        lastBlue = Channel(pixel, 0);
    }
    EXPECT_EQ(kBlue, Painted());
    // Well past the end: the opacity must neither fall again nor start over.
    fade.StepAt(start + 400);
    EXPECT_EQ(255, static_cast<int>(fade.GetCurrentAlpha())) << "one fade, then it rests";

    // The same state again: nothing restarts.
    control->ModifyState(1, 15, TRUE);
    EXPECT_EQ(255, static_cast<int>(fade.GetCurrentAlpha()));

    // A change in the middle of a fade starts the next one from the background shown now.
    control->ModifyState(2, 15, TRUE);
    // The highlight is fully shown by now, so it becomes the layer underneath and the pushed
    // background enters above it at opacity 0.
    CComPtr<IFqDraw> under;
    blend->get_background(&under);
    EXPECT_EQ(highlight.p, under.p);
    EXPECT_EQ(pushed.p, Foreground().p);
    EXPECT_EQ(0, static_cast<int>(Fade().GetCurrentAlpha()));
}

TEST_F(StateBackground, WithoutAnimateAFadeRequestSwitchesAtOnce)
{
    // The last argument asks for a fade, but SetUp never turned animate on, and a fade needs both.
    control->ModifyState(1, 15, TRUE);
    EXPECT_EQ(255, static_cast<int>(Fade().GetCurrentAlpha()));
    EXPECT_EQ(kBlue, Painted());
}

TEST_F(StateBackground, FrozenTheBackgroundWaitsAndTheThawFadesToTheFinalState)
{
    control->put_animate(TRUE);
    impl->FreezeState();
    // Two changes while frozen: the first is overtaken by the second, so only the pushed
    // background may appear after the thaw.
    control->ModifyState(1, 15, TRUE);
    control->ModifyState(2, 15, TRUE);
    int state = 0;
    control->get_state(&state);
    EXPECT_EQ(2, state) << "the bits still move";
    EXPECT_EQ(normal.p, impl->GetCurrentStateDraw());
    EXPECT_EQ(kRed, Painted());

    impl->UnfreezeState();
    EXPECT_EQ(pushed.p, impl->GetCurrentStateDraw()) << "the state reached meanwhile";
    // One fade from red to green, the two ends of the frozen stretch. If each change had been
    // queued, the blue highlight would lie underneath here.
    CComPtr<IFqDraw> under;
    blend->get_background(&under);
    EXPECT_EQ(normal.p, under.p) << "faded from what was shown, the highlight never was";
    EXPECT_EQ(0, static_cast<int>(Fade().GetCurrentAlpha())) << "cross-faded with animate on";
}

TEST_F(StateBackground, ColorizeBackgroundSwitchesColorizingOnForBothDraws)
{
    // Switched without a fade, the blend still holds the normal background below the highlight.
    // These are the two draws checked after the paint; the pushed one is in neither place.
    control->ModifyState(1, 15, FALSE);
    control->put_colorizeBackground(TRUE);
    TestCanvas canvas(kWidth, kHeight);
    tagPaintArg arg;
    FqInitFrameMsg(&arg, FQMSG_ERASEBACKGROUND);
    arg.hCanvas = reinterpret_cast<HANDLE>(canvas.Handle());
    arg.rcPaint = {0, 0, kWidth, kHeight};
    BOOL handled = FALSE;
    LRESULT result = 0;
    Util::Fq::DispatchFrameMsg(control, FqBaseArg(&arg), &handled, &result, TRUE);
    for (IFqDraw *draw : {normal.p, highlight.p}) {
        // The flag starts at the opposite of the expected value here and in the check below, so a
        // getter that writes nothing cannot pass.
        BOOL colorize = FALSE;
        draw->get_colorize(&colorize);
        EXPECT_TRUE(colorize);
    }
    BOOL colorize = TRUE;
    pushed->get_colorize(&colorize);
    EXPECT_FALSE(colorize) << "a draw the blend does not hold is left alone";
}

namespace {

// The control's paint-over step into a white canvas of its size.
void PaintOver(IFqControl *control, TestCanvas &canvas)
{
    // The canvas is filled with white first, so any pixel that is no longer white was drawn by the
    // paint-over step.
    CComPtr<IFqDraw> white = SolidBrush(kWhite);
    RECT all = {0, 0, kWidth, kHeight};
    white->Draw(reinterpret_cast<UINT_PTR>(canvas.Handle()), &all);
    tagPaintArg arg;
    FqInitFrameMsg(&arg, FQMSG_PAINTOVER);
    arg.hCanvas = reinterpret_cast<HANDLE>(canvas.Handle());
    arg.rcPaint = all;
    BOOL handled = FALSE;
    LRESULT result = 0;
    Util::Fq::DispatchFrameMsg(control, FqBaseArg(&arg), &handled, &result, TRUE);
}

// The expected channel value is (55 * 128 + 255 * 127) / 255 = 154. With a tolerance of 2,
// channels from 152 to 156 pass, far from the 255 of untouched white.
bool IsOutlineGrey(DWORD pixel)
{
    // 0x373737 at half opacity over white.
    const int expected = (0x37 * 128 + 0xFF * 127) / 255;
    for (int shift : {0, 8, 16})
        if (std::abs(Channel(pixel, shift) - expected) > 2)
            return false;
    return true;
}

} // namespace

TEST_F(StateBackground, TheFocusOutlineIsDrawnOnlyWithTheKeyboardFocus)
{
    TestCanvas before(kWidth, kHeight);
    // Asked for too early, the request must not be kept either: the "unasked" canvas is painted
    // once the focus has arrived and would show it.
    impl->ShowFocusRect();
    PaintOver(control, before);
    EXPECT_EQ(kWhite, before.At(1, 1)) << "no focus: ShowFocusRect sets nothing and nothing is drawn";
    // Two neighbouring pixels are read because the outline is dotted: a single one might fall into
    // a gap and look clean although the outline was drawn.
    EXPECT_EQ(kWhite, before.At(2, 1));

    CComPtr<IFqWinFocus> focus;
    focus.QueryFrom(window);
    ASSERT_TRUE(focus);
    ASSERT_EQ(S_OK, focus->SetFocusFrame(control));
    TestCanvas unasked(kWidth, kHeight);
    PaintOver(control, unasked);
    EXPECT_EQ(kWhite, unasked.At(1, 1)) << "focused, but the outline was not asked for";
    EXPECT_EQ(kWhite, unasked.At(2, 1));

    impl->ShowFocusRect();
    TestCanvas canvas(kWidth, kHeight);
    PaintOver(control, canvas);
    // The outline of (1, 1, 99, 29), every other pixel, half transparent.
    int top = 0, left = 0;
    // Walks the top edge from x = 1 to 98. Each pixel must differ from its right neighbour, which
    // proves the strict alternation; the last comparison reaches x = 99, just outside the outline.
    for (int x = 1; x < kWidth - 1; ++x) {
        const bool grey = IsOutlineGrey(canvas.At(x, 1));
        EXPECT_TRUE(grey || canvas.At(x, 1) == kWhite) << x << ": " << std::hex << canvas.At(x, 1);
        EXPECT_NE(grey, IsOutlineGrey(canvas.At(x + 1, 1))) << x << ": dotted";
        top += grey ? 1 : 0;
    }
    for (int y = 1; y < kHeight - 1; ++y)
        left += IsOutlineGrey(canvas.At(1, y)) ? 1 : 0;
    // Every other pixel of 98 gives 49 along the top, and of 28 gives 14 down the left side. The
    // margin of 1 leaves open whether the dots begin on the corner pixel or next to it.
    EXPECT_NEAR((kWidth - 2) / 2, top, 1) << "top edge";
    EXPECT_NEAR((kHeight - 2) / 2, left, 1) << "left edge";
    EXPECT_EQ(kWhite, canvas.At(0, 0)) << "outside the outline";
    EXPECT_EQ(kWhite, canvas.At(kWidth - 1, kHeight - 1));
    EXPECT_EQ(kWhite, canvas.At(kWidth / 2, kHeight / 2)) << "not filled";
    // These two edges are only tested for presence; the coordinates show that the rectangle's
    // right and bottom, 99 and 29, are exclusive.
    int right = 0, bottom = 0;
    for (int y = 1; y < kHeight - 1; ++y)
        right += IsOutlineGrey(canvas.At(kWidth - 2, y)) ? 1 : 0;
    for (int x = 1; x < kWidth - 1; ++x)
        bottom += IsOutlineGrey(canvas.At(x, kHeight - 2)) ? 1 : 0;
    EXPECT_GT(right, 0) << "right edge at x = 98";
    EXPECT_GT(bottom, 0) << "bottom edge at y = 28";

    // Losing the focus clears the request.
    focus->SetFocusFrame(nullptr);
    focus->SetFocusFrame(control);
    TestCanvas again(kWidth, kHeight);
    PaintOver(control, again);
    EXPECT_EQ(kWhite, again.At(1, 1));
    EXPECT_EQ(kWhite, again.At(2, 1));
    // Takes the focus off the control while it is still alive, before TearDown releases it and the
    // window.
    focus->SetFocusFrame(nullptr);
}
