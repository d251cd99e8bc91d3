// Whole update runs of the update client, started as a program with its command line against the
// local update server, with the scripted wizard answering as a user would.
#include "NqUpdateApp.h"
#include "WholeRunFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace wholerun;

const wchar_t kManualRun[] = L"/MU /G {D99AB25B-93A0-44fb-B89A-242D2FAB87B7} /Nq /I test";
const wchar_t kAutomaticRun[] = L"/AU 1 /UID 7 /G {D99AB25B-93A0-44fb-B89A-242D2FAB87B7} /Nq /I test";
const wchar_t kRestartRun[] = L"/RU /G {D99AB25B-93A0-44fb-B89A-242D2FAB87B7} /Nq /I test";
// Strategy codes of the offered package.
const int kForcedNoPrompt = 5;
// One finished statistics report.
const LONGLONG kReportBytes = 152;

// The requests the server saw (control requests aside): path and field names in order.
std::vector<std::pair<std::string, std::vector<std::string>>> Requests()
{
    std::vector<std::pair<std::string, std::vector<std::string>>> seen;
    for (const auto& line : TestServer::Log())
    {
        if (line.size() < 2)
            continue;
        std::vector<std::string> names;
        for (size_t i = 4; i < line.size(); ++i)
            names.push_back(line[i].substr(0, line[i].find('=')));
        seen.push_back({line[1], names});
    }
    return seen;
}

std::string Field(const std::string& path, const std::string& name)
{
    for (const auto& line : TestServer::Log())
        if (line.size() >= 2 && line[1] == path)
            for (size_t i = 4; i < line.size(); ++i)
                if (line[i].compare(0, name.size() + 1, name + "=") == 0)
                    return line[i].substr(name.size() + 1);
    return "<absent>";
}

bool Has(const std::vector<std::wstring>& lines, const std::wstring& line)
{
    for (const auto& l : lines)
        if (l == line)
            return true;
    return false;
}

class WholeRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!TestServer::Available())
            GTEST_SKIP() << "no update server (run through ctest or run_with_server.sh)";
        ASSERT_TRUE(TestServer::Reset());
        std::string why;
        ASSERT_TRUE(run.Prepare(&why)) << why;
    }
    std::string WizardLog() const { return ToUtf8(ReadUtf8File(run.WizardLog())); }
    // The setup program's command line as it must be: the unpacked program, the install folder, the
    // update client and the installer proxy's window; the shell joins the quoted program and the
    // parameters (which begin with their own blank) with one more blank.
    std::wstring ExpectedSetupStart(const std::wstring& seen) const
    {
        const size_t notify = seen.find(L" notify\"");
        const std::wstring window = notify == std::wstring::npos ? L"" : seen.substr(notify + 8);
        std::wstring install = run.Install();
        install.pop_back();
        return L"\"" + CWholeRun::PackageFolder() + L"setup.exe\"  /S path\"" + install + L"\" path2\"" +
               run.Program() + L"\" notify\"" + window;
    }

    CWholeRun run;
};

// The manual update run: the client runs, no newer update client, one signed package.
TEST_F(WholeRun, ManualUpdateInstallsThePackageAndRestartsTheClient)
{
    ASSERT_TRUE(run.Serve(kForcedNoPrompt));
    ASSERT_TRUE(run.StartClient());
    const LONGLONG reportBefore = std::max<LONGLONG>(0, CWholeRun::FileSize(CWholeRun::ReportFolder() + L"AU.dr"));

    EXPECT_EQ(0, run.Run(kManualRun)) << WizardLog();

    // Exactly the three requests, with their fields in order.
    const auto requests = Requests();
    ASSERT_EQ(3u, requests.size()) << WizardLog();
    EXPECT_EQ("/QueryUpdateUpdate", requests[0].first);
    EXPECT_EQ((std::vector<std::string>{"VERSION", "LOCAL_VERSION", "KEY", "LANGUAGE", "TIMEDIFF", "LCID",
                                        "CLIENTIDENTITY", "HASH_CODE"}),
              requests[0].second);
    EXPECT_EQ("/QueryModuleUpdate", requests[1].first);
    EXPECT_EQ((std::vector<std::string>{"VERSION", "CLIENTIDENTITY", "MAIN_MODULE_GUID", "MAIN_MODULE_VERSION",
                                        "MAIN_MODULE_SPNUM", "MAIN_MODULE_KBNUM", "LANGUAGE", "TIMEDIFF", "LCID",
                                        "HASH_CODE", "KEY", "QUERY_MODE", "UPDATE_MODULELIST_ONLY",
                                        "LOCAL_MODULE_BITMAPLIST", "UPDATE_MODULE_BITMAPLIST"}),
              requests[1].second);
    EXPECT_EQ("/QueryModuleUpdate\tok\n", TestServer::Get(L"/_ctl/checks"));
    EXPECT_EQ("test", Field("/QueryModuleUpdate", "CLIENTIDENTITY"));
    EXPECT_EQ("3", Field("/QueryModuleUpdate", "QUERY_MODE"));
    EXPECT_EQ("205", Field("/QueryModuleUpdate", "MAIN_MODULE_VERSION"));
    EXPECT_EQ("/files/setup.zip", requests[2].first);
    EXPECT_EQ(std::vector<std::string>{"KEY"}, requests[2].second);

    // Verified (one transfer, no retry), unpacked, run with its command line, reports taken.
    const auto events = Lines(run.WizardLog());
    for (const wchar_t* e : {L"downloading 0 3 100", L"downloaded", L"installing 0 0", L"installing 3 50",
                             L"installing 4 100", L"installed", L"exit 0"})
        EXPECT_TRUE(Has(events, e)) << ToUtf8(e) << "\n" << WizardLog();
    const auto setup = Lines(CWholeRun::SetupLog());
    ASSERT_EQ(2u, setup.size());
    ASSERT_EQ(0u, setup[0].find(L"cmd="));
    EXPECT_EQ(ExpectedSetupStart(setup[0].substr(4)), setup[0].substr(4));
    EXPECT_EQ(L"done", setup[1]);

    // The state the run ends in.
    EXPECT_EQ(L"0", CWholeRun::StatValue(L"STAT", L"Flag4"));
    EXPECT_EQ(L"0", CWholeRun::StatValue(L"STAT", L"Flag1"));
    EXPECT_EQ(L"1", CWholeRun::StatValue(L"AUREPORT", L"Report"));
    EXPECT_EQ(reportBefore + kReportBytes, CWholeRun::FileSize(CWholeRun::ReportFolder() + L"AU.dr"));
    EXPECT_EQ(-1, CWholeRun::FileSize(CWholeRun::Root() + L"drtmp.dat"));

    // The running client was closed for the install and started again.
    EXPECT_FALSE(run.ClientRunning());
    const auto starts = run.WaitForClientStarts(2);
    ASSERT_EQ(2u, starts.size()) << WizardLog();
    EXPECT_EQ(L"\"" + run.Client() + L"\"", starts[1]);
}

