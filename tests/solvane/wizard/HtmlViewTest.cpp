// The wizard's HTML views and the agreement dialog. Under Wine the browser control is created and
// navigates but has no document, so the page side is a small model of our own behind the views'
// page operations; what the views build and when they insert it is the views' own.
#include "CDlgEuraPrompt.h"
#include "CDlgPrompt.h"
#include "CEuraHtmlCtrl.h"
#include "CPkgDetailHtmlCtrl.h"
#include "HtmlEscape.h"
#include "TestFolder.h"
#include "WizardConstants.h"
#include "WizardResource.h"
#include "WizardTestSupport.h"

#include <gtest/gtest.h>

#include <mshtmdid.h>

#include <functional>
#include <string>
#include <vector>

namespace {

const UINT PLACEHOLDER_ID = 1074;

// A top-level window with a placeholder static, counting the page-ready messages it gets.
class HostWindow : public CWnd
{
public:
    int readyMessages = 0;
    bool Make()
    {
        // The host borrows the system STATIC class, so no window class has to be registered. The
        // placeholder's odd position and size make it easy to tell whether a view really took them
        // over.
        if (!CreateEx(0, L"STATIC", L"host", WS_POPUP | WS_VISIBLE, 10, 10, 400, 300, nullptr, nullptr))
            return false;
        ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 9, 46, 251, 107, m_hWnd,
                          HMENU(UINT_PTR(PLACEHOLDER_ID)), nullptr, nullptr);
        return true;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The message is counted and swallowed here, so a test can tell how often a view announced
        // its page. Everything else goes to the base class.
        if (message == WM_EURAPAGE_READY)
        {
            ++readyMessages;
            return 1;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// The agreement page as lists: an insertion after an element stands first under it.
struct PageModel
{
    std::vector<std::wstring> titles;
    std::vector<std::wstring> texts;
};

class ModelEuraView : public CEuraHtmlCtrl
{
public:
    // With no page set, insertions fail just as they do when the elements are missing.
    PageModel* page = nullptr; // borrowed
    std::wstring pagePath;
    bool hasElements = true;
    bool realNavigation = false; // the browser's own navigations take seconds under Wine
    std::vector<std::wstring> navigations;

protected:
    CString GetPagePath() const override { return CString(pagePath.c_str()); }
    void NavigateToPage(const CString& path) override
    {
        // Every request is recorded, but the browser is only sent there when a test asks for real
        // navigation. Without it no completion arrives by itself, and the tests decide when the
        // page is ready.
        navigations.push_back(path.GetString());
        if (realNavigation)
            CEuraHtmlCtrl::NavigateToPage(path);
    }
    HRESULT InsertAfterElement(LPCWSTR elementId, LPCWSTR html) override
    {
        // The failure plays the part of a page whose element cannot be found, which the view must
        // not count as an inserted text.
        if (!hasElements || !page)
            return E_FAIL;
        // Any id other than EuraTitle lands in the texts. Inserting at the front copies what
        // happens when markup is put directly after the start of an element: the newest entry
        // stands first.
        auto& list = std::wstring(elementId) == L"EuraTitle" ? page->titles : page->texts;
        list.insert(list.begin(), html);
        return S_OK;
    }
};

class ModelDetailView : public CPkgDetailHtmlCtrl
{
public:
    std::vector<std::wstring> bodies;

protected:
    HRESULT SetBodyInnerHtml(LPCWSTR html) override
    {
        // Keeps every body in order, so a test can see both what was shown and how many times.
        bodies.push_back(html);
        return S_OK;
    }
};

class HtmlViewTest : public ::testing::Test
{
protected:
    // The browser control needs OLE on the thread that creates it. TearDown balances this call.
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr))); }
    void TearDown() override
    {
        // Messages still in the queue are handled while OLE is up, before it is shut down for this
        // thread.
        PumpMessages();
        OleUninitialize();
    }
    KeyedStrings m_strings;
    TestFolder m_dir;
};

std::wstring ReadWideFile(const std::wstring& path)
{
    std::string bytes = TestFolder::ReadFile(path);
    // Takes the bytes as UTF-16 text exactly as stored. A byte order mark would stay in the string
    // and show up in a comparison.
    return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
}

