// The wizard window driven by the engine's real event owners (the four workflows and a query), with the
// start message recorded: page order, exit codes, the normal and the error start, the visibility table,
// the tray, minimising, and what happens to events once the wizard is gone.
#include "CNqUpdateUICenter.h"
#include "EngineRootsFixture.h"
#include "ModuleUpdateWorkFlow.h"
#include "NetworkSetupWorkFlow.h"
#include "SelfUpdateWorkFlow.h"
#include "UpdateCenterWorkFlow.h"
#include "UpdateDataCenter.h"
#include "WizardConstants.h"
#include "WizardResource.h"
#include "WizardTestSupport.h"
#include "LoadResString.h"

#include "jv/JvFmtString.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Lies in the range from WM_APP up, which Windows leaves to applications, and is handled by
// ScriptedWizard's message map.
const UINT WM_TEST_SCRIPT = WM_APP + 77;

// One message the wizard handed to a workflow. The pointers are kept for comparison and never
// followed here, so they need not stay valid.
struct PostRecord
{
    IWorkFlowBase* flow;
    UINT message;
    const void* payload;
    SIZE_T length;
};

// Globals, because RecordPost is a plain function without a context argument. SetUp resets both
// for each test.
std::vector<PostRecord> g_posts;
BOOL g_postResult = TRUE;

// Takes the place of the engine's post function. Nothing is passed on to the workflow, so no
// workflow starts by itself and the tests fire the events on their own. The call is recorded even
// when g_postResult makes it fail.
BOOL RecordPost(IWorkFlowBase* flow, UINT message, const void* payload, SIZE_T length)
{
    g_posts.push_back({flow, message, payload, length});
    return g_postResult;
}

// The wizard with a script that runs once its start message was handled.
class ScriptedWizard : public CNqUpdateUICenter
{
public:
    explicit ScriptedWizard(const tagWIZARDENGINE* engine) : CNqUpdateUICenter(nullptr, 0, engine) {}
    std::function<void(ScriptedWizard&)> script;
    int initCount = 0;
    // Sampled in ApplyStageVisibility and nowhere else, so a direct ShowWizard(TRUE) does not set
    // it.
    BOOL everShown = FALSE;

    // The base class initialises first. After that the tray is switched to the recorder, so icons
    // put up from the script do not reach the taskbar, and the script message is posted behind
    // anything the base class has posted.
    BOOL OnInitDialog() override
    {
        ++initCount;
        const BOOL r = CNqUpdateUICenter::OnInitDialog();
        GetTray().SetShellNotifyIcon(TrayRecorder::Notify);
        PostMessage(WM_TEST_SCRIPT);
        return r;
    }
    void ApplyStageVisibility(int stage) override
    {
        CNqUpdateUICenter::ApplyStageVisibility(stage);
        // Accumulates, so one visible stage is remembered even if a later stage hides the wizard
        // again.
        everShown |= !IsWizardHidden();
    }

protected:
    LRESULT OnScript(WPARAM, LPARAM)
    {
        // Modeless tests set no script, and calling an empty std::function would throw.
        if (script)
            script(*this);
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ScriptedWizard, CNqUpdateUICenter)
ON_MESSAGE(WM_TEST_SCRIPT, &ScriptedWizard::OnScript)
END_MESSAGE_MAP()

class WizardWindowTest : public EngineRootsTest
{
public:
    // The recorders are static or global and keep what the previous test left, so they are cleared
    // here before a wizard can write to them. The engine table then gets the addresses of the
    // fixture's own workflows.
    void SetUp() override
    {
        EngineRootsTest::SetUp();
        TrayRecorder::Reset();
        g_posts.clear();
        g_postResult = TRUE;
        m_engine.dataCenter = &m_dataCenter;
        m_engine.center = &m_center;
        m_engine.network = &m_network;
        m_engine.selfUpdate = &m_self;
        m_engine.moduleUpdate = &m_module;
        m_engine.pfnPostWorkFlowMessage = RecordPost;
    }
    // The wizard goes first, while the engine table, the workflows it subscribed to and the base
    // fixture are still intact.
    void TearDown() override
    {
        m_wizard.reset();
        EngineRootsTest::TearDown();
    }

    // A modeless wizard, started and pumped.
    ScriptedWizard& Modeless()
    {
        // The fixture owns the wizard; a test that needs it gone early resets m_wizard itself.
        m_wizard.reset(new ScriptedWizard(&m_engine));
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns a reference.
        EXPECT_TRUE(m_wizard->Create());
        // Handles the posted start and script messages, so the caller gets a wizard that has
        // already asked the workflow to start.
        PumpMessages();
        return *m_wizard;
    }
    HWND Item(CWnd& page, int id) { return GetDlgItem(page.m_hWnd, id); }