// Runs that fail: nothing is installed, the client keeps running and is not started again.
TEST_F(WholeRun, FailedRunsInstallNothingAndLeaveTheClientAlone)
{
    const struct
    {
        const char* name;
        bool serverDown;
        std::vector<std::string> requests;
        const wchar_t* event;
    } cases[] = {
        {"server down", true, {}, L"self query failed"},
        // Signed for another version: refused like a damaged file, fetched twice more, never unpacked.
        {"bad signature",
         false,
         {"/QueryUpdateUpdate", "/QueryModuleUpdate", "/files/setup.zip", "/files/setup.zip", "/files/setup.zip"},
         L"download failed IDS_ERR_UPDATE_PACK_DAMAGED"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(TestServer::Reset());
        std::string why;
        ASSERT_TRUE(run.Prepare(&why)) << why;
        if (c.serverDown)
            run.UseServer(kClosedPort);
        else
            ASSERT_TRUE(run.Serve(kForcedNoPrompt, kPackageVersion + 1));
        ASSERT_TRUE(run.StartClient());

        EXPECT_EQ(0, run.Run(kManualRun)) << WizardLog();

        std::vector<std::string> paths;
        for (const auto& r : Requests())
            paths.push_back(r.first);
        EXPECT_EQ(c.requests, paths);
        const auto events = Lines(run.WizardLog());
        EXPECT_TRUE(Has(events, c.event)) << WizardLog();
        EXPECT_TRUE(Has(events, L"exit 2")) << WizardLog();
        EXPECT_FALSE(Has(events, L"install")) << WizardLog();
        EXPECT_EQ(-1, CWholeRun::FileSize(CWholeRun::PackageFolder() + L"setup.exe"));
        EXPECT_EQ(-1, CWholeRun::FileSize(CWholeRun::SetupLog()));
        EXPECT_EQ(L"0", CWholeRun::StatValue(L"STAT", L"Flag4"));
        EXPECT_TRUE(run.ClientRunning());
        EXPECT_EQ(1, run.RunningClients());
        EXPECT_EQ(1u, run.ClientStarts().size());
        run.EndClient();
    }
}

// A forced update without questions: the automatic run downloads and unpacks, and the restart run
// that follows installs what it left and starts the client again.
TEST_F(WholeRun, ForcedUpdateDownloadsInOneRunAndInstallsInTheRestartRun)
{
    ASSERT_TRUE(run.Serve(kForcedNoPrompt));

    EXPECT_EQ(0, run.Run(kAutomaticRun)) << WizardLog();
    const auto first = Lines(run.WizardLog());
    EXPECT_TRUE(Has(first, L"strategy 5")) << WizardLog();
    EXPECT_TRUE(Has(first, L"downloaded")) << WizardLog();
    EXPECT_FALSE(Has(first, L"install")) << WizardLog();
    EXPECT_FALSE(Has(first, L"list 0")) << WizardLog();
    EXPECT_TRUE(Has(first, L"exit 0")) << WizardLog();
    EXPECT_EQ("0", Field("/QueryModuleUpdate", "QUERY_MODE"));
    EXPECT_EQ(3u, Requests().size());
    EXPECT_GT(CWholeRun::FileSize(CWholeRun::PackageFolder() + L"setup.exe"), 0);
    EXPECT_EQ(-1, CWholeRun::FileSize(CWholeRun::SetupLog()));
    EXPECT_EQ(L"2", CWholeRun::StatValue(L"STAT", L"Flag1"));
    EXPECT_EQ(L"7", CWholeRun::StatValue(L"STAT", L"Flag3"));
    EXPECT_EQ(0, run.RunningClients());
    EXPECT_TRUE(run.ClientStarts().empty());

    DeleteFileW(run.WizardLog().c_str());
    EXPECT_EQ(0, run.Run(kRestartRun)) << WizardLog();
    const auto second = Lines(run.WizardLog());
    EXPECT_TRUE(Has(second, L"installing 4 100")) << WizardLog();
    EXPECT_TRUE(Has(second, L"installed")) << WizardLog();
    EXPECT_TRUE(Has(second, L"exit 0")) << WizardLog();
    EXPECT_EQ(3u, Requests().size());  // nothing asked or fetched again
    const auto setup = Lines(CWholeRun::SetupLog());
    ASSERT_EQ(2u, setup.size());
    EXPECT_EQ(ExpectedSetupStart(setup[0].substr(4)), setup[0].substr(4));
    EXPECT_EQ(L"0", CWholeRun::StatValue(L"STAT", L"Flag4"));
    EXPECT_EQ(L"0", CWholeRun::StatValue(L"STAT", L"Flag1"));
    // Server strategy 5 in a restart run: the client is started again.
    const auto starts = run.WaitForClientStarts(1);
    ASSERT_EQ(1u, starts.size()) << WizardLog();
    EXPECT_EQ(L"\"" + run.Client() + L"\"", starts[0]);
}

// A command line the sections do not accept ends the program before the wizard: nothing is shown,
// nothing asked.
TEST_F(WholeRun, IncompleteCommandLinesEndBeforeTheWizard)
{
    const wchar_t* const lines[] = {
        L"",
        L"/MU",                                                  // no module
        L"/AU 1 /G {D99AB25B-93A0-44fb-B89A-242D2FAB87B7} /Nq",  // automatic without the user number
        L"-mu /G {D99AB25B-93A0-44fb-B89A-242D2FAB87B7}",        // switch names are case-sensitive
        L"/MU /G {D99AB25B-93A0-44fb-B89A-242D2FAB87B7} /copy",  // a value still pending
    };
    ASSERT_TRUE(run.Serve(kForcedNoPrompt));
    for (const wchar_t* line : lines)
    {
        SCOPED_TRACE(ToUtf8(line));
        EXPECT_EQ(long(UPDATEAPP_EXIT_BAD_COMMAND_LINE), run.Run(line));
        EXPECT_EQ(-1, CWholeRun::FileSize(run.WizardLog()));
        EXPECT_TRUE(Requests().empty());
    }
}

}  // namespace

