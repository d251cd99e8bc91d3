// Storyboards on a hand-ticked clock: tick 0 at Play, one tick per time unit, plays and wraps, the
// listener told after the last tick (and at every Stop), pause, the total time from the animations, a
// late tick after the storyboard is gone; actions: the generic one does nothing, the UI action drives
// its storyboards only, and the owner frame travels down a tree built from the trigger.
#include <gtest/gtest.h>

#include "fq/FqMetadataApi.h"
#include "AnimationTestSupport.h"
#include "ManualClock.h"

using atl::CComPtr;

namespace {

class StoryboardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_frame = Make<IFqFrame>();
        m_board = Make<IFqStoryboard>();
        ASSERT_TRUE(m_frame && m_board);
        m_listener.Attach(new RecordingStoryboardListener());
        m_board->SetListener(m_listener, 7);
    }
    void TearDown() override
    {
        m_board->Detach();
        m_frame->Detach();
    }
    // An alpha animation of the frame, 0 to 10 * duration over duration ticks.
    CComPtr<IFqSeriateAnimation> Alpha(UINT duration)
    {
        CComPtr<IFqSeriateAnimation> animation =
            Seriate(L"0", std::to_wstring(10 * duration).c_str(), duration);
        animation->put_target(m_frame);
        animation->put_prop(atl::CComBSTR(L"alpha"));
        animation->put_type(atl::CComBSTR(L"BYTE"));
        return animation;
    }
    int Alpha()
    {
        BYTE alpha = 0;
        m_frame->get_alpha(&alpha);
        return alpha;
    }
    UINT Tick() { return m_board ? m_clock.IntervalOf(1) : 0; }

    ManualClock m_clock;
    CComPtr<IFqFrame> m_frame;
    CComPtr<IFqStoryboard> m_board;
    CComPtr<RecordingStoryboardListener> m_listener;
};

TEST_F(StoryboardTest, PlaysApplyEveryTickOnceAndStopAfterTheLastPlay)
{
    struct Case {
        UINT playTimes, ticksToStop; // 0: never stops
    } cases[] = {{1, 10}, {2, 21}, {0, 0}};
    for (const Case &c : cases) {
        CComPtr<IFqStoryboard> board = Make<IFqStoryboard>();
        board->put_playTimes(c.playTimes);
        board->put_timeUnit(20);
        board->AddAttached(Alpha(10), nullptr);
        CComPtr<RecordingStoryboardListener> listener;
        listener.Attach(new RecordingStoryboardListener());
        board->SetListener(listener, c.playTimes);
        m_frame->put_alpha(255);
        ASSERT_EQ(S_OK, board->Play());
        EXPECT_EQ(0, Alpha()) << "tick 0 at once";
        EXPECT_EQ(20u, m_clock.IntervalOf(1)) << "one tick per time unit";
        // The timer tick that applies the last tick of the last play wraps the counter and stops.
        const UINT ticks = c.ticksToStop ? c.ticksToStop : 60;
        for (UINT tick = 1; tick <= ticks; ++tick) {
            EXPECT_TRUE(listener->told.empty()) << tick;
            m_clock.Advance(20);
            EXPECT_EQ(static_cast<int>(10 * (tick % 11)), Alpha()) << "play " << c.playTimes << " tick " << tick;
        }
        if (c.ticksToStop) {
            EXPECT_EQ(0u, m_clock.Count()) << "stopped";
            EXPECT_EQ((std::vector<DWORD>{c.playTimes}), listener->told) << "after the last tick was applied";
            m_clock.Advance(200);
            EXPECT_EQ(100, Alpha()) << "tick 0 is not applied again";
            EXPECT_EQ(1u, listener->told.size());
        } else {
            EXPECT_EQ(1u, m_clock.Count()) << "without end";
            EXPECT_TRUE(listener->told.empty());
        }
        board->Detach();
    }
}

TEST_F(StoryboardTest, AnEmptyStoryboardAlternatesAndStopsAtTheFirstWrap)
{
    m_board->put_playTimes(1);
    m_board->Play();
    EXPECT_EQ(1u, m_clock.Count());
    m_clock.Advance(50);
    EXPECT_EQ(0u, m_clock.Count());
    EXPECT_EQ((std::vector<DWORD>{7}), m_listener->told);
    // Every Stop tells the listener, idle or not.
    m_board->Stop();
    m_board->Stop();
    EXPECT_EQ(3u, m_listener->told.size());
}

TEST_F(StoryboardTest, PauseIgnoresTicksAndPlayRestartsFromTickZero)
{
    m_board->put_playTimes(1);
    m_board->AddAttached(Alpha(10), nullptr);
    m_board->Play();
    m_clock.Advance(50 * 4);
    EXPECT_EQ(40, Alpha());
    m_board->Pause();
    m_clock.Advance(50 * 3);
    EXPECT_EQ(40, Alpha());
    EXPECT_EQ(1u, m_clock.Count()) << "the timer keeps running";
    m_board->Play();
    EXPECT_EQ(0, Alpha());
    m_clock.Advance(50 * 9);
    EXPECT_EQ(90, Alpha());
    EXPECT_TRUE(m_listener->told.empty()) << "a full play again: playedCount started at 0";
    m_clock.Advance(50);
    EXPECT_EQ(100, Alpha());
    EXPECT_EQ(1u, m_listener->told.size());
}

