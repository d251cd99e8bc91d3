// The out-of-process browser element in a window built from markup, with its host in a process of its
// own: the stand-in FakeVelkin.exe, which records every named call it gets, shows the exact start and
// stop sequences and lets the tests send page keys, script errors and new-window requests; the real
// Velkin.exe shows the same start and stop with the browser control. Every host these tests start is
// checked out of the process list.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "ControlsTestSupport.h"
#include "FakeVelkinProtocol.h"
#include "FakeVelkinSupport.h"
#include "ProcessList.h"
#include "ProcessWatchdog.h"
#include "TestDispatchObject.h"
#include "atl/ComBSTR.h"
#include "fq/FqEventIds.h"
#include "mirrane/JvLog.h"
#include "velkin/VelkinProtocol.h"
#include "web/CFqCoOPIE.h"
#include "web/FqBrowserRules.h"
#include "web/opcall/CFqVelkinLauncher.h"

namespace {

// Compares whole lines, so a call with the right name but other arguments does not count.
bool Has(const std::vector<std::wstring> &lines, const std::wstring &line)
{
    for (const std::wstring &l : lines)
        if (l == line)
            return true;
    return false;
}

// Packs one number for "SendPageMessage", which takes message, wParam and lParam in this form. The
// value owns nothing, so nobody has to clear it.
VARIANT Uint(UINT v)
{
    VARIANT a;
    a.vt = VT_UINT;
    a.uintVal = v;
    return a;
}

// A null frame or a failed query reads as not hidden, so a true result also shows that the view
// exists and answered.
bool Hidden(IFqFrame *frame)
{
    BOOL hidden = FALSE;
    return frame && SUCCEEDED(frame->get_hidden(&hidden)) && hidden;
}

// Collects what one element fires, in order of arrival. An id is stored for each event but a URL
// only for those that carry one, so positions in the two lists do not correspond.
class EventLog : public TestStackDispatch<IFqEventListener, &IID_IFqEventListener> {
public:
    STDMETHOD(OnEvent)(int eventId, IFqEventSupporter *, IJvData *args) override
    {
        ids.push_back(eventId);
        LPCWSTR url = nullptr;
        int length = 0;
        // Events may come without arguments or without a "URL" entry; these leave only their id.
        if (args && SUCCEEDED(args->GetStringRef(L"URL", &url, &length)) && url)
            urls.emplace_back(url, length);
        return S_OK;
    }
    int Count(int id) const
    {
        int n = 0;
        // The comparison adds 1 for a match and 0 otherwise.
        for (int i : ids)
            n += i == id;
        return n;
    }
    std::vector<int> ids;
    std::vector<std::wstring> urls;
};

// The host program's object, counting what the element passes on to it.
class RecordingHost : public IIEHost {
public:
    // The counters are public so that a test can compare them directly after each step.
    int documents = 0, mouseDowns = 0, refreshes = 0;
    STDMETHODIMP QueryInterface(REFIID riid, void **out) override
    {
        // The pointer goes out without a count being raised, because this object's lifetime does
        // not depend on references.
        if (!out)
            return E_POINTER;
        *out = (riid == IID_IUnknown || riid == IID_IActiveXHost || riid == IID_IIEHost) ? this : nullptr;
        return *out ? S_OK : E_NOINTERFACE;
    }
    // Fixed counts: the object lives on the test's stack and never deletes itself. Whoever hands
    // it to an element must take it back with SetIEHost(nullptr) before it goes out of scope.
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS *, VARIANT *, EXCEPINFO *, UINT *) override
    {
        return S_OK;
    }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR *, UINT, LCID, DISPID *) override { return DISP_E_UNKNOWNNAME; }
    // The comma raises the counter first and then returns S_OK.
    STDMETHODIMP OnDocumentComplete() override { return ++documents, S_OK; }
    STDMETHODIMP ShowContextMenu(DWORD, POINT *, IUnknown *, IDispatch *) override { return S_OK; }
    STDMETHODIMP OnBrowserMouseDown() override { return ++mouseDowns, S_OK; }
    STDMETHODIMP ShowMessage() override { return S_OK; }
    STDMETHODIMP OnRefresh() override { return ++refreshes, S_OK; }
    STDMETHODIMP GetDropTarget(IDropTarget *, IDropTarget **) override { return S_OK; }
    STDMETHODIMP OnScriptError() override { return S_OK; }
};

// Whether the file holds the text (ASCII, as the log writes it in UTF-8).
// Whether the file holds the text after its first from bytes.
bool FileHolds(const std::wstring &path, const char *text, size_t from = 0)
{
    // Sharing for writing lets the file be read even while a writer still has it open.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    std::string all(GetFileSize(file, nullptr), '\0');
    DWORD got = 0;
    ReadFile(file, &all[0], DWORD(all.size()), &got, nullptr);
    CloseHandle(file);
    // The search starts at the byte offset, so text written before it is ignored; an offset past
    // the end finds nothing.
    return all.find(text, from) != std::string::npos;
}

// The addresses that would have gone to the default browser. It is a global because the opener is
// a plain function pointer, which cannot carry a test object along.
std::vector<std::wstring> g_opened;
BOOL RecordOpen(LPCWSTR url)
{
    // A null address is kept as an empty entry, so the call still shows up in the list. TRUE tells
    // the caller that the address was opened.
    g_opened.push_back(url ? url : L"");
    return TRUE;
}

// The browser control's class id in the spelling that the recorded CreateObj and GetObject lines
// use.
const wchar_t kBrowserClass[] = L"{8856F961-340A-11D0-A96B-00C04FD705A2}";

