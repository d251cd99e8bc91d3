/*
 * Exercises the update query base class through a small derived query, partly against a test
 * server and partly on data held in memory. CTestQuery sends the request, judges the answer and
 * calls Finish; COwnerDouble collects the result and the events under a lock and signals an event
 * that RunQuery waits for. Server tests set a scenario first, run the query, then inspect the
 * request fields the server saw or the packages left in the data centre. The others call the
 * bitmap, version, acceptance and dependency rules directly.
 */
#include "ComputerIDGenerator.h"
#include "EngineSettings.h"
#include "Tea.h"
#include "UpdateDataCenter.h"
#include "UpdateQueryBase.h"

#include "mirrane/JvNls.h"

#include "AppTestSupport.h"
#include "QueryServerFixture.h"
#include "IdentityRecord.h"
#include "PackageListText.h"
#include "TestServer.h"
#include "VersionFileFixture.h"

#include "EngineTestPaths.h"

#include <gtest/gtest.h>

#include <time.h>

#include <map>
#include <string>
#include <vector>

namespace {

// The module update workflow's side of a query: the result and the events, from whichever thread.
class COwnerDouble : public IUpdateQueryResult
{
    DECLARE_ALIVE_GUARD()
public:
    // Manual reset: the event stays signalled after a wait, so it has to be reset before the next
    // run.
    COwnerDouble() : done(CreateEventW(nullptr, TRUE, FALSE, nullptr)) { InitializeCriticalSection(&lock); }
    ~COwnerDouble()
    {
        CloseHandle(done);
        DeleteCriticalSection(&lock);
    }
    void OnQueryResult(int code, int value) override
    {
        EnterCriticalSection(&lock);
        results.push_back({code, value});
        LeaveCriticalSection(&lock);
        // Signalled only after the result is stored and the lock released, so a woken waiter finds
        // the result in place.
        SetEvent(done);
    }
    // Common sink of the hooks below, except progress: they append a name in order of arrival,
    // which lets tests check the first and the last event.
    void Event(const char* name)
    {
        EnterCriticalSection(&lock);
        events.push_back(name);
        LeaveCriticalSection(&lock);
    }
    void OnFailed() { Event("failed"); }
    void OnNoUpdate() { Event("no update"); }
    void OnCompleted() { Event("completed"); }
    void OnStart() { Event("start"); }
    void OnProgress(unsigned int percent) { lastPercent = percent; }

