// The mode and package selection pages driven by a strategy's events, with a real dependency handler
// over package records: the mode preselection, what each server strategy lets the user do, the
// superseded-package warning and its deselection, the size line and Install button, and the
// description view that is not reloaded for the entry it shows.
#include "CPPPageModeSelect.h"
#include "CPPPageModuleSelect.h"
#include "DependencyHandler.h"
#include "EngineRootsFixture.h"
#include "ModuleUpdateWorkFlow.h"
#include "PagesTestSupport.h"
#include "WizardResource.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Module type given to packages added with main == false, which keeps them apart from the records
// carrying ClientInfo::kMainModuleGuid.
const wchar_t kOtherModule[] = L"{BBBBBBBB-0000-0000-0000-000000000000}";

// Builds a package GUID from a small number: 3 gives a last group of 000000000003. The same number
// gives the same text, so records, offers, dependency lists and expected calls can all refer to a
// package by its number.
std::wstring Guid(int n)
{
    wchar_t text[64];
    swprintf(text, 64, L"{AAAAAAAA-0000-0000-0000-%012d}", n);
    return text;
}

// Cuts each wide character down to one char, which keeps the text intact only for ASCII. That is
// enough for the GUIDs and keys compared here.
std::string Narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

// Takes the place of the engine's message posting: it reports success and drops the message. What
// the pages react to is therefore just what a test fires or presses itself.
BOOL AcceptPost(IWorkFlowBase*, UINT, const void*, SIZE_T) { return TRUE; }

// Fixture that joins a wizard, a recording strategy and a data centre through one engine record. A
// test adds records, offers some of them, fires a strategy event to open a page, then reads the
// controls and the calls the strategy recorded.
class SelectionPagesTest : public EngineRootsTest
{
protected:
    void SetUp() override
    {
        EngineRootsTest::SetUp();
        m_data.SetMainModuleVersion(200, 3, 1200);
        m_data.SetVersionUpdate(FALSE);
        m_data.SetMainModuleProduct(L"C:\\client\\Nq.exe", L"Nq", 1);
        // The engine record keeps plain addresses of fixture members, so it is filled before the
        // wizard is built on it and has to outlive the wizard.
        m_engine.dataCenter = &m_data;
        m_engine.moduleUpdate = &m_module;
        m_engine.pfnPostWorkFlowMessage = AcceptPost;
        m_wizard.reset(new PagesWizard(&m_engine));
        m_wizard->strategy = &m_strategy;
        // A failed assertion here also keeps the test body from running, so the tests can use the
        // wizard's windows without checking them again.
        ASSERT_TRUE(m_wizard->Create());
        PumpMessages();
        m_wizard->SetUIModePreset(UIMODE_MANUAL);
        m_wizard->ShowWizard(TRUE);
        m_module.FireEvtHookEvent(0);
    }
    void TearDown() override
    {
        // The wizard goes first, while the engine record, data centre and strategy it points to
        // still exist.
        m_wizard.reset();
        EngineRootsTest::TearDown();
    }
    // Adds one record titled "pkg" plus the number. depends is a list of GUIDs, each closed by a
    // semicolon; select is the flag the entry starts with, so 0 gives an entry that is not
    // preselected. Adding a record does not offer it: that takes Offer().
    tagUPDATEPKGINFO* Add(int n, bool main, BYTE type, DWORD version, DWORD size, const std::wstring& depends = L"",
                          BYTE select = 1)
    {
        tagUPDATEPKGINFO* pkg = AddPackageRecord(m_data, Guid(n).c_str(), (L"pkg" + std::to_wstring(n)).c_str(), type, size);
        pkg->strPACKAGE_DESCRIPTION = (L"d" + std::to_wstring(n)).c_str();
        pkg->strPACKAGE_MODULETYPEGUID = main ? ClientInfo::kMainModuleGuid : kOtherModule;
        pkg->dwPACKAGE_VERSION = version;
        pkg->cPACKAGE_SELECTFLAG = select;
        pkg->strPACKAGE_REAL_DEPENDENCYLIST = depends.c_str();
        return pkg;
    }
    // Sets the strategy's package list. A record that was added but is not listed here can still
    // matter as a dependency of a listed one.
    void Offer(std::initializer_list<int> numbers)
    {
        CStringList list;
        for (int n : numbers)
            list.AddTail(CString(Guid(n).c_str()));
        m_strategy.SetPackageList(list);
    }
    // Sends the click as a command straight to the wizard and returns once it is handled. The
    // button's enabled state plays no part in the sending, so tests that care about it check
    // IsWindowEnabled themselves.
    void Press(int button)
    {
        m_wizard->SendMessage(WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), LPARAM(GetDlgItem(m_wizard->m_hWnd, button)));
    }
    HWND Button(int id) { return GetDlgItem(m_wizard->m_hWnd, id); }
    // The tree's root items: their texts and state images, in order.
    std::vector<std::pair<std::wstring, int>> TreeRows()
    {
        CCheckTreeCtrl& tree = m_wizard->GetModuleSelectPage().GetTree();
        std::vector<std::pair<std::wstring, int>> rows;
        // Walks siblings only, so children of a root item are not reported. A state of 0 means the
        // item has no state image, hence no check box.
        for (HTREEITEM item = tree.GetRootItem(); item; item = tree.GetNextSiblingItem(item))
            rows.push_back({W(tree.GetItemText(item)), tree.GetCheck(item)});
        return rows;
    }
    // Finds the index of an entry by its title, since the handler and not the order of Add()
    // decides the positions. Returns -1 when there is no handler or no such title.
    int EntryIndex(const wchar_t* title)
    {
        CDependencyHandler* handler = m_wizard->GetDependencyHandler();
        for (int i = 0; handler && i < handler->GetVirtualPkgCount(); ++i)
            if (W(handler->GetVirtualPkg(i)->title) == title)
                return i;
        return -1;
    }

    KeyedStrings m_strings;
    DialogAnswers m_answers;
    CUpdateDataCenter m_data;
    CModuleUpdateWorkFlow m_module;
    // Built on m_data, which therefore has to stay declared above it: members are constructed in
    // the order of declaration.
    RecordingStrategy m_strategy{&m_data};
    tagWIZARDENGINE m_engine = {};
    // Held by pointer because it can only be built once SetUp has filled the engine record.
    std::unique_ptr<PagesWizard> m_wizard;
};

