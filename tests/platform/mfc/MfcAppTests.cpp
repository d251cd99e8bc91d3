// The application object, the command-line hook, run-time classes and threads.
#include "mfc/Mfc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Exercises the application object, command-line parsing, run-time class records, threads, locks
// and address checks by driving the library and comparing what comes out. The command line is set
// globally before an application object is built, and the parser then hands each argument to an
// info object. The start-up tests run AfxWinMain on the calling thread, so an object whose
// InitInstance succeeds must also post a quit message or the loop would never return. The thread
// tests create threads suspended, take over ownership of the thread object, and only then resume
// it. Command line and user-control flag outlive a single application object, so tests that change
// them set them again at the end.
struct Arg
{
    // Holds its own copy of the argument, already without its prefix or quotes.
    std::wstring text;
    // TRUE for arguments that began with / or -, FALSE for plain values.
    BOOL flag;
    BOOL last;
    // Lets a whole recorded walk be compared with an expected vector in one assertion.
    bool operator==(const Arg& o) const { return text == o.text && flag == o.flag && last == o.last; }
};

// Records what the standard walk hands to ParseParam, then lets the standard handling run.
class CRecordingInfo : public CCommandLineInfo
{
public:
    std::vector<Arg> args;
    void ParseParam(const wchar_t* p, BOOL bFlag, BOOL bLast) override
    {
        args.push_back({p, bFlag, bLast});
        // Without the base call the arguments would still be recorded, but the file name and shell
        // command would keep their defaults.
        CCommandLineInfo::ParseParam(p, bFlag, bLast);
    }
};

// Counts the start and end hooks and lets a test choose between a failed start and a message loop
// that ends at once.
class CTestApp : public CWinApp
{
public:
    BOOL initResult = FALSE;
    int exitCode = 0;
    int inits = 0;
    int exits = 0;
    BOOL InitInstance() override
    {
        ++inits;
        // The quit message is posted before the loop starts, so the loop finds it waiting and ends
        // with exitCode instead of blocking.
        if (initResult)
            ::PostQuitMessage(exitCode);
        return initResult;
    }
    int ExitInstance() override
    {
        ++exits;
        int base = CWinApp::ExitInstance();
        // After a successful start the base result is returned, which carries the code of the quit
        // message. After a failed start no quit message exists, so exitCode is returned directly.
        return initResult ? base : exitCode;
    }
};

} // namespace

TEST(MfcApp, CommandLineWalkStripsPrefixesAndMarksTheLastArgument)
{
    // The quoted program path contains a space and must be skipped as one piece; none of it may
    // appear among the arguments.
    AfxSetCommandLine(L"\"C:\\Program Files\\x\\app.exe\" /MU -G x \"a b\" /copy");
    CTestApp app;
    ASSERT_EQ(AfxGetApp(), &app);
    CRecordingInfo info;
    app.ParseCommandLine(info);
    // A switch is not paired with the word after it: -G arrives as a flag and x as a separate
    // plain value. Only copy, the final argument, has last set.
    std::vector<Arg> want = {{L"MU", TRUE, FALSE},
                             {L"G", TRUE, FALSE},
                             {L"x", FALSE, FALSE},
                             {L"a b", FALSE, FALSE},
                             {L"copy", TRUE, TRUE}};
    EXPECT_EQ(info.args, want);
    // The stored command line loses just the program path; prefixes and quotes remain.
    EXPECT_STREQ(app.m_lpCmdLine, L"/MU -G x \"a b\" /copy");
    // Standard handling: the first value became the file name, so the command is FileOpen.
    EXPECT_EQ(info.m_strFileName, CString(L"x"));
    // No switch chose a command, so the file name turns the default FileNew into FileOpen once the
    // last argument has been handled.
    EXPECT_EQ(info.m_nShellCommand, CCommandLineInfo::FileOpen);
    AfxSetCommandLine(nullptr);
}

