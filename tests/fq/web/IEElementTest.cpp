// The in-process browser element in a window built from markup, over the fake browser (FakeBrowser.h):
// its wiring (the browser made with the window, the host, the events, the scheme registration count),
// attributes, the load events with the cookie and the current URL, the error view and its retry, new
// windows and window.external's switch (DISPID -44344), the page's keys and clicks by real input, script
// calls in the page and its frames, document commands, placement and visibility, and the teardown.
#include "WebTestSupport.h"

#include <functional>
#include <string>
#include <vector>

#include "ControlsTestSupport.h"
#include "FakeBrowser.h"
#include "RealInput.h"
#include "TestDispatchObject.h"
#include "atl/ComBSTR.h"
#include "atl/ComVariant.h"
#include "elements/controls/CFqCoControl.h"
#include "fq/FqEventIds.h"
#include "runtime/FqRegistryOpenHooks.h"
#include "web/CFqIE.h"
#include "web/CIEActiveXContainer.h"
#include "web/CIEUrlProtocol.h"
#include "web/FqBrowserRules.h"
#include "web/FqSharedUrlProtocol.h"
#include "FqIE.h"

namespace {

// The first test spells this same address out in its markup and compares the browser's navigations
// with this constant, so the two have to change together.
const wchar_t kStart[] = L"http://example.com/start";
// In client coordinates of the test window. The markup's rect takes edges, not a size, so these
// give rect='10,20,410,320', which fits inside the 500 by 400 window.
const int kElementLeft = 10, kElementTop = 20, kElementWidth = 400, kElementHeight = 300;

// The attributes are pasted unchecked into the IE tag after its rect, so they must be well-formed
// markup with single-quoted values. An empty string leaves just the name and the rect.
std::string Markup(const std::string &attributes)
{
    return "<Win name='main' rect='0,0,500,400'><children><IE name='web' rect='" + std::to_string(kElementLeft) + "," +
           std::to_string(kElementTop) + "," + std::to_string(kElementLeft + kElementWidth) + "," + std::to_string(kElementTop + kElementHeight) +
           "' " + attributes + "/></children></Win>";
}

// Every event of the element: its id and the bag's "NavigateUrl" or "URL".
class EventLog : public TestStackDispatch<IFqEventListener, &IID_IFqEventListener> {
public:
    // An event whose bag has neither address keeps an empty url, and failed stays FALSE unless the
    // bag sets bNavigateFailed. A test that reads these fields must therefore know which event it
    // is looking at.
    struct Entry {
        int id;
        std::wstring url;
        BOOL failed;
    };
    std::vector<Entry> entries;
    // Runs inside the event, on the bag the element handed out, so a test can write an answer
    // there (a cancel, another address) before the element reads it back.
    std::function<void(int, IJvData *)> onEvent;

    // The ids in firing order, so a single vector comparison catches a missing, an extra and a
    // misplaced event.
    std::vector<int> Ids() const
    {
        std::vector<int> ids;
        for (const Entry &e : entries)
            ids.push_back(e.id);
        return ids;
    }
    int Count(int id) const
    {
        int n = 0;
        for (const Entry &e : entries)
            n += e.id == id;
        return n;
    }

    // Accepts a null bag. The entry is stored before onEvent runs, so the log shows what the
    // element sent, not what the test's handler then wrote into the bag.
    STDMETHOD(OnEvent)(int id, IFqEventSupporter *, IJvData *args) override
    {
        Entry e = {id, L"", FALSE};
        atl::CComBSTR url;
        // "URL" is asked for only when "NavigateUrl" fails. The last test on url covers a call
        // that succeeds but yields no string, which must not be assigned to a wstring.
        if (args && (SUCCEEDED(args->GetString(L"NavigateUrl", &url.m_str)) ||
                     SUCCEEDED(args->GetString(L"URL", &url.m_str))) && url)
            e.url = url.m_str;
        if (args)
            args->GetBOOL(L"bNavigateFailed", &e.failed);
        entries.push_back(e);
        if (onEvent)
            onEvent(id, args);
        return S_OK;
    }
};

// The host program's object: counts the host calls, answers what it is told.
class OuterHost : public IIEHost {
public:
    int documentCompletes = 0, mouseDowns = 0, refreshes = 0, invokes = 0, names = 0;
    // What OnRefresh returns: S_OK lets the element go on with a reload, a failure such as E_ABORT
    // vetoes it.
    HRESULT refreshAnswer = S_OK;
    // Tells which member reached the host, since Invoke itself answers S_OK to everything.
    DISPID lastMember = 0;