TEST_F(HtmlViewTest, OutsideTextIsEscaped)
{
    const struct
    {
        const wchar_t* in;
        const wchar_t* out;
    } cases[] = {
        {L"", L""},
        {L"plain 协议", L"plain 协议"},
        {L"<script>alert(1)</script>", L"&lt;script&gt;alert(1)&lt;/script&gt;"},
        {L"a & b \"c\" 'd'", L"a &amp; b &quot;c&quot; &#39;d&#39;"},
        {L"&amp;", L"&amp;amp;"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::wstring(c.out), HtmlEscape(c.in).GetString()) << c.in;

    // The number ties the two parts together: the title links to #Title3 and the text with number
    // 3 carries the matching anchor name. Only the outside text is escaped, not the markup around
    // it.
    EXPECT_EQ(std::wstring(L"<a href=\"#Title3\">&lt;img src=x onerror=run()&gt;</a><BR>"),
              CEuraHtmlCtrl::BuildTitleMarkup(3, L"<img src=x onerror=run()>").GetString());
    EXPECT_EQ(std::wstring(L"<a name=\"Title1\"></a><pre>x &lt;/pre&gt;&lt;b&gt;</pre>"),
              CEuraHtmlCtrl::BuildTextMarkup(1, L"x </pre><b>").GetString());
}

TEST_F(HtmlViewTest, ResourceUrlsEscapeBlanks)
{
    // Blanks are escaped in both the module path and the resource name, while the colon and the
    // backslashes stay as they are. The second form takes a numeric resource id.
    EXPECT_EQ(std::wstring(L"res://C:\\Program%20Files\\My%20App\\a.exe/page%201.htm"),
              CNqHtmlCtrl::BuildResourceUrl(L"C:\\Program Files\\My App\\a.exe", L"page 1.htm").GetString());
    EXPECT_EQ(std::wstring(L"res://C:\\x%20y.exe/129"), CNqHtmlCtrl::BuildResourceUrl(L"C:\\x y.exe", 129u).GetString());
}

TEST_F(HtmlViewTest, CreateFromStaticTakesThePlaceholdersPlaceAndId)
{
    HostWindow host;
    ASSERT_TRUE(host.Make());
    // Measured before the view is created, because afterwards the id belongs to the view. The two
    // points are converted from screen to host coordinates so that both rectangles compare
    // directly.
    RECT expected;
    ::GetWindowRect(::GetDlgItem(host.m_hWnd, PLACEHOLDER_ID), &expected);
    ::MapWindowPoints(nullptr, host.m_hWnd, reinterpret_cast<LPPOINT>(&expected), 2);

    CNqHtmlCtrl view;
    // An id that the host does not have must fail without creating anything, and the same object
    // can then still be created properly.
    EXPECT_FALSE(view.CreateFromStatic(4242, &host));
    ASSERT_TRUE(view.CreateFromStatic(PLACEHOLDER_ID, &host));
    // Looking up the placeholder's id now finds the view, so code that addresses the control by id
    // keeps working.
    EXPECT_EQ(view.m_hWnd, ::GetDlgItem(host.m_hWnd, PLACEHOLDER_ID));
    EXPECT_NE(nullptr, view.GetBrowser());
    RECT got;
    ::GetWindowRect(view.m_hWnd, &got);
    ::MapWindowPoints(nullptr, host.m_hWnd, reinterpret_cast<LPPOINT>(&got), 2);
    EXPECT_TRUE(EqualRect(&expected, &got));
    // WS_POPUP is part of the mask to show that it is absent: the view must be a visible child
    // window.
    EXPECT_EQ(DWORD(WS_CHILD | WS_VISIBLE), view.GetStyle() & (WS_CHILD | WS_VISIBLE | WS_POPUP));

    // The window goes, the object stays usable (its owner deletes it).
    view.DestroyWindow();
    EXPECT_EQ(nullptr, view.GetBrowser());
    host.DestroyWindow();
}

// Records the navigations the browser reports through the view's event sink.
class RecordingView : public CNqHtmlCtrl
{
public:
    std::vector<std::wstring> before;
    void OnBeforeNavigate2(LPCWSTR url, DWORD, LPCWSTR, BOOL* cancel) override
    {
        // The address is recorded before the base class runs, and the cancel flag is handed on so
        // that the base can still decide about the navigation.
        before.push_back(url);
        CNqHtmlCtrl::OnBeforeNavigate2(url, 0, nullptr, cancel);
    }
};

TEST_F(HtmlViewTest, NavigationReachesTheBrowserAndClearsDocumentReady)
{
    HostWindow host;
    ASSERT_TRUE(host.Make());
    RecordingView view;
    ASSERT_TRUE(view.CreateFromStatic(PLACEHOLDER_ID, &host));
    view.Navigate(L"about:blank");
    // The event arrives through the message queue some time after Navigate returns. The loop stops
    // at the first one and gives up after twenty rounds.
    for (int i = 0; i < 20 && view.before.empty(); ++i)
        PumpMessages();
    ASSERT_FALSE(view.before.empty());
    EXPECT_EQ(L"about:blank", view.before.front());
    EXPECT_FALSE(view.IsDocumentReady());
    host.DestroyWindow();
}

TEST_F(HtmlViewTest, DescriptionViewRunsNoScriptsAgreementViewDoes)
{
    HostWindow host;
    ASSERT_TRUE(host.Make());
    CPkgDetailHtmlCtrl detail;
    ASSERT_TRUE(detail.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{10, 138, 300, 218}, &host, 102));
    CEuraHtmlCtrl eura;
    ASSERT_TRUE(eura.CreateFromStatic(PLACEHOLDER_ID, &host));

    // The browser asks its client site for the download-control ambient property.
    auto ambient = [](CHtmlView& view) -> LONG {
        // Goes the way the browser itself does: from the control to its client site, then to the
        // site's IDispatch, where the ambient property is read.
        atl::CComPtr<IOleObject> object;
        object.QueryFrom(view.GetBrowser());
        atl::CComPtr<IOleClientSite> site;
        object->GetClientSite(&site);
        atl::CComPtr<IDispatch> disp;
        disp.QueryFrom(site);
        DISPPARAMS none = {};
        VARIANT result;
        VariantInit(&result);
        EXPECT_EQ(S_OK, disp->Invoke(DISPID_AMBIENT_DLCONTROL, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result,
                                     nullptr, nullptr));
        // An answer of another type counts as no flags, which makes the check on the description
        // view fail instead of reading a wrong member of the variant.
        return V_VT(&result) == VT_I4 ? V_I4(&result) : 0;
    };
    const LONG noRun = DLCTL_NO_SCRIPTS | DLCTL_NO_RUNACTIVEXCTLS | DLCTL_NO_DLACTIVEXCTLS | DLCTL_NO_JAVA;
    // Masking first means that all four flags must be set, while any further flags the view
    // returns do not matter.
    EXPECT_EQ(noRun, ambient(detail) & noRun);
    EXPECT_EQ(0, ambient(eura) & DLCTL_NO_SCRIPTS); // its page suppresses the context menu by script
    host.DestroyWindow();
}