// Each table row parses one line with fresh objects and checks the command, the three run flags
// and the user-control state. The /p row also shows that a file name does not replace a command
// already chosen by a switch.
TEST(MfcApp, StandardFlagHandling)
{
    struct Case
    {
        const wchar_t* line;
        int command;
        BOOL embedded;
        BOOL automated;
        BOOL splash;
        BOOL userCtrl;
    };
    const Case cases[] = {
        {L"a.exe", CCommandLineInfo::FileNew, FALSE, FALSE, TRUE, TRUE},
        {L"a.exe /Embedding", CCommandLineInfo::FileNew, TRUE, FALSE, FALSE, FALSE},
        {L"a.exe -Automation", CCommandLineInfo::FileNew, FALSE, TRUE, FALSE, FALSE},
        {L"a.exe /regserver", CCommandLineInfo::AppRegister, FALSE, FALSE, TRUE, TRUE},
        {L"a.exe /Unregister", CCommandLineInfo::AppUnregister, FALSE, FALSE, TRUE, TRUE},
        {L"a.exe /dde", CCommandLineInfo::FileDDE, FALSE, FALSE, TRUE, FALSE},
        {L"a.exe /p f.txt", CCommandLineInfo::FilePrint, FALSE, FALSE, TRUE, TRUE},
        {L"a.exe /unknown", CCommandLineInfo::FileNew, FALSE, FALSE, TRUE, TRUE},
    };
    for (const Case& c : cases)
    {
        // Some switches clear this global flag. Without the reset, the FALSE left by -Automation
        // would reach the /regserver row, which expects TRUE.
        AfxOleSetUserCtrl(TRUE);
        AfxSetCommandLine(c.line);
        CTestApp app;
        CCommandLineInfo info;
        app.ParseCommandLine(info);
        EXPECT_EQ(int(info.m_nShellCommand), c.command) << c.line;
        EXPECT_EQ(info.m_bRunEmbedded, c.embedded) << c.line;
        EXPECT_EQ(info.m_bRunAutomated, c.automated) << c.line;
        EXPECT_EQ(info.m_bShowSplash, c.splash) << c.line;
        EXPECT_EQ(AfxOleGetUserCtrl(), c.userCtrl) << c.line;
    }
    // After /pt the plain values fill file, printer, driver and port in that order.
    AfxSetCommandLine(L"a.exe /pt f.txt printer driver port");
    CTestApp app;
    CCommandLineInfo info;
    app.ParseCommandLine(info);
    EXPECT_EQ(info.m_nShellCommand, CCommandLineInfo::FilePrintTo);
    EXPECT_EQ(info.m_strFileName, CString(L"f.txt"));
    EXPECT_EQ(info.m_strPrinterName, CString(L"printer"));
    EXPECT_EQ(info.m_strDriverName, CString(L"driver"));
    EXPECT_EQ(info.m_strPortName, CString(L"port"));
    AfxSetCommandLine(nullptr);
    AfxOleSetUserCtrl(TRUE);
}

// A failed InitInstance skips the loop, and the result of the single ExitInstance call, 7 here,
// becomes the result of AfxWinMain.
TEST(MfcApp, WinMainEndsWithExitInstanceWhenInitInstanceFails)
{
    CTestApp app;
    app.initResult = FALSE;
    app.exitCode = 7;
    EXPECT_EQ(AfxWinMain(::GetModuleHandleW(nullptr), nullptr, nullptr, SW_SHOW), 7);
    EXPECT_EQ(app.inits, 1);
    EXPECT_EQ(app.exits, 1);
}

// The 3 travels from PostQuitMessage through the loop and the base ExitInstance back to
// AfxWinMain, since the override returns the base result when the start succeeds.
TEST(MfcApp, RunLoopEndsAtQuitWithItsCode)
{
    CTestApp app;
    app.initResult = TRUE;
    app.exitCode = 3;
    EXPECT_EQ(AfxWinMain(::GetModuleHandleW(nullptr), nullptr, nullptr, SW_SHOW), 3);
    EXPECT_EQ(app.exits, 1);
    EXPECT_EQ(AfxGetThread(), &app);
}