// The last number of the answer is the chosen mode: 0 quick install, 1 version update, 2 patches.
// The number before it is 1 for a confirmed page and 0 for a cancelled one.
TEST_F(SelectionPagesTest, ModePagePreselectsAndAnswersTheStrategy)
{
    const struct
    {
        const char* name;
        // Passed as the event's first argument. With 0 the quick choice is disabled and the
        // version update takes its place as the preselection.
        int recommended;
        int click; // 0: none
        const char* answer;
        bool quickEnabled;
    } cases[] = {
        {"no recommended packages: version update preselected", 0, 0, "mode 1 1", false},
        {"recommended: quick install", 4, 0, "mode 1 0", true},
        {"patches chosen", 4, IDC_MODE_PATCH, "mode 1 2", true},
        {"version chosen", 4, IDC_MODE_VERSION, "mode 1 1", true},
    };
    for (const auto& c : cases)
    {
        m_strategy.calls.clear();
        // Leaves the page the previous case ended on, so the check of the active page proves that
        // this event opened it.
        m_wizard->SetActivePage(WIZPAGE_QUERYING);
        m_strategy.FireEvtSelectModeSelect(c.recommended, 2, 3);
        ASSERT_EQ(WIZPAGE_MODESELECT, m_wizard->GetActiveIndex()) << c.name;
        HWND page = m_wizard->GetModeSelectPage().m_hWnd;
        // The total is 2 versions plus 3 patches. The recommended count is not part of it: both 0
        // and 4 recommended packages give 5.
        EXPECT_EQ(L"total 5 of Nq", ItemText(page, IDC_MODE_TOTAL)) << c.name;
        EXPECT_EQ(L"IDS_MODEPAGE_PATCHCOUNT 3", ItemText(page, IDC_MODE_PATCH_COUNT)) << c.name;
        EXPECT_EQ(L"versions 2 of Nq", ItemText(page, IDC_MODE_VERSION_COUNT)) << c.name;
        EXPECT_EQ(c.quickEnabled, ItemEnabled(page, IDC_MODE_RAPID)) << c.name;
        EXPECT_EQ(KeyedStrings::Text(L"IDS_NEXTSTEP"), WindowText(Button(ID_WIZFINISH))) << c.name;
        if (c.click)
            SendMessageW(GetDlgItem(page, c.click), BM_CLICK, 0, 0);
        Press(ID_WIZFINISH);
        // Compares the whole list of calls, so a second answer for one press would fail as well.
        EXPECT_EQ((std::vector<std::string>{c.answer}), m_strategy.calls) << c.name;
    }
    // The page still shows the last case, with the version update chosen. Cancel has to answer 0 0
    // and not pass that choice on.
    m_strategy.calls.clear();
    Press(IDCANCEL);
    EXPECT_EQ((std::vector<std::string>{"mode 0 0"}), m_strategy.calls);
}

