// The animation trigger in a window from markup, under real mouse input on a hand-ticked clock: state
// lists start actions as the pointer enters and leaves (pixels read back mid-fade and at the end), an
// event list starts one on a click of its button; and the trigger alone: the first entry of a state
// wins, a child's messages and events do not count, a trigger detached once reacts to nothing.
#include <gtest/gtest.h>

#include "fq/FqEventIds.h"
#include "fq/FqFrameMsg.h"
#include "AnimationTestSupport.h"
#include "../../controls/basic/ControlsTestSupport.h"
#include "../FrameMsgTestSupport.h"
#include "ManualClock.h"

using atl::CComPtr;

namespace {

// A black pad over white that fades in under the pointer and out after it, and a button that slides on
// a click (its command, 4099). Fade: alpha 40 to 240 in 4 ticks of 20 ms; the pad starts faded out (at
// 40: a frame of alpha 0 is not visible, so the pointer could not enter it).
const char kTriggerWindow[] =
    "<Win name='main' rect='0,0,240,140'><background><Brush clrFrom='#FFFFFF' clrTo='#FFFFFF'/></background><children>"
    "<Frame name='pad' rect='20,20,120,80' alpha='40'><background><Brush clrFrom='#000000' clrTo='#000000'/></background>"
    "<children><AnimationTrigger name='trigger'>"
    "<stateMachine><StateMachine><arcList>"
    "<item action='102' from='normal' to='hover'/><item action='103' from='hover' to='normal'/>"
    "</arcList></StateMachine></stateMachine>"
    "<stateTriggerList><item state='hover' action='fadeIn'/><item state='normal' action='fadeOut'/>"
    "<item state='hover' action='never'/></stateTriggerList>"
    "<children>"
    "<UIAction name='fadeIn'><children><Storyboard playTimes='1' timeUnit='20'><children>"
    "<SeriateAnimation prop='alpha' type='BYTE' initValue='40' endValue='240' duration='4'/>"
    "</children></Storyboard></children></UIAction>"
    "<UIAction name='fadeOut'><children><Storyboard playTimes='1' timeUnit='20'><children>"
    "<SeriateAnimation prop='alpha' type='BYTE' initValue='240' endValue='40' duration='4'/>"
    "</children></Storyboard></children></UIAction>"
    "</children></AnimationTrigger></children></Frame>"
    "<Button name='go' rect='140,20,220,50' text='go'><children><AnimationTrigger>"
    "<eventTriggerList><item event='4099' action='slide'/></eventTriggerList>"
    "<children><UIAction name='slide'><children><Storyboard playTimes='1' timeUnit='30'><children>"
    "<SeriateAnimation prop='rect' type='RECT' initValue='140,20,220,50' endValue='140,80,220,110' duration='3'/>"
    "</children></Storyboard></children></UIAction></children>"
    "</AnimationTrigger></children></Button>"
    "</children></Win>";

class TriggerWindowTest : public MarkupWindowFixture {
protected:
    int Alpha(IFqFrame *frame)
    {
        BYTE alpha = 0;
        frame->get_alpha(&alpha);
        return alpha;
    }
    ManualClock m_clock; // before the window: its storyboards' timers run on it
};

TEST_F(TriggerWindowTest, EnteringAndLeavingStartTheStatesActionsAndThePixelsFollow)
{
    ASSERT_NO_FATAL_FAILURE(Open(kTriggerWindow, 240, 140));
    CComPtr<IFqFrame> pad = Find<IFqFrame>(L"pad");
    ASSERT_TRUE(pad);
    EXPECT_GT(GetRValue(Pixel(70, 50)), 200) << "faded out";

    Move(70, 50); // enters: hover -> fadeIn, tick 0 at once
    EXPECT_EQ(40, Alpha(pad));
    const int fadeIn[] = {90, 140, 190, 240};
    for (int alpha : fadeIn) {
        m_clock.Advance(20);
        EXPECT_EQ(alpha, Alpha(pad));
    }
    EXPECT_EQ(0u, m_clock.Count()) << "one play";
    EXPECT_LE(GetRValue(Pixel(70, 50)), 20) << "nearly black at 240";

    Away(); // leaves: normal -> fadeOut, which stops fadeIn first
    EXPECT_EQ(240, Alpha(pad));
    m_clock.Advance(40);
    EXPECT_EQ(140, Alpha(pad));
    const COLORREF mixed = Pixel(70, 50);
    EXPECT_GT(GetRValue(mixed), 90) << "mid-fade: black and white mixed";
    EXPECT_LT(GetRValue(mixed), 150) << "mid-fade: black and white mixed";
    // Entering again mid-fade: fadeOut stops where it is and fadeIn starts from its own tick 0.
    Move(70, 50);
    EXPECT_EQ(40, Alpha(pad));
    EXPECT_EQ(1u, m_clock.Count()) << "at most one action of a trigger plays";
    m_clock.Advance(80);
    EXPECT_EQ(240, Alpha(pad));
}

TEST_F(TriggerWindowTest, AClickOfTheButtonStartsItsEventAction)
{
    ASSERT_NO_FATAL_FAILURE(Open(kTriggerWindow, 240, 140));
    CComPtr<IFqFrame> go = Find<IFqFrame>(L"go");
    ASSERT_TRUE(go);
    Click(180, 35);
    RECT rect = {};
    go->get_rect(&rect);
    EXPECT_EQ(20, rect.top) << "tick 0";
    const LONG tops[] = {40, 60, 80};
    for (LONG top : tops) {
        m_clock.Advance(30);
        go->get_rect(&rect);
        EXPECT_EQ(top, rect.top);
        EXPECT_EQ(top + 30, rect.bottom);
    }
    EXPECT_EQ(0u, m_clock.Count());
}

// ---- the trigger alone

class AnimationTriggerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Controls: they have event registries.
        m_frame = Make<IFqControl>();
        m_child = Make<IFqControl>();
        m_trigger = Make<IFqAnimationTrigger>();
        m_machine = Make<IFqStateMachine>();
        ASSERT_TRUE(m_frame && m_child && m_trigger && m_machine);
        m_frame->InsertChild(m_child, nullptr);
        CComPtr<IJvArray> list = ArcList({{FQMSG_MOUSEENTER, L"normal", L"hover"},
                                          {FQMSG_MOUSELEAVE, L"hover", L"normal"},
                                          {FQMSG_LBUTTONDOWN, L"hover", L"hover"}});
        m_machine->SetArcList(list);
        m_trigger->put_stateMachine(m_machine);
    }
    void TearDown() override
    {
        m_trigger->Detach();
        m_frame->Detach();
        m_machine->Detach();
    }
    // A UI action of that name whose storyboard writes mark into the frame's "reportId" at its tick 0: the
    // frame's report id shows what started last.
    CComPtr<IFqUIAction> Action(const wchar_t *name, const wchar_t *mark)
    {
        // From the top, so the trigger's frame reaches the animation.
        CComPtr<IFqUIAction> action = Make<IFqUIAction>();
        action->put_name(atl::CComBSTR(name));
        m_trigger->AddAction(action);
        CComPtr<IFqStoryboard> board = Make<IFqStoryboard>();
        board->put_playTimes(1);
        action->AddAttached(board, nullptr);
        CComPtr<IFqMutiFrameAnimation> keys = Make<IFqMutiFrameAnimation>();
        keys->put_prop(atl::CComBSTR(L"reportId"));
        keys->put_timeValues(KeyFrames({{L"0", mark}}));
        board->AddAttached(keys, nullptr);
        return action;
    }
    std::wstring Mark()
    {
        atl::CComBSTR id;
        m_frame->get_reportId(&id);
        return Text(id);
    }
    CComPtr<IJvArray> List(std::vector<std::pair<const wchar_t *, const wchar_t *>> items, LPCWSTR key)
    {
        CComPtr<IJvArray> list;
        Util::Data::CreateJvArray(&list);
        for (const auto &item : items) {
            CComPtr<IJvData> node;
            Util::Data::CreateJvData(&node);
            node->PutString(key, item.first);
            node->PutString(L"action", item.second);
            list->AddData(node);
        }
        return list;
    }

    ManualClock m_clock;
    CComPtr<IFqControl> m_frame, m_child;
    CComPtr<IFqAnimationTrigger> m_trigger;
    CComPtr<IFqStateMachine> m_machine;
};

