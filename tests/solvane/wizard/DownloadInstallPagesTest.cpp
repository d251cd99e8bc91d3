// The download and install pages driven by a strategy's events: one row per package with the system
// plug-ins in one row, progress in 64 bits, byte and kilobyte amounts, the remaining time, the steps
// that come from other threads; the install page's group percentages and finish texts; the licence
// and running-client questions (the client a stub "Nq.exe" the test starts); and a real version
// update against the local update server shown on both pages.
#include "CPPPageDownloading.h"
#include "CPPPageInstall.h"
#include "EngineRootsFixture.h"
#include "ModuleUpdateWorkFlow.h"
#include "NqUpdateApp.h"
#include "PagesTestSupport.h"
#include "QueryServerFixture.h"
#include "TestDigest.h"
#include "UpdateStrategies.h"
#include "WizardResource.h"
#include "ZipFixture.h"

#include "AppTestSupport.h"

#include "mirrane/JvLog.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace {

const DWORD kMegabyte = 1024 * 1024;

// The number is padded to twelve digits, so Guid(1) ends in 000000000001. Offer and Add both build
// their ids here, which is how a number in the package list finds its record in the data center.
std::wstring Guid(int n)
{
    wchar_t text[64];
    swprintf(text, 64, L"{CCCCCCCC-0000-0000-0000-%012d}", n);
    return text;
}

// Stands in for the engine's post function: it reports success and drops the message, so work flow
// messages posted through the engine have no effect in these tests.
BOOL AcceptPost(IWorkFlowBase*, UINT, const void*, SIZE_T) { return TRUE; }

// The wizard, a recording strategy and the engine objects it reads.
struct PagesHarness
{
    // The order matters: the engine is filled in before the wizard receives its address, and the
    // strategy is set before the window is created. The hook event is fired last, when both the
    // strategy and the window exist.
    explicit PagesHarness(CUpdateDataCenter& data) : strategy(&data)
    {
        engine.dataCenter = &data;
        engine.moduleUpdate = &module;
        engine.pfnPostWorkFlowMessage = AcceptPost;
        wizard.reset(new PagesWizard(&engine));
        wizard->strategy = &strategy;
        EXPECT_TRUE(wizard->Create());
        PumpMessages();
        wizard->SetUIModePreset(UIMODE_MANUAL);
        wizard->ShowWizard(TRUE);
        module.FireEvtHookEvent(0);
    }
    // The wizard is declared last so that it is destroyed first. It holds pointers into the
    // engine, the module and the strategy, which must still be alive while its windows go.
    CModuleUpdateWorkFlow module;
    RecordingStrategy strategy;
    tagWIZARDENGINE engine = {};
    std::unique_ptr<PagesWizard> wizard;
};

class DownloadInstallPagesTest : public EngineRootsTest
{
protected:
    // The base fixture is set up first, because the harness creates real windows and reads m_data
    // through the strategy and the engine.
    void SetUp() override
    {
        EngineRootsTest::SetUp();
        m_pages.reset(new PagesHarness(m_data));
    }
    // The reverse of SetUp: the wizard and its windows are gone before the base fixture takes down
    // what they were running on.
    void TearDown() override
    {
        m_pages.reset();
        EngineRootsTest::TearDown();
    }
    PagesWizard& Wizard() { return *m_pages->wizard; }
    RecordingStrategy& Strategy() { return m_pages->strategy; }
    // The order of the numbers gives the indexes that Step and Install use: after Offer({1, 2}),
    // index 0 is package 1. The list holds only ids, so name, type and size come from the records
    // made by Add.
    void Offer(std::initializer_list<int> numbers)
    {
        CStringList list;
        for (int n : numbers)
            list.AddTail(CString(Guid(n).c_str()));
        Strategy().SetPackageList(list);
    }
    void Add(int n, BYTE type, DWORD size)
    {
        AddPackageRecord(m_data, Guid(n).c_str(), (L"pkg" + std::to_wstring(n)).c_str(), type, size);
    }
    // One download step of the package at index, as the strategy raises it.
    void Step(int index, int kind, double fraction, unsigned long speed = 0)
    {
        // The strategy's current index is set to the same value as the event argument, so a
        // handler sees one package whichever of the two it reads. In these tests kind 0 starts a
        // package, 1 reports a fraction, 2 shows the licence text and 3 finishes it.
        Strategy().SetIndex(index);
        Strategy().FireEvtDownloadProgress(index, kind, fraction, speed);
    }
    // The install counterpart of Step, with its own kinds: 0 starts a package, 3 carries a
    // percentage, 4 finishes it, and the test below expects kind 1 to change nothing.
    void Install(int index, int kind, unsigned long percent)
    {
        Strategy().SetIndex(index);
        Strategy().FireEvtInstallProgress(index, kind, percent);
    }
    std::wstring Cell(const CPackageRowList& rows, int row, int column) { return W(rows.GetItemText(row, column)); }
    std::wstring DownloadText(int id) { return ItemText(Wizard().GetDownloadPage().m_hWnd, id); }
    const CPackageRowList& DownloadRows() { return Wizard().GetDownloadPage().GetRows(); }
    const CPackageRowList& InstallRows() { return Wizard().GetInstallPage().GetRows(); }

