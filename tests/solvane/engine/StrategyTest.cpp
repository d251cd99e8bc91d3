// The update strategies against the local update server: download, verification, unpacking and the
// setup hand-shake with the stub setup program, with a scripted wizard answering the prompts.
#include "AUForceNP.h"
#include "ManualUpdate.h"
#include "UpdateStrategies.h"
#include "VersionUpdate.h"

#include "AppTestSupport.h"
#include "QueryServerFixture.h"
#include "TestDigest.h"
#include "ZipFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

const wchar_t kPackageGuid[] = L"{CCCCCCCC-0000-0000-0000-000000000001}";

std::string FromHex(const std::string& hex)
{
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out += char(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

std::string Narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

class COwnerDouble : public IUpdateStrategyExit
{
public:
    void OnStrategyExit(int code, int value) override { exits.push_back({code, value}); }
    std::vector<std::pair<int, int>> exits;
};

// The wizard's side of a strategy: records the events and answers the prompts as scripted.
class CWizardScript
{
    DECLARE_ALIVE_GUARD()
public:
    explicit CWizardScript(CUpdateStrategyBase* strategy) : m_strategy(strategy)
    {
        strategy->HookEvtSelectStart(this, &CWizardScript::OnSelectStart);
        strategy->HookEvtSelectUpdateListReady(this, &CWizardScript::OnListReady);
        strategy->HookEvtSelectModeSelect(this, &CWizardScript::OnModeSelect);
        strategy->HookEvtDownloadStart(this, &CWizardScript::OnDownloadStart);
        strategy->HookEvtDownloadFailed(this, &CWizardScript::OnDownloadFailed);
        strategy->HookEvtDownloadFinish(this, &CWizardScript::OnDownloadFinish);
        strategy->HookEvtInstallStart(this, &CWizardScript::OnInstallStart);
        strategy->HookEvtInstallPromptEura(this, &CWizardScript::OnEula);
        strategy->HookEvtInstallProgress(this, &CWizardScript::OnInstallProgress);
        strategy->HookEvtInstallShutApp(this, &CWizardScript::OnShutApp);
        strategy->HookEvtInstallFailed(this, &CWizardScript::OnInstallFailed);
        strategy->HookEvtInstallFinish(this, &CWizardScript::OnInstallFinish);
        strategy->HookEvtUnHandleError(this, &CWizardScript::OnUnhandled);
    }
    void OnSelectStart() { Add("select"); }
    void OnListReady(int kind, int) { Add("list " + std::to_string(kind)); }
    void OnModeSelect(int a, int v, int o) { Add("mode " + std::to_string(a) + std::to_string(v) + std::to_string(o)); }
    void OnDownloadStart() { Add("download"); }
    void OnDownloadFailed(const wchar_t* key) { Add("download failed " + Narrow(key)); }
    void OnDownloadFinish() { Add("downloaded"); }
    void OnInstallStart() { Add("install"); }
    void OnEula()
    {
        Add("eula");
        m_strategy->OnEulaAnswer(acceptEula);
    }
    void OnInstallProgress(int, int phase, unsigned long value)
    {
        Add("installing " + std::to_string(phase) + " " + std::to_string(value));
    }
    void OnShutApp(CString, CString)
    {
        Add("shut app");
        m_strategy->OnShutAppAnswer(refuseShutApp);
    }
    void OnInstallFailed(const wchar_t* key) { Add("install failed " + Narrow(key)); }
    void OnInstallFinish() { Add("installed"); }
    void OnUnhandled() { Add("unhandled"); }

    std::vector<std::string> Events()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_events;
    }
    bool Has(const std::string& event)
    {
        for (const auto& e : Events())
            if (e == event)
                return true;
        return false;
    }
    BOOL acceptEula = TRUE;
    BOOL refuseShutApp = FALSE;

private:
    void Add(const std::string& event)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_events.push_back(event);
    }
    CUpdateStrategyBase* m_strategy;
    std::mutex m_lock;
    std::vector<std::string> m_events;
};

DWORD g_now = 5000;
// Each look at the clock moves it on, so that a wait for an installer ends after a few turns.
DWORD WINAPI RunningClock() { return g_now += 30000; }

