/*
 * Runs a single-instance host process that serves calls from a hidden dialog on one thread. Run
 * takes the instance mutex, starts OLE, loads the platform core and the crash reporter, then
 * creates the dialog and pumps messages. Creating the dialog is what starts the service, because
 * its WM_INITDIALOG reaches StartServing before the creation call returns. From then on a timer,
 * backed up by the message loop, looks for the clients' mutex and ends the process when it is not
 * found.
 */
#include "CVelkinApp.h"

#include <commctrl.h>
#include <ole2.h>

#include <string>

#include "COPFactory.h"
#include "VelkinResource.h"
#include "mirrane/JvBugReport.h"
#include "mirrane/JvLog.h"
#include "mirrane/JvNls.h"
#include "mirrane/JvOPCall.h"
#include "velkin/VelkinProtocol.h"

namespace {

// Leads the static DialogProc to the running object. Null outside the working part of Run, when
// dialog messages are left to default handling.
CVelkinApp* g_app = nullptr;

void Log(LPCWSTR text)
{
    // The text goes in as an argument, not as the format, so a percent sign in it is printed as it
    // stands.
    JvLog_DoJvLogW(nullptr, L"Velkin", L"%s", text);
}

// The folder without a trailing backslash: C:\A\B\x.exe gives C:\A\B. A path that does not fit
// makes n equal the buffer size and yields an empty string, as a failed call does, so callers must
// test for empty.
std::wstring ProgramFolder()
{
    wchar_t path[MAX_PATH * 2];
    DWORD n = GetModuleFileNameW(nullptr, path, ARRAYSIZE(path));
    std::wstring s(path, n < ARRAYSIZE(path) ? n : 0);
    size_t slash = s.find_last_of(L'\\');
    return slash == std::wstring::npos ? std::wstring() : s.substr(0, slash);
}

typedef HRESULT(STDAPICALLTYPE* PFN_DllGetClassObject)(REFCLSID, REFIID, void**);

} // namespace

int CVelkinApp::Run()
{
    g_app = this;
    m_instance = CreateMutexW(nullptr, TRUE, VELKIN_HOST_INSTANCE_MUTEX);
    if (!m_instance) return 0;
    // Must directly follow CreateMutexW, before another call can change the last error. The mutex
    // handle is otherwise kept open, because the name exists only as long as a handle to it does.
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(m_instance);
        return 0;  // another Velkin runs
    }
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    // Comes before the dialog, since serving starts while the dialog is being created.
    OleInitialize(nullptr);
    LoadPlatform();
    StartBugReport();
    int code = 0;
    if (CreateHostDialog()) code = MessageLoop();
    if (m_dialog && IsWindow(m_dialog)) KillTimer(m_dialog, kLivenessTimer);
    g_app = nullptr;
    OleUninitialize();
    m_core = nullptr;
    return code;
}

// Makes the core by asking the library's exported DllGetClassObject directly, so the class needs
// no COM registration. A failure is logged and not fatal: m_core stays null and Run carries on.
void CVelkinApp::LoadPlatform()
{
    // By the full path of the program's own folder: never a library found elsewhere on the search path.
    std::wstring folder = ProgramFolder();
    if (folder.empty()) return;
    std::wstring file = folder + L"\\Mirrane.dll";
    // With a full path this flag makes the library's own dependencies be looked for in its folder
    // first, not in the program's.
    m_mirrane = LoadLibraryExW(file.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    PFN_DllGetClassObject getClass =
        m_mirrane ? reinterpret_cast<PFN_DllGetClassObject>(
                        reinterpret_cast<void*>(GetProcAddress(m_mirrane, "DllGetClassObject")))
                  : nullptr;
    atl::CComPtr<IClassFactory> factory;
    if (!getClass || FAILED(getClass(CLSID_JvPlatformCore, IID_PPV_ARGS(&factory))) || !factory ||
        FAILED(factory->CreateInstance(nullptr, IID_PPV_ARGS(&m_core))) || !m_core) {
        Log(L"the platform core could not be made; serving without it");
        m_core = nullptr;
        return;
    }
    size_t slash = folder.find_last_of(L'\\');
    std::wstring parent = slash == std::wstring::npos ? std::wstring() : folder.substr(0, slash + 1);
    if (!Util::CoreCenter::InitPlatform((parent + L"platform.qcf").c_str()) &&
        !Util::CoreCenter::InitPlatform((parent + L"platform_base.qcf").c_str()))
        return;
    Util::Boot::InitPlatformCoreConfig();
}

void CVelkinApp::StartBugReport()
{
    wchar_t path[MAX_PATH * 2];
    DWORD n = GetModuleFileNameW(nullptr, path, ARRAYSIZE(path));
    // A failed or cut-off path is passed on as an empty string, not as a wrong name.
    if (!n || n >= ARRAYSIZE(path)) path[0] = 0;
    // The numbers are the reporter's options; this reporter reads none of them.
    JvBugReport::InitBugReport(L"Velkin", L"Velkin", path, VELKIN_PROGRAM_FILE, 1, 0, 100, 1, 1, NLS::GetLCID(),
                               JvLog::GetSession(), -1);
    JvBugReport::ValidateBugReport();
}

bool CVelkinApp::CreateHostDialog()
{
    HINSTANCE module = GetModuleHandleW(nullptr);
    HRSRC found = FindResourceExW(module, RT_DIALOG, MAKEINTRESOURCEW(IDD_VELKIN_HOST),
                                  MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED));
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const DLGTEMPLATE* tmpl = loaded ? static_cast<const DLGTEMPLATE*>(LockResource(loaded)) : nullptr;
    if (!tmpl) return false;
    HWND dialog = CreateDialogIndirectParamW(module, tmpl, nullptr, DialogProc, 0);
    if (!dialog) return false;
    m_dialog = dialog;
    SetWindowPos(dialog, nullptr, 300, 200, 600, 450, SWP_NOZORDER | SWP_HIDEWINDOW);
    ShowWindow(dialog, SW_HIDE);
    UpdateWindow(dialog);
    return true;
}

