// What both browser elements decide the same way: the page's keys (by virtual key, on a key going down
// only), new windows (only http and https addresses reach the shell), the navigation cookie, the browser
// window's show command, the end of a load over the views, and the host forwarding with the element's
// own dispatch member.
#include "WebTestSupport.h"

#include <string>
#include <vector>

#include "ControlsTestSupport.h"
#include "atl/ComBSTR.h"
#include "atl/ComVariant.h"
#include "web/CFqBrowserOuterHost.h"
#include "web/CFqBrowserViews.h"
#include "web/FqBrowserRules.h"

using FqBrowserRules::PageKey;

namespace {

// The opener is a plain function pointer and cannot carry any state, so the recorded addresses
// have to be kept in a global. Tests must clear it before they count.
std::vector<std::wstring> g_opened;
BOOL RecordOpen(LPCWSTR url)
{
    g_opened.push_back(url);
    return TRUE;
}

// Puts the recorder in place for one scope. The destructor takes it out even when an ASSERT leaves
// the test early, so no later test records into this list.
struct OpenerRecorder {
    OpenerRecorder()
    {
        g_opened.clear();
        FqBrowserRules::SetUrlOpener(&RecordOpen);
    }
    ~OpenerRecorder() { FqBrowserRules::SetUrlOpener(nullptr); }
};

// Splits the 64-bit count into the two halves of a FILETIME. The cast keeps the low 32 bits and
// the shift brings down the rest: 116444736000000000 becomes 0x019DB1DE high and 0xD53E8000 low.
FILETIME FileTime(ULONGLONG value)
{
    FILETIME t;
    t.dwLowDateTime = static_cast<DWORD>(value);
    t.dwHighDateTime = static_cast<DWORD>(value >> 32);
    return t;
}

// An outer host that records what reached it and answers with its own codes.
class RecordingHost : public IIEHost {
public:
    std::vector<std::string> calls;
    DISPID lastMember = 0;
    // Returned by Invoke, GetIDsOfNames and the recorded calls alike. A test sets it to an unusual
    // code to see that the answer comes from here and not from the forwarding object.
    HRESULT answer = S_OK;

    // Answers for three interfaces and counts a reference for each pointer it hands out. A refusal
    // clears the output pointer, as COM requires.
    STDMETHOD(QueryInterface)(REFIID riid, void **out) override
    {
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IActiveXHost) || IsEqualIID(riid, IID_IIEHost)) {
            *out = static_cast<IIEHost *>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHOD_(ULONG, AddRef)() override { return ++refs; }
    // Never deletes, because the object lives on the test's stack. The count starts at 1 for the
    // test itself, so a return to 1 means that everyone else has let go.
    STDMETHOD_(ULONG, Release)() override { return --refs; }
    STDMETHOD(Invoke)(DISPID member, REFIID, LCID, WORD, DISPPARAMS *, VARIANT *, EXCEPINFO *, UINT *) override
    {
        calls.push_back("Invoke");
        lastMember = member;
        return answer;
    }
    STDMETHOD(GetIDsOfNames)(REFIID, LPOLESTR *, UINT, LCID, DISPID *ids) override
    {
        // The id is written even when the answer is a failure code. Seeing 7 afterwards shows that
        // the caller's own array was passed through.
        calls.push_back("GetIDsOfNames");
        ids[0] = 7;
        return answer;
    }
    STDMETHOD(OnDocumentComplete)() override { return Record("OnDocumentComplete"); }
    STDMETHOD(ShowContextMenu)(DWORD, POINT *, IUnknown *, IDispatch *) override { return Record("ShowContextMenu"); }
    STDMETHOD(OnBrowserMouseDown)() override { return Record("OnBrowserMouseDown"); }
    STDMETHOD(ShowMessage)() override { return Record("ShowMessage"); }
    STDMETHOD(OnRefresh)() override { return Record("OnRefresh"); }
    STDMETHOD(GetDropTarget)(IDropTarget *, IDropTarget **) override { return Record("GetDropTarget"); }
    STDMETHOD(OnScriptError)() override { return Record("OnScriptError"); }
    ULONG refs = 1;

private:
    HRESULT Record(const char *name)
    {
        calls.push_back(name);
        return answer;
    }
};

// The six host calls with what each answers without a host.
struct HostCall {
    const char *name;
    HRESULT (*call)(CFqBrowserOuterHost &);
    HRESULT withoutHost;
};
// The same table is run twice, without a host and with one. ShowMessage is the one call that
// answers S_FALSE without a host, the others answer S_OK.
const HostCall kHostCalls[] = {
    {"OnDocumentComplete", [](CFqBrowserOuterHost &h) { return h.OnDocumentComplete(); }, S_OK},
    {"ShowContextMenu", [](CFqBrowserOuterHost &h) { return h.ShowContextMenu(0, nullptr, nullptr, nullptr); }, S_OK},
    {"OnBrowserMouseDown", [](CFqBrowserOuterHost &h) { return h.OnBrowserMouseDown(); }, S_OK},
    {"ShowMessage", [](CFqBrowserOuterHost &h) { return h.ShowMessage(); }, S_FALSE},
    {"OnRefresh", [](CFqBrowserOuterHost &h) { return h.OnRefresh(); }, S_OK},
    {"GetDropTarget",
     [](CFqBrowserOuterHost &h) {
         IDropTarget *target = nullptr;
         return h.GetDropTarget(nullptr, &target);
     },
     S_OK},
};

// Stands for both a property write and a read. With arguments it passes the DISPID_PROPERTYPUT
// named argument that Automation requires for a write. With a count of 0 it makes a read without
// any arguments.
HRESULT InvokeWith(CFqBrowserOuterHost &host, DISPID member, VARIANT *args, UINT count)
{
    DISPID put = DISPID_PROPERTYPUT;
    DISPPARAMS params = {args, count ? &put : nullptr, count, count ? 1u : 0u};
    return host.Invoke(member, IID_NULL, 0, count ? DISPATCH_PROPERTYPUT : DISPATCH_PROPERTYGET, &params, nullptr,
                       nullptr, nullptr);
}

} // namespace

