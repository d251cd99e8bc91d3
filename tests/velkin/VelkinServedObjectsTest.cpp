// The named calls of the served container and browser, this test program playing Fq against the real
// Velkin.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "ProcessWatchdog.h"
#include "VelkinTestSupport.h"
#include "jv/JvUtil.h"
#include "mirrane/JvOPCall.h"
#include "velkin/VelkinProtocol.h"

namespace {

// Checks a separately started Velkin process by sending it named calls and comparing the results.
// The fixture starts one Velkin per test, makes a container in it, and can take that through
// creation, activation and lookup to a browser proxy. Events travel the other way: a registered
// receiver's id is handed to the browser, and its calls arrive while the test pumps messages.
// Later tests add helper processes as competing or misbehaving peers and check that this client is
// still served. Proxies are let go before the client-alive mutex, after which Velkin must exit
// with code 0.
const wchar_t kBrowserText[] = L"{8856F961-340A-11D0-A96B-00C04FD705A2}";

// Fq's browser-event receiver: what arrived, by name, with the URL argument.
class CEventLog : public CJvOPCallObjectBase {
public:
    // Receivers that override OnCall pass false here, while the proxies used for Send are built
    // with true.
    CEventLog() : CJvOPCallObjectBase(false) {}
    STDMETHODIMP OnCall(LPCWSTR name, int count, VARIANT* args) override
    {
        std::wstring n(name ? name : L"");
        if (n == L"Release") {
            // "Release" ends the channel and is not logged, so a test sees it through HasChannel
            // and not through events.
            DropChannel();
            return S_OK;
        }
        std::wstring url;
        // The count is checked before args[1] is touched. An event without a text there is still
        // logged, with an empty URL after the space.
        if (count >= 2 && args[1].vt == VT_BSTR && args[1].bstrVal) url = args[1].bstrVal;
        events.push_back(n + L" " + url);
        // The cancel flag is the sixth argument, passed by reference, so writing through pboolVal
        // is the answer the caller gets. Count and type are checked first, because the pointer is
        // only meaningful for exactly this shape.
        if (n == L"BeforeNavigate2" && count == 6 && args[5].vt == (VT_BYREF | VT_BOOL) &&
            url.find(L"cancel-me") != std::wstring::npos)
            *args[5].pboolVal = VARIANT_TRUE;
        return S_OK;
    }
    bool Has(const std::wstring& prefix) const
    {
        for (const std::wstring& e : events)
            if (e.compare(0, prefix.size(), prefix) == 0) return true;
        return false;
    }
    std::vector<std::wstring> events;
};

class VelkinServed : public testing::Test {
protected:
    void SetUp() override
    {
        // The Velkin of the preceding test may still be ending. Starting beside it would leave two
        // processes under one name, so the wait comes first and the assertion then settles it.
        PumpUntil([] { return ProcessesNamed(VELKIN_PROGRAM_FILE) == 0; }, 10000);
        ASSERT_EQ(0, ProcessesNamed(VELKIN_PROGRAM_FILE));
        ASSERT_TRUE(m_velkin.StartVelkin());
        ASSERT_TRUE(WaitForMutex(VELKIN_HOST_READY_MUTEX, 15000));
        // Only the Velkin this test started is talked to.
        UtilOPCall::ExpectPeer(VELKIN_CLIENT_ID, VelkinPath().c_str(), m_velkin.pi.dwProcessId);
        // A popup without a parent is its own root window, which the GA_ROOT check on the control
        // relies on. It is created without WS_VISIBLE and stays hidden.
        m_window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 320, 200, nullptr, nullptr, nullptr, nullptr);
        m_container = new CJvOPCallObjectBase(true);
        ASSERT_TRUE(UtilOPCall::JvCreateObject(VELKIN_CLIENT_ID, VELKIN_CONTAINER_CLASS_TEXT, m_container));
    }
    void TearDown() override
    {
        // Both proxies go before the mutex, so Velkin has no objects of this client left when its
        // last client disappears.
        m_browser.Release();
        m_container.Release();
        if (m_window) DestroyWindow(m_window);
        m_alive.Release();
        // WaitExit gives -1 on a timeout, so 0 means that Velkin ended within 10 s and with exit
        // code 0.
        EXPECT_EQ(0, m_velkin.WaitExit(10000));
        // The expectation from SetUp names a process id that is now gone; the next test runs
        // against a new process.
        UtilOPCall::ExpectPeer(VELKIN_CLIENT_ID, nullptr, 0);
    }