class OPIEElement : public MarkupWindowFixture {
protected:
    void SetUp() override
    {
        // Hosts are recognised by names that the whole session shares, so one left from an earlier
        // test could be taken for this test's own and spoil the process counts.
        ASSERT_TRUE(PumpMessagesUntil(NoHostRuns, 10000)) << "a host of an earlier test still runs";
        CFqVelkinLauncher::SetProgram(BinFolder() + FAKE_VELKIN_PROGRAM_FILE);
        // Keeps the host alive after the elements went, so the stop sequence can be read back.
        m_keepHost = CreateMutexW(nullptr, FALSE, VELKIN_CLIENT_ALIVE_MUTEX);
        g_opened.clear();
        // From here on an address meant for the default browser lands in g_opened, and no real
        // browser opens during the tests.
        FqBrowserRules::SetUrlOpener(&RecordOpen);
    }
    void TearDown() override
    {
        // The order matters. The elements go first, while the fixture's mutex still keeps the host
        // running; then the fixture's handle is closed, and only after that can the mutex check
        // and the wait for the host's end tell anything.
        CloseWindow();
        if (m_keepHost)
            CloseHandle(m_keepHost);
        m_keepHost = nullptr;
        // A named mutex exists as long as one handle to it is open. With the fixture's own handle
        // closed, a mutex that is still present means an element kept its handle.
        EXPECT_EQ(kVelkinMutexAbsent, VelkinMutexExists(VELKIN_CLIENT_ALIVE_MUTEX)) << "an element stays alive";
        // The stranger was not started by the launcher, so the wait below does not cover it and it
        // is ended by force.
        m_stranger.Stop();
        // Zero means that the launcher has started nothing, and the wait then succeeds at once.
        const DWORD started = CFqVelkinLauncher::StartedProcessId();
        EXPECT_TRUE(PumpMessagesUntil([&] { return !started || !ProcessListed(started); }, 10000))
            << "the host stays after its last client: an orphan";
        CFqVelkinLauncher::SetProgram(L"");
        // The program, the expected peer and the URL opener outlive the fixture, so they are put
        // back for the next test.
        UtilOPCall::ExpectPeer(VELKIN_CLIENT_ID, nullptr, 0);
        FqBrowserRules::SetUrlOpener(nullptr);
    }

    // A window holding the elements (name, attributes) side by side, 400 x 300 each from (10, 20).
    void OpenElements(const std::vector<std::string> &attributes)
    {
        // Element i starts at 10 + i * 410: the first covers 10 to 410 and the second 420 to 820,
        // with a gap of 10. Two fit into the window's width of 900; a third would reach 1230.
        std::string children;
        for (size_t i = 0; i < attributes.size(); ++i) {
            const int left = 10 + int(i) * 410;
            children += "<OPIE name='web" + std::to_string(i) + "' rect='" + std::to_string(left) + ",20," +
                        std::to_string(left + 400) + ",320' " + attributes[i] + "/>";
        }
        const std::string markup = "<Win name='main' rect='0,0,900,400'><children>" + children + "</children></Win>";
        Open(markup.c_str(), 900, 400);
        // Elements are looked up by the names given above, web0, web1 and so on, which makes the
        // index in the attribute list the index in both member lists.
        for (size_t i = 0; i < attributes.size(); ++i) {
            atl::CComPtr<IFqOPIE> element = Find<IFqOPIE>((L"web" + std::to_wstring(i)).c_str());
            ASSERT_TRUE(element);
            m_elements.push_back(element);
            m_events.emplace_back(new EventLog());
            atl::CComPtr<IFqEventSupporter> events;
            events.QueryFrom(element);
            ASSERT_TRUE(events);
            // Listening starts only after Open has returned, so an event fired while the window is
            // being built is not in the log.
            events->AddAllEventListener(m_events.back().get());
        }
    }
    // The cast relies on the markup's OPIE tag creating a CFqCoOPIE. The reference is good only
    // while the element lives, so a test must not use it after CloseWindow.
    CFqOPIE &Impl(size_t i = 0) { return static_cast<CFqCoOPIE *>(m_elements[i].p)->GetImpl(); }
    EventLog &Events(size_t i = 0) { return *m_events[i]; }
    // Being connected is not enough: the element also has to have left its loading state, in which
    // the browser window stays hidden.
    bool Shown(size_t i = 0) { return Impl(i).Connected() && !Impl(i).Loading(); }
    // A failed navigation stays in the loading state, so the second wait accepts the error as an
    // end too. A failed ASSERT leaves only this function, which is why callers wrap it in
    // ASSERT_NO_FATAL_FAILURE.
    void WaitShown(size_t i = 0)
    {
        ASSERT_TRUE(PumpMessagesUntil([&] { return Impl(i).Connected(); }, 15000)) << "never connected";
        ASSERT_TRUE(PumpMessagesUntil([&] { return Shown(i) || Impl(i).NavigationError(); }, 15000));
    }
    // Lets go of the window and every reference to the elements: their stop sequences run.
    void CloseWindow()
    {
        // The logs are registered by address, so they are taken off the elements before they are
        // destroyed; an event fired during the stop sequence would otherwise reach a dead log.
        // When TearDown calls this again after a test did, both lists are empty and the loop does
        // nothing.
        for (size_t i = 0; i < m_elements.size(); ++i)
            StopListening(i);
        m_events.clear();
        m_elements.clear();
        MarkupWindowFixture::TearDown();
    }
    // Needs both entries of index i still in place, so it comes before anything is removed from
    // the lists.
    void StopListening(size_t i)
    {
        atl::CComPtr<IFqEventSupporter> events;
        events.QueryFrom(m_elements[i]);
        if (events)
            events->DelAllEventListener(m_events[i].get());
    }
    std::wstring WindowText() { return std::to_wstring(LONG(reinterpret_cast<INT_PTR>(m_hwnd))); }
    // The stand-in started by the test itself: a stranger to the launcher. Ready unless only its instance
    // mutex is asked for.
    void StartStranger(const wchar_t *args = L"")
    {
        // Any argument switches the wait below to the instance mutex, since a stranger started
        // that way is not expected to report itself ready.
        ASSERT_TRUE(m_stranger.Start(BinFolder() + FAKE_VELKIN_PROGRAM_FILE, args));
        LPCWSTR name = *args ? VELKIN_HOST_INSTANCE_MUTEX : VELKIN_HOST_READY_MUTEX;
        ASSERT_TRUE(PumpMessagesUntil([&] { return VelkinMutexExists(name) == kVelkinMutexPresent; }, 10000));
    }