    KeyedStrings m_strings;
    DialogAnswers m_answers;
    // Must outlive m_pages, whose strategy and engine keep its address. It is declared before
    // m_pages for that reason, and TearDown also drops the pages early.
    CUpdateDataCenter m_data;
    std::unique_ptr<PagesHarness> m_pages;
};

// Two packages with three system plug-ins between them: three rows; the last package maps to row 2.
TEST_F(DownloadInstallPagesTest, PluginPackagesShareOneRowAndProgressCountsAllBytes)
{
    // Type 4 marks the packages that share a row, so five packages give three rows: index 0 is row
    // 0, indexes 1 to 3 are row 1, and index 4 is row 2.
    Add(1, 2, 60 * kMegabyte);
    Add(2, 4, 1000);
    Add(3, 4, 2000);
    Add(4, 4, 3000);
    Add(5, 2, 50 * kMegabyte);
    Offer({1, 2, 3, 4, 5});
    // The overall percentage is taken over the bytes of all five packages: 60 MB and 50 MB plus
    // 1000 + 2000 + 3000 bytes. The ull suffix keeps the arithmetic in 64 bits.
    const ULONGLONG total = 110ull * kMegabyte + 6000;
    Strategy().FireEvtDownloadStart();
    ASSERT_EQ(WIZPAGE_DOWNLOADING, Wizard().GetActiveIndex());
    ASSERT_EQ(3, DownloadRows().GetItemCount());
    EXPECT_EQ(L"pkg1", Cell(DownloadRows(), 0, 0));
    EXPECT_EQ(KeyedStrings::Text(L"IDS_SYSPLUGINTITLE"), Cell(DownloadRows(), 1, 0));
    EXPECT_EQ(L"pkg5", Cell(DownloadRows(), 2, 0));
    // The tip counts rows, not packages, so it ends in 3 although five packages are offered, and
    // it stands at 0 until the first package starts.
    EXPECT_EQ(L"IDS_DOWNLOADPAGE_DOWNLOADTIP 0/3", DownloadText(IDC_PROMPT_TEXT));

    Step(0, 0, 0.0);
    EXPECT_EQ(CPackageRowList::ACTIVE_IMAGE, DownloadRows().GetItemImage(0));
    EXPECT_EQ(L"IDS_DOWNLOADPAGE_DOWNLOADTIP 1/3", DownloadText(IDC_PROMPT_TEXT));
    Step(0, 1, 0.5, 1024 * 1024);
    // Half of 60 MB is 31457280 bytes, which divided by 1024 gives 30720 KB.
    EXPECT_EQ(L"30720 KB / 61440 KB", Cell(DownloadRows(), 0, 1));
    // 30 MB of 110 MB: computed in 64 bits (30 MB times 100 is past 32 bits).
    const unsigned long percent = (unsigned long)(30ull * kMegabyte * 100 / total);
    EXPECT_EQ(27u, percent);
    EXPECT_EQ(std::to_wstring(percent) + L"%", DownloadText(IDC_DOWNLOAD_PERCENT));
    EXPECT_EQ(percent, unsigned(SendMessageW(GetDlgItem(Wizard().GetDownloadPage().m_hWnd, IDC_DOWNLOAD_PROGRESS),
                                             PBM_GETPOS, 0, 0)));
    const std::wstring timeText = DownloadText(IDC_DOWNLOAD_TIME);
    EXPECT_EQ(W(CNqUpdateUICenter::FormatRemainingTime(1024 * 1024, 30ull * kMegabyte, total)), timeText);
    // Without a speed the time text stays while the percent moves on.
    Step(0, 1, 0.75, 0);
    EXPECT_EQ(timeText, DownloadText(IDC_DOWNLOAD_TIME));
    // Three quarters of the 60 MB package is 45 MB, and 45 of a little over 110 MB comes to 40
    // percent after the integer division.
    EXPECT_EQ(std::to_wstring((unsigned long)(45ull * kMegabyte * 100 / total)) + L"%", DownloadText(IDC_DOWNLOAD_PERCENT));
    Step(0, 3, 1.0);
    EXPECT_EQ(KeyedStrings::Text(L"IDS_DOWNLOADPAGE_DOWNLOADFINISH"), Cell(DownloadRows(), 0, 1));
    EXPECT_EQ(CPackageRowList::NO_IMAGE, DownloadRows().GetItemImage(0));

    // The plug-in group: one row, amounts over the group.
    Step(1, 0, 0.0);
    EXPECT_EQ(CPackageRowList::ACTIVE_IMAGE, DownloadRows().GetItemImage(1));
    EXPECT_EQ(L"IDS_DOWNLOADPAGE_DOWNLOADTIP 2/3", DownloadText(IDC_PROMPT_TEXT));
    // The first of the three plug-ins is complete, but the shared row may show the finish text
    // only when its last package is done.
    Step(1, 3, 1.0);
    EXPECT_NE(KeyedStrings::Text(L"IDS_DOWNLOADPAGE_DOWNLOADFINISH"), Cell(DownloadRows(), 1, 1));
    Step(2, 0, 0.0);
    Step(2, 1, 0.5);
    // Done is the whole first plug-in plus half of the second, 1000 + 1000 = 2000 bytes. The group
    // has 6000 bytes. Both are cut down to whole kilobytes, giving 1 and 5.
    EXPECT_EQ(L"1 KB / 5 KB", Cell(DownloadRows(), 1, 1));
    Step(2, 3, 1.0);
    Step(3, 0, 0.0);
    Step(3, 3, 1.0);
    EXPECT_EQ(KeyedStrings::Text(L"IDS_DOWNLOADPAGE_DOWNLOADFINISH"), Cell(DownloadRows(), 1, 1));
    EXPECT_EQ(CPackageRowList::NO_IMAGE, DownloadRows().GetItemImage(1));

    // The last package moves up to row 2.
    Step(4, 0, 0.0);
    EXPECT_EQ(CPackageRowList::ACTIVE_IMAGE, DownloadRows().GetItemImage(2));
    EXPECT_EQ(L"IDS_DOWNLOADPAGE_DOWNLOADTIP 3/3", DownloadText(IDC_PROMPT_TEXT));
    // The licence step replaces the amounts in the cell with its own text, and the finish step
    // that follows must replace that text in turn.
    Step(4, 2, 0.0);
    EXPECT_EQ(KeyedStrings::Text(L"IDS_DOWNLOADPAGE_DOWNLOADEURA"), Cell(DownloadRows(), 2, 1));
    Step(4, 3, 1.0);
    EXPECT_EQ(KeyedStrings::Text(L"IDS_DOWNLOADPAGE_DOWNLOADFINISH"), Cell(DownloadRows(), 2, 1));
    // Reached only if the finished sizes add up to exactly the total. A package counted twice or
    // left out would show another number.
    EXPECT_EQ(L"100%", DownloadText(IDC_DOWNLOAD_PERCENT));
    Strategy().FireEvtDownloadFinish();
}