    HRESULT CreateObj(HWND parent, LPCWSTR classText)
    {
        VARIANT a[6];
        // Every slot starts as the number 0, which leaves a[1] and a[2], the position, at the
        // window's origin.
        for (VARIANT& v : a) {
            v.vt = VT_I4;
            v.lVal = 0;
        }
        // The handle travels as a 32-bit number. Windows keeps window handles within 32
        // significant bits, so nothing is lost in a 64-bit build.
        a[0].lVal = LONG(reinterpret_cast<UINT_PTR>(parent));
        a[3].lVal = 320;
        a[4].lVal = 200;
        a[5].vt = VT_BSTR;
        a[5].bstrVal = SysAllocString(classText);
        HRESULT hr = m_container->Send(L"CreateObj", 6, a);
        SysFreeString(a[5].bstrVal);
        return hr;
    }

    // The count can be set wrong on purpose. The array has three filled slots so that even a count
    // of 3 sends initialised arguments.
    HRESULT GetObject(LPCWSTR text, DWORD* id, int count = 2)
    {
        VARIANT a[3];
        a[0].vt = VT_BSTR;
        a[0].bstrVal = SysAllocString(text);
        // Starting at 0 means that a failed call which writes nothing yields id 0 and not a
        // leftover value.
        LONG value = 0;
        a[1].vt = VT_BYREF | VT_I4;
        a[1].plVal = &value;
        a[2].vt = VT_I4;
        a[2].lVal = 0;
        HRESULT hr = m_container->Send(L"GetObject", count, a);
        SysFreeString(a[0].bstrVal);
        *id = DWORD(value);
        return hr;
    }

    HRESULT OneOut(CJvOPCallObjectBase* proxy, LPCWSTR name, VARTYPE type, LONG* value)
    {
        VARIANT a;
        a.vt = VT_BYREF | type;
        // The pointer members of a VARIANT share storage, so plVal also serves for VT_UI4. The
        // type must not be wider than the LONG behind it.
        a.plVal = value;
        return proxy->Send(name, 1, &a);
    }

    // Creates, activates and reaches the browser.
    void OpenBrowser()
    {
        // The order matters: the control is created, activated, looked up for its id, and only
        // then can the proxy be bound to that id.
        ASSERT_EQ(S_OK, CreateObj(m_window, kBrowserText));
        EXPECT_EQ(S_OK, m_container->Send(L"Active", 0, nullptr));
        DWORD id = 0;
        ASSERT_EQ(S_OK, GetObject(kBrowserText, &id));
        m_browser = new CJvOPCallObjectBase(true);
        ASSERT_EQ(S_OK, m_browser->BindTo(VELKIN_CLIENT_ID, id));
    }

    HRESULT Navigate(LPCWSTR url) { return Navigate2(m_browser, url); }

    // Constructed with the fixture, so the mutex already exists when SetUp starts Velkin.
    CClientAlive m_alive;
    CStartedProcess m_velkin;
    HWND m_window = nullptr;
    atl::CComPtr<CJvOPCallObjectBase> m_container;
    atl::CComPtr<CJvOPCallObjectBase> m_browser;
};