    std::vector<std::pair<int, int>> results;
    std::vector<std::string> events;
    // RunQuery does not clear this, so it keeps the latest percentage across several runs.
    unsigned int lastPercent = 0;
    HANDLE done;
    CRITICAL_SECTION lock;
};

// A query logic as the module update uses one: a manual or version query that takes the packages
// of the answer by its rule.
class CTestQuery : public CUpdateQueryBase
{
public:
    CTestQuery(IUpdateQueryResult* owner, CUpdateDataCenter* centre, DWORD mode)
        : CUpdateQueryBase(owner, centre), m_mode(mode)
    {
    }
    // Cancelling here, while the derived part still exists, means that HandleQueryResult still
    // resolves to this class; from the base destructor it no longer would.
    ~CTestQuery() override { GetDownload()->CancelDownload(); }
    // Returns 1 once the download has started. On failure the caller gets 0 and the owner is told
    // as well through Finish, so a waiter on the owner is released either way.
    int QueryUpdate() override
    {
        // A version query sends the short request, without the module fields and with a null third
        // argument; the other modes send both.
        const BOOL tail = m_mode != QUERYMODE_VERSION;
        if (!PrepareModuleQuery(m_mode, tail, tail ? L"CMUQueryLogic::QueryUpdate::c_szRequestParam_HASH_CODE::" : nullptr) ||
            !StartQueryDownload())
        {
            Finish(QUERYFINISH_FAILED);
            return 0;
        }
        return 1;
    }
    // Judges the answer in steps, each of which ends the query at the first failure: the end code,
    // the presence of LIST_COUNT, a count of zero, the packages themselves and finally their
    // dependencies. A missing LIST_COUNT is a failure, while a LIST_COUNT of 0 is a valid "no
    // update".
    void HandleQueryResult(int endCode) override
    {
        DWORD count = 0;
        if ((endCode != JVHTTP_END_OK && endCode != JVHTTP_END_OK_UNSIZED) ||
            !GetDownload()->QueryInfo(L"LIST_COUNT", &count))
            return Finish(QUERYFINISH_FAILED);
        if (count == 0)
            return Finish(QUERYFINISH_NO_UPDATE);
        // The version rule does not ask for a newer package: 100 is taken although 205 is
        // installed. The other modes require newer packages, and for them alone the dependencies
        // are checked too.
        const int rule = m_mode == QUERYMODE_VERSION ? QUERYACCEPT_MAIN_VERSION : QUERYACCEPT_NEWER;
        const BOOL taken = TakeAnswerPackages(count, rule);
        if (!taken || (rule == QUERYACCEPT_NEWER && !CheckModuleDependencies()))
        {
            // Packages stored before the refusal must not stay behind, so a failed query leaves
            // the data centre empty.
            m_dataCenter->ClearPkgInfos();
            return Finish(QUERYFINISH_FAILED);
        }
        Finish(QUERYFINISH_PACKAGES);
    }

private:
    DWORD m_mode;
};

// Plugin modules used across the tests. AcceptanceRules registers only the first, so the second
// serves there as a module that is not installed.
const wchar_t kModuleA[] = L"{5B0F4A6E-2C3D-4E5F-8A9B-0C1D2E3F4A5B}";
const wchar_t kModuleB[] = L"{6C1E5B7F-3D4E-4F60-9BAC-1D2E3F4A5B6C}";

class UpdateQueryTest : public QueryServerTest
{
protected:
    // Runs one query to its result.
    std::pair<int, int> RunQuery(DWORD mode)
    {
        // The query lives only for this call, while owner and data are fixture members that
        // outlive it, as the pointers and hooks it is given require.
        CTestQuery query(&owner, &data, mode);
        query.HookEvtStartQueryUpdate(&owner, &COwnerDouble::OnStart);
        query.HookEvtQueryUpdateFailed(&owner, &COwnerDouble::OnFailed);
        query.HookEvtQueryNoUpdateAvailable(&owner, &COwnerDouble::OnNoUpdate);
        query.HookEvtQueryDownloadCompleted(&owner, &COwnerDouble::OnCompleted);
        query.HookEvtQueryDownloadProgress(&owner, &COwnerDouble::OnProgress);
        // Must come before the query starts. With several runs in one test, done is still
        // signalled from the previous run, and the wait below would return at once with no result.
        ResetEvent(owner.done);
        owner.results.clear();
        owner.events.clear();
        EXPECT_EQ(1, query.Init());
        query.QueryUpdate();
        EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(owner.done, 20000));
        EXPECT_EQ(1u, owner.results.size());
        // A timeout leaves the list empty; the pair of -1 avoids indexing into it, and the
        // expectation above has already recorded the failure.
        return owner.results.empty() ? std::make_pair(-1, -1) : owner.results[0];
    }
    std::string LastCheck()
    {
        // Returns the text after the tab in the last line of the list. The search starts at size()
        // - 2 to step over the final line break: for the two lines "a", tab, "ok" and "b", tab,
        // "bad" it finds the break after "ok" and returns "bad".
        const std::string checks = TestServer::Get(L"/_ctl/checks");
        const size_t end = checks.find_last_of('\n', checks.size() - 2);
        const std::string last = checks.substr(end == std::string::npos ? 0 : end + 1);
        return last.substr(last.find('\t') + 1, last.find('\n') - last.find('\t') - 1);
    }

    std::vector<std::pair<std::string, std::string>> LastQueryFields() { return LastFields(); }

    COwnerDouble owner;
};

