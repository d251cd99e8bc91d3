// The call channel between two real processes: this test program and a peer it starts.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

#include "OPCallPeer.h"
#include "OPCallRawClient.h"
#include "ProcessWatchdog.h"
#include "atl/ComPtr.h"
#include "mirrane/JvCore.h"
#include "mirrane/JvLog.h"
#include "mirrane/JvOPCall.h"
#include "mirrane/JvOPCallObject.h"

namespace {

DWORD g_nextServer = 0;

// A peer process this test started; stopped by its own handle.
struct CPeerProcess {
    PROCESS_INFORMATION pi = {};
    bool Start(const std::wstring& args) { return StartPeer(args, &pi); }
    bool StartServer(DWORD id)
    {
        return Start(L"server " + std::to_wstring(id) + L" " + std::to_wstring(GetCurrentProcessId()));
    }
    void Stop()
    {
        if (!pi.hProcess) return;
        TerminateProcess(pi.hProcess, 0);
        WaitForSingleObject(pi.hProcess, 5000);
        CloseHandle(pi.hProcess);
        CloseHandle(pi.hThread);
        pi = {};
    }
    ~CPeerProcess() { Stop(); }
};

DWORD NewServerId() { return 0x20000000u + (GetCurrentProcessId() << 6) + (++g_nextServer); }

// A proxy bound to a new echo object of the server; the server may still be starting.
atl::CComPtr<CJvOPCallObjectBase> NewEcho(DWORD serverId, HANDLE server)
{
    atl::CComPtr<CJvOPCallObjectBase> proxy(new CJvOPCallObjectBase(true));
    for (int i = 0; i < 250; ++i) {
        if (UtilOPCall::JvCreateObject(serverId, kEchoClassText, proxy)) return proxy;
        if (WaitForSingleObject(server, 20) == WAIT_OBJECT_0) break;
    }
    return nullptr;
}

bool OwnLogHas(const char* text)
{
    std::wstring path(JvLog::GetLogFilePath());
    JvLog::Close();  // so what was written is on disk; the next line opens the file again
    std::ifstream in(path.c_str(), std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return all.find(text) != std::string::npos;
}

// A served object of this process that the peer calls back: "Inc" adds 10 to its by-reference
// argument after asking the peer (nested) to add 5 through the echo proxy.
class CCounter : public CJvOPCallObjectBase {
public:
    explicit CCounter(CJvOPCallObjectBase* echo) : CJvOPCallObjectBase(false), m_echo(echo) {}
    STDMETHODIMP OnCall(LPCWSTR name, int count, VARIANT* args) override
    {
        static const JvOPCallRow<CCounter> rows[] = {
            {L"Inc", 1, &CCounter::Inc},
            {L"Release", 0, &CCounter::Dropped},
        };
        return JvOPDispatch(this, rows, name, count, args);
    }
    bool released = false;
    HRESULT nestedResult = E_PENDING;

private:
    HRESULT Inc(VARIANT* a)
    {
        VARIANT add[3];
        add[0].vt = VT_I4;
        add[0].lVal = *a[0].plVal;
        add[1].vt = VT_I4;
        add[1].lVal = 5;
        LONG sum = 0;
        add[2].vt = VT_BYREF | VT_I4;
        add[2].plVal = &sum;
        nestedResult = m_echo->Send(L"Add", 3, add);
        *a[0].plVal = sum + 10;
        return S_OK;
    }
    HRESULT Dropped(VARIANT*)
    {
        released = true;
        DropChannel();
        return S_OK;
    }
    CJvOPCallObjectBase* m_echo;  // borrowed: the test holds it
};

class OPCallTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_serverId = NewServerId();
        ASSERT_TRUE(m_server.StartServer(m_serverId));
        m_echo = NewEcho();
        ASSERT_TRUE(m_echo);
    }
    void TearDown() override
    {
        m_echo.Release();
        m_server.Stop();
    }

    atl::CComPtr<CJvOPCallObjectBase> NewEcho() { return ::NewEcho(m_serverId, m_server.pi.hProcess); }