TEST_F(VelkinServed, TheContainerMakesOnlyTheBrowserAndOnlyInTheCallersWindow)
{
    struct Case {
        const char* what;
        HWND parent;
        LPCWSTR classText;
        HRESULT result;
    };
    // The refused cases come first, so they run against a container that holds no control; the one
    // that succeeds must stay last.
    const Case cases[] = {
        {"another class", m_window, L"{0002DF01-0000-0000-C000-000000000046}", E_ACCESSDENIED},
        {"a window of another process", GetDesktopWindow(), kBrowserText, E_ACCESSDENIED},
        {"no window", nullptr, kBrowserText, E_ACCESSDENIED},
        {"a bad class text", m_window, L"browser", E_INVALIDARG},
        {"the browser in the caller's window", m_window, kBrowserText, S_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.result, CreateObj(c.parent, c.classText));
    }
    EXPECT_EQ(S_OK, m_container->Send(L"Active", 0, nullptr));
    LONG control = 0;
    EXPECT_EQ(S_OK, OneOut(m_container, L"GetControlWin", VT_I4, &control));
    // Widened through INT_PTR, the reverse of the narrowing done when a handle is sent as a LONG.
    HWND controlWindow = reinterpret_cast<HWND>(INT_PTR(control));
    EXPECT_TRUE(IsWindow(controlWindow));
    EXPECT_EQ(m_window, GetAncestor(controlWindow, GA_ROOT));
    EXPECT_EQ(S_OK, CallWithNumbers(m_container, L"Resize", {0, 0, 160, 100}));
}

TEST_F(VelkinServed, GetObjectAnswersOneBrowserForTheExactClassTextOnly)
{
    // The browser exists before the bad lookups, so their failures come from the text or the count
    // and not from a missing object.
    ASSERT_EQ(S_OK, CreateObj(m_window, kBrowserText));
    DWORD id = 0, again = 0;
    std::wstring lower(kBrowserText);
    // Only the hex letters change, for example F961 becomes f961: the same class id, but not the
    // same text.
    for (wchar_t& ch : lower) ch = wchar_t(towlower(ch));
    struct Case {
        std::wstring text;
        int count;
        HRESULT result;
    };
    const Case cases[] = {
        {lower, 2, E_FAIL},
        {L"8856F961-340A-11D0-A96B-00C04FD705A2", 2, E_FAIL},
        {kBrowserText, 1, E_FAIL},
        {kBrowserText, 3, E_FAIL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count);
        EXPECT_EQ(c.result, GetObject(c.text.c_str(), &id, c.count));
    }
    ASSERT_EQ(S_OK, GetObject(kBrowserText, &id));
    EXPECT_NE(0u, id);
    ASSERT_EQ(S_OK, GetObject(kBrowserText, &again));
    // A second lookup must name the same object, not register another one.
    EXPECT_EQ(id, again);
    EXPECT_EQ(E_FAIL, m_container->Send(L"getobject", 0, nullptr));
    EXPECT_EQ(E_FAIL, CallWithNumbers(m_container, L"Active", {1}));
}

TEST_F(VelkinServed, BrowserCallsReachTheControl)
{
    OpenBrowser();
    VARIANT silent;
    silent.vt = VT_BOOL;
    silent.boolVal = VARIANT_TRUE;
    EXPECT_EQ(S_OK, m_browser->Send(L"put_Silent", 1, &silent));
    // Preset to the opposite of what was put, so VARIANT_TRUE can only have come back from the
    // call.
    VARIANT_BOOL value = VARIANT_FALSE;
    VARIANT out;
    out.vt = VT_BYREF | VT_BOOL;
    out.pboolVal = &value;
    EXPECT_EQ(S_OK, m_browser->Send(L"get_Silent", 1, &out));
    EXPECT_EQ(VARIANT_TRUE, value);
    // -1 is no ready state, so a value of at least 0 shows that the answer was written.
    LONG state = -1;
    EXPECT_EQ(S_OK, OneOut(m_browser, L"get_ReadyState", VT_UI4, &state));
    EXPECT_GE(state, 0);
    // Wrong types are refused before anything is followed.
    EXPECT_EQ(E_FAIL, m_browser->Send(L"get_Silent", 1, &silent));
    // The count of five is right, but these are plain numbers where Navigate2 in the test support
    // sends references to variants.
    EXPECT_EQ(E_INVALIDARG, CallWithNumbers(m_browser, L"Navigate2", {1, 2, 3, 4, 5}));
    // Unsubscribing before any subscription is fine.
    EXPECT_EQ(S_OK, CallWithNumbers(m_browser, L"SetWebBrowserEvents", {0}));
    // There is no page here: no document, no page window.
    LONG document = 0;
    EXPECT_EQ(E_FAIL, OneOut(m_browser, L"get_Document", VT_I4, &document));
    EXPECT_EQ(S_FALSE, CallWithNumbers(m_container, L"SubClassIEWnd", {1234}));
}

