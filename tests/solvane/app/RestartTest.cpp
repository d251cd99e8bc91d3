/*
 * Checks how the update application starts other programs: the client after a run, and itself as a
 * newer copy. The application gets its workflows from a factory of doubles, and the stub stands in
 * for the started program and logs the command line and arguments it received. Tests compare that
 * log with the line the application says it started. The pending-restart check and the exit codes
 * of a failed start-up are covered as well. The application object, the command line and the
 * client-closed flag are process-wide, so the fixture sets them up and resets them around each
 * test.
 */
#include "../engine/EngineRootsFixture.h"
#include "AppTestSupport.h"
#include "NqUpdateApp.h"
#include "SectionDoubles.h"
#include "UpdateDataCenter.h"

#include <string>
#include <vector>

namespace {

// Point to the doubles of the latest CreateComponents call, so a test can script or inspect
// objects the application asked for. The tests do not delete them.
CNetworkDouble* g_network;
CSelfUpdateDouble* g_self;
CModuleDouble* g_module;
CWizardDouble* g_wizard;

// Lambdas without captures convert to plain function pointers, so the created objects can be
// handed to the tests through the globals alone.
tagUPDATECOMPONENTFACTORY DoubleFactory()
{
    tagUPDATECOMPONENTFACTORY f = {};
    f.pfnCreateNetworkSetup = []() -> INetworkSetupWorkFlow* { return g_network = new CNetworkDouble; };
    f.pfnCreateSelfUpdate = []() -> ISelfUpdateWorkFlow* { return g_self = new CSelfUpdateDouble; };
    f.pfnCreateModuleUpdate = []() -> IModuleUpdateWorkFlow* { return g_module = new CModuleDouble; };
    f.pfnCreateWizard = []() -> IUpdateWizard* { return g_wizard = new CWizardDouble; };
    return f;
}

class Restart : public EngineRootsTest
{
protected:
    void SetUp() override
    {
        EngineRootsTest::SetUp();
        // WaitForStub counts records in this log, so records of an earlier test must be gone.
        DeleteFileW(StubLog().c_str());
        app = new CNqUpdateApp;
        ASSERT_EQ(app, GetUpdateApp());
        // The factory has to be in place before CreateComponents, which takes the workflows from
        // it.
        app->SetComponentFactory(DoubleFactory());
        ASSERT_TRUE(app->CreateComponents());
        data = app->GetDataCenter();
        // A global that one of the tests sets to TRUE; without the reset it would leak into the
        // next one.
        g_bClientShutForInstall = FALSE;
    }
    void TearDown() override
    {
        // The application goes before the base fixture takes its environment down; data came from
        // it and must not be used afterwards.
        delete app;
        AfxSetCommandLine(nullptr);
        EngineRootsTest::TearDown();
    }
    std::wstring Quoted() const { return L"\"" + StubPath() + L"\""; }
    // The started program sees the text after its quoted path joined by one more space (the shell's
    // start of a program with parameters).
    std::wstring Seen(const std::wstring& tail) const { return tail.empty() ? Quoted() : Quoted() + L" " + tail; }