TEST_F(DownloadInstallPagesTest, AmountsInBytesUpTo1024)
{
    const struct
    {
        // The total size picks the unit for both amounts. With 1025 bytes the unit is the
        // kilobyte, so the 512 bytes already done show as 0 KB. With 1024 bytes both amounts stay
        // in bytes.
        DWORD size;
        const wchar_t* amounts;
    } cases[] = {{1024, L"512 B / 1024 B"}, {1025, L"0 KB / 1 KB"}, {4096, L"2 KB / 4 KB"}};
    for (const auto& c : cases)
    {
        // The cases reuse package 1, so its record from the previous size has to go before a new
        // one is added under the same id.
        m_data.ClearPkgInfos();
        Add(1, 2, c.size);
        Offer({1});
        Strategy().FireEvtDownloadStart();
        Step(0, 0, 0.0);
        Step(0, 1, 0.5);
        EXPECT_EQ(c.amounts, Cell(DownloadRows(), 0, 1)) << c.size;
    }
}

// Steps raised on another thread wait for the window's thread and keep their order.
TEST_F(DownloadInstallPagesTest, StepsFromTheDownloadThreadArriveInOrder)
{
    Add(1, 2, 8192);
    Offer({1});
    Strategy().FireEvtDownloadStart();
    Step(0, 0, 0.0);
    // The index is set here, before the thread starts, and the thread fires the event directly
    // instead of calling Step, so the strategy's index is not written from a second thread.
    Strategy().SetIndex(0);
    std::thread download([&] {
        for (int i = 1; i <= 4; ++i)
            Strategy().FireEvtDownloadProgress(0, 1, i / 4.0, 0);
        Strategy().FireEvtDownloadProgress(0, 3, 1.0, 0);
    });
    // This thread handles no messages while it waits in join. The steps must therefore be queued:
    // a step that waited for the window to handle it would hang the test here.
    download.join();
    // Still empty because nothing has been pumped yet. It also shows that the start step handled
    // above writes no amount into the cell.
    EXPECT_EQ(L"", Cell(DownloadRows(), 0, 1));
    // Now the queued steps run. The finish step was raised last, so an amount handled after it
    // would overwrite the finish text and fail the next check.
    PumpMessages();
    EXPECT_EQ(KeyedStrings::Text(L"IDS_DOWNLOADPAGE_DOWNLOADFINISH"), Cell(DownloadRows(), 0, 1));
    EXPECT_EQ(L"100%", DownloadText(IDC_DOWNLOAD_PERCENT));
}

