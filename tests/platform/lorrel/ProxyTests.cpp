// Proxy settings: Util::NetworkEnv applies to later downloads, proxy credentials, the browser's
// setting read from the registry.
#include "lorrel/Lorrel.h"

#include "RecordingSink.h"
#include "TestServer.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// Builds a settings tree for SetProxyInfo. The caller owns the returned reference and must Release
// it. Values go in unchecked, so a test can also build a tree that has to be refused, such as one
// with type 7 or port 0.
IJvData* ProxyTree(int type, LPCWSTR addr, WORD port, LPCWSTR user = L"", LPCWSTR pass = L"")
{
    IJvData* d = nullptr;
    Util::Data::CreateJvData(&d);
    d->PutChar(L"cProxy_Type", char(type));
    d->PutString(L"strProxy_Addr", addr);
    d->PutWORD(L"wProxy_Port", port);
    d->PutString(L"strProxy_UserName", user);
    d->PutString(L"strProxy_Password", pass);
    return d;
}

// Runs one download to its end and returns the completion code. It returns -1 when Download
// refuses to start and -2 when no completion arrives within 20 seconds; in both cases *status is
// left untouched.
int RunOne(const std::wstring& url, DWORD* status = nullptr)
{
    // The sink is declared before the download, so it is destroyed after it and the pointer held
    // by dl stays valid for the whole life of dl.
    RecordingSink sink;
    CJvHttpDownload dl(&sink);
    if (!dl.Download(url.c_str()))
        return -1;
    if (!sink.WaitComplete(1, 20000))
        return -2;
    if (status)
        *status = dl.GetStatusCode();
    return sink.LastCode();
}

// Saves and restores the user's Internet settings values the tests change.
class InternetSettings
{
public:
    // Takes a snapshot of the three values before a test changes them. A value that can't be read
    // is marked as not present.
    InternetSettings()
    {
        RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings",
                        0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &m_key, nullptr);
        for (auto& v : m_values)
            v.present = Read(v.name, &v.type, v.data, &v.size);
    }
    // Being a destructor, this also runs when a failed ASSERT leaves the test early. A value that
    // was not present before is deleted rather than written back empty.
    ~InternetSettings()
    {
        for (auto& v : m_values)
        {
            if (v.present)
                RegSetValueExW(m_key, v.name, 0, v.type, v.data, v.size);
            else
                RegDeleteValueW(m_key, v.name);
        }
        RegCloseKey(m_key);
    }
    // Writes one combination of the three values; a null server or autoConfig removes that value
    // instead of storing an empty string.
    void Set(DWORD enable, LPCWSTR server, LPCWSTR autoConfig)
    {
        RegSetValueExW(m_key, L"ProxyEnable", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&enable),
                       sizeof(enable));
        // REG_SZ sizes are given in bytes and include the terminator: a server of 3 characters is
        // stored as (3 + 1) * 2 = 8 bytes.
        if (server)
            RegSetValueExW(m_key, L"ProxyServer", 0, REG_SZ, reinterpret_cast<const BYTE*>(server),
                           DWORD((wcslen(server) + 1) * 2));
        else
            RegDeleteValueW(m_key, L"ProxyServer");
        if (autoConfig)
            RegSetValueExW(m_key, L"AutoConfigURL", 0, REG_SZ, reinterpret_cast<const BYTE*>(autoConfig),
                           DWORD((wcslen(autoConfig) + 1) * 2));
        else
            RegDeleteValueW(m_key, L"AutoConfigURL");
    }

private:
    // The size works both ways: it goes in as the capacity of data and comes back as the bytes
    // stored, which the destructor later passes to RegSetValueExW.
    bool Read(LPCWSTR name, DWORD* type, BYTE* data, DWORD* size)
    {
        *size = 1024;
        return RegQueryValueExW(m_key, name, nullptr, type, data, size) == ERROR_SUCCESS;
    }
    struct Value
    {
        LPCWSTR name;
        bool present;
        DWORD type;
        BYTE data[1024];
        DWORD size;
    };
    HKEY m_key = nullptr;
    // These are the same names that Set writes or deletes. A value added to Set needs an entry
    // here too, or it won't be restored.
    Value m_values[3] = {{L"ProxyEnable", false, 0, {}, 0},
                         {L"ProxyServer", false, 0, {}, 0},
                         {L"AutoConfigURL", false, 0, {}, 0}};
};

class ProxyTest : public ::testing::Test
{
protected:
    // The proxy setting is not tied to a test object, so it is cleared here; otherwise the next
    // test would start with this one's proxy. TearDown also runs after a failed ASSERT in the test
    // body.
    void TearDown() override { Util::NetworkEnv::SetProxyInfo(nullptr); }
};

} // namespace

