// The tab control in a real window with real input: one tab pushed at a time, pages made on demand by
// the page providers (listeners asked with the tab, the container and the page's out pointer, and page
// creators) and from an xtml document, shown and hidden with their tabs, events 864-869, the
// overlap margins, equal widths, a page floated into its own window and docked back when it closes,
// the selection operations and their failures, a refused duplicate that is not announced.
#include <gtest/gtest.h>

#include <fstream>

#include "runtime/CFqRefSink.h"
#include "ToolbarTestSupport.h"

using atl::CComPtr;
using atl::CComQIPtr;

namespace {

// Makes a frame named after the tab in the page container, counting what it made.
class PageMaker : public CFqDispatchSink<IFqTabPageCreator, &IID_IFqTabPageCreator> {
public:
    // A refusal and a missing argument both return S_OK with *page left unwritten, so to the
    // caller they look like a provider that has nothing for this tab; E_FAIL is kept for a control
    // that could not be created. On success Detach hands the local reference over to the caller,
    // so nothing is released here.
    STDMETHOD(CreatePage)(IFqControl *tab, IFqElement *parent, IFqControl **page) override
    {
        // Counted before the refusal check, so a refused request still raises this count while
        // made_ stays as it was. The tests rely on the difference to tell "not asked" from "asked
        // but made nothing".
        ++asked;
        if (refuse || !tab || !parent || !page)
            return S_OK;
        CComPtr<IFqControl> made;
        Util::Fq::CreateObject(IID_IFqControl, made);
        if (!made)
            return E_FAIL;
        CJvBSTR name;
        tab->get_name(&name);
        // The prefix is what the fixture's Page() searches for: the page of tab t2 is found as
        // "page-t2".
        made->put_name(CJvBSTR((std::wstring(L"page-") + name.GetString()).c_str()));
        made->put_anchor(CJvBSTR(L"LEFT|TOP|RIGHT|BOTTOM"));
        // Attached before it is handed out, so the page already sits in the container when the tab
        // control receives it.
        made->AttachTo(parent, nullptr);
        ++made_;
        *page = made.Detach();
        return S_OK;
    }
    STDMETHOD(Reserved8)() override { return S_OK; }
    STDMETHOD_(void, Reserved9)() override {}
    int asked = 0, made_ = 0;
    bool refuse = false;
};

// A provider in the listener form: OnEvent(tab button, page container, &page) in place of (event id,
// sender, bag); makes a frame named "listened-" and the tab's name, except for the tabs it refuses.
class ListenedPages : public CFqDispatchSink<IFqEventListener, &IID_IFqEventListener> {
public:
    // The declared parameter types are only those of the interface's signature. The body casts all
    // three back to the tab, the container and the out pointer, so this sink must only be
    // registered as a page provider and never as an ordinary event listener.
    STDMETHOD(OnEvent)(int tabWord, IFqEventSupporter *containerWord, IJvData *pageWord) override
    {
        IFqTabButton *tab = reinterpret_cast<IFqTabButton *>(static_cast<INT_PTR>(tabWord));
        IFqFrame *container = reinterpret_cast<IFqFrame *>(containerWord);
        IFqFrame **page = reinterpret_cast<IFqFrame **>(pageWord);
        ++asked;
        if (!tab || !container || !page)
            return E_INVALIDARG;
        CJvBSTR name;
        CComQIPtr<IFqElement>(tab)->get_name(&name);
        // Success without writing *page means "no page from me", which lets the control go on to
        // the next provider.
        if (refused == name.GetString())
            return S_OK;
        CComPtr<IFqControl> made;
        Util::Fq::CreateObject(IID_IFqControl, made);
        if (!made)
            return E_FAIL;
        made->put_name(CJvBSTR((std::wstring(L"listened-") + name.GetString()).c_str()));
        made->AttachTo(CComQIPtr<IFqElement>(container), nullptr);
        // CopyTo adds a reference for the caller, because the local pointer still releases its own
        // at the end of the scope.
        CComQIPtr<IFqFrame>(made.p).CopyTo(page);
        return S_OK;
    }
    int asked = 0;
    std::wstring refused;
};

// Three buttons of 60 x 30, so 180 pixels in a row: they fit the default control width of 300, and
// overflow the 100 used by the equal widths test unless they are resized.
std::string Tabs()
{
    std::string tabs;
    for (const char *name : {"t1", "t2", "t3"})
        tabs += std::string("<TabButton name='") + name + "' rect='0,0,60,30' text='" + name + "'>"
                "<pushedNormalBkg><Brush clrFrom='#FF2060C0'/></pushedNormalBkg></TabButton>";
    return tabs;
}

class TabCtrlTest : public MarkupWindowFixture {
protected:
    // The attributes go verbatim into the TabCtrl tag, so each test can vary the control without
    // its own markup. The "pages" frame is a sibling below the tabs and stays unconnected until a
    // test calls put_pageContainer.
    void Build(const std::string &attributes = "", int width = 300)
    {
        const std::string markup = "<Win name='main' rect='0,0,320,220' backgroundColor='#FFFFFFFF'><children>"
                                   "<TabCtrl name='tabs' rect='0,0," + std::to_string(width) + ",30' " + attributes +
                                   "><children>" + Tabs() + "</children></TabCtrl>"
                                   "<Frame name='pages' rect='0,30,300,200'/></children></Win>";
        Open(markup.c_str(), 320, 220);
        m_tabs = Find<IFqTabCtrl>(L"tabs");
        ASSERT_TRUE(m_tabs);
        m_pages = Find<IFqFrame>(L"pages");
        // Recording starts after the markup has been loaded, so events fired during the load are
        // not in the counts.
        m_events = RecordEvents(m_tabs);
        // Attach adds no reference of its own. The maker is created for every test but registered
        // with the control only by those that want it, which lets a test choose the provider order
        // or leave the container out.
        m_maker.Attach(new PageMaker());
        // The clicks are real input, so the window has to be in front and its pending messages
        // handled before the first one.
        SetForegroundWindow(m_hwnd);
        PumpMessages();
    }
    // Separate from Build because some tests need the control without a container, or with another
    // provider in front of the maker. A failing ASSERT here leaves only this helper, not the
    // calling test.
    void Containered()
    {
        ASSERT_EQ(S_OK, m_tabs->put_pageContainer(m_pages));
        ASSERT_EQ(S_OK, m_tabs->AddPageProvider(m_maker));
    }
    // The pointers into the window's element tree are released before the base class tears the
    // window down; the maker is released after it, so it outlives that teardown.
    void TearDown() override
    {
        m_tabs = nullptr;
        m_pages = nullptr;
        m_events = nullptr;
        MarkupWindowFixture::TearDown();
        m_maker = nullptr;
    }
    CComPtr<IFqTabButton> Tab(LPCWSTR name) { return Find<IFqTabButton>(name); }
    // Searches the main window only, so it returns null for a page that was never made and also
    // for one that is floating in its own window.
    CComPtr<IFqFrame> Page(LPCWSTR tab)
    {
        return Find<IFqFrame>((std::wstring(L"page-") + tab).c_str());
    }
    // A null tab or a failed call reads as not pushed, so a false result alone does not prove that
    // the tab exists.
    static bool Pushed(IFqTabButton *tab)
    {
        BOOL pushed = FALSE;
        return tab && SUCCEEDED(tab->get_pushed(&pushed)) && pushed;
    }
    // As with Pushed, null counts as not shown. Tests that expect a hidden page should first have
    // established that the page is there.
    static bool Shown(IFqFrame *frame)
    {
        BOOL visible = FALSE;
        return frame && SUCCEEDED(frame->IsVisible(&visible)) && visible;
    }
    // In tab order, so the position of the true entry equals the control's selIndex.
    std::vector<bool> PushedFlags() { return {Pushed(Tab(L"t1")), Pushed(Tab(L"t2")), Pushed(Tab(L"t3"))}; }
    void ClickTab(LPCWSTR name) { ClickReal(MiddleOf(ScreenRectOf(CComQIPtr<IFqFrame>(Tab(name).p)))); }
    CComPtr<IFqTabButton> ButtonOf(const RecordedEvent *event)
    {
        CComPtr<IFqTabButton> tab;
        if (event && event->args)
            Util::Data::GetInterface(event->args, L"pTabButton", tab);
        return tab;
    }
    // Null can mean no event, no argument bag or a bag without a page; check the event count first
    // where the difference matters.
    CComPtr<IFqFrame> PageOf(const RecordedEvent *event)
    {
        CComPtr<IFqFrame> page;
        if (event && event->args)
            Util::Data::GetInterface(event->args, L"pTabPage", page);
        return page;
    }