TEST_F(DownloadInstallPagesTest, InstallRowsGroupPercentagesAndFinishTexts)
{
    // The types decide the rows: the type 3 package has a row of its own, the two type 4 packages
    // share row 1, and the type 2 package takes row 2.
    Add(1, 3, 1000);  // own plug-in: finish text by the error flag
    Add(2, 4, 1000);
    Add(3, 4, 3000);
    Add(4, 2, 1000);
    Offer({1, 2, 3, 4});
    Strategy().FireEvtInstallStart();
    ASSERT_EQ(WIZPAGE_INSTALL, Wizard().GetActiveIndex());
    ASSERT_EQ(3, InstallRows().GetItemCount());
    HWND page = Wizard().GetInstallPage().m_hWnd;
    EXPECT_EQ(L"IDS_INSTALLPAGE_INSTALLTIP 0/3", ItemText(page, IDC_INSTALL_TITLE));
    // GetMenuState returns -1 for an item that does not exist, so this checks that the close
    // command has been taken out of the system menu while the install runs, not merely greyed.
    EXPECT_EQ(UINT(-1), GetMenuState(GetSystemMenu(Wizard().m_hWnd, FALSE), SC_CLOSE, MF_BYCOMMAND));

    Install(0, 0, 0);
    EXPECT_EQ(L"0%", Cell(InstallRows(), 0, 1));
    Install(0, 3, 40);
    EXPECT_EQ(L"40%", Cell(InstallRows(), 0, 1));
    EXPECT_EQ(L"10%", ItemText(page, IDC_INSTALL_PERCENT));  // (40 + 0) / 4
    // The flag has to be set before the finish notice, since the page reads it while handling that
    // notice to choose the finish text.
    Strategy().SetInstallErrorFlag(TRUE);
    Install(0, 4, 100);
    EXPECT_EQ(KeyedStrings::Text(L"IDS_INSTALLPAGE_PKGINSTALLFINISH_ERROR"), Cell(InstallRows(), 0, 1));
    // The page clears the flag once it has used it. Otherwise the error of this package would also
    // colour the finish text of the next one.
    EXPECT_FALSE(Strategy().GetInstallErrorFlag());

    Install(1, 0, 0);
    EXPECT_EQ(L"IDS_INSTALLPAGE_INSTALLTIP 2/3", ItemText(page, IDC_INSTALL_TITLE));
    Install(1, 3, 50);
    EXPECT_EQ(L"12%", Cell(InstallRows(), 1, 1));  // 50 * 1000 / 4000
    Install(1, 4, 100);
    // Finishing the first plug-in empties the cell instead of showing a finish text, because the
    // group still has a package to go.
    EXPECT_EQ(L"", Cell(InstallRows(), 1, 1));
    Install(2, 0, 0);
    Install(2, 3, 50);
    EXPECT_EQ(L"62%", Cell(InstallRows(), 1, 1));  // 25 done + 50 * 3000 / 4000
    // Only the second plug-in of the group fails, so the shared row gets the text for a partial
    // result and not the error text that row 0 received.
    Strategy().SetInstallErrorFlag(TRUE);
    Install(2, 4, 100);
    EXPECT_EQ(KeyedStrings::Text(L"IDS_INSTALLPAGE_PKGINSTALLFINISH_PART"), Cell(InstallRows(), 1, 1));

    Install(3, 0, 0);
    EXPECT_EQ(CPackageRowList::ACTIVE_IMAGE, InstallRows().GetItemImage(2));
    Install(3, 1, 7);  // other notices change nothing
    EXPECT_EQ(L"0%", Cell(InstallRows(), 2, 1));
    Install(3, 4, 100);
    EXPECT_EQ(KeyedStrings::Text(L"IDS_INSTALLPAGE_PKGINSTALLFINISH"), Cell(InstallRows(), 2, 1));
    EXPECT_EQ(L"100%", ItemText(page, IDC_INSTALL_PERCENT));

    Strategy().FireEvtInstallFinish();
    EXPECT_EQ(KeyedStrings::Text(L"IDS_INSTALLPAGE_INSTALLFINISH"), ItemText(page, IDC_INSTALL_TITLE));
    HWND finish = GetDlgItem(Wizard().m_hWnd, ID_WIZFINISH);
    EXPECT_EQ(KeyedStrings::Text(L"IDS_FINISH"), WindowText(finish));
    EXPECT_TRUE(IsWindowEnabled(finish));
    // The close command is back in the system menu once the install has finished.
    EXPECT_NE(UINT(-1), GetMenuState(GetSystemMenu(Wizard().m_hWnd, FALSE), SC_CLOSE, MF_BYCOMMAND));
}