TEST(BrowserRules, OnlyAKeyGoingDownActsByItsVirtualKey)
{
    // Characters and virtual keys share the same number range, so the message has to be checked
    // before the number. The control key matters for C, which copies only with it, while F5
    // refreshes either way.
    const struct {
        UINT message;
        WPARAM wParam;
        bool control;
        PageKey expected;
    } cases[] = {
        {WM_KEYDOWN, VK_F5, false, PageKey::Refresh},
        {WM_KEYDOWN, VK_F5, true, PageKey::Refresh},
        {WM_KEYDOWN, VK_ESCAPE, false, PageKey::Escape},
        {WM_KEYDOWN, 'C', true, PageKey::Copy},
        {WM_KEYDOWN, 'C', false, PageKey::None},
        {WM_KEYDOWN, VK_NUMPAD3, true, PageKey::None}, // 0x63, the character 'c'
        {WM_CHAR, 't', false, PageKey::None},         // the character 't' is F5's number
        {WM_CHAR, 0x1B, false, PageKey::None},        // Escape's character
        {WM_CHAR, 'c', true, PageKey::None},
        {WM_CHAR, 'C', true, PageKey::None},
        {WM_KEYUP, VK_F5, false, PageKey::None},      // the release counts no second time
        {WM_KEYUP, VK_ESCAPE, false, PageKey::None},
        {WM_KEYUP, 'C', true, PageKey::None},
        {WM_SYSKEYDOWN, VK_F5, false, PageKey::None},
        {WM_SYSCHAR, 't', false, PageKey::None},
        {WM_KEYDOWN, 'T', false, PageKey::None},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.message << " " << c.wParam << " " << c.control);
        EXPECT_EQ(c.expected, FqBrowserRules::ClassifyKey(c.message, c.wParam, c.control));
        // Being a key message is the wider question: releases, characters and system keys all pass
        // here, although most of them are classified as None.
        EXPECT_TRUE(FqBrowserRules::IsKeyMessage(c.message));
    }
    // The values directly outside the range from WM_KEYFIRST to WM_KEYLAST show that both ends are
    // exact.
    EXPECT_FALSE(FqBrowserRules::IsKeyMessage(WM_KEYFIRST - 1));
    EXPECT_FALSE(FqBrowserRules::IsKeyMessage(WM_KEYLAST + 1));
    EXPECT_FALSE(FqBrowserRules::IsKeyMessage(WM_LBUTTONDOWN));
}