    // Answers three ids with the same pointer and refuses the rest, clearing the out pointer as
    // COM requires on failure.
    STDMETHOD(QueryInterface)(REFIID riid, void **out) override
    {
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IActiveXHost) || IsEqualIID(riid, IID_IIEHost)) {
            *out = static_cast<IIEHost *>(this);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // The host is a member of the fixture, so its lifetime does not depend on references. The
    // fixed counts keep a surplus Release by the element from destroying it.
    STDMETHOD_(ULONG, AddRef)() override { return 2; }
    STDMETHOD_(ULONG, Release)() override { return 1; }
    // Neither the arguments nor the result are touched. A test can tell that a call was forwarded,
    // and for which member, but not with what value.
    STDMETHOD(Invoke)(DISPID member, REFIID, LCID, WORD, DISPPARAMS *, VARIANT *, EXCEPINFO *, UINT *) override
    {
        ++invokes;
        lastMember = member;
        return S_OK;
    }
    // Every name gets 12, a number a test can recognise as the host's answer rather than the
    // element's. Only the first slot is written, so callers must ask for one name at a time.
    STDMETHOD(GetIDsOfNames)(REFIID, LPOLESTR *, UINT, LCID, DISPID *ids) override
    {
        ++names;
        ids[0] = 12;
        return S_OK;
    }
    STDMETHOD(OnDocumentComplete)() override
    {
        ++documentCompletes;
        return S_OK;
    }
    STDMETHOD(ShowContextMenu)(DWORD, POINT *, IUnknown *, IDispatch *) override { return S_OK; }
    STDMETHOD(OnBrowserMouseDown)() override
    {
        ++mouseDowns;
        return S_OK;
    }
    STDMETHOD(ShowMessage)() override { return S_OK; }
    STDMETHOD(OnRefresh)() override
    {
        ++refreshes;
        return refreshAnswer;
    }
    STDMETHOD(GetDropTarget)(IDropTarget *, IDropTarget **) override { return S_OK; }
    STDMETHOD(OnScriptError)() override { return S_OK; }
};

// Global because the opener is a plain function pointer with no room for a context. SetUp empties
// it, otherwise one test's addresses would count in the next.
std::vector<std::wstring> g_opened;
// Takes the place of the real opener, so a test starts no browser on the machine. TRUE reports the
// address as opened.
BOOL RecordOpen(LPCWSTR url)
{
    g_opened.push_back(url);
    return TRUE;
}

// An object without IFqFrame reads as not hidden, so a false result alone does not prove that the
// frame exists.
bool Hidden(IUnknown *frame)
{
    atl::CComPtr<IFqFrame> f;
    f.QueryFrom(frame);
    BOOL hidden = FALSE;
    if (f)
        f->get_hidden(&hidden);
    return hidden != FALSE;
}

// Sets a property the way a script does: the name is turned into a DISPID, then that DISPID is
// invoked. The DISPID goes back through id so the caller can check who answered.
HRESULT PutExternal(IDispatch *target, LPCWSTR name, VARIANT_BOOL value, DISPID *id)
{
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    HRESULT hr = target->GetIDsOfNames(IID_NULL, names, 1, 0, id);
    if (FAILED(hr))
        return hr;
    VARIANT arg;
    VariantInit(&arg);
    V_VT(&arg) = VT_BOOL;
    V_BOOL(&arg) = value;
    // A property put must carry its value as a named argument with DISPID_PROPERTYPUT, hence one
    // argument and one name in the DISPPARAMS.
    DISPID put = DISPID_PROPERTYPUT;
    DISPPARAMS params = {&arg, &put, 1, 1};
    return target->Invoke(*id, IID_NULL, 0, DISPATCH_PROPERTYPUT, &params, nullptr, nullptr, nullptr);
}

// Holds one element together with its fake browser, a listener and a host. Tests call OpenElement
// first, then usually LoadPage, and drive the browser's events by hand from there.
class IEElement : public MarkupWindowFixture {
protected:
    void SetUp() override
    {
        // SUCCEEDED also accepts S_FALSE, the answer when OLE is already initialised on this
        // thread. Either way TearDown owes one OleUninitialize.
        ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
        ASSERT_TRUE(m_class.Registered());
        g_opened.clear();
        FqBrowserRules::SetUrlOpener(&RecordOpen);
    }
    // The order matters. The test's reference to the element goes first, then the window with its
    // tree, and only then can the counts of browsers and scheme uses be zero. OLE is closed last
    // because releasing the objects still needs it.
    void TearDown() override
    {
        element = nullptr;
        impl = nullptr;
        MarkupWindowFixture::TearDown();
        FqBrowserRules::SetUrlOpener(nullptr);
        EXPECT_EQ(0, FakeBrowser::alive) << "every browser was let go";
        EXPECT_EQ(0, FqSharedUrlProtocol::Uses());
        OleUninitialize();
    }
    // Contains ASSERT checks, which return only from this helper. Callers wrap it in
    // ASSERT_NO_FATAL_FAILURE, or the test would run on with null pointers.
    void OpenElement(const std::string &attributes = "")
    {
        Open(Markup(attributes).c_str(), 500, 400);
        element = Find<IFqIE>(L"web");
        ASSERT_TRUE(element);
        // A borrowed pointer to the object behind the interface. It stays valid as long as element
        // holds its reference, even after the window is gone.
        impl = static_cast<CFqIE *>(FqControlImpl(element));
        ASSERT_TRUE(impl);
        // The most recently made fake. It is the element's own because the window just built
        // contains a single IE element.
        browser = FakeBrowser::last;
        ASSERT_TRUE(browser) << "the browser came with the window";
        atl::CComPtr<IFqEventSupporter> events;
        events.QueryFrom(element);
        ASSERT_TRUE(events);
        // Added after the window is built, so events fired during building are not in the log. The
        // same holds for the host set below.
        events->AddAllEventListener(&log);
        element->SetIEHost(static_cast<IIEHost *>(&host));
    }
    // A load that succeeds, with the page shown.
    void LoadPage(LPCWSTR url = kStart)
    {
        // Navigate passes the address to the browser, and Load then plays the browser's side of a
        // successful load. Pumping afterwards lets posted work finish before the test checks
        // anything.
        ASSERT_EQ(S_OK, element->Navigate(atl::CComBSTR(url), 1));
        browser->Load(url);
        PumpMessages();
    }
    // A script error in the page, as the browser reports it to its container.
    void ScriptError()
    {
        // Takes the route of a hosted browser, which reports script errors as a command to its
        // container. It therefore needs a live container and fails once the window has been torn
        // down.
        atl::CComPtr<IOleCommandTarget> commands;
        ASSERT_TRUE(SUCCEEDED(commands.QueryFrom(impl->Container())) && commands);
        VARIANT output;
        VariantInit(&output);
        commands->Exec(&kCgidDocHostCommandHandler, OLECMDID_SHOWSCRIPTERROR, 0, nullptr, &output);
        PumpMessages();
    }
    // IsWindowVisible is true only if the parents are visible too, so the main window must be
    // shown for this to hold.
    bool BrowserVisible() const { return impl->ControlWindow() && IsWindowVisible(impl->ControlWindow()); }
    RECT BrowserRectInWindow() const
    {
        RECT r = {};
        GetWindowRect(browser->window, &r);
        // Screen to client coordinates of the main window. A RECT is laid out as two POINTs, hence
        // the cast and the count of 2.
        MapWindowPoints(nullptr, m_hwnd, reinterpret_cast<POINT *>(&r), 2);
        return r;
    }

    // A fixture member, so it is constructed before SetUp runs and in place before any element
    // looks for a browser to create.
    FakeBrowserClass m_class;
    atl::CComPtr<IFqIE> element;
    CFqIE *impl = nullptr;
    FakeBrowser *browser = nullptr; // borrowed: the element holds it
    EventLog log;
    OuterHost host;
};

} // namespace

