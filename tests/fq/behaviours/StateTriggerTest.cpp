// The state trigger: a frame of a markup window whose trigger steps its state machine with the frame's
// own messages (real mouse input) and applies the attribute set of each state it reaches; and the
// trigger alone: how its list is read, messages without an arc or aimed at a child, a host that is not
// a frame, and a hook call after the trigger is gone.
#include <gtest/gtest.h>

#include <string>

#include "atl/ComBSTR.h"
#include "atl/ComObject.h"
#include "atl/ComPtr.h"
#include "behaviours/CFqCoTrigger.h"
#include "fq/FqFrameApi.h"
#include "fq/FqFrameMsg.h"
#include "fq/FqObjectApi.h"
#include "FqFrame.h"
#include "FqTrigger.h"
#include "../controls/basic/ControlsTestSupport.h"
#include "FrameMsgTestSupport.h"

using atl::CComPtr;

namespace {

const COLORREF kNormal = RGB(0x80, 0x80, 0x80), kHover = RGB(0xFF, 0x00, 0x00);

// Grey, red under the pointer; a press leads to "pressed", which has no attribute set.
const char kTriggerWindow[] =
    "<Win name='main' rect='0,0,200,120'><background><Brush clrFrom='#FFFFFF' clrTo='#FFFFFF'/></background><children>"
    "<Frame name='pad' rect='20,20,120,80'><background><Brush clrFrom='#808080' clrTo='#808080'/></background>"
    "<children><Trigger>"
    "<stateMachine><StateMachine><arcList>"
    "<item action='102' from='normal' to='hover'/><item action='103' from='hover' to='normal'/>"
    "<item action='105' from='hover' to='pressed'/><item action='103' from='pressed' to='normal'/>"
    "</arcList></StateMachine></stateMachine>"
    "<triggerList>"
    "<item state='normal'><config><properties toolTip='plain'>"
    "<background><Brush clrFrom='#808080' clrTo='#808080'/></background></properties></config></item>"
    "<item state='hover'><config><properties toolTip='hot' name='renamed'>"
    "<background><Brush clrFrom='#FF0000' clrTo='#FF0000'/></background></properties></config></item>"
    "</triggerList>"
    "</Trigger></children></Frame>"
    "</children></Win>";

class StateTriggerWindowTest : public MarkupWindowFixture {};

TEST_F(StateTriggerWindowTest, StatesFollowTheMouseAndApplyTheirAttributes)
{
    ASSERT_NO_FATAL_FAILURE(Open(kTriggerWindow, 200, 120));
    CComPtr<IFqFrame> pad = Find<IFqFrame>(L"pad");
    ASSERT_TRUE(pad);
    EXPECT_EQ(kNormal, Pixel(70, 50));

    Move(70, 50); // enters the pad: hover
    EXPECT_EQ(kHover, Pixel(70, 50));
    atl::CComBSTR name;
    pad->get_name(&name);
    EXPECT_STREQ(L"pad", name.m_str) << "a state never renames its frame";

    Down(70, 50); // to "pressed", which has no attribute set: nothing changes
    EXPECT_EQ(kHover, Pixel(70, 50));
    Up(70, 50);

    Away(); // leaves: normal
    EXPECT_EQ(kNormal, Pixel(70, 50));
    Move(70, 50);
    EXPECT_EQ(kHover, Pixel(70, 50));
    Away();
    EXPECT_EQ(kNormal, Pixel(70, 50));
}

// ---- the trigger alone

CComPtr<IJvData> Props(const wchar_t *config, const wchar_t *name = nullptr)
{
    CComPtr<IJvData> props;
    Util::Data::CreateJvData(&props);
    props->PutString(L"config", config);
    if (name)
        props->PutString(L"name", name);
    return props;
}

CComPtr<IJvData> Item(const wchar_t *state, IJvData *props, bool withConfig = true)
{
    CComPtr<IJvData> item, config;
    Util::Data::CreateJvData(&item);
    if (state)
        item->PutString(L"state", state);
    if (withConfig) {
        Util::Data::CreateJvData(&config);
        if (props)
            config->PutData(L"properties", props);
        item->PutData(L"config", config);
    }
    return item;
}

std::wstring ConfigOf(IFqElement *element)
{
    atl::CComBSTR text;
    element->get_config(&text);
    return text.m_str ? text.m_str : L"";
}

class StateTriggerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(S_OK, Util::Fq::CreateObject(IID_IFqFrame, m_frame));
        ASSERT_EQ(S_OK, Util::Fq::CreateObject(IID_IFqFrame, m_child));
        ASSERT_EQ(S_OK, m_frame->InsertChild(m_child, nullptr));
        m_frame->put_name(atl::CComBSTR(L"frame").m_str);
        ASSERT_EQ(S_OK, Util::Fq::CreateObject(IID_IFqStateMachine, m_machine));
        CComPtr<IJvArray> list = ArcList({{FQMSG_MOUSEENTER, L"normal", L"hover"},
                                          {FQMSG_MOUSELEAVE, L"hover", L"normal"},
                                          {FQMSG_LBUTTONDOWN, L"hover", L"unlisted"}});
        ASSERT_EQ(S_OK, m_machine->SetArcList(list));
        atl::CComObject<CFqCoTrigger> *object = nullptr;
        ASSERT_EQ(S_OK, atl::CComObject<CFqCoTrigger>::CreateInstance(&object));
        m_trigger = static_cast<IFqTrigger *>(object);
        m_impl = &object->GetImpl();
    }
    void TearDown() override
    {
        if (m_trigger)
            m_trigger->Detach();
        m_impl = nullptr;
        m_trigger = nullptr;
        if (m_frame)
            m_frame->Detach();
        m_machine->Detach();
    }

    CComPtr<IFqFrame> m_frame, m_child;
    CComPtr<IFqStateMachine> m_machine;
    CComPtr<IFqTrigger> m_trigger;
    CFqTrigger *m_impl = nullptr;
};