TEST_F(StoryboardTest, TheTimeUnitAndTheTotalTime)
{
    // Markup: below 10 ms is ignored; 10 is taken. Through the interface below 10 is refused.
    CComPtr<IJvData> node;
    Util::Data::CreateJvData(&node);
    Util::Metadata::Put(node, L"timeUnit", 5u);
    m_board->ParseAttributes(node);
    UINT unit = 0;
    m_board->get_timeUnit(&unit);
    EXPECT_EQ(50u, unit);
    Util::Metadata::Put(node, L"timeUnit", 10u);
    Util::Metadata::Put(node, L"playTimes", 1u);
    m_board->ParseAttributes(node);
    m_board->get_timeUnit(&unit);
    EXPECT_EQ(10u, unit);
    EXPECT_EQ(E_FAIL, m_board->put_timeUnit(9));
    m_board->get_timeUnit(&unit);
    EXPECT_EQ(10u, unit);

    // End times 7 and 12, and one without: 13 ticks 0 .. 12 make the play.
    m_board->AddAttached(Alpha(7), nullptr);
    m_board->AddAttached(Alpha(12), nullptr);
    CComPtr<IFqAnimation> none = Make<IFqAnimation>();
    m_board->AddAnimation(none);
    m_board->Play();
    EXPECT_EQ(10u, Tick());
    m_clock.Advance(10 * 11);
    EXPECT_TRUE(m_listener->told.empty());
    m_clock.Advance(10);
    EXPECT_EQ(1u, m_listener->told.size());
}

TEST_F(StoryboardTest, ATickAfterTheStoryboardIsGoneDoesNothing)
{
    // The service may still hold the sink when the storyboard is gone (a tick already on its way).
    CComPtr<IJvTimerCallback> sink;
    {
        CComPtr<IFqStoryboard> board = Make<IFqStoryboard>();
        board->AddAttached(Alpha(10), nullptr);
        board->Play();
        sink = m_clock.CallbackOf(1);
        ASSERT_TRUE(sink);
    }
    EXPECT_EQ(0u, m_clock.Count()) << "its timer went with it";
    m_frame->put_alpha(255);
    EXPECT_EQ(0, sink->OnTimer(1)) << "the late tick returns at once";
    EXPECT_EQ(255, Alpha());
}

TEST(Action, TheGenericActionDoesNothing)
{
    CComPtr<IFqAction> action = Make<IFqAction>();
    ASSERT_TRUE(action);
    EXPECT_EQ(E_NOTIMPL, action->Start());
    EXPECT_EQ(E_NOTIMPL, action->Stop());
    EXPECT_EQ(E_NOTIMPL, action->Pause());
}

TEST(Action, TheUIActionDrivesItsOwnStoryboardsAndTheOwnerFrameTravelsDown)
{
    ManualClock clock;
    CComPtr<IFqFrame> frame = Make<IFqFrame>();
    CComPtr<IFqAnimationTrigger> trigger = Make<IFqAnimationTrigger>();
    CComPtr<IFqUIAction> action = Make<IFqUIAction>();
    ASSERT_TRUE(frame && trigger && action);
    ASSERT_EQ(S_OK, trigger->AttachTo(frame, nullptr));
    ASSERT_EQ(S_OK, trigger->AddAction(action));
    EXPECT_EQ(E_FAIL, trigger->AddAction(nullptr));

    // Two storyboards on the frame's alpha and location, given no target: they act on the trigger's frame.
    CComPtr<IFqStoryboard> fade = Make<IFqStoryboard>(), move = Make<IFqStoryboard>();
    EXPECT_EQ(S_OK, action->AddAttached(fade, nullptr));
    EXPECT_EQ(S_OK, action->AddAttached(fade, nullptr)) << "kept once";
    EXPECT_EQ(S_OK, action->AddAttached(move, nullptr));
    CComPtr<IFqSeriateAnimation> alpha = Seriate(L"0", L"200", 4), location = Seriate(L"0,0", L"40,80", 4);
    alpha->put_prop(atl::CComBSTR(L"alpha"));
    alpha->put_type(atl::CComBSTR(L"BYTE"));
    location->put_prop(atl::CComBSTR(L"location"));
    location->put_type(atl::CComBSTR(L"POINT"));
    fade->AddAttached(alpha, nullptr);
    move->AddAttached(location, nullptr);
    // An animation straight under the action is kept as a child but never driven.
    CComPtr<IFqSeriateAnimation> stray = Seriate(L"0", L"1", 1);
    stray->put_prop(atl::CComBSTR(L"hidden"));
    stray->put_type(atl::CComBSTR(L"BOOL"));
    action->AddAttached(stray, nullptr);
    int count = 0;
    action->GetAttachedCount(&count);
    EXPECT_EQ(3, count);

    auto state = [&]() {
        BYTE a = 0;
        RECT r = {};
        BOOL hidden = 2;
        frame->get_alpha(&a);
        frame->get_rect(&r);
        frame->get_hidden(&hidden);
        return std::to_wstring(a) + L"@" + std::to_wstring(r.left) + L"," + std::to_wstring(r.top) +
               (hidden ? L" hidden" : L"");
    };
    ASSERT_EQ(S_OK, action->Start());
    EXPECT_EQ(L"0@0,0", state());
    clock.Advance(50 * 2);
    EXPECT_EQ(L"100@20,40", state());
    ASSERT_EQ(S_OK, action->Start()) << "again: both from tick 0";
    EXPECT_EQ(L"0@0,0", state());
    clock.Advance(50);
    ASSERT_EQ(S_OK, action->Pause());
    clock.Advance(50 * 3);
    EXPECT_EQ(L"50@10,20", state());
    ASSERT_EQ(S_OK, action->Stop());
    EXPECT_EQ(0u, clock.Count());
    trigger->Detach();
    frame->Detach();
}

} // namespace
