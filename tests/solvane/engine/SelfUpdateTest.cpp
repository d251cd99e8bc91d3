/*
 * Runs the real self update flow against the local update server, with doubles for the other
 * components and for the parent flow. SetUp prepares the trusted key, an old program, a newer one
 * and two archives; a test then gives the server a scenario, builds an application with NewApp and
 * drives the flow with Run, which returns the exit the parent recorded. Results are checked in the
 * files on disk, the server's request log and the written log. The factory and the wait function
 * are plain function pointers, so they get their data through globals, which must be set before
 * use.
 */
#include "FileUtil.h"
#include "NqUpdateApp.h"
#include "SelfUpdateWorkFlow.h"

#include "mirrane/JvLog.h"

#include "AppTestSupport.h"
#include "ParentFlowDouble.h"
#include "QueryServerFixture.h"
#include "SectionDoubles.h"
#include "TestDigest.h"
#include "ZipFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Takes two digits at a time, so "0aff" gives the bytes 0A and FF. An odd last digit is left out,
// and std::stoi throws on a pair that does not begin with a number.
std::string FromHex(const std::string& hex)
{
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out += char(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

bool SameFile(const std::wstring& a, const std::wstring& b)
{
    const std::string x = TestFolder::ReadFile(a), y = TestFolder::ReadFile(b);
    // Two empty contents do not count as equal, so a comparison cannot pass with nothing read on
    // both sides.
    return !x.empty() && x == y;
}

// Counts without overlap: "aa" occurs twice in "aaaa". part must not be empty, or the search would
// never move on.
size_t Occurrences(const std::wstring& text, const std::wstring& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::wstring::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

// Borrowed from the test that starts the old program, which clears it before closing the handle.
// While it is null, WaitForOld returns at once.
HANDLE g_oldProcess = nullptr;
int g_waits = 0;
// The copy stage's waits, driven by the old process's end rather than by the clock.
void WaitForOld(DWORD ms)
{
    ++g_waits;
    if (g_oldProcess)
        WaitForSingleObject(g_oldProcess, ms);
}

// The running program's path for the flow; NewApp sets it before CreateComponents, since the
// factory's lambda reads it when the flow is created.
std::wstring g_ownProgram;

// The lambdas capture nothing, as they must to become function pointers. The self update takes its
// data center from GetUpdateApp(), so the components can be created only once the application
// exists.
tagUPDATECOMPONENTFACTORY Factory()
{
    tagUPDATECOMPONENTFACTORY f = {};
    f.pfnCreateNetworkSetup = []() -> INetworkSetupWorkFlow* { return new CNetworkDouble; };
    f.pfnCreateSelfUpdate = []() -> ISelfUpdateWorkFlow* {
        return new CSelfUpdateWorkFlow(GetUpdateApp()->GetDataCenter(), CString(g_ownProgram.c_str()));
    };
    f.pfnCreateModuleUpdate = []() -> IModuleUpdateWorkFlow* { return new CModuleDouble; };
    f.pfnCreateWizard = []() -> IUpdateWizard* { return new CWizardDouble; };
    return f;
}

class SelfUpdateTest : public QueryServerTest
{
protected:
    void SetUp() override
    {
        QueryServerTest::SetUp();
        // Without a server the members below stay unset, so each test begins with REQUIRE_SERVER
        // before it uses them.
        if (!TestServer::Available())
            return;
        // The trusted key is the public half of the key the server signs with for this run.
        DWORD status = 0;
        const std::string keyHex = TestServer::Get(L"/_ctl/pubkey?key=main", &status);
        ASSERT_EQ(200u, status) << "the update server has no signing key (is openssl installed?)";
        m_key = m_dir.Path() + L"trusted.der";
        ASSERT_TRUE(TestFolder::WriteFile(m_key, FromHex(keyHex)));
        WritePrivateProfileStringW(L"Update", L"TrustedKey", m_key.c_str(), m_ini.c_str());

        m_old = m_dir.Path() + L"old\\";
        CreateDirectoryW(m_old.c_str(), nullptr);
        m_oldProgram = m_old + L"Solvane.exe";  // version 1.0: local version 10000
        ASSERT_TRUE(CopyFileW(BinFile(L"Solvane.exe").c_str(), m_oldProgram.c_str(), FALSE));

        // The new client: the stub program of a newer version, which records how it was started.
        m_stage = m_dir.Path() + L"stage\\";
        CreateDirectoryW(m_stage.c_str(), nullptr);
        m_newProgram = m_stage + L"trovel.exe";
        ASSERT_TRUE(CopyFileW(BinFile(L"SolvaneNext.exe").c_str(), m_newProgram.c_str(), FALSE));
        ASSERT_TRUE(MakeZip(m_stage + L"trovel.exe", m_dir.Path() + L"trovel.zip"));
        m_zipHex = testdigest::Hex(TestFolder::ReadFile(m_dir.Path() + L"trovel.zip"));
        CreateDirectoryW((m_dir.Path() + L"two\\").c_str(), nullptr);
        ASSERT_TRUE(CopyFileW(StubPath().c_str(), (m_dir.Path() + L"two\\trovel.exe").c_str(), FALSE));
        ASSERT_TRUE(TestFolder::WriteFile(m_dir.Path() + L"two\\readme.txt", "second file"));
        ASSERT_TRUE(MakeZip(m_dir.Path() + L"two", m_dir.Path() + L"two.zip"));
        m_twoHex = testdigest::Hex(TestFolder::ReadFile(m_dir.Path() + L"two.zip"));

        m_logs = m_dir.Path() + L"logs\\";
        JvLog::SetLogDirectory(m_logs.c_str());
        g_waits = 0;
    }
    void TearDown() override
    {
        // The application goes first, while the log folder and parent, to which its flow points,
        // still stand. Left to the destructor, parent would go before app, as members are
        // destroyed in reverse order.
        app.reset();
        JvLog::SetLogDirectory(nullptr);
        QueryServerTest::TearDown();
    }
    // The application with the real self update (the running program given) and doubles around it.
    CSelfUpdateWorkFlow* NewApp(const std::wstring& ownProgram, const wchar_t* commandLine = nullptr)
    {
        // The old application is destroyed before the new one is built; a single reset(new ...)
        // would have both alive for a moment. A flow from an earlier NewApp must not be used after
        // this.
        app.reset();
        g_ownProgram = ownProgram;
        app.reset(new CNqUpdateApp);
        app->SetComponentFactory(Factory());
        EXPECT_TRUE(app->CreateComponents());
        CSelfUpdateWorkFlow* flow = static_cast<CSelfUpdateWorkFlow*>(app->GetSelfUpdateWorkFlow());
        flow->GetTargetPath();
        if (commandLine)
        {
            // The process's command line is set for the parse and then put back to null, so that
            // it does not reach a later application.
            AfxSetCommandLine(commandLine);
            EXPECT_TRUE(app->GetParser().Parse(*app));
            AfxSetCommandLine(nullptr);
        }
        EXPECT_TRUE(CWorkFlowEngine::GetInstance()->RegisterWorkFlow(RUNTIME_CLASS(CWorkFlowCommonDriver), &parent));
        // The parent must be set before WFM_START is posted, since Run learns of the end only
        // through the parent's list of exits.
        flow->SetParentFlow(&parent);
        flow->SetWaitFunction(WaitForOld);
        return flow;
    }
    // Posts the start message and pumps messages until the parent records an exit, at most 30
    // seconds; a timeout gives (-1, -1). In these tests the first number is 0 when a new program
    // is ready to start, 1 after a cancel, 2 when the newest program is in place or an offer is
    // refused as not newer, and 3 when the flow fails or refuses a package or a copy.
    std::pair<int, int> Run(CSelfUpdateWorkFlow* flow)
    {
        // parent serves several runs in one test, and an exit from an earlier run would end the
        // wait at once.
        parent.exits.clear();
        PostWorkFlowMessage(flow, WFM_START, nullptr, 0);
        EXPECT_TRUE(PumpUntil([&] { return !parent.exits.empty(); }, 30000));
        return parent.exits.empty() ? std::make_pair(-1, -1) : parent.exits.back();
    }
    // Offers version 20005 with the given archive bytes. selfUpdate holds further members of the
    // self_update object, without braces or a leading comma; if it is empty, no comma is added
    // either.
    std::string Scenario(const std::string& selfUpdate, const std::string& zipHex) const
    {
        const std::wstring url = TestServer::Url(L"/files/trovel.zip");
        return "{\"files_hex\": {\"trovel.zip\": \"" + zipHex + "\"}, \"self_update\": {\"RESULT\": 1, " +
               "\"UPDATE_VERSION\": 20005, \"UPDATE_URL\": \"" + std::string(url.begin(), url.end()) +
               "\", \"package\": \"trovel.zip\"" + (selfUpdate.empty() ? "" : ", " + selfUpdate) + "}}";
    }
    // Reads the file anew on each call. The lines of earlier runs in the same test are still in
    // it.
    std::wstring Log() const { return ReadUtf8File(W(CString(JvLog::GetLogFilePath().GetString()))); }

    std::unique_ptr<CNqUpdateApp> app;
    CParentDouble parent;
    std::wstring m_key, m_old, m_oldProgram, m_stage, m_newProgram, m_logs;
    std::string m_zipHex, m_twoHex;
};

TEST_F(SelfUpdateTest, NoNewerClientContinuesWithNewest)
{
    REQUIRE_SERVER();
    ASSERT_TRUE(TestServer::Scenario(R"({"self_update": {"RESULT": 0}})"));
    CSelfUpdateWorkFlow* flow = NewApp(m_oldProgram);
    EXPECT_EQ(std::make_pair(2, 0), Run(flow));
    EXPECT_EQ(CString((L"\"" + m_oldProgram + L"\"  /newest  ").c_str()), flow->GetRelaunchCommandLine());
    const auto fields = LastFields("/QueryUpdateUpdate");
    const char* names[] = {"VERSION", "LOCAL_VERSION", "KEY", "LANGUAGE", "TIMEDIFF", "LCID", "CLIENTIDENTITY",
                           "HASH_CODE"};
    // Must stop the test on another count, since names has 8 entries and the loop indexes it by
    // field.
    ASSERT_EQ(8u, fields.size());
    for (size_t i = 0; i < fields.size(); ++i)
        EXPECT_EQ(names[i], fields[i].first);
    EXPECT_EQ("10000", fields[1].second);
    EXPECT_EQ(0, RequestCount("/files/trovel.zip"));
}

TEST_F(SelfUpdateTest, NewestSwitchSkipsTheQuery)
{
    REQUIRE_SERVER();
    // No scenario is set: with /newest the flow must finish without asking the server.
    CSelfUpdateWorkFlow* flow = NewApp(m_oldProgram, L"Solvane.exe /MU /G {D99AB25B-93A0-44fb-B89A-242D2FAB87B7} /newest");
    EXPECT_EQ(SELFUPDATE_NEWEST, flow->GetMode());
    EXPECT_EQ(std::make_pair(2, 0), Run(flow));
    EXPECT_EQ(0, RequestCount("/QueryUpdateUpdate"));
}

TEST_F(SelfUpdateTest, NewerClientIsCheckedUnpackedRelaunchedAndCopied)
{
    REQUIRE_SERVER();
    ASSERT_TRUE(TestServer::Scenario(Scenario("\"sign\": {\"key\": \"main\"}", m_zipHex)));
    CSelfUpdateWorkFlow* flow = NewApp(m_oldProgram);
    EXPECT_EQ(std::make_pair(0, 0), Run(flow));
    const std::wstring unpacked = W(flow->GetUnpackedProgram());
    EXPECT_EQ(W(CUpdateDataCenter::GetUpdateRoot()) + L"20005\\trovel.exe", unpacked);
    ASSERT_TRUE(SameFile(m_newProgram, unpacked));
    EXPECT_EQ(1, RequestCount("/files/trovel.zip"));
    // The package request carries the query's fields and the local version.
    const auto fields = LastFields("/files/trovel.zip");
    ASSERT_FALSE(fields.empty());
    EXPECT_EQ("UPDATEVERSION", fields.back().first);
    EXPECT_EQ("10000", fields.back().second);

    // The application relaunches the unpacked program with "/copy" and the old program's path.
    app->RelaunchSelf();
    const std::wstring stubLog = unpacked + L".log";
    // The stub writes its log while it runs, so the test waits for the "done" line before it reads
    // the command line.
    ASSERT_TRUE(PumpUntil([&] { return ReadUtf8File(stubLog).find(L"done\n") != std::wstring::npos; }, 15000));
    // The line written, and as the started program sees it (one more space after its path).
    const std::wstring written = L"\"" + unpacked + L"\"  /copy \"" + m_oldProgram + L"\" ";
    EXPECT_EQ(0u, W(app->GetLastStartedCommandLine()).find(written)) << W(app->GetLastStartedCommandLine());
    const std::wstring seen = L"\"" + unpacked + L"\"   /copy \"" + m_oldProgram + L"\" ";
    EXPECT_EQ(0u, FirstCommandLine(ReadUtf8File(stubLog)).find(seen)) << FirstCommandLine(ReadUtf8File(stubLog));

    // The new program, started so, waits for the old one to end, copies itself over it and goes on.
    STARTUPINFOW si = {sizeof(si)};
    PROCESS_INFORMATION pi = {};
    ASSERT_TRUE(CopyFileW(StubPath().c_str(), m_oldProgram.c_str(), FALSE));  // an old program still running
    std::wstring running = L"\"" + m_oldProgram + L"\" /lockname \"" + m_dir.Path() + L"holder\" /hold 800";
    // CreateProcessW may write to the command line it is given, so it gets the string's own buffer
    // and not a constant.
    ASSERT_TRUE(CreateProcessW(m_oldProgram.c_str(), &running[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    // From here on WaitForOld blocks on this process, so the copy can go ahead as soon as it ends.
    g_oldProcess = pi.hProcess;
    const std::wstring copyLine =
        L"trovel.exe /MU /G {D99AB25B-93A0-44fb-B89A-242D2FAB87B7} /copy \"" + m_oldProgram + L"\"";
    CSelfUpdateWorkFlow* copier = NewApp(m_stage + L"trovel.exe", copyLine.c_str());
    EXPECT_EQ(SELFUPDATE_COPY, copier->GetMode());
    EXPECT_EQ(std::make_pair(2, 0), Run(copier));
    // A timeout of 0 only asks whether the process has already ended by the time the copier is
    // done.
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(pi.hProcess, 0)) << "copied while the old program ran";
    g_oldProcess = nullptr;
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    EXPECT_TRUE(SameFile(m_stage + L"trovel.exe", m_oldProgram));
    EXPECT_EQ(CString((L"\"" + m_oldProgram + L"\"  /newest  ").c_str()), copier->GetRelaunchCommandLine());

    // Relaunched, the copied program is started with "/newest".
    const std::wstring oldLog = m_oldProgram + L".log";
    // An earlier log under the same name could already hold "done" and satisfy the wait before the
    // relaunched program has written anything.
    DeleteFileW(oldLog.c_str());
    app->RelaunchSelf();
    ASSERT_TRUE(PumpUntil([&] { return ReadUtf8File(oldLog).find(L"done\n") != std::wstring::npos; }, 15000));
    const std::wstring newest = L"\"" + m_oldProgram + L"\"   /newest  ";
    EXPECT_EQ(0u, FirstCommandLine(ReadUtf8File(oldLog)).find(newest)) << FirstCommandLine(ReadUtf8File(oldLog));
}

// A server (or anyone answering for it) that offers the running version or an older one, signed
// for that version, gets nothing fetched: a replayed old client is not installed.
TEST_F(SelfUpdateTest, AClientThatIsNotNewerIsRefusedBeforeItsDownload)
{
    REQUIRE_SERVER();
    // The offsets count from the local version 10000 and give 10000, 9999 and 1. Each offer is
    // signed with the trusted key, so the version alone must stop it.
    struct
    {
        const char* name;
        std::string selfUpdate;
    } cases[] = {
        {"the running version", "\"version_from_local\": 0, \"sign\": {\"key\": \"main\"}"},
        {"one older", "\"version_from_local\": -1, \"sign\": {\"key\": \"main\"}"},
        {"a much older one", "\"version_from_local\": -9999, \"sign\": {\"key\": \"main\"}"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(TestServer::Reset());
        ASSERT_TRUE(TestServer::Scenario(Scenario(c.selfUpdate, m_zipHex)));
        CSelfUpdateWorkFlow* flow = NewApp(m_oldProgram);
        // A refused offer ends like no offer at all, with 2 and /newest, and not as a failure with
        // 3.
        EXPECT_EQ(std::make_pair(2, 0), Run(flow));
        EXPECT_EQ(0, RequestCount("/files/trovel.zip"));
        EXPECT_FALSE(TestFolder::Exists(W(flow->GetUnpackedProgram())));
        EXPECT_EQ(CString((L"\"" + m_oldProgram + L"\"  /newest  ").c_str()), flow->GetRelaunchCommandLine());
        EXPECT_NE(std::wstring::npos, Log().find(L"not newer than the running 10000: refused")) << Log();
    }
}

// The "/copy" stage puts only a newer program over the installed one.
TEST_F(SelfUpdateTest, TheCopyReplacesOnlyAnOlderProgram)
{
    REQUIRE_SERVER();
    const std::wstring oldStub = BinFile(L"solvane_stub.exe");  // 1.0.0.1, as the installed client
    const std::wstring unversioned = BinFile(L"NqStub.exe");
    // Only the first case copies. A missing version on either side is refused too, because then
    // "newer" cannot be shown.
    struct
    {
        const char* name;
        std::wstring own, target;
        bool copied;
    } cases[] = {
        {"newer over older", m_newProgram, oldStub, true},
        {"the same version", oldStub, BinFile(L"Solvane.exe"), false},
        {"older over newer", oldStub, m_newProgram, false},
        {"a program without a version", unversioned, oldStub, false},
        {"over a program without a version", m_newProgram, unversioned, false},
    };
    const std::wstring folder = m_dir.Path() + L"copy\\";
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring own = folder + L"trovel.exe", target = folder + L"Solvane.exe";
    size_t refusals = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(CopyFileW(c.own.c_str(), own.c_str(), FALSE));
        ASSERT_TRUE(CopyFileW(c.target.c_str(), target.c_str(), FALSE));
        const std::wstring line = L"trovel.exe /MU /G {D99AB25B-93A0-44fb-B89A-242D2FAB87B7} /copy \"" + target + L"\"";
        CSelfUpdateWorkFlow* copier = NewApp(own, line.c_str());
        EXPECT_EQ(std::make_pair(c.copied ? 2 : 3, 0), Run(copier));
        EXPECT_TRUE(SameFile(c.copied ? c.own : c.target, target));
        // The log keeps the lines of earlier cases, so the expected number is a running total: 0,
        // 1, 2, 3, 4 over the five cases.
        refusals += c.copied ? 0 : 1;
        EXPECT_EQ(refusals, Occurrences(Log(), L"is not newer than")) << Log();
    }
}

TEST_F(SelfUpdateTest, PackagesThatMustNotRun)
{
    REQUIRE_SERVER();
    // The archive with two files is signed with the trusted key and fails only when it is
    // unpacked, so its download is not repeated: 1 instead of 2. The case with another version
    // signs 20004 while 20005 is offered.
    struct
    {
        const char* name;
        std::string selfUpdate;
        bool twoFiles;
        const wchar_t* logged;
        int downloads;
    } cases[] = {
        {"wrong MD5", "\"UPDATE_HASH\": \"00112233445566778899AABBCCDDEEFF\", \"sign\": {\"key\": \"main\"}", false,
         L"does not have the MD5", 2},
        {"no signature", "", false, L"is not signed", 2},
        {"signed with another key", "\"sign\": {\"key\": \"other\"}", false, L"does not verify", 2},
        {"signature of another version", "\"sign\": {\"key\": \"main\", \"version\": 20004}", false,
         L"does not verify", 2},
        {"signature of another file", "\"sign\": {\"key\": \"main\", \"file\": \"other.bin\"}", false,
         L"does not verify", 2},
        {"damaged signature", "\"UPDATE_SIGNATURE\": \"!!not a signature!!\"", false, L"the signature of", 2},
        {"two files in the archive", "\"sign\": {\"key\": \"main\"}", true, L"could not be unpacked to a single program",
         1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The reset also empties the request log; without it the second case would count 4
        // downloads instead of 2.
        ASSERT_TRUE(TestServer::Reset());
        ASSERT_TRUE(TestServer::Scenario(Scenario(c.selfUpdate, c.twoFiles ? m_twoHex : m_zipHex)));
        CSelfUpdateWorkFlow* flow = NewApp(m_oldProgram);
        EXPECT_EQ(std::make_pair(3, 0), Run(flow));
        EXPECT_FALSE(TestFolder::Exists(W(flow->GetUnpackedProgram())));
        // A package that fails its checks is fetched once more, then given up.
        EXPECT_EQ(c.downloads, RequestCount("/files/trovel.zip"));
        EXPECT_NE(std::wstring::npos, Log().find(c.logged)) << Log();
        // A package left behind could be taken up by the next case instead of a fresh download,
        // which would upset its count.
        DeleteFileW(flow->GetPackageFile());
    }
}

TEST_F(SelfUpdateTest, HexSignaturesAndTheUnsignedFallback)
{
    REQUIRE_SERVER();
    ASSERT_TRUE(TestServer::Scenario(Scenario("\"sign\": {\"key\": \"main\", \"form\": \"hex\"}", m_zipHex)));
    EXPECT_EQ(std::make_pair(0, 0), Run(NewApp(m_oldProgram)));

    // RequireSignature=0: a server that does not sign falls back to the MD5 check, with a warning.
    WritePrivateProfileStringW(L"Update", L"RequireSignature", L"0", m_ini.c_str());
    ASSERT_TRUE(TestServer::Reset());
    ASSERT_TRUE(TestServer::Scenario(Scenario("", m_zipHex)));
    CSelfUpdateWorkFlow* flow = NewApp(m_oldProgram);
    // The first run left a good package under this name, and a good package is used without a
    // download. It must go before Run so that the new answer's package is fetched and checked.
    DeleteFileW(flow->GetPackageFile());
    EXPECT_EQ(std::make_pair(0, 0), Run(flow));
    EXPECT_NE(std::wstring::npos, Log().find(L"warning:")) << Log();
    // A signature that is sent must still verify.
    ASSERT_TRUE(TestServer::Reset());
    // RequireSignature=0 is still in the settings file, so the refusal comes from a signature that
    // fails and not from a missing one.
    ASSERT_TRUE(TestServer::Scenario(Scenario("\"sign\": {\"key\": \"other\"}", m_zipHex)));
    flow = NewApp(m_oldProgram);
    DeleteFileW(flow->GetPackageFile());
    EXPECT_EQ(std::make_pair(3, 0), Run(flow));
}

TEST_F(SelfUpdateTest, AProgramChangedAfterItsCheckIsNotStarted)
{
    REQUIRE_SERVER();
    ASSERT_TRUE(TestServer::Scenario(Scenario("\"sign\": {\"key\": \"main\"}", m_zipHex)));
    CSelfUpdateWorkFlow* flow = NewApp(m_oldProgram);
    ASSERT_EQ(std::make_pair(0, 0), Run(flow));
    EXPECT_TRUE(flow->VerifyRelaunchProgram());
    const std::wstring unpacked = W(flow->GetUnpackedProgram());
    // The check has just passed, so the refusal that follows can only come from the file put in
    // the program's place.
    ASSERT_TRUE(CopyFileW(BinFile(L"NqStub.exe").c_str(), unpacked.c_str(), FALSE));
    EXPECT_FALSE(flow->VerifyRelaunchProgram());
    app->RelaunchSelf();
    // An empty command line shows that RelaunchSelf made the check itself and started nothing.
    EXPECT_TRUE(app->GetLastStartedCommandLine().IsEmpty());
}

TEST_F(SelfUpdateTest, QueryFailures)
{
    REQUIRE_SERVER();
    struct
    {
        const char* name;
        std::string scenario;
        std::string config;
    } cases[] = {
        {"no RESULT", R"({"self_update": {"body": ""}})", ""},
        {"no UPDATE_URL", R"({"self_update": {"RESULT": 1, "UPDATE_VERSION": 20005, "UPDATE_HASH": "00112233445566778899AABBCCDDEEFF"}})", ""},
        {"server error", R"({"self_update": {"RESULT": 0}})", R"({"fail": {"/QueryUpdateUpdate": 500}})"},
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
        EXPECT_EQ(std::make_pair(3, 0), Run(NewApp(m_oldProgram)));
    }
    // A program without a version resource cannot ask.
    EXPECT_EQ(std::make_pair(3, 0), Run(NewApp(m_dir.Path() + L"client\\Nq.missing.exe")));
}

// A package record's file is bound to its GUID, version, patch and KB numbers.
TEST_F(SelfUpdateTest, PackageSignaturesBindTheRecord)
{
    REQUIRE_SERVER();
    const std::wstring file = m_dir.Path() + L"trovel.zip";
    const char* guid = "{AAAAAAAA-0000-0000-0000-000000000001}";
    // The server signs the archive's bytes together with the GUID, version, patch and KB number;
    // the same archive lies in file, so the first case verifies.
    const std::string signature = TestServer::Post(
        L"/_ctl/sign", std::string("{\"subject\": \"") + guid + "\", \"version\": 206, \"patch\": 3, \"kb\": 1300, " +
                           "\"data_hex\": \"" + m_zipHex + "\"}");
    ASSERT_FALSE(signature.empty());
    // Each case after the first changes one item of the signed record and leaves the file alone,
    // so a refusal is due to that item.
    struct
    {
        const char* name;
        const wchar_t* guid;
        DWORD version;
        WORD patch;
        DWORD kb;
        std::string signature;
        int result;
    } cases[] = {
        {"as signed", L"{AAAAAAAA-0000-0000-0000-000000000001}", 206, 3, 1300, signature, SIGCHECK_VERIFIED},
        {"another package", L"{AAAAAAAA-0000-0000-0000-000000000002}", 206, 3, 1300, signature, SIGCHECK_REFUSED},
        {"another version", L"{AAAAAAAA-0000-0000-0000-000000000001}", 207, 3, 1300, signature, SIGCHECK_REFUSED},
        {"another patch", L"{AAAAAAAA-0000-0000-0000-000000000001}", 206, 4, 1300, signature, SIGCHECK_REFUSED},
        {"another KB", L"{AAAAAAAA-0000-0000-0000-000000000001}", 206, 3, 1301, signature, SIGCHECK_REFUSED},
        {"unsigned", L"{AAAAAAAA-0000-0000-0000-000000000001}", 206, 3, 1300, "", SIGCHECK_REFUSED},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        tagUPDATEPKGINFO pkg;
        pkg.strPACKAGE_GUID = c.guid;
        pkg.dwPACKAGE_VERSION = c.version;
        pkg.wPACKAGE_WPATCHNUM = c.patch;
        pkg.dwPACKAGE_KBNUM = c.kb;
        pkg.strPACKAGE_SIGNATURE = CString(c.signature.c_str());
        CString reason;
        EXPECT_EQ(c.result, CPackageSignature::CheckPackageFile(CString(file.c_str()), pkg, reason));
        // Both sides are bools: a reason must be given for each refusal and none when the file
        // verifies.
        EXPECT_EQ(c.result != SIGCHECK_VERIFIED, !reason.IsEmpty());
    }
    // Without a readable trusted key nothing verifies.
    WritePrivateProfileStringW(L"Update", L"TrustedKey", L"absent.der", m_ini.c_str());
    // The record is the one that verified above, so only the missing key can cause the refusal.
    tagUPDATEPKGINFO pkg;
    pkg.strPACKAGE_GUID = L"{AAAAAAAA-0000-0000-0000-000000000001}";
    pkg.dwPACKAGE_VERSION = 206;
    pkg.wPACKAGE_WPATCHNUM = 3;
    pkg.dwPACKAGE_KBNUM = 1300;
    pkg.strPACKAGE_SIGNATURE = CString(signature.c_str());
    CString reason;
    EXPECT_EQ(SIGCHECK_REFUSED, CPackageSignature::CheckPackageFile(CString(file.c_str()), pkg, reason));
    EXPECT_NE(-1, reason.Find(L"no trusted public key"));
}

TEST_F(SelfUpdateTest, AGoodPackageAlreadyThereIsNotFetchedAgain)
{
    REQUIRE_SERVER();
    ASSERT_TRUE(TestServer::Scenario(Scenario("\"sign\": {\"key\": \"main\"}", m_zipHex)));
    CSelfUpdateWorkFlow* flow = NewApp(m_oldProgram);
    ASSERT_EQ(std::make_pair(0, 0), Run(flow));
    DeleteFileW(flow->GetUnpackedProgram());
    flow = NewApp(m_oldProgram);
    EXPECT_EQ(std::make_pair(0, 0), Run(flow));
    // No reset lies between the two runs, so a count of 1 covers both: the second one unpacked the
    // package left by the first.
    EXPECT_EQ(1, RequestCount("/files/trovel.zip"));
    EXPECT_TRUE(SameFile(m_newProgram, W(flow->GetUnpackedProgram())));
}

TEST_F(SelfUpdateTest, CancelDuringTheQuery)
{
    REQUIRE_SERVER();
    // The delay keeps the answer away long enough for the cancel to find the flow still in its
    // query.
    ASSERT_TRUE(TestServer::Config(R"({"delay": {"/QueryUpdateUpdate": 10}})"));
    CSelfUpdateWorkFlow* flow = NewApp(m_oldProgram);
    CAUStateReport& report = app->GetDataCenter()->GetStateReport();
    // Starting from 1 shows that the 5 found later was written during this run.
    report.SetCounter(L"wAUDPManuGeneral", 1);
    parent.exits.clear();
    // Run() is not used because the test has to step in between the start and the exit.
    PostWorkFlowMessage(flow, WFM_START, nullptr, 0);
    ASSERT_TRUE(PumpUntil([&] { return flow->GetState() == SELFFLOW_QUERY; }, 5000));
    EXPECT_EQ(1, flow->Cancel());
    ASSERT_TRUE(PumpUntil([&] { return !parent.exits.empty(); }, 5000));
    EXPECT_EQ(std::make_pair(1, 0), parent.exits.back());
    EXPECT_EQ(5, report.GetCounter(L"wAUDPManuGeneral"));
    EXPECT_TRUE(report.GetFinishFlag());
    // Once finished, a cancel only tells the state.
    EXPECT_EQ(SELFFLOW_FINISHED, flow->Cancel());
    // One exit in total: the second cancel must not tell the parent again.
    EXPECT_EQ(1u, parent.exits.size());
}

}  // namespace
