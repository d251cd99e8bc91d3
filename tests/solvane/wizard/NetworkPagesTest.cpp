// The welcome and network settings pages over the real network workflow: a hidden run hands on at once,
// the proxy fields follow the radios and the authentication box, the port is kept to 16 bits, the
// password reaches only the workflow's protected store, a cancel reloads the stored settings, and a
// connection test result is shown only while the page tests.
#include "CPPPageNetworkSettings.h"
#include "CPPPageWelcome.h"
#include "EngineRootsFixture.h"
#include "EngineSettings.h"
#include "NetworkSetupWorkFlow.h"
#include "PagesTestSupport.h"
#include "ParentFlowDouble.h"
#include "WizardResource.h"

#include "AppTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

const wchar_t kModuleGuid[] = L"{11111111-2222-3333-4444-555555555555}";

// Reports success for anything posted to a workflow and delivers nothing, so a test moves the
// workflow only through the events it fires and the buttons it presses.
BOOL AcceptPost(IWorkFlowBase*, UINT, const void*, SIZE_T) { return TRUE; }

// Builds a real wizard and a real network workflow around a parent double. A step that ends shows
// up as an entry in m_parent.exits, and the proxy values live in the CNqUpdateNetworkInfo
// singleton, which the pages' tests read directly. A fatal failure in SetUp skips the test body,
// but TearDown still runs, so it has to cope with pointers that were never filled.
class NetworkPagesTest : public EngineRootsTest
{
protected:
    void SetUp() override
    {
        EngineRootsTest::SetUp();
        // The singleton outlives each fixture, so it is cleared here and again in TearDown;
        // otherwise a proxy confirmed in one test would be the starting state of the next.
        CNqUpdateNetworkInfo::GetInstance().Reset();
        m_ini = m_dir.Path() + L"Solvane.ini";
        CEngineSettings::SetSettingsFile(CString(m_ini.c_str()));
        // A connection test that fails at once: nothing listens there.
        WritePrivateProfileStringW(L"Update", L"PortalUrl", L"http://127.0.0.1:1/", m_ini.c_str());
        m_data.SetMainModuleGUID(kModuleGuid);
        m_network.reset(new CNetworkSetupWorkFlow(&m_data));
        m_network->SetParentFlow(&m_parent);
        CWorkFlowEngine* engine = CWorkFlowEngine::GetInstance();
        ASSERT_TRUE(engine);
        ASSERT_TRUE(engine->RegisterWorkFlow(RUNTIME_CLASS(CWorkFlowCommonDriver), &m_parent));
        ASSERT_TRUE(engine->RegisterWorkFlow(RUNTIME_CLASS(CWorkFlowCommonDriver), m_network.get()));
        // The struct holds plain pointers into the fixture and is completed before the wizard is
        // built from it.
        m_engine.dataCenter = &m_data;
        m_engine.network = m_network.get();
        m_engine.pfnPostWorkFlowMessage = AcceptPost;
        m_wizard.reset(new PagesWizard(&m_engine));
        ASSERT_TRUE(m_wizard->Create());
        PumpMessages();
    }
    void TearDown() override
    {
        // The wizard goes before the workflow because m_engine.network is a plain pointer: the
        // other order would leave a live wizard with a dangling workflow.
        m_wizard.reset();
        m_network.reset();
        CEngineSettings::SetSettingsFile(CString());
        CNqUpdateNetworkInfo::GetInstance().Reset();
        EngineRootsTest::TearDown();
    }
    // Pumps for up to three seconds until an exit is recorded, then gives the code of the latest
    // one, or -1 if none came. An exit left from an earlier step satisfies the wait at once, so a
    // test that loops must clear m_parent.exits first.
    int ExitCode()
    {
        PumpUntil([&] { return !m_parent.exits.empty(); }, 3000);
        return m_parent.exits.empty() ? -1 : m_parent.exits.back().first;
    }
    // Sends the click notification straight to the wizard frame, so the handler has finished on
    // return and the button's own state plays no part.
    void Press(int button) { m_wizard->SendMessage(WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), LPARAM(GetDlgItem(m_wizard->m_hWnd, button))); }
    // Goes through the control itself, so a check box or radio button changes its state as it
    // would for a user.
    void Click(HWND page, int id) { SendMessageW(GetDlgItem(page, id), BM_CLICK, 0, 0); }
    // Jumps directly to the settings page without firing the manual setup event. The check is
    // EXPECT because ASSERT cannot be used in a function that returns a value.
    HWND OpenSettings()
    {
        m_wizard->ShowWizard(TRUE);
        EXPECT_TRUE(m_wizard->SetActivePage(WIZPAGE_NETWORK));
        return m_wizard->GetNetworkPage().m_hWnd;
    }
    void SetText(HWND page, int id, const wchar_t* text) { SetWindowTextW(GetDlgItem(page, id), text); }

    KeyedStrings m_strings;
    DialogAnswers m_answers;
    std::wstring m_ini;
    CUpdateDataCenter m_data;
    CParentDouble m_parent;
    std::unique_ptr<CNetworkSetupWorkFlow> m_network;
    tagWIZARDENGINE m_engine = {};
    std::unique_ptr<PagesWizard> m_wizard;
};

