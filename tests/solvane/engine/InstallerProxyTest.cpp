// The installer proxy: what setup programs and the plug-in installer may report, from whom, and when
// a silent installer is given up.
#include "PkgInstallProxy.h"

#include "mirrane/JvLog.h"

#include "AppTestSupport.h"
#include "EngineTestPaths.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// Sends real WM_COPYDATA records to the installer proxy's window and compares the callbacks they
// cause, noted as short texts in order of arrival, with the expected list. The fixture connects
// the shared proxy to a recording callback and to a clock that moves when a test moves it, so
// silence limits pass without waiting. Send returns the proxy's answer at once, while callbacks
// caused by reports are checked after Drain has pumped the message queue. A sender is heard after
// AllowSenderProcess has admitted its process for a channel, so the tests admit their own process.
// The proxy outlasts a single test, so SetUp and TearDown clear the state it carries.
class CCallbackDouble : public CPkgInstallCallback
{
public:
    void OnInstallBegin() override { calls.push_back("begin"); }
    void OnInstallProgress(unsigned percent) override { calls.push_back("progress " + std::to_string(percent)); }
    void OnInstallResult(int code) override { calls.push_back("result " + std::to_string(code)); }
    void OnInstallerWindow(HWND window) override
    {
        calls.push_back("window");
        this->window = window;
    }
    void OnTransferEnded(int source, int code) override
    {
        calls.push_back("transfer " + std::to_string(source) + " " + std::to_string(code));
    }
    std::vector<std::string> calls;
    HWND window = nullptr;
};

// The time the proxy sees. It is not reset between tests; they add to it, so the proxy never sees
// time run backwards.
DWORD g_now = 1000;
DWORD WINAPI DrivenClock() { return g_now; }

// A window that counts the keep-alive records it gets.
int g_keepAlives = 0;
// Counts a record as a keep-alive when both its tag and its size of 4 bytes match. Other
// WM_COPYDATA records are answered 1 as well but leave the counter alone.
LRESULT CALLBACK InstallerWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COPYDATA)
    {
        const COPYDATASTRUCT* copy = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        if (copy->dwData == PLUGIN_KEEPALIVE_COPYDATA && copy->cbData == 4)
            ++g_keepAlives;
        return 1;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Makes a window that is never shown, used both as a sender and as an installer's window. The
// static atom keeps the class from being registered twice, which would fail for a name already
// taken. The caller destroys the window.
HWND MakeWindow()
{
    static ATOM atom = 0;
    if (!atom)
    {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = InstallerWindowProc;
        wc.lpszClassName = L"InstallerProxyTestWindow";
        atom = RegisterClassW(&wc);
    }
    return CreateWindowExW(0, L"InstallerProxyTestWindow", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                           nullptr);
}

class InstallerProxyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        proxy = CPkgInstallProxy::GetInstance();
        ASSERT_NE(nullptr, proxy);
        proxy->SetCallback(&callback);
        proxy->SetTickSource(DrivenClock);
        proxy->ClearSenderProcesses();
        sender = MakeWindow();
        g_keepAlives = 0;
    }
    void TearDown() override
    {
        proxy->StopWatch();
        proxy->StopInstallerChannel();
        // The callback double is a member of the fixture, so the proxy has to let go of it before
        // the fixture is destroyed.
        proxy->ClearCallback(&callback);
        proxy->SetTickSource(nullptr);
        proxy->ClearSenderProcesses();
        DestroyWindow(sender);
    }
    LRESULT Send(ULONG_PTR kind, const void* data, DWORD bytes) { return SendFrom(sender, kind, data, bytes); }
    // SendMessageW returns after the receiver has handled the record, so the local structure and
    // the caller's data stay valid for as long as they are needed. The window given as sender may
    // be null, which one test uses for a report without a sender.
    LRESULT SendFrom(HWND from, ULONG_PTR kind, const void* data, DWORD bytes)
    {
        COPYDATASTRUCT copy = {kind, bytes, const_cast<void*>(data)};
        return SendMessageW(proxy->GetSafeHwnd(), WM_COPYDATA, reinterpret_cast<WPARAM>(from),
                            reinterpret_cast<LPARAM>(&copy));
    }
    // The condition is never true, so the pump runs for its whole time limit and delivers what the
    // proxy has queued for itself.
    void Drain() { PumpUntil([] { return false; }, 50); }

    CPkgInstallProxy* proxy = nullptr;
    CCallbackDouble callback;
    HWND sender = nullptr;
};