TEST_F(ProxyTest, HttpProxyCarriesLaterDownloadsOnly)
{
    REQUIRE_SERVER();
    EXPECT_EQ(Util::Network::InitNetwork(), S_OK);
    // A download accepted before the setting changes keeps its direct connection.
    ASSERT_TRUE(TestServer::Config(R"({"delay": {"/echo": 0.3}})"));
    // The early download must be accepted before SetProxyInfo is called, and the server's delay of
    // 0.3 on /echo keeps it in flight while the setting changes.
    RecordingSink early;
    CJvHttpDownload first(&early);
    first.AddInfo(L"WHICH", L"early");
    ASSERT_TRUE(first.Download(TestServer::Url(L"/echo").c_str()));

    IJvData* proxy = ProxyTree(JVPROXY_HTTP, L"127.0.0.1", WORD(TestServer::Port()));
    ASSERT_EQ(Util::NetworkEnv::SetProxyInfo(proxy), S_OK);
    proxy->Release();
    // Waiting here before the next download starts fixes the log order: entry 0 is the early
    // request, entry 1 the proxied one.
    ASSERT_TRUE(early.WaitComplete());
    EXPECT_EQ(early.LastCode(), JVHTTP_END_OK);

    // A host that does not exist: only the proxy can answer for it.
    EXPECT_EQ(RunOne(L"http://update.example.invalid/echo"), JVHTTP_END_OK);
    auto log = TestServer::Log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0][2], "proxy=0");
    EXPECT_EQ(log[1][1], "/echo");
    EXPECT_EQ(log[1][2], "proxy=1");

    // Reads the active setting back through a new tree, which this test must release. The address
    // is compared before that Release, because GetStringRef hands out a pointer rather than
    // filling a buffer of the test's own.
    IJvData* now = nullptr;
    ASSERT_EQ(Util::NetworkEnv::GetProxyInfo(&now), S_OK);
    char type = 0;
    WORD port = 0;
    LPCWSTR addr = nullptr;
    int len = 0;
    EXPECT_EQ(now->GetChar(L"cProxy_Type", &type), S_OK);
    EXPECT_EQ(type, JVPROXY_HTTP);
    now->GetWORD(L"wProxy_Port", &port);
    EXPECT_EQ(port, WORD(TestServer::Port()));
    now->GetStringRef(L"strProxy_Addr", &addr, &len);
    EXPECT_STREQ(addr, L"127.0.0.1");
    now->Release();

    // Back to no proxy: the invented host is unreachable again.
    ASSERT_EQ(Util::NetworkEnv::SetProxyInfo(nullptr), S_OK);
    EXPECT_EQ(RunOne(L"http://update.example.invalid/echo"), JVHTTP_END_CONNECT);
}

TEST_F(ProxyTest, TheMachineItselfIsNeverReachedThroughTheProxy)
{
    REQUIRE_SERVER();
    // A proxy nobody listens on: a download that used it would fail to connect.
    IJvData* dead = ProxyTree(JVPROXY_HTTP, L"127.0.0.1", WORD(1));
    ASSERT_EQ(Util::NetworkEnv::SetProxyInfo(dead), S_OK);
    dead->Release();
    // The loopback address and the host name are both tried, since the rule has to hold for either
    // spelling.
    for (const wchar_t* host : {L"127.0.0.1", L"localhost"})
    {
        const std::wstring url = std::wstring(L"http://") + host + L":" + std::to_wstring(TestServer::Port()) + L"/echo";
        EXPECT_EQ(RunOne(url.c_str()), JVHTTP_END_OK) << url;
    }
    // One entry for each host shows that both requests reached the server, and proxy=0 shows that
    // they came directly.
    auto log = TestServer::Log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0][2], "proxy=0");
    EXPECT_EQ(log[1][2], "proxy=0");
}

// Runs the same proxied request twice, first with the password the server expects and then with a
// wrong one.
TEST_F(ProxyTest, ProxyCredentialsAnswerTheChallenge)
{
    REQUIRE_SERVER();
    ASSERT_TRUE(TestServer::Config(R"({"proxy_auth": "bob:s3cret"})"));
    IJvData* good = ProxyTree(JVPROXY_HTTP, L"127.0.0.1", WORD(TestServer::Port()), L"bob", L"s3cret");
    ASSERT_EQ(Util::NetworkEnv::SetProxyInfo(good), S_OK);
    good->Release();
    EXPECT_EQ(RunOne(L"http://update.example.invalid/gen/1000"), JVHTTP_END_OK);
    // Looks at the last entry instead of a fixed count, so a challenged first attempt in the log
    // would not disturb the check.
    auto log = TestServer::Log();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back()[3], "user=bob");

    IJvData* bad = ProxyTree(JVPROXY_HTTP, L"127.0.0.1", WORD(TestServer::Port()), L"bob", L"wrong");
    ASSERT_EQ(Util::NetworkEnv::SetProxyInfo(bad), S_OK);
    bad->Release();
    // With the wrong password the download still completes, but with the HTTP status code for a
    // failed proxy login, 407. Starting from 0 shows that RunOne really filled the value.
    DWORD status = 0;
    EXPECT_EQ(RunOne(L"http://update.example.invalid/gen/1000", &status), JVHTTP_END_HTTP_STATUS);
    EXPECT_EQ(status, 407u);
}