INT_PTR CALLBACK CVelkinApp::DialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (!g_app) return FALSE;
    // The first messages arrive while the dialog is still being created and CreateHostDialog has
    // not stored the handle yet. StartServing needs it for SetTimer.
    if (!g_app->m_dialog) g_app->m_dialog = dialog;
    return g_app->OnMessage(msg, wParam, lParam);
}

INT_PTR CVelkinApp::OnMessage(UINT msg, WPARAM wParam, LPARAM)
{
    switch (msg) {
    case WM_INITDIALOG:
        StartServing();
        return TRUE;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // The empty paint validates the window; without it WM_PAINT would keep coming.
        BeginPaint(m_dialog, &ps);
        EndPaint(m_dialog, &ps);
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) PostQuitMessage(0);
        return TRUE;
    case WM_SIZE:
        return TRUE;
    case WM_TIMER:
        if (wParam == kLivenessTimer) CheckLiveness();
        return FALSE;
    default:
        return FALSE;
    }
}

// The ready mutex is made only after the channel and the factory are in place, so a client that
// sees it can already call. On failure the quit message is posted while the dialog is still being
// created; the loop then starts and picks it up.
void CVelkinApp::StartServing()
{
    atl::CComPtr<COPFactory> factory(new COPFactory());
    if (!UtilOPCall::Init(VELKIN_CLIENT_ID) || !UtilOPCall::AddObjectFactory(factory)) {
        Log(L"the call channel's name is taken; ending");
        PostQuitMessage(0);
        return;
    }
    m_ready = CreateMutexW(nullptr, TRUE, VELKIN_HOST_READY_MUTEX);
    if (!m_ready || GetLastError() == ERROR_ALREADY_EXISTS) {
        if (m_ready) CloseHandle(m_ready);
        m_ready = nullptr;
        // Someone else holds the ready name: no client could tell this process is ready.
        Log(L"the ready mutex exists already; ending");
        PostQuitMessage(0);
        return;
    }
    SetTimer(m_dialog, kLivenessTimer, kLivenessIntervalMs, nullptr);
    m_livenessRuns = true;
    m_lastLiveness = GetTickCount();
}

// Any answer other than present counts as no client and ends the process, so nothing after the
// message loop in Run is executed.
void CVelkinApp::CheckLiveness()
{
    m_lastLiveness = GetTickCount();
    if (VelkinMutexExists(VELKIN_CLIENT_ALIVE_MUTEX) == kVelkinMutexPresent) return;
    KillTimer(m_dialog, kLivenessTimer);
    ExitProcess(0);  // at once: browsers, channels and objects go with the process
}

// Due after 2000 + 500 = 2500 ms without a check. The unsigned subtraction stays right when the
// tick count wraps round to zero.
void CVelkinApp::CheckLivenessWhenDue()
{
    // A little past the timer's own time, so that an idle loop leaves the check to the timer.
    if (m_livenessRuns && GetTickCount() - m_lastLiveness >= kLivenessIntervalMs + kLivenessIntervalMs / 4)
        CheckLiveness();
}

// Peeks instead of blocking in GetMessage, so that each handled message is followed by the overdue
// check and a test that the dialog still exists. A destroyed dialog posts the quit message, which
// a later pass turns into the exit code.
int CVelkinApp::MessageLoop()
{
    for (;;) {
        MSG msg;
        if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) return int(msg.wParam);
            if (!IsDialogMessageW(m_dialog, &msg)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
            CheckLivenessWhenDue();
            if (!IsWindow(m_dialog)) PostQuitMessage(0);
        } else {
            if (!IsWindow(m_dialog)) PostQuitMessage(0);
            WaitMessage();
        }
    }
}