// Decodes a KEY token with the query key: the value and the time it carries.
bool OpenToken(const std::string& hex, DWORD& value, DWORD& timeLow)
{
    std::string bytes;
    // Two digits make one byte, so "C080" gives C0 and 80. The condition i + 1 < size leaves out a
    // lone last digit.
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += char(std::stoi(hex.substr(i, 2), nullptr, 16));
    BYTE key[16];
    CEngineSettings::GetQueryKey(key);
    BYTE plain[64];
    // Goes in as the capacity of plain and comes back as the decrypted length.
    int length = sizeof(plain);
    // A token must decrypt to exactly 8 bytes, four for the value and four for the low part of the
    // time; another length is refused, so the copies below never read unset bytes.
    if (!TeaStreamDecrypt(reinterpret_cast<const BYTE*>(bytes.data()), int(bytes.size()), key, plain, &length) ||
        length != 8)
        return false;
    memcpy(&value, plain, 4);
    memcpy(&timeLow, plain + 4, 4);
    return true;
}

TEST_F(UpdateQueryTest, RequestFieldsInOrderForEachMode)
{
    REQUIRE_SERVER();
    // An empty list ends each run quickly with "no update"; this test is about the request, not
    // the answer.
    ASSERT_TRUE(TestServer::Scenario(R"({"check_fields": true, "list_count": 0})"));
    // Bit 9 is registered before bit 2, so the field order expected below proves sorting by bit
    // and not by insertion.
    data.AddPluginModule(kModuleB, 9, 77, L"Music");
    data.AddPluginModule(kModuleA, 2, 1203, L"Chess");
    BYTE address[8];
    // The expected hash depends on the adapter of the machine running the test, so it is computed
    // here instead of being written down.
    CComputerIDGenerator::ReadAdapterAddress(address);
    const std::string hash = identity::HashCode(address, L"{D99AB25B-93A0-44fb-B89A-242D2FAB87B7}");
    const std::string offset = std::to_string(DWORD(NLS::GetTimeOffsetUTC()));
    // The ten fields that open the request in all three modes, at positions 0 to 9. KEY follows at
    // 10, QUERY_MODE at 11, and the module fields start at 12.
    const std::vector<std::pair<std::string, std::string>> head = {
        {"VERSION", "2"},
        {"CLIENTIDENTITY", "unknown"},
        {"MAIN_MODULE_GUID", "{D99AB25B-93A0-44fb-B89A-242D2FAB87B7}"},
        {"MAIN_MODULE_VERSION", "205"},
        {"MAIN_MODULE_SPNUM", "3"},
        {"MAIN_MODULE_KBNUM", "1200"},
        {"LANGUAGE", "2052"},
        {"TIMEDIFF", offset},
        {"LCID", "2052"},
        {"HASH_CODE", hash},
    };
    struct
    {
        const char* name;
        DWORD mode;
        bool tail;
    } modes[] = {{"AU", QUERYMODE_AUTOMATIC, true}, {"MU", QUERYMODE_MANUAL, true}, {"VU", QUERYMODE_VERSION, false}};
    for (const auto& m : modes)
    {
        SCOPED_TRACE(m.name);
        // Taken before the run, so that the time inside the token can be bracketed between this
        // moment and the one after the answer.
        const DWORD before = DWORD(_time64(nullptr));
        EXPECT_EQ(QUERYRESULT_NO_UPDATE, RunQuery(m.mode).first);
        EXPECT_EQ("ok", LastCheck());
        const auto fields = LastQueryFields();
        // Ten head fields plus KEY and QUERY_MODE make 12; the five module fields bring it to 17.
        ASSERT_EQ(m.tail ? 17u : 12u, fields.size());
        for (size_t i = 0; i < head.size(); ++i)
            EXPECT_EQ(head[i], fields[i]);
        EXPECT_EQ("KEY", fields[10].first);
        DWORD value = 0, when = 0;
        ASSERT_TRUE(OpenToken(fields[10].second, value, when));
        EXPECT_EQ(205u, value);
        EXPECT_LE(before, when);
        EXPECT_LE(when, DWORD(_time64(nullptr)));
        EXPECT_EQ(std::make_pair(std::string("QUERY_MODE"), std::to_string(m.mode)), fields[11]);
        if (!m.tail)
            continue;
        // The numbers in SUB_MODULE1 and SUB_MODULE2 count positions in bit order; they are not
        // the bits themselves. Bits 2 and 9 thus become 1 and 2, with versions 1203 and 77.
        const std::vector<std::pair<std::string, std::string>> tail = {
            {"UPDATE_MODULELIST_ONLY", "0"},
            {"LOCAL_MODULE_BITMAPLIST", "C080"},
            {"UPDATE_MODULE_BITMAPLIST", "C080"},
            {"SUB_MODULE1_VERSION", "1203"},  // BitID 2 first
            {"SUB_MODULE2_VERSION", "77"},
        };
        for (size_t i = 0; i < tail.size(); ++i)
            EXPECT_EQ(tail[i], fields[12 + i]);
    }
}