namespace
{

class CCreatable : public CObject
{
    DECLARE_DYNCREATE(CCreatable)
public:
    // A value of 5 in a created object shows that its constructor really ran.
    int value = 5;
};
// Registers the class under its bare name, without the enclosing namespace, and links it to its
// base record.
IMPLEMENT_DYNCREATE(CCreatable, CObject)

class CDerivedCreatable : public CCreatable
{
    DECLARE_DYNCREATE(CDerivedCreatable)
};
IMPLEMENT_DYNCREATE(CDerivedCreatable, CCreatable)

class CNotCreatable : public CObject
{
    // Gives the class a run-time record for kind checks but no way to be created by name.
    DECLARE_DYNAMIC(CNotCreatable)
};
IMPLEMENT_DYNAMIC(CNotCreatable, CObject)

} // namespace

TEST(MfcRuntimeClass, CreateByNameAndKindChecks)
{
    CRuntimeClass* rc = CRuntimeClass::FromName("CDerivedCreatable");
    ASSERT_EQ(rc, RUNTIME_CLASS(CDerivedCreatable));
    EXPECT_STREQ(rc->m_lpszClassName, "CDerivedCreatable");
    EXPECT_EQ(rc->m_nObjectSize, int(sizeof(CDerivedCreatable)));
    // This schema value marks a class that was not declared as serializable.
    EXPECT_EQ(rc->m_wSchema, 0xFFFFu);
    EXPECT_EQ(rc->m_pBaseClass, RUNTIME_CLASS(CCreatable));

    // Creation by name also accepts a wide string; the caller owns the object and deletes it
    // below.
    CObject* o = CRuntimeClass::CreateObject(L"CDerivedCreatable");
    ASSERT_NE(o, nullptr);
    EXPECT_TRUE(o->IsKindOf(RUNTIME_CLASS(CCreatable)));
    EXPECT_TRUE(o->IsKindOf(RUNTIME_CLASS(CObject)));
    EXPECT_FALSE(o->IsKindOf(RUNTIME_CLASS(CNotCreatable)));
    EXPECT_EQ(static_cast<CCreatable*>(o)->value, 5);
    delete o;

    EXPECT_EQ(CRuntimeClass::CreateObject("CNotCreatable"), nullptr); // known, not creatable
    EXPECT_EQ(CRuntimeClass::FromName("cderivedcreatable"), nullptr); // names are exact
    EXPECT_EQ(CRuntimeClass::CreateObject("NoSuchClass"), nullptr);
    EXPECT_NE(CRuntimeClass::FromName("CWnd"), nullptr);
    CNotCreatable plain;
    EXPECT_EQ(plain.GetRuntimeClass(), RUNTIME_CLASS(CNotCreatable));
}

namespace
{

// Adds 10000 to the shared counter, taking the lock anew for each step so that the threads
// interleave. The return value becomes the thread's exit code.
UINT __cdecl CountingProc(LPVOID p)
{
    auto* ctx = static_cast<std::pair<CCriticalSection*, int*>*>(p);
    for (int i = 0; i < 10000; ++i)
    {
        // TRUE acquires the lock in the constructor, and the destructor releases it at the end of
        // each pass.
        CSingleLock lock(ctx->first, TRUE);
        ++*ctx->second;
    }
    return 17;
}

class CQueueThread : public CWinThread
{
    DECLARE_DYNCREATE(CQueueThread)
public:
    // The base version returns FALSE, which would end the thread before its message loop began.
    BOOL InitInstance() override { return TRUE; }
    // The offset shows that this override ran: quit code 5 becomes 105.
    int ExitInstance() override { return CWinThread::ExitInstance() + 100; }
};
IMPLEMENT_DYNCREATE(CQueueThread, CWinThread)

} // namespace