// The first progress report becomes "begin" and not "progress 0". The second carries 15000 and
// arrives as 50, which fits a full scale of 30000. An alive report is answered but causes no
// callback, and the done report gives result 0 and ends the watch.
TEST_F(InstallerProxyTest, SetupReportsBecomeCallbacks)
{
    proxy->AllowSenderProcess(GetCurrentProcessId(), SENDER_SETUP);
    proxy->StartWatch(L"C:\\nowhere\\setup.exe");
    const DWORD zero = 0, half = 15000;
    EXPECT_EQ(1, Send(SETUPREPORT_PROGRESS, &zero, 4));
    EXPECT_EQ(1, Send(SETUPREPORT_PROGRESS, &half, 4));
    EXPECT_EQ(1, Send(SETUPREPORT_ALIVE, nullptr, 0));
    EXPECT_EQ(1, Send(SETUPREPORT_DONE, nullptr, 0));
    Drain();
    EXPECT_EQ((std::vector<std::string>{"begin", "progress 50", "result 0"}), callback.calls);
    EXPECT_FALSE(proxy->IsWatching());
}

TEST_F(InstallerProxyTest, ReportsThatAreNotTaken)
{
    const DWORD value = 15000;
    struct
    {
        const char* name;
        bool allowed;
        ULONG_PTR kind;
        const void* data;
        DWORD bytes;
        bool watching;
        // An answer of 1 does not mean that a callback follows: the setup report sent while
        // nothing is watched is answered 1 and still leaves the list empty.
        LRESULT answer;
        std::vector<std::string> calls;
    } cases[] = {
        {"a window of a process the run did not start", false, SETUPREPORT_DONE, nullptr, 0, true, 0, {}},
        {"a progress value shorter than 32 bits", true, SETUPREPORT_PROGRESS, &value, 2, true, 0, {}},
        {"an installer-channel record without a value", true, 0x10064 + 0x10000, nullptr, 0, true, 0, {}},
        {"an unknown record goes to the default handling", true, 9, nullptr, 0, true, 0, {}},
        {"a setup report while nothing is watched", true, SETUPREPORT_DONE, nullptr, 0, false, 1, {}},
        {"a first report without data is a begin with value 0", true, SETUPREPORT_PROGRESS, nullptr, 0, true, 1,
         {"begin"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        callback.calls.clear();
        // Admissions of the case before must go, or the case with a process that was not admitted
        // would pass as an admitted one.
        proxy->ClearSenderProcesses();
        if (c.allowed)
        {
            // The process is admitted for both channels, so a refusal in these cases comes from
            // the record itself and not from its sender.
            proxy->AllowSenderProcess(GetCurrentProcessId(), SENDER_SETUP);
            proxy->AllowSenderProcess(GetCurrentProcessId(), SENDER_PLUGIN_INSTALLER);
        }
        if (c.watching)
            proxy->StartWatch(L"C:\\nowhere\\setup.exe");
        else
            proxy->StopWatch();
        EXPECT_EQ(c.answer, Send(c.kind, c.data, c.bytes));
        Drain();
        EXPECT_EQ(c.calls, callback.calls);
    }
}

TEST_F(InstallerProxyTest, ASilentSetupIsGivenUpAfterTheSilenceLimit)
{
    proxy->AllowSenderProcess(GetCurrentProcessId(), SENDER_SETUP);
    proxy->StartWatch(L"C:\\nowhere\\setup.exe");
    g_now += CPkgInstallProxy::kDefaultSilenceMs;  // exactly the limit: not yet
    // The timer handler is called directly, so the check happens at exactly the time set in g_now.
    proxy->OnTimer(CPkgInstallProxy::kWatchTimer);
    EXPECT_TRUE(callback.calls.empty());
    const DWORD zero = 0;
    Send(SETUPREPORT_PROGRESS, &zero, 4);  // a report refreshes the activity time
    g_now += CPkgInstallProxy::kDefaultSilenceMs / 2;
    proxy->OnTimer(CPkgInstallProxy::kWatchTimer);
    Drain();
    EXPECT_EQ((std::vector<std::string>{"begin"}), callback.calls);
    // This step passes the limit on its own, whereas the half limit before it did not end the
    // watch. The result 1 is checked without draining, because the timer handler makes that
    // callback itself.
    g_now += CPkgInstallProxy::kDefaultSilenceMs + 1;
    proxy->OnTimer(CPkgInstallProxy::kWatchTimer);
    EXPECT_EQ((std::vector<std::string>{"begin", "result 1"}), callback.calls);
}

TEST_F(InstallerProxyTest, PluginInstallerChannelLivesUntilTheInstallationEnds)
{
    proxy->AllowSenderProcess(GetCurrentProcessId(), SENDER_PLUGIN_INSTALLER);
    HWND installer = MakeWindow();
    // Window handles have 32 significant bits also in 64-bit programs, so the cast to a DWORD
    // loses nothing.
    const DWORD handle = DWORD(reinterpret_cast<UINT_PTR>(installer));
    const DWORD percent = 40;
    // The record kind holds the channel in its low word and the report in its high word. The
    // window has to be announced first, because the keep-alives go to it.
    EXPECT_EQ(1, Send(MAKELONG(PLUGIN_CHANNEL, PLUGINREPORT_WINDOW), &handle, 4));
    Drain();
    EXPECT_EQ(installer, callback.window);
    EXPECT_GE(g_keepAlives, 1);  // at once, then every 100 ms
    EXPECT_TRUE(proxy->IsChannelRunning());
    Send(MAKELONG(PLUGIN_CHANNEL, PLUGINREPORT_BEGIN), &percent, 4);
    Send(MAKELONG(PLUGIN_CHANNEL, PLUGINREPORT_PROGRESS), &percent, 4);
    // The value sent is again 40, yet the result is 4: the code follows from the kind of report
    // and not from its value. Progress of this channel, in contrast, is passed on unscaled as
    // "progress 40".
    Send(MAKELONG(PLUGIN_CHANNEL, PLUGINREPORT_OTHER), &percent, 4);
    Drain();
    EXPECT_EQ((std::vector<std::string>{"window", "begin", "progress 40", "result 4"}), callback.calls);

    // No messages are pumped from here to the last comparison of the counter, so a running timer
    // cannot add to it. The direct call accounts for exactly one keep-alive, and after the stop
    // the same call adds none.
    const int before = g_keepAlives;
    proxy->OnTimer(CPkgInstallProxy::kChannelTimer);
    EXPECT_EQ(before + 1, g_keepAlives);
    proxy->StopInstallerChannel();
    EXPECT_FALSE(proxy->IsChannelRunning());
    proxy->OnTimer(CPkgInstallProxy::kChannelTimer);
    EXPECT_EQ(before + 1, g_keepAlives);

    // A channel whose window is gone ends by itself.
    Send(MAKELONG(PLUGIN_CHANNEL, PLUGINREPORT_WINDOW), &handle, 4);
    Drain();
    EXPECT_TRUE(proxy->IsChannelRunning());
    DestroyWindow(installer);
    proxy->OnTimer(CPkgInstallProxy::kChannelTimer);
    EXPECT_FALSE(proxy->IsChannelRunning());
}

// Each channel hears only its own program, and only in the order of its protocol.
TEST_F(InstallerProxyTest, ReportsOutOfTheirChannelOrOrderAreNotTaken)
{
    HWND installer = MakeWindow();
    const DWORD zero = 0, handle = DWORD(reinterpret_cast<UINT_PTR>(installer));
    const DWORD elsewhere = DWORD(reinterpret_cast<UINT_PTR>(GetDesktopWindow()));  // another process's window
    const ULONG_PTR window = MAKELONG(PLUGIN_CHANNEL, PLUGINREPORT_WINDOW), begin = MAKELONG(PLUGIN_CHANNEL, PLUGINREPORT_BEGIN),
                    progress = MAKELONG(PLUGIN_CHANNEL, PLUGINREPORT_PROGRESS), done = MAKELONG(PLUGIN_CHANNEL, PLUGINREPORT_DONE);
    struct Step
    {
        ULONG_PTR kind;
        // Null sends a record without data; otherwise the 4 bytes pointed to are sent.
        const DWORD* value;
        LRESULT answer;
    };
    struct
    {
        const char* name;
        // The one channel the test process is admitted for in this case; reports belonging to the
        // other channel have to be answered 0.
        int channel;
        std::vector<Step> steps;
        std::vector<std::string> calls;
    } cases[] = {
        {"a setup result before the setup's begin", SENDER_SETUP,
         {{SETUPREPORT_DONE, nullptr, 0}, {SETUPREPORT_PROGRESS, &zero, 1}, {SETUPREPORT_DONE, nullptr, 1}},
         {"begin", "result 0"}},
        {"setup reports from the plug-in installer", SENDER_PLUGIN_INSTALLER,
         {{SETUPREPORT_PROGRESS, &zero, 0}, {SETUPREPORT_DONE, nullptr, 0}}, {}},
        {"installer reports from a setup program", SENDER_SETUP, {{window, &handle, 0}}, {}},
        {"an installer announcing another process's window", SENDER_PLUGIN_INSTALLER,
         {{window, &elsewhere, 0}, {begin, &zero, 0}}, {}},
        {"an installer's begin, progress or result before its window", SENDER_PLUGIN_INSTALLER,
         {{begin, &zero, 0}, {progress, &zero, 0}, {done, &zero, 0}}, {}},
        {"an installer's results before their begin", SENDER_PLUGIN_INSTALLER,
         {{window, &handle, 1}, {done, &zero, 0}, {progress, &zero, 0}, {begin, &zero, 1}, {done, &zero, 1},
          {done, &zero, 0}},
         {"window", "begin", "result 0"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        callback.calls.clear();
        proxy->ClearSenderProcesses();
        // Forgets a window announced in an earlier case, which would otherwise let a begin without
        // its own window announcement be taken.
        proxy->StopInstallerChannel();
        proxy->AllowSenderProcess(GetCurrentProcessId(), c.channel);
        // The watch runs in the installer cases too. Without it a setup report would be answered 1
        // as one that nobody waits for, and the refusal of a wrong sender would not show.
        proxy->StartWatch(L"C:\\nowhere\\setup.exe");
        for (const Step& step : c.steps)
            EXPECT_EQ(step.answer, Send(step.kind, step.value, step.value ? 4 : 0)) << step.kind;
        Drain();
        EXPECT_EQ(c.calls, callback.calls);
    }
    DestroyWindow(installer);
}

// The proxy's own messages, posted from outside (here a second thread, which posts as any process
// can), carry nothing: no report, no result, no transfer end, and the watched setup goes on.
TEST_F(InstallerProxyTest, PostedInternalMessagesAndSenderlessReportsAreNotTaken)
{
    TestFolder logs;
    JvLog::SetLogDirectory(logs.Path().c_str());
    proxy->AllowSenderProcess(GetCurrentProcessId(), SENDER_SETUP);
    proxy->AllowSenderProcess(GetCurrentProcessId(), SENDER_PLUGIN_INSTALLER);
    proxy->StartWatch(L"C:\\nowhere\\setup.exe");
    const HWND target = proxy->GetSafeHwnd();
    std::thread forger([target] {
        PostMessageW(target, WM_INSTALLER_REPORT, SETUPREPORT_PROGRESS, 0);
        PostMessageW(target, WM_INSTALLER_REPORT, SETUPREPORT_DONE, 0);
        PostMessageW(target, WM_INSTALLER_REPORT, MAKELONG(PLUGIN_CHANNEL, PLUGINREPORT_DONE), 0);
        // A transfer message carries its generation above the low eight bits. Trying 0 to 63 gives
        // a small number that happens to be current the chance to match, and even then no transfer
        // end may be reported.
        for (WPARAM generation = 0; generation < 64; ++generation)
            PostMessageW(target, WM_TRANSFER_ENDED, generation << 8, 0);
    });
    // All forged messages are in the queue before the pump starts, so Drain is sure to meet them.
    forger.join();
    EXPECT_EQ(0, SendFrom(nullptr, SETUPREPORT_DONE, nullptr, 0));
    Drain();
    EXPECT_TRUE(callback.calls.empty()) << testing::PrintToString(callback.calls);
    EXPECT_TRUE(proxy->IsWatching());
    const std::wstring log = ReadUtf8File(W(CString(JvLog::GetLogFilePath().GetString())));
    EXPECT_NE(std::wstring::npos, log.find(L"report 2 without a sender window ignored"));
    JvLog::SetLogDirectory(nullptr);

    // What the proxy queued itself still arrives.
    EXPECT_TRUE(proxy->PostTransferEnd(&callback, 1, 7));
    const DWORD zero = 0;
    EXPECT_EQ(1, Send(SETUPREPORT_PROGRESS, &zero, 4));
    Drain();
    EXPECT_EQ((std::vector<std::string>{"transfer 1 7", "begin"}), callback.calls);
}

}  // namespace