class StrategyTest : public QueryServerTest
{
protected:
    void SetUp() override
    {
        QueryServerTest::SetUp();
        if (!TestServer::Available())
            return;
        DWORD status = 0;
        const std::string keyHex = TestServer::Get(L"/_ctl/pubkey?key=main", &status);
        ASSERT_EQ(200u, status);
        const std::wstring key = m_dir.Path() + L"trusted.der";
        ASSERT_TRUE(TestFolder::WriteFile(key, FromHex(keyHex)));
        WritePrivateProfileStringW(L"Update", L"TrustedKey", key.c_str(), m_ini.c_str());

        const std::wstring stage = m_dir.Path() + L"stage\\";
        CreateDirectoryW(stage.c_str(), nullptr);
        ASSERT_TRUE(CopyFileW(BinFile(L"SetupStub.exe").c_str(), (stage + L"setup.exe").c_str(), FALSE));
        ASSERT_TRUE(MakeZip(stage + L"setup.exe", m_dir.Path() + L"setup.zip"));
        m_zip = TestFolder::ReadFile(m_dir.Path() + L"setup.zip");
        data.SetMainModuleVersion(205, 3, 1200);
    }
    void TearDown() override
    {
        if (CPkgInstallProxy* proxy = CPkgInstallProxy::PeekInstance())
            proxy->SetTickSource(nullptr);
        data.SetVersionUpdate(FALSE);
        QueryServerTest::TearDown();
    }
    // Serves the zip (or other bytes) under /files/setup.zip.
    void Serve(const std::string& bytes)
    {
        ASSERT_TRUE(TestServer::Scenario("{\"files_hex\": {\"setup.zip\": \"" + testdigest::Hex(bytes) + "\"}}"));
    }
    std::string Sign(const std::string& bytes, DWORD version)
    {
        return TestServer::Post(L"/_ctl/sign", "{\"subject\": \"" + Narrow(kPackageGuid) + "\", \"version\": " +
                                                   std::to_string(version) + ", \"patch\": 0, \"kb\": 0, " +
                                                   "\"data_hex\": \"" + testdigest::Hex(bytes) + "\"}");
    }
    // One main-module version package of the client, offered for strategy code 5.
    tagUPDATEPKGINFO* AddPackage(const std::string& signature, BYTE strategyCode = 5, BYTE type = 0)
    {
        tagUPDATEPKGINFO* pkg = new tagUPDATEPKGINFO;
        pkg->strPACKAGE_GUID = kPackageGuid;
        pkg->strPACKAGE_NAME = L"client 2.6";
        pkg->dwPACKAGE_VERSION = 206;
        pkg->cPACKAGE_TYPE = type;
        pkg->dwPACKAGE_FILESIZE = DWORD(m_zip.size());
        pkg->strPACKAGE_FILENAME = L"setup";
        memcpy(pkg->bufPACKAGE_FILEHASH, testdigest::Md5(m_zip).data(), 16);
        pkg->strPACKAGE_MODULETYPEGUID = ClientInfo::kMainModuleGuid;
        pkg->cPACKAGE_UPDATESTRATEGY = strategyCode;
        pkg->cPACKAGE_MECHANISM = CUpdateStrategyBase::kMechanismHttp;
        pkg->strPACKAGE_URL = TestServer::Url(L"/files/setup.zip").c_str();
        pkg->strPACKAGE_SIGNATURE = signature.c_str();
        data.AddPkgInfo(pkg);
        return pkg;
    }
    std::wstring PackageFolder() const { return m_root + kPackageGuid + L"\\"; }
    std::wstring SetupLog() const { return PackageFolder() + L"setup.exe.log"; }
    void SetMode(const char* mode)
    {
        CreateDirectoryW(PackageFolder().c_str(), nullptr);
        ASSERT_TRUE(TestFolder::WriteFile(PackageFolder() + L"stubmode.txt", mode));
    }
    std::unique_ptr<CUpdateStrategyBase> Make(int strategy)
    {
        return std::unique_ptr<CUpdateStrategyBase>(CreateUpdateStrategy(strategy, &owner, &data));
    }
    bool RunUntilExit(CUpdateStrategyBase& strategy, size_t exits = 1, DWORD ms = 30000)
    {
        strategy.Start();
        return PumpUntil([&] { return owner.exits.size() >= exits; }, ms);
    }
    int Requests() { return RequestCount("/files/setup.zip"); }

    std::string m_zip;
    COwnerDouble owner;
};

// A version update: one run downloads, verifies, unpacks and runs the setup program.
TEST_F(StrategyTest, VersionUpdateInstallsAVerifiedPackage)
{
    REQUIRE_SERVER();
    Serve(m_zip);
    AddPackage(Sign(m_zip, 206));
    SetMode("ok");
    auto strategy = Make(UPDATESTRATEGY_VERSION);
    CWizardScript wizard(strategy.get());
    ASSERT_TRUE(RunUntilExit(*strategy));
    EXPECT_EQ(std::make_pair(int(STRATEGYEXIT_COMPLETE), 0), owner.exits.back());
    EXPECT_EQ(1, Requests());
    const std::wstring log = ReadUtf8File(SetupLog());
    const std::wstring setup = PackageFolder() + L"setup.exe";
    EXPECT_EQ(0u, log.find(L"cmd=\"" + setup + L"\"")) << Narrow(log);
    EXPECT_NE(std::wstring::npos, log.find(L" /S path\"")) << Narrow(log);
    const UINT proxyWindow = UINT(reinterpret_cast<UINT_PTR>(CPkgInstallProxy::GetInstance()->GetSafeHwnd()));
    EXPECT_NE(std::wstring::npos, log.find(L"notify\"" + std::to_wstring(proxyWindow) + L"\""));
    const std::vector<std::string> events = wizard.Events();
    ASSERT_GE(events.size(), 4u);
    const std::vector<std::string> tail(events.end() - 4, events.end());
    EXPECT_EQ((std::vector<std::string>{"installing 0 0", "installing 3 50", "installing 4 100", "installed"}), tail);
    EXPECT_TRUE(wizard.Has("downloaded"));
    EXPECT_EQ(L"0", IniValue(L"STAT", L"Flag3"));
    BOOL exitStart = FALSE;
    int parameter = 0;
    data.GetExitStartUpdateModule(exitStart, parameter);
    EXPECT_TRUE(exitStart);
    EXPECT_EQ(-1, parameter);
}