// Checks that what the markup gives before a window exists still reaches the browser, the views
// and the warning bar once they are made.
TEST_F(IEElement, MarkupBuiltElementMakesItsBrowserWithItsWindow)
{
    ASSERT_NO_FATAL_FAILURE(OpenElement("url='http://example.com/start' loadingText='Loading' errorText='Failed' "
                                        "scriptWarningTips='A script failed' closebtnConfig='closeButton' "
                                        "scriptWarningBkg='#FF102030'"));
    EXPECT_FALSE(impl->AwaitsWindow());
    EXPECT_EQ(m_hwnd, GetParent(browser->window)) << "a child of the element's window";
    const RECT expected = {kElementLeft, kElementTop, kElementLeft + kElementWidth, kElementTop + kElementHeight};
    const RECT placed = BrowserRectInWindow();
    EXPECT_TRUE(EqualRect(&expected, &placed)) << placed.left << "," << placed.top << "," << placed.right << ","
                                                << placed.bottom;
    // Comparing the whole list catches both a lost address and one sent twice.
    const std::vector<std::wstring> navigations = {kStart};
    EXPECT_EQ(navigations, browser->navigations) << "the address given before the window, sent once";
    EXPECT_TRUE(browser->sink) << "the browser's events are heard";

    atl::CComPtr<IWebBrowser2> web;
    ASSERT_EQ(S_OK, element->GetWebBrowser(&web.p));
    // Compares COM identity, since two interface pointers to one object need not be equal as
    // addresses.
    EXPECT_TRUE(atl::IsSameObject(web, static_cast<IWebBrowser2 *>(browser)));
    EXPECT_EQ(E_INVALIDARG, element->GetWebBrowser(nullptr));
    atl::CComPtr<IActiveXHost> site;
    ASSERT_EQ(S_OK, impl->Container()->GetHost(&site.p));
    atl::CComPtr<IIEHost> hostSink;
    EXPECT_TRUE(SUCCEEDED(hostSink.QueryFrom(site)) && hostSink) << "the host sink is the container's host";
    int hitTest = 0;
    element->get_ncHitTest(&hitTest);
    EXPECT_EQ(HTCLIENT, hitTest);
    // Starts as FALSE so that the TRUE below has to come from the element.
    BOOL notify = FALSE;
    element->GetNotifyWindowRect(&notify);
    EXPECT_TRUE(notify);

    // The attributes reached the views and the bar.
    atl::CComBSTR text;
    impl->Views().LoadingText()->get_text(&text.m_str);
    EXPECT_STREQ(L"Loading", text.m_str);
    // The getter writes straight into m_str, so the earlier string must be freed first or it would
    // leak.
    text.Empty();
    impl->Views().ErrorText()->get_text(&text.m_str);
    EXPECT_STREQ(L"Failed", text.m_str);
    EXPECT_TRUE(impl->Views().OverlayShown()) << "loading";
    // The load has to succeed before the script error is raised, because no warning bar comes up
    // over a failed page.
    browser->Load(kStart);
    ScriptError();
    ASSERT_TRUE(impl->WarningBar().Visible()) << "both texts given: the bar shows";
    text.Empty();
    impl->WarningBar().Tip()->get_text(&text.m_str);
    EXPECT_STREQ(L"A script failed", text.m_str);

    // The process's scheme registration and the navigation-sound patch while Fq is loaded.
    EXPECT_EQ(1, FqSharedUrlProtocol::Uses());
    ASSERT_TRUE(FqSharedUrlProtocol::Get());
    EXPECT_EQ(1, static_cast<CIEUrlProtocol *>(FqSharedUrlProtocol::Get())->RegistrationCount());
    HKEY key = nullptr;
    // The patch shows in the error code. A key that is merely absent would give
    // ERROR_FILE_NOT_FOUND, so this value proves that the open was intercepted. Nothing was
    // opened, so there is nothing to close.
    EXPECT_EQ(ERROR_NO_SYSTEM_RESOURCES, RegOpenKeyExW(HKEY_CURRENT_USER, kFqNavigatingSoundKey, 0, KEY_READ, &key));
}

// Two elements share one protocol object, and both its use count and its registration count follow
// the number of elements. The fixture's element and impl stay null here.
TEST_F(IEElement, EachElementTakesOneSchemeRegistrationAndGivesItBack)
{
    Open("<Win name='main' rect='0,0,500,400'><children><IE name='a' rect='0,0,200,200'/>"
         "<IE name='b' rect='200,0,400,200'/></children></Win>",
         500, 400);
    EXPECT_EQ(2, FqSharedUrlProtocol::Uses());
    ASSERT_TRUE(FqSharedUrlProtocol::Get());
    EXPECT_EQ(2, static_cast<CIEUrlProtocol *>(FqSharedUrlProtocol::Get())->RegistrationCount());
    EXPECT_EQ(2, FakeBrowser::alive);
    atl::CComPtr<IFqIE> a = Find<IFqIE>(L"a");
    atl::CComPtr<IJvData> source;
    Util::Data::CreateJvData(&source.p);
    EXPECT_EQ(S_OK, a->RegisterUrlSource(atl::CComBSTR(L"jvfile:///a.html"), source));
    // Looked up in the shared object although it was registered through element a: the sources
    // belong to the process's protocol, not to one element.
    EXPECT_TRUE(static_cast<CIEUrlProtocol *>(FqSharedUrlProtocol::Get())->FindSource(L"jvfile:///a.html"));
    EXPECT_EQ(S_OK, a->UnregisterUrlSource(atl::CComBSTR(L"jvfile:///a.html"), nullptr));
    // The test's own reference must go first, or element a would outlive the window and keep its
    // use of the protocol object.
    a = nullptr;
    // Called early so the counts can be checked inside the test. The fixture's TearDown calls it
    // again, so the base teardown has to tolerate a second run.
    MarkupWindowFixture::TearDown();
    EXPECT_EQ(0, FqSharedUrlProtocol::Uses()) << "the last element dropped the object";
    EXPECT_EQ(nullptr, FqSharedUrlProtocol::Get());
}