TEST(BrowserRules, NewWindowsHandOnlyWebAddressesToTheShell)
{
    // Must stand before the first decision, so that the addresses permitted below end up in the
    // list and not in a real browser.
    OpenerRecorder recorder;
    // The scheme is compared without regard to case, but the scheme alone is not enough: a bare
    // http: is refused, and so are an empty and a null address.
    const struct {
        const wchar_t *url;
        bool opened;
    } cases[] = {
        {L"http://example.com/a", true},
        {L"https://example.com/", true},
        {L"HTTPS://EXAMPLE.COM/", true},
        {L"ftp://example.com/", false},
        {L"file:///C:/windows/system32/calc.exe", false},
        {L"C:\\windows\\system32\\calc.exe", false},
        {L"javascript:alert(1)", false},
        {L"jvfile:///skin/a.html", false},
        {L"\\\\server\\share\\run.exe", false},
        {L"http:", false},
        {L"", false},
        {nullptr, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.url ? c.url : L"(null)");
        g_opened.clear();
        VARIANT_BOOL cancel = VARIANT_FALSE;
        // The return value tells whether the address went to the opener, while the cancel flag is
        // set in either case. A refused address therefore opens nothing at all, neither in the
        // shell nor as a popup.
        EXPECT_EQ(c.opened, FqBrowserRules::DecideNewWindow(true, c.url, &cancel));
        EXPECT_EQ(VARIANT_TRUE, cancel) << "the browser's own window never opens while the switch is on";
        ASSERT_EQ(c.opened ? 1u : 0u, g_opened.size());
        if (c.opened) {
            // The address must arrive exactly as given, so the upper-case one is not rewritten on
            // its way.
            EXPECT_EQ(std::wstring(c.url), g_opened[0]);
        }

        // With the switch off the popup goes ahead and nothing is opened.
        cancel = VARIANT_FALSE;
        EXPECT_FALSE(FqBrowserRules::DecideNewWindow(false, c.url, &cancel));
        EXPECT_EQ(VARIANT_FALSE, cancel);
    }
    g_opened.clear();
    EXPECT_TRUE(FqBrowserRules::DecideNewWindow(true, L"http://example.com/", nullptr)) << "no cancel flag given";
    EXPECT_EQ(1u, g_opened.size());
}

TEST(BrowserRules, NavigationCookieCountsMillisecondsSince1970)
{
    // The start of 1970 as a FILETIME, which counts steps of 100 nanoseconds from the start of
    // 1601. One millisecond is 10000 steps.
    const ULONGLONG epoch = 116444736000000000ULL;
    // The count is the difference to the epoch divided by 10000 and rounded down: 15000000 steps
    // give 1500, and 9999 steps give 0. The value 1798761600000 does not fit in 32 bits, so it
    // shows that nothing is cut off. Times before the epoch give 0, where an unsigned subtraction
    // would wrap.
    const struct {
        ULONGLONG fileTime;
        ULONGLONG ms;
        const wchar_t *cookie;
    } cases[] = {
        {epoch + 10000ULL * 1500, 1500, L"X-OSKARN-GZ2=1500;"},
        {epoch, 0, L"X-OSKARN-GZ2=0;"},
        {epoch + 9999, 0, L"X-OSKARN-GZ2=0;"}, // whole milliseconds
        {epoch + 10000ULL * 1798761600000ULL, 1798761600000ULL, L"X-OSKARN-GZ2=1798761600000;"},
        {epoch - 1, 0, L"X-OSKARN-GZ2=0;"}, // before 1970: no wrap to a huge number
        {0, 0, L"X-OSKARN-GZ2=0;"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.cookie);
        EXPECT_EQ(c.ms, FqBrowserRules::MillisecondsSince1970(FileTime(c.fileTime)));
        EXPECT_STREQ(c.cookie, FqBrowserRules::NavigationCookie(FileTime(c.fileTime)));
    }
}