TEST_F(HtmlViewTest, AgreementPageIsAlwaysOurs)
{
    HostWindow host;
    ASSERT_TRUE(host.Make());
    PageModel page;
    ModelEuraView view;
    view.page = &page;
    view.pagePath = m_dir / L"aueula.htm";
    view.realNavigation = true;

    // Nothing is inserted before the page was requested, and LoadPage needs a browser.
    view.InsertTitle(L"early");
    EXPECT_FALSE(view.LoadPage());
    EXPECT_TRUE(page.titles.empty());

    // A foreign page already lies at the path. LoadPage has to overwrite it before navigating, so
    // that its script is never what the browser is sent to.
    ASSERT_TRUE(TestFolder::WriteFile(view.pagePath, "<script>evil()</script>"));
    ASSERT_TRUE(view.CreateFromStatic(PLACEHOLDER_ID, &host));
    EXPECT_TRUE(view.LoadPage());
    EXPECT_EQ(std::wstring(L"<body oncontextmenu=\"return false;\">\r\n<div id=\"EuraTitle\"></div>\r\n"
                           L"<div id=\"EuraText\"></div>\r\n</body>\r\n"),
              ReadWideFile(view.pagePath));

    // Exactly one navigation: the failed LoadPage above must not have requested one.
    EXPECT_EQ(std::vector<std::wstring>{view.pagePath}, view.navigations);

    // Download completion tells the parent the page is ready.
    const int before = host.readyMessages;
    view.OnDownloadComplete();
    EXPECT_EQ(before + 1, host.readyMessages);

    // Empty texts add nothing; an element that cannot be found counts nothing.
    view.InsertTitle(L"");
    view.InsertText(L"");
    view.hasElements = false;
    view.InsertTitle(L"lost");
    // None of the attempts may raise the counter, neither the early one, the empty one nor the one
    // whose element was missing, as the counter supplies the numbers in the markup.
    EXPECT_EQ(0u, view.GetTitleCount());
    EXPECT_TRUE(page.titles.empty() && page.texts.empty());
    host.DestroyWindow();
}