    std::vector<atl::CComPtr<IFqOPIE>> m_elements;
    // Held by pointer so that a log keeps its address when the vector grows; the elements are
    // given that address.
    std::vector<std::unique_ptr<EventLog>> m_events;
    // A client's handle held by the fixture itself. The host counts as in use while it is open,
    // even with no element left.
    HANDLE m_keepHost = nullptr;
    CTestProcess m_stranger;
};

// Pins down the whole life of one element: the state right after attaching, each call up to the
// shown page, the events fired, and the calls made on the way out.
TEST_F(OPIEElement, StartsTheHostConnectsAndNavigatesThenStopsInOrder)
{
    ASSERT_NO_FATAL_FAILURE(OpenElements({"url='http://fake.test/page'"}));
    CFqOPIE &e = Impl();
    // Attached: the mutex held, the host started, the 100 ms poll running, the URL kept for later.
    EXPECT_TRUE(e.ClientAliveHandle());
    EXPECT_NE(0u, CFqVelkinLauncher::StartedProcessId());
    EXPECT_TRUE(ProcessListed(CFqVelkinLauncher::StartedProcessId()));
    EXPECT_EQ(1, ProcessesNamed(FAKE_VELKIN_PROGRAM_FILE));
    EXPECT_FALSE(e.Connected());
    EXPECT_TRUE(e.Polling());
    EXPECT_FALSE(Hidden(e.Views().LoadingGif())) << "the loading view is up from the first navigation";
    ASSERT_NO_FATAL_FAILURE(WaitShown());
    EXPECT_FALSE(e.Polling());
    EXPECT_FALSE(e.NavigationError());

    // Taking the record also empties it, so the take after CloseWindow holds nothing but the stop
    // sequence.
    const std::vector<std::wstring> start = TakeRecord();
    const std::vector<std::wstring> expected = {
        L"factory.CreateObject(container)",
        L"container.CreateObj(" + WindowText() + L",0,0,0,0," + kBrowserClass + L")",
        L"container.Active()",
        L"container.GetObject(" + std::wstring(kBrowserClass) + L",0)",
        L"browser.SetWebBrowserEvents(id)",
        L"container.SetHost(id)",
        L"browser.Navigate2(http://fake.test/page,-,-,-,-)",
        // The page's events: its window placed over the element, the start cookie, the page window's
        // messages asked for.
        L"container.Resize(10,20,410,320)",
        L"browser.get_Document(0)",
    };
    // The nine lines above are compared exactly and two more follow, so at least 11 are needed
    // before indexes 9 and 10 may be read.
    ASSERT_GE(start.size(), expected.size() + 2) << Narrow(start);
    EXPECT_EQ(expected, std::vector<std::wstring>(start.begin(), start.begin() + expected.size())) << Narrow(start);
    // Position 0 means that the line begins with this text. The cookie's value is left out of the
    // comparison.
    EXPECT_EQ(0u, start[expected.size()].find(L"document.put_cookie(X-OSKARN-GZ2=")) << Narrow(start);
    EXPECT_EQ(L"container.SubClassIEWnd(id)", start[expected.size() + 1]);
    // Exactly 11 lines: an additional call during the start fails the test just as a missing one
    // does.
    EXPECT_EQ(expected.size() + 2, start.size()) << Narrow(start);
    // The full list is compared, so the order counts and an extra or repeated event fails.
    EXPECT_EQ((std::vector<int>{FQEVT_IE_BEFORENAVIGATE, FQEVT_IE_NAVIGATECOMPLETE, FQEVT_IE_DOCUMENTCOMPLETE}),
              Events().ids);
    atl::CComBSTR url;
    EXPECT_EQ(S_OK, m_elements[0]->get_url(&url));
    EXPECT_EQ(std::wstring(L"http://fake.test/page"), std::wstring(url));
    // The browser's window, a window of the host's, sits in the element's window over the element.
    HWND control = e.ControlWindow();
    ASSERT_TRUE(IsWindow(control));
    EXPECT_EQ(m_hwnd, GetParent(control));
    EXPECT_TRUE(IsWindowVisible(control));
    EXPECT_TRUE(Hidden(e.Views().LoadingGif()));
    DWORD owner = 0;
    // The window's owner is the proof that the browser runs outside this process, although its
    // parent window belongs to the test.
    GetWindowThreadProcessId(control, &owner);
    EXPECT_EQ(CFqVelkinLauncher::StartedProcessId(), owner);

    CloseWindow();
    const std::vector<std::wstring> stop = TakeRecord();
    // Events are unhooked before the browser is stopped and told to quit, so the teardown raises
    // none in the element. The container is closed before the three remote objects are released.
    EXPECT_EQ((std::vector<std::wstring>{L"container.UnsubclassWindow()", L"browser.SetWebBrowserEvents(0)",
                                         L"browser.Stop()", L"browser.Quit()", L"container.Close()",
                                         L"container.Release()", L"browser.Release()", L"document.Release()"}),
              stop)
        << Narrow(stop);
    EXPECT_FALSE(IsWindow(control));
}