    LONG Live()
    {
        LONG live = -1;
        VARIANT a;
        a.vt = VT_BYREF | VT_I4;
        a.plVal = &live;
        EXPECT_EQ(S_OK, m_echo->Send(L"Live", 1, &a));
        return live;
    }

    int RunHostile(const std::string& what, DWORD objectId = 0, DWORD ms = 20000)
    {
        std::wstring args = L"hostile " + std::to_wstring(m_serverId) + L" " + std::wstring(what.begin(), what.end());
        if (objectId) args += L" " + std::to_wstring(objectId);
        CPeerProcess hostile;
        if (!hostile.Start(args)) return -1;
        // The server answers on its own; this process only waits.
        DWORD code = 99;
        if (WaitForSingleObject(hostile.pi.hProcess, ms) == WAIT_OBJECT_0)
            GetExitCodeProcess(hostile.pi.hProcess, &code);
        return int(code);
    }

    // The echo's "Busy": ms before it answers, its thread asleep (mode 0) or pumping (mode 1).
    HRESULT Busy(DWORD ms, LONG mode)
    {
        VARIANT a[2];
        a[0].vt = VT_UI4;
        a[0].ulVal = ms;
        a[1].vt = VT_I4;
        a[1].lVal = mode;
        return m_echo->Send(L"Busy", 2, a);
    }

    bool ServerLogged(const wchar_t* text)
    {
        VARIANT a[2];
        a[0].vt = VT_BSTR;
        a[0].bstrVal = SysAllocString(text);
        VARIANT_BOOL found = VARIANT_FALSE;
        a[1].vt = VT_BYREF | VT_BOOL;
        a[1].pboolVal = &found;
        HRESULT hr = m_echo->Send(L"LogHas", 2, a);
        SysFreeString(a[0].bstrVal);
        return hr == S_OK && found == VARIANT_TRUE;
    }

    // How often the server's log holds the text.
    LONG ServerLogCount(const wchar_t* text)
    {
        VARIANT a[2];
        a[0].vt = VT_BSTR;
        a[0].bstrVal = SysAllocString(text);
        LONG count = -1;
        a[1].vt = VT_BYREF | VT_I4;
        a[1].plVal = &count;
        m_echo->Send(L"LogCount", 2, a);
        SysFreeString(a[0].bstrVal);
        return count;
    }

    DWORD m_serverId = 0;
    CPeerProcess m_server;
    atl::CComPtr<CJvOPCallObjectBase> m_echo;
};

TEST_F(OPCallTest, ByReferenceResultsComeBackWithTheirTypeAndTheHandlersResult)
{
    VARIANT add[3];
    add[0].vt = VT_I4;
    add[0].lVal = 40;
    add[1].vt = VT_I4;
    add[1].lVal = 2;
    LONG sum = 0;
    add[2].vt = VT_BYREF | VT_I4;
    add[2].plVal = &sum;
    EXPECT_EQ(S_OK, m_echo->Send(L"Add", 3, add));
    EXPECT_EQ(42, sum);

    // A string written into a by-reference VARIANT belongs to the caller; the handler's S_FALSE arrives.
    VARIANT rev[2];
    rev[0].vt = VT_BSTR;
    rev[0].bstrVal = SysAllocString(L"abc\x4E2D");
    VARIANT out;
    VariantInit(&out);
    rev[1].vt = VT_BYREF | VT_VARIANT;
    rev[1].pvarVal = &out;
    EXPECT_EQ(S_FALSE, m_echo->Send(L"Reverse", 2, rev));
    ASSERT_EQ(VT_BSTR, out.vt);
    EXPECT_STREQ(L"\x4E2D" L"cba", out.bstrVal);
    EXPECT_STREQ(L"abc\x4E2D", rev[0].bstrVal);  // the caller's own string is untouched
    SysFreeString(rev[0].bstrVal);
    VariantClear(&out);
}