TEST_F(HtmlViewTest, DescriptionWaitsForThePageThenReplacesAtOnce)
{
    ModelDetailView view;
    view.ShowHtml(L"");
    EXPECT_TRUE(view.bodies.empty());
    EXPECT_FALSE(view.HasPendingHtml());

    // The page is not ready, so the text is held back. The second call replaces the first, and
    // only the latest text is shown on completion.
    view.ShowHtml(L"<p>first</p>");
    view.ShowHtml(L"<p>second</p>");
    EXPECT_TRUE(view.HasPendingHtml());
    view.bodies.clear();

    view.OnDownloadComplete();
    EXPECT_TRUE(view.IsDocumentReady());
    EXPECT_FALSE(view.HasPendingHtml());
    ASSERT_EQ(1u, view.bodies.size());
    EXPECT_EQ(L"<p>second</p>", view.bodies[0]);

    // Once the document is ready, a text goes to the page at once and nothing is left pending.
    view.ShowHtml(L"<p>third</p>");
    EXPECT_FALSE(view.HasPendingHtml());
    EXPECT_EQ(L"<p>third</p>", view.bodies.back());

    // A second completion with nothing pending shows nothing again.
    view.bodies.clear();
    view.OnDownloadComplete();
    EXPECT_TRUE(view.bodies.empty());
}

// The agreement dialog with the page model behind its view.
class ModelEuraDialog : public CDlgEuraPrompt
{
public:
    PageModel page;
    std::wstring pagePath;
    std::function<void(ModelEuraDialog&)> answer;
    std::vector<INT_PTR> confirmations; // answers of the decline confirmation, in order
    int confirmationsAsked = 0;
    std::wstring infoText;
    RECT createdAt = {};

    // The cast is valid because CreateView below makes nothing but this type.
    ModelEuraView* View() const { return static_cast<ModelEuraView*>(GetView()); }
    BOOL OnInitDialog() override
    {
        // The base runs first, since it creates the controls and the view that the info text and
        // the answer function rely on.
        const BOOL r = CDlgEuraPrompt::OnInitDialog();
        infoText = WindowText(::GetDlgItem(m_hWnd, IDC_EURA_INFO));
        if (answer)
            answer(*this);
        return r;
    }

protected:
    std::unique_ptr<CEuraHtmlCtrl> CreateView() override
    {
        auto view = std::unique_ptr<ModelEuraView>(new ModelEuraView);
        view->page = &page;
        view->pagePath = pagePath;
        return std::unique_ptr<CEuraHtmlCtrl>(view.release());
    }
    INT_PTR ConfirmDecline() override
    {
        // The index is taken before the counter goes up, so the counter gives the number of
        // questions. When the prepared answers run out, the real prompt is shown, which the last
        // test uses by preparing none.
        const size_t i = size_t(confirmationsAsked++);
        if (i < confirmations.size())
            return confirmations[i];
        return CDlgEuraPrompt::ConfirmDecline();
    }
};

void Click(HWND dlg, int id)
{
    // Posted, not sent: the answers run inside OnInitDialog, and the click should be handled after
    // it returns. Two clicks in a row keep their order.
    PostMessageW(dlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(GetDlgItem(dlg, id)));
}