// Follows one plain load, then a frameset, about:blank and a cancelled navigation, and checks what
// the listener, the host and the cookie get from each.
TEST_F(IEElement, LoadEventsCookieAndCurrentUrl)
{
    ASSERT_NO_FATAL_FAILURE(OpenElement());
    FILETIME before = {};
    // Taken before the load, as the lower bound for the time in the cookie.
    CoFileTimeNow(&before);
    ASSERT_NO_FATAL_FAILURE(LoadPage());
    const std::vector<int> ids = {FQEVT_IE_BEFORENAVIGATE, FQEVT_IE_NAVIGATECOMPLETE, FQEVT_IE_DOCUMENTCOMPLETE,
                                  FQEVT_IE_LOADCOMPLETE};
    EXPECT_EQ(ids, log.Ids());
    // Leaves out the last entry, the load-complete event, whose address is not compared. Writing i
    // + 1 < size() keeps an empty log from wrapping the unsigned size below zero.
    for (size_t i = 0; i + 1 < log.entries.size(); ++i)
        EXPECT_EQ(std::wstring(kStart), log.entries[i].url) << i;
    EXPECT_FALSE(log.entries.back().failed);
    // The cookie carries the navigation's start in milliseconds since 1970.
    ASSERT_EQ(1u, browser->document->cookies.size());
    const std::wstring cookie = browser->document->cookies[0];
    ASSERT_EQ(0u, cookie.find(L"X-OSKARN-GZ2=")) << cookie.c_str();
    // 13 is the length of "X-OSKARN-GZ2=", so parsing starts at the first digit. It stops at the
    // first character that is not a digit, such as the closing semicolon.
    const ULONGLONG ms = _wcstoui64(cookie.c_str() + 13, nullptr, 10);
    const ULONGLONG from = FqBrowserRules::MillisecondsSince1970(before);
    EXPECT_GE(ms, from);
    // One minute of slack (60000 ms), enough for a slow machine yet tight enough to catch a wrong
    // epoch or unit.
    EXPECT_LT(ms, from + 60000);
    EXPECT_EQ(L';', cookie.back());
    // Shown: page window found and hooked, the browser window visible, the views down.
    EXPECT_FALSE(impl->Views().OverlayShown());
    EXPECT_TRUE(BrowserVisible());
    EXPECT_EQ(browser->page, impl->PageWindow());
    HWND focusTarget = nullptr;
    element->GetHwnd2(&focusTarget);
    // The window offered for the focus is the page's own, not the browser window around it.
    EXPECT_EQ(browser->page, focusTarget);
    EXPECT_EQ(1, host.documentCompletes);
    atl::CComBSTR url;
    ASSERT_EQ(S_OK, element->get_url(&url.m_str));
    EXPECT_STREQ(kStart, url.m_str);

    // A frameset: a document completes per frame, but the load completes once.
    log.entries.clear();
    // Plays a frame inside the page. frameDisp holds it for the rest of the test, and the browser
    // count in TearDown would show it if it leaked.
    FakeBrowser *frame = new FakeBrowser;
    atl::CComPtr<IDispatch> frameDisp(static_cast<IWebBrowser2 *>(frame));
    browser->BeforeNavigate2(L"http://example.com/frames");
    browser->NavigateComplete2(L"http://example.com/frames");
    // The dispatch passed with an event tells a frame from the page itself. This call adds no
    // navigate-complete event, while the frame's document-complete below is passed on.
    browser->NavigateComplete2(L"http://example.com/left", frameDisp);
    browser->DocumentComplete(L"http://example.com/left", frameDisp);
    browser->DocumentComplete(L"http://example.com/frames");
    EXPECT_EQ(1, log.Count(FQEVT_IE_NAVIGATECOMPLETE));
    EXPECT_EQ(2, log.Count(FQEVT_IE_DOCUMENTCOMPLETE));
    EXPECT_EQ(1, log.Count(FQEVT_IE_LOADCOMPLETE));
    // One cookie from the first load and one from the frameset. The frame's own completion adds
    // none.
    EXPECT_EQ(2u, browser->document->cookies.size()) << "once per load";
    url.Empty();
    element->get_url(&url.m_str);
    // The frame navigated after the page did, yet its address does not replace the page's.
    EXPECT_STREQ(L"http://example.com/frames", url.m_str) << "the first address after the last load";

    // "about:blank" completing tells the host nothing.
    const int completes = host.documentCompletes;
    // Written in capitals to show that the comparison ignores case.
    browser->DocumentComplete(L"ABOUT:BLANK");
    EXPECT_EQ(completes, host.documentCompletes);

    // A listener that cancels a navigation.
    log.onEvent = [](int id, IJvData *args) {
        if (id == FQEVT_IE_BEFORENAVIGATE)
            args->PutInt(L"cancel", 1);
    };
    // The element reads "cancel" back from the bag after the event and hands it to the browser as
    // the event's Cancel value.
    EXPECT_EQ(VARIANT_TRUE, browser->BeforeNavigate2(L"http://example.com/refused"));
    log.onEvent = nullptr;
    // A cancel holds for one navigation and does not carry over to the next.
    EXPECT_EQ(VARIANT_FALSE, browser->BeforeNavigate2(L"http://example.com/next"));
    browser->DownloadBegin();
    EXPECT_EQ(FQEVT_IE_DOWNLOADBEGIN, log.entries.back().id);
}

