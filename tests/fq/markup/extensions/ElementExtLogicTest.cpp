// The extension-logic elements over the platform's extension framework: a container whose agents make
// controls, as agents come, ask for updates and go; the plain element's own operations; the control
// kind's properties and defaults; agents that fail or answer garbage.
#include <gtest/gtest.h>

#include "fq/FqEventIds.h"
#include "fq/FqObjectApi.h"
#include "jv/JvUtil.h"
#include "mirrane/JvCore.h"

#include "ExtensionTestSupport.h"

namespace {

typedef std::vector<std::string> Seen;

class ElementExtLogic : public ExtensionFixture {
protected:
    atl::CComPtr<IFqContainerExtLogic> Container(int mode)
    {
        auto logic = MakeLogic<IFqContainerExtLogic>(IID_IFqContainerExtLogic);
        if (logic)
            logic->put_mode(mode);
        return logic;
    }
};

TEST_F(ElementExtLogic, ContainerFollowsAgentsThatComeRefreshAndGo)
{
    Register(1, 2);
    Register(2, 1);
    Register(3); // no order: after the ordered ones
    auto logic = Container(1);
    ASSERT_TRUE(logic);
    ASSERT_EQ(S_OK, logic->AttachTo(owner, nullptr));
    // Built in the sort order before the element's own attach finishes.
    EXPECT_EQ((Seen{"1:2", "4:2", "1:1", "4:1", "1:3", "4:3", "6:-", "3:-"}), recorder->seen);
    EXPECT_EQ((Seen{"2", "1", "3"}), OwnerItems()) << "items are named by the extension's GUID text";

    // A newcomer is added at once (the element listens to the point).
    recorder->seen.clear();
    Register(4);
    EXPECT_EQ((Seen{"1:4", "4:4", "6:-"}), recorder->seen);

    // An update: the element asks its listeners, then the logic refreshes the item with a new control.
    recorder->seen.clear();
    EXPECT_EQ(S_OK, Util::Extension::UpdateAgent(point, TestExtensionId(1), L"default", nullptr));
    EXPECT_EQ((Seen{"2:1", "1:1", "4:1"}), recorder->seen);
    EXPECT_EQ((Seen{"2", "3", "4", "1"}), OwnerItems()) << "the old control went, the new one came";

    // A listener that clears "bRespond" keeps the update from the logic.
    recorder->seen.clear();
    recorder->clearRespond = 1;
    Util::Extension::UpdateAgent(point, TestExtensionId(1), L"default", nullptr);
    EXPECT_EQ((Seen{"2:1"}), recorder->seen);
    recorder->clearRespond = 0;

    // An agent that leaves takes its item.
    recorder->seen.clear();
    Unregister(2);
    EXPECT_EQ((Seen{"5:2", "6:-"}), recorder->seen);
    EXPECT_EQ((Seen{"3", "4", "1"}), OwnerItems());

    // Unloading clears the list; loading builds it again.
    recorder->seen.clear();
    EXPECT_EQ(S_OK, logic->put_loaded(0));
    EXPECT_EQ((Seen{"5:1", "5:3", "5:4", "6:-"}), recorder->seen);
    EXPECT_TRUE(OwnerItems().empty());
    recorder->seen.clear();
    Register(5); // not heard while unloaded
    EXPECT_TRUE(recorder->seen.empty());
    EXPECT_EQ(S_OK, logic->put_loaded(1));
    EXPECT_EQ((Seen{"1", "3", "4", "5"}), OwnerItems());
    logic->Detach();
}

TEST_F(ElementExtLogic, EventsOfItemsReachTheirAgents)
{
    Register(1);
    auto logic = Container(1);
    ASSERT_EQ(S_OK, logic->AttachTo(owner, nullptr));
    atl::CComPtr<IJvData> args, param;
    Util::Data::CreateJvData(&args);
    Util::Data::CreateJvData(&param);
    param->PutInt(L"nWho", 7);
    EXPECT_EQ(S_OK, logic->put_param(param));
    const GUID one = TestExtensionId(1), none = TestExtensionId(9);
    EXPECT_EQ(S_OK, logic->FireExtEvent(&one, FQ_EXTAGENT_SECONDARY, args));
    EXPECT_EQ((std::vector<int>{FQ_EXTAGENT_SECONDARY}), ExtensionOf(1)->events);
    EXPECT_EQ(static_cast<IJvDataRead *>(args.p), ExtensionOf(1)->lastArgs.p);
    EXPECT_EQ(E_FAIL, logic->FireExtEvent(&none, 0, args)) << "no agent has that extension";

    // The parameter is a copy; null leaves none.
    atl::CComPtr<IJvDataRead> kept;
    EXPECT_EQ(S_OK, logic->get_param(&kept));
    ASSERT_TRUE(kept);
    EXPECT_NE(static_cast<IJvDataRead *>(param.p), kept.p);
    kept = nullptr;
    EXPECT_EQ(S_OK, logic->put_param(nullptr));
    EXPECT_EQ(S_OK, logic->get_param(&kept));
    EXPECT_FALSE(kept);
    logic->Detach();
}

TEST_F(ElementExtLogic, SettingsAndTheirRefusals)
{
    // Before a point: attaching with "loaded" fails and attaches nothing; the logic calls are refused.
    atl::CComPtr<IFqElementExtLogic> bare;
    ASSERT_EQ(S_OK, Util::Fq::CreateObject(IID_IFqElementExtLogic, IID_IFqElementExtLogic, reinterpret_cast<void **>(&bare)));
    EXPECT_EQ(E_FAIL, bare->AttachTo(owner, nullptr));
    int count = -1;
    owner->GetAttachedCount(&count);
    EXPECT_EQ(0, count);
    EXPECT_EQ(E_FAIL, bare->CallLogic(1, 0));
    bool asserted = false;
    for (auto &line : Lines())
        for (auto &field : line)
            asserted = asserted || field.find(Utf8(L"必须先调用put_extPointId!")) != std::string::npos;
    EXPECT_TRUE(asserted);
    int value = 0;
    EXPECT_EQ(E_INVALIDARG, bare->SetLogicValue(1));
    EXPECT_EQ(E_INVALIDARG, bare->GetLogicValue(&value));
    EXPECT_EQ(E_FAIL, bare->SetLogicOptionA(1));
    EXPECT_EQ(E_INVALIDARG, bare->get_extPointId(nullptr));

    // With a point: a second point is refused, the first stays.
    ASSERT_EQ(S_OK, bare->put_extPointId(&point));
    const GUID other = TestExtensionId(200);
    EXPECT_EQ(E_PENDING, bare->put_extPointId(&other));
    GUID id = GUID_NULL;
    bare->get_extPointId(&id);
    EXPECT_TRUE(IsEqualGUID(point, id));
    EXPECT_EQ(S_OK, bare->GetLogicValue(&value));
    EXPECT_EQ(-1, value) << "the logic starts without a limit";

    // Unloaded before the attach: nothing is built until loaded turns on.
    Register(1);
    Register(2);
    atl::CComPtr<IFqContainerExtLogic> logic = Container(1);
    logic->put_loaded(0);
    ASSERT_EQ(S_OK, logic->AttachTo(owner, nullptr));
    EXPECT_TRUE(OwnerItems().empty());
    EXPECT_EQ(S_OK, logic->SetLogicValue(1)); // the logic's limit
    logic->put_loaded(1);
    EXPECT_EQ((Seen{"1"}), OwnerItems());

    // Listening twice subscribes once; not listening, newcomers are not heard.
    logic->put_listen(0);
    logic->put_listen(0);
    logic->SetLogicValue(-1);
    recorder->seen.clear();
    Register(3);
    EXPECT_TRUE(recorder->seen.empty());
    logic->put_listen(1);
    logic->put_listen(1);
    Register(4);
    EXPECT_EQ((Seen{"1:4", "4:4", "6:-"}), recorder->seen) << "heard once";
    logic->Detach();
}

TEST_F(ElementExtLogic, FailingAndGarbageAgentsEndOnlyTheirItem)
{
    Register(1);
    Register(2);
    Register(3);
    Register(4);
    ExtensionOf(1)->control = ControlAnswer::Fail;
    ExtensionOf(2)->control = ControlAnswer::Garbage;
    ExtensionOf(3)->control = ControlAnswer::Nothing;
    // Agent 4 lets go of itself while it is asked.
    TestExtensionAgent *leaving = agents[4];
    leaving->onQuery = [this] { Util::Extension::UnregisterAgent(point, TestExtensionId(4)); agents[4] = nullptr; };
    Register(5);
    auto logic = Container(1);
    ASSERT_EQ(S_OK, logic->AttachTo(owner, nullptr));
    EXPECT_EQ((Seen{"4", "5"}), OwnerItems());
    EXPECT_TRUE(LoggedExtensionLine());

    // The point keeps working.
    recorder->seen.clear();
    Register(6);
    EXPECT_EQ((Seen{"1:6", "4:6", "6:-"}), recorder->seen);
    logic->Detach();
}

TEST_F(ElementExtLogic, PlainElementLeavesTheWorkToTheHost)
{
    Register(1);
    auto logic = MakeLogic<IFqElementExtLogic>(IID_IFqElementExtLogic);
    ASSERT_EQ(S_OK, logic->AttachTo(owner, nullptr));
    EXPECT_EQ((Seen{"3:-"}), recorder->seen) << "nothing admitted, so no list change";
    EXPECT_TRUE(OwnerItems().empty());
    int respond = 0;
    EXPECT_EQ(S_OK, logic->OnUpdateExtension(agents[1], L"default", nullptr, &respond));
    EXPECT_EQ(1, respond);

    // Its helpers still ask the agent and tell the listeners.
    recorder->seen.clear();
    atl::CComPtr<IJvData> props;
    EXPECT_EQ(S_OK, logic->UtilGetProperties(agents[1], L"default", 0, &props));
    ASSERT_TRUE(props);
    EXPECT_EQ((Seen{"0:1"}), recorder->seen);
    atl::CComPtr<IFqControl> control;
    EXPECT_EQ(S_OK, logic->UtilGetControl(agents[1], L"default", owner, &control));
    ASSERT_TRUE(control);
    CJvBSTR name;
    control->get_name(&name);
    EXPECT_STREQ(Util::Com::GuidToString(TestExtensionId(1)).GetString(), name.GetString());
    EXPECT_EQ(E_INVALIDARG, logic->UtilGetControl(agents[1], L"default", nullptr, &control));
    EXPECT_EQ(E_INVALIDARG, logic->UtilGetProperties(nullptr, L"default", 0, &props));
    control->Detach();
    logic->Detach();
}

TEST_F(ElementExtLogic, ControlKindAppliesTheLastExtensionAndFallsBackToDefaults)
{
    atl::CComPtr<IFqControl> control;
    ASSERT_EQ(S_OK, Util::Fq::CreateObject(IID_IFqControl, IID_IFqControl, reinterpret_cast<void **>(&control)));
    owner = control;
    auto logic = MakeLogic<IFqControlExtLogic>(IID_IFqControlExtLogic);
    EXPECT_EQ(E_FAIL, logic->AttachTo(owner, nullptr)) << "no default properties yet";
    EXPECT_EQ(E_INVALIDARG, logic->put_defaultProperties(nullptr));
    atl::CComPtr<IJvData> defaults;
    Util::Data::CreateJvData(&defaults);
    defaults->PutString(L"name", L"plain");
    ASSERT_EQ(S_OK, logic->put_defaultProperties(defaults));

    // The agents give "name" as "text" would be: the control's name is what the test can read back,
    // and the exports drop a "name" field, so the agents' properties set "config" instead.
    auto configOf = [&] {
        CJvBSTR config;
        owner->get_config(&config);
        return std::wstring(config.GetString());
    };
    Register(1);
    Register(2);
    ExtensionOf(1)->props->PutString(L"config", L"one");
    ExtensionOf(2)->props->PutString(L"config", L"two");
    defaults->PutString(L"config", L"none");
    ASSERT_EQ(S_OK, logic->AttachTo(owner, nullptr));
    EXPECT_EQ(L"two", configOf()) << "the last extension added wins";
    Unregister(1);
    EXPECT_EQ(L"two", configOf()) << "removing another extension changes nothing";
    Unregister(2);
    EXPECT_EQ(L"none", configOf()) << "back to the defaults";
    logic->Detach();
}

} // namespace