TEST_F(AnimationTriggerTest, StatesAndEventsOfTheFrameItselfStartTheNamedAction)
{
    ASSERT_EQ(S_OK, m_trigger->AttachTo(m_frame, nullptr));
    Action(L"in", L"a");
    Action(L"out", L"b");
    Action(L"click", L"c");
    EXPECT_EQ(E_FAIL, m_trigger->put_stateTriggerList(nullptr));
    EXPECT_EQ(E_FAIL, m_trigger->put_eventTriggerList(nullptr));
    m_trigger->put_stateTriggerList(List({{L"hover", L"in"}, {L"normal", L"out"}, {L"hover", L"out"}}, L"state"));
    m_trigger->put_eventTriggerList(List({{L"4100", L"click"}, {L"4101", L"nobody"}}, L"event"));

    struct Step {
        IFqFrame *target;
        DWORD message;
        const wchar_t *mark;
    } steps[] = {
        {m_child, FQMSG_MOUSEENTER, L""},      // a child's message bubbling through: no step
        {m_frame, FQMSG_MOUSEENTER, L"a"},     // hover: the first entry for the state
        {m_frame, FQMSG_MOUSEENTER, L"a"},     // no arc from hover for 102
        {m_frame, FQMSG_LBUTTONDOWN, L"a"},    // hover again: restarts "in"
        {m_frame, FQMSG_MOUSELEAVE, L"b"},
    };
    for (const Step &step : steps) {
        SendFrameMsg(step.target, step.message);
        EXPECT_EQ(step.mark, Mark()) << step.message;
    }
    atl::CComQIPtr<IFqEventSupporter> frameEvents(m_frame.p), childEvents(m_child.p);
    ASSERT_TRUE(frameEvents && childEvents);
    childEvents->FireEvent(FQEVT_LCLICK, nullptr);
    EXPECT_EQ(L"b", Mark()) << "another sender";
    frameEvents->FireEvent(FQEVT_LCLICK, nullptr);
    EXPECT_EQ(L"c", Mark());
    frameEvents->FireEvent(4101, nullptr);
    EXPECT_EQ(L"c", Mark()) << "no action of that name: all stopped, none started";

    // Detached once: no longer hooked, and attaching again does not bring it back.
    m_trigger->Detach();
    SendFrameMsg(m_frame, FQMSG_MOUSEENTER);
    frameEvents->FireEvent(FQEVT_LCLICK, nullptr);
    EXPECT_EQ(L"c", Mark());
}

} // namespace