// Separates a slow host from a dead one: a call must wait as long as the process exists and must
// fail soon after it ends.
TEST_F(OPIEElement, ANavigationTheHostNeverAnswersWaitsForItAndFailsAtOnceWhenTheHostIsGone)
{
    ASSERT_NO_FATAL_FAILURE(OpenElements({"url='http://fake.test/page'"}));
    ASSERT_NO_FATAL_FAILURE(WaitShown());
    ASSERT_EQ(S_OK, CallStandIn(L"HangOnNavigate", {}));
    // Opened while the host is alive, with the rights to end it and to wait for its end. The open
    // handle also keeps the process id from being reused during the test.
    HANDLE host = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE,
                              CFqVelkinLauncher::StartedProcessId());
    ASSERT_TRUE(host);
    const std::wstring log = JvLog::GetLogFilePath().GetString();
    JvLog::Close();
    // The log's present size marks where this test's lines begin, so the same messages from
    // earlier runs do not count. Without a log file the size stays 0 and the whole file is
    // searched.
    WIN32_FILE_ATTRIBUTE_DATA before = {};
    GetFileAttributesExW(log.c_str(), GetFileExInfoStandard, &before);
    {
        // A host busy in its handler is waited for, well past the 10 s a dead channel is given; once its
        // process is gone the call fails with it.
        CProcessWatchdog dog(host, 14000);
        const DWORD start = GetTickCount();
        const HRESULT hr = m_elements[0]->put_url(atl::CComBSTR(L"http://fake.test/next"));
        // Unsigned subtraction gives the right span even if the tick counter wraps to zero in
        // between.
        const DWORD took = GetTickCount() - start;
        dog.Disarm();
        EXPECT_TRUE(dog.Fired()) << "the call gave up on a host that was still there";
        EXPECT_EQ(JV_E_OPCALL_DISCONNECTED, hr);
        // The call must last until the host is ended at 14000 ms; 500 ms below that allows for
        // coarse timers, and 5000 ms above it for noticing the loss.
        EXPECT_GE(took, 13500u);
        EXPECT_LT(took, 14000u + 5000u);
    }
    JvLog::Close();
    EXPECT_TRUE(FileHolds(log, "connection to client 1000 closed: the peer is gone", before.nFileSizeLow));
    EXPECT_TRUE(FileHolds(log, "Velkin did not take the navigation to http://fake.test/next", before.nFileSizeLow));
    // The host program is not held up again: the element's next calls fail at once.
    const DWORD start = GetTickCount();
    EXPECT_TRUE(FAILED(m_elements[0]->put_url(atl::CComBSTR(L"http://fake.test/again"))));
    EXPECT_LT(GetTickCount() - start, 1000u);
    WaitForSingleObject(host, 5000);
    CloseHandle(host);
}

// Two elements in one window use the same host process but share nothing else, and removing one
// must leave the other working.
TEST_F(OPIEElement, TwoElementsShareOneHostEachWithItsOwnContainerAndMutexHandle)
{
    ASSERT_NO_FATAL_FAILURE(OpenElements({"url='http://fake.test/a'", "url='http://fake.test/b'"}));
    ASSERT_NO_FATAL_FAILURE(WaitShown(0));
    ASSERT_NO_FATAL_FAILURE(WaitShown(1));
    EXPECT_EQ(1, ProcessesNamed(FAKE_VELKIN_PROGRAM_FILE));
    ASSERT_TRUE(Impl(0).ClientAliveHandle() && Impl(1).ClientAliveHandle());
    // Both handles refer to the same named mutex, but each element opens its own, so one can close
    // its handle without ending the other's claim on the host.
    EXPECT_NE(Impl(0).ClientAliveHandle(), Impl(1).ClientAliveHandle());
    EXPECT_NE(Impl(0).ControlWindow(), Impl(1).ControlWindow());
    const std::vector<std::wstring> record = TakeRecord();
    int containers = 0;
    for (const std::wstring &line : record)
        containers += line == L"factory.CreateObject(container)";
    EXPECT_EQ(2, containers) << Narrow(record);
    EXPECT_TRUE(Has(record, L"browser.Navigate2(http://fake.test/a,-,-,-,-)"));
    EXPECT_TRUE(Has(record, L"browser.Navigate2(http://fake.test/b,-,-,-,-)"));
    // One element going stops only its own browser.
    HWND other = Impl(1).ControlWindow();
    // The log is detached and dropped first, then the element leaves its list as well. That keeps
    // the two lists in step, and CloseWindow later handles only the first element.
    StopListening(1);
    m_events.pop_back();
    atl::CComPtr<IFqOPIE> second = m_elements.back();
    m_elements.pop_back();
    // Detach takes the element out of its window, and the Release after it gives up the test's own
    // reference.
    atl::CComQIPtr<IFqElement>(second)->Detach();
    second.Release();
    // Checked without pumping messages: the remote window has to be gone by the time the element
    // is released.
    EXPECT_FALSE(IsWindow(other));
    EXPECT_TRUE(IsWindow(Impl(0).ControlWindow()));
    EXPECT_EQ(1, ProcessesNamed(FAKE_VELKIN_PROGRAM_FILE));
}