TEST_F(HtmlViewTest, AgreementsListLastAddedFirstAndRenumberOnEveryReady)
{
    const std::wstring a = m_dir / L"a.txt";
    const std::wstring b = m_dir / L"b.txt";
    ASSERT_TRUE(TestFolder::WriteFile(a, "text A <b>"));
    ASSERT_TRUE(TestFolder::WriteFile(b, "\xE5\x8D\x8F\xE8\xAE\xAE B")); // UTF-8 "协议 B"

    ModelEuraDialog dlg;
    dlg.pagePath = m_dir / L"aueula.htm";
    // An entry without a title or without a file path is refused, so these two calls leave the
    // dialog with no agreements.
    dlg.AddEura(L"", b.c_str());
    dlg.AddEura(L"no file", L"");
    EXPECT_FALSE(dlg.HasEura());
    dlg.AddEura(L"A", a.c_str());
    dlg.AddEura(L"B & co", b.c_str());
    EXPECT_EQ(2, dlg.GetEuraCount());
    // The ready message is sent twice, so both rounds of insertions are complete before the posted
    // click closes the dialog.
    dlg.answer = [](ModelEuraDialog& d) {
        ::SendMessageW(d.m_hWnd, WM_EURAPAGE_READY, 0, 0);
        ::SendMessageW(d.m_hWnd, WM_EURAPAGE_READY, 0, 0);
        Click(d.m_hWnd, IDOK);
    };
    EXPECT_EQ(IDOK, dlg.DoModal());
    EXPECT_EQ(L"count 2", dlg.infoText);

    // The first round numbers A and B 1 and 2, the second goes on with 3 and 4. Each insertion
    // stands first, so the list reads backwards from 4 to 1. Numbering on keeps the anchors
    // distinct.
    const std::vector<std::wstring> titles = {
        L"<a href=\"#Title4\">B &amp; co</a><BR>", L"<a href=\"#Title3\">A</a><BR>",
        L"<a href=\"#Title2\">B &amp; co</a><BR>", L"<a href=\"#Title1\">A</a><BR>"};
    const std::vector<std::wstring> texts = {
        L"<a name=\"Title4\"></a><pre>协议 B</pre>", L"<a name=\"Title3\"></a><pre>text A &lt;b&gt;</pre>",
        L"<a name=\"Title2\"></a><pre>协议 B</pre>", L"<a name=\"Title1\"></a><pre>text A &lt;b&gt;</pre>"};
    EXPECT_EQ(titles, dlg.page.titles);
    EXPECT_EQ(texts, dlg.page.texts);
}

TEST_F(HtmlViewTest, AgreementFilesOutsideTheLimitsAreLeftOutButTitled)
{
    // The limit itself is already too large: one byte less is the biggest file shown. An empty or
    // missing file also gives no text, but its title is listed in every case.
    const struct
    {
        const char* name;
        size_t bytes; // 0 with missing = true: no file at all
        bool missing;
        bool shown;
    } cases[] = {
        {"one byte", 1, false, true},
        {"largest", CDlgEuraPrompt::MAX_EURA_FILE_BYTES - 1, false, true},
        {"too large", CDlgEuraPrompt::MAX_EURA_FILE_BYTES, false, false},
        {"empty", 0, false, false},
        {"missing", 0, true, false},
    };
    for (const auto& c : cases)
    {
        const std::wstring path = m_dir / L"eula.txt";
        // All cases use the same path, so the file of the previous one must be removed or the
        // missing case would find it.
        DeleteFileW(path.c_str());
        if (!c.missing)
        {
            ASSERT_TRUE(TestFolder::WriteFile(path, std::string(c.bytes, 'x'))) << c.name;
        }
        ModelEuraDialog dlg;
        dlg.pagePath = m_dir / L"aueula.htm";
        dlg.AddEura(L"T", path.c_str());
        dlg.answer = [](ModelEuraDialog& d) {
            ::SendMessageW(d.m_hWnd, WM_EURAPAGE_READY, 0, 0);
            Click(d.m_hWnd, IDOK);
        };
        EXPECT_EQ(IDOK, dlg.DoModal()) << c.name;
        EXPECT_EQ(1u, dlg.page.titles.size()) << c.name;
        EXPECT_EQ(c.shown ? 1u : 0u, dlg.page.texts.size()) << c.name;
    }
}