TEST_F(VelkinServed, BrowserEventsComeBackAndACancelReachesTheBrowser)
{
    OpenBrowser();
    atl::CComPtr<CEventLog> log(new CEventLog());
    // Registration comes before the subscription, because the id sent to Velkin must already lead
    // to this receiver.
    ASSERT_TRUE(UtilOPCall::JvRegisterObjcet(log));
    ASSERT_EQ(S_OK, CallWithNumbers(m_browser, L"SetWebBrowserEvents", {LONG(log->Id())}));

    EXPECT_EQ(S_OK, Navigate(L"http://127.0.0.1:9/nothing-here"));
    EXPECT_TRUE(PumpUntil([&] { return log->Has(L"NavigateError http://127.0.0.1:9/nothing-here"); }, 15000));
    EXPECT_TRUE(log->Has(L"BeforeNavigate2 http://127.0.0.1:9/nothing-here"));

    // Cancelled in BeforeNavigate2: the navigation never starts, so it never fails.
    log->events.clear();
    EXPECT_EQ(S_OK, Navigate(L"http://127.0.0.1:9/cancel-me"));
    EXPECT_TRUE(PumpUntil([&] { return log->Has(L"BeforeNavigate2 http://127.0.0.1:9/cancel-me"); }, 15000));
    // The condition is never true, so this simply pumps messages for 1.5 s and gives a late
    // NavigateError time to arrive.
    PumpUntil([] { return false; }, 1500);
    EXPECT_FALSE(log->Has(L"NavigateError"));

    // The end of the subscription: Velkin's proxy lets go, the receiver hears "Release".
    EXPECT_EQ(S_OK, CallWithNumbers(m_browser, L"SetWebBrowserEvents", {0}));
    EXPECT_FALSE(log->HasChannel());
}

TEST_F(VelkinServed, TheStopSequenceReleasesTheServedObjects)
{
    OpenBrowser();
    EXPECT_EQ(S_OK, m_container->Send(L"UnsubclassWindow", 0, nullptr));
    EXPECT_EQ(S_OK, CallWithNumbers(m_browser, L"SetWebBrowserEvents", {0}));
    EXPECT_EQ(S_OK, m_browser->Send(L"Stop", 0, nullptr));
    // The result of Quit is deliberately left unchecked; the steps around it must succeed.
    m_browser->Send(L"Quit", 0, nullptr);
    EXPECT_EQ(S_OK, m_container->Send(L"Close", 0, nullptr));
    m_browser.Release();
    m_container.Release();
    // Velkin still serves: a new container can be made.
    atl::CComPtr<CJvOPCallObjectBase> next(new CJvOPCallObjectBase(true));
    EXPECT_TRUE(UtilOPCall::JvCreateObject(VELKIN_CLIENT_ID, VELKIN_CONTAINER_CLASS_TEXT, next));
    EXPECT_EQ(S_FALSE, next->Send(L"Close", 0, nullptr));  // it holds no control yet
}