// Runs one offer of two packages through pairs of server strategy and filter value, and checks
// what the page shows for each pair.
TEST_F(SelectionPagesTest, EachServerStrategyDecidesWhatThePageAllows)
{
    // Together 4000 bytes. The size line shows whole units of 1024 bytes with the rest dropped:
    // 4000 / 1024 = 3.9, shown as 3.
    Add(1, false, 2, 5, 1000);
    Add(2, false, 2, 5, 3000);
    Offer({1, 2});
    const struct
    {
        int server;
        // First argument of the event. A value of 1 hides the size line, and under
        // UPDATESTRATEGY_AU_PROMPT_DP it also takes away the check boxes that the same strategy
        // shows with 0.
        int filter;
        bool selectable;
        bool promptOnCancel;
        const wchar_t* title;
    } cases[] = {
        {UPDATESTRATEGY_MANUAL, 0, true, false, L"<IDS_MODULEPAGE_TITLESTRING>"},
        {UPDATESTRATEGY_AU_PROMPT_DNP, 0, true, true, L"IDS_MODULEPAGE_AUPROMPTTITLE Nq"},
        {UPDATESTRATEGY_AU_PROMPT_DP, 0, true, true, L"IDS_MODULEPAGE_AUPROMPTTITLE Nq"},
        {UPDATESTRATEGY_AU_PROMPT_DP, 1, false, true, L"IDS_MODULEPAGE_AUPROMPTTITLE Nq"},
        {UPDATESTRATEGY_AU_FORCE_DNP, 0, false, false, L"IDS_MODULEPAGE_AUFORCETITLE Nq"},
        {UPDATESTRATEGY_AU_FORCE_DP, 1, false, false, L"IDS_MODULEPAGE_AUFORCETITLE Nq"},
    };
    for (const auto& c : cases)
    {
        const std::string name = std::to_string(c.server) + "/" + std::to_string(c.filter);
        m_wizard->SetActivePage(WIZPAGE_QUERYING);
        // Set before the event is fired, because the page takes its title, check boxes and cancel
        // prompt from the strategy in force when it opens.
        m_data.SetServerUpdateStrategy(c.server);
        m_strategy.FireEvtSelectUpdateListReady(c.filter, 0);
        ASSERT_EQ(WIZPAGE_MODULESELECT, m_wizard->GetActiveIndex()) << name;
        HWND page = m_wizard->GetModuleSelectPage().m_hWnd;
        EXPECT_EQ(c.title, ItemText(page, IDC_MODULE_TITLE)) << name;
        EXPECT_EQ(c.promptOnCancel, m_wizard->IsPromptOnCancel() != FALSE) << name;
        EXPECT_EQ(c.filter == 0, ItemVisible(page, IDC_MODULE_SIZE)) << name;
        if (c.filter == 0)
        {
            EXPECT_EQ(L"IDS_MODULEPAGE_DOWNLOADSIZE 3", ItemText(page, IDC_MODULE_SIZE)) << name;
        }
        EXPECT_TRUE(ItemVisible(page, IDC_MODULE_TREE)) << name;
        EXPECT_FALSE(ItemVisible(page, IDC_MODULE_LIST)) << name;
        const auto rows = TreeRows();
        ASSERT_EQ(2u, rows.size()) << name;
        // Rows the user may not change are expected to have no check box at all (state 0), not a
        // greyed one.
        for (const auto& row : rows)
            EXPECT_EQ(c.selectable ? int(CCheckTreeCtrl::CHECK_CHECKED) : 0, row.second) << name;
        EXPECT_EQ(KeyedStrings::Text(L"IDS_MODULEPAGE_INSTALL"), WindowText(Button(ID_WIZFINISH))) << name;
        // Install is enabled even without check boxes, since both packages were added with their
        // select flag set.
        EXPECT_TRUE(IsWindowEnabled(Button(ID_WIZFINISH))) << name;
    }
    // The force-no-prompt and version strategies have no page: the run ends in the unhandled error.
    for (int server : {UPDATESTRATEGY_AU_FORCE_NP, UPDATESTRATEGY_VERSION})
    {
        m_wizard->SetActivePage(WIZPAGE_QUERYING);
        m_data.SetServerUpdateStrategy(server);
        m_strategy.FireEvtSelectUpdateListReady(0, 0);
        EXPECT_EQ(WIZPAGE_ERROR, m_wizard->GetActiveIndex()) << server;
        EXPECT_EQ(KeyedStrings::Text(L"IDS_ERR_UPDATEEXE_ABNORMAL"),
                  ItemText(m_wizard->GetErrorPage().m_hWnd, IDC_ERROR_REASON)) << server;
    }
}

