/*
 * Keeps the application object and the process command line, and runs the program. The first
 * CWinApp constructed becomes the one AfxGetApp returns; AfxWinMain expects it to exist, completes
 * its names and handles, then calls InitApplication, InitInstance and Run. The argument list is
 * parsed on first use and shared under one critical section. m_lpCmdLine points into that shared
 * state or at the text given to AfxWinMain.
 */
#include "mfc/CWinApp.h"
#include "mfc/CWnd.h"

#include "MfcThreadState.h"

#include <shellapi.h>

IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

namespace
{

CWinApp* g_pApp = nullptr;

// The argument list: the process command line unless replaced.
struct ArgState
{
    CRITICAL_SECTION cs;
    bool parsed = false;
    bool overridden = false;
    CString commandLine;
    CString tail;
    LPWSTR* argv = nullptr;
    int argc = 0;
    ArgState() { InitializeCriticalSection(&cs); }
};

ArgState& Args()
{
    // A local static is built at the first call, so an application object constructed during
    // static initialisation can already use it.
    static ArgState a;
    return a;
}

// Returns a pointer into p, past the program name and the blanks after it: "my app.exe" /x and
// app.exe /x both give /x. Without a closing quote nothing is left.
LPCWSTR SkipProgramName(LPCWSTR p)
{
    if (!p)
        return L"";
    if (*p == L'"')
    {
        ++p;
        while (*p && *p != L'"')
            ++p;
        if (*p == L'"')
            ++p;
    }
    else
    {
        while (*p && *p != L' ' && *p != L'\t')
            ++p;
    }
    while (*p == L' ' || *p == L'\t')
        ++p;
    return p;
}

// The caller holds a.cs. Parsing again frees the old array, so pointers from AfxGetArgv last only
// until the next AfxSetCommandLine.
void EnsureParsed(ArgState& a)
{
    if (a.parsed)
        return;
    if (!a.overridden)
        a.commandLine = ::GetCommandLineW();
    if (a.argv)
        ::LocalFree(a.argv);
    a.argv = nullptr;
    a.argc = 0;
    // CommandLineToArgvW turns an empty string into the program's path, so that case is kept from
    // it and yields no arguments.
    if (!a.commandLine.IsEmpty())
        a.argv = ::CommandLineToArgvW(a.commandLine.GetString(), &a.argc);
    if (!a.argv)
        a.argc = 0;
    a.tail = SkipProgramName(a.commandLine.GetString());
    a.parsed = true;
}

} // namespace

int AFXAPI AfxGetArgc()
{
    ArgState& a = Args();
    EnterCriticalSection(&a.cs);
    EnsureParsed(a);
    int n = a.argc;
    LeaveCriticalSection(&a.cs);
    return n;
}

LPWSTR* AFXAPI AfxGetArgv()
{
    ArgState& a = Args();
    EnterCriticalSection(&a.cs);
    EnsureParsed(a);
    LPWSTR* v = a.argv;
    LeaveCriticalSection(&a.cs);
    return v;
}

// A null argument goes back to the process's own command line.
void AFXAPI AfxSetCommandLine(LPCWSTR lpszCommandLine)
{
    ArgState& a = Args();
    EnterCriticalSection(&a.cs);
    a.overridden = lpszCommandLine != nullptr;
    a.commandLine = lpszCommandLine;
    a.parsed = false;
    EnsureParsed(a);
    // The tail was rebuilt, so the application's pointer into it must be renewed.
    if (g_pApp)
        g_pApp->m_lpCmdLine = a.tail.GetBuffer();
    LeaveCriticalSection(&a.cs);
}

CWinApp::CWinApp(LPCWSTR lpszAppName)
    : m_hInstance(::GetModuleHandleW(nullptr)), m_lpCmdLine(nullptr), m_nCmdShow(SW_SHOWNORMAL),
      m_pszAppName(lpszAppName), m_pszExeName(nullptr)
{
    // Keeps Delete from freeing an object that AfxBeginThread did not allocate.
    m_bAutoDelete = FALSE;
    m_nThreadID = ::GetCurrentThreadId();
    if (!g_pApp)
        g_pApp = this;
    MfcThreadState::Get().pThread = this;
    ArgState& a = Args();
    EnterCriticalSection(&a.cs);
    EnsureParsed(a);
    m_lpCmdLine = a.tail.GetBuffer();
    LeaveCriticalSection(&a.cs);
}