TEST_F(NetworkPagesTest, HiddenRunEndsTheNetworkStepAtOnce)
{
    ASSERT_TRUE(m_wizard->IsWizardHidden());
    // The same event brings up the welcome page when the wizard is shown; here the hidden wizard
    // must answer it with an exit and stay off that page.
    m_network->FireEvtManualSetup(1);
    EXPECT_EQ(NETSETUP_EXIT_DONE, ExitCode());
    EXPECT_NE(WIZPAGE_WELCOME, m_wizard->GetActiveIndex());
    EXPECT_TRUE(m_wizard->IsWizardHidden());
}

TEST_F(NetworkPagesTest, WelcomeButtonsGoOnCancelOrOpenTheSettings)
{
    const struct
    {
        const char* name;
        int button;
        int exitCode; // -1: none
        int page;
    } cases[] = {
        {"next step ends the network step with 0", ID_WIZFINISH, NETSETUP_EXIT_DONE, WIZPAGE_WELCOME},
        {"cancel ends it with 1", IDCANCEL, NETSETUP_EXIT_CANCELLED, WIZPAGE_WELCOME},
        {"proxy button opens the settings", IDC_WELCOME_NETSETUP, -1, WIZPAGE_NETWORK},
    };
    for (const auto& c : cases)
    {
        // m_parent is shared by all rows. Without this, the cancel row would find the first row's
        // NETSETUP_EXIT_DONE and never wait for its own code.
        m_parent.exits.clear();
        m_wizard->ShowWizard(TRUE);
        // Fired again for each row, since the previous row may have ended the network step; the
        // assertion below confirms that the welcome page is back.
        m_network->FireEvtManualSetup(1);
        ASSERT_EQ(WIZPAGE_WELCOME, m_wizard->GetActiveIndex()) << c.name;
        HWND welcome = m_wizard->GetWelcomePage().m_hWnd;
        EXPECT_EQ(KeyedStrings::Text(L"IDS_NEXTSTEP"), WindowText(GetDlgItem(m_wizard->m_hWnd, ID_WIZFINISH))) << c.name;
        EXPECT_FALSE(ItemVisible(welcome, IDC_WELCOME_ICON)) << c.name;
        // The proxy button is a child of the welcome page, while the other two belong to the
        // wizard frame.
        if (c.button == IDC_WELCOME_NETSETUP)
            Click(welcome, c.button);
        else
            Press(c.button);
        if (c.exitCode >= 0)
        {
            EXPECT_EQ(c.exitCode, ExitCode()) << c.name;
        }
        else
        {
            EXPECT_TRUE(m_parent.exits.empty()) << c.name;
        }
        EXPECT_EQ(c.page, m_wizard->GetActiveIndex()) << c.name;
    }
}

