/*
 * Checks how a config agent manager builds agents from metadata nodes in its base and skin stores,
 * keeps them by name and applies them to elements. Stores are filled by hand with nodes whose
 * "from" text tells which one an agent was read from. A request creates and registers an agent, a
 * tick of the sweep drops it once no element is joined to it, and a skin switch reads it again in
 * place. Most tests run on a private manager. Those in which elements must reach the manager
 * themselves run on the process-wide one, which is emptied around each test because its state
 * outlives them.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "atl/ComBSTR.h"
#include "atl/ComObject.h"
#include "atl/ComPtr.h"
#include "fq/FqElementApi.h"
#include "fq/FqObjectApi.h"
#include "markup/CFqCoConfigAgent.h"
#include "markup/CFqCoConfigAgentMgr.h"
#include "mirrane/JvTimer.h"

#include "MarkupStandIns.h"

namespace {

using atl::CComBSTR;
using atl::CComPtr;

// The cast is unchecked, so the agent must be a CFqCoConfigAgent and not null. A failed request
// therefore has to be caught with ASSERT before its result comes here.
CFqConfigAgent &Impl(IFqConfigAgent *agent) { return static_cast<CFqCoConfigAgent *>(agent)->GetImpl(); }

// The metadata of one agent as a configuration store holds it.
CComPtr<IJvData> AgentNode(LPCWSTR name, LPCWSTR from, LPCWSTR iid = nullptr)
{
    CComPtr<IJvData> props = NewNode(), attributes = NewNode();
    props->PutString(L"from", from);
    attributes->PutString(L"name", name);
    attributes->PutData(L"configProp", props);
    CComPtr<IJvData> node = ElementNode(IID_IFqConfigAgent, attributes);
    // Written after ElementNode so that the given text is the one that stands. Tests use it to
    // make nodes that look right but build no agent.
    if (iid)
        node->PutString(L"iid", iid);
    return node;
}

// Uses EXPECT because a function that returns a value cannot use ASSERT: on failure the test goes
// on with a null agent. The caller gets its own reference, so a call whose result is ignored
// leaves the agent to the manager's map.
CComPtr<IFqConfigAgent> GetFrom(IFqConfigAgentMgr *manager, LPCWSTR name)
{
    CComPtr<IFqConfigAgent> agent;
    EXPECT_EQ(S_OK, manager->GetAgent(CComBSTR(name), &agent)) << name;
    return agent;
}

// Reads the agent's current property node on every call, so it also shows when an existing agent
// has been read again from another store.
std::wstring FromOf(IFqConfigAgent *agent) { return StringOf(Impl(agent).GetPropertyNode(), L"from"); }

// One tick of the sweep timer, as the timer service gives it.
void TickSweep(CFqCoConfigAgentMgr *manager) { manager->GetSweepSink()->OnTimer(CFqCoConfigAgentMgr::kSweepTimerId); }

// Gives each test a new manager with empty stores, no agents and a change count of zero, and
// checks that its timer does not outlive it.
class ConfigAgentMgr : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process-wide manager (and its own timer) exists before the count: elements reach it.
        CComPtr<IFqConfigAgentMgr> service;
        ASSERT_TRUE(Util::Fq::GetConfigAgentMgr(&service));
        timersBefore = JvTimer::GetTimerCount();
        atl::CComObject<CFqCoConfigAgentMgr> *created = nullptr;
        ASSERT_EQ(S_OK, atl::CComObject<CFqCoConfigAgentMgr>::CreateInstance(&created));
        manager = created;
    }
    void TearDown() override
    {
        // Released by hand because the member's own destructor runs only after TearDown, too late
        // for the count. A test that leaks a reference to the manager fails here.
        manager.Release();
        EXPECT_EQ(timersBefore, JvTimer::GetTimerCount()) << "the sweep timer goes with the manager";
    }

    CComPtr<IFqConfigAgent> Get(LPCWSTR name) { return GetFrom(manager, name); }
    void Tick() { TickSweep(manager); }

    int timersBefore = 0;
    CComPtr<CFqCoConfigAgentMgr> manager;
};

// The process-wide manager, its stores emptied and its unused agents dropped before and after each test.
class ConfigAgentService : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Util::Fq::GetConfigAgentMgr(&service));
        // Borrowed without a reference: the pointer is good as long as service holds the object,
        // which is the whole test.
        manager = static_cast<CFqCoConfigAgentMgr *>(service.p);
        Empty();
    }
    void TearDown() override { Empty(); }
    // Also drops the agents no element uses any more.
    void Empty()
    {
        // Emptying a store does not unregister agents already made from it, hence the tick at the
        // end. By TearDown the test's local elements are gone and have left their agents, so the
        // sweep can drop them.
        manager->GetBaseStore()->RemoveAll();
        manager->GetSkinStore()->RemoveAll();
        Tick();
    }
    CComPtr<IFqConfigAgent> Get(LPCWSTR name) { return GetFrom(manager, name); }
    void Tick() { TickSweep(manager); }

    CComPtr<IFqConfigAgentMgr> service;
    CFqCoConfigAgentMgr *manager = nullptr; // the service's object
};

TEST_F(ConfigAgentMgr, StartsItsFiveSecondSweepTimer)
{
    EXPECT_EQ(timersBefore + 1, JvTimer::GetTimerCount());
    // Erasing is the way to prove which sink and id the timer runs for: the call returns 1 for the
    // one match.
    EXPECT_EQ(1, JvTimer::EraseTimerCallback(manager->GetSweepSink(), CFqCoConfigAgentMgr::kSweepTimerId))
        << "the pair (sink, 1) runs";
    // Restores what the check above erased, so that the manager ends the test with the timer it
    // started with.
    JvTimer::SetInterval(CFqCoConfigAgentMgr::kSweepInterval, manager->GetSweepSink(),
                         CFqCoConfigAgentMgr::kSweepTimerId);
}

TEST_F(ConfigAgentMgr, AnAgentIsMadeOnceFromTheSkinStoreBeforeTheBaseStore)
{
    manager->GetBaseStore()->PutData(L"both", AgentNode(L"both", L"base"));
    manager->GetSkinStore()->PutData(L"both", AgentNode(L"both", L"skin"));
    manager->GetBaseStore()->PutData(L"baseOnly", AgentNode(L"baseOnly", L"base"));

    CComPtr<IFqConfigAgent> both = Get(L"both");
    EXPECT_EQ(L"skin", FromOf(both));
    EXPECT_EQ(both.p, Get(L"both").p) << "registered and reused";
    EXPECT_EQ(L"base", FromOf(Get(L"baseOnly")));
    // The temporary reference from the request above is gone by now, so this also shows that the
    // map keeps the agent alive. FindAgent only looks up and never creates here.
    CComPtr<IFqConfigAgent> found;
    EXPECT_EQ(S_OK, manager->FindAgent(CComBSTR(L"baseOnly"), &found));
    EXPECT_EQ(2u, manager->GetAgentCount());
}

TEST_F(ConfigAgentMgr, NamesWithoutAnAgentAreRefusedAndRegisterNothing)
{
    // The iid is a well-formed GUID, yet not one that gives a config agent, unlike the text used
    // for "badSkin" below, which is no GUID at all.
    manager->GetBaseStore()->PutData(L"notAnAgent", AgentNode(L"notAnAgent", L"base", L"{A1767715-E4D9-464D-B62A-57142C58B9EE}"));
    manager->GetBaseStore()->PutString(L"notANode", L"text");
    // A skin node that builds no agent leaves the base node to answer.
    manager->GetSkinStore()->PutData(L"badSkin", AgentNode(L"badSkin", L"skin", L"not a guid"));
    manager->GetBaseStore()->PutData(L"badSkin", AgentNode(L"badSkin", L"base"));

    for (LPCWSTR name : {L"missing", L"notAnAgent", L"notANode"}) {
        // A marker address that is never dereferenced. It has to be a raw pointer, since a CComPtr
        // would try to release it. It proves that a refused request does not write the out
        // parameter, not even with null.
        IFqConfigAgent *untouched = reinterpret_cast<IFqConfigAgent *>(0x1234);
        EXPECT_EQ(E_FAIL, manager->GetAgent(CComBSTR(name), &untouched)) << name;
        EXPECT_EQ(reinterpret_cast<IFqConfigAgent *>(0x1234), untouched) << name;
        EXPECT_EQ(E_FAIL, manager->FindAgent(CComBSTR(name), &untouched)) << name;
    }
    EXPECT_EQ(L"base", FromOf(Get(L"badSkin")));
    // Only "badSkin" counts: neither the three refused names nor the failed skin node left an
    // entry behind.
    EXPECT_EQ(1u, manager->GetAgentCount());

    IFqConfigAgent *untouched = reinterpret_cast<IFqConfigAgent *>(0x1234);
    // A null name succeeds without writing the pointer, so S_OK alone does not tell a caller that
    // it received an agent.
    EXPECT_EQ(S_OK, manager->GetAgent(nullptr, &untouched));
    EXPECT_EQ(S_OK, manager->FindAgent(nullptr, &untouched));
    EXPECT_EQ(reinterpret_cast<IFqConfigAgent *>(0x1234), untouched);
}

TEST_F(ConfigAgentMgr, RegisteringReplacesByNameAndRemovingAnAbsentNameIsFine)
{
    CComPtr<IJvData> attributes = NewNode();
    attributes->PutString(L"name", L"manual");
    CComPtr<IFqConfigAgent> first, second;
    Util::Fq::CreateObject(IID_IFqConfigAgent, IID_IFqConfigAgent, reinterpret_cast<void **>(&first));
    Util::Fq::CreateObject(IID_IFqConfigAgent, IID_IFqConfigAgent, reinterpret_cast<void **>(&second));
    // Both agents parse the same node and so share the name "manual", which is the key they are
    // registered under.
    first->ParseAttributes(attributes);
    second->ParseAttributes(attributes);
    EXPECT_EQ(E_FAIL, manager->RegisterAgent(nullptr));
    EXPECT_EQ(S_OK, manager->RegisterAgent(first));
    EXPECT_EQ(S_OK, manager->RegisterAgent(second));
    // No store holds "manual", so the request can only be answered from the map, where the second
    // agent took the place of the first.
    EXPECT_EQ(second.p, Get(L"manual").p);
    EXPECT_EQ(S_OK, manager->RemoveAgent(CComBSTR(L"manual")));
    EXPECT_EQ(S_OK, manager->RemoveAgent(CComBSTR(L"manual")));
    EXPECT_EQ(0u, manager->GetAgentCount());
}

TEST_F(ConfigAgentMgr, PrepareMetadataSkipsNamesWithoutAnAgentAndStampsTheChangeCount)
{
    manager->GetBaseStore()->PutData(L"second", AgentNode(L"second", L"second"));
    CComPtr<IJvData> metadata = NewNode(), properties = NewNode();
    metadata->PutData(L"properties", properties);
    // "first" is in neither store and is passed over. The blanks around both names must be
    // dropped, or "second" would not be found.
    EXPECT_EQ(S_OK, manager->PrepareMetadata(CComBSTR(L" first , second"), metadata));
    // The values land in the node that was already under "properties", which is why the local
    // pointer sees them.
    EXPECT_EQ(L"second", StringOf(properties, L"from"));
    // Starts at 99 so that the 0 below must have been written. A new manager has had no skin
    // switch, so its change count is 0.
    DWORD stamp = 99;
    EXPECT_EQ(S_OK, metadata->GetDWORD(L"ModifyTime", &stamp));
    EXPECT_EQ(0u, stamp);
    EXPECT_EQ(S_OK, manager->PrepareMetadata(CComBSTR(L"second"), nullptr));
}

TEST_F(ConfigAgentMgr, ApplyToElementAppliesEveryNamedAgentInOrder)
{
    manager->GetBaseStore()->PutData(L"one", AgentNode(L"one", L"1"));
    manager->GetBaseStore()->PutData(L"two", AgentNode(L"two", L"2"));
    CComPtr<RecordingElement> element = RecordingElement::Make();
    EXPECT_EQ(S_OK, manager->ApplyToElement(nullptr));
    // The process-wide service knows none of these names, so only this manager applies them.
    element->put_config(CComBSTR(L"two, none,one"));
    // Clears the record so that it holds only what the call under test sends.
    element->GetImpl().parsed.clear();
    EXPECT_EQ(S_OK, manager->ApplyToElement(element));
    // The order is that of the config text, not that in which the store was filled, and each agent
    // sends its values in a parse of its own. The later agent can thus override the earlier one.
    EXPECT_EQ((std::vector<std::wstring>{L"from=2;", L"from=1;"}), element->GetImpl().parsed);
}

TEST_F(ConfigAgentMgr, TheSweepDropsAgentsNoElementUsesAndTheNextRequestMakesThemAgain)
{
    manager->GetBaseStore()->PutData(L"kept", AgentNode(L"kept", L"k"));
    manager->GetBaseStore()->PutData(L"idle", AgentNode(L"idle", L"i"));
    CComPtr<RecordingElement> element = RecordingElement::Make();
    CComPtr<IFqConfigAgent> kept = Get(L"kept");
    // Being in use means having an element joined, not being referenced: this call, not the
    // pointer held in kept, is what saves the agent from the first tick.
    kept->AddElement(element);
    Get(L"idle"); // the map holds the only reference
    const float live = GetFqConfigAgentCount();

    Tick();
    EXPECT_EQ(1u, manager->GetAgentCount());
    EXPECT_EQ(live - 1, GetFqConfigAgentCount()) << "the dropped agent is destroyed";
    CComPtr<IFqConfigAgent> found;
    EXPECT_EQ(E_FAIL, manager->FindAgent(CComBSTR(L"idle"), &found));
    EXPECT_EQ(S_OK, manager->FindAgent(CComBSTR(L"kept"), &found));
    found.Release();

    // With its only element gone the agent is swept although kept still refers to it. That
    // reference keeps the old object alive, so the new agent cannot get the same address and the
    // last comparison is reliable.
    kept->RemoveElement(element);
    Tick();
    EXPECT_EQ(0u, manager->GetAgentCount());
    EXPECT_NE(kept.p, Get(L"kept").p) << "made anew";
}

TEST_F(ConfigAgentMgr, NotifyReachesOnlyARegisteredAgent)
{
    manager->GetBaseStore()->PutData(L"lazy", AgentNode(L"lazy", L"l"));
    CComPtr<RecordingElement> element = RecordingElement::Make();
    // The store has a node for the name, but notifying looks only among registered agents, so the
    // answer is S_FALSE until a request has made one.
    EXPECT_EQ(S_FALSE, manager->NotifyAgent(element, CComBSTR(L"lazy")));
    EXPECT_EQ(0u, manager->GetAgentCount()) << "nothing created";
    Get(L"lazy");
    EXPECT_EQ(S_OK, manager->NotifyAgent(element, CComBSTR(L"lazy")));
}

TEST_F(ConfigAgentMgr, ALoadWithoutAMetadataManagerFailsAndLeavesTheStore)
{
    manager->GetBaseStore()->PutData(L"kept", AgentNode(L"kept", L"k"));
    EXPECT_EQ(E_FAIL, manager->LoadBaseConfig(CComBSTR(L"configs.xml"), CComBSTR(L"")));
    EXPECT_EQ(E_FAIL, manager->LoadSkinConfig(CComBSTR(L"configs.xml"), CComBSTR(L"")));
    // The node put in by hand is still there, so a load that fails must not have emptied the store
    // first.
    EXPECT_EQ(1, manager->GetBaseStore()->GetCount());
    EXPECT_EQ(0, manager->GetSkinStore()->GetCount());
}

// Agents apply themselves again through the process-wide manager, so this one runs on the service.
TEST_F(ConfigAgentService, ASkinSwitchReadsCreatedAgentsAgainReappliesThemAndCountsTheChange)
{
    manager->GetBaseStore()->PutData(L"look", AgentNode(L"look", L"base"));
    manager->GetSkinStore()->PutData(L"look", AgentNode(L"look", L"old skin"));
    manager->GetSkinStore()->PutData(L"untouched", AgentNode(L"untouched", L"skin"));
    CComPtr<IFqConfigAgent> look = Get(L"look");
    EXPECT_EQ(L"old skin", FromOf(look));
    CComPtr<RecordingElement> element = RecordingElement::Make();
    element->put_config(CComBSTR(L"look")); // joins the agent
    EXPECT_EQ(1u, Impl(look).GetRegisteredCount());
    element->GetImpl().parsed.clear();

    CComPtr<IJvData> prepared = NewNode();
    manager->PrepareMetadata(CComBSTR(L"look"), prepared);
    // The process-wide count may already have moved in earlier tests, so the checks below use
    // offsets from this stamp rather than fixed numbers.
    DWORD stamp = 0;
    prepared->GetDWORD(L"ModifyTime", &stamp);
    // Starts at TRUE so that the FALSE below must come from the call.
    BOOL modified = TRUE;
    EXPECT_EQ(S_OK, manager->IsModified(stamp, &modified));
    EXPECT_FALSE(modified);

    // Switching away: the base store's node, the skin store emptied.
    EXPECT_EQ(S_OK, manager->ApplySkinConfig(0));
    // The object has to stay the same, since elements are joined to it and a replacement would
    // lose them.
    EXPECT_EQ(look.p, Get(L"look").p) << "read again in place";
    EXPECT_EQ(L"base", FromOf(look));
    EXPECT_EQ((std::vector<std::wstring>{L"from=base;"}), element->GetImpl().parsed) << "reapplied to its element";
    EXPECT_EQ(0, manager->GetSkinStore()->GetCount());
    EXPECT_EQ(S_OK, manager->IsModified(stamp, &modified));
    EXPECT_TRUE(modified);
    CComPtr<IFqConfigAgent> notCreated;
    EXPECT_EQ(E_FAIL, manager->FindAgent(CComBSTR(L"untouched"), &notCreated)) << "only created agents are read";

    // The new skin's files, then its apply.
    manager->GetSkinStore()->PutData(L"look", AgentNode(L"look", L"new skin"));
    EXPECT_EQ(S_OK, manager->ApplySkinConfig(1));
    EXPECT_EQ(L"new skin", FromOf(look));
    // The record was not cleared after the first switch: one parse for "base" and one for "new
    // skin" make two.
    EXPECT_EQ(2u, element->GetImpl().parsed.size());
    EXPECT_EQ(S_OK, manager->IsModified(stamp + 2, &modified));
    EXPECT_FALSE(modified);

    // An empty skin store changes no agent but still counts.
    manager->GetSkinStore()->RemoveAll();
    EXPECT_EQ(S_OK, manager->ApplySkinConfig(1));
    EXPECT_EQ(L"new skin", FromOf(look));
    // Three calls to ApplySkinConfig raised the count by three, the last one without any agent to
    // read again.
    EXPECT_EQ(S_OK, manager->IsModified(stamp + 3, &modified));
    EXPECT_FALSE(modified);
    EXPECT_EQ(E_POINTER, manager->IsModified(0, nullptr));
}

TEST_F(ConfigAgentService, AnElementJoinsTheAgentItsConfigNamesAndLeavesItWhenDestroyed)
{
    manager->GetBaseStore()->PutData(L"serviceLook", AgentNode(L"serviceLook", L"service"));

    CComPtr<RecordingElement> element = RecordingElement::Make();
    CComPtr<IJvData> attributes = NewNode();
    attributes->PutString(L"config", L"serviceLook");
    element->ParseAttributes(attributes);
    CComPtr<IFqConfigAgent> agent;
    // FindAgent creates nothing, so success means that parsing the element's config attribute made
    // and registered the agent. ASSERT guards the unchecked cast on the next line.
    ASSERT_EQ(S_OK, service->FindAgent(CComBSTR(L"serviceLook"), &agent));
    EXPECT_EQ(1u, Impl(agent).GetRegisteredCount());
    // This is the last reference, so the element is destroyed and must take itself off the agent,
    // which holds elements without a reference and would keep a dangling pointer.
    element.Release();
    EXPECT_EQ(0u, Impl(agent).GetRegisteredCount());
    agent.Release();
    Tick();
    EXPECT_EQ(E_FAIL, service->FindAgent(CComBSTR(L"serviceLook"), &agent));
}

} // namespace