    // Declared first, so the texts are ready before the other members are built and stay until
    // those are destroyed.
    KeyedStrings m_strings;
    CUpdateDataCenter m_dataCenter;
    CNetworkSetupWorkFlow m_network{nullptr};
    CSelfUpdateWorkFlow m_self;
    CModuleUpdateWorkFlow m_module;
    // Takes the addresses of the three workflows above, so it has to be declared after them.
    CUpdateCenterWorkFlow m_center{nullptr, nullptr, &m_network, &m_self, &m_module};
    tagWIZARDENGINE m_engine = {};
    std::unique_ptr<ScriptedWizard> m_wizard;
};

TEST_F(WizardWindowTest, StartPostsStartToTheTopWorkflowAndStaysHidden)
{
    ScriptedWizard& w = Modeless();
    ASSERT_EQ(1u, g_posts.size());
    // The cast gives the address of the base part, which is what the recorded pointer holds.
    EXPECT_EQ(static_cast<IWorkFlowBase*>(&m_center), g_posts[0].flow);
    EXPECT_EQ(UINT(WFM_START), g_posts[0].message);
    EXPECT_EQ(nullptr, g_posts[0].payload);
    EXPECT_EQ(0u, g_posts[0].length);
    EXPECT_TRUE(w.IsWizardHidden());
    EXPECT_EQ(int(UIMODE_AUTOMATIC), w.GetUIMode());
    EXPECT_EQ(0, w.GetStage());
    // The banner and the four buttons are in their places.
    HWND banner = GetDlgItem(w.m_hWnd, CNqUpdateUICenter::BANNER_ID);
    ASSERT_TRUE(banner);
    RECT rc;
    GetWindowRect(banner, &rc);
    // Turns the two corners of the screen rectangle into client coordinates, so the numbers hold
    // wherever the window stands.
    MapWindowPoints(nullptr, w.m_hWnd, reinterpret_cast<POINT*>(&rc), 2);
    EXPECT_EQ(5, rc.left);
    EXPECT_EQ(3, rc.top);
    EXPECT_EQ(105, rc.right);
    EXPECT_EQ(243, rc.bottom);
    const struct
    {
        int id;
        // The buttons are 72 wide with a gap of 12, so each place is 84 further right: 167, 251,
        // 335. Next and Finish share 251 because one takes the place of the other.
        int x;
    } buttons[] = {{ID_WIZBACK, 167}, {ID_WIZNEXT, 251}, {ID_WIZFINISH, 251}, {IDCANCEL, 335}};
    for (const auto& b : buttons)
    {
        GetWindowRect(GetDlgItem(w.m_hWnd, b.id), &rc);
        MapWindowPoints(nullptr, w.m_hWnd, reinterpret_cast<POINT*>(&rc), 2);
        EXPECT_EQ(b.x, rc.left) << b.id;
        EXPECT_EQ(252, rc.top) << b.id;
        EXPECT_EQ(72, rc.right - rc.left) << b.id;
        EXPECT_EQ(20, rc.bottom - rc.top) << b.id;
    }
}

TEST_F(WizardWindowTest, VisibilityTableForEveryModeAndStage)
{
    // Rows are modes, columns are stages, and the values are UIVIS_ codes.
    const int expected[8][8] = {
        {0, 0, 0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 2, 1, 2, 3}, {1, 1, 1, 1, 2, 2, 2, 3}, {1, 1, 1, 1, 0, 1, 0, 3},
        {1, 1, 1, 1, 0, 0, 0, 3}, {1, 1, 1, 1, 1, 1, 1, 1}, {1, 1, 0, 0, 0, 0, 0, 3}, {1, 1, 1, 1, 1, 1, 1, 1},
    };
    ScriptedWizard& w = Modeless();
    for (int mode = 0; mode < 8; ++mode)
        for (int stage = 0; stage < 8; ++stage)
            for (BOOL startVisible : {TRUE, FALSE})
            {
                // Takes away the icon of the previous cell, which would otherwise satisfy or spoil
                // the tray check of this one. The starting visibility also has to be set before
                // the stage is applied, since that is the step under test.
                w.GetTray().RemoveIcon();
                w.ShowWizard(startVisible);
                w.SetUIModePreset(static_cast<enumUIModePreset>(mode));
                w.ApplyStageVisibility(stage);
                const int v = expected[mode][stage];
                const BOOL visible = !w.IsWizardHidden();
                // A tray cell expects a hidden window, like a hide cell; the icon checks below
                // tell the two apart.
                const BOOL expectVisible = v == UIVIS_SHOW || (v == UIVIS_KEEP && startVisible);
                EXPECT_EQ(expectVisible, visible) << "mode " << mode << " stage " << stage << " from " << startVisible;
                EXPECT_EQ(v == UIVIS_TRAY, w.GetTray().IsIconShown()) << "mode " << mode << " stage " << stage;
                EXPECT_EQ(v == UIVIS_TRAY, w.IsTrayStage());
                EXPECT_EQ(stage, w.GetStage());
            }
}

TEST_F(WizardWindowTest, StagesFollowTheEventsAndTheModeTakesEffectAtTheNextStage)
{
    ScriptedWizard& w = Modeless();
    // Mode 7 hides through every stage; mode 2 from the module workflow shows nothing until stage 4.
    m_center.FireEvtSetUIModePreset(UIMODE_AUTOMATIC);
    // Firing the workflow's event moves the wizard to the next stage through its subscription,
    // without a direct call.
    m_network.FireEvtStartNetworkSetup();
    EXPECT_EQ(1, w.GetStage());
    m_self.FireEvtStartSelfUpdate();
    EXPECT_EQ(2, w.GetStage());
    // The preset alone changes neither window nor icon. It is stored and read when the next stage
    // is applied.
    m_module.FireEvtSetUIModePreset(UIMODE_AU_PROMPT_DP);
    EXPECT_TRUE(w.IsWizardHidden());
    EXPECT_FALSE(w.GetTray().IsIconShown());
    w.ApplyStageVisibility(UISTAGE_QUERY);
    EXPECT_TRUE(w.IsWizardHidden());
    w.ApplyStageVisibility(UISTAGE_SELECT);
    EXPECT_TRUE(w.IsWizardHidden());
    EXPECT_TRUE(w.GetTray().IsIconShown());
    // A second tray stage adds no second icon.
    w.ApplyStageVisibility(UISTAGE_DOWNLOAD);
    // Counts since SetUp, so both tray stages together have added one icon.
    EXPECT_EQ(1, TrayRecorder::Count(NIM_ADD));

    // Version update: first shown at the self-update stage.
    m_center.FireEvtSetUIModePreset(UIMODE_VERSION);
    m_network.FireEvtStartNetworkSetup();
    EXPECT_TRUE(w.IsWizardHidden());
    m_self.FireEvtStartSelfUpdate();
    EXPECT_FALSE(w.IsWizardHidden());
}

// Each event without its own logic, with the page it makes active and what it shows.
TEST_F(WizardWindowTest, EventTable)
{
    const struct
    {
        const char* name;
        // Gets the fixture as an argument, so the table entries need no captures.
        std::function<void(WizardWindowTest&)> fire;
        int page;               // -1: unchanged (the querying page)
        const wchar_t* activity;
        const wchar_t* error;
        int progress;           // -1: unchanged
    } cases[] = {
        {"self GetLocalVersionFailed", [](WizardWindowTest& t) { t.m_self.FireEvtGetLocalVersionFailed(); },
         WIZPAGE_ERROR, nullptr, L"IDS_ERR_SELF_UPDATE_GET_LOCAL_VERSION_FAILED", -1},
        {"self QueryNewVersionFailed", [](WizardWindowTest& t) { t.m_self.FireEvtQueryNewVersionFailed(); },
         WIZPAGE_ERROR, nullptr, L"IDS_ERR_SELF_UPDATE_QUERY_NEW_VERSION_FAILED", -1},
        {"self ConnectingServer", [](WizardWindowTest& t) { t.m_self.FireEvtConnectingServer(); }, WIZPAGE_QUERYING,
         L"IDS_ACT_CONNECTING_SERVER", nullptr, -1},
        {"self ConnectionEstablished", [](WizardWindowTest& t) { t.m_self.FireEvtConnectionEstablished(); }, -1,
         L"IDS_ACT_CONNECTED_SERVER", nullptr, -1},
        {"self DownloadStarted (info)", [](WizardWindowTest& t) { t.m_self.FireEvtDownloadStarted(); }, -1,
         L"IDS_ACT_STARTING_DOWNLOAD_UPDATE_INFO", nullptr, -1},
        {"self DownloadProgress (info)", [](WizardWindowTest& t) { t.m_self.FireEvtDownloadProgress(42u); }, -1,
         L"IDS_ACT_QUERYING_UPDATE", nullptr, 42},
        {"self DownloadCompleted (info)", [](WizardWindowTest& t) { t.m_self.FireEvtDownloadCompleted(); }, -1,
         L"IDS_ACT_DOWNLOAD_UPDATE_INFO_COMPLETE", nullptr, -1},
        {"self DownloadFailed", [](WizardWindowTest& t) { t.m_self.FireEvtDownloadFailed(); }, WIZPAGE_ERROR, nullptr,
         L"IDS_ERR_DOWNLOAD_UPDATE_FAILED", -1},
        {"self CopyFailed", [](WizardWindowTest& t) { t.m_self.FireEvtCopyFailed(); }, WIZPAGE_ERROR, nullptr,
         L"IDS_ERR_COPY_FAILED", -1},
        {"self PackageDamaged", [](WizardWindowTest& t) { t.m_self.FireEvtPackageDamaged(); }, WIZPAGE_ERROR,
         nullptr, L"IDS_ERR_SELF_UPDATE_PACKAGE_DAMAGED", -1},
        {"self Upgrading", [](WizardWindowTest& t) { t.m_self.FireEvtUpgrading(); }, WIZPAGE_QUERYING,
         L"IDS_ACT_SELF_UPDATE_UPGRADING", nullptr, 38},
        {"self UpgradeComplete", [](WizardWindowTest& t) { t.m_self.FireEvtUpgradeComplete(); }, -1,
         L"IDS_ACT_SELF_UPDATE_UPGRADE_COMPLETE", nullptr, 100},
        {"module CollectModuleInfoFailed", [](WizardWindowTest& t) { t.m_module.FireEvtCollectModuleInfoFailed(); },
         WIZPAGE_ERROR, nullptr, L"IDS_ERR_COLLECTMODULEINFOFAILED", -1},
        {"module UnHandleError", [](WizardWindowTest& t) { t.m_module.FireEvtUnHandleError(); }, WIZPAGE_ERROR,
         nullptr, L"IDS_ERR_UPDATEEXE_ABNORMAL", -1},
        // The wizard is hidden: the welcome page lets the network step finish and is never shown.
        {"network ManualSetup(1), hidden", [](WizardWindowTest& t) { t.m_network.FireEvtManualSetup(1); }, -1,
         nullptr, nullptr, -1},
        {"network ManualSetup(0)", [](WizardWindowTest& t) { t.m_network.FireEvtManualSetup(0); }, -1, nullptr,
         nullptr, -1},
    };
    ScriptedWizard& w = Modeless();
    for (const auto& c : cases)
    {
        // Each case starts from the querying page with the text "before" and position 7. An event
        // that should leave them alone is then checked against these values, not against what the
        // previous case left.
        ASSERT_TRUE(w.SetActivePage(WIZPAGE_QUERYING)) << c.name;
        CPPPageQueryingServer& q = w.GetQueryingPage();
        SetWindowTextW(Item(q, IDC_ACTIVITY), L"before");
        SendMessageW(Item(q, IDC_PROGRESS), PBM_SETPOS, 7, 0);
        c.fire(*this);
        EXPECT_EQ(c.page < 0 ? WIZPAGE_QUERYING : c.page, w.GetActiveIndex()) << c.name;
        EXPECT_EQ(KeyedStrings::Text(L"IDS_UPDATE_CAPTION"), WindowText(w.m_hWnd)) << c.name;
        // Read from the querying page even when the error page has become active, so an error
        // event that also changed the activity text would be noticed.
        EXPECT_EQ(c.activity ? KeyedStrings::Text(c.activity) : L"before", WindowText(Item(q, IDC_ACTIVITY)))
            << c.name;
        EXPECT_EQ(c.progress < 0 ? 7 : c.progress, int(SendMessageW(Item(q, IDC_PROGRESS), PBM_GETPOS, 0, 0)))
            << c.name;
        if (c.error)
        {
            EXPECT_EQ(KeyedStrings::Text(c.error), WindowText(Item(w.GetErrorPage(), IDC_ERROR_REASON))) << c.name;
        }
    }
    // The unhandled error puts the close item into the system menu.
    HMENU menu = GetSystemMenu(w.m_hWnd, FALSE);
    // GetMenuState answers -1 for an item that is not in the menu.
    EXPECT_NE(UINT(-1), GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND));
}