// Package 3 needs main module 3.00 and package 6 needs 2.50. Both cannot be served, so the entry
// built on the older version is the one the box complains about.
TEST_F(SelectionPagesTest, CancellingTheDependencyBoxDeselectsOnlyTheSupersededEntries)
{
    Add(1, true, 0, 300, 1000);                 // version 3.00
    Add(5, true, 0, 250, 800);                  // version 2.50
    Add(3, false, 2, 5, 100, Guid(1) + L";");  // needs 3.00: the newest dependent
    Add(6, false, 2, 5, 60, Guid(5) + L";");   // needs 2.50: superseded by it
    // Only the two dependents are offered. Packages 1 and 5 come in through the dependency lists.
    Offer({3, 6});
    m_data.SetServerUpdateStrategy(UPDATESTRATEGY_MANUAL);
    m_strategy.FireEvtSelectUpdateListReady(0, 0);
    ASSERT_EQ(WIZPAGE_MODULESELECT, m_wizard->GetActiveIndex());
    const int newest = EntryIndex(L"pkg3");
    const int old = EntryIndex(L"pkg6");
    ASSERT_GE(newest, 0);
    ASSERT_GE(old, 0);

    // The answer is queued before the press, because the box opens and closes inside Press().
    m_answers.Push(DialogAnswers::Press(IDCANCEL));
    Press(ID_WIZFINISH);
    ASSERT_EQ(1u, m_answers.seen.size());
    EXPECT_EQ(KeyedStrings::Text(L"IDS_PROMPT_WORD"), m_answers.seen[0].caption);
    const std::wstring& text = m_answers.seen[0].texts;
    EXPECT_NE(std::wstring::npos, text.find(L"-pkg6")) << Narrow(text);
    // Names package 1 as the winner: it is the main module version that the newest dependent
    // brings in.
    EXPECT_NE(std::wstring::npos, text.find(L"] superseded by [pkg1]")) << Narrow(text);
    EXPECT_NE(std::wstring::npos, text.find(L"IDS_MODULEPAGE_DEPENDTIP3 pkg1")) << Narrow(text);
    EXPECT_EQ(std::wstring::npos, text.find(L"-pkg3")) << Narrow(text);
    // Cancelling the box sends nothing to the strategy and keeps the page open, so the user sees
    // the changed selection before installing.
    EXPECT_TRUE(m_strategy.calls.empty());
    EXPECT_EQ(WIZPAGE_MODULESELECT, m_wizard->GetActiveIndex());
    EXPECT_TRUE(m_wizard->IsVirtualPkgSelected(newest));
    EXPECT_FALSE(m_wizard->IsVirtualPkgSelected(old));
    EXPECT_TRUE(m_data.IsDependTipShown());
    const auto rows = TreeRows();
    // Uses the entry index as the row index, which holds as long as the tree has one root row for
    // each entry, in the handler's order.
    EXPECT_EQ(int(CCheckTreeCtrl::CHECK_CHECKED), rows[newest].second);
    EXPECT_EQ(int(CCheckTreeCtrl::CHECK_UNCHECKED), rows[old].second);

    // Nothing superseded any more: Install hands the selection on.
    Press(ID_WIZFINISH);
    // The count is still the one from the first press, so no second box appeared.
    EXPECT_EQ(1u, m_answers.seen.size());
    ASSERT_EQ(1u, m_strategy.calls.size());
    // A result of 0 from find means that the call starts with this text. Whatever follows the
    // first GUID is left open here, and the next check rules out package 6.
    EXPECT_EQ(0u, m_strategy.calls[0].find("chosen 1 0 " + Narrow(Guid(3))));
    EXPECT_EQ(std::string::npos, m_strategy.calls[0].find(Narrow(Guid(6))));
}

