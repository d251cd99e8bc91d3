// The click report: ReportUserAction walks the extensions of the platform core's user-action report
// service and hands the report id to their agents. The service here is a test double registered on
// the real platform core; every double writes what it is asked into one shared log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "elements/controls/FqUserActionReport.h"
#include "fq/FqObjectApi.h"
#include "mirrane/JvCore.h"
#include "mirrane/JvExtension.h"

namespace
{

// Every double appends to this one vector, so a single comparison checks both what was asked and
// the order of calls across different objects. The fixture clears it around each test, and tests
// clear it again before each case.
std::vector<std::string> g_log;

// Copies up to the terminator. A null pointer gives an empty string and a code unit of 128 or more
// becomes '?', so a log entry stays plain ASCII.
std::string Narrow(LPCWSTR text)
{
    std::string out;
    for (; text && *text; ++text)
        out += *text < 128 ? static_cast<char>(*text) : '?';
    return out;
}

// Reference counting and QueryInterface for one interface besides IUnknown.
template <class Itf> class Double : public Itf
{
public:
    explicit Double(const IID& iid) : m_iid(iid) {}
    virtual ~Double() = default;
    STDMETHOD(QueryInterface)(REFIID iid, void** out) override
    {
        if (!out)
            return E_POINTER;
        // Clearing answers refuses only the double's own interface. IUnknown still succeeds, so
        // such an object can be handed out but not used.
        if (IsEqualIID(iid, IID_IUnknown) || (answers && IsEqualIID(iid, m_iid)))
        {
            *out = static_cast<Itf*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHOD_(ULONG, AddRef)() override { return ++refs; }
    // Release only counts and does not delete, so a test can still read refs afterwards. Balanced
    // calls bring it back to 1.
    STDMETHOD_(ULONG, Release)() override { return --refs; }

    ULONG refs = 1; // the test's own; doubles live on the stack
    bool answers = true;

private:
    IID m_iid;
};

class Agent : public Double<IJvUserActionAgent>
{
public:
    explicit Agent(std::string n) : Double(IID_IJvUserActionAgent), name(std::move(n)) {}
    STDMETHOD(ReportUserAction)(LPCWSTR reportId) override
    {
        g_log.push_back("report " + name + " " + Narrow(reportId));
        return E_FAIL; // ignored by the caller
    }
    std::string name;
};

// How an extension of the point behaves.
enum class Ext
{
    WithAgent,    // gives its agent
    NoAgent,      // GetAgent fails
    NullAgent,    // GetAgent succeeds with nothing
    ForeignAgent, // its agent does not answer the report interface
    Unreadable,   // the point fails to give it
};

class Extension : public Double<IJvExtension>
{
public:
    // The same name goes to the extension and its agent, so "agent e0" and "report e0 btnOk" in
    // the log belong to the same pair.
    Extension(std::string n, Ext b) : Double(IID_IJvExtension), name(n), behaviour(b), agent(n)
    {
        // A foreign agent is still handed out by GetAgent. The failure comes one step later, when
        // the caller queries it for IID_IJvUserActionAgent.
        agent.answers = behaviour != Ext::ForeignAgent;
    }
    STDMETHOD(GetAgent)(REFGUID service, IUnknown** out) override
    {
        // Logged before the behaviour is looked at, so refused requests show up too. A wrong
        // service id does not fail the call but changes the text, which breaks the comparison with
        // the expected log.
        g_log.push_back("agent " + name +
                        (IsEqualGUID(service, SID_JvUserActionReport) ? "" : " wrong service"));
        if (behaviour == Ext::NoAgent)
            return E_NOINTERFACE;
        if (behaviour == Ext::NullAgent)
        {
            *out = nullptr;
            return S_OK;
        }
        // Handed out as a plain IUnknown: the caller must ask for the report interface.
        *out = static_cast<IUnknown*>(&agent);
        // This reference belongs to the caller. The tests expect the agent's count to be back at 1
        // after the report.
        agent.AddRef();
        return S_OK;
    }
    std::string name;
    Ext behaviour;
    Agent agent;
};

class Point : public Double<IJvExtensionPoint>
{
public:
    Point() : Double(IID_IJvExtensionPoint) {}
    STDMETHOD(GetExtensionCount)(int* count) override
    {
        // Written before the failure check, so a failing count still leaves its entry in the log.
        g_log.push_back("count");
        if (countFails)
            return E_FAIL;
        *count = static_cast<int>(extensions.size());
        return S_OK;
    }
    STDMETHOD(GetExtension)(int index, REFIID iid, void** out) override
    {
        g_log.push_back("extension " + std::to_string(index) +
                        (IsEqualIID(iid, IID_IJvExtension) ? "" : " wrong iid"));
        // Both an index out of range and an unreadable extension fail without touching an
        // Extension object. The log then holds the "extension" entry with no "agent" entry after
        // it.
        if (index < 0 || index >= static_cast<int>(extensions.size()) ||
            extensions[index]->behaviour == Ext::Unreadable)
        {
            *out = nullptr;
            return E_FAIL;
        }
        // QueryInterface adds the reference that the caller has to release on the extension.
        return extensions[index]->QueryInterface(iid, out);
    }
    // Borrowed pointers: the test that fills the list owns the extensions and must keep them alive
    // while the point may be walked.
    std::vector<Extension*> extensions;
    bool countFails = false;
};

class Service : public Double<IJvExtensionService>
{
public:
    Service() : Double(IID_IJvExtensionService) {}
    STDMETHOD(GetExtensionPoint)(int index, IJvExtensionPoint** out) override
    {
        g_log.push_back("point " + std::to_string(index));
        if (!hasPoint)
        {
            *out = nullptr;
            return E_FAIL;
        }
        *out = &point;
        // The point is a member of the service, so this reference does not keep it alive; it only
        // makes a missing Release visible in point.refs.
        point.AddRef();
        return S_OK;
    }
    Point point;
    bool hasPoint = true;
};

class UserActionReport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_log.clear();
        ASSERT_EQ(S_OK, Util::Core::GetPlatformCore(&core));
    }
    void TearDown() override
    {
        // The service is a member of the fixture and dies with it soon after this, so the core's
        // registration has to be replaced while the core is still held.
        core->RegisterService(SID_JvUserActionReport, nullptr);
        core->Release();
        g_log.clear();
    }
    // Kept out of SetUp because tests first check what happens while the service is not yet
    // registered.
    void Register() { ASSERT_EQ(S_OK, core->RegisterService(SID_JvUserActionReport, &service)); }

    IJvCore* core = nullptr;
    Service service;
};

} // namespace