TEST_F(WizardWindowTest, QueryEventsAreHookedOnlyOnceTheQueryExists)
{
    Modeless();
    // No query logic yet: nothing is hooked and nothing fails.
    m_module.FireEvtHookEvent(1);
    m_module.FireEvtHookEvent(0);
    // This is the page the start leaves active, so neither event has moved the wizard.
    EXPECT_EQ(WIZPAGE_NONEEDUPDATE, m_wizard->GetActiveIndex());
}

TEST_F(WizardWindowTest, TestResultOnlyWhileTheNetworkPageTests)
{
    ScriptedWizard& w = Modeless();
    m_network.FireEvtTestComplete(1);
    // -1 stands for no result yet: the value 1 that arrived outside a test was dropped, not
    // stored.
    EXPECT_EQ(-1, w.GetNetworkPage().GetLastTestResult());
    w.GetNetworkPage().SetTesting(TRUE);
    m_network.FireEvtTestComplete(0);
    // The result is stored as it came, and its arrival also ends the testing state.
    EXPECT_EQ(0, w.GetNetworkPage().GetLastTestResult());
    EXPECT_FALSE(w.GetNetworkPage().IsTesting());
}

TEST_F(WizardWindowTest, ErrorTextFillsTheProductNameAndAKeyWithoutTextKeepsTheReason)
{
    ScriptedWizard& w = Modeless();
    w.SetActivePage(WIZPAGE_ERROR);
    HWND reason = Item(w.GetErrorPage(), IDC_ERROR_REASON);
    w.GetErrorPage().SetErrorText(L"IDS_ERR_WITH_PRODUCT");
    const std::wstring text = WindowText(reason);
    // The bundle text is "close %CON% first". The product name itself is not fixed here, so the
    // test checks the start of the text and that the parameter is gone.
    EXPECT_EQ(0u, text.find(L"close "));
    EXPECT_EQ(std::wstring::npos, text.find(L"%CON%"));
    // A key the bundle does not have must leave the previous reason standing and not blank it.
    w.GetErrorPage().SetErrorText(L"IDS_NO_SUCH_KEY");
    EXPECT_EQ(text, WindowText(reason));
    w.GetErrorPage().SetErrorText(L"IDS_ERR_COPY_FAILED");
    EXPECT_EQ(KeyedStrings::Text(L"IDS_ERR_COPY_FAILED"), WindowText(reason));
    // Its buttons: Cancel shown but disabled, Finish shown and enabled, Next and Back hidden.
    const struct
    {
        int id;
        BOOL visible;
        BOOL enabled;
    } buttons[] = {{IDCANCEL, TRUE, FALSE}, {ID_WIZFINISH, TRUE, TRUE}, {ID_WIZNEXT, FALSE, FALSE}, {ID_WIZBACK, FALSE, FALSE}};
    for (const auto& b : buttons)
    {
        HWND h = GetDlgItem(w.m_hWnd, b.id);
        // Reads the button's own style bit. IsWindowVisible would also look at the wizard, which
        // is hidden here, and answer FALSE for every button.
        EXPECT_EQ(b.visible, (GetWindowLongW(h, GWL_STYLE) & WS_VISIBLE) != 0) << b.id;
        // For a hidden button the enabled column is not checked.
        if (b.visible)
        {
            EXPECT_EQ(b.enabled, IsWindowEnabled(h)) << b.id;
        }
    }
    EXPECT_EQ(KeyedStrings::Text(L"IDS_CONFIRM"), WindowText(GetDlgItem(w.m_hWnd, ID_WIZFINISH)));
}

