// The extension framework over the real platform core: points with their agents and listeners, the
// per-point logic with a sink written for the tests, the sort, and the extension services with the
// typed agent match.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestExtensionAgent.h"
#include "mirrane/Mirrane.h"

namespace {

// Both Listener and Sink append here, so one comparison checks the order of calls across the two
// as well as their number. SetUp empties it, and the tests clear it again between steps.
std::vector<std::string> g_log;

// The tag is the last byte of the extension GUID as decimal text, which the expected logs rely on
// being the n passed to TestExtensionId. A null agent or a failing GetExtensionId gives "?"
// instead of a crash inside a callback.
std::string Tag(IJvExtensionAgent* agent)
{
    GUID id = GUID_NULL;
    if (!agent || FAILED(agent->GetExtensionId(&id))) return "?";
    return std::to_string(id.Data4[7]);
}

// A point GUID per test, so the platform core's points never carry over.
GUID TestPoint(BYTE n) { return GUID{0x7E570000u, 0x0001, 0x0002, {0x90, 0, 0, 0, 0, 0, 0, n}}; }

// The agent comes back with one reference that belongs to the caller, who must Attach or Release
// it. INT_MIN stands for "no order" and leaves config alone, so negative orders such as -1 remain
// usable as real values.
TestExtensionAgent* MakeAgent(BYTE n, int order = INT_MIN)
{
    auto* agent = new TestExtensionAgent(TestExtensionId(n));
    if (order != INT_MIN) {
        Util::Data::CreateJvData(&agent->config);
        agent->config->PutInt(L"order", order);
    }
    return agent;
}

// A COM object meant to live on the stack or as a member. Its interface id comes through the
// constructor because the template parameter alone does not supply it here. The count is public,
// so a test can check that every reference handed out has come back.
template <class Itf>
class DispatchDouble : public Itf {
public:
    explicit DispatchDouble(const IID& iid) : m_iid(iid) {}
    STDMETHOD(QueryInterface)(REFIID iid, void** out) override
    {
        // The same pointer serves all three ids, since Itf itself derives from IDispatch and
        // IUnknown. Any other id gets a null pointer along with the error, as COM callers expect.
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) || IsEqualIID(iid, m_iid)) {
            *out = static_cast<Itf*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHOD_(ULONG, AddRef)() override { return ++refs; }
    // Counts down but never deletes: the owner is a scope or a fixture, not the count.
    STDMETHOD_(ULONG, Release)() override { return --refs; }
    STDMETHOD(GetTypeInfoCount)(UINT*) override { return E_NOTIMPL; }
    STDMETHOD(GetTypeInfo)(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHOD(GetIDsOfNames)(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHOD(Invoke)(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }
    // Starts at 1 for the owner, so a value of 1 at the end of a test means that nobody else still
    // holds the object.
    ULONG refs = 1;

private:
    IID m_iid;
};

class Listener : public DispatchDouble<IJvExtensionPointListener> {
public:
    Listener() : DispatchDouble(IID_IJvExtensionPointListener) {}
    STDMETHOD(OnExtensionRegister)(IJvExtensionAgent* a) override { return Note("register " + Tag(a)); }
    STDMETHOD(OnExtensionUnregister)(IJvExtensionAgent* a) override { return Note("unregister " + Tag(a)); }
    // The type is copied into a std::wstring, so it must not be null, and it is narrowed one
    // character at a time, which is only right for ASCII text such as "default".
    STDMETHOD(OnExtensionUpdate)(IJvExtensionAgent* a, LPCWSTR type, IJvData*) override
    {
        std::wstring t(type);
        return Note("update " + Tag(a) + " " + std::string(t.begin(), t.end()));
    }
    STDMETHOD(Reserved10)() override { return S_OK; }
    STDMETHOD_(void, Reserved11)() override {}

private:
    HRESULT Note(const std::string& s)
    {
        g_log.push_back(s);
        return S_OK;
    }
};

// Adds every agent except those it is told to refuse or to fail on.
class Sink : public DispatchDouble<IJvExtensionLogicSink> {
public:
    Sink() : DispatchDouble(IID_IJvExtensionLogicSink) {}
    // Both hold tags as made by Tag, for example "3". When a tag is in both lists, fail wins
    // because OnAddExtension looks there first.
    std::vector<std::string> refuse, fail;
    // What OnRefreshExtension hands back through done. 0 tells the logic that the item is gone,
    // and the logic then drops the agent from its list.
    int doneAnswer = 1;
    STDMETHOD(OnAddExtension)(IJvExtensionAgent* a, LONG_PTR, int* added) override
    {
        std::string tag = Tag(a);
        // Logged before the answer is chosen, so the log shows every offer, including the refused
        // and failed ones.
        g_log.push_back("add " + tag);
        // Returns without writing added, so the logic has to go by the HRESULT here.
        if (Has(fail, tag)) return E_FAIL;
        *added = Has(refuse, tag) ? 0 : 1;
        return S_OK;
    }
    STDMETHOD(OnRemoveExtension)(IJvExtensionAgent* a, LONG_PTR) override
    {
        g_log.push_back("remove " + Tag(a));
        return S_OK;
    }
    STDMETHOD(OnRefreshExtension)(IJvExtensionAgent* a, LPCWSTR, int, LONG_PTR, int* done) override
    {
        g_log.push_back("refresh " + Tag(a));
        *done = doneAnswer;
        return S_OK;
    }
    STDMETHOD(OnListChanged)(LONG_PTR) override
    {
        g_log.push_back("changed");
        return S_OK;
    }
    STDMETHOD(Reserved11)() override { return S_OK; }
    STDMETHOD_(void, Reserved12)() override {}

private:
    static bool Has(const std::vector<std::string>& v, const std::string& s)
    {
        for (auto& x : v)
            if (x == s) return true;
        return false;
    }
};

// Runs each test against one extension point of the real core. Whatever a test puts on that point
// through Register is written down, so that TearDown can take it off again.
class ExtensionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_log.clear();
        ASSERT_EQ(S_OK, Util::Core::GetPlatformCore(&core));
    }
    void TearDown() override
    {
        // The list may name an extension twice, or one the test has already removed. That does no
        // harm: unregistering an absent agent answers S_FALSE, and the result is ignored.
        for (BYTE n : registered) Util::Extension::UnregisterAgent(point, TestExtensionId(n));
        // The listener is a member of the fixture and dies with it, so the point must let go of it
        // first, also when a test stopped halfway.
        core->Unsubscribe(&point, &listener);
    }
    void Register(BYTE n, int order = INT_MIN)
    {
        atl::CComPtr<IJvExtensionAgent> agent;
        // Attach takes over the reference from MakeAgent without adding one. When the local
        // pointer goes, the agent lives on only through the references the point took.
        agent.Attach(MakeAgent(n, order));
        ASSERT_EQ(S_OK, Util::Extension::RegisterAgent(point, agent));
        registered.push_back(n);
    }
    // Reads the agents back from the core by index, so the result is the point's own order. A
    // failed lookup gives the same empty list as a point without agents.
    std::vector<std::string> PointOrder()
    {
        atl::CComPtr<IUnknown> object;
        atl::CComPtr<IJvExtensionAgentPoint> agents;
        std::vector<std::string> tags;
        if (FAILED(core->GetExtensionPoint(&point, &object)) ||
            FAILED(agents.QueryFrom(object)))
            return tags;
        int count = 0;
        agents->GetAgentCount(&count);
        for (int i = 0; i < count; ++i) {
            atl::CComPtr<IJvExtensionAgent> agent;
            agents->GetAgentAt(i, &agent);
            tags.push_back(Tag(agent));
        }
        return tags;
    }

    // The mask keeps 0 to 127 and the addition shifts that to 1 to 128, so the byte fits and is
    // never zero. A seed of 300 gives 300 & 127 = 44, hence 45.
    GUID point = TestPoint(static_cast<BYTE>(::testing::UnitTest::GetInstance()->random_seed() & 0x7F) + 1);
    atl::CComPtr<IJvCore> core;
    Listener listener;
    std::vector<BYTE> registered;
};

// Short enough to write expected logs in place. A Log with several entries needs extra parentheses
// inside EXPECT_EQ, because the preprocessor would otherwise split the macro's arguments at the
// commas between the braces.
typedef std::vector<std::string> Log;

TEST_F(ExtensionTest, ListenersHearAgentsComeGoBeReplacedAndAskForUpdates)
{
    ASSERT_EQ(S_OK, core->Subscribe(&point, &listener));
    // A second subscription of the same listener is not an error, but it must not count twice: the
    // log below holds each event once.
    EXPECT_EQ(S_FALSE, core->Subscribe(&point, &listener));
    Register(1);
    Register(2);
    Register(1);  // the same extension again replaces the first agent
    EXPECT_EQ(S_OK, Util::Extension::UpdateAgent(point, TestExtensionId(2), L"default", nullptr));
    EXPECT_EQ(S_FALSE, Util::Extension::UpdateAgent(point, TestExtensionId(9), L"default", nullptr));
    EXPECT_EQ(S_OK, Util::Extension::UnregisterAgent(point, TestExtensionId(2)));
    EXPECT_EQ(S_FALSE, Util::Extension::UnregisterAgent(point, TestExtensionId(2)));
    // Replacing agent 1 is heard as "unregister 1" followed by "register 1". The two calls that
    // answered S_FALSE leave no entry.
    EXPECT_EQ((Log{"register 1", "register 2", "unregister 1", "register 1", "update 2 default", "unregister 2"}), g_log);
    EXPECT_EQ(Log{"1"}, PointOrder());

    EXPECT_EQ(S_OK, core->Unsubscribe(&point, &listener));
    EXPECT_EQ(S_FALSE, core->Unsubscribe(&point, &listener));
    Register(3);
    // Still the six entries from above: Register(3) came after the listener had left.
    EXPECT_EQ(6u, g_log.size());
    // The point has given back the reference it took when subscribing.
    EXPECT_EQ(1u, listener.refs);
}

TEST_F(ExtensionTest, AgentsWithoutAnIdAreRefused)
{
    // Kept as a raw pointer, so that the count can be read after the refusals and the creation
    // reference released by hand.
    auto* bad = MakeAgent(4);
    bad->idResult = E_FAIL;
    EXPECT_EQ(E_INVALIDARG, Util::Extension::RegisterAgent(point, bad));
    bad->idResult = S_OK;
    // The second way to lack an id: the call now succeeds but delivers GUID_NULL.
    bad->id = GUID_NULL;
    EXPECT_EQ(E_INVALIDARG, Util::Extension::RegisterAgent(point, bad));
    EXPECT_EQ(E_INVALIDARG, Util::Extension::RegisterAgent(point, nullptr));
    // The refused registrations kept no reference to the agent.
    EXPECT_EQ(1u, bad->refs);
    bad->Release();
    EXPECT_TRUE(PointOrder().empty());
}

TEST_F(ExtensionTest, PointsAndSortsFollowTheOrderRules)
{
    // Ordered agents first by ascending order, then the unordered ones, ties by registration.
    Register(1);
    Register(2, 5);
    Register(3, -1);
    Register(4);
    Register(5, 5);
    // Order -1 puts 3 first. 2 and 5 share order 5 and keep their order of registration, and so do
    // 1 and 4, which have no order at all.
    EXPECT_EQ((Log{"3", "2", "5", "1", "4"}), PointOrder());

    atl::CComPtr<IJvExtensionSort> sort;
    ASSERT_EQ(S_OK, Util::Extension::CreateExtensionSort(point, &sort));
    // The sort compares names, not agents. A registered extension is recognised by the text form
    // of its GUID.
    auto name = [](BYTE n) { return std::wstring(Util::Com::GuidToString(TestExtensionId(n)).GetString()); };
    // The last member is 1 when a must come before b and 0 otherwise, so an entry compared with
    // itself gives 0. Names the point does not know, such as "plain", go behind every registered
    // one, even behind agent 1 which has no order. Two unknown names are compared with each other,
    // so "a" comes before "b". Extension 9 was never registered and counts as unknown too.
    struct Case {
        std::wstring a, b;
        int before;
    } cases[] = {
        {name(3), name(2), 1}, {name(2), name(3), 0}, {name(2), name(5), 1}, {name(1), name(4), 1},
        {name(4), name(5), 0}, {name(1), name(1), 0}, {L"plain", name(1), 0}, {name(1), L"plain", 1},
        {L"a", L"b", 1},       {name(9), L"a", 0},
    };
    for (auto& c : cases) {
        // 7 is neither of the valid answers, so a Compare that returns S_OK without writing the
        // result is caught.
        int result = 7;
        ASSERT_EQ(S_OK, sort->Compare(c.a.c_str(), c.b.c_str(), &result));
        EXPECT_EQ(c.before, result) << std::string(c.a.begin(), c.a.end());
    }
    EXPECT_EQ(E_POINTER, sort->Compare(L"a", L"b", nullptr));
}

TEST_F(ExtensionTest, LogicKeepsItsListInStepWithThePoint)
{
    // The orders run against the numbers, so agent 2 is offered first. That tells sorting by order
    // apart from sorting by registration.
    Register(1, 2);
    Register(2, 1);
    atl::CComPtr<IJvExtensionLogic> logic;
    ASSERT_EQ(S_OK, Util::Extension::CreateExtensionLogic(point, &logic));
    EXPECT_EQ(E_FAIL, logic->Build(0));  // no sink yet
    Sink sink;
    ASSERT_EQ(S_OK, logic->SetSink(&sink));
    ASSERT_EQ(S_OK, logic->Build(0));
    EXPECT_EQ((Log{"add 2", "add 1", "changed"}), g_log);

    g_log.clear();
    // This agent is never put on the point, only handed to the logic directly. It therefore plays
    // no part in the rebuild further down.
    atl::CComPtr<IJvExtensionAgent> third;
    third.Attach(MakeAgent(3));
    EXPECT_EQ(S_OK, logic->OnRegister(third, 0));
    EXPECT_EQ(S_FALSE, logic->OnRegister(third, 0));  // already admitted
    EXPECT_EQ(S_OK, logic->OnUnregister(third, 0));
    EXPECT_EQ(S_FALSE, logic->OnUnregister(third, 0));
    // A repeated call answers S_FALSE and is silent: the sink hears "changed" only when the list
    // really changed.
    EXPECT_EQ((Log{"add 3", "changed", "remove 3", "changed"}), g_log);

    g_log.clear();
    atl::CComPtr<IUnknown> object;
    core->GetExtensionPoint(&point, &object);
    atl::CComQIPtr<IJvExtensionAgentPoint> agents(object);
    atl::CComPtr<IJvExtensionAgent> first;
    const GUID firstId = TestExtensionId(1);
    // Fetches the agent object the point holds, the same one the logic admitted during Build.
    ASSERT_EQ(S_OK, agents->FindAgent(&firstId, &first));
    sink.doneAnswer = 0;  // the refresh finds no item any more: the agent leaves the list
    EXPECT_EQ(S_OK, logic->Update(first, L"default", nullptr, 0));
    int count = 0;
    logic->GetCount(&count);
    EXPECT_EQ(1, count);
    // There is no "remove 1" here. The sink itself reported its item as gone, so the logic only
    // drops the agent and announces the change.
    EXPECT_EQ((Log{"refresh 1", "changed"}), g_log);

    g_log.clear();
    EXPECT_EQ(S_OK, logic->Call(JVEXT_CALL_REBUILD, 0, 0));
    // Only agent 2 was still listed, so only it is removed. The new build starts from the point
    // again, which is how agent 1 returns although its refresh had dropped it. Taking down and
    // building up each end with their own "changed".
    EXPECT_EQ((Log{"remove 2", "changed", "add 2", "add 1", "changed"}), g_log);
    EXPECT_EQ(E_INVALIDARG, logic->Call(99, 0, 0));

    g_log.clear();
    EXPECT_EQ(S_OK, logic->Clear(0));
    // Clearing follows the list order and announces the change once, after the last removal.
    EXPECT_EQ((Log{"remove 2", "remove 1", "changed"}), g_log);
    g_log.clear();
    EXPECT_EQ(S_FALSE, logic->OnRegister(third, 0));  // not built: nothing is added
    EXPECT_TRUE(g_log.empty());
    // The logic holds a reference to the sink until it is destroyed, so it has to go before the
    // count is checked.
    logic = nullptr;
    EXPECT_EQ(1u, sink.refs);
}

TEST_F(ExtensionTest, LogicLimitDescendingAndFailingSinks)
{
    Register(1, 1);
    Register(2, 2);
    Register(3, 3);
    Register(4, 4);
    atl::CComPtr<IJvExtensionLogic> logic;
    ASSERT_EQ(S_OK, Util::Extension::CreateExtensionLogic(point, &logic));
    Sink sink;
    // Tags to fail and to refuse are set before Build, since the offers are made during that call.
    sink.fail = {"4"};     // a failing item is left out, the rest is still offered
    sink.refuse = {"3"};
    logic->SetSink(&sink);
    logic->SetDescending(1);
    logic->SetLimit(1);
    ASSERT_EQ(S_OK, logic->Build(0));
    // Descending order offers 4, 3, 2, 1. Agent 4 fails and 3 is refused, so neither uses up the
    // limit of one. Agent 2 takes the place, and 1 is not offered at all.
    EXPECT_EQ((Log{"add 4", "add 3", "add 2", "changed"}), g_log);

    // The one place comes free: the next agent waiting in the order takes it.
    g_log.clear();
    atl::CComPtr<IUnknown> object;
    core->GetExtensionPoint(&point, &object);
    atl::CComQIPtr<IJvExtensionAgentPoint> agents(object);
    atl::CComPtr<IJvExtensionAgent> two;
    const GUID twoId = TestExtensionId(2);
    // The pointer has to be fetched while the agent is still on the point, because OnUnregister
    // below needs it after the removal.
    agents->FindAgent(&twoId, &two);
    ASSERT_EQ(S_OK, Util::Extension::UnregisterAgent(point, twoId));
    // The logic does not hear of the removal by itself here, so the test passes it on. The agent
    // is already off the point, and the refill sees only 4, 3 and 1.
    EXPECT_EQ(S_OK, logic->OnUnregister(two, 0));
    // Earlier refusals are not remembered: 4 and 3 are asked again before 1 gets the place.
    // Removal and refill together give one "changed".
    EXPECT_EQ((Log{"remove 2", "add 4", "add 3", "add 1", "changed"}), g_log);

    g_log.clear();
    logic->SetNotifyListChanged(0);
    logic->Clear(0);
    // With the notification off the removal is still reported, only the closing "changed" is
    // missing.
    EXPECT_EQ((Log{"remove 1"}), g_log);
}

TEST_F(ExtensionTest, ServicesListTheirExtensionsAndTheTypedMatchFilters)
{
    const GUID service = {0x7E570001u, 0x0001, 0x0002, {0x91, 0, 0, 0, 0, 0, 0, 1}};
    // types is a list separated by commas or semicolons. Blanks and case do not matter, so
    // "weather; News" matches "news". Whole entries are compared, which keeps "newsletter" out.
    // With null no config is made, and such an agent never passes the typed match.
    struct Entry {
        BYTE n;
        const wchar_t* types;
    } entries[] = {{1, L"weather; News"}, {2, nullptr}, {3, L"stocks,news"}, {4, L"newsletter"}};
    for (auto& e : entries) {
        atl::CComPtr<IJvData> config;
        if (e.types) {
            Util::Data::CreateJvData(&config);
            config->PutString(L"types", e.types);
        }
        atl::CComPtr<IJvExtensionAgent> agent;
        agent.Attach(MakeAgent(e.n));
        ASSERT_EQ(S_OK, Util::Extension::AddServiceAgent(service, TestExtensionId(e.n), agent, config));
    }
    atl::CComPtr<IUnknown> found;
    ASSERT_EQ(S_OK, core->GetService(service, &found));
    atl::CComQIPtr<IJvExtensionServiceList> lists(found);
    ASSERT_TRUE(lists);
    atl::CComPtr<IJvExtensionAgentMatch> match;
    ASSERT_EQ(S_OK, Util::Extension::CreateTypedExtensionAgentMatch(L"news", &match));
    EXPECT_EQ(E_INVALIDARG, Util::Extension::CreateTypedExtensionAgentMatch(L"", &atl::CComPtr<IJvExtensionAgentMatch>()));

    // Turns a list of extensions into tags. An extension hands out its agent only under the GUID
    // of its service. Asking with GUID_NULL must give "not found", which is checked for each entry
    // on the way.
    auto tags = [&](IJvExtensionPoint* list) {
        std::vector<std::string> out;
        int count = 0;
        list->GetExtensionCount(&count);
        for (int i = 0; i < count; ++i) {
            atl::CComPtr<IJvExtension> extension;
            atl::CComPtr<IUnknown> agent;
            list->GetExtension(i, IID_IJvExtension, reinterpret_cast<void**>(&extension));
            EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_NOT_FOUND), extension->GetAgent(GUID_NULL, &agent));
            extension->GetAgent(service, &agent);
            out.push_back(Tag(atl::CComQIPtr<IJvExtensionAgent>(agent)));
        }
        return out;
    };
    atl::CComPtr<IJvExtensionPoint> all, typed;
    // The same service object seen through a second interface: this one gives the complete list,
    // while lists gives a list filtered by a match.
    atl::CComQIPtr<IJvExtensionService> points(found);
    ASSERT_EQ(S_OK, points->GetExtensionPoint(0, &all));
    EXPECT_EQ((Log{"1", "2", "3", "4"}), tags(all));
    ASSERT_EQ(S_OK, lists->ListExtensions(match, &typed));
    EXPECT_EQ((Log{"1", "3"}), tags(typed));

    EXPECT_EQ(S_OK, Util::Extension::RemoveServiceAgent(service, TestExtensionId(3)));
    EXPECT_EQ(S_FALSE, Util::Extension::RemoveServiceAgent(service, TestExtensionId(3)));
    // Lets go of the earlier list before the variable is used as an out parameter again. A fresh
    // listing is needed to see the removal.
    typed = nullptr;
    lists->ListExtensions(match, &typed);
    EXPECT_EQ((Log{"1"}), tags(typed));

    // A host's own object under the GUID is left alone.
    const GUID hostService = {0x7E570001u, 0x0001, 0x0002, {0x91, 0, 0, 0, 0, 0, 0, 2}};
    // Any COM object that is not an extension service will do. Adding an agent must then fail
    // instead of replacing the host's object.
    Listener hostObject;
    core->RegisterService(hostService, &hostObject);
    atl::CComPtr<IJvExtensionAgent> agent;
    agent.Attach(MakeAgent(5));
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_ALREADY_EXISTS),
              Util::Extension::AddServiceAgent(hostService, TestExtensionId(5), agent, nullptr));
    // hostObject is a local variable, so the core's entry has to be cleared before it goes out of
    // scope.
    core->RegisterService(hostService, nullptr);
    // Services are not covered by TearDown, which only knows the point. Extension 3 is already
    // gone, and its S_FALSE is ignored.
    for (auto& e : entries) Util::Extension::RemoveServiceAgent(service, TestExtensionId(e.n));
}

} // namespace