    CComPtr<IFqTabCtrl> m_tabs;
    CComPtr<IFqFrame> m_pages;
    CComPtr<EventRecorder> m_events;
    CComPtr<PageMaker> m_maker;
};

TEST_F(TabCtrlTest, RealClicksKeepOneTabPushedAndShowItsPageMadeOnDemand)
{
    Build();
    Containered();
    EXPECT_EQ((std::vector<bool>{false, false, false}), PushedFlags());
    ClickTab(L"t2");
    EXPECT_EQ((std::vector<bool>{false, true, false}), PushedFlags());
    ASSERT_EQ(1, m_events->Count(FQEVT_TAB_PAGECREATED));
    // Held across the following clicks, so that the later checks are about this very page and not
    // one made anew under the same name.
    CComPtr<IFqFrame> page2 = Page(L"t2");
    ASSERT_TRUE(page2);
    EXPECT_TRUE(atl::IsSameObject(PageOf(m_events->Last(FQEVT_TAB_PAGECREATED)), page2));
    EXPECT_TRUE(Shown(page2));
    const RecordedEvent *selected = m_events->Last(FQEVT_TAB_SELECTED);
    ASSERT_TRUE(selected);
    EXPECT_TRUE(atl::IsSameObject(ButtonOf(selected), Tab(L"t2")));
    EXPECT_TRUE(atl::IsSameObject(PageOf(selected), page2));

    ClickTab(L"t3");
    EXPECT_EQ((std::vector<bool>{false, false, true}), PushedFlags());
    EXPECT_FALSE(Shown(page2)) << "the old tab's page is hidden";
    EXPECT_TRUE(Shown(Page(L"t3")));
    ClickTab(L"t2");
    EXPECT_TRUE(Shown(page2));
    EXPECT_FALSE(Shown(Page(L"t3")));
    EXPECT_EQ(2, m_maker->made_) << "each page is made once";
    // One event for each of the three clicks t2, t3, t2, although only the first two had to make a
    // page.
    EXPECT_EQ(3, m_events->Count(FQEVT_TAB_SELECTED));

    int index = -1;
    EXPECT_EQ(S_OK, m_tabs->get_selIndex(&index));
    EXPECT_EQ(1, index);
    CComPtr<IFqTabButton> current;
    EXPECT_EQ(S_OK, m_tabs->GetSelectedTab(&current));
    EXPECT_TRUE(atl::IsSameObject(current, Tab(L"t2")));
    EXPECT_EQ(S_OK, m_tabs->put_selIndex(0));
    EXPECT_EQ((std::vector<bool>{true, false, false}), PushedFlags());
    // With three tabs the valid range is 0 to 2, so 3 and -1 are the nearest values outside it on
    // either side.
    EXPECT_EQ(E_FAIL, m_tabs->put_selIndex(3));
    EXPECT_EQ(E_FAIL, m_tabs->put_selIndex(-1));
    EXPECT_EQ((std::vector<bool>{true, false, false}), PushedFlags()) << "a bad index changes nothing";

    // A provider that makes nothing leaves the tab without a page; removing the provider stops asking.
    m_maker->refuse = true;
    ClickTab(L"t3"); // has its page already: not asked
    // The second call removes a provider that is no longer listed and must do no harm.
    m_tabs->RemovePageProvider(m_maker);
    m_tabs->RemovePageProvider(m_maker);
    const int asked = m_maker->asked;
    CComPtr<IFqTabButton> fourth;
    Util::Fq::CreateObject(IID_IFqTabButton, fourth);
    fourth->put_name(CJvBSTR(L"t4"));
    CComQIPtr<IFqElement>(fourth.p)->AttachTo(nullptr, nullptr); // its state machine: added below with AddItem
    ASSERT_EQ(S_OK, m_tabs->AddItem(CComQIPtr<IFqFrame>(fourth.p), nullptr));
    m_tabs->SelectTab(fourth);
    // A maker that was still registered would raise this count even while refusing, so an
    // unchanged value shows that the removal worked.
    EXPECT_EQ(asked, m_maker->asked);
    EXPECT_FALSE(PageOf(m_events->Last(FQEVT_TAB_SELECTED))) << "865 without a page";
}

// A page provider in the listener form gets the tab, the container and the page's out pointer and its
// page is shown with its tab (real clicks); one that makes nothing lets the next provider try; removed,
// it is asked no more.
TEST_F(TabCtrlTest, ListenerProvidersMakePagesForRealClicks)
{
    Build();
    ASSERT_EQ(S_OK, m_tabs->put_pageContainer(m_pages));
    CComPtr<ListenedPages> listened;
    listened.Attach(new ListenedPages());
    // Makes t3 the case that falls through to the second provider.
    listened->refused = L"t3";
    ASSERT_EQ(S_OK, m_tabs->AddPageProvider(listened));
    ASSERT_EQ(S_OK, m_tabs->AddPageProvider(listened)) << "a second add changes nothing";
    // Added after the listener, since the test depends on the providers being asked in the order
    // they were added.
    ASSERT_EQ(S_OK, m_tabs->AddPageProvider(m_maker));
    ClickTab(L"t1");
    CComPtr<IFqFrame> page1 = Find<IFqFrame>(L"listened-t1");
    ASSERT_TRUE(page1) << "made by the listener";
    CComPtr<IFqFrame> parent;
    page1->GetParent(&parent);
    EXPECT_TRUE(atl::IsSameObject(parent, m_pages)) << "in the container it was handed";
    EXPECT_TRUE(Shown(page1));
    EXPECT_TRUE(atl::IsSameObject(PageOf(m_events->Last(FQEVT_TAB_PAGECREATED)), page1));
    EXPECT_EQ(0, m_maker->asked) << "the first provider made it";
    ClickTab(L"t3");
    EXPECT_FALSE(Find<IFqFrame>(L"listened-t3"));
    EXPECT_TRUE(Shown(Page(L"t3"))) << "the next provider made it";
    EXPECT_FALSE(Shown(page1));
    ClickTab(L"t1");
    EXPECT_TRUE(Shown(page1));
    // One request for t1 and one refused request for t3; the return to t1 asks nobody. Had the
    // second add listed the listener twice, the refusal of t3 would have been counted twice,
    // giving 3.
    EXPECT_EQ(2, listened->asked) << "each page is made once";
    ASSERT_EQ(S_OK, m_tabs->RemovePageProvider(listened));
    ClickTab(L"t2");
    EXPECT_EQ(2, listened->asked);
    // The maker, now the only provider left, supplies this page.
    EXPECT_TRUE(Shown(Page(L"t2")));
}

TEST_F(TabCtrlTest, WithoutAContainerNoPageIsMadeAndSelectionStillFires)
{
    Build();
    // A provider alone is not enough: put_pageContainer is left out on purpose, so there is
    // nowhere to put a page.
    m_tabs->AddPageProvider(m_maker);
    ClickTab(L"t1");
    EXPECT_EQ(0, m_maker->asked);
    ASSERT_EQ(1, m_events->Count(FQEVT_TAB_SELECTED));
    EXPECT_FALSE(PageOf(m_events->Last(FQEVT_TAB_SELECTED)));
    BOOL pushedFlag = FALSE;
    // Last() can be dereferenced here because the ASSERT on the count has already shown that the
    // event exists.
    Util::Metadata::GetBOOL(m_events->Last(FQEVT_TAB_SELECTED)->args, L"bPushed", &pushedFlag);
    EXPECT_TRUE(pushedFlag);
    EXPECT_EQ(E_INVALIDARG, m_tabs->put_pageContainer(nullptr));
    EXPECT_EQ(E_INVALIDARG, m_tabs->AddPageProvider(nullptr));
    CComPtr<IFqFrame> none;
    EXPECT_EQ(E_INVALIDARG, m_tabs->get_pageContainer(nullptr));

    // Before its attach a tab control has no group: selecting succeeds and does nothing.
    CComPtr<IFqTabCtrl> loose;
    Util::Fq::CreateObject(IID_IFqTabCtrl, loose);
    // The tab belongs to the other, attached control, so the next check also shows that selecting
    // through the loose one does not reach it.
    EXPECT_EQ(S_OK, loose->SelectTab(Tab(L"t2")));
    EXPECT_FALSE(Pushed(Tab(L"t2")));
    CComPtr<IFqTabButton> selected;
    EXPECT_EQ(S_FALSE, loose->GetSelectedTab(&selected));
}

TEST_F(TabCtrlTest, MarginsAddedRemovedAndARefusedDuplicate)
{
    // Index 2 is t3. It is read as an attribute of the control, before the child tabs exist.
    Build("selIndex='2'");
    EXPECT_EQ((std::vector<bool>{false, false, true}), PushedFlags()) << "the markup selection waits for its tabs";
    auto margin = [this](LPCWSTR name) {
        RECT m = {};
        CComQIPtr<IFqFrame>(Tab(name).p)->get_margin(&m);
        return m;
    };
    EXPECT_EQ((RECT{0, 0, 0, 0}), margin(L"t1"));
    EXPECT_EQ((RECT{-1, 0, 0, 0}), margin(L"t2")) << "each later tab overlaps its predecessor by one pixel";
    // t1 ends at 60 and the margin of -1 pulls t2 back to 59.
    EXPECT_EQ(59, RectOf(CComQIPtr<IFqFrame>(Tab(L"t2").p)).left);
    const int added = m_events->Count(FQEVT_TAB_ADDED);
    EXPECT_EQ(E_FAIL, m_tabs->AddItem(CComQIPtr<IFqFrame>(Tab(L"t2").p), nullptr));
    EXPECT_EQ(added, m_events->Count(FQEVT_TAB_ADDED)) << "a refused duplicate is not announced";
    // A plain frame is no tab button, so it must be turned away before any event is fired.
    CComPtr<IFqFrame> plain;
    Util::Fq::CreateObject(IID_IFqFrame, plain);
    EXPECT_EQ(E_FAIL, m_tabs->AddItem(plain, nullptr)) << "only tab buttons";
    EXPECT_EQ(added, m_events->Count(FQEVT_TAB_ADDED));

    // The reference is kept so that the removed tab can still be compared with the one in the
    // event.
    CComPtr<IFqTabButton> first = Tab(L"t1");
    EXPECT_EQ(S_OK, m_tabs->RemoveItem(CComQIPtr<IFqFrame>(first.p)));
    ASSERT_EQ(1, m_events->Count(FQEVT_TAB_REMOVED));
    EXPECT_TRUE(atl::IsSameObject(ButtonOf(m_events->Last(FQEVT_TAB_REMOVED)), first));
    EXPECT_EQ((RECT{0, 0, 0, 0}), margin(L"t2")) << "the new first tab overlaps nothing";
    EXPECT_EQ(0, RectOf(CComQIPtr<IFqFrame>(Tab(L"t2").p)).left);
}

TEST_F(TabCtrlTest, EqualWidthsFillTheClientExactly)
{
    Build("layoutType='equalWidths'", 100);
    std::vector<RECT> rects;
    for (LPCWSTR name : {L"t1", L"t2", L"t3"})
        rects.push_back(RectOf(CComQIPtr<IFqFrame>(Tab(name).p)));
    // 100 pixels over three tabs is 33 each with 1 left over, which goes to the first: 34, 33, 33.
    // The edges 0, 34, 67, 100 leave neither gap nor overlap, and the 60 from the markup is
    // ignored.
    EXPECT_EQ((RECT{0, 0, 34, 30}), rects[0]);
    EXPECT_EQ((RECT{34, 0, 67, 30}), rects[1]);
    EXPECT_EQ((RECT{67, 0, 100, 30}), rects[2]);
    // A hidden tab drops out of the division, so the two remaining ones get 100 / 2 = 50 each.
    CComQIPtr<IFqFrame>(Tab(L"t2").p)->put_hidden(TRUE);
    m_tabs->UpdateLayout();
    EXPECT_EQ((RECT{0, 0, 50, 30}), RectOf(CComQIPtr<IFqFrame>(Tab(L"t1").p)));
    EXPECT_EQ((RECT{50, 0, 100, 30}), RectOf(CComQIPtr<IFqFrame>(Tab(L"t3").p)));
}

TEST_F(TabCtrlTest, AFloatedPageDocksBackWhenItsWindowCloses)
{
    Build();
    Containered();
    ClickTab(L"t1");
    CComPtr<IFqFrame> page1 = Page(L"t1");
    ASSERT_TRUE(page1);
    // t2 has no page yet, so the page of t1 serves as the measure of where a page stands on the
    // screen.
    const RECT before = ScreenRectOf(page1);
    EXPECT_EQ(E_FAIL, m_tabs->FloatTab(CJvBSTR(L"nobody"), nullptr, nullptr));
    // This name does exist in the window, unlike the one before, but it belongs to the container
    // frame.
    EXPECT_EQ(E_FAIL, m_tabs->FloatTab(CJvBSTR(L"pages"), nullptr, nullptr)) << "not a tab";

    CComPtr<IFqWin> window;
    // t2 has not been selected so far, so floating has to have its page made first.
    ASSERT_EQ(S_OK, m_tabs->FloatTab(CJvBSTR(L"t2"), nullptr, &window));
    ASSERT_TRUE(window);
    EXPECT_TRUE(HiddenOf(CComQIPtr<IFqFrame>(Tab(L"t2").p))) << "the tab hides while its page floats";
    ASSERT_EQ(1, m_events->Count(FQEVT_TAB_FLOATED));
    // Taken from the event, because Page() cannot find a page outside the main window.
    CComPtr<IFqFrame> page2 = PageOf(m_events->Last(FQEVT_TAB_FLOATED));
    ASSERT_TRUE(page2) << "floating made the page";
    EXPECT_FALSE(Page(L"t2")) << "no longer in the window of the tabs";
    CComPtr<IFqStandardWin> announced;
    Util::Data::GetInterface(m_events->Last(FQEVT_TAB_FLOATED)->args, L"pPageWin", announced);
    EXPECT_TRUE(atl::IsSameObject(announced, window));
    CComPtr<IFqFrame> root;
    CComQIPtr<IFqFrame>(page2.p)->GetRootFrame(&root);
    EXPECT_TRUE(atl::IsSameObject(root, window)) << "the page lives in the window now";
    HWND floating = nullptr;
    window->GetHwnd(&floating);
    ASSERT_TRUE(floating);
    EXPECT_TRUE(IsWindowVisible(floating));
    const RECT floatedAt = ScreenRectOf(page2);
    EXPECT_EQ(before.left, floatedAt.left) << "the window's client area takes the page's place";
    EXPECT_EQ(before.top, floatedAt.top);

    // Selecting the floating tab's page leaves it where it is.
    m_tabs->SelectTab(Tab(L"t1"));
    // t1 was selected just before, so this is a real change of selection and not a repeat that
    // could be skipped.
    m_tabs->SelectTab(Tab(L"t2"));
    CComQIPtr<IFqFrame>(page2.p)->GetRootFrame(&root);
    EXPECT_TRUE(atl::IsSameObject(root, window));
    EXPECT_EQ(E_FAIL, m_tabs->FloatTab(CJvBSTR(L"t2"), nullptr, nullptr)) << "floating already";

    // The window closes: the tab shows again, pushed, and its page is back in the container.
    m_tabs->SelectTab(Tab(L"t3"));
    // t3 is selected at this point, so a pushed t2 afterwards can only come from the docking.
    // SendMessageW returns after the close has been handled; the pump then takes care of whatever
    // was posted meanwhile.
    SendMessageW(floating, WM_CLOSE, 0, 0);
    PumpMessages();
    ASSERT_EQ(1, m_events->Count(FQEVT_TAB_DOCKED));
    EXPECT_FALSE(HiddenOf(CComQIPtr<IFqFrame>(Tab(L"t2").p)));
    EXPECT_EQ((std::vector<bool>{false, true, false}), PushedFlags());
    CComPtr<IFqFrame> parent;
    page2->GetParent(&parent);
    EXPECT_TRUE(atl::IsSameObject(parent, m_pages));
    EXPECT_TRUE(Shown(page2));
    // Docking selects t2 like a click would, so the page of the tab selected before is hidden.
    EXPECT_FALSE(Shown(Page(L"t3")));
}

TEST_F(TabCtrlTest, APagePathNamesTheMarkupOfThePage)
{
    wchar_t folder[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    const std::wstring file = std::wstring(folder) + L"tab_page.xtml";
    {
        // The inner scope closes the stream, so the whole document is on disk before the control
        // reads it.
        std::ofstream out(std::string(file.begin(), file.end()));
        out << "<?xml version='1.0'?><xtml><Frame name='fromMarkup' rect='0,0,50,50'/></xtml>";
    }
    Build();
    ASSERT_EQ(S_OK, m_tabs->put_pageContainer(m_pages));
    CComPtr<IFqTabButton> tab;
    Util::Fq::CreateObject(IID_IFqTabButton, tab);
    tab->put_name(CJvBSTR(L"t4"));
    CComQIPtr<IFqElement>(tab.p)->AttachTo(nullptr, nullptr);
    // The path and the name of the element inside the document are joined by "|". No page provider
    // is registered in this test, so the page can only come from this markup.
    ASSERT_EQ(S_OK, m_tabs->AddItem(CComQIPtr<IFqFrame>(tab.p),
                                    StringNode(L"pagePath", (file + L"|fromMarkup").c_str())));
    m_tabs->SelectTab(tab);
    CComPtr<IFqFrame> page = Find<IFqFrame>(L"fromMarkup");
    ASSERT_TRUE(page);
    CComPtr<IFqFrame> parent;
    page->GetParent(&parent);
    EXPECT_TRUE(atl::IsSameObject(parent, m_pages));
    // A page from markup is announced just like one made by a provider.
    EXPECT_EQ(1, m_events->Count(FQEVT_TAB_PAGECREATED));
    DeleteFileW(file.c_str());
}

} // namespace