TEST_F(OPCallTest, ATypeChangedByTheHandlerComesBackOnlyWhereItFits)
{
    struct Case {
        VARTYPE sent;
        HRESULT result;
        VARTYPE after;
        LONG value;
    };
    const Case cases[] = {
        {VT_BYREF | VT_UI4, S_OK, VT_BYREF | VT_I4, 4242},              // same size: taken with its type
        {VT_BYREF | VT_INT, S_OK, VT_BYREF | VT_I4, 4242},
        {VT_BYREF | VT_BOOL, DISP_E_TYPEMISMATCH, VT_BYREF | VT_BOOL, 7}, // 4 bytes do not fit in 2
        {VT_BYREF | VT_VARIANT, DISP_E_TYPEMISMATCH, VT_BYREF | VT_VARIANT, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.sent);
        VARIANT storage;
        VariantInit(&storage);
        storage.lVal = 7;
        VARIANT a;
        a.vt = c.sent;
        if (c.sent == (VT_BYREF | VT_VARIANT)) {
            storage.vt = VT_I4;
            a.pvarVal = &storage;
        } else {
            a.byref = &storage.lVal;
        }
        EXPECT_EQ(c.result, m_echo->Send(L"Retype", 1, &a));
        EXPECT_EQ(c.after, a.vt);
        if (c.sent == (VT_BYREF | VT_BOOL)) EXPECT_EQ(7, storage.iVal);
        else EXPECT_EQ(c.value, storage.lVal);
    }
}

TEST_F(OPCallTest, BadNamesCountsAndArgumentsFailWithoutEffect)
{
    LONG sum = -1;
    VARIANT add[3];
    add[0].vt = VT_I4;
    add[0].lVal = 1;
    add[1].vt = VT_I4;
    add[1].lVal = 2;
    add[2].vt = VT_BYREF | VT_I4;
    add[2].plVal = &sum;
    EXPECT_EQ(E_FAIL, m_echo->Send(L"add", 3, add));  // names are exact
    EXPECT_EQ(E_FAIL, m_echo->Send(L"Nothing", 3, add));
    EXPECT_EQ(E_FAIL, m_echo->Send(L"Add", 2, add));
    EXPECT_EQ(-1, sum);

    // What cannot travel is refused before anything is sent.
    VARIANT bad;
    bad.vt = VT_UNKNOWN;
    bad.punkVal = m_echo;
    EXPECT_EQ(E_INVALIDARG, m_echo->Send(L"Live", 1, &bad));
    VARIANT big;
    big.vt = VT_BSTR;
    big.bstrVal = SysAllocStringLen(nullptr, JV_OPCALL_MAX_FRAME / 2 + 16);
    EXPECT_EQ(E_INVALIDARG, m_echo->Send(L"Live", 1, &big));
    SysFreeString(big.bstrVal);
    // The connection is still good.
    EXPECT_EQ(1, Live());
}

TEST_F(OPCallTest, NestedCallsAreServedBothWaysWhileACallWaits)
{
    atl::CComPtr<CCounter> counter(new CCounter(m_echo));
    ASSERT_TRUE(UtilOPCall::JvRegisterObjcet(counter));
    VARIANT a[2];
    a[0].vt = VT_UI4;
    a[0].ulVal = counter->Id();
    LONG total = 100;
    a[1].vt = VT_BYREF | VT_I4;
    a[1].plVal = &total;
    // Bounce calls our Inc (with 1), which calls the server's Add (1 + 5) and answers 16.
    EXPECT_EQ(S_OK, m_echo->Send(L"Bounce", 2, a));
    EXPECT_EQ(S_OK, counter->nestedResult);
    EXPECT_EQ(116, total);
    // The server's proxy of the counter went at the end of Bounce: the counter heard "Release".
    EXPECT_TRUE(counter->released);
}

TEST_F(OPCallTest, TheServedSideLearnsTheCallersIdFromTheChannel)
{
    DWORD who = 0;
    VARIANT a;
    a.vt = VT_BYREF | VT_UI4;
    a.pulVal = &who;
    EXPECT_EQ(S_OK, m_echo->Send(L"WhoCalls", 1, &a));
    EXPECT_EQ(UtilOPCall::GetClientId(), who);
    EXPECT_EQ(JV_OPCALL_CLIENT_ID_BASE + GetCurrentProcessId(), who);
}