TEST_F(UserActionReport, PlatformCoreServiceLookUp)
{
    // Starts as a non-null junk value, so the null check below proves that the failed lookup wrote
    // the output.
    IUnknown* found = reinterpret_cast<IUnknown*>(1);
    EXPECT_FALSE(Util::Fq::GetPlatformCoreService(SID_JvUserActionReport, &found));
    EXPECT_EQ(nullptr, found);
    EXPECT_FALSE(Util::Fq::GetPlatformCoreService(SID_JvUserActionReport, nullptr));

    Register();
    EXPECT_TRUE(Util::Fq::GetPlatformCoreService(SID_JvUserActionReport, &found));
    EXPECT_EQ(static_cast<IUnknown*>(&service), found);
    // A successful lookup hands over a reference, which is given back here.
    found->Release();
}

// Each case gives the point a new set of extensions and compares the whole log, so an extra call
// fails the test just as a missing one does.
TEST_F(UserActionReport, AgentsHearTheIdInExtensionOrder)
{
    struct Case
    {
        const char* name;
        std::vector<Ext> extensions;
        std::vector<std::string> log; // after "point 0", "count"
    };
    // In the five-extension case each one is asked for its agent, but e0 gives none, e2 gives null
    // and e3's agent refuses the interface, leaving reports for e1 and e4. In the last case index
    // 1 fails, so index 2 is not requested and only e0 is reported.
    const Case cases[] = {
        {"no extensions", {}, {}},
        {"two agents, called after the walk",
         {Ext::WithAgent, Ext::WithAgent},
         {"extension 0", "agent e0", "extension 1", "agent e1", "report e0 btnOk", "report e1 btnOk"}},
        {"extensions without a usable agent are skipped",
         {Ext::NoAgent, Ext::WithAgent, Ext::NullAgent, Ext::ForeignAgent, Ext::WithAgent},
         {"extension 0", "agent e0", "extension 1", "agent e1", "extension 2", "agent e2", "extension 3",
          "agent e3", "extension 4", "agent e4", "report e1 btnOk", "report e4 btnOk"}},
        {"an unreadable extension ends the walk, agents found before it still hear",
         {Ext::WithAgent, Ext::Unreadable, Ext::WithAgent},
         {"extension 0", "agent e0", "extension 1", "report e0 btnOk"}},
    };
    Register();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<Extension*> made;
        // The name carries the index, so "agent e1" should directly follow "extension 1" in the
        // log.
        for (size_t i = 0; i < c.extensions.size(); ++i)
            made.push_back(new Extension("e" + std::to_string(i), c.extensions[i]));
        service.point.extensions = made;
        g_log.clear();
        // The core may hold references of its own on a registered service, so the count is
        // compared with this starting value and not with 1.
        const ULONG serviceRefs = service.refs;

        ReportUserAction(L"btnOk");

        std::vector<std::string> expected = {"point 0", "count"};
        expected.insert(expected.end(), c.log.begin(), c.log.end());
        EXPECT_EQ(expected, g_log);
        // Everything taken was given back.
        EXPECT_EQ(serviceRefs, service.refs);
        // Only the test's own reference may be left on the point, the extensions and their agents,
        // including those that were skipped.
        EXPECT_EQ(1u, service.point.refs);
        for (Extension* e : made)
        {
            EXPECT_EQ(1u, e->refs) << e->name;
            EXPECT_EQ(1u, e->agent.refs) << e->name;
            delete e;
        }
        // The extensions have just been deleted, so the point must not keep their addresses.
        service.point.extensions.clear();
    }
}

