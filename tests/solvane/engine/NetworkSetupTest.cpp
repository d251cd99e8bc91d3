/*
 * These tests drive the network setup workflow through its three sources of proxy settings: the
 * command-line switch, the stored sets and the wizard's proxy page. Inputs are built as Base64
 * records, written to the settings store or scripted in the wizard. Run then starts the workflow
 * and pumps messages until the parent double records an exit code. Results are read back from the
 * process-wide CNqUpdateNetworkInfo instance and from the store, so the fixture resets that
 * instance before and after each test. The connection tests at the end add a portal address and a
 * local test server.
 */
#include "EngineSettings.h"
#include "NetworkSetupWorkFlow.h"
#include "SysInfoIO.h"
#include "UpdateDataCenter.h"

#include "AppTestSupport.h"
#include "EngineRootsFixture.h"
#include "ParentFlowDouble.h"
#include "TestServer.h"

#include "EngineTestPaths.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// The proxy record of the "network" switch, little-endian.
struct ProxyRecord
{
    std::string bytes;
    ProxyRecord& Byte(int b)
    {
        bytes += char(b);
        return *this;
    }
    ProxyRecord& Word(unsigned w)
    {
        // The low byte goes first: 8080 is 0x1F90 and is written as 0x90, 0x1F.
        bytes += char(w & 0xFF);
        bytes += char((w >> 8) & 0xFF);
        return *this;
    }
    // The length prefix counts bytes, two per character, with no terminator. A nonzero
    // lengthAdjust falsifies only the prefix: "pw" with 10 claims 14 bytes while 4 follow, which
    // is how a field that overruns the record is made.
    ProxyRecord& Text(const std::wstring& t, int lengthAdjust = 0)
    {
        Word(unsigned(int(t.size() * 2) + lengthAdjust));
        bytes.append(reinterpret_cast<const char*>(t.data()), t.size() * 2);
        return *this;
    }
    // Takes three bytes at a time and emits four characters, with '=' standing in for those that
    // have no source byte. The one-byte record 0x01 gives n = 0x010000, so the indexes are 0 and
    // 16 and the text is "AQ==".
    std::wstring Base64() const
    {
        static const char table[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::wstring out;
        for (size_t i = 0; i < bytes.size(); i += 3)
        {
            // The casts to unsigned char matter for bytes of 0x80 and above. As a signed char in
            // second or third place, such a byte would sign-extend and set bits belonging to its
            // neighbours.
            unsigned n = unsigned(static_cast<unsigned char>(bytes[i])) << 16;
            if (i + 1 < bytes.size())
                n |= unsigned(static_cast<unsigned char>(bytes[i + 1])) << 8;
            if (i + 2 < bytes.size())
                n |= unsigned(static_cast<unsigned char>(bytes[i + 2]));
            out += wchar_t(table[(n >> 18) & 63]);
            out += wchar_t(table[(n >> 12) & 63]);
            out += i + 1 < bytes.size() ? wchar_t(table[(n >> 6) & 63]) : L'=';
            out += i + 2 < bytes.size() ? wchar_t(table[n & 63]) : L'=';
        }
        return out;
    }
};

// A well-formed manual record: type 2, version 1, address, port, authentication flag, user,
// password. An empty password still takes its two-byte zero length, so the default record is 2 +
// 28 + 2 + 1 + 12 + 2 = 47 bytes.
ProxyRecord ManualRecord(const std::wstring& password = L"")
{
    ProxyRecord r;
    r.Byte(2).Byte(1).Text(L"proxy.example").Word(8080).Byte(1).Text(L"alice").Text(password);
    return r;
}

// The wizard's proxy page as a script: what it does when the workflow asks for the manual setup,
// and what the connection test answered.
class CScriptedWizard
{
    DECLARE_ALIVE_GUARD()
public:
    // The event is manual-reset and starts unsignalled, so it stays set after an answer until
    // TestOnce resets it.
    CScriptedWizard() : testDone(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    ~CScriptedWizard() { CloseHandle(testDone); }
    void OnStart() { ++starts; }
    void OnManualSetup(int value)
    {
        // The call is recorded even when no script is set. The check is needed because calling an
        // empty std::function throws.
        manual.push_back(value);
        if (onManual)
            onManual();
    }
    void OnTestComplete(int result)
    {
        // The result is stored before the event is set, so whoever wakes on testDone finds it in
        // the list.
        testResults.push_back(result);
        SetEvent(testDone);
    }
    int starts = 0;
    std::vector<int> manual;
    std::vector<int> testResults;
    std::function<void()> onManual;
    HANDLE testDone;
};

const wchar_t kModuleGuid[] = L"{11111111-2222-3333-4444-555555555555}";

class NetworkSetupTest : public EngineRootsTest
{
protected:
    void SetUp() override
    {
        EngineRootsTest::SetUp();
        CNqUpdateNetworkInfo::GetInstance().Reset();
        // The module GUID is set before the workflow is built on this data object, and the parent
        // and hooks are in place before a test can call Start. A failed ASSERT here skips the test
        // body, but TearDown still runs.
        data.SetMainModuleGUID(kModuleGuid);
        flow.reset(new CNetworkSetupWorkFlow(&data));
        flow->SetParentFlow(&parent);
        CWorkFlowEngine* engine = CWorkFlowEngine::GetInstance();
        ASSERT_TRUE(engine);
        ASSERT_TRUE(engine->RegisterWorkFlow(RUNTIME_CLASS(CWorkFlowCommonDriver), &parent));
        ASSERT_TRUE(engine->RegisterWorkFlow(RUNTIME_CLASS(CWorkFlowCommonDriver), flow.get()));
        ASSERT_TRUE(flow->HookEvtStartNetworkSetup(&wizard, &CScriptedWizard::OnStart));
        ASSERT_TRUE(flow->HookEvtManualSetup(&wizard, &CScriptedWizard::OnManualSetup));
        ASSERT_TRUE(flow->HookEvtTestComplete(&wizard, &CScriptedWizard::OnTestComplete));
        m_ini = m_dir.Path() + L"Solvane.ini";
        CEngineSettings::SetSettingsFile(CString(m_ini.c_str()));
    }
    void TearDown() override
    {
        // The workflow goes first, while the data, parent and wizard whose addresses it was given
        // still exist.
        flow.reset();
        CEngineSettings::SetSettingsFile(CString());
        CNqUpdateNetworkInfo::GetInstance().Reset();
        EngineRootsTest::TearDown();
    }