// Starts no download, so it needs no server and has no REQUIRE_SERVER.
TEST_F(ProxyTest, BadSettingsAreRefusedAndTheOldOneStays)
{
    IJvData* ok = ProxyTree(JVPROXY_HTTP, L"proxy.example", 3128);
    ASSERT_EQ(Util::NetworkEnv::SetProxyInfo(ok), S_OK);
    ok->Release();
    // Each of these trees differs from the accepted one in a single field: an empty address, port
    // 0, type 7, or an address containing a space and a semicolon. A refusal can therefore be
    // traced to that field.
    IJvData* noAddr = ProxyTree(JVPROXY_HTTP, L"", 3128);
    IJvData* noPort = ProxyTree(JVPROXY_HTTP, L"proxy.example", 0);
    IJvData* badType = ProxyTree(7, L"proxy.example", 3128);
    IJvData* injected = ProxyTree(JVPROXY_HTTP, L"a b;c", 3128);
    EXPECT_EQ(Util::NetworkEnv::SetProxyInfo(noAddr), E_INVALIDARG);
    EXPECT_EQ(Util::NetworkEnv::SetProxyInfo(noPort), E_INVALIDARG);
    EXPECT_EQ(Util::NetworkEnv::SetProxyInfo(badType), E_INVALIDARG);
    EXPECT_EQ(Util::NetworkEnv::SetProxyInfo(injected), E_INVALIDARG);
    for (IJvData* d : {noAddr, noPort, badType, injected})
        d->Release();
    // Read back after all four refusals: the address must still be the one from the accepted tree.
    IJvData* now = nullptr;
    ASSERT_EQ(Util::NetworkEnv::GetProxyInfo(&now), S_OK);
    LPCWSTR addr = nullptr;
    int len = 0;
    now->GetStringRef(L"strProxy_Addr", &addr, &len);
    EXPECT_STREQ(addr, L"proxy.example");
    now->Release();
    EXPECT_EQ(Util::NetworkEnv::GetProxyInfo(nullptr), E_POINTER);
}

TEST_F(ProxyTest, BrowserSettingIsReadAndUsed)
{
    REQUIRE_SERVER();
    // Declared after REQUIRE_SERVER, so a skipped test never touches the registry, and kept on the
    // stack so that the old values return however the test ends.
    InternetSettings saved;
    std::wstring server = L"http=127.0.0.1:" + std::to_wstring(TestServer::Port()) + L";https=127.0.0.1:1";

    saved.Set(1, server.c_str(), nullptr);
    IJvData* d = nullptr;
    Util::Data::CreateJvData(&d);
    EXPECT_TRUE(Util::Network::GetIEProxySetting(d));
    char type = 0;
    WORD port = 0;
    LPCWSTR addr = nullptr;
    int len = 0;
    d->GetChar(L"cProxy_Type", &type);
    d->GetWORD(L"wProxy_Port", &port);
    d->GetStringRef(L"strProxy_Addr", &addr, &len);
    EXPECT_EQ(type, JVPROXY_HTTP);
    EXPECT_EQ(port, WORD(TestServer::Port()));
    EXPECT_STREQ(addr, L"127.0.0.1");
    // The tree the browser setting filled works as the proxy of later downloads.
    ASSERT_EQ(Util::NetworkEnv::SetProxyInfo(d), S_OK);
    d->Release();
    EXPECT_EQ(RunOne(L"http://update.example.invalid/echo"), JVHTTP_END_OK);
    auto log = TestServer::Log();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back()[2], "proxy=1");

    // "Use the browser's settings" (type 5) follows the same registry values.
    IJvData* browser = ProxyTree(JVPROXY_BROWSER, L"", 0);
    // Type 5 is accepted with an empty address and port 0, which
    // BadSettingsAreRefusedAndTheOldOneStays shows to be refused for JVPROXY_HTTP.
    ASSERT_EQ(Util::NetworkEnv::SetProxyInfo(browser), S_OK);
    browser->Release();
    EXPECT_EQ(RunOne(L"http://update.example.invalid/echo"), JVHTTP_END_OK);
    log = TestServer::Log();
    EXPECT_EQ(log.back()[2], "proxy=1");

    // ProxyEnable is 0 while ProxyServer is still filled, so the script address has to decide the
    // result, not the leftover server.
    saved.Set(0, server.c_str(), L"http://wpad.example/proxy.pac");
    // A new tree for each reading, so that a field filled by the previous one can't satisfy the
    // check.
    Util::Data::CreateJvData(&d);
    EXPECT_TRUE(Util::Network::GetIEProxySetting(d));
    d->GetChar(L"cProxy_Type", &type);
    EXPECT_EQ(type, JVPROXY_AUTOCONFIG);
    d->Release();

    // With nothing set the call returns false but still has to store a type. The variable holds
    // JVPROXY_AUTOCONFIG from the check above, so a call that stored nothing would be noticed.
    saved.Set(0, nullptr, nullptr);
    Util::Data::CreateJvData(&d);
    EXPECT_FALSE(Util::Network::GetIEProxySetting(d));
    d->GetChar(L"cProxy_Type", &type);
    EXPECT_EQ(type, JVPROXY_NONE);
    d->Release();
    EXPECT_FALSE(Util::Network::GetIEProxySetting(nullptr));
}