// Both entries start with select flag 0, so the size is 0 until the test selects one.
TEST_F(SelectionPagesTest, NothingToDownloadLeavesInstallDisabled)
{
    Add(1, false, 2, 5, 1000, L"", 0);
    Add(2, false, 2, 5, 2048, L"", 0);
    Offer({1, 2});
    m_strategy.FireEvtSelectUpdateListReady(0, 0);
    HWND page = m_wizard->GetModuleSelectPage().m_hWnd;
    EXPECT_FALSE(IsWindowEnabled(Button(ID_WIZFINISH)));
    EXPECT_EQ(L"IDS_MODULEPAGE_DOWNLOADSIZE 0", ItemText(page, IDC_MODULE_SIZE));
    // Selects through the wizard and not by a click in the tree: the size line and the button have
    // to follow that route too. The 2048 bytes of pkg2 show as 2.
    m_wizard->SelectVirtualPkg(EntryIndex(L"pkg2"), TRUE);
    EXPECT_TRUE(IsWindowEnabled(Button(ID_WIZFINISH)));
    EXPECT_EQ(L"IDS_MODULEPAGE_DOWNLOADSIZE 2", ItemText(page, IDC_MODULE_SIZE));
}

// In a version update the list has radio marks and the newest version comes first, whatever the
// order of the offer. Version 203 of package 2 is therefore row 0, and 201 of package 1 is row 1.
TEST_F(SelectionPagesTest, VersionListChoosesOneAndShowsEachDescriptionOnce)
{
    m_data.SetVersionUpdate(TRUE);
    Add(1, true, 0, 201, 10);
    Add(2, true, 0, 203, 30);
    Offer({1, 2});
    m_strategy.FireEvtSelectUpdateListReady(0, 0);
    CPPPageModuleSelect& page = m_wizard->GetModuleSelectPage();
    ASSERT_TRUE(ItemVisible(page.m_hWnd, IDC_MODULE_LIST));
    EXPECT_FALSE(ItemVisible(page.m_hWnd, IDC_MODULE_TREE));
    CListBoxEx& list = page.GetList();
    ASSERT_EQ(2, list.GetCount());
    EXPECT_EQ(UINT(CListBoxEx::STYLE_RADIO), list.GetCheckStyle());
    EXPECT_EQ(0, list.GetCurSel());
    EXPECT_EQ(1, list.GetCheck(0));  // the newest version, preselected
    EXPECT_EQ(0, list.GetCheck(1));
    // Opening the page already shows the preselected entry, which counts as the first load of a
    // description.
    EXPECT_EQ(1, page.GetDescriptionShows());
    // Setting the selection from code sends no LBN_SELCHANGE, so the notification is sent by hand
    // to get the effect of a user's click.
    auto selectRow = [&](int row) {
        list.SetCurSel(row);
        page.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_MODULE_LIST, LBN_SELCHANGE), LPARAM(list.m_hWnd));
    };
    selectRow(0);
    EXPECT_EQ(1, page.GetDescriptionShows());
    selectRow(1);
    EXPECT_EQ(2, page.GetDescriptionShows());
    EXPECT_EQ(1, page.GetShownEntry());
    // Choosing a row moves the radio mark: entry 1 becomes selected and entry 0 loses its
    // selection.
    EXPECT_TRUE(m_wizard->IsVirtualPkgSelected(1));
    EXPECT_FALSE(m_wizard->IsVirtualPkgSelected(0));
    selectRow(1);
    EXPECT_EQ(2, page.GetDescriptionShows());
    // No superseded warning in a version update: Install hands on the one version.
    Press(ID_WIZFINISH);
    EXPECT_TRUE(m_answers.seen.empty());
    // The second row was chosen last, and that row is package 1.
    EXPECT_EQ((std::vector<std::string>{"chosen 1 0 " + Narrow(Guid(1))}), m_strategy.calls);
}