    // Gives the "network" switch and its value as the command line would.
    void GiveSwitch(const std::wstring& value)
    {
        ASSERT_TRUE(flow->ParseParamFlag(L"network"));
        EXPECT_FALSE(flow->IsComplete());
        // The value is accepted and completes the switch even when its record is malformed, as
        // InvalidSwitchLoadsTheDefaultSet relies on. Whether the record was valid only shows in
        // the settings after Run.
        ASSERT_TRUE(flow->ParseParamNotFlag(value.c_str()));
        EXPECT_TRUE(flow->IsComplete());
    }
    // Starts with the setup type and runs the queue until the workflow reports its end.
    int Run(int setupType)
    {
        flow->Start(setupType, 0);
        PumpUntil([&] { return !parent.exits.empty(); }, 3000);
        return parent.exits.empty() ? -1 : parent.exits.back().first;
    }
    void StoreSet(bool asDefault, DWORD type, const wchar_t* address, WORD port, BOOL auth, const wchar_t* user,
                  const wchar_t* password)
    {
        CSysInfoIO io;
        // The result is not checked because the file may not exist yet, for instance right after
        // StoredSetsAndTheirFallbacks deletes it. Save is what has to succeed.
        io.Open(data.GetSysInfoDbPath());
        if (asDefault)
        {
            io.SetDefProxyType(type);
            io.SetDefProxyServer(address, port);
            io.SetDefProxyAuth(auth, user, password);
        }
        else
        {
            io.SetProxyType(type);
            io.SetProxyServer(address, port);
            io.SetProxyAuth(auth, user, password);
        }
        ASSERT_TRUE(io.Save(data.GetSysInfoDbPath()));
    }
    DWORD StoredType(bool asDefault)
    {
        CSysInfoIO io;
        // 99 is none of the types stored in these tests, so a file that does not open cannot pass
        // for a real type such as 0.
        DWORD type = 99;
        if (io.Open(data.GetSysInfoDbPath()))
            asDefault ? io.GetDefProxyType(type) : io.GetProxyType(type);
        return type;
    }
    const CNqUpdateNetworkInfo& Info() { return CNqUpdateNetworkInfo::GetInstance(); }

