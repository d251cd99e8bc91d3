/*
 * Drives an update run to its end without showing anything: a message-only window supplies the
 * timers and the message loop, and event handlers write what happens to a log. DoModal creates
 * that window, subscribes to the workflows, posts WFM_START and pumps messages until
 * OnWorkFlowExit sets m_done. The query and strategy objects are subscribed later, when
 * OnHookEvent announces them. A handler whose event needs a reply calls Ask, which sets a timer;
 * the timer message leads to Answer, which calls back into the workflow or strategy.
 */
#include "ScriptedWizard.h"

#include "FileUtil.h"
#include "ModuleUpdateWorkFlow.h"
#include "NetworkSetupWorkFlow.h"
#include "NqUpdateApp.h"
#include "ProcessUtil.h"
#include "SelfUpdateWorkFlow.h"
#include "UpdateCenterWorkFlow.h"
#include "UpdateDataCenter.h"
#include "WorkFlowEngine.h"

namespace {

const wchar_t kWindowClass[] = L"SolvaneScriptedWizard";
const wchar_t kSection[] = L"Script";
const UINT WM_SCRIPT_ANSWER = WM_APP + 1;
const DWORD kAnswerDelayMs = 50;
const int kDefaultMode = 1;

// The long long parameter takes the int arguments and the unsigned long of OnInstallProgress
// without loss.
std::wstring Number(long long n) { return std::to_wstring(n); }

}  // namespace

// The exit code starts at -1, so DoModal returns -1 if the start fails or the loop ends before a
// workflow has reported its exit.
CScriptedWizard::CScriptedWizard() : m_window(nullptr), m_exitCode(-1), m_done(false)
{
    InitializeCriticalSection(&m_logLock);
    // File names are appended to this text directly, so it has to end with a backslash.
    m_folder = GetModuleFolder().GetString();
}

CScriptedWizard::~CScriptedWizard()
{
    // The window holds a raw pointer to this object, so it must not outlive it. DestroyWindow
    // works only on the thread that created the window, which is the one that ran DoModal.
    if (m_window)
        DestroyWindow(m_window);
    DeleteCriticalSection(&m_logLock);
}

// Gives null instead of throwing when there is no memory for the object. Nothing here keeps the
// pointer, so the caller has the only one.
IUpdateWizard* CScriptedWizard::Create() { return new (std::nothrow) CScriptedWizard; }

// Looks the value up at each call, so nothing is kept between questions. The fallback is returned
// when the name is absent, and a value is cut at 63 characters because the buffer also holds the
// terminator.
std::wstring CScriptedWizard::Script(const wchar_t* name, const wchar_t* fallback) const
{
    wchar_t value[64] = {};
    GetPrivateProfileStringW(kSection, name, fallback, value, 64, (m_folder + L"wizard.ini").c_str());
    return value;
}

// Opens and closes the file for each line, so earlier lines are already written if the process
// ends abruptly. OPEN_ALWAYS keeps an existing log, and a second run therefore adds to it. The
// lock keeps lines from different threads whole; if the file can't be opened, the line is dropped.
void CScriptedWizard::Log(const std::wstring& line)
{
    EnterCriticalSection(&m_logLock);
    HANDLE file = CreateFileW((m_folder + L"wizard.log").c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE)
    {
        const std::wstring text = line + L"\n";
        // The first call only measures and the second converts. The length is passed explicitly,
        // so no terminator is counted: "exit 0" with its line feed gives 7 bytes.
        const int bytes =
            WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), nullptr, 0, nullptr, nullptr);
        std::string buffer(size_t(bytes > 0 ? bytes : 0), '\0');
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), &buffer[0], bytes, nullptr, nullptr);
        DWORD written = 0;
        WriteFile(file, buffer.data(), DWORD(buffer.size()), &written, nullptr);
        CloseHandle(file);
    }
    LeaveCriticalSection(&m_logLock);
}