TEST_F(VelkinServed, AnswersForgedByAnotherClientDoNotCancelThisClientsNavigation)
{
    OpenBrowser();
    atl::CComPtr<CEventLog> log(new CEventLog());
    ASSERT_TRUE(UtilOPCall::JvRegisterObjcet(log));
    ASSERT_EQ(S_OK, CallWithNumbers(m_browser, L"SetWebBrowserEvents", {LONG(log->Id())}));
    // Another process of the session answers every call number with cancel = TRUE.
    CStartedProcess forger;
    ASSERT_TRUE(forger.StartHelper(L"forge"));
    // The forger runs to its end before the navigation starts, so its answers are sent ahead of
    // the call they try to answer. Exit code 2 would mean that it never connected.
    EXPECT_EQ(0, forger.WaitExit(60000));
    // This client's own answer (no cancel) is the one taken: the navigation runs and fails.
    EXPECT_EQ(S_OK, Navigate(L"http://127.0.0.1:9/nothing-here"));
    EXPECT_TRUE(PumpUntil([&] { return log->Has(L"NavigateError http://127.0.0.1:9/nothing-here"); }, 15000));
    EXPECT_TRUE(log->Has(L"BeforeNavigate2 http://127.0.0.1:9/nothing-here"));
}

TEST_F(VelkinServed, AnswersNobodyAskedForCostVelkinNoLastingMemory)
{
    const SIZE_T before = PrivateBytesOf(m_velkin.pi.hProcess);
    ASSERT_GT(before, 0u);
    // 200 answers of 1 MiB each; before they were dropped, Velkin kept every one.
    CStartedProcess flood;
    ASSERT_TRUE(flood.StartHelper(L"flood 200"));
    SIZE_T peak = before;
    // The condition doubles as the sampler: each turn of the pump, about every 20 ms or sooner
    // when messages arrive, updates the peak until the flood ends.
    PumpUntil([&] {
        SIZE_T now = PrivateBytesOf(m_velkin.pi.hProcess);
        if (now > peak) peak = now;
        return !flood.Running();
    }, 120000);
    EXPECT_EQ(0, flood.WaitExit(0));
    const SIZE_T after = PrivateBytesOf(m_velkin.pi.hProcess);
    // The flood totals 200 MiB, so keeping even an eighth of it, 25 MiB, would exceed this bound.
    const SIZE_T kBound = 24u * 1024u * 1024u;
    EXPECT_LT(peak - before, kBound) << "peak " << peak << " from " << before;
    // SIZE_T is unsigned: if Velkin ends up smaller than it began, a plain subtraction would wrap
    // to a huge number.
    EXPECT_LT(after > before ? after - before : 0, kBound) << "after " << after << " from " << before;
    // Velkin serves on.
    EXPECT_EQ(S_FALSE, m_container->Send(L"Close", 0, nullptr));
}

TEST_F(VelkinServed, AClientThatNeverReadsCostsOnlyItselfAndVelkinStillEndsAfterItsLastClient)
{
    OpenBrowser();
    // Created before the helper starts, because the helper only opens the event by this name.
    HANDLE sent = CreateEventW(nullptr, TRUE, FALSE, SentEventName(GetCurrentProcessId()).c_str());
    CStartedProcess hostile;
    ASSERT_TRUE(hostile.StartHelper(L"noread " + std::to_wstring(GetCurrentProcessId())));
    HANDLE both[2] = {sent, hostile.pi.hProcess};
    // WAIT_OBJECT_0 is the event. Had the helper died without signalling, the result would be
    // WAIT_OBJECT_0 + 1 and the test would stop here.
    ASSERT_EQ(WAIT_OBJECT_0, WaitForMultipleObjects(2, both, FALSE, 20000));
    CloseHandle(sent);
    {
        // While Velkin's thread waited on that peer it answered nobody: the watchdog ends the peer.
        CProcessWatchdog dog(hostile.pi.hProcess, 20000);
        EXPECT_EQ(S_OK, CallWithNumbers(m_container, L"Resize", {0, 0, 160, 100}));
        EXPECT_EQ(S_OK, m_browser->Send(L"Stop", 0, nullptr));
        dog.Disarm();
        EXPECT_FALSE(dog.Fired()) << "Velkin served nobody while a peer did not read";
    }
    // This test is its last legitimate client: Velkin ends soon after it, the other peer still there.
    m_browser.Release();
    m_container.Release();
    DestroyWindow(m_window);
    // Cleared so that TearDown does not destroy the window again. Its other steps can be repeated:
    // the exited process still reports the same code.
    m_window = nullptr;
    m_alive.Release();
    EXPECT_EQ(0, m_velkin.WaitExit(10000));
    EXPECT_TRUE(hostile.Running());
}