    CUpdateDataCenter data;
    CParentDouble parent;
    CScriptedWizard wizard;
    // Declared after data, parent and wizard, so it would also be destroyed before them if
    // TearDown had not already released it.
    std::unique_ptr<CNetworkSetupWorkFlow> flow;
    std::wstring m_ini;
};

TEST_F(NetworkSetupTest, CommandLineRecords)
{
    ProxyRecord none, browser, badType, badVersion, zeroPort, zeroAddress, passwordRunsOut;
    none.Byte(0);
    browser.Byte(1);
    badType.Byte(7);
    // Each bad record from here on departs from a good one in a single respect, so a rejection
    // points to that check: here the version byte is 2 instead of 1.
    badVersion.Byte(2).Byte(2).Text(L"proxy.example").Word(8080).Byte(0).Text(L"").Text(L"");
    zeroPort.Byte(2).Byte(1).Text(L"proxy.example").Word(0).Byte(0).Text(L"").Text(L"");
    zeroAddress.Byte(2).Byte(1).Text(L"").Word(8080).Byte(0).Text(L"").Text(L"");
    // The password claims 4 + 10 = 14 bytes, but the record ends after 4.
    passwordRunsOut.Byte(2).Byte(1).Text(L"proxy.example").Word(8080).Byte(1).Text(L"alice").Text(L"pw", 10);
    struct
    {
        const char* name;
        std::wstring value;
        bool valid;
        int type;
    } cases[] = {
        {"no proxy", none.Base64(), true, NETPROXY_NONE},
        {"browser", browser.Base64(), true, NETPROXY_BROWSER},
        {"manual", ManualRecord().Base64(), true, NETPROXY_MANUAL},
        {"unknown type", badType.Base64(), false, NETPROXY_BROWSER},
        {"wrong version", badVersion.Base64(), false, NETPROXY_BROWSER},
        {"zero port", zeroPort.Base64(), false, NETPROXY_BROWSER},
        {"zero address length", zeroAddress.Base64(), false, NETPROXY_BROWSER},
        {"password runs past the end", passwordRunsOut.Base64(), false, NETPROXY_BROWSER},
        {"empty", L"", false, NETPROXY_BROWSER},
        {"longer than 4096 bytes", std::wstring(6000, L'A'), false, NETPROXY_BROWSER},
    };
    // The type is preset to manual before each decode. A rejected record must therefore actively
    // put the browser type in place; leaving the old value would fail. The 6000 'A' characters
    // decode to 4500 zero bytes, whose first byte is the valid no-proxy type, so the type byte is
    // not what makes that case invalid.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CNqUpdateNetworkInfo::GetInstance().Reset();
        CNqUpdateNetworkInfo::GetInstance().SetProxyType(NETPROXY_MANUAL);
        EXPECT_EQ(c.valid, flow->DecodeCommandLineProxy(CString(c.value.c_str())) != FALSE);
        EXPECT_EQ(c.type, Info().GetProxyType());
    }
    // The loop ends on a rejected record, so the good one is decoded again to check its individual
    // fields.
    ASSERT_TRUE(flow->DecodeCommandLineProxy(CString(ManualRecord().Base64().c_str())));
    EXPECT_EQ(L"proxy.example", W(Info().GetProxyAddress()));
    EXPECT_EQ(8080, Info().GetProxyPort());
    EXPECT_TRUE(Info().GetProxyAuth());
    EXPECT_EQ(L"alice", W(Info().GetProxyUserName()));
}

TEST_F(NetworkSetupTest, PasswordNeverComesFromTheCommandLine)
{
    // Nothing stored: a password on the command line is not taken.
    ASSERT_TRUE(flow->DecodeCommandLineProxy(CString(ManualRecord(L"from-command-line").Base64().c_str())));
    EXPECT_TRUE(Info().GetProxyPassword().IsEmpty());
    // The protected store holds the user's password: that one is used.
    StoreSet(false, NETPROXY_MANUAL, L"proxy.example", 8080, TRUE, L"alice", L"stored-secret");
    ASSERT_TRUE(flow->DecodeCommandLineProxy(CString(ManualRecord(L"from-command-line").Base64().c_str())));
    EXPECT_EQ(L"stored-secret", W(Info().GetProxyPassword()));
    // A stored password of another user is not handed over.
    StoreSet(false, NETPROXY_MANUAL, L"proxy.example", 8080, TRUE, L"bob", L"bobs-secret");
    // Both sets hold the same address and port and differ in user and password. The record names
    // alice, so bob's current set is passed over and the default set supplies the password.
    StoreSet(true, NETPROXY_MANUAL, L"proxy.example", 8080, TRUE, L"alice", L"default-secret");
    ASSERT_TRUE(flow->DecodeCommandLineProxy(CString(ManualRecord().Base64().c_str())));
    EXPECT_EQ(L"default-secret", W(Info().GetProxyPassword()));
}

TEST_F(NetworkSetupTest, ValidSwitchIsSavedAndSkipsTheDefaultSet)
{
    // The default set is a manual proxy, so loading it by mistake would show up against the
    // expected type of none.
    StoreSet(true, NETPROXY_MANUAL, L"default.example", 3128, FALSE, L"", L"");
    ProxyRecord none;
    none.Byte(0);
    GiveSwitch(none.Base64());
    EXPECT_EQ(NETSETUP_EXIT_DONE, Run(NETSETUP_DEFAULT));
    EXPECT_EQ(NETPROXY_NONE, Info().GetProxyType());
    EXPECT_EQ(DWORD(NETPROXY_NONE), StoredType(false));
    EXPECT_TRUE(flow->IsStarted());
    EXPECT_EQ(1, wizard.starts);
    // A second start still counts the switch as given; it does not fall back to other settings.
    parent.exits.clear();
    EXPECT_EQ(NETSETUP_EXIT_DONE, Run(NETSETUP_DEFAULT));
    EXPECT_EQ(NETPROXY_NONE, Info().GetProxyType());
}

TEST_F(NetworkSetupTest, InvalidSwitchLoadsTheDefaultSet)
{
    // The stored address differs from the one in the broken record, so the address read back shows
    // which source was used.
    StoreSet(true, NETPROXY_MANUAL, L"default.example", 3128, FALSE, L"", L"");
    ProxyRecord bad;
    bad.Byte(2).Byte(1).Text(L"proxy.example").Word(8080).Byte(1).Text(L"alice").Text(L"pw", 10);
    GiveSwitch(bad.Base64());
    EXPECT_EQ(NETSETUP_EXIT_DONE, Run(NETSETUP_DEFAULT));
    EXPECT_EQ(NETPROXY_MANUAL, Info().GetProxyType());
    EXPECT_EQ(L"default.example", W(Info().GetProxyAddress()));
    EXPECT_EQ(3128, Info().GetProxyPort());
}

TEST_F(NetworkSetupTest, StoredSetsAndTheirFallbacks)
{
    struct
    {
        const char* name;
        int setupType;
        bool storeCurrent;
        DWORD storedType;
        int expectType;
    } cases[] = {
        {"current set of type 3 loads as 1", NETSETUP_CURRENT, true, 3, NETPROXY_BROWSER},
        {"current set of type 0", NETSETUP_CURRENT, true, 0, NETPROXY_NONE},
        {"no file: reset", NETSETUP_CURRENT, false, 0, NETPROXY_BROWSER},
        {"default type but no default set: reset", NETSETUP_DEFAULT, true, 0, NETPROXY_BROWSER},
    };
    // No case expects the manual type preset here, so a run that left the settings untouched would
    // fail. In the last case the current set exists with type 0, yet a default run does not fall
    // back to it: it resets to browser and then stores that over the 0.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        DeleteFileW(data.GetSysInfoDbPath());
        parent.exits.clear();
        CNqUpdateNetworkInfo::GetInstance().SetProxyType(NETPROXY_MANUAL);
        if (c.storeCurrent)
            StoreSet(false, c.storedType, L"", 0, FALSE, L"", L"");
        EXPECT_EQ(NETSETUP_EXIT_DONE, Run(c.setupType));
        EXPECT_EQ(c.expectType, Info().GetProxyType());
        // Either way the settings in use end up stored as the current set.
        EXPECT_EQ(DWORD(c.storedType == 3 ? 3 : c.expectType), StoredType(false));
    }
    // Without this, Run could return the exit code of the previous case.
    parent.exits.clear();
    EXPECT_EQ(NETSETUP_EXIT_UNKNOWN_TYPE, Run(5));
}