// A double click on the next step (or a click before the page changes) ends the network step once:
// a second end would reach the update centre while the self update runs, as the self update's.
TEST_F(NetworkPagesTest, NextStepClickedTwiceEndsTheNetworkStepOnce)
{
    m_wizard->ShowWizard(TRUE);
    m_network->FireEvtManualSetup(1);
    ASSERT_EQ(WIZPAGE_WELCOME, m_wizard->GetActiveIndex());
    Press(ID_WIZFINISH);
    // Nothing is pumped between the two presses, so the second arrives before any message queued
    // by the first has been handled.
    Press(ID_WIZFINISH);
    EXPECT_EQ(NETSETUP_EXIT_DONE, ExitCode());
    // The condition is never true, so this pumps for the full 200 ms. ExitCode stops at the first
    // exit, and counting straight after it could miss a second one still on its way.
    PumpUntil([] { return false; }, 200);
    EXPECT_EQ(1u, m_parent.exits.size());
}

TEST_F(NetworkPagesTest, ProxyFieldsFollowTheRadiosAndTheAuthenticationBox)
{
    HWND page = OpenSettings();
    // The authentication box is itself a proxy field: it is greyed unless the custom radio is
    // chosen. The fields in the next list need both the custom radio and a ticked box.
    const int proxyFields[] = {IDC_NET_ADDRESS, IDC_NET_PORT, IDC_NET_NEEDAUTH, IDC_NET_ADDRESS_LABEL, IDC_NET_PORT_LABEL};
    const int authFields[] = {IDC_NET_USER, IDC_NET_USER_LABEL, IDC_NET_PASSWORD, IDC_NET_PASSWORD_LABEL};
    const struct
    {
        const char* name;
        int radio;
        // State given to the box before the radio is clicked. In the first row it is ticked and
        // the user fields must still be grey, which shows that the radio takes precedence.
        bool auth;
        int type;
        bool proxyEnabled;
        bool authEnabled;
    } cases[] = {
        {"no proxy", IDC_NET_NOPROXY, true, NETPROXY_NONE, false, false},
        {"browser settings grey everything", IDC_NET_IEPROXY, true, NETPROXY_BROWSER, false, false},
        {"custom with authentication", IDC_NET_CUSTOMPROXY, true, NETPROXY_MANUAL, true, true},
        {"custom without authentication", IDC_NET_CUSTOMPROXY, false, NETPROXY_MANUAL, true, false},
        {"browser again", IDC_NET_IEPROXY, false, NETPROXY_BROWSER, false, false},
        {"custom restores the box's state", IDC_NET_CUSTOMPROXY, true, NETPROXY_MANUAL, true, true},
    };
    for (const auto& c : cases)
    {
        // CheckDlgButton sends no click notification, so the page takes the new box state into
        // account only when the radio is clicked on the next line.
        CheckDlgButton(page, IDC_NET_NEEDAUTH, c.auth ? BST_CHECKED : BST_UNCHECKED);
        Click(page, c.radio);
        EXPECT_EQ(c.type, m_wizard->GetNetworkPage().GetProxyType()) << c.name;
        for (int id : proxyFields)
            EXPECT_EQ(c.proxyEnabled, ItemEnabled(page, id)) << c.name << " " << id;
        for (int id : authFields)
            EXPECT_EQ(c.authEnabled, ItemEnabled(page, id)) << c.name << " " << id;
    }
    // The box itself switches the authentication fields.
    Click(page, IDC_NET_NEEDAUTH);
    // The last row left the box ticked, so the first click clears it and greys the password, and
    // the second ticks it again.
    EXPECT_FALSE(ItemEnabled(page, IDC_NET_PASSWORD));
    Click(page, IDC_NET_NEEDAUTH);
    EXPECT_TRUE(ItemEnabled(page, IDC_NET_PASSWORD));
}