// Peers that send more than they may: each is cut off, Velkin's memory stays bounded (sampled), and
// this client is served throughout.
TEST_F(VelkinServed, WhatAPeerSendsIsBoundedWhileTheOthersAreServed)
{
    const SIZE_T kMiB = 1024u * 1024u;
    struct Case {
        const wchar_t* what;
        int peers;
        SIZE_T each;  // what one such peer may cost: its connection and what it may have waiting
    };
    const Case cases[] = {
        {L"silent", 30, 2 * kMiB},    // a header that promises the largest frame, then nothing
        {L"drip", 1, 2 * kMiB},       // a call sent one byte every 100 ms
        {L"bigcalls", 2, 24 * kMiB},  // valid calls of the largest frame, their answers never read
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.peers << " x " << std::string(c.what, c.what + wcslen(c.what)));
        // Measured anew for each case, so memory kept from an earlier one is not charged to the
        // next.
        const SIZE_T before = PrivateBytesOf(m_velkin.pi.hProcess);
        ASSERT_GT(before, 0u);
        std::vector<std::unique_ptr<CStartedProcess>> peers;
        for (int i = 0; i < c.peers; ++i) {
            peers.emplace_back(new CStartedProcess());
            ASSERT_TRUE(peers.back()->StartHelper(c.what));
        }
        auto sending = [&] {
            for (auto& p : peers)
                if (p->Running()) return true;
            return false;
        };
        SIZE_T peak = before;
        int calls = 0, served = 0;
        // The helpers give up by themselves after 40 s, so 60 s outlasts them. The unsigned tick
        // difference stays right even when the counter wraps.
        for (DWORD start = GetTickCount(); sending() && GetTickCount() - start < 60000;) {
            SIZE_T now = PrivateBytesOf(m_velkin.pi.hProcess);
            if (now > peak) peak = now;
            // A Velkin that stops answering is ended, and the call fails.
            CProcessWatchdog dog(m_velkin.pi.hProcess, 30000);
            ++calls;
            if (m_container->Send(L"Close", 0, nullptr) == S_FALSE) ++served;
            // Disarmed before the pause, so the 30 s cover the call alone.
            dog.Disarm();
            PumpUntil([] { return false; }, 100);
        }
        // 0 means cut off, 3 that the peer reached its own time limit, 2 that it never connected,
        // and -1 that it is still running.
        for (auto& p : peers) EXPECT_EQ(0, p->WaitExit(0)) << "a peer was not cut off";
        // Guards the next check, which would also hold with 0 calls and 0 served.
        EXPECT_GT(calls, 0);
        EXPECT_EQ(calls, served);
        // The 16 MiB are slack on top of the peers' share: 30 silent peers may cost 30 * 2 + 16 =
        // 76 MiB, two bigcalls peers 2 * 24 + 16 = 64 MiB.
        EXPECT_LT(peak - before, c.peers * c.each + 16 * kMiB) << "peak " << peak << " from " << before;
        ASSERT_TRUE(m_velkin.Running());
    }
}