LRESULT CALLBACK CScriptedWizard::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CREATE)
    {
        // Keeps the object pointer that DoModal passed as the last argument of CreateWindowExW.
        // Some messages arrive before WM_CREATE, when nothing is stored yet, hence the null test
        // on self below.
        SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
        return 0;
    }
    auto* self = reinterpret_cast<CScriptedWizard*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self && message == WM_TIMER)
    {
        // The timer id is the question; one answer per question.
        KillTimer(hwnd, wParam);
        // Runs after KillTimer, because the answer may bring up the same question again and set
        // the same timer id; stopping the timer afterwards would lose that second question.
        self->Answer(wParam);
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

INT_PTR CScriptedWizard::DoModal()
{
    WNDCLASSW wc = {};
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kWindowClass;
    // The result is not tested, since registering fails when an earlier wizard in this process has
    // registered the class. A class that is really absent shows up as a failed CreateWindowExW.
    RegisterClassW(&wc);
    m_window = CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, this);
    if (!m_window)
        return -1;
    // Has to come before WFM_START is posted, or the first events would find no handler.
    Subscribe();
    CNqUpdateApp* app = GetUpdateApp();
    Log(L"start");
    // If nothing could be started, the loop below would wait for an exit that has no cause to
    // come, so it is not entered.
    if (!app || !PostWorkFlowMessage(app->GetUpdateCenterWorkFlow(), WFM_START, nullptr, 0))
    {
        Log(L"start failed");
        return m_exitCode;
    }
    MSG msg;
    // GetMessageW gives 0 for WM_QUIT and -1 for an error, and both end the loop. The null window
    // lets in messages for all windows of this thread, not just the wizard's own.
    while (!m_done && GetMessageW(&msg, nullptr, 0, 0) > 0)
    {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return m_exitCode;
}

void CScriptedWizard::RunWithError(LPCWSTR key) { Log(std::wstring(L"error ") + (key ? key : L"")); }

void CScriptedWizard::OnWorkFlowExit(int exitCode)
{
    Log(L"exit " + Number(exitCode));
    // Stored before m_done is set, because DoModal returns this value once it sees the flag.
    m_exitCode = exitCode;
    m_done = true;
    // GetMessageW blocks until something arrives, so a message without effect is posted to make
    // the loop test m_done again.
    if (m_window)
        PostMessageW(m_window, WM_NULL, 0, 0);
}

void CScriptedWizard::Subscribe()
{
    CNqUpdateApp* app = GetUpdateApp();
    if (!app)
        return;
    if (CUpdateCenterWorkFlow* center = app->GetUpdateCenter())
        center->HookEvtSetUIModePreset(this, &CScriptedWizard::OnUIMode);
    // The cast gives null when the workflow is absent or of another class; its events are then not
    // logged and the other workflows are still subscribed.
    if (auto* network = dynamic_cast<CNetworkSetupWorkFlow*>(app->GetNetworkSetupWorkFlow()))
    {
        network->HookEvtStartNetworkSetup(this, &CScriptedWizard::OnNetworkStart);
        network->HookEvtManualSetup(this, &CScriptedWizard::OnManualSetup);
    }
    if (auto* self = dynamic_cast<CSelfUpdateWorkFlow*>(app->GetSelfUpdateWorkFlow()))
    {
        self->HookEvtStartSelfUpdate(this, &CScriptedWizard::OnSelfStart);
        self->HookEvtGetLocalVersionFailed(this, &CScriptedWizard::OnSelfVersionFailed);
        self->HookEvtQueryNewVersionFailed(this, &CScriptedWizard::OnSelfQueryFailed);
        self->HookEvtConnectingServer(this, &CScriptedWizard::OnSelfConnecting);
        self->HookEvtDownloadStarted(this, &CScriptedWizard::OnSelfDownload);
        self->HookEvtPackageDamaged(this, &CScriptedWizard::OnSelfDamaged);
    }
    if (auto* module = dynamic_cast<CModuleUpdateWorkFlow*>(app->GetModuleUpdateWorkFlow()))
    {
        module->HookEvtSetUIModePreset(this, &CScriptedWizard::OnUIMode);
        module->HookEvtCollectModuleInfoFailed(this, &CScriptedWizard::OnModuleInfoFailed);
        // This event leads to OnHookEvent, which subscribes to the query and strategy objects.
        module->HookEvtHookEvent(this, &CScriptedWizard::OnHookEvent);
        module->HookEvtUnHandleError(this, &CScriptedWizard::OnModuleUnhandled);
    }
}

// Fetched anew for each answer, so no strategy pointer is held between a question and its reply.
// Gives null if the app, the module workflow or the strategy is absent.
CUpdateStrategyBase* CScriptedWizard::Strategy() const
{
    CNqUpdateApp* app = GetUpdateApp();
    auto* module = app ? dynamic_cast<CModuleUpdateWorkFlow*>(app->GetModuleUpdateWorkFlow()) : nullptr;
    return module ? module->GetStrategy() : nullptr;
}

void CScriptedWizard::OnHookEvent(int which)
{
    CNqUpdateApp* app = GetUpdateApp();
    auto* module = app ? dynamic_cast<CModuleUpdateWorkFlow*>(app->GetModuleUpdateWorkFlow()) : nullptr;
    if (!module)
        return;
    // Any value other than MODULEHOOK_QUERY is taken to announce the strategy.
    if (which == MODULEHOOK_QUERY)
    {
        if (CUpdateQueryBase* q = module->GetQueryLogic())
        {
            q->HookEvtStartQueryUpdate(this, &CScriptedWizard::OnQueryStart);
            q->HookEvtQueryConnectionEstablished(this, &CScriptedWizard::OnQueryConnected);
            q->HookEvtQueryUpdateFailed(this, &CScriptedWizard::OnQueryFailed);
            q->HookEvtQueryNoUpdateAvailable(this, &CScriptedWizard::OnQueryNoUpdate);
        }
        return;
    }
    CUpdateStrategyBase* s = module->GetStrategy();
    if (!s)
        return;
    // Logs -1 in place of the strategy number when there is no data center.
    Log(L"strategy " + Number(app->GetDataCenter() ? app->GetDataCenter()->GetServerUpdateStrategy() : -1));
    s->HookEvtSelectStart(this, &CScriptedWizard::OnSelectStart);
    s->HookEvtSelectModeSelect(this, &CScriptedWizard::OnModeSelect);
    s->HookEvtSelectUpdateListReady(this, &CScriptedWizard::OnListReady);
    s->HookEvtDownloadStart(this, &CScriptedWizard::OnDownloadStart);
    s->HookEvtDownloadProgress(this, &CScriptedWizard::OnDownloadProgress);
    s->HookEvtDownloadFailed(this, &CScriptedWizard::OnDownloadFailed);
    s->HookEvtDownloadFinish(this, &CScriptedWizard::OnDownloadFinish);
    s->HookEvtInstallStart(this, &CScriptedWizard::OnInstallStart);
    s->HookEvtInstallPromptEura(this, &CScriptedWizard::OnEula);
    s->HookEvtInstallProgress(this, &CScriptedWizard::OnInstallProgress);
    s->HookEvtInstallShutApp(this, &CScriptedWizard::OnShutApp);
    s->HookEvtInstallFailed(this, &CScriptedWizard::OnInstallFailed);
    s->HookEvtInstallFinish(this, &CScriptedWizard::OnInstallFinish);
    s->HookEvtUnHandleError(this, &CScriptedWizard::OnUnhandled);
}

// Returns at once, and the reply follows from the message loop. Asking the same question again
// before its timer fires restarts that timer, so one answer results. SetTimer needs a window of
// the calling thread, so events that ask must arrive on the thread that runs DoModal.
void CScriptedWizard::Ask(Question question, const std::wstring& detail)
{
    // The timer message carries only the question's number, so the path is kept here for Answer.
    if (question == ANSWER_SHUTAPP)
        m_shutPath = detail;
    SetTimer(m_window, UINT_PTR(question), kAnswerDelayMs, nullptr);
}

void CScriptedWizard::Answer(WPARAM question)
{
    // Handled before the strategy is looked up, because network setup needs none and the lookup
    // would end the method early.
    if (question == ANSWER_NETWORK)
    {
        CNqUpdateApp* app = GetUpdateApp();
        if (auto* network = app ? dynamic_cast<CNetworkSetupWorkFlow*>(app->GetNetworkSetupWorkFlow()) : nullptr)
        {
            // Logged before the call, as in the other answers, so that events the call sets off
            // appear after the answer in the log.
            Log(L"answer network settings kept");
            network->FinishSetup(FALSE);
        }
        return;
    }
    CUpdateStrategyBase* s = Strategy();
    if (!s)
        return;
    switch (question)
    {
    case ANSWER_MODE:
    {
        // Text that is not a number becomes 0, and a number is passed on without a range check:
        // "Mode=2" gives 2, "Mode=x" gives 0, no entry gives 1.
        const int mode = _wtoi(Script(L"Mode", std::to_wstring(kDefaultMode).c_str()).c_str());
        Log(L"answer mode " + Number(mode));
        s->OnModeSelected(TRUE, mode);
        break;
    }
    case ANSWER_LIST:
    {
        // The comparison is exact and case-sensitive. "later" sets the second argument of
        // OnPackagesChosen, and any other text but "accept" declines.
        const std::wstring how = Script(L"List", L"accept");
        Log(L"answer list " + how);
        if (how == L"accept")
        {
            CStringList chosen;
            // The list goes back just as the strategy filled it, which chooses every package in
            // it. It lives on this stack frame, so the pointer is good only during the call.
            s->GetPackageList(chosen);
            s->OnPackagesChosen(TRUE, FALSE, &chosen);
        }
        else
            s->OnPackagesChosen(FALSE, how == L"later", nullptr);
        break;
    }
    case ANSWER_EULA:
    {
        // Any text other than exactly "accept" declines, "Accept" included.
        const bool accept = Script(L"Eula", L"accept") == L"accept";
        Log(accept ? L"answer eula accept" : L"answer eula decline");
        s->OnEulaAnswer(accept ? TRUE : FALSE);
        break;
    }
    case ANSWER_SHUTAPP:
    {
        if (Script(L"ShutApp", L"close") != L"close")
        {
            Log(L"answer shut app refuse");
            // TRUE refuses to close the application; FALSE below lets the installation go on.
            s->OnShutAppAnswer(TRUE);
            break;
        }
        CProcessUtil processes;
        if (!m_shutPath.empty() && processes.IsProcessRunning(m_shutPath.c_str(), FALSE))
        {
            processes.KillProcess(m_shutPath.c_str());
            // Set only when a running copy was found here, so an application that was not running
            // is not marked for a restart.
            g_bClientShutForInstall = TRUE;
            Log(L"answer shut app closed " + m_shutPath);
        }
        else
            Log(L"answer shut app not running");
        s->OnShutAppAnswer(FALSE);
        break;
    }
    default:
        break;
    }
}

void CScriptedWizard::OnUIMode(enumUIModePreset mode) { Log(L"ui mode " + Number(int(mode))); }
void CScriptedWizard::OnNetworkStart() { Log(L"network setup"); }
void CScriptedWizard::OnManualSetup(int show)
{
    Log(L"network manual setup " + Number(show));
    // Only a non-zero value asks for an answer; 0 is logged and nothing more.
    if (show)
        Ask(ANSWER_NETWORK);
}
void CScriptedWizard::OnSelfStart() { Log(L"self update"); }
void CScriptedWizard::OnSelfVersionFailed() { Log(L"self version failed"); }
void CScriptedWizard::OnSelfQueryFailed() { Log(L"self query failed"); }
void CScriptedWizard::OnSelfConnecting() { Log(L"self query"); }
void CScriptedWizard::OnSelfDownload() { Log(L"self download"); }
void CScriptedWizard::OnSelfDamaged() { Log(L"self package damaged"); }
void CScriptedWizard::OnModuleInfoFailed() { Log(L"module info failed"); }
void CScriptedWizard::OnModuleUnhandled() { Log(L"module unhandled"); }
void CScriptedWizard::OnQueryStart() { Log(L"module query"); }
void CScriptedWizard::OnQueryConnected() { Log(L"module query answered"); }
void CScriptedWizard::OnQueryFailed() { Log(L"module query failed"); }
void CScriptedWizard::OnQueryNoUpdate() { Log(L"no update"); }

void CScriptedWizard::OnSelectStart() { Log(L"select"); }
void CScriptedWizard::OnModeSelect(int autoCount, int versionCount, int otherCount)
{
    Log(L"mode " + Number(autoCount) + L" " + Number(versionCount) + L" " + Number(otherCount));
    Ask(ANSWER_MODE);
}
void CScriptedWizard::OnListReady(int kind, int)
{
    Log(L"list " + Number(kind));
    Ask(ANSWER_LIST);
}
void CScriptedWizard::OnDownloadStart() { Log(L"download"); }
// With phase 1, a fraction of 0.4 writes nothing and 1.0 writes "downloading 0 1 100" for package
// 0. Other phases are logged at any fraction, with the percentage cut down: 0.999 gives 99.
void CScriptedWizard::OnDownloadProgress(int index, int phase, double fraction, unsigned long)
{
    // Start and end of each package only: the transfer's own progress lines vary from run to run.
    if (phase != 1 || fraction >= 1.0)
        Log(L"downloading " + Number(index) + L" " + Number(phase) + L" " + Number(static_cast<long long>(fraction * 100)));
}
void CScriptedWizard::OnDownloadFailed(const wchar_t* key) { Log(std::wstring(L"download failed ") + (key ? key : L"")); }
void CScriptedWizard::OnDownloadFinish() { Log(L"downloaded"); }
void CScriptedWizard::OnInstallStart() { Log(L"install"); }
void CScriptedWizard::OnEula()
{
    Log(L"eula");
    Ask(ANSWER_EULA);
}
void CScriptedWizard::OnInstallProgress(int, int phase, unsigned long value)
{
    Log(L"installing " + Number(phase) + L" " + Number(value));
}
// The path goes to Ask as well as to the log, because Answer needs it to find and end the process.
void CScriptedWizard::OnShutApp(CString name, CString path)
{
    Log(L"shut app " + std::wstring(name.GetString()) + L" " + path.GetString());
    Ask(ANSWER_SHUTAPP, path.GetString());
}
void CScriptedWizard::OnInstallFailed(const wchar_t* key) { Log(std::wstring(L"install failed ") + (key ? key : L"")); }
void CScriptedWizard::OnInstallFinish() { Log(L"installed"); }
void CScriptedWizard::OnUnhandled() { Log(L"unhandled"); }