TEST_F(NetworkPagesTest, PortIsKeptToSixteenBits)
{
    const struct
    {
        const wchar_t* text;
        // 65535 is the largest value a WORD holds. Cut to 16 bits, 99999 would become 34463, so
        // the expected 0 shows that it is dropped rather than wrapped; 65536 would give 0 either
        // way.
        WORD port;
    } cases[] = {{L"8080", 8080}, {L"65535", 65535}, {L"65536", 0}, {L"99999", 0}, {L"abc", 0}, {L"", 0}};
    for (const auto& c : cases)
    {
        HWND page = OpenSettings();
        // Five characters are enough for 65535 but also admit 99999, so the limit alone cannot
        // keep the port in range.
        EXPECT_EQ(5, SendMessageW(GetDlgItem(page, IDC_NET_PORT), EM_GETLIMITTEXT, 0, 0));
        Click(page, IDC_NET_CUSTOMPROXY);
        SetText(page, IDC_NET_ADDRESS, L"proxy.example");
        // Setting the text is not typing, so letters reach the field whatever filter applies to
        // keystrokes.
        SetText(page, IDC_NET_PORT, c.text);
        Press(ID_WIZFINISH);
        // A port that cannot be used does not hold the user on the page: the confirm goes through
        // with port 0 and the proxy type stays manual.
        EXPECT_EQ(WIZPAGE_WELCOME, m_wizard->GetActiveIndex());
        EXPECT_EQ(c.port, CNqUpdateNetworkInfo::GetInstance().GetProxyPort()) << W(CString(c.text));
        EXPECT_EQ(NETPROXY_MANUAL, CNqUpdateNetworkInfo::GetInstance().GetProxyType());
    }
}

TEST_F(NetworkPagesTest, PasswordIsStoredOnlyProtected)
{
    const std::wstring secret = L"pw-Secret1";
    HWND page = OpenSettings();
    Click(page, IDC_NET_CUSTOMPROXY);
    SetText(page, IDC_NET_ADDRESS, L"proxy.example");
    SetText(page, IDC_NET_PORT, L"3128");
    CheckDlgButton(page, IDC_NET_NEEDAUTH, BST_CHECKED);
    // The box was ticked without a notification. Two clicks clear and tick it again, so it ends
    // ticked with the page's handler run and the password field enabled; one click would leave it
    // cleared.
    Click(page, IDC_NET_NEEDAUTH);
    Click(page, IDC_NET_NEEDAUTH);
    ASSERT_TRUE(ItemEnabled(page, IDC_NET_PASSWORD));
    SetText(page, IDC_NET_USER, L"alice");
    SetText(page, IDC_NET_PASSWORD, secret.c_str());
    Click(page, IDC_NET_SETDEFAULT);
    Press(ID_WIZFINISH);

    // A reference to the singleton, so the same name shows the values after the reset and reload
    // below.
    const CNqUpdateNetworkInfo& info = CNqUpdateNetworkInfo::GetInstance();
    EXPECT_TRUE(info.GetProxyAuth());
    EXPECT_EQ(L"alice", W(info.GetProxyUserName()));
    EXPECT_EQ(secret, W(info.GetProxyPassword()));
    const std::string file = TestFolder::ReadFile(W(m_data.GetSysInfoDbPath()));
    // An empty or absent file would let both searches below pass without proving anything.
    ASSERT_FALSE(file.empty());
    // Looks for the password as raw UTF-16, two bytes for each of its 10 characters, so 20 bytes;
    // the next line looks for the narrow form.
    EXPECT_EQ(std::string::npos, file.find(std::string(reinterpret_cast<const char*>(secret.data()), secret.size() * 2)));
    EXPECT_EQ(std::string::npos, file.find("pw-Secret1"));
    // The stored default set reads back with the password.
    CNqUpdateNetworkInfo::GetInstance().Reset();
    // The reset emptied the values in memory, so the password found afterwards must come from the
    // store.
    ASSERT_TRUE(m_network->LoadProxySettings(TRUE));
    EXPECT_EQ(secret, W(info.GetProxyPassword()));
    EXPECT_EQ(3128, info.GetProxyPort());
    // Shown again, masked.
    page = OpenSettings();
    EXPECT_NE(0, GetWindowLongW(GetDlgItem(page, IDC_NET_PASSWORD), GWL_STYLE) & ES_PASSWORD);
    EXPECT_EQ(secret, WindowText(GetDlgItem(page, IDC_NET_PASSWORD)));
}

