// The hover effects in windows from markup under real mouse input, on a hand-ticked clock: the zoom
// effect's size per 20 ms tick growing and shrinking back (limits, clamping, step 0, a negative zoom,
// zoom 0, a quick re-entry), and the padding effect's draws by pixels (over the frame, over a child,
// pressed, after leaving while the pointer is still inside, then outside).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AnimationTestSupport.h"
#include "../../controls/basic/ControlsTestSupport.h"
#include "ManualClock.h"

using atl::CComPtr;

namespace {

std::string ZoomWindow(int zoom, UINT step)
{
    return "<Win name='main' rect='0,0,200,120'><background><Brush clrFrom='#FFFFFF' clrTo='#FFFFFF'/></background>"
           "<children><Frame name='grow' location='20,20' size='40,30'>"
           "<background><Brush clrFrom='#000000' clrTo='#000000'/></background>"
           "<children><ZoomEffect zoom='" + std::to_string(zoom) + "' step='" + std::to_string(step) +
           "'/></children></Frame></children></Win>";
}

class ZoomEffectTest : public MarkupWindowFixture {
protected:
    // The frame's growth over its 40 x 30 at each tick, with the timer still running or not.
    std::vector<std::wstring> Ticks(IFqFrame *frame, int count)
    {
        std::vector<std::wstring> seen;
        for (int i = 0; i < count; ++i) {
            m_clock.Advance(20);
            RECT r = {};
            frame->get_rect(&r);
            const int dx = r.right - r.left - 40, dy = r.bottom - r.top - 30;
            seen.push_back(std::to_wstring(dx) + (dx == dy ? L"" : L"?") + (m_clock.Count() ? L"" : L"."));
        }
        return seen;
    }
    ManualClock m_clock;
};

TEST_F(ZoomEffectTest, GrowsWhileThePointerIsOverAndShrinksBackAfter)
{
    struct Case {
        int zoom;
        UINT step;
        std::vector<std::wstring> grow, shrink; // "." once the timer has stopped
    } cases[] = {
        {10, 2, {L"2", L"4", L"6", L"8", L"10."}, {L"8", L"6", L"4", L"2", L"0", L"0."}},
        {10, 3, {L"3", L"6", L"9", L"10."}, {L"7", L"4", L"1", L"0."}},
        {3, 0, {L"1", L"2", L"3."}, {L"2", L"1", L"0", L"0."}}, // step 0 acts as 1
        {-6, 2, {L"-2", L"-4", L"-6."}, {L"-4", L"-2", L"0", L"0."}},
        {0, 2, {L"0", L"0", L"0"}, {L"0", L"0"}}, // ticks do nothing; the timers run on
    };
    for (const Case &c : cases) {
        ASSERT_NO_FATAL_FAILURE(Open(ZoomWindow(c.zoom, c.step).c_str(), 200, 120));
        CComPtr<IFqFrame> frame = Find<IFqFrame>(L"grow");
        ASSERT_TRUE(frame);
        Move(30, 30);
        EXPECT_EQ(c.grow, Ticks(frame, static_cast<int>(c.grow.size()))) << c.zoom << "/" << c.step;
        Away();
        EXPECT_EQ(c.shrink, Ticks(frame, static_cast<int>(c.shrink.size()))) << c.zoom << "/" << c.step;
        if (c.zoom == 0) {
            EXPECT_EQ(1u, m_clock.Count()) << "the shrink timer still runs";
        }
        m_win->Destroy();
        PumpMessages();
        m_win = nullptr;
        EXPECT_EQ(0u, m_clock.Count()) << "the effect's timers end with it";
    }
}

TEST_F(ZoomEffectTest, AReentryWhileShrinkingGrowsFromTheUnzoomedSize)
{
    ASSERT_NO_FATAL_FAILURE(Open(ZoomWindow(10, 2).c_str(), 200, 120));
    CComPtr<IFqFrame> frame = Find<IFqFrame>(L"grow");
    Move(30, 30);
    Ticks(frame, 5);
    Away();
    EXPECT_EQ((std::vector<std::wstring>{L"8", L"6"}), Ticks(frame, 2));
    Move(30, 30); // back in at offset 6: the base stays the unzoomed size
    EXPECT_EQ((std::vector<std::wstring>{L"8", L"10.", L"10."}), Ticks(frame, 3)) << "at most zoom over 40 x 30";
}

// Grey padding ring, red under the pointer, blue while pressed; a child frame in the middle.
const char kPaddingWindow[] =
    "<Win name='main' rect='0,0,200,140'><background><Brush clrFrom='#FFFFFF' clrTo='#FFFFFF'/></background><children>"
    "<Frame name='pad' rect='20,20,140,120' padding='10,10,10,10'>"
    "<paddingDraw><Brush clrFrom='#808080' clrTo='#808080'/></paddingDraw>"
    "<children>"
    "<Frame name='inner' rect='30,30,90,70'><background><Brush clrFrom='#00FF00' clrTo='#00FF00'/></background></Frame>"
    "<PaddingEffect><mouseOnDraw><Brush clrFrom='#FF0000' clrTo='#FF0000'/></mouseOnDraw>"
    "<mouseDownDraw><Brush clrFrom='#0000FF' clrTo='#0000FF'/></mouseDownDraw></PaddingEffect>"
    "</children></Frame></children></Win>";

class PaddingEffectTest : public MarkupWindowFixture {
protected:
    COLORREF Ring() { return Pixel(25, 25); }
    void PointerAt(int x, int y) { SetCursorPos(kLeft + x, kTop + y); }
    ManualClock m_clock;
};

TEST_F(PaddingEffectTest, TheRingFollowsThePointerAndWaitsUntilItIsReallyOutside)
{
    const COLORREF grey = RGB(0x80, 0x80, 0x80), red = RGB(0xFF, 0, 0), blue = RGB(0, 0, 0xFF);
    ASSERT_NO_FATAL_FAILURE(Open(kPaddingWindow, 200, 140));
    EXPECT_EQ(grey, Ring()) << "the frame's own padding draw is the normal one";

    Move(25, 25);
    EXPECT_EQ(red, Ring());
    Down(25, 25);
    EXPECT_EQ(blue, Ring());
    Up(25, 25);

    // Onto the child: the pad hears a leave while the pointer is inside its rectangle, and polls.
    PointerAt(60, 50);
    Move(60, 50);
    EXPECT_NE(grey, Ring());
    EXPECT_EQ(500u, m_clock.IntervalOf(0));
    m_clock.Advance(500);
    EXPECT_NE(grey, Ring()) << "still inside: keeps polling";
    EXPECT_EQ(1u, m_clock.Count());

    // Really out: the next poll puts the normal draw back and stops.
    PointerAt(190, 130);
    Away();
    m_clock.Advance(500);
    EXPECT_EQ(grey, Ring());
    EXPECT_EQ(0u, m_clock.Count());

    // Entering the child alone (its message bubbles through the pad) shows the mouse-on draw too.
    Move(60, 50);
    EXPECT_EQ(red, Ring());
}

TEST(PaddingEffect, WithoutAFrameItOnlyStores)
{
    CComPtr<IFqPaddingEffect> effect = Make<IFqPaddingEffect>();
    ASSERT_TRUE(effect);
    EXPECT_EQ(E_FAIL, effect->put_padding(1, 2, 3, 4));
    RECT padding = {};
    EXPECT_EQ(S_OK, effect->get_padding(&padding));
    EXPECT_EQ(3, padding.right);
    EXPECT_EQ(E_INVALIDARG, effect->get_padding(nullptr));
    EXPECT_EQ(E_INVALIDARG, effect->get_normalDraw(nullptr));
    CComPtr<IFqDraw> draw;
    EXPECT_EQ(S_OK, effect->get_mouseOnDraw(&draw));
    EXPECT_FALSE(draw);

    CComPtr<IFqZoomEffect> zoom = Make<IFqZoomEffect>();
    int limit = 0;
    UINT step = 0;
    zoom->get_zoom(&limit);
    zoom->get_step(&step);
    EXPECT_EQ(10, limit);
    EXPECT_EQ(2u, step);
}

} // namespace