namespace {

using namespace wholerun;

// The package's rate while the wizard is watched: its download takes a few seconds.
const int kWatchedRate = 40000;
const DWORD kPilotSeconds = 80;

// The shipped Solvane.exe with its wizard on the screen: the pilot goes on from the welcome page,
// chooses Install on the package list, closes the running client when asked and presses Finish.
TEST(WholeRunWithWizard, ShippedProgramRunsAManualUpdateWithItsWizard)
{
    if (!TestServer::Available())
        GTEST_SKIP() << "no update server (run through ctest or run_with_server.sh)";
    ASSERT_TRUE(TestServer::Reset());
    CWholeRun run;
    std::string why;
    ASSERT_TRUE(run.Prepare(&why, L"Solvane.exe")) << why;
    ASSERT_TRUE(run.InstallWizardTexts(&why)) << why;
    ASSERT_TRUE(run.Serve(kForcedNoPrompt, kPackageVersion, kWatchedRate));
    ASSERT_TRUE(run.StartClient());
    TestFolder pictures;
    HANDLE pilot = CWholeRun::StartPilot(pictures.Path(), kPilotSeconds);
    ASSERT_TRUE(pilot);
    EXPECT_EQ(0, run.Run(kManualRun));
    DWORD pilotCode = 1;
    if (WaitForSingleObject(pilot, 10000) != WAIT_OBJECT_0)
        TerminateProcess(pilot, 1);
    GetExitCodeProcess(pilot, &pilotCode);
    CloseHandle(pilot);
    EXPECT_EQ(0u, pilotCode) << "the pilot did not see every page";
    for (const wchar_t* picture : {L"wizard-selection.png", L"wizard-download.png", L"wizard-finish.png"})
        EXPECT_GT(CWholeRun::FileSize(pictures.Path() + picture), 0) << ToUtf8(picture);
    EXPECT_FALSE(Lines(CWholeRun::SetupLog()).empty());
    EXPECT_GE(run.WaitForClientStarts(2).size(), 2u);
}

}  // namespace