TEST_F(NetworkPagesTest, CancelAfterATestReloadsTheStoredSettings)
{
    HWND page = OpenSettings();
    Click(page, IDC_NET_CUSTOMPROXY);
    SetText(page, IDC_NET_ADDRESS, L"stored.example");
    SetText(page, IDC_NET_PORT, L"1080");
    Click(page, IDC_NET_SETDEFAULT);
    Press(ID_WIZFINISH);

    page = OpenSettings();
    SetText(page, IDC_NET_ADDRESS, L"tested.example");
    SetText(page, IDC_NET_PORT, L"2080");
    // Queued before the test starts, because the failure box opens inside the pump below, where
    // this code cannot answer it.
    m_answers.Push(DialogAnswers::Press(IDOK));
    Click(page, IDC_NET_TEST);
    EXPECT_TRUE(m_wizard->GetNetworkPage().IsTesting());
    EXPECT_FALSE(ItemEnabled(page, IDC_NET_TEST));
    // Testing puts the unsaved values into the shared network info, which is why cancelling has to
    // load the stored ones again.
    EXPECT_EQ(L"tested.example", W(CNqUpdateNetworkInfo::GetInstance().GetProxyAddress()));
    // The failed test is reported in a box owned by the page; the button comes back.
    ASSERT_TRUE(PumpUntil([&] { return !m_wizard->GetNetworkPage().IsTesting(); }, 10000));
    ASSERT_EQ(1u, m_answers.seen.size());
    EXPECT_EQ(KeyedStrings::Text(L"IDS_UPDATE_CAPTION"), m_answers.seen[0].caption);
    EXPECT_NE(std::wstring::npos, m_answers.seen[0].texts.find(KeyedStrings::Text(L"IDS_DOWNLOAD_TEST_FAIL")));
    // 0 is a failed test; a page that has taken no result gives -1, as the next test checks.
    EXPECT_EQ(0, m_wizard->GetNetworkPage().GetLastTestResult());
    EXPECT_TRUE(ItemEnabled(page, IDC_NET_TEST));

    Press(IDCANCEL);
    EXPECT_EQ(WIZPAGE_WELCOME, m_wizard->GetActiveIndex());
    EXPECT_EQ(L"stored.example", W(CNqUpdateNetworkInfo::GetInstance().GetProxyAddress()));
    EXPECT_EQ(1080, CNqUpdateNetworkInfo::GetInstance().GetProxyPort());
}

TEST_F(NetworkPagesTest, TestResultAfterConfirmShowsNoBox)
{
    HWND page = OpenSettings();
    Click(page, IDC_NET_NOPROXY);
    // Puts the page in its testing state without opening a connection, so the test itself decides
    // when the result arrives.
    m_wizard->GetNetworkPage().SetTesting(TRUE);
    Press(ID_WIZFINISH);
    EXPECT_FALSE(m_wizard->GetNetworkPage().IsTesting());
    // Reports success after the confirm has ended the testing state. Had the page taken it, a box
    // would have been seen and the last result would no longer be -1.
    m_network->FireEvtTestComplete(1);
    PumpMessages();
    EXPECT_TRUE(m_answers.seen.empty());
    EXPECT_EQ(-1, m_wizard->GetNetworkPage().GetLastTestResult());
}

}  // namespace
