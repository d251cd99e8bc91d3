// The demo's update run: one manual update of a running client against the local update server, told
// step by step (query, download, verify, install, restart) and followed by the server's own log. By
// default the update client has the scripted wizard; with "--wizard <folder>" it is the shipped
// Solvane.exe with its wizard on the screen, answered by SolvaneWizardPilot.exe, which saves pictures
// of the selection, download and finish pages into the folder. Run beside the server
// (tests/fixtures/update_server/run_with_server.sh).
#include "NqUpdateApp.h"
#include "WholeRunFixture.h"

#include <stdio.h>

namespace {

using namespace wholerun;

// The manual command line that WholeRunTest.cpp runs too. The value after /I reaches the server as
// the CLIENTIDENTITY field.
const wchar_t kArguments[] = L"/MU /G {D99AB25B-93A0-44fb-B89A-242D2FAB87B7} /Nq /I test";
// Goes into the offered package's PACKAGE_UPDATESTRATEGY field; the tests call this code
// kForcedNoPrompt.
const int kStrategyCode = 5;
// With the wizard on the screen the package comes slowly enough to watch its download.
const int kVisibleRate = 40000;
// Handed to the pilot on its command line. It stays below the 90 seconds (kRunLimitMs) after which
// Run ends the update client.
const DWORD kPilotSeconds = 80;


void Say(const std::string& text) { printf("%s\n", text.c_str()); }
void Say(const std::wstring& text) { Say(ToUtf8(text)); }

// Compares whole lines, so "downloaded" is not found in "downloading 0 3 100".
bool Has(const std::vector<std::wstring>& lines, const wchar_t* line)
{
    for (const auto& l : lines)
        if (l == line)
            return true;
    return false;
}

// A log line holds method, path, proxy and user at indexes 0 to 3, and request fields from 4 on.
// With fields A=1 and B=2 the result is "A=1, B=2"; without fields it is empty.
std::string Fields(const std::vector<std::string>& line)
{
    std::string out;
    for (size_t i = 4; i < line.size(); ++i)
        out += (i > 4 ? ", " : "") + line[i];
    return out;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    // Unbuffered, so this text keeps its place among the output of the pilot, which inherits the
    // same standard handles.
    setvbuf(stdout, nullptr, _IONBF, 0);
    // "--wizard <folder>": the shipped update client with its wizard on the screen, answered by the
    // pilot, which saves pictures of the pages into the folder.
    const bool visible = argc == 3 && wcscmp(argv[1], L"--wizard") == 0;
    if (!TestServer::Available() || !TestServer::Reset())
    {
        Say("The update server is not running beside this program.");
        return 1;
    }
    // Its destructor ends the client and removes the install and state folders, so every log and
    // state value must be read before wmain returns.
    CWholeRun run;
    std::string why;
    // The order matters: Prepare builds the folder and the zip that Serve signs and offers.
    // StartClient comes last and returns once the client has logged its first start.
    if (!run.Prepare(&why, visible ? L"Solvane.exe" : L"scripted\\Solvane.exe") ||
        (visible && !run.InstallWizardTexts(&why)) ||
        !run.Serve(kStrategyCode, kPackageVersion, visible ? kVisibleRate : 0) || !run.StartClient())
    {
        Say("The install folder could not be prepared: " + why);
        return 1;
    }
    Say(L"Install folder " + run.Install() + L": Bin\\Nq.exe (a stand-in client, running now), its version file");
    // The version here and the 2.6 below are plain text; they must follow kInstalled* and
    // kPackageVersion in the fixture.
    Say(visible ? "(2.5 SP3 KB1200), Bin\\Solvane.exe (the update client with its wizard, answered by the pilot),"
                  " its settings naming"
                : "(2.5 SP3 KB1200), Bin\\Solvane.exe (the update client with a scripted wizard), its settings naming");
    Say("the server on 127.0.0.1:" + std::to_string(TestServer::Port()) + " and the key the server signs packages with.");
    Say("The server offers no newer update client and one signed package of the client, version 2.6.");
    Say(L"Running: Solvane.exe " + std::wstring(kArguments));
    // Started before Run, which blocks until the update client ends and so leaves nobody else to
    // answer the pages.
    HANDLE pilot = visible ? CWholeRun::StartPilot(argv[2], kPilotSeconds) : nullptr;
    if (visible && !pilot)
    {
        Say("The pilot could not be started.");
        return 1;
    }
    const long code = run.Run(kArguments);
    DWORD pilotCode = 1;
    if (pilot)
    {
        // A pilot ended here cannot report 0, so the run counts as failed.
        if (WaitForSingleObject(pilot, 10000) != WAIT_OBJECT_0)
            TerminateProcess(pilot, 1);
        GetExitCodeProcess(pilot, &pilotCode);
        CloseHandle(pilot);
    }
    const auto events = Lines(run.WizardLog());
    const auto log = TestServer::Log();

    Say("");
    Say("1. query");
    for (const auto& line : log)
        if (line.size() >= 2 && (line[1] == "/QueryUpdateUpdate" || line[1] == "/QueryModuleUpdate"))
            Say("   " + line[0] + " " + line[1] + ": " + Fields(line));
    Say("   self update: " + std::string(Has(events, L"self query failed") ? "the query failed"
                                                                             : "no newer update client"));
    std::string checks = TestServer::Get(L"/_ctl/checks");
    // Puts the tab-separated report on one line: "/QueryModuleUpdate\tok\n" becomes
    // "/QueryModuleUpdate ok ".
    for (char& c : checks)
        c = c == '\t' || c == '\n' ? ' ' : c;
    Say("   the server's check of the module query's fields: " + checks);
    Say("2. download");
    int transfers = 0;
    // Each match adds 1. A package with a bad signature is fetched three times in all, so a count
    // above 1 points to retries.
    for (const auto& line : log)
        transfers += line.size() >= 2 && line[1] == "/files/setup.zip";
    Say("   GET /files/setup.zip x" + std::to_string(transfers) + " (" + std::to_string(run.Zip().size()) +
        " bytes)");
    Say("3. verify");
    // With the real wizard, the proof is the log that the package's own setup program leaves when
    // it runs.
    const bool taken = visible ? !Lines(CWholeRun::SetupLog()).empty() : Has(events, L"downloaded");
    Say(taken ? "   MD5 digest and RSA signature match: the package is taken" : "   the package was refused");
    Say("4. install");
    const auto setup = Lines(CWholeRun::SetupLog());
    // The first line is "cmd=" and the command line; substr(4) drops that prefix.
    if (!setup.empty())
        Say(L"   setup started: " + setup[0].substr(4));
    // Each count must equal its prefix's length. Shorter events simply compare unequal.
    for (const auto& e : events)
        if (e.compare(0, 10, L"installing") == 0 || e == L"installed" || e.compare(0, 8, L"shut app") == 0 ||
            e.compare(0, 15, L"answer shut app") == 0)
            Say(L"   " + e);
    Say("5. restart");
    // The first start is StartClient's, the second the update client's. The wait is needed because
    // a restarted client writes its record a moment later.
    const auto starts = run.WaitForClientStarts(2);
    if (starts.size() >= 2)
        Say(L"   the client was started again: " + starts[1]);
    else
        Say("   the client was not started again");
    // A missing value prints as "<absent>" and a missing file has size -1. A successful run leaves
    // Flag4=0, Flag1=0 and Report=1, with drtmp.dat gone.
    Say("   state: [STAT] Flag4=" + ToUtf8(CWholeRun::StatValue(L"STAT", L"Flag4")) +
        " Flag1=" + ToUtf8(CWholeRun::StatValue(L"STAT", L"Flag1")) + ", [AUREPORT] Report=" +
        ToUtf8(CWholeRun::StatValue(L"AUREPORT", L"Report")) + ", AU.dr " +
        std::to_string(CWholeRun::FileSize(CWholeRun::ReportFolder() + L"AU.dr")) + " bytes, drtmp.dat " +
        (CWholeRun::FileSize(CWholeRun::Root() + L"drtmp.dat") < 0 ? "gone" : "left"));
    if (visible)
    {
        Say("   update client exit code " + std::to_string(code));
        Say(pilotCode == 0 ? "   the pilot saved the selection, download and finish pages"
                           : "   the pilot did not see every page");
    }
    else
    {
        // The two results differ: a refused package still gives exit code 0, while the wizard logs
        // "exit 2".
        Say("   update client exit code " + std::to_string(code) + ", run result " +
            (Has(events, L"exit 0") ? "0 (update done)" : "not 0"));
        Say("");
        Say("What the wizard saw and answered:");
        for (const auto& e : events)
            Say(L"   " + e);
    }
    Say("");
    Say("The server's log (method, path, proxy, user, request fields in order):");
    const std::string text = TestServer::Get(L"/_ctl/log.txt");
    size_t start = 0;
    // A final newline adds no empty line, and a last line without one is still printed.
    while (start < text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        Say("   " + text.substr(start, end - start));
        start = end + 1;
    }
    // Exit code 0 alone does not prove an update, so the install and the second client start are
    // required too.
    const bool ok = code == 0 && (visible ? taken && pilotCode == 0 : Has(events, L"installed")) && starts.size() >= 2;
    return ok ? 0 : 1;
}
