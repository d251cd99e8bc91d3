/*
 * Runs the module update workflow against a test server and checks its exit pair, its events and
 * the state it leaves in the ini file and the stored databases. The fixture registers a parent
 * double that receives the exit, a wizard double that notes the events and a factory that makes
 * scripted strategies. A run starts with a posted message and is pumped until the parent has its
 * exit. The tests of stored answers skip the workflow and call the automatic query logic on a
 * pkginfo.db they write themselves. Flags in the ini file carry over from run to run, so tests
 * delete or set them where a known start matters.
 */
#include "AUQueryLogic.h"
#include "AppUtil.h"
#include "FileUtil.h"
#include "ModuleUpdateWorkFlow.h"
#include "PkgInfoIO.h"
#include "UpdateTaskIO.h"

#include "AppTestSupport.h"
#include "ParentFlowDouble.h"
#include "QueryServerFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The GUID a run is accepted with, in upper or lower case; another GUID ends the run with 2, 0
// before any query.
const wchar_t kMainGuid[] = L"{D99AB25B-93A0-44fb-B89A-242D2FAB87B7}";
const wchar_t kPluginGuid[] = L"{5B0F4A6E-2C3D-4E5F-8A9B-0C1D2E3F4A5B}";

// A strategy as the module update drives one: records what it was given and, when started, ends with
// its scripted code after setting the update flag it was told to.
class CStrategyDouble : public CUpdateStrategyBase
{
public:
    CStrategyDouble(int strategy, IUpdateStrategyExit* owner)
        : strategy(strategy), owner(owner), createdOn(GetCurrentThreadId())
    {
    }
    void Start() override
    {
        ++starts;
        // The flag has to be in the data centre before the exit is reported, because the end of
        // the run decides by it whether a task is saved for a later resume. Without a centre the
        // script sets no flag.
        if (centre)
            centre->SetUpdateFlag(updateFlag);
        // The exit is reported from inside Start, so the owner must cope with a strategy that ends
        // before Start has returned.
        owner->OnStrategyExit(exitCode, 0);
    }
    BYTE GetActivity() const override { return activity; }
    void SetActivity(BYTE a) override { activity = a; }
    void GetPackageList(CStringList& guids) const override { CopyStringList(list, guids); }
    void SetPackageList(const CStringList& guids) override
    {
        // Emptied first, so that a restored list takes the place of the scripted one.
        list.RemoveAll();
        CopyStringList(guids, list);
    }

    int strategy;
    IUpdateStrategyExit* owner;
    // Tells a strategy that was created but refused before its start from one that ran.
    int starts = 0;
    DWORD createdOn;  // the strategy owns windows: it must be made on the UI thread
    BYTE activity = 0;
    CStringList list;
    CUpdateDataCenter* centre = nullptr;
    BYTE updateFlag = 0;
    int exitCode = 0;
};

// The strategy made last. It belongs to the workflow that asked for it, so tests look through this
// pointer while that workflow still exists.
CStrategyDouble* g_strategy = nullptr;
// What the next strategy does.
struct StrategyScript
{
    BYTE activity = 0;
    std::vector<const wchar_t*> list;
    BYTE updateFlag = 0;
    int exitCode = 0;
    CUpdateDataCenter* centre = nullptr;
} g_script;

CUpdateStrategyBase* CreateStrategyDouble(int strategy, IUpdateStrategyExit* owner)
{
    // The script is copied when the strategy is made, so a test has to fill g_script before it
    // calls Run.
    g_strategy = new CStrategyDouble(strategy, owner);
    g_strategy->activity = g_script.activity;
    for (const wchar_t* guid : g_script.list)
        g_strategy->list.AddTail(guid);
    g_strategy->updateFlag = g_script.updateFlag;
    g_strategy->exitCode = g_script.exitCode;
    g_strategy->centre = g_script.centre;
    return g_strategy;
}

// The wizard's side: the workflow's events and, once a query logic exists, the query's.
class CWizardScript
{
    DECLARE_ALIVE_GUARD()
public:
    CWizardScript() { InitializeCriticalSection(&lock); }
    ~CWizardScript() { DeleteCriticalSection(&lock); }
    void Note(const std::string& e)
    {
        // The query reports its events on the download thread while the workflow reports on the UI
        // thread, so additions to the list are guarded.
        EnterCriticalSection(&lock);
        events.push_back(e);
        LeaveCriticalSection(&lock);
    }
    void OnHook(int kind)
    {
        Note(kind == MODULEHOOK_QUERY ? "hook query" : "hook strategy");
        // The query logic does not exist when the workflow is created, so its events can be
        // connected no earlier than at this hook. A restored run never has one.
        if (kind == MODULEHOOK_QUERY && flow && flow->GetQueryLogic())
        {
            CUpdateQueryBase* q = flow->GetQueryLogic();
            q->HookEvtQueryUpdateFailed(this, &CWizardScript::OnQueryFailed);
            q->HookEvtQueryNoUpdateAvailable(this, &CWizardScript::OnNoUpdate);
            q->HookEvtQueryDownloadCompleted(this, &CWizardScript::OnCompleted);
        }
    }
    void OnQueryFailed() { Note("query failed"); }
    void OnNoUpdate() { Note("no update"); }
    void OnCompleted() { Note("completed"); }
    void OnCollectFailed() { Note("collect failed"); }
    void OnUnhandled() { Note("unhandled"); }
    void OnPreset(enumUIModePreset p) { Note("preset " + std::to_string(int(p))); }
    bool Saw(const std::string& e)
    {
        for (const auto& x : events)
            if (x == e)
                return true;
        return false;
    }