// Every page has its place and size, and the caption bar shows the update caption on every page (a
// wizard shows the active page's title there).
TEST_F(WizardWindowTest, EveryPageHasTheFixedPlaceAndSizeUnderTheUpdateCaption)
{
    ScriptedWizard& w = Modeless();
    const std::wstring caption = KeyedStrings::Text(L"IDS_UPDATE_CAPTION");
    EXPECT_EQ(caption, WindowText(w.m_hWnd));
    // Shown, so that the welcome page does not hand on at once.
    w.ShowWizard(TRUE);
    for (int i = WIZPAGE_COUNT - 1; i >= 0; --i)
    {
        // A property page gets its window when it is first activated, so GetPage(i)->m_hWnd can be
        // used only after this call.
        ASSERT_TRUE(w.SetActivePage(i)) << i;
        EXPECT_EQ(caption, WindowText(w.m_hWnd)) << i;
        RECT rc;
        GetWindowRect(w.GetPage(i)->m_hWnd, &rc);
        MapWindowPoints(nullptr, w.m_hWnd, reinterpret_cast<POINT*>(&rc), 2);
        // The page starts at the banner's right edge, 105, and covers the same height, from 3 to
        // 243. Its right edge is 105 + 308 = 413.
        EXPECT_EQ(105, rc.left) << i;
        EXPECT_EQ(3, rc.top) << i;
        EXPECT_EQ(308, rc.right - rc.left) << i;
        EXPECT_EQ(240, rc.bottom - rc.top) << i;
    }
}