// Plays the events one by one, because the error has to fall between the start and the completion
// of the load.
TEST_F(IEElement, FailedLoadShowsTheErrorViewAndTheRetryLinkNavigatesAgain)
{
    ASSERT_NO_FATAL_FAILURE(OpenElement("errorText='The page failed' scriptWarningTips='tip' closebtnConfig='c'"));
    const wchar_t kBroken[] = L"http://example.com/broken";
    ASSERT_EQ(S_OK, element->Navigate(atl::CComBSTR(kBroken), 7));
    browser->BeforeNavigate2(kBroken);
    EXPECT_FALSE(BrowserVisible()) << "hidden under the loading view";
    // The error comes before both completion events, so the element must remember it. Otherwise
    // the completions that follow would reveal the browser as after a good load.
    browser->NavigateError(kBroken);
    browser->NavigateComplete2(kBroken);
    browser->DocumentComplete(kBroken);
    BOOL failed = FALSE;
    element->GetNavigateFailed(&failed);
    EXPECT_TRUE(failed);
    EXPECT_TRUE(log.entries.back().failed) << "the load-complete event says so";
    EXPECT_FALSE(Hidden(impl->Views().ErrorText()));
    EXPECT_FALSE(Hidden(impl->Views().RetryLink()));
    EXPECT_TRUE(Hidden(impl->Views().LoadingText()));
    EXPECT_FALSE(BrowserVisible()) << "the error view stays up";
    EXPECT_EQ(0, host.documentCompletes);
    ScriptError();
    // Both bar texts were given in the markup, so it is the failure alone that keeps the bar from
    // being created.
    EXPECT_FALSE(impl->WarningBar().Exists()) << "no script warning over a failed page";

    atl::CComPtr<IJvData> click;
    Util::Data::CreateJvData(&click.p);
    click->PutString(L"strLabel", L"refresh");
    atl::CComPtr<IFqEventSupporter> link;
    link.QueryFrom(impl->Views().RetryLink());
    // Fires the link's own event in place of a mouse click, with the label the element expects, so
    // the test does not depend on where the link is drawn.
    link->FireEvent(CFqBrowserViews::kLinkClicked, click);
    // The first navigation is the one the test asked for, the second comes from the link.
    ASSERT_EQ(2u, browser->navigations.size());
    EXPECT_EQ(std::wstring(kBroken), browser->navigations.back());
    // The failed state is cleared as soon as the retry starts, not when its result is known.
    EXPECT_FALSE(impl->Views().NavigationFailed());
    EXPECT_FALSE(Hidden(impl->Views().LoadingText())) << "loading again";
    browser->Load(kBroken);
    EXPECT_TRUE(BrowserVisible());
}

// The returned value is the event's Cancel: VARIANT_TRUE stops the popup inside the browser,
// VARIANT_FALSE lets it go ahead. Addresses handed to the opener are counted in g_opened.
TEST_F(IEElement, NewWindowsAndTheDefaultBrowserSwitchThroughWindowExternal)
{
    ASSERT_NO_FATAL_FAILURE(OpenElement());
    ASSERT_NO_FATAL_FAILURE(LoadPage());
    EXPECT_EQ(VARIANT_TRUE, browser->NewWindow3(L"http://example.com/popup"));
    ASSERT_EQ(1u, g_opened.size());
    EXPECT_EQ(std::wstring(L"http://example.com/popup"), g_opened[0]);
    EXPECT_EQ(FQEVT_IE_NEWWINDOW, log.entries.back().id);
    EXPECT_EQ(std::wstring(L"http://example.com/popup"), log.entries.back().url);

    // The address is read back after the event, and only a web address leaves the process.
    log.onEvent = [](int id, IJvData *args) {
        if (id == FQEVT_IE_NEWWINDOW)
            args->PutString(L"URL", L"file:///C:/windows/system32/calc.exe");
    };
    EXPECT_EQ(VARIANT_TRUE, browser->NewWindow3(L"http://example.com/other"));
    // Still one: the popup was cancelled, but the rewritten file address was not passed to the
    // opener.
    EXPECT_EQ(1u, g_opened.size());
    log.onEvent = [](int id, IJvData *args) {
        if (id == FQEVT_IE_NEWWINDOW)
            args->PutString(L"URL", L"https://example.com/rewritten");
    };
    browser->NewWindow3(L"http://example.com/other");
    ASSERT_EQ(2u, g_opened.size());
    EXPECT_EQ(std::wstring(L"https://example.com/rewritten"), g_opened[1]);
    // Without this reset the popups below would be rewritten as well.
    log.onEvent = nullptr;

    // The page's script switches it off through window.external: the popup then goes ahead.
    atl::CComPtr<IDocHostUIHandler> ui;
    ui.QueryFrom(impl->Container());
    atl::CComPtr<IDispatch> external;
    // The browser asks its container for window.external through this call, so the test holds the
    // same object a page's script would get.
    ASSERT_EQ(S_OK, ui->GetExternal(&external.p));
    DISPID id = 0;
    EXPECT_EQ(S_OK, PutExternal(external, L"EnableDefaultExplorer", VARIANT_FALSE, &id));
    EXPECT_EQ(-44344, id);
    // The element acts on the switch and forwards it as well, so the host learns of the change
    // too.
    EXPECT_EQ(-44344, host.lastMember) << "the call went on to the host";
    EXPECT_EQ(VARIANT_FALSE, browser->NewWindow3(L"http://example.com/popup2"));
    EXPECT_EQ(2u, g_opened.size());
    EXPECT_EQ(FQEVT_IE_NEWWINDOW, log.entries.back().id) << "the event still fires";

    // The element's own dispatch answers alike, in any spelling; other names go to the host.
    atl::CComPtr<IDispatch> own;
    own.QueryFrom(element);
    ASSERT_TRUE(own);
    EXPECT_EQ(S_OK, PutExternal(own, L"enabledefaultexplorer", VARIANT_TRUE, &id));
    EXPECT_EQ(-44344, id);
    // Both dispatch objects work on one switch: turned off through window.external, it is on again
    // after this put on the element itself.
    EXPECT_EQ(VARIANT_TRUE, browser->NewWindow3(L"http://example.com/popup3"));
    EXPECT_EQ(3u, g_opened.size());
    LPOLESTR other[] = {const_cast<LPOLESTR>(L"Navigate")};
    const int names = host.names;
    EXPECT_EQ(S_OK, own->GetIDsOfNames(IID_NULL, other, 1, 0, &id));
    // 12 is the fixed number OuterHost gives to any name, so the lookup was passed on to it.
    EXPECT_EQ(12, id);
    EXPECT_EQ(names + 1, host.names);
    element->SetIEHost(nullptr);
    // With no host to ask, a name the element does not know itself is reported as unknown.
    EXPECT_EQ(DISP_E_UNKNOWNNAME, own->GetIDsOfNames(IID_NULL, other, 1, 0, &id));
    EXPECT_EQ(S_OK, element->put_EnableDefaultExplorer(FALSE));
    EXPECT_EQ(VARIANT_FALSE, browser->NewWindow3(L"http://example.com/popup4"));
    EXPECT_EQ(S_FALSE, element->ShowMessage()) << "without a host the browser shows its own box";
}