TEST_F(OPCallTest, TheLastReferenceOfAProxyReleasesTheRemoteObject)
{
    atl::CComPtr<CJvOPCallObjectBase> second = NewEcho();
    ASSERT_TRUE(second);
    EXPECT_EQ(2, Live());
    second.Release();
    EXPECT_EQ(1, Live());
    // A proxy that lets go of its channel sends nothing more.
    atl::CComPtr<CJvOPCallObjectBase> third = NewEcho();
    third->DropChannel();
    EXPECT_EQ(E_FAIL, third->Send(L"Live", 0, nullptr));
    EXPECT_EQ(1, Live());
}

TEST_F(OPCallTest, ACallToAPeerThatHasGoneAnswersTheChannelFailure)
{
    m_server.Stop();
    LONG live = -1;
    VARIANT a;
    a.vt = VT_BYREF | VT_I4;
    a.plVal = &live;
    EXPECT_EQ(JV_E_OPCALL_DISCONNECTED, m_echo->Send(L"Live", 1, &a));
    EXPECT_EQ(-1, live);
    EXPECT_FALSE(UtilOPCall::IsConnected(m_serverId));
}

TEST_F(OPCallTest, AHandlerThatTakesLongIsWaitedForAsLongAsItsPeerLives)
{
    struct Case {
        const char* what;
        LONG mode;
    };
    const Case cases[] = {{"its thread asleep", 0}, {"its thread pumping messages", 1}};
    const DWORD kBusyMs = 15000;  // well past the silence a dead channel is given
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DWORD start = GetTickCount();
        EXPECT_EQ(S_OK, Busy(kBusyMs, c.mode));
        EXPECT_GE(GetTickCount() - start, kBusyMs - 100);
        EXPECT_TRUE(UtilOPCall::IsConnected(m_serverId));
        EXPECT_EQ(1, Live());  // the same connection and object serve on
    }
    EXPECT_FALSE(ServerLogged(L"closed:"));
    EXPECT_FALSE(OwnLogHas(("connection to client " + std::to_string(m_serverId) + " closed").c_str()));
}

// Ends the process of the handle after ms, on a thread of its own.
struct CDelayedKill {
    HANDLE process;
    DWORD ms;
    HANDLE thread = nullptr;
    CDelayedKill(HANDLE p, DWORD delay) : process(p), ms(delay)
    {
        thread = CreateThread(nullptr, 0, &CDelayedKill::Run, this, 0, nullptr);
    }
    static DWORD WINAPI Run(void* self)
    {
        CDelayedKill* k = static_cast<CDelayedKill*>(self);
        Sleep(k->ms);
        TerminateProcess(k->process, 9);
        return 0;
    }
    ~CDelayedKill()
    {
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
    }
};

// Polls this process's log for the text for up to ms, pumping nothing.
bool OwnLogHasWithin(const char* text, DWORD ms)
{
    for (DWORD start = GetTickCount();; Sleep(50)) {
        if (OwnLogHas(text)) return true;
        if (GetTickCount() - start > ms) return false;
    }
}

TEST_F(OPCallTest, APeerThatDiesFailsTheCallAtOnceAndTheLossIsLoggedWhenItHappens)
{
    auto lost = [](DWORD id) { return "connection to client " + std::to_string(id) + " closed: the peer is gone"; };
    {
        // Killed while a long call waits: the call fails with the kill, not after any time-out.
        CDelayedKill kill(m_server.pi.hProcess, 1500);
        const DWORD start = GetTickCount();
        EXPECT_EQ(JV_E_OPCALL_DISCONNECTED, Busy(60000, 0));
        EXPECT_LT(GetTickCount() - start, 1500u + 5000u);
        EXPECT_TRUE(OwnLogHas(lost(m_serverId).c_str()));
    }
    // Killed while nothing is called and this thread pumps nothing: said all the same, when it happens.
    m_echo.Release();
    m_server.Stop();
    m_serverId = NewServerId();
    ASSERT_TRUE(m_server.StartServer(m_serverId));
    m_echo = NewEcho();
    ASSERT_TRUE(m_echo);
    EXPECT_EQ(1, Live());
    TerminateProcess(m_server.pi.hProcess, 9);
    EXPECT_TRUE(OwnLogHasWithin(lost(m_serverId).c_str(), 10000));
}

