// The toolbar kind: a button or a combo button per extension, configs per kind, and the buttons'
// events reaching the agents as events 0, 1 and 2 with "pSourceFrame" only.
#include <gtest/gtest.h>

#include "fq/FqEventIds.h"
#include "fq/FqObjectApi.h"
#include "FqButton.h"
#include "FqComboButton.h"

#include "ExtensionTestSupport.h"
#include "jv/JvUtil.h"

namespace {

typedef std::vector<std::string> Seen;

class ToolbarExtLogic : public ExtensionFixture {
protected:
    // The elements are found under the GUID text of their extension's id. The pointer stays empty
    // when there is no such element, which the second test uses to see that a button is gone.
    atl::CComPtr<IFqElement> Item(BYTE n)
    {
        atl::CComPtr<IFqElement> item;
        owner->FindElementByName(CJvBSTR(CFqElementExtLogicName(n).c_str()), &item);
        return item;
    }
    static std::wstring CFqElementExtLogicName(BYTE n)
    {
        return std::wstring(Util::Com::GuidToString(TestExtensionId(n)).GetString());
    }
    // An ASSERT here leaves only this helper, not the test that called it.
    void Fire(IFqElement *item, int eventId)
    {
        atl::CComQIPtr<IFqEventSupporter> events(item);
        ASSERT_TRUE(events);
        atl::CComPtr<IJvData> args;
        Util::Data::CreateJvData(&args);
        // A value the agents must not receive: the second test counts their arguments and allows
        // just the source frame.
        args->PutInt(L"nX", 3);
        events->FireEvent(eventId, args);
    }
};

TEST_F(ToolbarExtLogic, ButtonsOrComboButtonsByTheProperties)
{
    Register(1);
    Register(2);
    // Set before AttachTo, where the elements are created: with this property extension 2 becomes
    // a combo button, without it extension 1 a plain one.
    ExtensionOf(2)->props->PutInt(L"dropMenu", 1);
    ExtensionOf(1)->props->PutString(L"config", L"fromAgent");
    auto logic = MakeLogic<IFqToolbarExtLogic>(IID_IFqToolbarExtLogic);
    EXPECT_EQ(E_INVALIDARG, logic->SetItemConfig(L"ComboButton", nullptr));
    ASSERT_EQ(S_OK, logic->SetItemConfig(L"ComboButton", L"dropConfig"));
    ASSERT_EQ(S_OK, logic->AttachTo(owner, nullptr));
    // The entries of an extension stay together, 1 before 2 as registered, and the last two carry
    // no extension number.
    EXPECT_EQ((Seen{"0:1", "4:1", "0:2", "4:2", "6:-", "3:-"}), recorder->seen);

    atl::CComPtr<IFqElement> plain = Item(1), combo = Item(2);
    ASSERT_TRUE(plain);
    ASSERT_TRUE(combo);
    EXPECT_TRUE(atl::CComQIPtr<IFqButton>(plain));
    atl::CComPtr<IUnknown> asCombo;
    EXPECT_EQ(S_OK, asCombo.QueryFrom(combo, IID_IFqComboButton));
    CJvBSTR config;
    plain->get_config(&config);
    EXPECT_STREQ(L"fromAgent", config.GetString()) << "no config set for \"Button\": the properties' own";
    config.Empty();
    combo->get_config(&config);
    // The config set for the kind reaches item 2, whose properties here name none.
    EXPECT_STREQ(L"dropConfig", config.GetString());
    logic->Detach();
}

TEST_F(ToolbarExtLogic, ButtonEventsReachTheAgents)
{
    Register(1);
    Register(2);
    ExtensionOf(2)->props->PutInt(L"dropMenu", 1);
    auto logic = MakeLogic<IFqToolbarExtLogic>(IID_IFqToolbarExtLogic);
    ASSERT_EQ(S_OK, logic->AttachTo(owner, nullptr));
    atl::CComPtr<IFqElement> plain = Item(1), combo = Item(2);

    struct Case {
        BYTE agent;
        int event;
        int expected; // -1: nothing reaches the agent
    } cases[] = {
        {1, FQEVT_COMMAND, FQ_EXTAGENT_MAIN},
        {1, FQEVT_BUTTON_PUSHEDCHANGE, FQ_EXTAGENT_MAIN},
        {1, FQEVT_LBUTTONDOWN, FQ_EXTAGENT_PRESS},
        {1, FQEVT_LCLICK, -1}, // not listened to
        {2, FQEVT_COMBOBUTTON_CLICK, FQ_EXTAGENT_MAIN},
        {2, FQEVT_COMBOBUTTON_DROPDOWN, FQ_EXTAGENT_SECONDARY},
        {2, FQEVT_LBUTTONDOWN, FQ_EXTAGENT_PRESS},
        {2, FQEVT_COMMAND, -1},
    };
    for (auto &c : cases) {
        TestElementExtension *extension = ExtensionOf(c.agent);
        // The attach and the earlier cases have left their own traces, so both records are cleared
        // before each event.
        extension->events.clear();
        extension->lastArgs = nullptr;
        Fire(c.agent == 1 ? plain : combo, c.event);
        // A negative value can stand for "nothing", as the agents' events start at 0.
        if (c.expected < 0) {
            EXPECT_TRUE(extension->events.empty()) << c.event;
            continue;
        }
        // Exactly one: a second report of the same event would fail too.
        ASSERT_EQ(1u, extension->events.size()) << c.event;
        EXPECT_EQ(c.expected, extension->events[0]) << c.event;
        ASSERT_TRUE(extension->lastArgs);
        // Fire put "nX" into the arguments, so a count of 1 shows that they were not passed on.
        EXPECT_EQ(1, extension->lastArgs->GetCount()) << "only \"pSourceFrame\"";
        atl::CComPtr<IFqFrame> source;
        extension->lastArgs->GetInterface(L"pSourceFrame", IID_IFqFrame, reinterpret_cast<void **>(&source));
        EXPECT_TRUE(atl::IsSameObject(source, c.agent == 1 ? plain : combo));
    }

    // A refresh without properties takes the button away, without an item-removed event.
    recorder->seen.clear();
    // The properties must be gone before UpdateAgent, which reads them again.
    ExtensionOf(1)->props = nullptr;
    Util::Extension::UpdateAgent(point, TestExtensionId(1), L"default", nullptr);
    EXPECT_FALSE(Item(1));
    EXPECT_EQ((Seen{"2:1", "6:-"}), recorder->seen);
    logic->Detach();
}

} // namespace