// Real input goes to whichever window is in front, so this test needs an interactive desktop and
// the focus on the page window before the first key.
TEST_F(IEElement, PageKeysAndClicksWithRealInput)
{
    ASSERT_NO_FATAL_FAILURE(OpenElement());
    ASSERT_NO_FATAL_FAILURE(LoadPage());
    ASSERT_TRUE(impl->PageWindow());
    SetForegroundWindow(m_hwnd);
    ::SetFocus(impl->PageWindow());
    PumpMessages();
    ASSERT_EQ(impl->PageWindow(), GetFocus());
    log.entries.clear();
    browser->accelerators.clear();

    // Some key and character numbers collide. Typing T sends the character 't', 0x74, which is
    // also VK_F5, and VK_NUMPAD3 is 0x63, the character 'c'. Handling characters as keys, or keys
    // as characters, would make the counts below wrong. Control is held across 'C' by separate
    // down and up steps.
    const std::vector<RealInputStep> keys = {
        {RealInputStep::kKey, 0, 0, VK_ESCAPE, 30},
        {RealInputStep::kKeyDown, 0, 0, VK_CONTROL, 30},
        {RealInputStep::kKey, 0, 0, 'C', 30},
        {RealInputStep::kKeyUp, 0, 0, VK_CONTROL, 30},
        {RealInputStep::kKey, 0, 0, 'T', 30}, // its character is F5's number
        {RealInputStep::kKey, 0, 0, VK_NUMPAD3, 30},
    };
    ASSERT_TRUE(PlayRealInput(keys));
    EXPECT_EQ(1, log.Count(FQEVT_IE_ESCAPE)) << "the press, not its release or character";
    EXPECT_EQ(1, log.Count(FQEVT_IE_COPY));
    EXPECT_EQ(0, host.refreshes) << "typing 't' reloads nothing";
    EXPECT_FALSE(impl->RefreshPending());
    EXPECT_FALSE(browser->accelerators.empty()) << "the keys reached the browser's accelerators";

    ASSERT_TRUE(PlayRealInput({{RealInputStep::kKey, 0, 0, VK_F5, 30}}));
    EXPECT_EQ(1, host.refreshes);
    EXPECT_TRUE(impl->RefreshPending());
    EXPECT_TRUE(impl->Views().OverlayShown()) << "the loading view while it reloads";
    // The end of the download is what finishes a reload. Until then the refresh stays pending and
    // the loading view stays up.
    browser->DownloadComplete();
    EXPECT_FALSE(impl->RefreshPending());
    EXPECT_FALSE(impl->Views().OverlayShown());

    // A host that vetoes the reload: the key stops at the element.
    host.refreshAnswer = E_ABORT;
    browser->accelerators.clear();
    // Called directly, so the return value can be seen: 1 means the key is used up. The empty
    // accelerator list shows that the browser was not asked.
    EXPECT_EQ(1, impl->OnKeyMessage(WM_KEYDOWN, VK_F5, 0));
    EXPECT_TRUE(browser->accelerators.empty());
    browser->acceleratorAnswer = S_OK;
    EXPECT_EQ(1, impl->OnKeyMessage(WM_KEYDOWN, 'A', 0)) << "the browser's accelerator took it";

    // A click into the page: the host hears it and the element has the framework focus.
    RECT page = {};
    // In screen coordinates, which the mouse steps use too. The click lands 50 pixels inside the
    // page's corner.
    GetWindowRect(impl->PageWindow(), &page);
    const int mouseDowns = host.mouseDowns;
    ASSERT_TRUE(PlayRealInput({{RealInputStep::kMoveTo, page.left + 50, page.top + 50, 0, 30},
                               {RealInputStep::kLeftDown, 0, 0, 0, 30},
                               {RealInputStep::kLeftUp, 0, 0, 0, 30}}));
    EXPECT_EQ(mouseDowns + 1, host.mouseDowns);
    atl::CComPtr<IFqControl> control;
    control.QueryFrom(element);
    EXPECT_TRUE(impl->HasFocus());
}