TEST_F(StateTriggerTest, ListIsReadUntilAnItemWithoutStateAndArcsStepTheStates)
{
    CComPtr<IJvArray> list;
    Util::Data::CreateJvArray(&list);
    list->AddData(Item(L"normal", Props(L"n")));
    list->AddData(Item(L"hover", Props(L"h", L"renamed")));
    list->AddData(Item(L"bare", nullptr, false)); // no config: adds nothing
    list->AddData(Item(nullptr, Props(L"x")));     // no state: the rest is not read
    list->AddData(Item(L"unlisted", Props(L"never")));
    ASSERT_EQ(S_OK, m_trigger->SetTriggerList(list));
    ASSERT_EQ(S_OK, m_trigger->put_stateMachine(m_machine));
    EXPECT_EQ(L"normal", m_impl->CurrentState());
    ASSERT_EQ(S_OK, m_trigger->AttachTo(m_frame, nullptr));
    EXPECT_EQ(L"", ConfigOf(m_frame)) << "the initial state's set is not applied";

    struct Step {
        DWORD message;
        IFqFrame *target;
        const wchar_t *state;
        const wchar_t *config;
    };
    const Step steps[] = {
        {FQMSG_MOUSEENTER, m_child, L"normal", L""},       // aimed at a child: no step
        {FQMSG_MOUSEENTER, m_frame, L"hover", L"h"},       // applied
        {FQMSG_MOUSEENTER, m_frame, L"hover", L"h"},       // no arc from hover: nothing
        {FQMSG_MOUSELEAVE, m_frame, L"normal", L"n"},
        {FQMSG_MOUSEENTER, m_frame, L"hover", L"h"},
        {FQMSG_LBUTTONDOWN, m_frame, L"unlisted", L"h"},   // reached, but the list stopped before it
    };
    for (const Step &step : steps) {
        SendFrameMsg(step.target, step.message);
        EXPECT_EQ(step.state, m_impl->CurrentState()) << step.message;
        EXPECT_EQ(step.config, ConfigOf(m_frame)) << step.message;
    }
    atl::CComBSTR name;
    m_frame->get_name(&name);
    EXPECT_STREQ(L"frame", name.m_str);

    // Detached: the frame's messages no longer step it.
    m_trigger->Detach();
    SendFrameMsg(m_frame, FQMSG_MOUSELEAVE);
    EXPECT_EQ(L"unlisted", m_impl->CurrentState());
}

TEST_F(StateTriggerTest, AHostThatIsNoFrameGetsNoHookAndALateHookCallDoesNothing)
{
    // Not a frame: the base attach's answer, and nothing to act on.
    CComPtr<IFqElement> plain;
    ASSERT_EQ(S_OK, Util::Fq::CreateObject(IID_IFqElement, plain));
    m_trigger->put_stateMachine(m_machine);
    EXPECT_EQ(S_OK, m_trigger->AttachTo(plain, nullptr));
    m_trigger->Detach();
    plain->Detach();

    // A trigger gone while its frame still holds the hook: later messages reach a sink that does nothing.
    {
        CComPtr<IFqTrigger> other;
        ASSERT_EQ(S_OK, Util::Fq::CreateObject(IID_IFqTrigger, other));
        other->put_stateMachine(m_machine);
        ASSERT_EQ(S_OK, other->AttachTo(m_frame, nullptr));
        ASSERT_EQ(S_OK, m_frame->RemoveAttached(other)); // leaves the hook in the frame's chain
    }
    SendFrameMsg(m_frame, FQMSG_MOUSEENTER);
    SendFrameMsg(m_frame, FQMSG_MOUSELEAVE);
}

} // namespace