// What ends a run before or during the install, and with which text.
TEST_F(StrategyTest, FailuresEndTheRunWithTheirText)
{
    REQUIRE_SERVER();
    struct
    {
        const char* name;
        bool goodSignature;
        bool serve;
        const char* mode;
        int requests;
        const char* event;
        bool setupRan;
    } cases[] = {
        // A signature that does not fit counts as a damaged file: two retries, then the failure.
        {"bad signature", false, true, "ok", 3, "download failed IDS_ERR_UPDATE_PACK_DAMAGED", false},
        // Four retries of a failed transfer, then the failure.
        {"file missing on the server", true, false, "ok", 5, "download failed IDS_ERR_NETWORKBUSY", false},
        {"setup reports errors", true, true, "errors", 1, "install failed IDS_ERR_INSTALLPKG_PROGRAM", true},
        // The reports come from a window of another process than the started setup: not taken, and
        // the silent watch ends the setup.
        {"reports from a foreign window", true, true, "foreign", 1, "install failed IDS_ERR_INSTALLPKG_PROGRAM", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(TestServer::Reset());
        data.ClearPkgInfos();
        owner.exits.clear();
        DeleteFileW(SetupLog().c_str());
        DeleteFileW((PackageFolder() + L"setup.zip").c_str());
        if (c.serve)
            Serve(m_zip);
        AddPackage(c.goodSignature ? Sign(m_zip, 206) : Sign(m_zip, 207));
        SetMode(c.mode);
        auto strategy = Make(UPDATESTRATEGY_VERSION);
        CWizardScript wizard(strategy.get());
        if (std::string(c.mode) == "foreign")
        {
            strategy->Start();
            ASSERT_TRUE(PumpUntil([&] { return CPkgInstallProxy::GetInstance()->IsWatching(); }, 20000));
            ASSERT_TRUE(PumpUntil([&] { return ReadUtf8File(SetupLog()).find(L"done") != std::wstring::npos; }, 20000));
            PumpUntil([] { return false; }, 100);
            CPkgInstallProxy::GetInstance()->SetTickSource(RunningClock);
            CPkgInstallProxy::GetInstance()->OnTimer(CPkgInstallProxy::kWatchTimer);
            ASSERT_TRUE(PumpUntil([&] { return !owner.exits.empty(); }, 5000));
            CPkgInstallProxy::GetInstance()->SetTickSource(nullptr);
        }
        else
            ASSERT_TRUE(RunUntilExit(*strategy));
        EXPECT_EQ(STRATEGYEXIT_FAILED, owner.exits.back().first);
        EXPECT_EQ(c.requests, Requests());
        EXPECT_TRUE(wizard.Has(c.event)) << testing::PrintToString(wizard.Events());
        EXPECT_EQ(c.setupRan, FileExists(SetupLog()));
        EXPECT_FALSE(wizard.Has("installed"));
    }
}

// A transfer that fails after the whole file arrived: the retry finds the file complete and goes on
// to the install, or the answer is refused; either way the run ends (it used to wait for ever).
TEST_F(StrategyTest, ATransferThatFailsAfterTheWholeFileStillEndsTheRun)
{
    REQUIRE_SERVER();
    // Time limits short enough that a held connection ends soon, long enough for a whole transfer.
    WritePrivateProfileStringW(L"Update", L"MinTransferRate", L"10000000", m_ini.c_str());
    WritePrivateProfileStringW(L"Update", L"TransferGraceMs", L"1500", m_ini.c_str());
    struct
    {
        const char* name;
        std::string config;
        int exit;
        const char* event;
    } cases[] = {
        // The whole body, then the connection stays open: the time limit ends the transfer.
        {"body complete, connection held", "{\"nolength\": {\"/files/\": true}, \"hold\": {\"/files/\": true}}",
         STRATEGYEXIT_COMPLETE, "installed"},
        // A length past the body, then a close: more than the package's size, refused at once.
        {"length announced past the body", "{\"overstate\": {\"/files/\": 1000}}", STRATEGYEXIT_FAILED,
         "download failed IDS_ERR_UPDATE_PACK_DAMAGED"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(TestServer::Reset());
        data.ClearPkgInfos();
        owner.exits.clear();
        DeleteFileW(SetupLog().c_str());
        DeleteFileW((PackageFolder() + L"setup.zip").c_str());
        Serve(m_zip);
        ASSERT_TRUE(TestServer::Config(c.config));
        AddPackage(Sign(m_zip, 206));
        SetMode("ok");
        auto strategy = Make(UPDATESTRATEGY_VERSION);
        CWizardScript wizard(strategy.get());
        ASSERT_TRUE(RunUntilExit(*strategy, 1, 20000)) << testing::PrintToString(wizard.Events());
        EXPECT_EQ(c.exit, owner.exits.back().first);
        EXPECT_EQ(1, Requests());
        EXPECT_TRUE(wizard.Has(c.event)) << testing::PrintToString(wizard.Events());
    }
}

// What a hostile server sends is bounded: a body longer than the package's size, without end, or too
// slow for its size, and an archive that unpacks to more than its size allows, all end the run with
// their text, and nothing of them is unpacked or run.
TEST_F(StrategyTest, HostileTransfersAndArchivesAreBounded)
{
    REQUIRE_SERVER();
    WritePrivateProfileStringW(L"Update", L"MinTransferRate", L"10000000", m_ini.c_str());
    // The time allowed runs from before the request is sent: a loaded machine can take a few hundred
    // milliseconds to reach the server, and an attempt that never reached it would not be counted there.
    WritePrivateProfileStringW(L"Update", L"TransferGraceMs", L"1500", m_ini.c_str());
    WritePrivateProfileStringW(L"Update", L"UnpackRatio", L"4", m_ini.c_str());
    WritePrivateProfileStringW(L"Update", L"UnpackAllowanceBytes", L"1", m_ini.c_str());
    DWORD status = 0;
    const std::wstring bombPath = L"/bomb/" + std::to_wstring(16 * 1024 * 1024);
    const std::string bomb = TestServer::Get(bombPath, &status);
    ASSERT_EQ(200u, status);
    struct
    {
        const char* name;
        std::string served;    // the body of /files/setup.zip (empty: the package is the zip bomb)
        const char* config;
        int requests;
        const char* event;
    } cases[] = {
        {"a body without end", m_zip, "{\"endless\": {\"/files/\": 0}}", 1,
         "download failed IDS_ERR_UPDATE_PACK_DAMAGED"},
        {"a body longer than the package", m_zip + std::string(1000, 'x'), "{}", 1,
         "download failed IDS_ERR_UPDATE_PACK_DAMAGED"},
        // 20 bytes a second: each attempt ends when its time is up; four retries, then the failure.
        {"a trickle", m_zip, "{\"slow\": {\"/files/\": 20}}", 5, "download failed IDS_ERR_NETWORKBUSY"},
        {"an archive that unpacks to 16 MiB", std::string(), "{}", 1, "install failed IDS_ERR_UNZIPPING_UPDATE_PACK"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(TestServer::Reset());
        data.ClearPkgInfos();
        owner.exits.clear();
        DeleteFileW(SetupLog().c_str());
        DeleteFileW((PackageFolder() + L"setup.zip").c_str());
        DeleteFileW((PackageFolder() + L"setup.exe").c_str());
        const bool isBomb = c.served.empty();
        if (!isBomb)
            Serve(c.served);
        ASSERT_TRUE(TestServer::Config(c.config));
        const std::string& package = isBomb ? bomb : m_zip;
        tagUPDATEPKGINFO* pkg = AddPackage(Sign(package, 206));
        if (isBomb)
        {
            pkg->dwPACKAGE_FILESIZE = DWORD(bomb.size());
            memcpy(pkg->bufPACKAGE_FILEHASH, testdigest::Md5(bomb).data(), 16);
            pkg->strPACKAGE_URL = TestServer::Url(bombPath).c_str();
        }
        SetMode("ok");
        auto strategy = Make(UPDATESTRATEGY_VERSION);
        CWizardScript wizard(strategy.get());
        const DWORD started = GetTickCount();
        ASSERT_TRUE(RunUntilExit(*strategy, 1, 20000)) << testing::PrintToString(wizard.Events());
        EXPECT_LT(GetTickCount() - started, 15000u);
        EXPECT_EQ(STRATEGYEXIT_FAILED, owner.exits.back().first);
        EXPECT_EQ(c.requests, isBomb ? RequestCount(ToUtf8(bombPath).c_str()) : Requests());
        EXPECT_TRUE(wizard.Has(c.event)) << testing::PrintToString(wizard.Events());
        EXPECT_FALSE(FileExists(SetupLog()));
        EXPECT_FALSE(FileExists(PackageFolder() + L"setup.exe"));
        if (std::string(c.event).find("PACK_DAMAGED") != std::string::npos) {
            EXPECT_FALSE(FileExists(PackageFolder() + L"setup.zip")); // refused bodies are not kept
        }
    }
}

// Another process of the session forges the reports of a setup that is still running and has not
// reported: the proxy's own messages posted from outside, "finished" by WM_COPYDATA without a sender,
// from its own window and from the setup's window before its begin, and plug-in installer records
// from the setup's window. None is taken: nothing is "installed", the setup is not stopped, and only
// the silence limit ends the run.
TEST_F(StrategyTest, ForgedInstallReportsAreNotTaken)
{
    REQUIRE_SERVER();
    Serve(m_zip);
    AddPackage(Sign(m_zip, 206));
    SetMode("hold");
    auto strategy = Make(UPDATESTRATEGY_VERSION);
    CWizardScript wizard(strategy.get());
    strategy->Start();
    CPkgInstallProxy* proxy = CPkgInstallProxy::GetInstance();
    ASSERT_TRUE(PumpUntil([&] { return proxy->IsWatching(); }, 20000));
    ASSERT_TRUE(PumpUntil([&] { return ReadUtf8File(SetupLog()).find(L"window") != std::wstring::npos; }, 20000));

    const std::wstring forgerLog = BinFile(L"ReportForger.exe.log");
    DeleteFileW(forgerLog.c_str());
    std::wstring line = L"ReportForger.exe " +
                        std::to_wstring(UINT(reinterpret_cast<UINT_PTR>(proxy->GetSafeHwnd())));
    STARTUPINFOW si = {sizeof(si)};
    PROCESS_INFORMATION pi = {};
    ASSERT_TRUE(CreateProcessW(BinFile(L"ReportForger.exe").c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &si, &pi));
    EXPECT_TRUE(PumpUntil([&] { return WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0; }, 20000));
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    PumpUntil([] { return false; }, 200);
    const std::wstring forged = ReadUtf8File(forgerLog);
    for (const wchar_t* attempt : {L"posted=1\n", L"borrowed=1\n", L"nosender=0\n", L"own=0\n", L"setupdone=0\n",
                                   L"pluginwindow=0\n", L"pluginbegin=0\n", L"plugindone=0\n", L"done\n"})
        EXPECT_NE(std::wstring::npos, forged.find(attempt)) << Narrow(attempt) << " in " << Narrow(forged);
    EXPECT_FALSE(wizard.Has("installed")) << testing::PrintToString(wizard.Events());
    EXPECT_TRUE(owner.exits.empty());
    EXPECT_TRUE(proxy->IsWatching());
    CProcessUtil processes;
    EXPECT_TRUE(processes.IsProcessRunning((PackageFolder() + L"setup.exe").c_str(), FALSE));

    proxy->SetTickSource(RunningClock);
    proxy->OnTimer(CPkgInstallProxy::kWatchTimer);
    ASSERT_TRUE(PumpUntil([&] { return !owner.exits.empty(); }, 5000));
    proxy->SetTickSource(nullptr);
    EXPECT_EQ(STRATEGYEXIT_FAILED, owner.exits.back().first);
    EXPECT_TRUE(wizard.Has("install failed IDS_ERR_INSTALLPKG_PROGRAM"));
    EXPECT_FALSE(wizard.Has("installed"));
}

// A forced update without prompts: the first run downloads and unpacks, the next installs.
TEST_F(StrategyTest, ForceNoPromptDownloadsInOneRunAndInstallsInTheNext)
{
    REQUIRE_SERVER();
    Serve(m_zip);
    AddPackage(Sign(m_zip, 206));
    SetMode("ok");
    CStringList saved;
    {
        auto first = Make(UPDATESTRATEGY_AU_FORCE_NP);
        CWizardScript wizard(first.get());
        ASSERT_TRUE(RunUntilExit(*first));
        EXPECT_EQ(STRATEGYEXIT_COMPLETE, owner.exits.back().first);
        EXPECT_EQ(ACTIVITY_INSTALL_PROMPT, first->GetActivity());
        EXPECT_EQ(UPDATEFLAG_RESUME_RESTART, data.GetUpdateFlag());
        EXPECT_TRUE(FileExists(PackageFolder() + L"setup.exe"));
        EXPECT_FALSE(FileExists(SetupLog()));
        for (const char* never : {"list 0", "list 1", "eula"})
            EXPECT_FALSE(wizard.Has(never)) << never;
        first->GetPackageList(saved);
    }
    ASSERT_EQ(1, Requests());
    owner.exits.clear();
    auto second = Make(UPDATESTRATEGY_AU_FORCE_NP);
    second->SetActivity(ACTIVITY_INSTALL_PROMPT);
    second->SetPackageList(saved);
    CWizardScript wizard(second.get());
    ASSERT_TRUE(RunUntilExit(*second));
    EXPECT_EQ(STRATEGYEXIT_COMPLETE, owner.exits.back().first);
    EXPECT_TRUE(wizard.Has("installed"));
    EXPECT_EQ(1, Requests());  // nothing downloaded again
    EXPECT_NE(std::wstring::npos, ReadUtf8File(SetupLog()).find(L"done"));
}

// The install stage reached while the wizard's cancel prompt is open is taken up when it closes,
// in every class (the forced class without prompts included).
TEST_F(StrategyTest, AnInstallReachedWhilePausedResumes)
{
    REQUIRE_SERVER();
    Serve(m_zip);
    AddPackage(Sign(m_zip, 206));
    SetMode("ok");
    for (int strategyCode : {UPDATESTRATEGY_VERSION, UPDATESTRATEGY_AU_FORCE_NP})
    {
        SCOPED_TRACE(strategyCode);
        owner.exits.clear();
        auto strategy = Make(strategyCode);
        CWizardScript wizard(strategy.get());
        strategy->SetActivity(strategyCode == UPDATESTRATEGY_VERSION ? ACTIVITY_SELECT : ACTIVITY_INSTALL_PROMPT);
        CStringList list;
        list.AddTail(CString(kPackageGuid));
        strategy->SetPackageList(list);
        strategy->SetPaused(TRUE);
        if (strategyCode == UPDATESTRATEGY_VERSION)
        {
            strategy->Start();
            ASSERT_TRUE(PumpUntil([&] { return wizard.Has("downloaded"); }, 20000));
        }
        else
            strategy->Start();
        PumpUntil([] { return false; }, 100);
        EXPECT_FALSE(wizard.Has("install"));
        EXPECT_TRUE(owner.exits.empty());
        strategy->SetPaused(FALSE);
        ASSERT_TRUE(PumpUntil([&] { return !owner.exits.empty(); }, 20000));
        EXPECT_EQ(STRATEGYEXIT_COMPLETE, owner.exits.back().first);
        EXPECT_TRUE(wizard.Has("installed"));
    }
}

// A plug-in package whose installer never shows its window is given up instead of waited for.
TEST_F(StrategyTest, APluginInstallerThatNeverAnswersEndsTheInstall)
{
    REQUIRE_SERVER();
    tagUPDATEPKGINFO* pkg = AddPackage(Sign(m_zip, 206), 5, 4);
    pkg->strPACKAGE_MODULETYPEGUID = L"{BBBBBBBB-0000-0000-0000-000000000000}";
    auto strategy = Make(UPDATESTRATEGY_AU_FORCE_NP);
    CWizardScript wizard(strategy.get());
    // No installer in this folder, and the wait's clock runs fast.
    strategy->SetProgramFolder(CString((m_dir.Path() + L"noinstaller\\").c_str()));
    strategy->SetTickSource(RunningClock);
    strategy->SetActivity(ACTIVITY_INSTALL);
    CStringList list;
    list.AddTail(CString(kPackageGuid));
    strategy->SetPackageList(list);
    ASSERT_TRUE(RunUntilExit(*strategy, 1, 10000));
    EXPECT_EQ(STRATEGYEXIT_FAILED, owner.exits.back().first);
    EXPECT_TRUE(wizard.Has("install failed IDS_ERR_EXCUTE_UPDATE_PACK")) << testing::PrintToString(wizard.Events());
    EXPECT_EQ(INSTALLKIND_NOT_RUN, strategy->GetInstallResult());
}

// Which classes ask before downloading, and which show the licence.
TEST_F(StrategyTest, PromptsByClass)
{
    REQUIRE_SERVER();
    struct
    {
        int strategy;
        BYTE code;
        const char* firstAsk;  // the first question of the first run, or "" for none
    } cases[] = {
        {UPDATESTRATEGY_AU_PROMPT_DNP, 1, ""},
        {UPDATESTRATEGY_AU_PROMPT_DP, 2, "list 0"},
        {UPDATESTRATEGY_AU_FORCE_DNP, 3, ""},
        {UPDATESTRATEGY_AU_FORCE_NP, 5, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.strategy);
        ASSERT_TRUE(TestServer::Reset());
        Serve(m_zip);
        data.ClearPkgInfos();
        data.SetVersionUpdate(TRUE);
        owner.exits.clear();
        DeleteFileW((PackageFolder() + L"setup.zip").c_str());
        AddPackage(Sign(m_zip, 206), c.code);
        auto strategy = Make(c.strategy);
        CWizardScript wizard(strategy.get());
        strategy->Start();
        if (*c.firstAsk)
        {
            ASSERT_TRUE(PumpUntil([&] { return wizard.Has(c.firstAsk); }, 5000));
            strategy->OnPackagesChosen(FALSE, TRUE, nullptr);  // later
            EXPECT_EQ(STRATEGYEXIT_STOPPED, owner.exits.back().first);
            EXPECT_EQ(UPDATEFLAG_RESUME, data.GetUpdateFlag());
            EXPECT_EQ(0, Requests());
            continue;
        }
        ASSERT_TRUE(PumpUntil([&] { return !owner.exits.empty(); }, 20000));
        EXPECT_EQ(STRATEGYEXIT_COMPLETE, owner.exits.back().first);
        EXPECT_EQ(ACTIVITY_INSTALL_PROMPT, strategy->GetActivity());
        EXPECT_EQ(1, Requests());
        EXPECT_FALSE(wizard.Has("list 0"));
    }
}

// A plug-in package goes to the plug-in installer over its channel: the installer is started with the
// proxy's window, announces its own, gets the keep-alives and the package's path, and its outcome ends
// the install.
TEST_F(StrategyTest, APluginPackageIsInstalledThroughTheInstallersChannel)
{
    REQUIRE_SERVER();
    const struct
    {
        const char* mode;
        int exit;
        const char* event;
        BOOL errorFlag;
        bool finished;  // told that every package is installed
    } cases[] = {
        {"ok", STRATEGYEXIT_COMPLETE, "installed", FALSE, true},
        {"other", STRATEGYEXIT_COMPLETE, "installed", TRUE, true},
        {"errors", STRATEGYEXIT_FAILED, "install failed IDS_ERR_INSTALLPKG_PROGRAM", FALSE, false},
    };
    const std::wstring folder = m_dir.Path() + L"installer\\";
    CreateDirectoryW(folder.c_str(), nullptr);
    ASSERT_TRUE(CopyFileW(BinFile(L"ZuRU.exe").c_str(), (folder + L"ZuRU.exe").c_str(), FALSE));
    const std::wstring log = folder + L"ZuRU.exe.log";
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mode);
        data.ClearPkgInfos();
        owner.exits.clear();
        DeleteFileW(log.c_str());
        ASSERT_TRUE(TestFolder::WriteFile(folder + L"stubmode.txt", c.mode));
        tagUPDATEPKGINFO* pkg = AddPackage(Sign(m_zip, 206), 5, 4);
        pkg->strPACKAGE_MODULETYPEGUID = L"{BBBBBBBB-0000-0000-0000-000000000000}";
        // Types 3 and 4 keep their file name as it is.
        const std::wstring archive = W(data.GetPkgDownloadPath(pkg));
        CreateDirectoryW(PackageFolder().c_str(), nullptr);
        ASSERT_TRUE(TestFolder::WriteFile(archive, m_zip));

        auto strategy = Make(UPDATESTRATEGY_AU_FORCE_NP);
        CWizardScript wizard(strategy.get());
        strategy->SetProgramFolder(CString(folder.c_str()));
        strategy->SetActivity(ACTIVITY_INSTALL);
        CStringList list;
        list.AddTail(CString(kPackageGuid));
        strategy->SetPackageList(list);
        ASSERT_TRUE(RunUntilExit(*strategy, 1, 20000));
        EXPECT_EQ(c.exit, owner.exits.back().first);
        EXPECT_TRUE(wizard.Has(c.event)) << testing::PrintToString(wizard.Events());
        EXPECT_EQ(c.errorFlag, strategy->GetInstallErrorFlag());
        if (std::string(c.mode) == "ok") {
            EXPECT_TRUE(wizard.Has("installing 3 50")) << testing::PrintToString(wizard.Events());
        }

        // The installer's own record, once it has ended.
        ASSERT_TRUE(PumpUntil([&] { return ReadUtf8File(log).find(L"done") != std::wstring::npos; }, 20000))
            << Narrow(ReadUtf8File(log));
        const std::wstring record = ReadUtf8File(log);
        const UINT proxyWindow = UINT(reinterpret_cast<UINT_PTR>(CPkgInstallProxy::GetInstance()->GetSafeHwnd()));
        // The shell joins the quoted program and its parameters with one more blank.
        EXPECT_EQ(L"\"" + folder + L"ZuRU.exe\"  -hwnd \"" + std::to_wstring(proxyWindow) + L"\" -installmode \"1\"",
                  FirstCommandLine(record));
        EXPECT_NE(std::wstring::npos, record.find(L"keepalive\n")) << Narrow(record);
        const std::wstring install = W(data.GetClientInfo().GetExePath());
        const std::wstring installFolder = install.substr(0, install.rfind(L'\\', install.rfind(L'\\') - 1));
        EXPECT_NE(std::wstring::npos, record.find(L"path=-installpath|" + installFolder + L"|-pluginpath|" + archive + L"\n"))
            << Narrow(record);
        EXPECT_EQ(c.finished, record.find(L"finished\n") != std::wstring::npos) << Narrow(record);
        // The keep-alive channel ends with the installation.
        EXPECT_FALSE(CPkgInstallProxy::GetInstance()->IsChannelRunning());
    }
}

// What the seven classes share and where they differ: how the download stage is reached, the four
// transfer and two digest retries, a cancel during the transfer, what the statistics record of a
// download that did not finish, and whether the licence is shown before installing.
struct StrategyClassRow
{
    int strategy;
    BYTE code;               // the package's strategy code the class selects
    BYTE startActivity;      // 0: the class's own
    bool asksBeforeDownload; // the package list is put to the user first
    const wchar_t* counter;  // the class's counter of an unfinished download (null: none)
    WORD failedBits, cancelledBits;
    int updateFlag;          // "cUpdateFlag" after an unfinished download (-1: not written)
    bool licence;            // the licence is shown before installing
};

const StrategyClassRow kStrategyClasses[] = {
    {UPDATESTRATEGY_MANUAL, 0, 0, true, L"wAUDPManuVersionUpdate", 2, 4, -1, true},
    {UPDATESTRATEGY_AU_PROMPT_DNP, 1, 0, false, L"wAUDPPromptNdpVersion", 1, 1, UPDATEFLAG_RESUME, true},
    {UPDATESTRATEGY_AU_PROMPT_DP, 1, 0, true, L"wAUDPPromptDpVersion", 4, 4, UPDATEFLAG_RESUME, true},
    {UPDATESTRATEGY_AU_FORCE_DNP, 3, 0, false, L"wAUDPForceNdpGeneral", 1, 1, UPDATEFLAG_RESUME, false},
    {UPDATESTRATEGY_AU_FORCE_DP, 4, ACTIVITY_SELECT, true, nullptr, 0, 0, UPDATEFLAG_RESUME_RESTART, false},
    {UPDATESTRATEGY_AU_FORCE_NP, 5, 0, false, nullptr, 0, 0, UPDATEFLAG_RESUME, false},
    {UPDATESTRATEGY_VERSION, 0, 0, false, L"wAUDPVersionGeneral", 4, 4, -1, true},
};

TEST_F(StrategyTest, EachClassRetriesCancelsAndRecordsItsDownload)
{
    REQUIRE_SERVER();
    enum Scenario
    {
        TRANSFER_FAILS,
        DIGEST_FAILS,
        CANCELLED,
    };
    for (const auto& row : kStrategyClasses)
        for (Scenario scenario : {TRANSFER_FAILS, DIGEST_FAILS, CANCELLED})
        {
            SCOPED_TRACE("class " + std::to_string(row.strategy) + ", scenario " + std::to_string(scenario));
            ASSERT_TRUE(TestServer::Reset());
            data.ClearPkgInfos();
            data.SetVersionUpdate(TRUE);
            data.SetUpdateFlag(0);
            data.GetStateReport().ResetState();
            owner.exits.clear();
            DeleteFileW((PackageFolder() + L"setup.zip").c_str());
            if (scenario != TRANSFER_FAILS)
                Serve(m_zip);
            if (scenario == CANCELLED) {
                ASSERT_TRUE(TestServer::Config("{\"slow\": {\"/files/\": 20000}}"));
            }
            AddPackage(scenario == DIGEST_FAILS ? Sign(m_zip, 207) : Sign(m_zip, 206), row.code);

            auto strategy = Make(row.strategy);
            CWizardScript wizard(strategy.get());
            if (row.startActivity)
                strategy->SetActivity(row.startActivity);
            strategy->Start();
            if (row.asksBeforeDownload)
            {
                ASSERT_TRUE(PumpUntil([&] { return wizard.Has("list 0"); }, 5000)) << testing::PrintToString(wizard.Events());
                CStringList chosen;
                strategy->GetPackageList(chosen);
                strategy->OnPackagesChosen(TRUE, FALSE, &chosen);
            }
            if (scenario == CANCELLED)
            {
                ASSERT_TRUE(PumpUntil([&] { return Requests() == 1; }, 10000));
                PumpUntil([] { return false; }, 200);
                strategy->Cancel();
            }
            ASSERT_TRUE(PumpUntil([&] { return !owner.exits.empty(); }, 30000)) << testing::PrintToString(wizard.Events());

            switch (scenario)
            {
            case TRANSFER_FAILS:
                EXPECT_EQ(STRATEGYEXIT_FAILED, owner.exits.back().first);
                EXPECT_EQ(5, Requests());
                EXPECT_TRUE(wizard.Has("download failed IDS_ERR_NETWORKBUSY")) << testing::PrintToString(wizard.Events());
                break;
            case DIGEST_FAILS:
                EXPECT_EQ(STRATEGYEXIT_FAILED, owner.exits.back().first);
                EXPECT_EQ(3, Requests());
                EXPECT_TRUE(wizard.Has("download failed IDS_ERR_UPDATE_PACK_DAMAGED"));
                break;
            case CANCELLED:
                EXPECT_EQ(STRATEGYEXIT_STOPPED, owner.exits.back().first);
                EXPECT_EQ(1, Requests());
                EXPECT_FALSE(wizard.Has("downloaded"));
                break;
            }
            EXPECT_FALSE(wizard.Has("install"));
            if (row.counter) {
                EXPECT_EQ(scenario == CANCELLED ? row.cancelledBits : row.failedBits,
                          data.GetStateReport().GetCounter(row.counter));
            }
            if (row.updateFlag >= 0) {
                EXPECT_EQ(row.updateFlag, int(data.GetUpdateFlag()));
            }
        }
}

// The licence before installing: shown (and declined here) by the classes that ask, never by the
// forced ones, which go on to the close-application question (refused here).
TEST_F(StrategyTest, EachClassShowsTheLicenceOrNot)
{
    REQUIRE_SERVER();
    const std::string eula = "licence text";
    for (const auto& row : kStrategyClasses)
    {
        SCOPED_TRACE(row.strategy);
        ASSERT_TRUE(TestServer::Reset());
        ASSERT_TRUE(TestServer::Scenario("{\"files_hex\": {\"setup.zip\": \"" + testdigest::Hex(m_zip) +
                                         "\", \"eula.txt\": \"" + testdigest::Hex(eula) + "\"}}"));
        data.ClearPkgInfos();
        data.SetVersionUpdate(TRUE);
        owner.exits.clear();
        tagUPDATEPKGINFO* pkg = AddPackage(Sign(m_zip, 206), row.code);
        pkg->strPACKAGE_EURAURL = TestServer::Url(L"/files/eula.txt").c_str();
        memcpy(pkg->bufPACKAGE_EURAHASH, testdigest::Md5(eula).data(), 16);

        auto strategy = Make(row.strategy);
        CWizardScript wizard(strategy.get());
        wizard.acceptEula = FALSE;
        wizard.refuseShutApp = TRUE;
        if (row.strategy != UPDATESTRATEGY_MANUAL && row.strategy != UPDATESTRATEGY_VERSION)
        {
            // The automatic classes take up the install stage of an earlier run.
            strategy->SetActivity(ACTIVITY_INSTALL);
            CStringList list;
            list.AddTail(CString(kPackageGuid));
            strategy->SetPackageList(list);
        }
        strategy->Start();
        if (row.strategy == UPDATESTRATEGY_MANUAL)
        {
            ASSERT_TRUE(PumpUntil([&] { return wizard.Has("list 0"); }, 5000));
            CStringList chosen;
            strategy->GetPackageList(chosen);
            strategy->OnPackagesChosen(TRUE, FALSE, &chosen);
        }
        ASSERT_TRUE(PumpUntil([&] { return !owner.exits.empty(); }, 30000)) << testing::PrintToString(wizard.Events());
        EXPECT_EQ(STRATEGYEXIT_STOPPED, owner.exits.back().first) << testing::PrintToString(wizard.Events());
        EXPECT_EQ(row.licence, wizard.Has("eula")) << testing::PrintToString(wizard.Events());
        EXPECT_EQ(!row.licence, wizard.Has("shut app")) << testing::PrintToString(wizard.Events());
        EXPECT_FALSE(FileExists(SetupLog()));
    }
}

}  // namespace