// Covers argument passing, the errors for a missing script, function or argument array, and how
// frames are picked by title.
TEST_F(IEElement, ScriptCallsInThePageAndItsFrames)
{
    ASSERT_NO_FATAL_FAILURE(OpenElement());
    ASSERT_NO_FATAL_FAILURE(LoadPage());
    // The null entry stands for an absent text. The array owns its strings, and they are freed at
    // the end of the test.
    BSTR args[] = {SysAllocString(L"1"), SysAllocString(L"two"), nullptr};
    atl::CComVariant result;
    EXPECT_EQ(E_NOINTERFACE, element->CallJavaScript(atl::CComBSTR(L"add"), 2, args, &result)) << "no script yet";
    browser->document->script = FakeScript::Make({L"add", L"noop"});
    EXPECT_EQ(S_OK, element->CallJavaScript(atl::CComBSTR(L"add"), 3, args, &result));
    EXPECT_EQ(VT_BSTR, V_VT(&result));
    EXPECT_STREQ(L"add(1,two,)", V_BSTR(&result)) << "in order, an absent text empty";
    EXPECT_EQ(S_OK, element->CallJavaScript(atl::CComBSTR(L"noop"), 0, nullptr, nullptr));
    EXPECT_EQ(E_FAIL, element->CallJavaScript(atl::CComBSTR(L"missing"), 0, nullptr, nullptr));
    // A count without an array is refused before any script is called.
    EXPECT_EQ(E_INVALIDARG, element->CallJavaScript(atl::CComBSTR(L"add"), 2, nullptr, nullptr));
    browser->document->script->invokeAnswer = DISP_E_EXCEPTION;
    // An exception inside the script comes back as plain E_FAIL, not as the script's own code.
    EXPECT_EQ(E_FAIL, element->CallJavaScript(atl::CComBSTR(L"add"), 1, args, nullptr));

    // Two frames with titles; only the second knows "paint".
    auto makeFrame = [&](const wchar_t *title, std::vector<std::wstring> functions) {
        atl::CComPtr<FakeBrowser> frame(new FakeBrowser);
        frame->document = new FakeDocument;
        frame->document->title = title;
        frame->document->script = FakeScript::Make(std::move(functions));
        browser->document->frames.push_back(frame);
        return frame;
    };
    atl::CComPtr<FakeBrowser> left = makeFrame(L"left", {L"greet"});
    atl::CComPtr<FakeBrowser> right = makeFrame(L"right", {L"greet", L"paint"});
    atl::CComVariant frameResult;
    EXPECT_EQ(S_OK, element->CallFrameJavaScript(atl::CComBSTR(L"right"), atl::CComBSTR(L"greet"), 1, args,
                                                 &frameResult));
    EXPECT_TRUE(left->document->script->calls.empty());
    ASSERT_EQ(1u, right->document->script->calls.size());
    EXPECT_STREQ(L"greet(1)", V_BSTR(&frameResult));
    // A title that matches nothing is not an error, unlike a matching frame that lacks the
    // function, which gives E_FAIL below.
    EXPECT_EQ(S_OK, element->CallFrameJavaScript(atl::CComBSTR(L"nobody"), atl::CComBSTR(L"greet"), 0, nullptr,
                                                 nullptr))
        << "no frame of that title: nothing called";
    EXPECT_EQ(E_FAIL, element->CallFrameJavaScript(atl::CComBSTR(L"left"), atl::CComBSTR(L"paint"), 0, nullptr,
                                                   nullptr));
    frameResult.Clear();
    // A null title means all frames. args + 1 starts at the second text, so the call becomes
    // paint(two). The left frame lacks the function, yet the call as a whole succeeds.
    EXPECT_EQ(S_OK, element->CallFrameJavaScript(nullptr, atl::CComBSTR(L"paint"), 1, args + 1, &frameResult));
    EXPECT_STREQ(L"paint(two)", V_BSTR(&frameResult)) << "every frame that knows it; the last answer";
    EXPECT_TRUE(left->document->script->calls.empty()) << "it does not know the name";
    // The earlier greet and this paint.
    EXPECT_EQ(2u, right->document->script->calls.size());
    browser->document->enumFails = true;
    // Failing to list the frames is an error, while finding no matching frame is not.
    EXPECT_EQ(E_FAIL, element->CallFrameJavaScript(nullptr, atl::CComBSTR(L"paint"), 0, nullptr, nullptr));
    browser->document->enumFails = false;
    browser->document->frames.clear();
    for (BSTR a : args)
        SysFreeString(a);
}