TEST_F(HtmlViewTest, DeclineAsksAndOnlyQuitEndsTheDialog)
{
    const std::wstring path = m_dir / L"eula.txt";
    ASSERT_TRUE(TestFolder::WriteFile(path, "terms"));
    // Each case lists the prepared confirmation answers, the clicks, the result of the dialog and
    // how often the question must have been asked. The close box has to ask just like the cancel
    // button.
    const struct
    {
        const char* name;
        std::vector<INT_PTR> confirmations;
        std::function<void(HWND)> act;
        INT_PTR result;
        int asked;
    } cases[] = {
        {"accept", {}, [](HWND d) { Click(d, IDOK); }, IDOK, 0},
        {"decline then quit", {IDCANCEL}, [](HWND d) { Click(d, IDCANCEL); }, IDCANCEL, 1},
        // Continue keeps the dialog open: the accept that follows is the answer.
        {"decline, continue, accept", {IDOK}, [](HWND d) { Click(d, IDCANCEL); Click(d, IDOK); }, IDOK, 1},
        {"close box then quit", {IDCANCEL}, [](HWND d) { PostMessageW(d, WM_SYSCOMMAND, SC_CLOSE, 0); },
         IDCANCEL, 1},
    };
    for (const auto& c : cases)
    {
        ModelEuraDialog dlg;
        dlg.pagePath = m_dir / L"aueula.htm";
        dlg.AddEura(L"T", path.c_str());
        dlg.confirmations = c.confirmations;
        dlg.answer = [&](ModelEuraDialog& d) { c.act(d.m_hWnd); };
        EXPECT_EQ(c.result, dlg.DoModal()) << c.name;
        EXPECT_EQ(c.asked, dlg.confirmationsAsked) << c.name;
    }
}

// The real confirmation: a CBT hook answers the prompt when it is activated.
HHOOK g_hook = nullptr;
int g_promptButton = 0;
std::wstring g_promptUpper;

LRESULT CALLBACK AnswerPrompt(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_ACTIVATE)
    {
        HWND w = HWND(wParam);
        // The hook sees every window activated on this thread. Only one that has both prompt
        // buttons is answered, which leaves the agreement dialog alone.
        if (::GetDlgItem(w, IDC_PROMPT_RIGHT) && ::GetDlgItem(w, IDC_PROMPT_LEFT))
        {
            g_promptUpper = WindowText(::GetDlgItem(w, IDC_UPPER_TEXT));
            Click(w, g_promptButton);
        }
    }
    return CallNextHookEx(g_hook, code, wParam, lParam);
}

TEST_F(HtmlViewTest, DeclineConfirmationIsTheTwoButtonPrompt)
{
    const std::wstring path = m_dir / L"eula.txt";
    ASSERT_TRUE(TestFolder::WriteFile(path, "terms"));
    const struct
    {
        // The left button quits, so the agreement dialog ends with IDCANCEL. The right one
        // continues, and the accept behind it ends the dialog with IDOK.
        int button;
        INT_PTR result;
    } cases[] = {{IDC_PROMPT_LEFT, IDCANCEL}, {IDC_PROMPT_RIGHT, IDOK}};
    for (const auto& c : cases)
    {
        g_promptButton = c.button;
        g_promptUpper.clear();
        // Limited to the current thread, so the procedure can live in the test program itself and
        // windows of other threads are not touched.
        g_hook = SetWindowsHookExW(WH_CBT, AnswerPrompt, nullptr, GetCurrentThreadId());
        ASSERT_NE(nullptr, g_hook);
        ModelEuraDialog dlg;
        dlg.pagePath = m_dir / L"aueula.htm";
        dlg.AddEura(L"T", path.c_str());
        // After a continue the dialog is still there for the accept posted behind the decline.
        dlg.answer = [](ModelEuraDialog& d) {
            Click(d.m_hWnd, IDCANCEL);
            Click(d.m_hWnd, IDOK);
        };
        EXPECT_EQ(c.result, dlg.DoModal());
        // The hook is removed before the next round installs its own, otherwise two would be
        // active and the prompt would be clicked by both.
        UnhookWindowsHookEx(g_hook);
        g_hook = nullptr;
        EXPECT_EQ(KeyedStrings::Text(L"IDS_INSTALLPAGE_EURATIP1"), g_promptUpper);
    }
}

} // namespace