    CNqUpdateApp* app = nullptr;
    CUpdateDataCenter* data = nullptr;
};

TEST_F(Restart, ClientGetsTheResultSwitch)
{
    data->SetMainModuleProduct(StubPath().c_str(), L"Nq", 1);
    // Parameters 0, 1 and 2 give /U1, /U2 and /U3; 5 stands for a value without a switch, where
    // the quoted path is started alone.
    const struct
    {
        int parameter;
        const wchar_t* tail;
    } cases[] = {{0, L" /U1 "}, {1, L" /U2 "}, {2, L" /U3 "}, {5, L""}};
    int runs = 0;
    for (const auto& c : cases)
    {
        data->SetExitStartUpdateModule(TRUE, c.parameter);
        app->RestartClient(FALSE);
        // The log is not cleared between the cases, so it grows by a record per start and the wait
        // is for the running total.
        const std::wstring record = WaitForStub(++runs);
        // Skips the records of earlier cases. Each ends in "done" and a newline, 5 characters; in
        // the third case two searches leave p at the start of the third record.
        size_t p = 0;
        for (int i = 1; i < runs; ++i)
            p = record.find(L"done\n", p) + 5;
        EXPECT_EQ(CString((Quoted() + c.tail).c_str()), app->GetLastStartedCommandLine()) << c.parameter;
        EXPECT_EQ(Seen(c.tail), FirstCommandLine(record.substr(p))) << c.parameter;
    }
}

TEST_F(Restart, AfterTheWizardOnlyServerStrategy3Or5InRestartModeRestarts)
{
    data->SetMainModuleProduct(StubPath().c_str(), L"Nq", 1);
    data->SetExitStartUpdateModule(TRUE, 0);
    data->SetStartMode(1);
    // Strategy 3 outside start mode 4: nothing is started, although the stored setting asks for a
    // restart.
    data->SetServerUpdateStrategy(3);
    app->RestartClient(TRUE);
    EXPECT_TRUE(app->GetLastStartedCommandLine().IsEmpty());

    data->SetStartMode(4);
    // The stored setting now says no restart, but strategy 3 together with start mode 4 starts the
    // client anyway, with /U2 for parameter 1.
    data->SetExitStartUpdateModule(FALSE, 1);
    app->RestartClient(TRUE);
    EXPECT_EQ(CString((Quoted() + L" /U2 ").c_str()), app->GetLastStartedCommandLine());
    EXPECT_EQ(Seen(L" /U2 "), FirstCommandLine(WaitForStub(1)));

    // With the client closed for an install, the stored setting decides.
    g_bClientShutForInstall = TRUE;
    data->SetServerUpdateStrategy(7);
    data->SetExitStartUpdateModule(FALSE, 0);
    DeleteFileW(StubLog().c_str());
    app->RestartClient(TRUE);
    // Still the line of the start before: a new start with the stored parameter 0 would have left
    // /U1 here.
    EXPECT_EQ(CString((Quoted() + L" /U2 ").c_str()), app->GetLastStartedCommandLine());
}

TEST_F(Restart, RelaunchCarriesSwitchesAndHandsTheLockOver)
{
    AfxSetCommandLine(L"Solvane.exe /AU 1 /UID 7 /G {X} /LCID 2052");
    ASSERT_TRUE(app->GetParser().Parse(*app));
    // Start mode 2 is what adds /hideui to the expected line; the next test uses mode 1 and
    // expects none.
    data->SetStartMode(2);
    g_self->relaunchProgram = StubPath();
    g_self->target = StubPath();
    // The lock must be named and held before the relaunch, because its current key is passed to
    // the new copy in /MutexKey.
    ASSERT_TRUE(app->SetLockName());
    ASSERT_TRUE(app->GetInstanceLock().Lock());
    const CString key = app->GetInstanceLock().GetCurrentKey();

    app->RelaunchSelf();
    const std::wstring record = WaitForStub(1);
    // The order is fixed and not that of the typed line: /LCID came last but stands before /G.
    // Values given bare come back quoted. The double spaces arise where a piece ending in a space,
    // such as the double's "/newest ", meets one that begins with a space.
    const std::wstring tail = std::wstring(L" /newest  /hideui  /AU \"1\"  /UID \"7\"  /LCID \"2052\"  /G \"{X}\"  /MutexKey \"") +
                                  key.GetString() + L"\"";
    EXPECT_EQ(CString((Quoted() + tail).c_str()), app->GetLastStartedCommandLine());
    EXPECT_EQ(Seen(tail), FirstCommandLine(record));
    // The new copy proved itself with the key and got the lock.
    EXPECT_NE(std::wstring::npos, record.find(L"lock=1")) << record;
    app->GetInstanceLock().Unlock();
}

// The arguments the started program got, as Windows split its command line.
std::vector<std::wstring> StartedArguments(const std::wstring& record)
{
    std::vector<std::wstring> args;
    // The first hit may be at the very start of the text, so it is searched without a newline.
    // Later hits include the newline, which keeps an "arg=" inside a value from counting as a new
    // argument.
    for (size_t p = record.find(L"arg="); p != std::wstring::npos; p = record.find(L"\narg=", p))
    {
        // Steps over "arg=" (4 characters) or over the newline and "arg=" (5), so p lands on the
        // value, which may be empty.
        p += record[p] == L'\n' ? 5 : 4;
        const size_t e = record.find(L'\n', p);
        args.push_back(record.substr(p, e - p));
    }
    return args;
}

TEST_F(Restart, RelaunchHandsOnValuesWithBackslashesQuotesAndSpacesUnchanged)
{
    // As Windows quotes them: "ident\" ends in a backslash; the module value holds quotes, a space
    // and backslashes before a quote and at the end.
    const wchar_t identity[] = L"ident\\";
    const wchar_t module[] = L"{X} a\\\"b \"c\"\\";
    // Windows halves backslashes before a quote. Two and a quote give one backslash and close the
    // argument, as after ident; three and a quote give one backslash and a literal quote, as
    // between a and b.
    AfxSetCommandLine(L"Solvane.exe /AU 1 /UID 7 /I \"ident\\\\\" /G \"{X} a\\\\\\\"b \\\"c\\\"\\\\\"");
    ASSERT_TRUE(app->GetParser().Parse(*app));
    ASSERT_EQ(std::wstring(module), g_module->guid); // the test's own command line says what it means
    EXPECT_EQ(CString(identity), data->GetClientIdentity());
    data->SetStartMode(1);
    g_self->relaunchProgram = StubPath();
    g_self->target = StubPath();
    ASSERT_TRUE(app->SetLockName());
    ASSERT_TRUE(app->GetInstanceLock().Lock());
    const CString key = app->GetInstanceLock().GetCurrentKey();

    app->RelaunchSelf();
    const std::wstring record = WaitForStub(1);
    const std::vector<std::wstring> want = {L"/newest", L"/AU", L"1", L"/UID", L"7", L"/I", identity,
                                            L"/G", module, L"/MutexKey", key.GetString()};
    // Compares the split arguments, not the raw line, so what counts is that the values survive
    // quoting and splitting.
    EXPECT_EQ(want, StartedArguments(record)) << record;
    EXPECT_NE(std::wstring::npos, record.find(L"lock=1")) << record;
    app->GetInstanceLock().Unlock();
}

TEST_F(Restart, PendingRestartAfterAnInterruptedRun)
{
    data->SetMainModuleGUID(L"{11111111-2222-3333-4444-555555555555}");
    const CString task = data->GetUpdateTaskDbPath();
    CreateDirectoriesForPath(task);
    // The content does not matter here; the test looks at whether the two files are still there
    // afterwards.
    TestFolder::WriteFile(task.GetString(), "x");
    TestFolder::WriteFile(data->GetSysInfoDbPath().GetString(), "x");

    // Flag4 left at 1, start mode 2: files deleted, flags reset, the run goes on.
    data->SetStatFlag4(TRUE);
    data->SetStatFlag1(2);
    data->SetStartMode(2);
    EXPECT_FALSE(app->CheckPendingRestart());
    EXPECT_FALSE(IsFileReadable(task));
    EXPECT_FALSE(IsFileReadable(data->GetSysInfoDbPath()));
    EXPECT_EQ(0, data->GetStatFlag1());
    EXPECT_FALSE(data->GetStatFlag4());

    // Start mode 4 with the previous flag 2: restart with the stored result cleared.
    data->SetStatFlag4(TRUE);
    data->SetStatFlag1(2);
    data->SetStartMode(4);
    EXPECT_TRUE(app->CheckPendingRestart());
    // Both start with values other than the expected TRUE and -1, so the checks cannot pass unless
    // the getter writes them.
    BOOL restart = FALSE;
    int parameter = 0;
    data->GetExitStartUpdateModule(restart, parameter);
    EXPECT_TRUE(restart);
    EXPECT_EQ(-1, parameter);

    // A previous flag of 7 asks for a restart like 2 does, while 1 lets the run go on and is kept,
    // not reset to 0 as in the first case.
    data->SetStatFlag1(7);
    EXPECT_TRUE(app->CheckPendingRestart());
    data->SetStatFlag1(1);
    EXPECT_FALSE(app->CheckPendingRestart());
    EXPECT_EQ(1, data->GetStatFlag1());
}

// No factory is set on this application, so InitInstance returns FALSE even with a /G value
// present, and ExitInstance supplies the code that tells why.
TEST(StartUp, WithoutTheWizardTheRunEndsWithAClearExitCode)
{
    CNqUpdateApp app;
    AfxSetCommandLine(L"Solvane.exe /MU /G x");
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(int(UPDATEAPP_EXIT_NO_COMPONENTS), app.ExitInstance());
    AfxSetCommandLine(nullptr);
}

// The shipped program, started as a separate process: it carries its version, and a command line it
// cannot take ends before any window with the bad-command-line code. Whole updates with its wizard
// on the screen: WholeRun.
TEST(StartUp, SolvaneExeEndsCleanlyAndCarriesItsVersion)
{
    const std::wstring exe = ThisFolder() + L"Solvane.exe";
    DWORD handle = 0;
    // A size of 0 means the program has no version resource, and the buffer below could not be
    // filled.
    const DWORD size = GetFileVersionInfoSizeW(exe.c_str(), &handle);
    ASSERT_GT(size, 0u);
    std::vector<BYTE> info(size);
    ASSERT_TRUE(GetFileVersionInfoW(exe.c_str(), 0, size, info.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT len = 0;
    // The root block is returned as a pointer into info, so the buffer has to outlive every use of
    // fixed.
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &len));
    // The high word is the major and the low word the minor number: 0x0001 and 0x0000 mean 1.0.
    EXPECT_EQ(0x00010000u, fixed->dwFileVersionMS);

    wchar_t cmd[MAX_PATH + 32];
    // /MU stands without the /G value that the test above supplies.
    swprintf(cmd, MAX_PATH + 32, L"\"%ls\" /MU", exe.c_str());
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    ASSERT_TRUE(CreateProcessW(nullptr, cmd, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    // A program that stopped to wait for a user would run into this limit and fail the test here.
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(pi.hProcess, 20000));
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    EXPECT_EQ(DWORD(UPDATEAPP_EXIT_BAD_COMMAND_LINE), code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
}

}  // namespace