TEST_F(IEElement, DocumentCommandsAndTheScrollMark)
{
    ASSERT_NO_FATAL_FAILURE(OpenElement("disablescroll='false'"));
    const GUID mshtml = {0xDE4BA900, 0x59CA, 0x11CF, {0x95, 0x92, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
    const GUID webBrowser = {0xED016940, 0xBD5B, 0x11CF, {0xBA, 0x4E, 0x00, 0xC0, 0x4F, 0xD7, 0x08, 0x16}};
    // Pairs each element method with the command group, id and option its document should receive,
    // so a new command needs just one more row.
    const struct {
        HRESULT (STDMETHODCALLTYPE IFqIE::*call)();
        const GUID *group;
        DWORD id, option;
    } commands[] = {
        {&IFqIE::Stop, &mshtml, 2138, 2},   {&IFqIE::Refresh, &mshtml, 2300, 2}, {&IFqIE::GoForward, &mshtml, 2283, 2},
        {&IFqIE::GoBack, &mshtml, 2282, 2}, {&IFqIE::Find, &webBrowser, 1, 0},
    };
    // Not S_OK on purpose: the value can come out of the element only if it passes the document's
    // answer through.
    browser->document->commandAnswer = S_FALSE;
    for (const auto &c : commands) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(S_FALSE, ((*element).*(c.call))()) << "the document's answer";
        const FakeDocument::Command &sent = browser->document->commands.back();
        EXPECT_TRUE(IsEqualGUID(*c.group, sent.group));
        EXPECT_EQ(c.id, sent.id);
        EXPECT_EQ(c.option, sent.option);
        EXPECT_FALSE(sent.input || sent.output);
    }
    // One command per call: nothing extra was sent along the way.
    EXPECT_EQ(sizeof(commands) / sizeof(commands[0]), browser->document->commands.size());

    // Marked by the attribute (whatever its value): every shown page gets its scrolling taken away.
    EXPECT_TRUE(browser->document->overflows.empty()) << "no page yet when the attribute was read";
    ASSERT_NO_FATAL_FAILURE(LoadPage());
    EXPECT_EQ(L"hidden", browser->document->overflows.back());
    const size_t count = browser->document->overflows.size();
    browser->DocumentComplete(L"about:blank");
    EXPECT_EQ(count, browser->document->overflows.size()) << "not for about:blank";
    EXPECT_EQ(S_OK, element->put_disablescroll(FALSE));
    // The setter acts on the page already shown, without waiting for another load.
    EXPECT_EQ(L"visible", browser->document->overflows.back()) << "the value at once";
}

// The positions build on each other: each step starts from the place and size the one before left
// behind, so inserting a step changes the numbers after it.
TEST_F(IEElement, BrowserFollowsThePlaceSizeAndVisibilityOfTheElement)
{
    ASSERT_NO_FATAL_FAILURE(OpenElement("scriptWarningTips='tip' closebtnConfig='c'"));
    ASSERT_NO_FATAL_FAILURE(LoadPage());
    // Left, top, right and bottom, so the element is 300 wide and 250 high. With the bar up, the
    // browser ends at 290 - 20 = 270.
    const RECT moved = {30, 40, 330, 290};
    element->put_rect(moved);
    PumpMessages();
    RECT placed = BrowserRectInWindow();
    EXPECT_TRUE(EqualRect(&moved, &placed));

    // A script error: the bar takes the bottom 20 pixels, also after the next resize.
    ScriptError();
    ASSERT_TRUE(impl->WarningBar().Visible());
    placed = BrowserRectInWindow();
    EXPECT_EQ(moved.bottom - 20, placed.bottom);
    const SIZE larger = {320, 260};
    element->put_size(larger);
    PumpMessages();
    placed = BrowserRectInWindow();
    // 30 + 320 = 350 for the right edge, and 40 + 260 - 20 = 280 for the bottom.
    EXPECT_EQ(moved.left + 320, placed.right);
    EXPECT_EQ(moved.top + 260 - 20, placed.bottom);
    const POINT elsewhere = {50, 60};
    element->put_location(elsewhere);
    PumpMessages();
    placed = BrowserRectInWindow();
    EXPECT_EQ(50, placed.left);
    EXPECT_EQ(60, placed.top);
    EXPECT_EQ(60 + 260 - 20, placed.bottom) << "a move keeps the bar's room";
    // Calls the timer handler directly instead of waiting for the hide time to pass.
    impl->WarningBar().OnTimer(CFqScriptWarningBar::kHideTimer);
    placed = BrowserRectInWindow();
    EXPECT_EQ(60 + 260, placed.bottom) << "the full height back";

    element->put_hidden(TRUE);
    PumpMessages();
    EXPECT_FALSE(BrowserVisible());
    element->put_hidden(FALSE);
    PumpMessages();
    EXPECT_TRUE(BrowserVisible());
    // The framework focus on the element makes the browser UI-active.
    const int activations = browser->uiActivations;
    Focus(element);
    // Compared with the count before, since earlier steps may already have activated the browser.
    EXPECT_GT(browser->uiActivations, activations);
    // While the loading view is up, showing the element leaves the browser window hidden.
    element->Navigate(atl::CComBSTR(L"http://example.com/slow"), 1);
    browser->BeforeNavigate2(L"http://example.com/slow");
    // Hiding and showing again must not override the loading view, which has its own reason to
    // keep the browser hidden.
    element->put_hidden(TRUE);
    element->put_hidden(FALSE);
    PumpMessages();
    EXPECT_FALSE(BrowserVisible());
}

// Tears the window down while the test still holds the element, so the state after the teardown
// can be examined through impl.
TEST_F(IEElement, TeardownLetsTheBrowserAndThePageWindowGo)
{
    ASSERT_NO_FATAL_FAILURE(OpenElement());
    ASSERT_NO_FATAL_FAILURE(LoadPage());
    HWND page = impl->PageWindow();
    ASSERT_TRUE(page);
    const LONG_PTR hooked = GetWindowLongPtrW(page, GWLP_WNDPROC);
    // Anything other than DefWindowProcW counts as hooked here.
    EXPECT_NE(reinterpret_cast<LONG_PTR>(&DefWindowProcW), hooked);
    // An extra reference, because the element releases its own during the teardown and the
    // counters are read after that.
    atl::CComPtr<FakeBrowser> kept(browser); // to look at it afterwards
    MarkupWindowFixture::TearDown();         // the window and its tree go; the test still holds the element
    // Each must be exactly one: a zero means a skipped step, a two means the teardown ran twice.
    EXPECT_EQ(1, kept->stops);
    EXPECT_EQ(1, kept->quits);
    EXPECT_EQ(1, kept->closes);
    EXPECT_FALSE(kept->sink) << "unadvised";
    EXPECT_FALSE(IsWindow(page));
    EXPECT_EQ(nullptr, impl->Container());
    // Late events and calls find nobody.
    kept->Load(L"http://example.com/late");
    // The element itself is alive but its browser is gone, so calls fail with an error instead of
    // reaching a dead object.
    EXPECT_EQ(E_NOINTERFACE, element->Navigate(atl::CComBSTR(L"http://example.com/"), 1));
    EXPECT_EQ(E_NOINTERFACE, element->Stop());
    EXPECT_EQ(E_NOINTERFACE, element->CallJavaScript(atl::CComBSTR(L"f"), 0, nullptr, nullptr));
    EXPECT_EQ(E_NOINTERFACE, element->put_url(atl::CComBSTR(L"http://example.com/")));
    atl::CComPtr<IWebBrowser2> none;
    EXPECT_EQ(E_NOINTERFACE, element->GetWebBrowser(&none.p));
    kept = nullptr;
}

// An element created directly, without markup or a window. It shows which setters keep their value
// for later and which need a browser or views that do not exist yet.
TEST_F(IEElement, AnElementNeverAttachedHasNoBrowser)
{
    atl::CComPtr<IFqIE> loose;
    ASSERT_EQ(S_OK, Util::Fq::CreateObject(IID_IFqIE, loose));
    ASSERT_TRUE(loose);
    EXPECT_EQ(E_NOINTERFACE, loose->put_url(atl::CComBSTR(L"http://example.com/")));
    atl::CComBSTR url;
    EXPECT_EQ(E_FAIL, loose->get_url(&url.m_str)) << "the address is not kept";
    EXPECT_EQ(E_NOINTERFACE, loose->Refresh());
    EXPECT_EQ(E_NOINTERFACE, loose->put_loadingText(atl::CComBSTR(L"x"))) << "no views yet";
    EXPECT_EQ(S_OK, loose->put_scriptWarningTips(atl::CComBSTR(L"x"))) << "kept for the bar";
    // Starts as TRUE so that the FALSE below has to come from the element.
    BOOL failed = TRUE;
    EXPECT_EQ(S_OK, loose->GetNavigateFailed(&failed));
    EXPECT_FALSE(failed);
    EXPECT_EQ(E_FAIL, loose->AttachTo(nullptr, nullptr));
}

// The overlays and the element refer to each other, a cycle that reference counting cannot end by
// itself. Uninit breaks it by dropping the overlays.
TEST_F(IEElement, UninitByTheHostLetsTheOverlaysGoSoTheElementCanGo)
{
    ASSERT_NO_FATAL_FAILURE(OpenElement("scriptWarningTips='tip' closebtnConfig='c'"));
    ASSERT_NO_FATAL_FAILURE(LoadPage());
    ScriptError();
    ASSERT_TRUE(impl->WarningBar().Exists());
    // The overlay children hold the element as their parent: kept past Uninit they would keep it alive.
    EXPECT_EQ(S_OK, element->Uninit());
    EXPECT_EQ(nullptr, impl->Views().LoadingText());
    EXPECT_FALSE(impl->WarningBar().Exists());
    EXPECT_EQ(E_NOINTERFACE, element->put_loadingText(atl::CComBSTR(L"x")));
    element->AddRef();
    // Release returns the count that remains. The AddRef before it is there to read that number
    // without giving up the test's reference, so 1 means the window's tree has let go as well.
    EXPECT_EQ(1u, element->Release()) << "only the test holds it";
}