TEST_F(DownloadInstallPagesTest, DownloadCancelPausesAndAsks)
{
    Add(1, 2, 1000);
    Offer({1});
    Strategy().FireEvtDownloadStart();
    const struct
    {
        const char* name;
        int button;
        bool cancelled;
    } cases[] = {{"continue resumes", IDC_PROMPT_RIGHT, false}, {"quit cancels", IDC_PROMPT_LEFT, true}};
    // The order of the cases matters: continuing leaves the download running for the next round,
    // while quitting cancels the strategy.
    for (const auto& c : cases)
    {
        Strategy().calls.clear();
        bool pausedWhileAsked = false;
        // The paused state is read before the button is pressed, because the press ends the
        // question and a continue resumes the download.
        m_answers.Push([&](HWND dlg) {
            pausedWhileAsked = Strategy().IsPaused() != FALSE;
            DialogAnswers::Press(c.button)(dlg);
        });
        // Sent, not posted, so the question is asked and answered inside this call and the checks
        // below see the outcome.
        Wizard().SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), LPARAM(GetDlgItem(Wizard().m_hWnd, IDCANCEL)));
        EXPECT_TRUE(pausedWhileAsked) << c.name;
        // The emptiness test comes first because the continue case may record no call at all, and
        // calls[0] would then be out of range.
        EXPECT_EQ(c.cancelled, !Strategy().calls.empty() && Strategy().calls[0] == "cancel") << c.name;
        if (!c.cancelled)
        {
            EXPECT_FALSE(Strategy().IsPaused()) << c.name;
        }
        EXPECT_EQ(WIZPAGE_DOWNLOADING, Wizard().GetActiveIndex()) << c.name;
    }
}

TEST_F(DownloadInstallPagesTest, AgreementsAcceptedSilentlyOnlyWhenHiddenOutsideATrayStage)
{
    // Only this package gets a licence address. Package 2 has none, which is why the log speaks of
    // one agreement although two packages are offered.
    AddPackageRecord(m_data, Guid(1).c_str(), L"with licence", 2, 10)->strPACKAGE_EURAURL = L"http://x/eula.txt";
    Add(2, 2, 10);
    Offer({1, 2});
    // Hidden outside a tray stage: accepted without a dialog, and the log says so.
    const std::wstring logs = m_dir.Path() + L"logs";
    ASSERT_EQ(S_OK, JvLog::SetLogDirectory(logs.c_str()));
    Wizard().ShowWizard(FALSE);
    Strategy().FireEvtInstallPromptEura();
    EXPECT_EQ((std::vector<std::string>{"eula 1"}), Strategy().calls);
    EXPECT_TRUE(m_answers.seen.empty());
    // The log is read before the directory is reset, while the path still names the file this test
    // has written to.
    const std::string log = TestFolder::ReadFile(std::wstring(JvLog::GetLogFilePath().GetString()));
    JvLog::SetLogDirectory(nullptr);
    EXPECT_NE(std::string::npos, log.find("1 agreement(s) accepted silently")) << log;
    // Shown: declining (and confirming the decline) hides the wizard, then answers no.
    Strategy().calls.clear();
    Wizard().ShowWizard(TRUE);
    bool hiddenWhenAnswered = false;
    // Two answers are queued because declining takes two dialogs: the first cancels the agreement
    // dialog, the second presses the left button of the confirmation.
    m_answers.Push(DialogAnswers::Press(IDCANCEL));
    m_answers.Push(DialogAnswers::Press(IDC_PROMPT_LEFT));
    Strategy().FireEvtInstallPromptEura();
    hiddenWhenAnswered = Wizard().IsWizardHidden() != FALSE;
    EXPECT_EQ(2u, m_answers.seen.size());
    EXPECT_EQ((std::vector<std::string>{"eula 0"}), Strategy().calls);
    EXPECT_TRUE(hiddenWhenAnswered);
    // No package with a licence: accepted at once.
    Strategy().calls.clear();
    Offer({2});
    Strategy().FireEvtInstallPromptEura();
    EXPECT_EQ((std::vector<std::string>{"eula 1"}), Strategy().calls);
}

