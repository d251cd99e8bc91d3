// The slide and fade exports on frames of a window from markup, on a hand-ticked clock: positions and
// alpha per tick with pixels read back mid-fade and at the end, the visibility at the ends of a fade,
// restarting by key, the default time unit, the callback, stopping by frame identity, removal, and the
// map emptied through an invalid frame.
#include <gtest/gtest.h>

#include <string>

#include "fq/FqAnimationApi.h"
#include "AnimationTestSupport.h"
#include "../../controls/basic/ControlsTestSupport.h"
#include "ManualClock.h"

using atl::CComPtr;

namespace {

// Runs the slide and fade exports against two black panels in a white window. A call that starts a
// play adds an entry to a map that both exports use and attaches an object to the frame; its timer
// runs on the fixture's manual clock, so after tick 0 nothing moves until a test calls Advance.
// Tests read the effect back through frame properties, pixels, running timers and attached counts.
// The map lies outside the fixture, so TearDown has to empty it.
const char kPanels[] =
    "<Win name='main' rect='0,0,240,160'><background><Brush clrFrom='#FFFFFF' clrTo='#FFFFFF'/></background><children>"
    "<Frame name='panel' rect='20,20,100,80'><background><Brush clrFrom='#000000' clrTo='#000000'/></background></Frame>"
    "<Frame name='other' rect='140,20,220,80'><background><Brush clrFrom='#000000' clrTo='#000000'/></background></Frame>"
    "</children></Win>";

class SlideFadeTest : public MarkupWindowFixture {
protected:
    void SetUp() override
    {
        // A fatal failure inside Open returns only from Open; the wrapper makes SetUp stop too,
        // before it looks for frames in a window that did not open.
        ASSERT_NO_FATAL_FAILURE(Open(kPanels, 240, 160));
        m_panel = Find<IFqFrame>(L"panel");
        m_other = Find<IFqFrame>(L"other");
        ASSERT_TRUE(m_panel && m_other);
    }
    void TearDown() override
    {
        // Comes before the frames and the window go, so that no entry of this test is left for the
        // next one. The stop flag of 1 is needed: with a null frame and flag 0 the call just
        // returns E_FAIL.
        Util::Fq::SlideFrame(nullptr, RECT{}, RECT{}, 0, 0, 1, nullptr); // empties the map
        m_panel = m_other = nullptr;
        MarkupWindowFixture::TearDown();
    }
    int Alpha(IFqFrame *frame)
    {
        BYTE alpha = 0;
        frame->get_alpha(&alpha);
        return alpha;
    }
    BOOL Hidden(IFqFrame *frame)
    {
        // Neither TRUE nor FALSE, so a getter that writes nothing cannot pass for a visible frame.
        BOOL hidden = 2;
        frame->get_hidden(&hidden);
        return hidden;
    }
    int Attached(IFqFrame *frame)
    {
        int count = 0;
        frame->GetAttachedCount(&count);
        return count;
    }
    CComPtr<IJvData> Bag()
    {
        CComPtr<IJvData> bag;
        Util::Data::CreateJvData(&bag);
        return bag;
    }
    ManualClock m_clock;
    CComPtr<IFqFrame> m_panel, m_other;
};

TEST_F(SlideFadeTest, AFadeInShowsTheFrameAtTheFirstTickAndMixesThePixels)
{
    // Alpha 0 and hidden together give the fade its starting point; the white pixel below proves
    // that the black panel is not drawn.
    m_panel->put_alpha(0);
    m_panel->put_hidden(TRUE);
    EXPECT_EQ(RGB(255, 255, 255), Pixel(60, 50));
    ASSERT_EQ(S_OK, Util::Fq::LightInLightOut(m_panel, 0, 255, 4, 20, 0, nullptr));
    EXPECT_EQ(20u, m_clock.IntervalOf(1));
    // The alpha after tick t is 255 * t / 4 with the fraction dropped: 63.75 gives 63, 127.5 gives
    // 127, 191.25 gives 191, and tick 4 gives the full 255.
    struct Step {
        int alpha;
        BOOL hidden;
    } steps[] = {{63, FALSE}, {127, FALSE}, {191, FALSE}, {255, FALSE}};
    EXPECT_EQ(0, Alpha(m_panel));
    EXPECT_TRUE(Hidden(m_panel)) << "tick 0: still hidden";
    for (const Step &step : steps) {
        m_clock.Advance(20);
        EXPECT_EQ(step.alpha, Alpha(m_panel));
        EXPECT_EQ(step.hidden, Hidden(m_panel));
        // Black at alpha 127 over white leaves about 255 - 127 = 128 in each channel. The bounds
        // of 90 and 170 prove a real mix without depending on how the drawing rounds.
        if (step.alpha == 127) {
            COLORREF mixed = Pixel(60, 50);
            EXPECT_GT(GetRValue(mixed), 90) << "mid-fade";
            EXPECT_LT(GetRValue(mixed), 170) << "mid-fade";
        }
    }
    EXPECT_EQ(RGB(0, 0, 0), Pixel(60, 50));
    EXPECT_EQ(0u, m_clock.Count()) << "one play: the tick that applied 255 ended it, and its entry went";
    EXPECT_EQ(0, Attached(m_panel)) << "the finished fade's trigger left the frame";
    EXPECT_EQ(E_FAIL, Util::Fq::StopSlideFrame(m_panel, nullptr)) << "nothing left to stop";
}

TEST_F(SlideFadeTest, AFadeOutStartsAtTheCurrentAlphaAndHidesOneTickAfterItsEnd)
{
    m_panel->put_alpha(200);
    ASSERT_EQ(S_OK, Util::Fq::LightInLightOut(m_panel, 255, 0, 4, 0, 0, nullptr));
    EXPECT_EQ(20u, m_clock.IntervalOf(1)) << "time unit 0 plays at 20 ms";
    // The fade runs from the frame's own 200, not from the 255 passed in: 200 - 200 * t / 4 gives
    // 150, 100, 50, 0. Starting at 255 would give 192 or so at the first tick.
    const int alphas[] = {150, 100, 50, 0};
    for (int alpha : alphas) {
        m_clock.Advance(20);
        EXPECT_EQ(alpha, Alpha(m_panel));
        EXPECT_FALSE(Hidden(m_panel));
    }
    m_clock.Advance(20);
    EXPECT_TRUE(Hidden(m_panel)) << "tick duration + 1";
    // The pixel was due to be white from tick 4 on, when alpha reached 0; what the fifth tick adds
    // is the hidden flag.
    EXPECT_EQ(RGB(255, 255, 255), Pixel(60, 50));
}

TEST_F(SlideFadeTest, ASlideMovesTheRectanglePerTickAndTheSameCallRestartsIt)
{
    // Both rectangles are 80 by 60, so only the position changes: over 4 ticks the left edge moves
    // 10 a tick and the top edge 20.
    const RECT start = {20, 20, 100, 80}, target = {60, 100, 140, 160};
    EXPECT_EQ(S_OK, Util::Fq::SlideFrame(m_panel, start, start, 4, 20, 0, nullptr));
    EXPECT_EQ(0u, m_clock.Count()) << "equal rectangles: nothing built";
    EXPECT_EQ(E_FAIL, Util::Fq::SlideFrame(m_panel, start, target, 4, 20, 1, nullptr)) << "stop on a valid frame";

    ASSERT_EQ(S_OK, Util::Fq::SlideFrame(m_panel, start, target, 4, 30, 0, nullptr));
    EXPECT_EQ(1, Attached(m_panel));
    RECT r = {};
    // Two ticks of 30 ms: left is 20 + 2 * 10 = 40 and top is 20 + 2 * 20 = 60.
    m_clock.Advance(30 * 2);
    m_panel->get_rect(&r);
    EXPECT_EQ(40, r.left);
    EXPECT_EQ(60, r.top);
    // The same arguments: the same animation from tick 0, nothing new built.
    ASSERT_EQ(S_OK, Util::Fq::SlideFrame(m_panel, start, target, 4, 30, 0, nullptr));
    EXPECT_EQ(1, Attached(m_panel));
    m_panel->get_rect(&r);
    EXPECT_EQ(20, r.left);
    // All four ticks are needed again after the restart. Had the play gone on from tick 2, the
    // first value here would be 50.
    const LONG lefts[] = {30, 40, 50, 60};
    for (LONG left : lefts) {
        m_clock.Advance(30);
        m_panel->get_rect(&r);
        EXPECT_EQ(left, r.left);
        EXPECT_EQ(left + 80, r.right);
    }
    EXPECT_EQ(160, r.bottom);
}

TEST_F(SlideFadeTest, StopByIdentityTheCallbackRemovalAndTheMapEmptiedThroughAnInvalidFrame)
{
    CComPtr<RecordingStoryboardListener> callback;
    // Attach takes over the pointer without adding a reference; a plain assignment would add one
    // on top of the new object's own.
    callback.Attach(new RecordingStoryboardListener());
    // The bag gives this fade a key of its own, a listener, and the number 42 that the listener is
    // told.
    CComPtr<IJvData> keyed = Bag();
    keyed->PutString(L"strKey", L"mine");
    keyed->PutInterface(L"callback", IID_IFqStoryboardCallback, callback);
    keyed->PutDWORD(L"dwIndexCallBack", 42);
    ASSERT_EQ(S_OK, Util::Fq::LightInLightOut(m_panel, 0, 255, 10, 20, 0, keyed));
    ASSERT_EQ(S_OK, Util::Fq::SlideFrame(m_panel, RECT{20, 20, 100, 80}, RECT{0, 0, 80, 60}, 10, 20, 0, nullptr));
    ASSERT_EQ(S_OK, Util::Fq::LightInLightOut(m_other, 0, 255, 10, 20, 0, nullptr));
    // One timer for each play: two on the panel, one on the other frame.
    EXPECT_EQ(3u, m_clock.Count());

    // The panel's two entries, its custom key included, and not the other frame's.
    EXPECT_EQ(S_OK, Util::Fq::StopSlideFrame(m_panel, nullptr));
    EXPECT_EQ(1u, m_clock.Count());
    // Stopping tells the listener although the fade has not moved past tick 0. The slide was given
    // no callback, so 42 appears once.
    EXPECT_EQ((std::vector<DWORD>{42}), callback->told);
    EXPECT_EQ(0, Attached(m_panel));
    EXPECT_EQ(E_FAIL, Util::Fq::StopSlideFrame(m_panel, nullptr));

    // Removed: the entry goes, the fade plays on to its end.
    CComPtr<IJvData> remove = Bag();
    remove->PutBOOL(L"bRemove", TRUE);
    EXPECT_EQ(S_OK, Util::Fq::StopSlideFrame(m_other, remove));
    EXPECT_EQ(1u, m_clock.Count());
    EXPECT_EQ(E_FAIL, Util::Fq::StopSlideFrame(m_other, nullptr));
    // Eleven ticks cover the ten of the fade. With its entry gone, the play still ends its own
    // timer and leaves the frame.
    m_clock.Advance(20 * 11);
    EXPECT_EQ(0u, m_clock.Count());
    EXPECT_EQ(255, Alpha(m_other));
    EXPECT_EQ(0, Attached(m_other));

    // A fade's stop flag removes its entry (E_FAIL when there is none); a null frame with it empties all.
    ASSERT_EQ(S_OK, Util::Fq::LightInLightOut(m_other, 0, 128, 10, 20, 0, nullptr));
    EXPECT_EQ(S_OK, Util::Fq::LightInLightOut(m_other, 0, 128, 10, 20, 1, nullptr));
    EXPECT_EQ(E_FAIL, Util::Fq::LightInLightOut(m_other, 0, 128, 10, 20, 1, nullptr));
    // Puts an entry in the map again, so that the failing stop on the panel below can only mean
    // that the null frame call removed it.
    ASSERT_EQ(S_OK, Util::Fq::LightInLightOut(m_panel, 0, 255, 10, 20, 0, nullptr));
    EXPECT_EQ(E_FAIL, Util::Fq::SlideFrame(nullptr, RECT{}, RECT{}, 1, 20, 0, nullptr));
    EXPECT_EQ(S_OK, Util::Fq::LightInLightOut(nullptr, 0, 0, 1, 20, 1, nullptr));
    EXPECT_EQ(E_FAIL, Util::Fq::StopSlideFrame(m_panel, nullptr)) << "the map was emptied";
    EXPECT_EQ(E_FAIL, Util::Fq::StopSlideFrame(nullptr, nullptr));
}

} // namespace