// A window of this thread that counts timer ticks and calls the server from a posted message.
struct CWaitWindow {
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
    {
        CWaitWindow* self = reinterpret_cast<CWaitWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (self && msg == WM_TIMER && ++self->ticks == 3) {
            KillTimer(hwnd, 1);
            PostQuitMessage(7);  // for the thread's own loop, after the call
        }
        if (self && msg == kNested) {
            LONG live = -1;
            VARIANT a;
            a.vt = VT_BYREF | VT_I4;
            a.plVal = &live;
            self->nested = self->echo->Send(L"Live", 1, &a);
            self->nestedLive = live;
        }
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
    static const UINT kNested = WM_APP + 7;
    HWND hwnd = nullptr;
    int ticks = 0;
    HRESULT nested = E_PENDING;
    LONG nestedLive = -1;
    CJvOPCallObjectBase* echo;  // borrowed: the test holds it
    explicit CWaitWindow(CJvOPCallObjectBase* e) : echo(e)
    {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = Proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"OPCallTestWaitWindow";
        RegisterClassW(&wc);
        hwnd = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, LONG_PTR(this));
    }
    ~CWaitWindow() { DestroyWindow(hwnd); }
};

TEST_F(OPCallTest, WhileACallWaitsTheThreadsPostedMessagesAndTimersRunAndMayCallAgain)
{
    CWaitWindow window(m_echo);
    ASSERT_TRUE(window.hwnd);
    SetTimer(window.hwnd, 1, 100, nullptr);
    PostMessageW(window.hwnd, CWaitWindow::kNested, 0, 0);
    EXPECT_EQ(S_OK, Busy(3000, 0));
    // Dispatched while the call waited: the posted call (served once the server was free) and the timer.
    EXPECT_EQ(S_OK, window.nested);
    EXPECT_EQ(1, window.nestedLive);
    EXPECT_EQ(3, window.ticks);
    // The quit a handler posted meanwhile is there for the thread's own loop.
    MSG msg = {};
    bool quit = false;
    while (!quit && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) quit = true;
        else DispatchMessageW(&msg);
    }
    ASSERT_TRUE(quit);
    EXPECT_EQ(7u, msg.wParam);
    EXPECT_EQ(1, Live());
}

TEST(OPCallService, AServerThatIsNotTheExpectedProcessIsRefused)
{
    DWORD id = NewServerId();
    UtilOPCall::ExpectPeer(id, L"C:\\nowhere\\Velkin.exe", 0);
    CPeerProcess server;
    ASSERT_TRUE(server.StartServer(id));
    atl::CComPtr<CJvOPCallObjectBase> proxy(new CJvOPCallObjectBase(true));
    // Until the server is up the creation fails for want of it; then for the check, which logs.
    bool refused = false, made = false;
    for (int i = 0; i < 250 && !refused && !made; ++i) {
        made = UtilOPCall::JvCreateObject(id, kEchoClassText, proxy) != FALSE;
        refused = OwnLogHas("not the expected one; refused");
        if (!refused) Sleep(20);
    }
    EXPECT_FALSE(made);
    EXPECT_TRUE(refused);
    EXPECT_FALSE(UtilOPCall::IsConnected(id));
    // The process this test started, named by its id, is taken.
    UtilOPCall::ExpectPeer(id, nullptr, server.pi.dwProcessId);
    EXPECT_TRUE(UtilOPCall::JvCreateObject(id, kEchoClassText, proxy));
    UtilOPCall::ExpectPeer(id, nullptr, 0);
}