// A failed page swaps the loading view for the error views, and a click on the retry link has to
// swap them back and load the stored URL again.
TEST_F(OPIEElement, AFailingFirstURLShowsTheErrorViewAndTheRetryLinkNavigatesAgain)
{
    ASSERT_NO_FATAL_FAILURE(OpenElements({"url='http://fake.test/fail' errorText='No page'"}));
    CFqOPIE &e = Impl();
    ASSERT_NO_FATAL_FAILURE(WaitShown());
    // The document-complete event is expected after a failed navigation too, so the error state is
    // checked once the load has run to its end.
    ASSERT_TRUE(PumpMessagesUntil([&] { return Events().Count(FQEVT_IE_DOCUMENTCOMPLETE) > 0; }, 10000));
    EXPECT_TRUE(e.NavigationError());
    EXPECT_TRUE(e.Loading()) << "the browser window stays hidden";
    EXPECT_FALSE(Hidden(e.Views().ErrorText()));
    EXPECT_FALSE(Hidden(e.Views().RetryLink()));
    EXPECT_FALSE(Hidden(e.Views().ErrorImage())) << "400 pixels wide: the image shows";
    EXPECT_TRUE(Hidden(e.Views().LoadingGif()));
    EXPECT_FALSE(IsWindowVisible(e.ControlWindow()));
    EXPECT_EQ(1, Events().Count(FQEVT_IE_NAVIGATEERROR));
    // This take also clears the first load's calls, so the first line of the next take belongs to
    // the retry.
    std::vector<std::wstring> record = TakeRecord();
    EXPECT_FALSE(Has(record, L"container.SubClassIEWnd(id)")) << "no page window is asked for";

    // The retry link: the stored URL again, the loading view back up.
    atl::CComPtr<IJvData> bag;
    Util::Data::CreateJvData(&bag);
    // Imitates a click on the link without a mouse: the event carries the clicked label, here
    // "refresh", to the element's handler.
    bag->PutString(L"strLabel", L"refresh");
    atl::CComPtr<IFqEventSupporter> link;
    link.QueryFrom(e.Views().RetryLink());
    ASSERT_TRUE(link);
    link->FireEvent(CFqBrowserViews::kLinkClicked, bag);
    EXPECT_FALSE(Hidden(e.Views().LoadingGif()));
    EXPECT_TRUE(Hidden(e.Views().ErrorText()));
    // The count goes from 1 to 2 only if the retry really went out to the host and failed there
    // again.
    ASSERT_TRUE(PumpMessagesUntil([&] { return Events().Count(FQEVT_IE_NAVIGATEERROR) == 2; }, 10000));
    record = TakeRecord();
    ASSERT_FALSE(record.empty());
    EXPECT_EQ(L"browser.Navigate2(http://fake.test/fail,-,-,-,-)", record[0]) << Narrow(record);
}