TEST_F(UpdateQueryTest, NoVersionFileSendsNothing)
{
    REQUIRE_SERVER();
    // The file is deleted before the folder is set again. A query without the installed version
    // has to fail before it sends anything, which is why the server must have no fields to show.
    DeleteFileW(W(data.GetClientInfo().GetVersionFilePath()).c_str());
    data.GetClientInfo().SetProgramFolder(CString(m_client.c_str()));
    EXPECT_EQ(QUERYRESULT_FAILED, RunQuery(QUERYMODE_MANUAL).first);
    EXPECT_TRUE(LastQueryFields().empty());
}

TEST_F(UpdateQueryTest, ModuleBitmaps)
{
    // Bits count from 1 at the high end of the first byte, and the main module holds bit 1. Bits
    // 1, 2 and 9 give 1100 0000 1000 0000, or C080; bits 1 and 8 give 1000 0001, or 81. The text
    // ends with the last byte that has a bit set, so bit 2048 stretches it to 256 bytes: 80, 254
    // zero bytes and 01.
    struct
    {
        const char* name;
        std::vector<int> bits;
        std::string text;
    } cases[] = {
        {"main module only", {}, "80"},
        {"2 and 9", {2, 9}, "C080"},
        {"8", {8}, "81"},
        {"16", {16}, "8001"},
        {"out of range are left out", {0, 2049, -4}, "80"},
        {"2048", {2048}, "80" + std::string(2 * 254, '0') + "01"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CUpdateDataCenter centre;
        // Changes the last digit of the GUID so that the modules of one case stay distinct; one
        // digit is enough for at most three bits.
        int n = 0;
        for (int bit : c.bits)
            centre.AddPluginModule(CString(L"{00000000-0000-0000-0000-00000000000") + wchar_t(L'0' + n++) + L"}", bit,
                                   DWORD(bit), L"m");
        COwnerDouble o;
        // Neither Init nor the server is needed: the bitmap is built from the modules in the data
        // centre alone.
        CTestQuery query(&o, &centre, QUERYMODE_MANUAL);
        const std::wstring text = W(query.BuildModuleBitmap());
        EXPECT_EQ(std::wstring(c.text.begin(), c.text.end()), text);
    }
}

TEST_F(UpdateQueryTest, SubModuleVersionsByBitId)
{
    // Added in the order 30, 4, 12 and expected back as 400, 1200, 3000, since each valid version
    // is a hundred times its bit. Bits 0 and 2049 lie outside the bitmap, and their versions must
    // be left out too, or the list would not line up with the bits sent beside it.
    data.AddPluginModule(L"{00000000-0000-0000-0000-000000000001}", 30, 3000, L"c");
    data.AddPluginModule(L"{00000000-0000-0000-0000-000000000002}", 4, 400, L"a");
    data.AddPluginModule(L"{00000000-0000-0000-0000-000000000003}", 12, 1200, L"b");
    data.AddPluginModule(L"{00000000-0000-0000-0000-000000000004}", 0, 5, L"no bit");
    data.AddPluginModule(L"{00000000-0000-0000-0000-000000000005}", 2049, 6, L"beyond the bitmap");
    CTestQuery query(&owner, &data, QUERYMODE_MANUAL);
    CDWordArray versions;
    query.GetSubModuleVersions(versions);
    ASSERT_EQ(3, versions.GetSize());
    EXPECT_EQ(400u, versions[0]);
    EXPECT_EQ(1200u, versions[1]);
    EXPECT_EQ(3000u, versions[2]);
}

TEST(UpdateQueryProgress, Percent)
{
    // Percentages round down, so 2 of 3 is 66, and a total of 0 counts as finished. The large rows
    // need arithmetic wider than 32 bits, because 0x7FFFFFFF times 100 does not fit a DWORD; the
    // exact share is just below 50, hence 49.
    struct
    {
        DWORD done, total;
        unsigned int percent;
    } cases[] = {{0, 0, 100}, {5, 0, 100}, {1, 3, 33}, {2, 3, 66}, {3, 3, 100}, {0xFFFFFFFF, 0xFFFFFFFF, 100},
                 {0x7FFFFFFF, 0xFFFFFFFF, 49}};
    for (const auto& c : cases)
        EXPECT_EQ(c.percent, CUpdateQueryBase::ProgressPercent(c.done, c.total)) << c.done << "/" << c.total;
}

using querytext::Package;
using querytext::PackagesJson;

TEST_F(UpdateQueryTest, AnswersAndWhatReachesTheDataCentre)
{
    REQUIRE_SERVER();
    // The installed main module is 205, so 206 and 207 pass as newer and 204 does not. The two
    // entries at 208 would pass by version, which leaves their altered GUID or file name as the
    // reason for refusal.
    const auto newer = Package("{AAAAAAAA-0000-0000-0000-000000000001}", "206");
    const auto newer2 = Package("{AAAAAAAA-0000-0000-0000-000000000002}", "207");
    auto badGuid = Package("{AAAAAAAA-0000-0000-0000-000000000003}", "208");
    pkgtext::Set(badGuid, "PACKAGE_GUID:", "..\\..\\evil");
    auto badName = Package("{AAAAAAAA-0000-0000-0000-000000000004}", "208");
    pkgtext::Set(badName, "PACKAGE_FILENAME:", "..\\Nq.exe");
    const auto older = Package("{AAAAAAAA-0000-0000-0000-000000000005}", "204");
    struct
    {
        const char* name;
        // Scenario text shapes the answer, while config text makes the server fail, drop or delay
        // the request; an empty config is not sent.
        std::string scenario;
        std::string config;
        int result;
        // Packages left in the data centre afterwards. An answer is taken whole or not at all: a
        // good 206 next to a damaged, repeated or older entry still leaves 0.
        size_t packages;
        const char* event;
    } cases[] = {
        {"no update", R"({"list_count": 0})", "", QUERYRESULT_NO_UPDATE, 0, "no update"},
        {"two packages", "{\"packages\": " + PackagesJson({newer, newer2}) + ", \"update_first\": 1}", "",
         QUERYRESULT_PACKAGES, 2, "completed"},
        {"no LIST_COUNT", "{\"list_count\": null, \"packages\": " + PackagesJson({newer}) + "}", "",
         QUERYRESULT_FAILED, 0, "failed"},
        {"more sections announced than sent", "{\"list_count\": 3, \"packages\": " + PackagesJson({newer, newer2}) + "}",
         "", QUERYRESULT_FAILED, 0, "failed"},
        {"damaged list", R"({"list_count": 1, "module_body": "[INSTALL_PACKAGE0_BEGIN]\r\nPACKAGE_GUID:{x}\r\n"})", "",
         QUERYRESULT_FAILED, 0, "failed"},
        {"sections numbered from 1", "{\"first_section\": 1, \"packages\": " + PackagesJson({newer}) + "}", "",
         QUERYRESULT_FAILED, 0, "failed"},
        {"repeated GUID", "{\"packages\": " + PackagesJson({newer, newer}) + "}", "", QUERYRESULT_FAILED, 0, "failed"},
        {"GUID with a path", "{\"packages\": " + PackagesJson({newer, badGuid}) + "}", "", QUERYRESULT_FAILED, 0,
         "failed"},
        {"file name with a path", "{\"packages\": " + PackagesJson({badName}) + "}", "", QUERYRESULT_FAILED, 0,
         "failed"},
        {"not newer than installed", "{\"packages\": " + PackagesJson({newer, older}) + "}", "", QUERYRESULT_FAILED, 0,
         "failed"},
        {"server error", "{}", R"({"fail": {"/QueryModuleUpdate": 500}})", QUERYRESULT_FAILED, 0, "failed"},
        {"dropped connection", "{}", R"({"drop": {"/QueryModuleUpdate": true}})", QUERYRESULT_FAILED, 0, "failed"},
        {"slow answer", "{\"packages\": " + PackagesJson({newer}) + "}", R"({"slow": {"/QueryModuleUpdate": 20000}})",
         QUERYRESULT_PACKAGES, 1, "completed"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Faults configured for one case, such as the 500 answer, must not reach the next one.
        ASSERT_TRUE(TestServer::Reset());
        ASSERT_TRUE(TestServer::Scenario(c.scenario));
        if (!c.config.empty()) {
            ASSERT_TRUE(TestServer::Config(c.config));
        }
        // The data centre belongs to the fixture, so packages accepted in an earlier case would
        // otherwise be counted again.
        data.ClearPkgInfos();
        EXPECT_EQ(c.result, RunQuery(QUERYMODE_MANUAL).first);
        size_t count = 0;
        for (POSITION pos = data.GetFirstPkgPosition(); pos; data.GetNextPkg(pos))
            ++count;
        EXPECT_EQ(c.packages, count);
        ASSERT_FALSE(owner.events.empty());
        // Progress never enters the event list, so the first entry must be the start and the last
        // one the outcome.
        EXPECT_EQ("start", owner.events.front());
        EXPECT_EQ(c.event, owner.events.back());
        // The answer file does not outlive the query.
        EXPECT_FALSE(TestFolder::Exists(W(CUpdateDataCenter::GetUpdateListDbPath())));
    }
    EXPECT_EQ(100u, owner.lastPercent);
}

TEST_F(UpdateQueryTest, CancelReportsCancelledOnly)
{
    REQUIRE_SERVER();
    ASSERT_TRUE(TestServer::Scenario("{\"packages\": " +
                                     PackagesJson({Package("{AAAAAAAA-0000-0000-0000-000000000001}", "206")}) + "}"));
    // Holds up the answer so that Cancel meets a query still under way; a finished query would
    // have reported its packages instead.
    ASSERT_TRUE(TestServer::Config(R"({"stall": {"/QueryModuleUpdate": 10}})"));
    // Built by hand instead of through RunQuery, because Cancel has to come between the start and
    // the wait.
    CTestQuery query(&owner, &data, QUERYMODE_MANUAL);
    query.HookEvtQueryUpdateFailed(&owner, &COwnerDouble::OnFailed);
    ASSERT_EQ(1, query.Init());
    ASSERT_EQ(1, query.QueryUpdate());
    query.Cancel();
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(owner.done, 20000));
    // The download ends with code 9 meanwhile: no second result, no failure event.
    EXPECT_TRUE(PumpUntil([&] { return !query.GetDownload()->IsDownloading(); }, 10000));
    // Checked only once the download has ended, since a second result could still arrive until
    // then.
    EXPECT_EQ(1u, owner.results.size());
    EXPECT_EQ(QUERYRESULT_CANCELLED, owner.results[0].first);
    EXPECT_TRUE(owner.events.empty());
}

TEST_F(UpdateQueryTest, InitNeedsOwnerAndDataCentre)
{
    // With a null owner Init must answer 0 and the query must stay not ready.
    CTestQuery orphan(nullptr, &data, QUERYMODE_MANUAL);
    EXPECT_EQ(0, orphan.Init());
    EXPECT_FALSE(orphan.IsReady());
    CTestQuery query(&owner, &data, QUERYMODE_MANUAL);
    EXPECT_EQ(1, query.Init());
    // The base's own query answers "no update" once ready.
    query.CUpdateQueryBase::QueryUpdate();
    // Nothing waits on done here, so the base has to report within the call itself.
    ASSERT_EQ(1u, owner.results.size());
    EXPECT_EQ(QUERYRESULT_NO_UPDATE, owner.results[0].first);
}

tagUPDATEPKGINFO* Record(const wchar_t* guid, const wchar_t* module, DWORD version, WORD patch, DWORD kb,
                         BYTE assist = 0)
{
    // The record is on the heap and the caller decides who frees it: AcceptanceRules keeps it in a
    // unique_ptr, while ModuleDependencies hands it to the data centre and does not delete it.
    tagUPDATEPKGINFO* r = new tagUPDATEPKGINFO;
    r->strPACKAGE_GUID = guid;
    r->strPACKAGE_MODULETYPEGUID = module;
    r->dwPACKAGE_VERSION = version;
    r->wPACKAGE_WPATCHNUM = patch;
    r->dwPACKAGE_KBNUM = kb;
    r->cPACKAGE_ASSISTFLAG = assist;
    return r;
}

TEST_F(UpdateQueryTest, AcceptanceRules)
{
    // Installed: main module 205, SP 3, KB 1200; module A at 1203.
    data.AddPluginModule(kModuleA, 2, 1203, L"Chess");
    const wchar_t* main = L"{D99AB25B-93A0-44fb-B89A-242D2FAB87B7}";
    // Module GUIDs must match regardless of case, unlike the package GUIDs at the end of this
    // test.
    const wchar_t* mainLower = L"{d99ab25b-93a0-44fb-b89a-242d2fab87b7}";
    // The main module compares version first, then SP, then KB: 204 with SP 9 loses to 205, while
    // 205 with SP 4 and KB 0 beats SP 3 with KB 1200. Other modules compare by version alone, so
    // 1203 with patch 9 is not newer than 1203. A module that is not installed accepts even
    // version 1.
    struct
    {
        const char* name;
        const wchar_t* module;
        DWORD version;
        WORD patch;
        DWORD kb;
        bool newer;
    } cases[] = {
        {"main: higher version", main, 206, 0, 0, true},
        {"main: same version and SP, higher KB", main, 205, 3, 1201, true},
        {"main: same everything", main, 205, 3, 1200, false},
        {"main: lower version, higher SP", main, 204, 9, 9999, false},
        {"main: same version, higher SP, lower KB", main, 205, 4, 0, true},
        {"main GUID in lower case", mainLower, 206, 0, 0, true},
        {"module absent", kModuleB, 1, 0, 0, true},
        {"module older installed", kModuleA, 1204, 0, 0, true},
        {"module same version", kModuleA, 1203, 9, 9, false},
    };
    CTestQuery query(&owner, &data, QUERYMODE_MANUAL);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<tagUPDATEPKGINFO> r(Record(L"{AAAAAAAA-0000-0000-0000-000000000001}", c.module, c.version,
                                                   c.patch, c.kb));
        EXPECT_EQ(c.newer, query.IsNewerPackage(r.get()) != FALSE);
    }
    // Repeated GUIDs: the first sighting is new, the second is seen; the comparison is exact.
    EXPECT_FALSE(query.IsSeenPackage(L"{AAAAAAAA-0000-0000-0000-000000000001}"));
    // Asking also records the GUID, so the order of these calls matters: this one is true only
    // because of the call before it.
    EXPECT_TRUE(query.IsSeenPackage(L"{AAAAAAAA-0000-0000-0000-000000000001}"));
    EXPECT_FALSE(query.IsSeenPackage(L"{aaaaaaaa-0000-0000-0000-000000000001}"));
    // Init empties what was seen.
    query.Init();
    EXPECT_FALSE(query.IsSeenPackage(L"{AAAAAAAA-0000-0000-0000-000000000001}"));
}