CWinApp::~CWinApp()
{
    if (g_pApp == this)
        g_pApp = nullptr;
}

BOOL CWinApp::InitApplication()
{
    return TRUE;
}
BOOL CWinApp::InitInstance()
{
    return TRUE;
}
int CWinApp::ExitInstance()
{
    return int(m_msgCur.wParam);
}
int CWinApp::Run()
{
    return CWinThread::Run();
}

void CWinApp::ParseCommandLine(CCommandLineInfo& rCmdInfo)
{
    int argc = AfxGetArgc();
    LPWSTR* argv = AfxGetArgv();
    for (int i = 1; i < argc; ++i)
    {
        const wchar_t* p = argv[i];
        BOOL bFlag = FALSE;
        if (*p == L'-' || *p == L'/')
        {
            bFlag = TRUE;
            ++p;
        }
        // An argument -open is passed as open with bFlag TRUE, a plain file name unchanged with
        // FALSE. Index 0, the program name, is skipped.
        rCmdInfo.ParseParam(p, bFlag, i == argc - 1);
    }
}

CWinApp* AFXAPI AfxGetApp()
{
    return g_pApp;
}
HINSTANCE AFXAPI AfxGetInstanceHandle()
{
    return g_pApp ? g_pApp->m_hInstance : ::GetModuleHandleW(nullptr);
}
HINSTANCE AFXAPI AfxGetResourceHandle()
{
    return AfxGetInstanceHandle();
}

CWnd* AFXAPI AfxGetMainWnd()
{
    CWinThread* t = AfxGetThread();
    return t ? t->GetMainWnd() : nullptr;
}

void AFXAPI AfxEnableControlContainer() {}

int AFXAPI AfxMessageBox(LPCWSTR lpszText, UINT nType, UINT)
{
    CWnd* pMain = AfxGetMainWnd();
    LPCWSTR caption = g_pApp && g_pApp->m_pszAppName ? g_pApp->m_pszAppName : L"";
    return ::MessageBoxW(pMain ? pMain->m_hWnd : nullptr, lpszText, caption, nType);
}

int AFXAPI AfxWinMain(HINSTANCE hInstance, HINSTANCE, LPWSTR lpCmdLine, int nCmdShow)
{
    CWinApp* app = AfxGetApp();
    if (!app)
        return -1;
    static wchar_t exeName[MAX_PATH];
    if (!app->m_pszExeName)
    {
        wchar_t path[MAX_PATH] = {};
        ::GetModuleFileNameW(nullptr, path, MAX_PATH);
        const wchar_t* base = path;
        for (const wchar_t* p = path; *p; ++p)
            if (*p == L'\\' || *p == L'/')
                base = p + 1;
        lstrcpynW(exeName, base, MAX_PATH);
        // Cuts at the last dot only, so tool.v2.exe becomes tool.v2; a dot in first place is left
        // alone.
        for (wchar_t* p = exeName + lstrlenW(exeName); p > exeName; --p)
        {
            if (*p == L'.')
            {
                *p = 0;
                break;
            }
        }
        app->m_pszExeName = exeName;
    }
    if (!app->m_pszAppName)
        app->m_pszAppName = app->m_pszExeName;
    if (hInstance)
        app->m_hInstance = hInstance;
    ArgState& a = Args();
    EnterCriticalSection(&a.cs);
    EnsureParsed(a);
    // A command line set through AfxSetCommandLine wins over the one passed in.
    app->m_lpCmdLine = lpCmdLine && !a.overridden ? lpCmdLine : a.tail.GetBuffer();
    LeaveCriticalSection(&a.cs);
    app->m_nCmdShow = nCmdShow;
    app->m_nThreadID = ::GetCurrentThreadId();
    MfcThreadState::Get().pThread = app;

    int code;
    if (!app->InitApplication())
    {
        code = -1;
    }
    else if (!app->InitInstance())
    {
        // Run is not entered in this case, so ExitInstance is called directly; after a good start
        // CWinThread::Run calls it.
        code = app->ExitInstance();
    }
    else
    {
        code = app->Run();
    }
    AfxDeleteTempObjects();
    return code;
}