// Clients started at once all reach Velkin.
TEST_F(VelkinServed, EveryClientOfABurstIsServed)
{
    const int kClients = 100;
    const DWORD me = GetCurrentProcessId();
    // Manual-reset, so a single SetEvent releases all the clients together.
    HANDLE go = CreateEventW(nullptr, TRUE, FALSE, BurstEventName(me).c_str());
    // Each client raises the count once when it is about to wait; counting to kClients shows that
    // all have started before the signal is given.
    HANDLE ready = CreateSemaphoreW(nullptr, 0, kClients, BurstReadyName(me).c_str());
    ASSERT_TRUE(go && ready);
    std::vector<std::unique_ptr<CStartedProcess>> clients;
    for (int i = 0; i < kClients; ++i) {
        clients.emplace_back(new CStartedProcess());
        ASSERT_TRUE(clients.back()->StartHelper(L"burst " + std::to_wstring(me)));
    }
    int waiting = 0;
    while (waiting < kClients && WaitForSingleObject(ready, 60000) == WAIT_OBJECT_0) ++waiting;
    ASSERT_EQ(kClients, waiting);
    SetEvent(go);
    int failed = 0;
    for (auto& c : clients) {
        // Codes 2, 5 and 6 tell whether the start signal, the container or its Close failed; -1 is
        // a client that did not end in time.
        long code = c->WaitExit(120000);
        if (code != 0) {
            ++failed;
            ADD_FAILURE() << "a client ended with " << code;
        }
    }
    EXPECT_EQ(0, failed);
    CloseHandle(go);
    CloseHandle(ready);
    EXPECT_EQ(S_FALSE, m_container->Send(L"Close", 0, nullptr));
}

TEST_F(VelkinServed, AHostBusyLongInAListenerKeepsItsBrowserAndTheOtherClientsAreServedMeanwhile)
{
    OpenBrowser();
    atl::CComPtr<CEventLog> log(new CEventLog());
    ASSERT_TRUE(UtilOPCall::JvRegisterObjcet(log));
    ASSERT_EQ(S_OK, CallWithNumbers(m_browser, L"SetWebBrowserEvents", {LONG(log->Id())}));
    // This client's own work: 200 calls, then a navigation whose failure Velkin reports from its posted
    // work (the browser's binding), not from inside the call.
    int round = 0;
    auto work = [&]() -> DWORD {
        // Each round has its own URL, so an error logged in an earlier round cannot end this
        // round's wait.
        const std::wstring url = L"http://127.0.0.1:9/round-" + std::to_wstring(++round);
        const DWORD start = GetTickCount();
        for (int i = 0; i < 200; ++i) {
            LONG state = -1;
            EXPECT_EQ(S_OK, OneOut(m_browser, L"get_ReadyState", VT_UI4, &state));
        }
        EXPECT_EQ(S_OK, Navigate(url.c_str()));
        EXPECT_TRUE(PumpUntil([&] { return log->Has(L"NavigateError " + url); }, 30000)) << round;
        return GetTickCount() - start;
    };
    const DWORD before = work();

    // Another host whose before-navigate listener sits 15 s in a message box.
    HANDLE busy = CreateEventW(nullptr, TRUE, FALSE, BusyEventName(GetCurrentProcessId(), true).c_str());
    HANDLE calm = CreateEventW(nullptr, TRUE, FALSE, BusyEventName(GetCurrentProcessId(), false).c_str());
    CStartedProcess host;
    ASSERT_TRUE(host.StartHelper(L"busy 15000 " + std::to_wstring(GetCurrentProcessId())));
    // Also stops when the host exits, so an early failure shows at once and not after 30 s; the
    // next line tells the two apart.
    ASSERT_TRUE(PumpUntil([&] { return WaitForSingleObject(busy, 0) == WAIT_OBJECT_0 || !host.Running(); }, 30000));
    ASSERT_TRUE(host.Running());
    const DWORD during = work();
    // The host signals this event when its box closes. Still unset, it proves that the whole
    // measured round fell within the busy time.
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(calm, 0)) << "the other host was no longer busy";
    // Well past the old 10 s the busy host answers, and still has its browser and its events.
    EXPECT_EQ(0, host.WaitExit(60000));
    const DWORD after = work();
    // The slower of the two quiet rounds: with 400 ms before and 600 ms after, the round in
    // between may take 1800 ms.
    const DWORD reference = before > after ? before : after;
    RecordProperty("before_ms", int(before));
    RecordProperty("during_ms", int(during));
    RecordProperty("after_ms", int(after));
    EXPECT_LE(during, 3 * reference) << "before " << before << " ms, during " << during << " ms, after " << after;
    CloseHandle(busy);
    CloseHandle(calm);
}

} // namespace