TEST_F(NetworkSetupTest, ProxyPageRoundTrip)
{
    // The script runs inside the workflow's manual-setup callback, while Run is pumping, and
    // FinishSetup is what lets the run end.
    wizard.onManual = [this] {
        flow->SetProxyType(NETPROXY_MANUAL);
        flow->SetProxyServer(L"proxy.example", 8080);
        flow->SetProxyAuth(TRUE, L"alice", L"s3cret");
        flow->SetProxyAuth(TRUE, L"mallory", nullptr);  // a missing text changes nothing
        flow->FinishSetup(TRUE);
    };
    EXPECT_EQ(NETSETUP_EXIT_DONE, Run(NETSETUP_MANUAL));
    EXPECT_EQ(std::vector<int>{1}, wizard.manual);

    // Both sets are on disk, the password not in clear; a new run reads them back.
    const std::string file = TestFolder::ReadFile(W(data.GetSysInfoDbPath()));
    // The store is searched for the password both as 12 bytes of wide characters and as 6 narrow
    // ones, so either plain form would be found.
    const std::wstring secret = L"s3cret";
    EXPECT_EQ(std::string::npos,
              file.find(std::string(reinterpret_cast<const char*>(secret.data()), secret.size() * 2)));
    EXPECT_EQ(std::string::npos, file.find("s3cret"));
    for (BOOL useDefault : {TRUE, FALSE})
    {
        // Clearing the values in memory ensures that what is checked next came from the file.
        CNqUpdateNetworkInfo::GetInstance().Reset();
        ASSERT_TRUE(flow->LoadProxySettings(useDefault));
        EXPECT_EQ(NETPROXY_MANUAL, Info().GetProxyType());
        EXPECT_EQ(L"proxy.example", W(Info().GetProxyAddress()));
        EXPECT_EQ(8080, Info().GetProxyPort());
        EXPECT_TRUE(Info().GetProxyAuth());
        // Still alice: the call with the null password was dropped whole, including its user name.
        EXPECT_EQ(L"alice", W(Info().GetProxyUserName()));
        EXPECT_EQ(L"s3cret", W(Info().GetProxyPassword()));
    }
    // Authentication off stores no user or password.
    flow->SetProxyAuth(FALSE, L"alice", L"s3cret");
    ASSERT_TRUE(flow->SaveProxySettings(FALSE));
    CNqUpdateNetworkInfo::GetInstance().Reset();
    ASSERT_TRUE(flow->LoadProxySettings(FALSE));
    EXPECT_FALSE(Info().GetProxyAuth());
    EXPECT_TRUE(Info().GetProxyPassword().IsEmpty());
}