TEST_F(SelectionPagesTest, CancelAsksFirstOnlyUnderThePromptStrategies)
{
    Add(1, false, 2, 5, 1000);
    Offer({1});
    const struct
    {
        const char* name;
        int server;
        int answer; // 0: no prompt expected
        // Start of the expected call, or null when the strategy must not be called.
        const char* call;
        bool hidden;
    } cases[] = {
        {"manual cancels at once", UPDATESTRATEGY_MANUAL, 0, "chosen 0 0", false},
        {"prompt answered no keeps the page", UPDATESTRATEGY_AU_PROMPT_DNP, IDCANCEL, nullptr, false},
        {"prompt answered yes hides and cancels", UPDATESTRATEGY_AU_PROMPT_DNP, IDOK, "chosen 0", true},
    };
    for (const auto& c : cases)
    {
        m_strategy.calls.clear();
        // The number of boxes is checked for each case, so those seen in earlier cases have to go.
        m_answers.seen.clear();
        // Undoes the hiding that a confirmed cancel leaves behind, so that each case starts with a
        // visible wizard.
        m_wizard->ShowWizard(TRUE);
        m_wizard->SetActivePage(WIZPAGE_QUERYING);
        m_data.SetServerUpdateStrategy(c.server);
        m_strategy.FireEvtSelectUpdateListReady(0, 0);
        // An answer is queued only where a box is expected, so none is left over for a later one.
        if (c.answer)
            m_answers.Push(DialogAnswers::Press(c.answer));
        Press(IDCANCEL);
        EXPECT_EQ(c.answer ? 1u : 0u, m_answers.seen.size()) << c.name;
        if (c.call)
        {
            ASSERT_EQ(1u, m_strategy.calls.size()) << c.name;
            EXPECT_EQ(0u, m_strategy.calls[0].find(c.call)) << c.name;
        }
        else
        {
            EXPECT_TRUE(m_strategy.calls.empty()) << c.name;
        }
        EXPECT_EQ(c.hidden, m_wizard->IsWizardHidden() != FALSE) << c.name;
        // The page stays the active one in all three cases. A confirmed cancel hides the wizard
        // but does not switch pages.
        EXPECT_EQ(WIZPAGE_MODULESELECT, m_wizard->GetActiveIndex()) << c.name;
    }
}

}  // namespace