// Sends window messages the way the page's window would and checks three things for each: the call
// the host gets, the handled flag it is given back, and whether the Escape event fired.
TEST_F(OPIEElement, PageKeysActOnlyOnKeyDownAndReachTheBrowserOtherwise)
{
    ASSERT_NO_FATAL_FAILURE(OpenElements({"url='http://fake.test/page'"}));
    ASSERT_NO_FATAL_FAILURE(WaitShown());
    TakeRecord();
    const struct {
        const char *what;
        UINT message;
        // F5's key code and the character 't' are both 116. The same number must reload the page
        // as a key press (message 256) and pass through to the browser as a key release (257) or a
        // typed character (258), so the element has to look at the message as well as the number.
        UINT key;
        const wchar_t *call; // what the host then gets; null: nothing
        // The number expected after "handled " in the record.
        int handled;
        // How many Escape events the message adds: 1 for the key going down, 0 for the character
        // message that carries the same code 27.
        int escapes;
    } cases[] = {
        {"F5 down reloads the stored URL", WM_KEYDOWN, VK_F5, L"browser.Navigate2(http://fake.test/page,-,-,-,-)", 1, 0},
        {"F5 up goes to the browser", WM_KEYUP, VK_F5, L"browser.TranslateAccelerator(257,116,0)", 0, 0},
        {"typing 't' goes to the browser", WM_CHAR, 't', L"browser.TranslateAccelerator(258,116,0)", 0, 0},
        {"a key the browser takes", WM_KEYDOWN, 'A', L"browser.TranslateAccelerator(256,65,0)", 1, 0},
        {"Escape down", WM_KEYDOWN, VK_ESCAPE, L"browser.TranslateAccelerator(256,27,0)", 0, 1},
        {"Escape's character", WM_CHAR, VK_ESCAPE, L"browser.TranslateAccelerator(258,27,0)", 0, 0},
        {"a button press tells nobody without a host", WM_LBUTTONDOWN, 0, nullptr, 0, 0},
        {"another message", WM_MOUSEWHEEL, 0, nullptr, -1, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The log runs on through all cases, so only the difference to this count belongs to the
        // current one.
        const int escapes = Events().Count(FQEVT_IE_ESCAPE);
        ASSERT_EQ(S_OK, CallStandIn(L"SendPageMessage", {Uint(c.message), Uint(c.key), Uint(0)}));
        // What the message made the element call, then the handled flag it wrote back. A reload's page
        // events (the page placed, its cookie, its window asked for) may come before the flag, as the host
        // serves its posted work while it waits, or after it, before the record is taken.
        const std::vector<std::wstring> record = TakeRecord();
        std::vector<std::wstring> before;
        // Ends up as the index of the first "handled " line; the lines ahead of it are the calls
        // made while the message was being handled.
        size_t flag = 0;
        for (; flag < record.size() && record[flag].compare(0, 8, L"handled ") != 0; ++flag) {
            const std::wstring &line = record[flag];
            // Page events are skipped only once the expected call stands first, so a Resize ahead
            // of it still fails the case. For F5 down, Navigate2, Resize, put_cookie and "handled
            // 1" leave just Navigate2 in the list.
            const bool pageEvent = !before.empty() && c.call && before[0] == c.call &&
                                   (line.compare(0, 17, L"container.Resize(") == 0 ||
                                    line.compare(0, 20, L"document.put_cookie(") == 0 ||
                                    line == L"container.SubClassIEWnd(id)");
            if (!pageEvent)
                before.push_back(line);
        }
        // Without a flag line the index equals the size, and the lines below would read past the
        // end.
        ASSERT_LT(flag, record.size()) << Narrow(record);
        EXPECT_EQ(L"handled " + std::to_wstring(c.handled), record[flag]) << Narrow(record);
        EXPECT_EQ(c.call ? std::vector<std::wstring>{c.call} : std::vector<std::wstring>{}, before) << Narrow(record);
        EXPECT_EQ(c.escapes, Events().Count(FQEVT_IE_ESCAPE) - escapes);
        // Only a reload leaves anything to wait for. Its late page events are then thrown away
        // with the take, so the next case starts from an empty record.
        PumpMessagesUntil([&] { return Shown(); }, 5000);
        TakeRecord();
    }
}

// Checks two separate decisions: whether the page's own new window is cancelled, and whether the
// address goes on to the default browser.
TEST_F(OPIEElement, NewWindowsOpenOnlyWebAddressesInTheDefaultBrowserWhileTheSwitchIsOn)
{
    ASSERT_NO_FATAL_FAILURE(OpenElements({"url='http://fake.test/page'"}));
    ASSERT_NO_FATAL_FAILURE(WaitShown());
    const struct {
        const char *what;
        bool defaultBrowser;
        const wchar_t *url;
        // With the switch on, every address in the table is cancelled, including the file and ftp
        // ones that are then opened nowhere. With it off, the window goes ahead and nothing is
        // passed on.
        bool cancelled;
        bool opened;
    } cases[] = {
        {"a web page", true, L"http://fake.test/new", true, true},
        {"a secure one", true, L"HTTPS://fake.test/new", true, true},
        {"a local file", true, L"file:///C:/windows/notepad.exe", true, false},
        {"another scheme", true, L"ftp://fake.test/x", true, false},
        {"switch off: the window goes ahead", false, L"http://fake.test/new", false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The switch through the element's own dispatch, as a page's window.external sets it.
        DISPID id = 0;
        LPOLESTR name = const_cast<LPOLESTR>(L"enableDefaultExplorer");
        ASSERT_EQ(S_OK, m_elements[0]->GetIDsOfNames(IID_NULL, &name, 1, 0, &id));
        EXPECT_EQ(-44344, id);
        VARIANT on;
        on.vt = VT_BOOL;
        on.boolVal = c.defaultBrowser ? VARIANT_TRUE : VARIANT_FALSE;
        DISPPARAMS params = {&on, nullptr, 1, 0};
        m_elements[0]->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYPUT, &params, nullptr, nullptr, nullptr);
        // Both lists are emptied for each case so that they can be compared whole, which also
        // catches an address reported twice.
        g_opened.clear();
        Events().urls.clear();
        VARIANT url;
        url.vt = VT_BSTR;
        url.bstrVal = SysAllocString(c.url);
        EXPECT_EQ(S_OK, CallStandIn(L"SendNewWindow", {url}));
        // The string stays the test's own; it is freed only after the call that carried it has
        // returned.
        SysFreeString(url.bstrVal);
        const std::vector<std::wstring> record = TakeRecord();
        EXPECT_TRUE(Has(record, c.cancelled ? L"cancel 1" : L"cancel 0")) << Narrow(record);
        EXPECT_EQ(c.opened ? std::vector<std::wstring>{c.url} : std::vector<std::wstring>{}, g_opened);
        EXPECT_EQ(std::vector<std::wstring>{c.url}, Events().urls) << "1089 fires with the URL in every case";
    }
}

// Follows the browser window through the changes that affect it: the warning bar taking space, the
// element moving, and the element being hidden and shown.
TEST_F(OPIEElement, ScriptErrorsShowTheBarAndTheBrowserFollowsTheElementsPlaceAndVisibility)
{
    ASSERT_NO_FATAL_FAILURE(
        OpenElements({"url='http://fake.test/page' closebtnConfig='closebtn' scriptWarningTips='A script failed'"}));
    CFqOPIE &e = Impl();
    ASSERT_NO_FATAL_FAILURE(WaitShown());
    TakeRecord();
    ASSERT_EQ(S_OK, CallStandIn(L"SendScriptError", {}));
    EXPECT_TRUE(e.WarningBar().Visible());
    // The element's bottom edge is 320 and the bar takes 20 from it, so the browser now ends at
    // 300.
    EXPECT_TRUE(Has(TakeRecord(), L"container.Resize(10,20,410,300)")) << "the browser leaves room for the bar";

    RECT moved = {30, 40, 330, 240};
    ASSERT_EQ(S_OK, atl::CComQIPtr<IFqFrame>(m_elements[0])->put_rect(moved));
    PumpMessages();
    const std::vector<std::wstring> record = TakeRecord();
    // Both outcomes are accepted: the full new height down to 240, or 220 if the bar still takes
    // its 20.
    EXPECT_TRUE(Has(record, L"container.Resize(30,40,330,240)") || Has(record, L"container.Resize(30,40,330,220)"))
        << Narrow(record);
    // The element's own rectangle stays the one it was given; the room for the bar comes off the
    // browser window only.
    EXPECT_EQ(30, e.ElementRect().left);
    EXPECT_EQ(240, e.ElementRect().bottom);

    // The browser window goes and comes with the element, and stands for it as its window.
    atl::CComQIPtr<IFqFrame> frame(m_elements[0]);
    HWND control = e.ControlWindow();
    HWND shown = nullptr;
    // Asked for its window, the element answers with the browser's window and not with the one
    // that contains it.
    ASSERT_EQ(S_OK, frame->GetHwnd2(&shown));
    EXPECT_EQ(control, shown);
    ASSERT_EQ(S_OK, frame->put_hidden(TRUE));
    EXPECT_FALSE(IsWindowVisible(control));
    ASSERT_EQ(S_OK, frame->put_hidden(FALSE));
    EXPECT_TRUE(IsWindowVisible(control));
}

// Makes the same kinds of calls before and after the connection: first they must fail cleanly,
// then reach the document with their arguments in the expected form.
TEST_F(OPIEElement, ScriptCallsAndDocumentCommandsNeedTheConnection)
{
    // With no url attribute nothing is navigated until put_url below, so the first half sees an
    // element without a page.
    ASSERT_NO_FATAL_FAILURE(OpenElements({""}));
    IFqOPIE *element = m_elements[0];
    VARIANT result;
    VariantInit(&result);
    atl::CComBSTR f(L"f");
    // A line break and an empty string are the awkward cases for packing several arguments into
    // one text.
    BSTR args[3] = {SysAllocString(L"a\nb"), SysAllocString(L""), SysAllocString(L"c")};
    EXPECT_EQ(E_NOINTERFACE, element->CallJavaScript(f, 3, args, &result)) << "unconnected";
    EXPECT_EQ(E_NOINTERFACE, element->Stop());
    atl::CComBSTR none;
    EXPECT_EQ(E_FAIL, element->get_url(&none)) << "no navigation yet";
    // Starts as a non-null value, so the null seen afterwards must have been written by GetIEWnd.
    HWND page = reinterpret_cast<HWND>(1);
    EXPECT_EQ(S_OK, element->GetIEWnd(&page));
    EXPECT_EQ(nullptr, page);

    ASSERT_EQ(S_OK, element->put_url(atl::CComBSTR(L"http://fake.test/page")));
    ASSERT_NO_FATAL_FAILURE(WaitShown());
    TakeRecord();
    EXPECT_EQ(S_OK, element->CallJavaScript(f, 3, args, &result));
    ASSERT_EQ(VT_BSTR, result.vt);
    EXPECT_EQ(std::wstring(L"script answer"), std::wstring(result.bstrVal));
    VariantClear(&result);
    EXPECT_EQ(S_OK, element->Stop());
    EXPECT_EQ(S_OK, element->GoBack());
    EXPECT_EQ(S_OK, element->Find());
    // Each argument is preceded by its length in eight digits: 3 for the first, 0 for the empty
    // one, 1 for "c". The line break counts as one character, but the record spells it as a
    // backslash and an n, since it is split at real line breaks.
    const std::wstring joined = L"00000003a\\nb0000000000000001c";
    // Stop, GoBack and Find arrive as commands to the document, in the order called: 2138, 2282
    // and 1.
    EXPECT_EQ((std::vector<std::wstring>{L"document.CallJavaScript(f,3," + joined + L",-)",
                                         L"document.ExecCommondTarget({DE4BA900-59CA-11CF-9592-444553540000},2138,2,-,-)",
                                         L"document.ExecCommondTarget({DE4BA900-59CA-11CF-9592-444553540000},2282,2,-,-)",
                                         L"document.ExecCommondTarget({ED016940-BD5B-11CF-BA4E-00C04FD70816},1,0,-,-)"}),
              TakeRecord());
    for (BSTR a : args)
        SysFreeString(a);
}

TEST_F(OPIEElement, TheOuterHostHearsCompletedPagesButtonPressesAndF5)
{
    ASSERT_NO_FATAL_FAILURE(OpenElements({"url='http://fake.test/page'"}));
    RecordingHost host;
    // Set before the page is shown, so that the first completed document is already counted.
    ASSERT_EQ(S_OK, m_elements[0]->SetIEHost(&host));
    ASSERT_NO_FATAL_FAILURE(WaitShown());
    ASSERT_TRUE(PumpMessagesUntil([&] { return Events().Count(FQEVT_IE_DOCUMENTCOMPLETE) == 1; }, 10000));
    EXPECT_EQ(1, host.documents);
    // "about:blank" completing tells the host nothing; its load sets the start cookie again, since the
    // first load's document completed.
    ASSERT_EQ(S_OK, m_elements[0]->Navigate(atl::CComBSTR(L"about:blank"), 1));
    ASSERT_TRUE(PumpMessagesUntil([&] { return Events().Count(FQEVT_IE_DOCUMENTCOMPLETE) == 2; }, 10000));
    EXPECT_EQ(1, host.documents);
    // Nothing has been taken from the record since the start, so it holds the cookies of both
    // loads.
    int cookies = 0;
    for (const std::wstring &line : TakeRecord())
        cookies += line.compare(0, 33, L"document.put_cookie(X-OSKARN-GZ2=") == 0;
    EXPECT_EQ(2, cookies);

    ASSERT_EQ(S_OK, CallStandIn(L"SendPageMessage", {Uint(WM_LBUTTONDOWN), Uint(0), Uint(0)}));
    // Left and right presses both count, which brings the total to 2.
    ASSERT_EQ(S_OK, CallStandIn(L"SendPageMessage", {Uint(WM_RBUTTONDOWN), Uint(0), Uint(0)}));
    EXPECT_EQ(2, host.mouseDowns);
    ASSERT_EQ(S_OK, CallStandIn(L"SendPageMessage", {Uint(WM_KEYDOWN), Uint(VK_F5), Uint(0)}));
    EXPECT_EQ(1, host.refreshes);
    EXPECT_TRUE(Has(TakeRecord(), L"browser.Navigate2(about:blank,-,-,-,-)")) << "F5 goes to the stored URL";
    // The host object is about to leave the stack and its reference count does not keep it alive,
    // so the element has to let go of it first.
    m_elements[0]->SetIEHost(nullptr);
}

// The names are held by a running program that is not the one the launcher is set to. The element
// must neither connect to it nor start a second host beside it.
TEST_F(OPIEElement, AStrangerHoldingVelkinsNamesLeavesTheElementWithoutABrowser)
{
    ASSERT_NO_FATAL_FAILURE(StartStranger());
    // The launcher now expects Velkin.exe, while the process holding the names is FakeVelkin.exe.
    CFqVelkinLauncher::SetProgram(BinFolder() + VELKIN_PROGRAM_FILE);
    // An earlier test may have left an id here, so the check is that it does not change, not that
    // it is zero.
    const DWORD before = CFqVelkinLauncher::StartedProcessId();
    ASSERT_NO_FATAL_FAILURE(OpenElements({"url='http://fake.test/page'"}));
    CFqOPIE &e = Impl();
    // The poll has to end by itself: a wrong peer is a final answer, unlike a host that is merely
    // not ready yet.
    ASSERT_TRUE(PumpMessagesUntil([&] { return !e.Polling(); }, 10000)) << "the poll goes on";
    EXPECT_FALSE(e.Connected());
    EXPECT_EQ(before, CFqVelkinLauncher::StartedProcessId()) << "nothing started under a held name";
    EXPECT_EQ(0, ProcessesNamed(VELKIN_PROGRAM_FILE));
    EXPECT_FALSE(Hidden(e.Views().LoadingGif())) << "the loading view stays";
    EXPECT_EQ(E_NOINTERFACE, m_elements[0]->Stop());
}

// The instance mutex says that a host exists, but the ready mutex never appears. The element keeps
// polling and starts nothing of its own.
TEST_F(OPIEElement, AHostThatNeverGetsReadyIsPolledUntilTheElementGoes)
{
    ASSERT_NO_FATAL_FAILURE(StartStranger(L"--instance"));
    const DWORD before = CFqVelkinLauncher::StartedProcessId();
    ASSERT_NO_FATAL_FAILURE(OpenElements({"url='http://fake.test/page'"}));
    // Long enough for several rounds of the 100 ms poll, so a poll that gave up after the first
    // few tries would be noticed.
    PumpMessagesFor(600);
    EXPECT_TRUE(Impl().Polling());
    EXPECT_FALSE(Impl().Connected());
    EXPECT_EQ(before, CFqVelkinLauncher::StartedProcessId());
    // Uninitialised by its host, the element stops polling (and goes with its window: TearDown).
    atl::CComQIPtr<IFqElement>(m_elements[0])->Uninit();
    EXPECT_FALSE(Impl().Polling());
}

// The real Velkin: the element starts it, the browser control lands in the element's window, a
// navigation that cannot reach its server comes back as the page's error, and Velkin ends after the
// element went.
TEST_F(OPIEElement, TheRealVelkinHostsTheBrowserAndEndsAfterTheElement)
{
    CFqVelkinLauncher::SetProgram(L"");
    // The element must be the only client here, or Velkin would not end after it. Clearing the
    // member keeps TearDown from closing the handle a second time.
    CloseHandle(m_keepHost);
    m_keepHost = nullptr;
    // A port on this machine where no server is expected to listen, so the navigation fails
    // without needing a network.
    ASSERT_NO_FATAL_FAILURE(OpenElements({"url='http://127.0.0.1:9/nothing-here'"}));
    CFqOPIE &e = Impl();
    const DWORD velkin = CFqVelkinLauncher::StartedProcessId();
    ASSERT_NE(0u, velkin);
    EXPECT_EQ(1, ProcessesNamed(VELKIN_PROGRAM_FILE));
    ASSERT_TRUE(PumpMessagesUntil([&] { return e.Connected(); }, 15000));
    HWND control = e.ControlWindow();
    ASSERT_TRUE(IsWindow(control));
    // Only the topmost window is compared, so further windows may lie between the control and the
    // test's window.
    EXPECT_EQ(m_hwnd, GetAncestor(control, GA_ROOT));
    DWORD owner = 0;
    GetWindowThreadProcessId(control, &owner);
    EXPECT_EQ(velkin, owner);
    EXPECT_TRUE(PumpMessagesUntil([&] { return Events().Count(FQEVT_IE_NAVIGATEERROR) > 0; }, 15000));
    EXPECT_GT(Events().Count(FQEVT_IE_BEFORENAVIGATE), 0);
    // The element and the reference e are gone after this; the checks below use only the window
    // handle and process id saved earlier.
    CloseWindow();
    EXPECT_FALSE(IsWindow(control));
    // Nobody ends Velkin by force here: it has to notice by itself that its last client has gone.
    EXPECT_TRUE(PumpMessagesUntil([&] { return !ProcessListed(velkin); }, 10000)) << "Velkin stays: an orphan";
}

} // namespace