TEST_F(OPCallTest, HostilePeersAreRefusedWithALogLine)
{
    DWORD myEcho = 0;
    VARIANT a;
    a.vt = VT_BYREF | VT_UI4;
    a.pulVal = &myEcho;
    ASSERT_EQ(S_OK, m_echo->Send(L"MyId", 1, &a));
    struct Case {
        const char* what;
        const wchar_t* logged;
    };
    const Case cases[] = {
        {"claim", L"claimed client id"},
        {"oversize", L"frame of 16777216 bytes"},
        {"badid", L"named object 13572468, which it was never given"},
        {"otherobject", L"which it was never given"},  // this test's echo answers only this test
        {"shortstring", L"a malformed call"},
        {"create", L"named object 2468ace0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(0, RunHostile(c.what, myEcho));
        EXPECT_TRUE(ServerLogged(c.logged));
    }
    // The server serves on.
    EXPECT_EQ(1, Live());
}

TEST_F(OPCallTest, AStrangersAnswersNeverReachACallMadeToAnotherClient)
{
    // A second client of the server answers every call number the server could give its calls, each
    // answer writing 666; it is cut off, and said so once.
    EXPECT_EQ(0, RunHostile("forge"));
    EXPECT_EQ(1, ServerLogCount(L"answers to calls it was never sent"));
    // The server's call back to this process gets this process's answer only: 100 + (1 + 5) + 10.
    atl::CComPtr<CCounter> counter(new CCounter(m_echo));
    ASSERT_TRUE(UtilOPCall::JvRegisterObjcet(counter));
    VARIANT a[2];
    a[0].vt = VT_UI4;
    a[0].ulVal = counter->Id();
    LONG total = 100;
    a[1].vt = VT_BYREF | VT_I4;
    a[1].plVal = &total;
    EXPECT_EQ(S_OK, m_echo->Send(L"Bounce", 2, a));
    EXPECT_EQ(116, total);
    EXPECT_EQ(1, Live());
}

TEST_F(OPCallTest, APeerThatNeverReadsIsDroppedWhileTheOthersAreServed)
{
    struct Case {
        const char* what;
        const wchar_t* logged;
        LONG live;  // echo objects while the peer is connected
    };
    const Case cases[] = {
        // Six answers of 2 MiB each: more than may wait for one peer.
        {"noread", L"does not read what is sent to it (8", 1},
        // One answer of 2 MiB that is never taken: the write stalls past its time.
        {"noread1", L"does not read what is sent to it (a write waited 5000 ms)", 1},
        // The server's call back to it (from an echo of its own) is never read, nor are the keep-alives
        // of that wait.
        {"noanswer", L"keep-alives unanswered", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::wstring eventName = L"Local\\JvOPTest.sent." + std::to_wstring(GetCurrentProcessId());
        HANDLE sent = CreateEventW(nullptr, TRUE, FALSE, eventName.c_str());
        CPeerProcess hostile;
        ASSERT_TRUE(hostile.Start(L"hostile " + std::to_wstring(m_serverId) + L" " +
                                  std::wstring(c.what, c.what + strlen(c.what)) + L" " +
                                  std::to_wstring(GetCurrentProcessId())));
        HANDLE both[2] = {sent, hostile.pi.hProcess};
        ASSERT_EQ(WAIT_OBJECT_0, WaitForMultipleObjects(2, both, FALSE, 20000));
        {
            // Before the server's thread was freed it would answer nobody: the watchdog ends the peer.
            CProcessWatchdog dog(hostile.pi.hProcess, 20000);
            EXPECT_EQ(c.live, Live());
            dog.Disarm();
            EXPECT_FALSE(dog.Fired()) << "the server served nobody while the peer did not read";
        }
        bool logged = false;
        for (int i = 0; i < 150 && !logged; ++i) {
            logged = ServerLogged(c.logged);
            if (!logged) Sleep(100);
        }
        EXPECT_TRUE(logged);
        EXPECT_TRUE(WaitForSingleObject(hostile.pi.hProcess, 0) == WAIT_TIMEOUT) << "the peer itself lives on";
        hostile.Stop();
        CloseHandle(sent);
    }
    EXPECT_EQ(1, Live());
}

TEST_F(OPCallTest, TheLargestCallAndACallThatArrivesSlowlyButSteadilyAreServed)
{
    // The longest text whose call still fits in the largest frame; its answer carries it back whole.
    UINT chars = JV_OPCALL_MAX_FRAME / 2;
    HRESULT hr = E_INVALIDARG;
    VARIANT out;
    VariantInit(&out);
    BSTR text = nullptr;
    for (; hr == E_INVALIDARG && chars > JV_OPCALL_MAX_FRAME / 2 - 64; --chars) {
        SysFreeString(text);
        text = SysAllocStringLen(nullptr, chars);
        for (UINT i = 0; i < chars; ++i) text[i] = wchar_t(L'a' + i % 26);
        VARIANT rev[2];
        rev[0].vt = VT_BSTR;
        rev[0].bstrVal = text;
        rev[1].vt = VT_BYREF | VT_VARIANT;
        rev[1].pvarVal = &out;
        hr = m_echo->Send(L"Reverse", 2, rev);
    }
    EXPECT_EQ(S_FALSE, hr);
    ASSERT_EQ(VT_BSTR, out.vt);
    ASSERT_EQ(SysStringLen(text), SysStringLen(out.bstrVal));
    std::wstring back(out.bstrVal, SysStringLen(out.bstrVal));
    std::reverse(back.begin(), back.end());
    EXPECT_TRUE(back == std::wstring(text, SysStringLen(text)));
    SysFreeString(text);
    VariantClear(&out);

    // Pieces of 64 KiB 3.5 s apart: every few seconds the frame moves on, so it is taken however long
    // it takes as a whole.
    EXPECT_EQ(0, RunHostile("slow", 0, 60000));
    EXPECT_FALSE(ServerLogged(L"made no progress"));
    EXPECT_EQ(1, Live());
}

TEST_F(OPCallTest, AClientThatOpensItsConnectionAgainAtOnceIsTakenEveryTime)
{
    // 5,000 times closed and opened again: each new connection is greeted and its call answered.
    EXPECT_EQ(0, RunHostile("reconnect", 0, 240000));
    EXPECT_FALSE(ServerLogged(L"connected already"));
    EXPECT_EQ(1, Live());
}

TEST(OPCallService, AClientThatComesTheMomentTheServerIsUpIsGreeted)
{
    // The first instance of a server's pipe exists before the server waits on it: a client that takes
    // it at once is greeted like any other.
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        DWORD id = NewServerId();
        CPeerProcess server;
        ASSERT_TRUE(server.StartServer(id));
        CRawOPClient client;
        EXPECT_TRUE(client.Connect(id, 0));
    }
}

TEST(OPCallService, AServerNameHeldByAnotherProcessCannotBeTaken)
{
    DWORD id = NewServerId();
    CPeerProcess server;
    ASSERT_TRUE(server.StartServer(id));
    EXPECT_TRUE(NewEcho(id, server.pi.hProcess));  // it is up and holds the name
    DWORD before = UtilOPCall::GetClientId();
    EXPECT_FALSE(UtilOPCall::Init(id));
    EXPECT_EQ(before, UtilOPCall::GetClientId());
    EXPECT_TRUE(OwnLogHas("another process holds it"));
}

TEST(OPCallService, AChannelIsMadeByThePlatformCoreToo)
{
    atl::CComPtr<IJvCore> core;
    ASSERT_EQ(S_OK, Util::Core::GetPlatformCore(&core));
    atl::CComPtr<IOPCallChannel> channel;
    ASSERT_EQ(S_OK, core->CreateObject(CLSID_JvOPCallChannel, IID_PPV_ARGS(&channel)));
    DWORD peer = 5;
    EXPECT_EQ(E_FAIL, channel->GetPeerClientId(0, &peer));  // not bound, not serving
    EXPECT_EQ(E_FAIL, channel->Call(L"Live", 0, nullptr, 1));  // not a bound proxy
    EXPECT_EQ(E_INVALIDARG, channel->Connect(UtilOPCall::GetClientId() + 1, 7));
}

} // namespace