TEST_F(WizardWindowTest, TrayClickShowsTheWizardOnlyInATrayStage)
{
    ScriptedWizard& w = Modeless();
    w.SetUIModePreset(UIMODE_AU_PROMPT_DNP);
    w.ApplyStageVisibility(UISTAGE_DOWNLOAD);  // hide
    // Imitates the shell's notification: the icon's id in wParam, the mouse or balloon message in
    // lParam. It is posted, so the pump has to run before the result can be seen.
    PostMessageW(w.m_hWnd, WM_TRAYHELPER_CALLBACK, CTrayHelper::TRAY_ICON_ID, WM_LBUTTONUP);
    PumpMessages();
    EXPECT_TRUE(w.IsWizardHidden());

    w.ApplyStageVisibility(UISTAGE_SELECT);  // tray
    ASSERT_TRUE(w.IsWizardHidden());
    // A click on the balloon opens the wizard just as a click on the icon does.
    PostMessageW(w.m_hWnd, WM_TRAYHELPER_CALLBACK, CTrayHelper::TRAY_ICON_ID, TRAY_NIN_BALLOONUSERCLICK);
    PumpMessages();
    EXPECT_FALSE(w.IsWizardHidden());

    // Minimising in a tray stage hides the window, the icon stays.
    SendMessageW(w.m_hWnd, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_TRUE(w.IsWizardHidden());
    EXPECT_FALSE(IsIconic(w.m_hWnd));
    EXPECT_TRUE(w.GetTray().IsIconShown());
    PostMessageW(w.m_hWnd, WM_TRAYHELPER_CALLBACK, CTrayHelper::TRAY_ICON_ID, WM_LBUTTONDBLCLK);
    PumpMessages();
    EXPECT_FALSE(w.IsWizardHidden());

    // In a shown stage it minimises normally.
    w.SetUIModePreset(UIMODE_MANUAL);
    w.ApplyStageVisibility(UISTAGE_NETWORK);
    SendMessageW(w.m_hWnd, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    PumpMessages();
    EXPECT_TRUE(IsIconic(w.m_hWnd));
    ShowWindow(w.m_hWnd, SW_RESTORE);
}

TEST_F(WizardWindowTest, BalloonsThroughTheWindowsMessages)
{
    ScriptedWizard& w = Modeless();
    w.SetUIModePreset(UIMODE_AU_PROMPT_DP);
    w.ApplyStageVisibility(UISTAGE_SELECT);
    ASSERT_TRUE(w.GetTray().IsIconShown());
    // Counts are compared with this value, since putting up the icon may have caused calls of its
    // own.
    const int before = TrayRecorder::Count(NIM_MODIFY);
    ASSERT_EQ(1, w.GetTray().ShowBallonTips(3000, L"single", L"balloon", 1));
    PostMessageW(w.m_hWnd, WM_TRAYHELPER_CALLBACK, CTrayHelper::TRAY_ICON_ID, TRAY_NIN_BALLOONTIMEOUT);
    PumpMessages();
    // Showing the balloon and handling its timeout add two NIM_MODIFY calls between them, and the
    // last one still carries this balloon's title.
    EXPECT_EQ(before + 2, TrayRecorder::Count(NIM_MODIFY));
    EXPECT_EQ(L"single", TrayRecorder::Calls().back().title);

    ASSERT_EQ(1, w.GetTray().RepeatBallonTips(60000, 3000, L"repeat", L"balloon"));
    // The timer messages are posted by hand, so the test does not wait for the interval of 60000.
    // Starting the repeat and the two ticks add three more calls, from before + 2 to before + 5.
    for (int i = 0; i < 2; ++i)
        PostMessageW(w.m_hWnd, WM_TIMER, CTrayHelper::TIMER_REPEAT_BALLOON, 0);
    PumpMessages();
    EXPECT_EQ(before + 5, TrayRecorder::Count(NIM_MODIFY));
    EXPECT_EQ(L"repeat", TrayRecorder::Calls().back().title);

    // The taskbar restart puts the icon back.
    const int adds = TrayRecorder::Count(NIM_ADD);
    // The name gives the same message number in every process, so this is the message the taskbar
    // broadcasts when it is created again.
    SendMessageW(w.m_hWnd, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
    EXPECT_EQ(adds + 1, TrayRecorder::Count(NIM_ADD));
}

// Modal runs: what the dialog ends with.
TEST_F(WizardWindowTest, ExitCodes)
{
    const struct
    {
        const char* name;
        // Runs inside the modal loop. Each script has to bring about the end of the run, or
        // DoModal would not return.
        std::function<void(ScriptedWizard&)> script;
        INT_PTR result;
        BOOL everShown;
    } cases[] = {
        {"all stages hidden, top ends with 0",
         [](ScriptedWizard& w) {
             w.SetUIModePreset(UIMODE_AU_FORCE_NP);
             // Goes through the stages one after the other, so everShown would catch a single one
             // that shows the window.
             for (int s = 1; s <= 6; ++s)
                 w.ApplyStageVisibility(s);
             w.OnWorkFlowExit(0);
         },
         0, FALSE},
        {"top ends with 1", [](ScriptedWizard& w) { w.OnWorkFlowExit(1); }, 1, FALSE},
        {"top ends with 3", [](ScriptedWizard& w) { w.OnWorkFlowExit(3); }, 3, FALSE},
        {"top ends with 2 while hidden", [](ScriptedWizard& w) { w.OnWorkFlowExit(2); }, 2, FALSE},
        {"top ends with 2 while shown: the error page waits for its button",
         [](ScriptedWizard& w) {
             w.SetUIModePreset(UIMODE_MANUAL);
             w.ApplyStageVisibility(UISTAGE_NETWORK);
             // While the wizard is shown, code 2 does not end the run but opens the error page.
             // The button press is posted, so it is handled after the script has returned.
             w.OnWorkFlowExit(2);
             EXPECT_EQ(WIZPAGE_ERROR, w.GetActiveIndex());
             PostMessageW(w.m_hWnd, PSM_PRESSBUTTON, PSBTN_FINISH, 0);
         },
         2, TRUE},
        {"top ends with 0 on the no-update page: its Finish ends the run",
         [](ScriptedWizard& w) {
             w.SetUIModePreset(UIMODE_MANUAL);
             w.ApplyStageVisibility(UISTAGE_QUERY);
             w.SetActivePage(WIZPAGE_NONEEDUPDATE);
             // With code 0 the run stays open on the no-update page until Finish is pressed, and
             // then ends with that code.
             w.OnWorkFlowExit(0);
             PostMessageW(w.m_hWnd, PSM_PRESSBUTTON, PSBTN_FINISH, 0);
         },
         0, TRUE},
        {"error page: the sheet's own cancel ends the run too",
         [](ScriptedWizard& w) {
             w.SetUIModePreset(UIMODE_MANUAL);
             w.ApplyStageVisibility(UISTAGE_NETWORK);
             // Set beforehand to show that cancelling keeps the stored code and does not replace
             // it.
             w.SetExitCode(2);
             w.SetActivePage(WIZPAGE_ERROR);
             PostMessageW(w.m_hWnd, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
         },
         2, TRUE},
        {"session end", [](ScriptedWizard& w) { PostMessageW(w.m_hWnd, WM_ENDSESSION, TRUE, 0); }, 3, FALSE},
    };
    for (const auto& c : cases)
    {
        TrayRecorder::Reset();
        // A fresh wizard for each case, so neither the exit code nor everShown carries over.
        ScriptedWizard w(&m_engine);
        w.script = c.script;
        EXPECT_EQ(c.result, w.DoModal()) << c.name;
        EXPECT_EQ(c.everShown, w.everShown) << c.name;
    }
}

TEST_F(WizardWindowTest, SessionEndLeavesTheTrayIconToTheDestructor)
{
    ScriptedWizard w(&m_engine);
    w.script = [](ScriptedWizard& s) {
        s.SetUIModePreset(UIMODE_AU_PROMPT_DP);
        s.ApplyStageVisibility(UISTAGE_SELECT);
        PostMessageW(s.m_hWnd, WM_ENDSESSION, TRUE, 0);
    };
    EXPECT_EQ(3, w.DoModal());
    // Both counts are read while w still exists. A delete made by its destructor comes later and
    // is not counted.
    EXPECT_EQ(1, TrayRecorder::Count(NIM_ADD));
    EXPECT_EQ(0, TrayRecorder::Count(NIM_DELETE));
}

TEST_F(WizardWindowTest, StartThatCannotBePostedEndsWithTheStoredCode)
{
    // The recorder now refuses the start message. No script is set, so the refusal itself has to
    // end the modal run.
    g_postResult = FALSE;
    ScriptedWizard w(&m_engine);
    EXPECT_EQ(0, w.DoModal());
}

TEST_F(WizardWindowTest, ErrorStart)
{
    // A key without text: the wizard is not shown at all.
    {
        ScriptedWizard w(&m_engine);
        // Returns before a window is created, as the count of initialisations shows.
        w.RunWithError(L"IDS_NO_SUCH_KEY");
        EXPECT_EQ(0, w.initCount);
    }
    // Manual start: the error page with the key's text until the user closes it.
    {
        m_dataCenter.SetStartMode(1);
        ScriptedWizard w(&m_engine);
        std::wstring shown;
        BOOL visible = FALSE;
        int page = -1;
        // Captures by reference. The locals outlive RunWithError, which does not return until the
        // run is over.
        w.script = [&](ScriptedWizard& s) {
            visible = !s.IsWizardHidden();
            page = s.GetActiveIndex();
            shown = WindowText(GetDlgItem(s.GetErrorPage().m_hWnd, IDC_ERROR_REASON));
            // The error page waits for its button; without this press RunWithError would not
            // return.
            PostMessageW(s.m_hWnd, PSM_PRESSBUTTON, PSBTN_FINISH, 0);
        };
        w.RunWithError(L"IDS_ERR_MULTI_INSTANCE");
        EXPECT_EQ(1, w.initCount);
        EXPECT_TRUE(visible);
        EXPECT_EQ(WIZPAGE_ERROR, page);
        EXPECT_EQ(KeyedStrings::Text(L"IDS_ERR_MULTI_INSTANCE"), shown);
        // The error start asks no workflow to start; the list has been empty since SetUp.
        EXPECT_TRUE(g_posts.empty());
        // Both variables start with the opposite of what is expected, so the checks fail if the
        // call does not write them.
        BOOL restart = TRUE;
        int parameter = 0;
        m_dataCenter.GetExitStartUpdateModule(restart, parameter);
        EXPECT_FALSE(restart);
        EXPECT_EQ(-1, parameter);
    }
    // No-query start with flag 1 = 2: ends at once with 2 and asks for the module restart.
    {
        // The data center still holds the values of the block above, so the start mode is set
        // anew.
        m_dataCenter.SetStartMode(4);
        m_dataCenter.SetStatFlag1(2);
        ScriptedWizard w(&m_engine);
        w.RunWithError(L"IDS_ERR_MULTI_INSTANCE");
        EXPECT_EQ(2, w.GetExitCode());
        EXPECT_FALSE(w.everShown);
        // Again preset to the opposite values, this time FALSE and -1.
        BOOL restart = FALSE;
        int parameter = -1;
        m_dataCenter.GetExitStartUpdateModule(restart, parameter);
        EXPECT_TRUE(restart);
        EXPECT_EQ(0, parameter);
    }
}

TEST_F(WizardWindowTest, EventsAfterTheWizardIsGoneReachNothing)
{
    Modeless();
    // Shows that the wizard had subscribed; without it the zero counts at the end would prove
    // nothing.
    EXPECT_EQ(1, m_self.EvtConnectingServer.GetHandlerCount());
    // The window is destroyed first and the object after it, so the events below find neither.
    m_wizard->DestroyWindow();
    m_wizard.reset();
    // Each owner drops the dead subscriptions at its next firing, without calling them.
    m_center.FireEvtSetUIModePreset(UIMODE_MANUAL);
    m_network.FireEvtStartNetworkSetup();
    m_network.FireEvtManualSetup(1);
    m_self.FireEvtConnectingServer();
    m_self.FireEvtDownloadProgress(5u);
    m_module.FireEvtUnHandleError();
    m_module.FireEvtHookEvent(1);
    EXPECT_EQ(0, m_center.EvtSetUIModePreset.GetHandlerCount());
    EXPECT_EQ(0, m_network.EvtManualSetup.GetHandlerCount());
    EXPECT_EQ(0, m_self.EvtConnectingServer.GetHandlerCount());
    EXPECT_EQ(0, m_module.EvtUnHandleError.GetHandlerCount());
}

TEST_F(WizardWindowTest, FormatRemainingTime)
{
    const struct
    {
        // Bytes per second, bytes done and bytes in total. The time left is (total - done) /
        // speed, and the unit of both sizes follows the total.
        unsigned long speed, done, total;
        const wchar_t* text;
    } cases[] = {
        {1000, 0, 125000, L"2m5s(0 KB/ 122 KB)"},
        {1000, 0, 1000, L"1s(0 B/ 1000 B)"},
        {1000, 0, 120000, L"2m(0 KB/ 117 KB)"},
        {0, 0, 5000, L"0"},
        {100, 6000, 5000, L"0"},
        {1024, 1024, 1024, L"0s(1024 B/ 1024 B)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::wstring(c.text),
                  CNqUpdateUICenter::FormatRemainingTime(c.speed, c.done, c.total).GetString())
            << c.speed << " " << c.done << " " << c.total;
}

// Saves a picture of each status page as shown, and checks that the page paints the wizard's background.
TEST_F(WizardWindowTest, StatusPageScreenshots)
{
    ScriptedWizard& w = Modeless();
    // The wizard has to be shown, because the picture is copied from the window's own device
    // context.
    w.SetUIModePreset(UIMODE_MANUAL);
    w.ApplyStageVisibility(UISTAGE_NETWORK);
    CreateDirectoryW(L"screenshots", nullptr);
    const struct
    {
        int page;
        const wchar_t* file;
    } pages[] = {{WIZPAGE_QUERYING, L"screenshots\\wizard-querying.bmp"},
                 {WIZPAGE_NONEEDUPDATE, L"screenshots\\wizard-noneedupdate.bmp"},
                 {WIZPAGE_ERROR, L"screenshots\\wizard-error.bmp"}};
    for (const auto& p : pages)
    {
        ASSERT_TRUE(w.SetActivePage(p.page));
        // Paints the window and its children before the call returns, so the copy below does not
        // catch a half-drawn page.
        RedrawWindow(w.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        PumpMessages();
        RECT rc;
        GetClientRect(w.m_hWnd, &rc);
        HDC windowDc = GetDC(w.m_hWnd);
        HDC mem = CreateCompatibleDC(windowDc);
        BITMAPINFO bi = {};
        bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
        bi.bmiHeader.biWidth = rc.right;
        // A positive height means the rows are stored from the bottom up, the usual order in a
        // bitmap file, so the bits can be written as they are.
        bi.bmiHeader.biHeight = rc.bottom;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 24;
        void* bits = nullptr;
        HBITMAP dib = CreateDIBSection(windowDc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        HGDIOBJ old = SelectObject(mem, dib);
        BitBlt(mem, 0, 0, rc.right, rc.bottom, windowDc, 0, 0, SRCCOPY);
        // A point of the page where no control is.
        EXPECT_EQ(WIZARD_BACKGROUND_COLOR, GetPixel(mem, WIZARD_PAGE_X + 300, WIZARD_PAGE_Y + 4)) << p.page;
        // GDI may hold drawing calls back in a batch. They have to be finished before the bits are
        // read directly from memory.
        GdiFlush();
        // Each row is padded to a multiple of 4 bytes: a width of 413 needs 1239 bytes and takes
        // 1240.
        const DWORD stride = (DWORD(rc.right) * 3 + 3) & ~3u;
        const DWORD size = stride * DWORD(rc.bottom);
        BITMAPFILEHEADER fh = {};
        // The letters "BM" in little-endian order, which open every bitmap file.
        fh.bfType = 0x4D42;
        // The pixels follow both headers directly, 14 + 40 = 54 bytes into the file; 24-bit
        // pictures have no colour table.
        fh.bfOffBits = sizeof(fh) + sizeof(bi.bmiHeader);
        fh.bfSize = fh.bfOffBits + size;
        // The string serves as a byte buffer. The lengths are given because the data contains zero
        // bytes.
        std::string bytes(reinterpret_cast<const char*>(&fh), sizeof(fh));
        bytes.append(reinterpret_cast<const char*>(&bi.bmiHeader), sizeof(bi.bmiHeader));
        bytes.append(static_cast<const char*>(bits), size);
        EXPECT_TRUE(TestFolder::WriteFile(p.file, bytes));
        // The old bitmap goes back first, since a bitmap cannot be deleted while it is selected
        // into a device context.
        SelectObject(mem, old);
        DeleteObject(dib);
        DeleteDC(mem);
        ReleaseDC(w.m_hWnd, windowDc);
    }
}

}  // namespace

namespace {

// The texts the program ships beside it (AuI18N) are read through the "platform" bundle.
TEST(WizardTexts, ShippedBundleGivesTheWizardItsTexts)
{
    wchar_t exe[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring config = exe;
    // Keeps the path up to and including the last backslash, so C:\a\test.exe gives
    // C:\a\AuI18N\config.xml, whatever the current directory is.
    config = config.substr(0, config.rfind(L'\\') + 1) + L"AuI18N\\config.xml";
    // KeyedStrings leaves 2052 selected, so the language is set here and does not depend on which
    // tests ran before.
    JvI18N::SetUserLCID(1033);
    JvI18N::SetConfigFile(L"platform", config.c_str());
    EXPECT_EQ(L"Install", std::wstring(LoadResString(L"IDS_MODULEPAGE_INSTALL").GetString()));
    EXPECT_EQ(L"Online update", std::wstring(LoadResString(L"IDS_UPDATE_CAPTION").GetString()));
    CFmtString fmt;
    fmt.SetParamNumber(L"NUM1", 1, L"%d");
    fmt.SetParamNumber(L"NUM2", 3, L"%d");
    EXPECT_EQ(L"Downloading update 1 of 3",
              std::wstring(fmt.DoFormat(LoadResString(L"IDS_DOWNLOADPAGE_DOWNLOADTIP").GetString())));
    // Clears NUM1 and NUM2 before the formatter is used for a text with a different parameter.
    fmt.Reset();
    fmt.SetParamNumber(L"NUM", 42, L"%d");
    EXPECT_EQ(L"Downloading updates: 42%",
              std::wstring(fmt.DoFormat(LoadResString(L"IDS_DOWNLOADPAGE_TRAYPRGTIP").GetString())));
    // The checks above are EXPECTs, so this line is reached even when one fails, and later tests
    // do not read the shipped texts.
    JvI18N::SetConfigFile(L"platform", nullptr);
}

}  // namespace