TEST_F(UpdateQueryTest, VersionQueryTakesOnlyMainModulePackagesInTheirOwnRight)
{
    REQUIRE_SERVER();
    // At 206 the package is newer than the installed 205, so the assist flag alone must cause the
    // refusal.
    auto assist = Package("{AAAAAAAA-0000-0000-0000-000000000002}", "206");
    pkgtext::Set(assist, "PACKAGE_ASSISTFLAG:", "1");
    auto plugin = Package("{AAAAAAAA-0000-0000-0000-000000000003}", "9");
    pkgtext::Set(plugin, "PACKAGE_MODULETYPEGUID:", "{5B0F4A6E-2C3D-4E5F-8A9B-0C1D2E3F4A5B}");
    // Not newer than installed, yet a version query takes it.
    const auto older = Package("{AAAAAAAA-0000-0000-0000-000000000001}", "100");
    struct
    {
        const char* name;
        // In the second row an acceptable package comes first, which shows that one refused
        // package fails the whole answer.
        std::vector<pkgtext::Section> packages;
        int result;
    } cases[] = {
        {"main module version package", {older}, QUERYRESULT_PACKAGES},
        {"assist package", {older, assist}, QUERYRESULT_FAILED},
        {"package of another module", {plugin}, QUERYRESULT_FAILED},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(TestServer::Scenario("{\"packages\": " + PackagesJson(c.packages) + "}"));
        data.ClearPkgInfos();
        EXPECT_EQ(c.result, RunQuery(QUERYMODE_VERSION).first);
        // The data centre must hold a package exactly when the result says so; the accepted first
        // package of the second row must not remain.
        EXPECT_EQ(c.result == QUERYRESULT_PACKAGES, data.GetFirstPkgPosition() != nullptr);
    }
}