TEST(BrowserRules, BrowserWindowFollowsTheElementUnlessAnOverlayCoversIt)
{
    // A visible element shows its window with SW_SHOWNA, which does not activate it and so leaves
    // the focus alone. While an overlay covers a visible element the window is left as it is, but
    // a hidden element hides it in either case.
    EXPECT_EQ(SW_SHOWNA, FqBrowserRules::BrowserWindowShowCommand(true, false));
    EXPECT_EQ(FqBrowserRules::kLeaveWindow, FqBrowserRules::BrowserWindowShowCommand(true, true));
    EXPECT_EQ(SW_HIDE, FqBrowserRules::BrowserWindowShowCommand(false, false));
    EXPECT_EQ(SW_HIDE, FqBrowserRules::BrowserWindowShowCommand(false, true));
}

TEST(BrowserOuterHost, ElementsOwnMemberAndEverythingElseToTheHost)
{
    CFqBrowserOuterHost host;
    EXPECT_TRUE(host.DefaultBrowser());

    // Without a host: the own member only.
    for (const wchar_t *spelling : {L"EnableDefaultExplorer", L"enabledefaultexplorer", L"ENABLEDEFAULTEXPLORER"}) {
        LPOLESTR names[] = {const_cast<LPOLESTR>(spelling)};
        DISPID id = 0;
        // The name is matched without regard to case, so all three spellings give the same id.
        EXPECT_EQ(S_OK, host.GetIDsOfNames(IID_NULL, names, 1, 0, &id));
        EXPECT_EQ(-44344, id);
    }
    LPOLESTR other[] = {const_cast<LPOLESTR>(L"DoSomething")};
    DISPID id = 0;
    EXPECT_EQ(DISP_E_UNKNOWNNAME, host.GetIDsOfNames(IID_NULL, other, 1, 0, &id));
    EXPECT_EQ(S_OK, host.GetIDsOfNames(IID_NULL, nullptr, 0, 0, nullptr)) << "no names";
    // The second name stands for a named argument, which the member does not have. The call fails
    // as a whole but still fills both entries: the first with the member's id, the second with
    // DISPID_UNKNOWN in place of the 0 it started with.
    LPOLESTR withNamedArgument[] = {const_cast<LPOLESTR>(L"EnableDefaultExplorer"), const_cast<LPOLESTR>(L"x")};
    DISPID ids[2] = {};
    EXPECT_EQ(DISP_E_UNKNOWNNAME, host.GetIDsOfNames(IID_NULL, withNamedArgument, 2, 0, ids));
    EXPECT_EQ(-44344, ids[0]);
    EXPECT_EQ(DISPID_UNKNOWN, ids[1]);
    for (const HostCall &c : kHostCalls)
        EXPECT_EQ(c.withoutHost, c.call(host)) << c.name;

    // The switch: a VT_BOOL first argument sets it; reading or another type changes nothing.
    atl::CComVariant off(false), on(true), number(static_cast<LONG>(0));
    EXPECT_EQ(S_OK, InvokeWith(host, -44344, &off, 1));
    EXPECT_FALSE(host.DefaultBrowser());
    EXPECT_EQ(S_OK, InvokeWith(host, -44344, nullptr, 0));
    EXPECT_FALSE(host.DefaultBrowser()) << "a read leaves it";
    EXPECT_EQ(S_OK, InvokeWith(host, -44344, &number, 1));
    EXPECT_FALSE(host.DefaultBrowser()) << "not a VT_BOOL";
    EXPECT_EQ(S_OK, InvokeWith(host, 5, &on, 1));
    EXPECT_FALSE(host.DefaultBrowser()) << "another member";
    // Turns the switch on again, so that the write through the host further down has something to
    // change.
    EXPECT_EQ(S_OK, InvokeWith(host, -44344, &on, 1));
    EXPECT_TRUE(host.DefaultBrowser());

    // With a host: every call goes on, the switch's too, with the host's answer.
    RecordingHost outer;
    outer.answer = E_ACCESSDENIED;
    host.Set(&outer);
    EXPECT_EQ(&outer, host.Get());
    // The switch takes effect although the host answers with an error, because the value is stored
    // first and the call is forwarded afterwards. The caller still gets the host's code.
    EXPECT_EQ(E_ACCESSDENIED, InvokeWith(host, -44344, &off, 1));
    EXPECT_FALSE(host.DefaultBrowser()) << "set before it went on";
    EXPECT_EQ(-44344, outer.lastMember);
    EXPECT_EQ(E_ACCESSDENIED, host.GetIDsOfNames(IID_NULL, other, 1, 0, &id));
    EXPECT_EQ(7, id);
    id = 0;
    LPOLESTR own[] = {const_cast<LPOLESTR>(L"EnableDefaultExplorer")};
    EXPECT_EQ(S_OK, host.GetIDsOfNames(IID_NULL, own, 1, 0, &id)) << "the own name is answered here";
    EXPECT_EQ(-44344, id);
    // With a host, its answer replaces each of the defaults in the table, including the S_FALSE of
    // ShowMessage.
    for (const HostCall &c : kHostCalls)
        EXPECT_EQ(E_ACCESSDENIED, c.call(host)) << c.name;
    // GetIDsOfNames appears once although it was called twice with a host: the lookup of the
    // element's own name never reached it. The single Invoke is the write to the switch.
    const std::vector<std::string> expected = {"Invoke",         "GetIDsOfNames",      "OnDocumentComplete",
                                               "ShowContextMenu", "OnBrowserMouseDown", "ShowMessage",
                                               "OnRefresh",       "GetDropTarget"};
    EXPECT_EQ(expected, outer.calls);

    // An object that is no IIEHost leaves no host.
    atl::CComPtr<IJvData> notAHost;
    Util::Data::CreateJvData(&notAHost.p);
    // The old host is dropped even though the new object is refused. This also matters for the end
    // of the test: outer is declared after host and destroyed before it, so host must not hold it
    // any longer by then.
    host.Set(notAHost);
    EXPECT_EQ(nullptr, host.Get());
    EXPECT_EQ(S_FALSE, host.ShowMessage());
    EXPECT_EQ(1u, outer.refs) << "the old host let go";
}