// A running stub client named "Nq.exe" in the client's folder, ended by the test if still running.
class StubClient
{
public:
    explicit StubClient(const std::wstring& exe)
    {
        // Process id and serial go into the object names, so two stubs, or two test processes
        // running at once, never share an event or a mutex.
        static int serial = 0;
        const std::wstring tag = std::to_wstring(GetCurrentProcessId()) + L"_" + std::to_wstring(++serial);
        m_ready = CreateEventW(nullptr, TRUE, FALSE, (L"WizStubReady" + tag).c_str());
        m_release = CreateEventW(nullptr, TRUE, FALSE, (L"WizStubRelease" + tag).c_str());
        // The names are passed on the command line so that the stub can open the same events: it
        // signals the ready event once it is up and ends when the release event is set.
        std::wstring cmd = L"\"" + exe + L"\" /holdmutex WizStubMutex" + tag + L" WizStubReady" + tag +
                           L" WizStubRelease" + tag;
        STARTUPINFOW si = {sizeof(si)};
        // CreateProcessW may write into its command line, hence the modifiable buffer. The wait
        // gives up after ten seconds, so callers check Running instead of relying on the
        // constructor.
        if (CreateProcessW(exe.c_str(), &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &m_pi))
            WaitForSingleObject(m_ready, 10000);
    }
    ~StubClient()
    {
        if (m_pi.hProcess)
        {
            // The stub is asked to leave first and is terminated only if it has not ended within
            // five seconds. If the test already closed it, the process handle is signalled and the
            // wait returns at once.
            SetEvent(m_release);
            if (WaitForSingleObject(m_pi.hProcess, 5000) != WAIT_OBJECT_0)
                TerminateProcess(m_pi.hProcess, 1);
            CloseHandle(m_pi.hProcess);
            CloseHandle(m_pi.hThread);
        }
        CloseHandle(m_ready);
        CloseHandle(m_release);
    }
    bool Started() const { return m_pi.hProcess != nullptr; }
    // A wait of zero milliseconds only polls: a process handle is signalled when the process ends,
    // so a timeout means it is still alive. The open handle keeps this valid after the exit.
    bool Running() const { return m_pi.hProcess && WaitForSingleObject(m_pi.hProcess, 0) == WAIT_TIMEOUT; }

private:
    PROCESS_INFORMATION m_pi = {};
    HANDLE m_ready;
    HANDLE m_release;
};

TEST_F(DownloadInstallPagesTest, ShutAppLoopAgainstARunningClient)
{
    const std::wstring client = m_dir.Path() + L"client\\";
    CreateDirectoryW(client.c_str(), nullptr);
    m_data.GetClientInfo().SetProgramFolder(CString(client.c_str()));
    const std::wstring exe = W(m_data.GetClientInfo().GetExePath());
    ASSERT_EQ(client, exe.substr(0, client.size()));
    ASSERT_TRUE(CopyFileW(BinFile(L"NqStub.exe").c_str(), exe.c_str(), FALSE));
    // Cuts off the folder in front and the four characters of the extension behind, so Nq.exe
    // gives Nq, the name that the event carries and the prompts must show.
    const std::wstring name = exe.substr(client.size(), exe.size() - client.size() - 4);
    struct Case
    {
        const char* name;
        bool start;
        bool hidden;
        const wchar_t* second;
        std::vector<int> answers; // buttons of the prompts, in order
        const char* call;
        bool stillRunning;
    };
    // In the last case the first answer leaves the client running, so the question comes again.
    // Force close then ends the client and the strategy is told 0, to go on. Every case that
    // aborts is told 1 and leaves the client alone.
    const Case cases[] = {
        {"no client running goes on", false, false, L"x.exe", {}, "shutapp 0", false},
        {"nothing named goes on", true, false, L"", {}, "shutapp 0", true},
        {"hidden outside a tray stage aborts", true, true, L"x.exe", {}, "shutapp 1", true},
        {"quit aborts", true, false, L"x.exe", {IDCANCEL}, "shutapp 1", true},
        {"continue asks again, force close ends it and goes on", true, false, L"x.exe", {IDOK, IDC_FORCE_CLOSE},
         "shutapp 0", false},
    };
    for (const Case& c : cases)
    {
        // This is a global, so a value set by an earlier case would carry over into the check at
        // the end of the loop.
        g_bClientShutForInstall = FALSE;
        Strategy().calls.clear();
        m_answers.seen.clear();
        // The stub lives for one round. Its destructor ends a client that the case left running,
        // so the next case can replace it with its own or run without any.
        std::unique_ptr<StubClient> stub(c.start ? new StubClient(exe) : nullptr);
        if (stub)
        {
            ASSERT_TRUE(stub->Running()) << c.name;
        }
        Wizard().ShowWizard(!c.hidden);
        for (int button : c.answers)
            m_answers.Push(DialogAnswers::Press(button));
        Strategy().FireEvtInstallShutApp(CString(name.c_str()), CString(c.second));
        EXPECT_EQ((std::vector<std::string>{c.call}), Strategy().calls) << c.name;
        // Catches both a missing prompt and an extra one. The cases with no answers must pass
        // without any dialog.
        EXPECT_EQ(c.answers.size(), m_answers.seen.size()) << c.name;
        for (const auto& seen : m_answers.seen)
            EXPECT_NE(std::wstring::npos, seen.texts.find(name)) << c.name;
        if (stub)
        {
            EXPECT_EQ(c.stillRunning, stub->Running()) << c.name;
        }
        // The flag may be set only when a client was running and has been ended for the install,
        // which is the force close case alone.
        EXPECT_EQ(!c.stillRunning && c.start, g_bClientShutForInstall != FALSE) << c.name;
    }
}