    CModuleUpdateWorkFlow* flow = nullptr;
    std::vector<std::string> events;
    CRITICAL_SECTION lock;
};

using querytext::Package;
using querytext::PackagesJson;

class ModuleUpdateTest : public QueryServerTest
{
protected:
    void SetUp() override
    {
        QueryServerTest::SetUp();
        SetUpdateStrategyFactory(CreateStrategyDouble);
        // The script is global, so it is cleared here to keep one test's settings out of the next.
        g_script = StrategyScript();
        g_strategy = nullptr;
        ASSERT_TRUE(CWorkFlowEngine::GetInstance()->RegisterWorkFlow(RUNTIME_CLASS(CWorkFlowCommonDriver), &parent));
    }
    void TearDown() override
    {
        // The workflow goes before the wizard, because its hooks point at the wizard's methods.
        // NewFlow keeps the same order.
        flow.reset();
        wizard.reset();
        SetUpdateStrategyFactory(nullptr);
        QueryServerTest::TearDown();
    }
    // A fresh workflow of the start mode, given the switch "G" with the GUID.
    void NewFlow(int startMode, const wchar_t* guid = kMainGuid)
    {
        flow.reset();
        wizard.reset(new CWizardScript);
        // The start mode is put into the data centre before the workflow is created on it. The
        // modes are 1 for manual, 2 for automatic, 3 for version and 4 for the restart run.
        data.SetStartMode(startMode);
        flow.reset(new CModuleUpdateWorkFlow(&data, CString(m_client.c_str())));
        flow->SetParentFlow(&parent);
        wizard->flow = flow.get();
        ASSERT_TRUE(CWorkFlowEngine::GetInstance()->RegisterWorkFlow(RUNTIME_CLASS(CWorkFlowCommonDriver), flow.get()));
        ASSERT_TRUE(flow->HookEvtHookEvent(wizard.get(), &CWizardScript::OnHook));
        ASSERT_TRUE(flow->HookEvtCollectModuleInfoFailed(wizard.get(), &CWizardScript::OnCollectFailed));
        ASSERT_TRUE(flow->HookEvtUnHandleError(wizard.get(), &CWizardScript::OnUnhandled));
        ASSERT_TRUE(flow->HookEvtSetUIModePreset(wizard.get(), &CWizardScript::OnPreset));
        // The switch has to come before its value: a GUID without a preceding "G" is refused, and
        // the section is complete once both were taken.
        ASSERT_TRUE(flow->ParseParamFlag(L"G"));
        ASSERT_TRUE(flow->ParseParamNotFlag(guid));
        ASSERT_TRUE(flow->IsComplete());
    }
    std::pair<int, int> Run()
    {
        // Exits of an earlier run are removed, or the wait below would end at once with the old
        // pair.
        parent.exits.clear();
        PostWorkFlowMessage(flow.get(), WFM_START, nullptr, 0);
        EXPECT_TRUE(PumpUntil([&] { return !parent.exits.empty(); }, 20000));
        // The pair -1, -1 stands for a run that did not end in time; it equals none of the
        // expected pairs.
        return parent.exits.empty() ? std::make_pair(-1, -1) : parent.exits.back();
    }
    // An entry that is missing reads as "<absent>", which keeps it apart from a written "0".
    std::wstring Stat(const wchar_t* name) { return IniValue(L"STAT", name); }

    CParentDouble parent;
    std::unique_ptr<CWizardScript> wizard;
    std::unique_ptr<CModuleUpdateWorkFlow> flow;
};

// Takes the default package and sets the two fields the automatic run decides by: the strategy
// asked for by the server and the package type.
pkgtext::Section MainPackage(const char* guid, const char* version, const char* strategy, const char* type = "0")
{
    pkgtext::Section s = Package(guid, version);
    pkgtext::Set(s, "PACKAGE_UPDATESTRATEGY:", strategy);
    pkgtext::Set(s, "PACKAGE_TYPE:", type);
    return s;
}