TEST_F(UserActionReport, NothingIsReportedWithoutTextServiceOrPoint)
{
    // A fully working extension, so a report would appear in the log if one of the conditions
    // below failed to stop the call.
    Extension one("e0", Ext::WithAgent);
    service.point.extensions = {&one};

    // Without the service nothing is asked.
    ReportUserAction(L"btnOk");
    EXPECT_TRUE(g_log.empty());

    // Registered before the text checks, so the empty log that follows is due to the missing text
    // and not to a missing service.
    Register();
    // No text: the service is not even asked.
    ReportUserAction(nullptr);
    ReportUserAction(L"");
    EXPECT_TRUE(g_log.empty());

    struct Case
    {
        const char* name;
        bool answers, hasPoint, countFails;
        // The complete expected log, with "point 0" and "count" written out, because these cases
        // stop at different steps before the first extension.
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {"service without the extension interface", false, true, false, {}},
        {"no point", true, false, false, {"point 0"}},
        {"point without a count", true, true, true, {"point 0", "count"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // All three switches are set in every round, so no failure carries over from the case
        // before. With answers false the log stays empty, as the query for the service interface
        // fails before a point can be requested.
        service.answers = c.answers;
        service.hasPoint = c.hasPoint;
        service.point.countFails = c.countFails;
        g_log.clear();
        const ULONG serviceRefs = service.refs;
        ReportUserAction(L"btnOk");
        EXPECT_EQ(c.log, g_log);
        EXPECT_EQ(serviceRefs, service.refs);
        EXPECT_EQ(1u, service.point.refs);
    }
    // No call got as far as fetching the extension, so its count has to be untouched.
    EXPECT_EQ(1u, one.refs);
}