class BrowserViewsLoad : public MarkupWindowFixture {};

TEST_F(BrowserViewsLoad, FinishLoadShowsTheErrorViewOnlyAfterAFailure)
{
    Open("<Win name='main' rect='0,0,400,300'><children><Frame name='browser' rect='0,0,400,300'/></children></Win>",
         400, 300);
    atl::CComPtr<IFqFrame> element = Find<IFqFrame>(L"browser");
    ASSERT_TRUE(element);
    CFqBrowserViews views(nullptr);
    ASSERT_EQ(S_OK, views.Create(element));
    auto hidden = [](IFqFrame *f) {
        BOOL h = FALSE;
        f->get_hidden(&h);
        return h != FALSE;
    };

    // The path of a load that succeeds: FinishLoad hides the overlay and returns true, which tells
    // the caller that the page can be shown.
    views.ShowLoadingView();
    EXPECT_TRUE(views.OverlayShown());
    EXPECT_TRUE(views.FinishLoad()) << "the page shows";
    EXPECT_FALSE(views.OverlayShown());
    EXPECT_TRUE(hidden(views.LoadingGif()));
    EXPECT_TRUE(hidden(views.ErrorText()));

    views.ShowLoadingView();
    // Marking the failure is a separate step before the load ends. FinishLoad then reads the mark,
    // swaps the loading view for the error view, and returns false so that the page stays covered.
    views.MarkNavigationFailed();
    EXPECT_FALSE(views.FinishLoad()) << "the error view instead";
    EXPECT_TRUE(views.OverlayShown());
    EXPECT_TRUE(views.NavigationFailed());
    EXPECT_TRUE(hidden(views.LoadingGif()));
    EXPECT_FALSE(hidden(views.ErrorText()));
    EXPECT_FALSE(hidden(views.RetryLink()));

    // Starting another load must clear the mark. If it stayed set, the FinishLoad below would show
    // the error view again for a load that did not fail.
    views.ShowLoadingView();
    EXPECT_FALSE(views.NavigationFailed()) << "a new load starts clean";
    EXPECT_TRUE(views.FinishLoad());
}