TEST_F(UpdateQueryTest, ModuleDependencies)
{
    const wchar_t* main = L"{D99AB25B-93A0-44fb-B89A-242D2FAB87B7}";
    // A dependency has to name a package that is both in this answer and meant for the main
    // module. The B1 package is present but belongs to another module, so it does not count. The
    // second row also shows that a closing semicolon does not add an empty, unmet dependency.
    struct
    {
        const char* name;
        const wchar_t* dependencies;
        bool passes;
    } cases[] = {
        {"none", L"", true},
        {"a main-module package of the answer", L"{AAAAAAAA-0000-0000-0000-0000000000A1};", true},
        {"a package not in the answer", L"{AAAAAAAA-0000-0000-0000-0000000000FF}", false},
        {"a package of another module", L"{AAAAAAAA-0000-0000-0000-0000000000B1}", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        data.ClearPkgInfos();
        // Clearing drops the records of the previous case, so each round creates fresh ones.
        data.AddPkgInfo(Record(L"{AAAAAAAA-0000-0000-0000-0000000000A1}", main, 206, 0, 0));
        data.AddPkgInfo(Record(L"{AAAAAAAA-0000-0000-0000-0000000000B1}", kModuleB, 3, 0, 0));
        tagUPDATEPKGINFO* plugin = Record(L"{AAAAAAAA-0000-0000-0000-0000000000C1}", kModuleA, 1300, 0, 0);
        plugin->strPACKAGE_REAL_DEPENDENCYLIST = c.dependencies;
        data.AddPkgInfo(plugin);
        CTestQuery query(&owner, &data, QUERYMODE_MANUAL);
        EXPECT_EQ(c.passes, query.CheckModuleDependencies() != FALSE);
    }
}

}  // namespace