// A version update against the local update server: the pages follow the strategy's own events.
class RealUpdatePagesTest : public QueryServerTest
{
protected:
    void SetUp() override
    {
        QueryServerTest::SetUp();
        // Without the server nothing below can be prepared, so SetUp stops here. The test body has
        // its own REQUIRE_SERVER at the top.
        if (!TestServer::Available())
            return;
        DWORD status = 0;
        std::string keyHex = TestServer::Get(L"/_ctl/pubkey?key=main", &status);
        ASSERT_EQ(200u, status);
        std::string key;
        // Turns the hex text into bytes, two digits at a time: "3082" becomes 0x30 and 0x82. A
        // single digit left over at the end is ignored.
        for (size_t i = 0; i + 1 < keyHex.size(); i += 2)
            key += char(std::stoi(keyHex.substr(i, 2), nullptr, 16));
        const std::wstring keyFile = m_dir.Path() + L"trusted.der";
        ASSERT_TRUE(TestFolder::WriteFile(keyFile, key));
        // The key of this server is entered as the trusted key, because the package below is
        // signed by the server and its signature has to verify against it.
        WritePrivateProfileStringW(L"Update", L"TrustedKey", keyFile.c_str(), m_ini.c_str());
        const std::wstring stage = m_dir.Path() + L"stage\\";
        CreateDirectoryW(stage.c_str(), nullptr);
        // A setup program padded to a size that takes several progress steps.
        std::string setup = TestFolder::ReadFile(BinFile(L"SetupStub.exe"));
        ASSERT_FALSE(setup.empty());
        ASSERT_TRUE(TestFolder::WriteFile(stage + L"setup.exe", setup));
        ASSERT_TRUE(MakeZip(stage + L"setup.exe", m_dir.Path() + L"setup.zip"));
        m_zip = TestFolder::ReadFile(m_dir.Path() + L"setup.zip");
        // The installed version is 205, below the 206 of the offered package, so the package
        // counts as newer.
        data.SetMainModuleVersion(205, 3, 1200);
    }
    void TearDown() override
    {
        // PeekInstance may return null when no proxy was made, so the tick source is reset only on
        // an existing one.
        if (CPkgInstallProxy* proxy = CPkgInstallProxy::PeekInstance())
            proxy->SetTickSource(nullptr);
        data.SetVersionUpdate(FALSE);
        QueryServerTest::TearDown();
    }
    // The same bytes are served, signed, hashed and measured in the test, so the four always
    // agree.
    std::string m_zip;
};

class ExitRecorder : public IUpdateStrategyExit
{
public:
    void OnStrategyExit(int code, int value) override { exits.push_back({code, value}); }
    std::vector<std::pair<int, int>> exits;
};