TEST(MfcThreads, WorkerThreadsUnderACriticalSection)
{
    CCriticalSection cs;
    int counter = 0;
    std::pair<CCriticalSection*, int*> ctx(&cs, &counter);
    CWinThread* threads[4];
    for (auto& t : threads)
    {
        // Starting suspended leaves time to clear m_bAutoDelete. A running thread could finish
        // first and delete its own object, leaving t dangling.
        t = AfxBeginThread(CountingProc, &ctx, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
        ASSERT_NE(t, nullptr);
        t->m_bAutoDelete = FALSE;
        t->ResumeThread();
    }
    for (auto* t : threads)
    {
        // The wait also keeps ctx, cs and counter on this stack alive while the workers use them.
        EXPECT_EQ(::WaitForSingleObject(t->m_hThread, 10000), WAIT_OBJECT_0);
        DWORD code = 0;
        ::GetExitCodeThread(t->m_hThread, &code);
        EXPECT_EQ(code, 17u);
        delete t;
    }
    // Four threads times 10000 steps; a lost update would leave a smaller number.
    EXPECT_EQ(counter, 40000);
}

TEST(MfcThreads, MessageLoopThreadEndsAtQuit)
{
    CWinThread* t = AfxBeginThread(RUNTIME_CLASS(CQueueThread), THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    ASSERT_NE(t, nullptr);
    t->m_bAutoDelete = FALSE;
    t->ResumeThread();
    // Wait until the thread has a queue, then ask it to quit with code 5.
    while (!t->PostThreadMessage(WM_QUIT, 5, 0))
        ::Sleep(5);
    ASSERT_EQ(::WaitForSingleObject(t->m_hThread, 10000), WAIT_OBJECT_0);
    DWORD code = 0;
    ::GetExitCodeThread(t->m_hThread, &code);
    EXPECT_EQ(code, 105u);
    delete t;
}

TEST(MfcSync, EventMutexAndLockState)
{
    // Starts unsignalled and is a manual-reset event, so a successful Lock leaves it signalled
    // until ResetEvent.
    CEvent ev(FALSE, TRUE);
    EXPECT_FALSE(ev.Lock(0));
    ev.SetEvent();
    EXPECT_TRUE(ev.Lock(0));
    ev.ResetEvent();
    CMutex mutex;
    {
        // Without a second argument the constructor only binds to the mutex and does not acquire
        // it.
        CSingleLock lock(&mutex);
        EXPECT_FALSE(lock.IsLocked());
        EXPECT_TRUE(lock.Lock(0));
        EXPECT_TRUE(lock.IsLocked());
    }
    CSingleLock again(&mutex, TRUE); // released by the first lock's destructor
    EXPECT_TRUE(again.IsLocked());
    EXPECT_TRUE(again.Unlock());
    EXPECT_FALSE(again.IsLocked());
}

TEST(MfcMemory, ValidAddressChecks)
{
    char buf[64] = {};
    EXPECT_TRUE(AfxIsValidAddress(buf, sizeof(buf)));
    EXPECT_TRUE(AfxIsValidAddress(nullptr, 0));
    EXPECT_FALSE(AfxIsValidAddress(nullptr, 8));
    void* page = ::VirtualAlloc(nullptr, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_READONLY);
    ASSERT_NE(page, nullptr);
    // The last argument asks for write access when TRUE, so a read-only page passes with FALSE and
    // fails with TRUE.
    EXPECT_TRUE(AfxIsValidAddress(page, 8, FALSE));
    EXPECT_FALSE(AfxIsValidAddress(page, 8, TRUE));
    // VirtualProtect fails without a place to store the old protection, even though the value is
    // not used here.
    DWORD old;
    ::VirtualProtect(page, 4096, PAGE_NOACCESS, &old);
    EXPECT_FALSE(AfxIsValidAddress(page, 8, FALSE));
    ::VirtualFree(page, 0, MEM_RELEASE);
    EXPECT_FALSE(AfxIsValidAddress(page, 8, FALSE));
}