TEST_F(NetworkSetupTest, ProxyPageCancel)
{
    // Cancelling from inside the callback must still deliver an exit to the parent, or Run would
    // time out and return -1.
    wizard.onManual = [this] { flow->Cancel(); };
    EXPECT_EQ(NETSETUP_EXIT_CANCELLED, Run(NETSETUP_MANUAL));
}

class ConnectionTest : public NetworkSetupTest
{
protected:
    // Runs one connection test; its answer.
    int TestOnce()
    {
        // Event and results are cleared before the test starts, because an answer could arrive at
        // once and would otherwise be wiped, or an old one taken for new.
        ResetEvent(wizard.testDone);
        wizard.testResults.clear();
        flow->TestConnection();
        // This wait dispatches no window messages, so the answer has to arrive without the help of
        // this thread's queue. On a timeout the test goes on and returns -1 if no result was
        // recorded.
        EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(wizard.testDone, 20000));
        // The test object is gone once the answer is out.
        PumpUntil([&] { return !flow->IsTestRunning(); }, 2000);
        EXPECT_EQ(1u, wizard.testResults.size());
        return wizard.testResults.empty() ? -1 : wizard.testResults[0];
    }
    void SetPortal(const std::wstring& url)
    {
        // The profile call creates the file if needed. It is the same path that SetUp gave to
        // CEngineSettings.
        WritePrivateProfileStringW(L"Update", L"PortalUrl", url.c_str(), m_ini.c_str());
    }
};