TEST_F(RealUpdatePagesTest, VersionUpdateShownOnTheDownloadAndInstallPages)
{
    REQUIRE_SERVER();
    const std::wstring guid = L"{CCCCCCCC-0000-0000-0000-000000000001}";
    ASSERT_TRUE(TestServer::Scenario("{\"files_hex\": {\"setup.zip\": \"" + testdigest::Hex(m_zip) + "\"}}"));
    // The signed subject, version and data must match the package record filled in below. Changing
    // the id, the 206 or the zip in one place only would break the signature.
    const std::string signature = TestServer::Post(
        L"/_ctl/sign", "{\"subject\": \"" + std::string(guid.begin(), guid.end()) +
                           "\", \"version\": 206, \"patch\": 0, \"kb\": 0, \"data_hex\": \"" + testdigest::Hex(m_zip) +
                           "\"}");
    tagUPDATEPKGINFO* pkg = new tagUPDATEPKGINFO;
    pkg->strPACKAGE_GUID = guid.c_str();
    pkg->strPACKAGE_NAME = L"client 2.6";
    pkg->dwPACKAGE_VERSION = 206;
    pkg->cPACKAGE_TYPE = 0;
    pkg->dwPACKAGE_FILESIZE = DWORD(m_zip.size());
    pkg->strPACKAGE_FILENAME = L"setup";
    memcpy(pkg->bufPACKAGE_FILEHASH, testdigest::Md5(m_zip).data(), 16);
    pkg->strPACKAGE_MODULETYPEGUID = ClientInfo::kMainModuleGuid;
    pkg->cPACKAGE_UPDATESTRATEGY = 5;
    pkg->cPACKAGE_MECHANISM = CUpdateStrategyBase::kMechanismHttp;
    pkg->strPACKAGE_URL = TestServer::Url(L"/files/setup.zip").c_str();
    pkg->strPACKAGE_SIGNATURE = signature.c_str();
    data.AddPkgInfo(pkg);
    const std::wstring folder = m_root + guid + L"\\";
    CreateDirectoryW(folder.c_str(), nullptr);
    ASSERT_TRUE(TestFolder::WriteFile(folder + L"stubmode.txt", "ok"));

    KeyedStrings strings;
    ExitRecorder owner;
    // The owner is declared before the strategy that reports to it, and the wizard after both, so
    // they are destroyed in the opposite order of their use.
    std::unique_ptr<CUpdateStrategyBase> strategy(CreateUpdateStrategy(UPDATESTRATEGY_VERSION, &owner, &data));
    ASSERT_TRUE(strategy);
    CModuleUpdateWorkFlow module;
    tagWIZARDENGINE engine = {};
    engine.dataCenter = &data;
    engine.moduleUpdate = &module;
    engine.pfnPostWorkFlowMessage = AcceptPost;
    PagesWizard wizard(&engine);
    wizard.strategy = strategy.get();
    ASSERT_TRUE(wizard.Create());
    PumpMessages();
    wizard.SetUIModePreset(UIMODE_MANUAL);
    wizard.ShowWizard(TRUE);
    module.FireEvtHookEvent(0);

    // The download page's state when the download has ended.
    std::wstring downloadStatus, downloadPercent;
    struct Watch
    {
        DECLARE_ALIVE_GUARD()
    public:
        std::function<void()> onFinish;
        void OnDownloadFinish() { onFinish(); }
    } watch;
    // The texts are copied at the moment of the event, because the strategy goes straight on to
    // the install and the wizard leaves the download page.
    watch.onFinish = [&] {
        downloadStatus = W(wizard.GetDownloadPage().GetRows().GetItemText(0, 1));
        downloadPercent = ItemText(wizard.GetDownloadPage().m_hWnd, IDC_DOWNLOAD_PERCENT);
    };
    strategy->HookEvtDownloadFinish(&watch, &Watch::OnDownloadFinish);

    strategy->Start();
    // Messages have to be pumped while waiting, since steps raised on other threads reach the
    // pages through the window's message queue.
    ASSERT_TRUE(PumpUntil([&] { return !owner.exits.empty(); }, 30000));
    EXPECT_EQ(std::make_pair(int(STRATEGYEXIT_COMPLETE), 0), owner.exits.back());
    EXPECT_EQ(KeyedStrings::Text(L"IDS_DOWNLOADPAGE_DOWNLOADFINISH"), downloadStatus);
    EXPECT_EQ(L"100%", downloadPercent);
    // An assertion rather than an expectation, so that row 0 is not read when the page has no
    // rows.
    ASSERT_EQ(1, wizard.GetDownloadPage().GetItemCount());
    EXPECT_EQ(L"client 2.6", W(wizard.GetDownloadPage().GetRows().GetItemText(0, 0)));
    EXPECT_EQ(WIZPAGE_INSTALL, wizard.GetActiveIndex());
    ASSERT_EQ(1, wizard.GetInstallPage().GetItemCount());
    EXPECT_EQ(KeyedStrings::Text(L"IDS_INSTALLPAGE_PKGINSTALLFINISH"),
              W(wizard.GetInstallPage().GetRows().GetItemText(0, 1)));
    EXPECT_EQ(KeyedStrings::Text(L"IDS_FINISH"), WindowText(GetDlgItem(wizard.m_hWnd, ID_WIZFINISH)));
}

}  // namespace