TEST_F(ModuleUpdateTest, EachModeEndsWithItsExitPair)
{
    REQUIRE_SERVER();
    const std::string one = "{\"packages\": " + PackagesJson({MainPackage("{AAAAAAAA-0000-0000-0000-000000000001}", "206", "2")}) + "}";
    struct
    {
        const char* name;
        int mode;
        std::string scenario;
        std::string config;
        // In these cases 0, 1 means that there was nothing to update, 0, 2 that the strategy ran
        // to its end, and 2, 1 that the query failed.
        std::pair<int, int> exit;
        const char* queryEvent;
        bool strategyStarted;
    } cases[] = {
        {"MU no update", 1, R"({"list_count": 0})", "", {0, 1}, "no update", false},
        {"MU one package", 1, one, "", {0, 2}, "completed", true},
        {"MU server fails", 1, one, R"({"fail": {"/QueryModuleUpdate": 500}})", {2, 1}, "query failed", false},
        {"AU no update", 2, R"({"list_count": 0})", "", {0, 1}, "no update", false},
        {"AU one package", 2, one, "", {0, 2}, "completed", true},
        {"AU server fails", 2, one, R"({"fail": {"/QueryModuleUpdate": 500}})", {2, 1}, "query failed", false},
        {"VU no update", 3, R"({"list_count": 0})", "", {0, 1}, "no update", false},
        {"VU one package", 3, one, "", {0, 2}, "completed", true},
        {"VU server fails", 3, one, R"({"fail": {"/QueryModuleUpdate": 404}})", {2, 1}, "query failed", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(TestServer::Reset());
        ASSERT_TRUE(TestServer::Scenario(c.scenario));
        if (!c.config.empty())
        {
            ASSERT_TRUE(TestServer::Config(c.config));
        }
        // The flags of the case before are in this file. It is deleted before "Flag2" is set
        // further down, since the other order would lose the flag again.
        DeleteFileW(Ini().c_str());
        data.ClearPkgInfos();
        data.SetAutoUpdateSetting(0);
        // The update centre chooses the strategy of the manual and version runs.
        data.SetServerUpdateStrategy(c.mode == 1 ? UPDATESTRATEGY_MANUAL : c.mode == 3 ? UPDATESTRATEGY_VERSION : 7);
        // Without this flag an automatic run ends with "no update" before anything is sent, and
        // the request count below would be 0.
        if (c.mode == 2)
            data.SetStatFlag2(AUFLAG2_ASK_SERVER);
        g_strategy = nullptr;
        NewFlow(c.mode);
        EXPECT_EQ(c.exit, Run());
        // One request also in the failing cases: a server error is not answered with a second try.
        EXPECT_EQ(1, RequestCount("/QueryModuleUpdate"));
        EXPECT_TRUE(wizard->Saw("hook query"));
        EXPECT_TRUE(wizard->Saw(c.queryEvent));
        EXPECT_EQ(c.strategyStarted, g_strategy != nullptr && g_strategy->starts == 1);
        // The query answers on the download thread; the strategy is made on this (the UI) thread.
        if (g_strategy) {
            EXPECT_EQ(GetCurrentThreadId(), g_strategy->createdOn);
        }
        EXPECT_FALSE(wizard->Saw("unhandled"));
        // Nothing asked for a resume: no task file, "Flag1" 0.
        EXPECT_EQ(L"0", Stat(L"Flag1"));
        EXPECT_FALSE(TestFolder::Exists(W(data.GetUpdateTaskDbPath())));
        if (c.mode == 2 && c.strategyStarted)
        {
            // The package's prompt strategy makes the run's strategy 2 with its preset.
            EXPECT_EQ(UPDATESTRATEGY_AU_PROMPT_DP, data.GetServerUpdateStrategy());
            // The data centre was given 7 before the run, so strategy 2 and its preset must come
            // from the package in the answer.
            EXPECT_TRUE(wizard->Saw("preset 2"));
        }
        if (c.mode != 2)
        {
            EXPECT_FALSE(wizard->Saw("preset 0") || wizard->Saw("preset 6"));
        }
    }
}

TEST_F(ModuleUpdateTest, PackagesWithoutAStrategyEndAsUnhandled)
{
    REQUIRE_SERVER();
    ASSERT_TRUE(TestServer::Scenario("{\"packages\": " + PackagesJson({Package("{AAAAAAAA-0000-0000-0000-000000000001}", "206")}) + "}"));
    // With no factory there is nothing to carry out the packages the server offers. The run has to
    // end with an error event and not wait for a strategy.
    SetUpdateStrategyFactory(nullptr);
    data.SetServerUpdateStrategy(UPDATESTRATEGY_MANUAL);
    NewFlow(1);
    EXPECT_EQ(std::make_pair(2, 1), Run());
    EXPECT_TRUE(wizard->Saw("unhandled"));
}

TEST_F(ModuleUpdateTest, AQueryThatCannotBeSentEndsInsteadOfWaiting)
{
    REQUIRE_SERVER();
    // A server name the download refuses as an address: nothing is sent, and the run still ends.
    WritePrivateProfileStringW(L"Update", L"QueryServer", L"127.0.0.1:port", m_ini.c_str());
    for (int mode : {1, 3})
    {
        SCOPED_TRACE(mode);
        ASSERT_TRUE(TestServer::Reset());
        NewFlow(mode);
        // The exit pair is the same as for a failing server. The request count of 0 is what shows
        // that the query ended before it was sent.
        EXPECT_EQ(std::make_pair(2, 1), Run());
        EXPECT_TRUE(wizard->Saw("query failed"));
        EXPECT_EQ(0, RequestCount("/QueryModuleUpdate"));
    }
}

TEST_F(ModuleUpdateTest, ModuleInformationThatCannotBeCollected)
{
    struct
    {
        const char* name;
        const wchar_t* guid;
        bool removeVersionFile;
        std::pair<int, int> exit;
    } cases[] = {
        {"another main module", L"{00000000-93A0-44fb-B89A-242D2FAB87B7}", false, {2, 0}},
        {"no version file", kMainGuid, true, {2, 0}},
        {"lower-case GUID", L"{d99ab25b-93a0-44fb-b89a-242d2fab87b7}", false, {0, 1}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Writes the version file anew for each case, because the case without one deletes it.
        WriteVersion(2, 5, 3, 1200);
        if (c.removeVersionFile)
        {
            DeleteFileW(W(data.GetClientInfo().GetVersionFilePath()).c_str());
            data.GetClientInfo().SetProgramFolder(CString(m_client.c_str()));
        }
        DeleteFileW(Ini().c_str());
        NewFlow(2, c.guid);  // automatic with "Flag2" absent: no update without asking
        EXPECT_EQ(c.exit, Run());
        // A second number of 0 marks the runs that stopped while collecting. They report "collect
        // failed" and never create a query logic, whereas the lower-case GUID gets as far as the
        // query step and ends with 0, 1.
        EXPECT_EQ(c.exit.second == 0, wizard->Saw("collect failed"));
        EXPECT_EQ(c.exit.second == 0, flow->GetQueryLogic() == nullptr);
    }
}

// The strategy a stored package of pkginfo.db was kept with.
int StoredStrategy(CUpdateDataCenter& data, const wchar_t* guid)
{
    // The file is read afresh, so the result shows what was saved and not what the data centre
    // holds in memory. A missing file or package gives -1.
    CPkgInfoIO io;
    tagUPDATEPKGINFO pkg;
    if (!io.OpenForRead(data.GetPkgInfoDbPath()) || !io.ReadPkgInfo(guid, &pkg))
        return -1;
    return pkg.cPACKAGE_UPDATESTRATEGY;
}

// Follows "Flag2" through four runs on the same ini file: absent becomes 0, 2 becomes 1 once the
// answer is stored, 1 stays in use without a request, and an empty new answer brings it back to 0.
// The server is not reset in between, so the request counts are totals of the runs so far.
TEST_F(ModuleUpdateTest, AutomaticQueryAcrossRuns)
{
    REQUIRE_SERVER();
    data.SetAutoUpdateSetting(0);
    const wchar_t* guid = L"{AAAAAAAA-0000-0000-0000-000000000001}";
    const std::string answer =
        "{\"packages\": " + PackagesJson({MainPackage("{AAAAAAAA-0000-0000-0000-000000000001}", "206", "1")}) + "}";
    ASSERT_TRUE(TestServer::Scenario(answer));

    // "Flag2" absent: written as 0, no update, nothing sent.
    NewFlow(2);
    EXPECT_EQ(std::make_pair(0, 1), Run());
    EXPECT_EQ(L"0", Stat(L"Flag2"));
    EXPECT_EQ(0, RequestCount("/QueryModuleUpdate"));

    // "Flag2" 2: the server is asked and its answer kept; "Flag5" absent turns strategy 1 into 2.
    data.SetStatFlag2(AUFLAG2_ASK_SERVER);
    NewFlow(2);
    EXPECT_EQ(std::make_pair(0, 2), Run());
    EXPECT_EQ(1, RequestCount("/QueryModuleUpdate"));
    EXPECT_EQ(L"1", Stat(L"Flag2"));
    EXPECT_EQ(PKGSTRATEGY_PROMPT_DOWNLOADPROMPT, StoredStrategy(data, guid));
    EXPECT_TRUE(data.HasPkgInfo(guid));

    // "Flag2" 1: the stored answer is used without asking.
    data.ClearPkgInfos();
    NewFlow(2);
    EXPECT_EQ(std::make_pair(0, 2), Run());
    EXPECT_EQ(1, RequestCount("/QueryModuleUpdate"));
    EXPECT_TRUE(data.HasPkgInfo(guid));
    EXPECT_TRUE(wizard->Saw("completed"));

    // A new item makes the next automatic run ask afresh; an empty answer leaves nothing to do.
    WritePrivateProfileStringW(L"STAT", L"NewItemAdd", L"1", Ini().c_str());
    ASSERT_TRUE(TestServer::Scenario(R"({"list_count": 0})"));
    data.ClearPkgInfos();
    NewFlow(2);
    EXPECT_EQ(std::make_pair(0, 1), Run());
    EXPECT_EQ(2, RequestCount("/QueryModuleUpdate"));
    EXPECT_EQ(L"0", Stat(L"Flag2"));
    EXPECT_EQ(L"<absent>", Stat(L"NewItemAdd"));
    // An empty answer also removes the stored one, so a later run cannot offer packages the server
    // no longer names.
    EXPECT_FALSE(TestFolder::Exists(W(data.GetPkgInfoDbPath())));
}

TEST_F(ModuleUpdateTest, AutomaticAnswerStrategiesFollowFlag5)
{
    REQUIRE_SERVER();
    data.SetAutoUpdateSetting(0);
    const char* g1 = "{AAAAAAAA-0000-0000-0000-000000000001}";
    const char* g2 = "{AAAAAAAA-0000-0000-0000-000000000002}";
    const char* g3 = "{AAAAAAAA-0000-0000-0000-000000000003}";
    ASSERT_TRUE(TestServer::Scenario("{\"packages\": " +
                                     PackagesJson({MainPackage(g1, "206", "1", "1"), MainPackage(g2, "206", "2", "1"),
                                                   MainPackage(g3, "206", "4", "1")}) +
                                     "}"));
    // The server sends strategies 1, 2 and 4, and s1 to s3 are what is stored for them. "Flag5" 1
    // turns both prompt strategies into 1; when it is absent, 2 or an unknown value such as 7 they
    // both become 2. The 4 is stored as 3 whatever "Flag5" says.
    struct
    {
        const wchar_t* flag5;
        int s1, s2, s3;
    } cases[] = {{nullptr, 2, 2, 3}, {L"1", 1, 1, 3}, {L"2", 2, 2, 3}, {L"7", 2, 2, 3}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.flag5 ? c.flag5 : L"absent");
        DeleteFileW(Ini().c_str());
        if (c.flag5)
            WritePrivateProfileStringW(L"STAT", L"Flag5", c.flag5, Ini().c_str());
        // Each case has to ask the server again. The run before has stored its answer, and using
        // that would keep the strategies of the earlier "Flag5".
        data.SetStatFlag2(AUFLAG2_ASK_SERVER);
        data.ClearPkgInfos();
        NewFlow(2);
        EXPECT_EQ(0, Run().first);
        EXPECT_EQ(c.s1, StoredStrategy(data, L"{AAAAAAAA-0000-0000-0000-000000000001}"));
        EXPECT_EQ(c.s2, StoredStrategy(data, L"{AAAAAAAA-0000-0000-0000-000000000002}"));
        EXPECT_EQ(c.s3, StoredStrategy(data, L"{AAAAAAAA-0000-0000-0000-000000000003}"));
    }
}

// Writes a stored answer of records straight into pkginfo.db.
struct StoredPkg
{
    const wchar_t* guid;
    const wchar_t* module;
    DWORD version;
    BYTE type;
    BYTE strategy;
    // GUIDs separated by semicolons; the list may name packages that are not stored.
    const wchar_t* dependencies;
    // Set to 1 for a package that is offered as a dependency of another one and not on its own.
    BYTE assist = 0;
};

// Gives the query logic the owner its constructor asks for. The tests go by the return value of
// EvaluateStoredPackages.
class CResultOwner : public IUpdateQueryResult
{
public:
    void OnQueryResult(int code, int) override { results.push_back(code); }
    std::vector<int> results;
};

class StoredAnswerTest : public ModuleUpdateTest
{
protected:
    // Writes the file directly, so the versions, groups and dependencies of a stored answer can be
    // chosen freely without a server. The folder has to exist before the file is opened, and Save
    // comes after the last record.
    void Store(const std::vector<StoredPkg>& pkgs, BYTE updateFirst = 0)
    {
        data.SetMainModuleGUID(kMainGuid);
        EnsureFolders(data.GetPkgInfoDbPath());
        CPkgInfoIO io;
        ASSERT_TRUE(io.OpenForWrite(data.GetPkgInfoDbPath(), TRUE));
        ASSERT_TRUE(io.SetUpdateFirst(updateFirst));
        for (const auto& p : pkgs)
        {
            tagUPDATEPKGINFO r;
            r.strPACKAGE_GUID = p.guid;
            r.strPACKAGE_MODULETYPEGUID = p.module;
            r.dwPACKAGE_VERSION = p.version;
            r.cPACKAGE_TYPE = p.type;
            r.cPACKAGE_UPDATESTRATEGY = p.strategy;
            r.strPACKAGE_REAL_DEPENDENCYLIST = p.dependencies;
            r.strPACKAGE_FILENAME = L"p.zip";
            r.cPACKAGE_ASSISTFLAG = p.assist;
            ASSERT_TRUE(io.WritePkgInfo(&r));
        }
        ASSERT_TRUE(io.Save());
    }
    int Evaluate()
    {
        // Packages taken by an earlier evaluation are removed, so the count afterwards belongs to
        // this one.
        data.ClearPkgInfos();
        data.SetMainModuleGUID(kMainGuid);
        CAUQueryLogic logic(&owner, &data);
        return logic.EvaluateStoredPackages();
    }
    CResultOwner owner;
};

// The highest version, 208, stands between 206 and 207, so neither the first nor the last record
// can pass for the right choice. Its strategy 3 becomes the forced strategy of the whole run.
TEST_F(StoredAnswerTest, OnlyTheHighestVersionPackageIsOffered)
{
    Store({{L"{AAAAAAAA-0000-0000-0000-000000000001}", kMainGuid, 206, 0, 3, L""},
           {L"{AAAAAAAA-0000-0000-0000-000000000002}", kMainGuid, 208, 0, 3, L""},
           {L"{AAAAAAAA-0000-0000-0000-000000000003}", kMainGuid, 207, 0, 3, L""}});
    EXPECT_EQ(AUEVAL_TAKEN, Evaluate());
    EXPECT_EQ(1u, PackageCount());
    EXPECT_TRUE(data.HasPkgInfo(L"{AAAAAAAA-0000-0000-0000-000000000002}"));
    EXPECT_TRUE(data.IsVersionUpdate());
    EXPECT_EQ(UPDATESTRATEGY_AU_FORCE_DNP, data.GetServerUpdateStrategy());
}

TEST_F(StoredAnswerTest, NothingToOffer)
{
    struct
    {
        const char* name;
        std::vector<StoredPkg> pkgs;
        int setting;
        // The value "1" keeps the stored answer for a later run, because the packages are held
        // back just by the user's setting. With "0" the answer holds nothing that could be offered
        // under any setting shown here.
        const wchar_t* flag2After;
    } cases[] = {
        {"prompt group while the user chose no prompts", {{L"{AAAAAAAA-0000-0000-0000-000000000001}", kMainGuid, 206, 0, 1, L""}}, 1, L"1"},
        {"only group 0", {{L"{AAAAAAAA-0000-0000-0000-000000000001}", kMainGuid, 206, 0, 0, L""}}, 0, L"0"},
        {"older than installed", {{L"{AAAAAAAA-0000-0000-0000-000000000001}", kMainGuid, 204, 0, 3, L""}}, 0, L"0"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Store(c.pkgs);
        data.SetAutoUpdateSetting(c.setting);
        // Starting from the stored state makes a "0" afterwards the work of the evaluation.
        data.SetStatFlag2(AUFLAG2_STORED);
        EXPECT_EQ(AUEVAL_NOTHING, Evaluate());
        EXPECT_EQ(0u, PackageCount());
        EXPECT_EQ(c.flag2After, Stat(L"Flag2"));
    }
    // The package older than installed is remembered as cancelled.
    EXPECT_TRUE(data.IsCancelledPkg(L"{AAAAAAAA-0000-0000-0000-000000000001}"));
}

TEST_F(StoredAnswerTest, PluginPackagesBringTheirMainModuleDependencies)
{
    // The plug-in is installed with version 100, so its package 101 is offered while the one with
    // 100 is refused as not newer and remembered as cancelled.
    data.AddPluginModule(kPluginGuid, 2, 100, L"Chess");
    Store({{L"{BBBBBBBB-0000-0000-0000-000000000001}", kPluginGuid, 101, 0, 3,
            L"{AAAAAAAA-0000-0000-0000-000000000009};{AAAAAAAA-0000-0000-0000-00000000000F}"},
           // offered only as a dependency
           {L"{AAAAAAAA-0000-0000-0000-000000000009}", kMainGuid, 206, 1, 0, L"", 1},
           // an old plug-in package is not offered
           {L"{BBBBBBBB-0000-0000-0000-000000000002}", kPluginGuid, 100, 0, 3, L""}});
    EXPECT_EQ(AUEVAL_TAKEN, Evaluate());
    // The plug-in package and the dependency it brings along. That dependency has strategy 0,
    // which would not be offered by itself; the second GUID in the list has no stored record and
    // is dropped.
    EXPECT_EQ(2u, PackageCount());
    ASSERT_TRUE(data.HasPkgInfo(L"{AAAAAAAA-0000-0000-0000-000000000009}"));
    EXPECT_EQ(1, data.GetPkgInfo(L"{AAAAAAAA-0000-0000-0000-000000000009}")->cPACKAGE_ASSISTFLAG);
    // Only the dependency that is newer than the installed main module stays listed.
    EXPECT_EQ(L"{AAAAAAAA-0000-0000-0000-000000000009};",
              W(data.GetPkgInfo(L"{BBBBBBBB-0000-0000-0000-000000000001}")->strPACKAGE_REAL_DEPENDENCYLIST));
    // The main module package comes along as a dependency only, so this does not count as an
    // update of the main version.
    EXPECT_FALSE(data.IsVersionUpdate());
    EXPECT_TRUE(data.IsCancelledPkg(L"{BBBBBBBB-0000-0000-0000-000000000002}"));
}

TEST_F(ModuleUpdateTest, TaskIsSavedAndRestored)
{
    REQUIRE_SERVER();
    const wchar_t* guid = L"{AAAAAAAA-0000-0000-0000-000000000001}";
    ASSERT_TRUE(TestServer::Scenario("{\"packages\": " + PackagesJson({Package("{AAAAAAAA-0000-0000-0000-000000000001}", "206")}) + "}"));
    data.SetServerUpdateStrategy(UPDATESTRATEGY_MANUAL);
    // The strategy is postponed half way and asks for a resume.
    g_script.activity = 3;
    g_script.list = {guid};
    g_script.updateFlag = 1;
    g_script.exitCode = 1;
    g_script.centre = &data;
    NewFlow(1);
    // The strategy's exit code 1 is passed on as the first number of the pair. The update flag it
    // set is what leaves "Flag1" at 1 and the task file on disk.
    EXPECT_EQ(std::make_pair(1, 2), Run());
    EXPECT_EQ(L"1", Stat(L"Flag1"));
    ASSERT_TRUE(TestFolder::Exists(W(data.GetUpdateTaskDbPath())));

    // The restart run: no query; the strategy gets its activity and list back.
    data.ClearPkgInfos();
    g_script = StrategyScript();
    // The script's update flag is now 0, and with the centre set the strategy writes it there.
    // That is what clears the request for a resume.
    g_script.centre = &data;
    NewFlow(4);
    EXPECT_EQ(std::make_pair(0, 2), Run());
    // The server still counts the one request of the first run, which is subtracted here.
    EXPECT_EQ(0, RequestCount("/QueryModuleUpdate") - 1);
    ASSERT_NE(nullptr, g_strategy);
    EXPECT_EQ(3, g_strategy->activity);
    ASSERT_EQ(1, g_strategy->list.GetCount());
    EXPECT_EQ(CString(guid), g_strategy->list.GetHead());
    EXPECT_TRUE(data.HasPkgInfo(guid));
    EXPECT_EQ(nullptr, flow->GetQueryLogic());
    // Nothing asked for a resume this time.
    EXPECT_EQ(L"0", Stat(L"Flag1"));
}

// Builds a task file by hand whose package records hold the GUID ending in 1 while its list names
// the one ending in 2. The restored strategy may be created, but it must not be started with a
// package that nobody can describe.
TEST_F(ModuleUpdateTest, RestoreRefusesAListNamingAnUnknownPackage)
{
    data.SetMainModuleGUID(kMainGuid);
    CUpdatePkgInfoMap map;
    tagUPDATEPKGINFO* pkg = new tagUPDATEPKGINFO;
    pkg->strPACKAGE_GUID = L"{AAAAAAAA-0000-0000-0000-000000000001}";
    map.SetAt(pkg->strPACKAGE_GUID, pkg);
    CStringList list;
    list.AddTail(L"{AAAAAAAA-0000-0000-0000-000000000002}");
    CUpdateTaskIO task;
    ASSERT_TRUE(task.SetCurrentActivity(2) && task.SetHaveSelectList(TRUE) && task.SetUpdateStrategy(0) &&
                task.SetUpdateSwitch(0) && task.SetVersionUpdate(FALSE) && task.WritePkgInfos(map) &&
                task.WriteGuidList(list));
    ASSERT_TRUE(EnsureFolders(data.GetUpdateTaskDbPath()) && task.Save(data.GetUpdateTaskDbPath()));
    // Frees the record made with new above; the task file has been saved by then.
    DeletePkgInfos(map);
    data.SetServerUpdateStrategy(UPDATESTRATEGY_MANUAL);
    NewFlow(4);
    EXPECT_EQ(std::make_pair(2, 0), Run());
    EXPECT_TRUE(wizard->Saw("unhandled"));
    ASSERT_NE(nullptr, g_strategy);
    EXPECT_EQ(0, g_strategy->starts);
}

// The switch is case-sensitive and accepted once: a second "G" is refused both while the GUID is
// still awaited and after it was given. A GUID that comes without the switch is refused too.
TEST(ModuleUpdateSection, SwitchG)
{
    CUpdateDataCenter data;
    CModuleUpdateWorkFlow flow(&data);
    EXPECT_FALSE(flow.IsComplete());
    EXPECT_FALSE(flow.ParseParamNotFlag(L"{x}"));
    EXPECT_FALSE(flow.ParseParamFlag(L"g"));
    EXPECT_TRUE(flow.ParseParamFlag(L"G"));
    EXPECT_FALSE(flow.ParseParamFlag(L"G"));
    EXPECT_FALSE(flow.IsComplete());
    EXPECT_TRUE(flow.ParseParamNotFlag(kMainGuid));
    EXPECT_FALSE(flow.ParseParamFlag(L"G"));
    EXPECT_TRUE(flow.IsComplete());
    CString text = L"x";
    // The section adds itself to the text already there, with a space before and after it, so
    // another section can follow directly.
    flow.AppendSwitches(text);
    EXPECT_EQ(CString(L"x /G \"{D99AB25B-93A0-44fb-B89A-242D2FAB87B7}\" "), text);
    EXPECT_EQ(CString(kMainGuid), data.GetMainModuleGUID());
}

TEST(ModuleUpdateRegistry, ModulesOfTheRegistryKey)
{
    const std::wstring path = L"SOFTWARE\\SolvaneTest\\Modules" + std::to_wstring(GetCurrentProcessId());
    struct
    {
        const wchar_t* guid;
        // The accepted range runs from 2 to 2048. The cases sit on both ends and one step outside
        // each, with 1 refused as the bit of the main module.
        DWORD bitId;
        bool bitIdAsText;
        const wchar_t* alias;  // null: left out
        bool taken;
    } cases[] = {
        {L"{00000000-0000-0000-0000-000000000001}", 2, false, L"Chess", true},
        {L"{00000000-0000-0000-0000-000000000002}", 2048, false, L"Music", true},
        {L"{00000000-0000-0000-0000-000000000003}", 1, false, L"main bit", false},
        {L"{00000000-0000-0000-0000-000000000004}", 2049, false, L"beyond", false},
        {L"{00000000-0000-0000-0000-000000000005}", 9, false, nullptr, false},
        {L"{00000000-0000-0000-0000-000000000006}", 9, true, L"text BitID", false},
        {L"{00000000-0000-0000-0000-000000000007}", 3, false, L"also in the plug-in list", true},
    };
    for (const auto& c : cases)
    {
        HKEY key = nullptr;
        // Creating keys below HKEY_LOCAL_MACHINE needs administrator rights; without them the test
        // stops here.
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_LOCAL_MACHINE, (path + L"\\" + c.guid).c_str(), 0, nullptr, 0,
                                                 KEY_ALL_ACCESS, nullptr, &key, nullptr));
        // The text "9" with its terminator takes 4 bytes, the same as a DWORD. A reader that
        // checked the size and not the value type would take it for a number.
        if (c.bitIdAsText)
            RegSetValueExW(key, L"BitID", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"9"), 4);
        else
            RegSetValueExW(key, L"BitID", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&c.bitId), sizeof(DWORD));
        const wchar_t file[] = L"C:\\m\\ver.dat";
        RegSetValueExW(key, L"ModuleVerFilePath", 0, REG_SZ, reinterpret_cast<const BYTE*>(file), sizeof(file));
        if (c.alias)
            RegSetValueExW(key, L"ModuleAliasName", 0, REG_SZ, reinterpret_cast<const BYTE*>(c.alias),
                           DWORD((wcslen(c.alias) + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
    }
    CUpdateDataCenter data;
    // A module the map already holds keeps its record.
    data.AddPluginModule(L"{00000000-0000-0000-0000-000000000007}", 7, 70, L"from the plug-in list");
    CModuleUpdateWorkFlow flow(&data);
    // A key that does not exist is no error: a machine without registered modules loads none and
    // goes on.
    EXPECT_TRUE(flow.LoadModulesFromRegistry((path + L"\\absent").c_str(), 5));
    EXPECT_TRUE(flow.LoadModulesFromRegistry(path.c_str(), 5));
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << W(CString(c.guid)).c_str());
        const tagUPDATESUBMODULEINFO* m = data.GetModuleInfo(c.guid);
        EXPECT_EQ(c.taken, m != nullptr);
    }
    const tagUPDATESUBMODULEINFO* chess = data.GetModuleInfo(L"{00000000-0000-0000-0000-000000000001}");
    ASSERT_NE(nullptr, chess);
    EXPECT_EQ(2, chess->nBitID);
    // The second argument of LoadModulesFromRegistry is kept with each module as its source.
    EXPECT_EQ(5, chess->nSource);
    EXPECT_EQ(CString(L"Chess"), chess->strAliasName);
    EXPECT_EQ(CString(L"C:\\m\\ver.dat"), chess->strVerFilePath);
    // Still 7 from the plug-in list and not the 3 in the registry, so the first record of a GUID
    // wins.
    EXPECT_EQ(7, data.GetModuleInfo(L"{00000000-0000-0000-0000-000000000007}")->nBitID);
    EXPECT_EQ(2048, data.GetModuleInfo(L"{00000000-0000-0000-0000-000000000002}")->nBitID);
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\SolvaneTest");
}

}  // namespace