TEST_F(ConnectionTest, AnswersByWhatTheServerDoes)
{
    REQUIRE_SERVER();
    CNqUpdateNetworkInfo::GetInstance().SetProxyType(NETPROXY_NONE);
    SetPortal(TestServer::Url(L"/portal/"));
    EXPECT_EQ(1, TestOnce());
    ASSERT_TRUE(TestServer::Config(R"({"fail": {"/portal/": 503}})"));
    EXPECT_EQ(0, TestOnce());
    ASSERT_TRUE(TestServer::Reset());
    // Data arriving is enough: a slow page ends the test at its first block.
    ASSERT_TRUE(TestServer::Config(R"({"slow": {"/portal/": 4000}})"));
    EXPECT_EQ(1, TestOnce());
    // Nobody listening.
    SetPortal(L"http://127.0.0.1:1/portal/");
    EXPECT_EQ(0, TestOnce());
    // Four calls to TestOnce were made, answering 1, 0, 1 and 0; the counter covers failed tests
    // as well as successful ones.
    EXPECT_EQ(4, data.GetStateReport().GetCounter(L"wTestBtnCount"));

    // Every request to the portal carries no request field.
    for (const auto& line : TestServer::Log())
        if (line.size() >= 2 && line[1] == "/portal/") {
            EXPECT_EQ(4u, line.size());
        }
}

TEST_F(ConnectionTest, GoesThroughTheManualProxy)
{
    REQUIRE_SERVER();
    flow->SetProxyType(NETPROXY_MANUAL);
    flow->SetProxyServer(L"127.0.0.1", WORD(TestServer::Port()));
    flow->SetProxyAuth(FALSE, L"", L"");
    // Names under .example are reserved and lead to no real host, so an answer of 1 depends on the
    // request going to the local server as proxy.
    SetPortal(L"http://portal.example/portal/");
    EXPECT_EQ(1, TestOnce());
    bool proxied = false;
    for (const auto& line : TestServer::Log())
        proxied |= line.size() >= 3 && line[1] == "/portal/" && line[2] == "proxy=1";
    EXPECT_TRUE(proxied);
    // TearDown resets the settings but does not apply them, so the cleared state is applied here
    // to keep this test's proxy from staying in effect.
    CNqUpdateNetworkInfo::GetInstance().Reset();
    CNqUpdateNetworkInfo::GetInstance().ApplyProxy();
}

}  // namespace
