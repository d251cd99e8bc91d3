/*
 * Runs one complete update inside InitInstance, without a main message loop. CreateComponents
 * builds the flows, wizard and centre from the factory and links them; RunUpdate then parses the
 * command line, maps the update folders, takes the instance lock, clears up after an earlier run
 * and shows the wizard modally. The wizard's result decides whether the client is started, this
 * program is relaunched or nothing follows. Failures before the wizard are kept in m_exitCode,
 * which ExitInstance returns.
 */
#include "NqUpdateApp.h"

#include "EngineLog.h"
#include "FileUtil.h"
#include "ProcessUtil.h"
#include "UpdateDataCenter.h"

#include "lorrel/JvHttpDownload.h"
#include "lorrel/JvNetwork.h"
#include "mirrane/JvFileSystem.h"
#include "mirrane/JvStringBundle.h"

#include <objbase.h>

// Set in RunUpdate; RestartClient uses it to choose the registry key and program name.
CString g_strClientProduct;
// While TRUE, RestartClient keeps the restart choice held by the data centre after the wizard too,
// in place of working it out from strategy and start mode.
BOOL g_bClientShutForInstall = FALSE;

namespace {

CNqUpdateApp* g_updateApp = nullptr;

const wchar_t kModule[] = L"Autoupdate";

#define APPLOG(...) LogWrite(JV_LOG_HERE, 3, kModule, __VA_ARGS__)

void DeleteIfReadable(const CString& path)
{
    if (IsFileReadable(path))
        DeleteFileW(path.GetString());
}

}  // namespace

CNqUpdateApp* GetUpdateApp() { return g_updateApp; }

void CVodidodovWinApp::ParseCommandLine(CCommandLineInfo& info)
{
    WalkCommandLine(AfxGetArgc(), AfxGetArgv(), info);
}

CNqUpdateApp::CNqUpdateApp()
    : m_wizard(nullptr), m_selfUpdate(nullptr), m_moduleUpdate(nullptr), m_center(nullptr), m_network(nullptr),
      m_dataCenter(nullptr), m_factory(), m_exitCode(UPDATEAPP_EXIT_OK), m_rootsMapped(FALSE),
      m_comInitialized(FALSE)
{
    // The first application object registers itself; the destructor clears the pointer only if it
    // is its own.
    if (!g_updateApp)
        g_updateApp = this;
}

CNqUpdateApp::~CNqUpdateApp()
{
    // Usually a second call, as ExitInstance has made the first; the nulled pointers make it do
    // nothing. The components go before the data centre because the centre flow was given a
    // pointer to it.
    DestroyComponents();
    if (m_rootsMapped)
    {
        FS::RemoveFileSystem(L"RootUpdate:");
        FS::RemoveFileSystem(L"RootUpdateDr:");
    }
    delete m_dataCenter;
    m_dataCenter = nullptr;
    if (m_comInitialized)
        CoUninitialize();
    if (g_updateApp == this)
        g_updateApp = nullptr;
}

BOOL CNqUpdateApp::InitInstance()
{
    AfxEnableControlContainer();
    // CoInitialize also succeeds with S_FALSE when COM is already up on this thread, and that too
    // must be paired with CoUninitialize.
    m_comInitialized = SUCCEEDED(CoInitialize(nullptr));
    Util::Network::InitNetwork();
    if (CreateComponents())
        RunUpdate();
    else
    {
        APPLOG(L"update run not started: a component of the run is missing from this build");
        m_exitCode = UPDATEAPP_EXIT_NO_COMPONENTS;
    }
    // FALSE makes MFC skip the message loop and go straight to ExitInstance; the run is already
    // over here.
    return FALSE;
}

void CNqUpdateApp::DestroyComponents()
{
    delete m_wizard;
    m_wizard = nullptr;
    delete m_network;
    m_network = nullptr;
    delete m_selfUpdate;
    m_selfUpdate = nullptr;
    delete m_moduleUpdate;
    m_moduleUpdate = nullptr;
    // The centre goes last, since the three flows have it as their parent.
    delete m_center;
    m_center = nullptr;
}

int CNqUpdateApp::ExitInstance()
{
    DestroyComponents();
    const int base = CVodidodovWinApp::ExitInstance();
    // A code set by the run wins over the one from the base class.
    return m_exitCode != UPDATEAPP_EXIT_OK ? m_exitCode : base;
}

BOOL CNqUpdateApp::CreateComponents()
{
    if (!m_dataCenter)
        m_dataCenter = new (std::nothrow) CUpdateDataCenter;
    if (!m_dataCenter || !m_dataCenter->GetSettings())
        return FALSE;
    m_dataCenter->SetLanguageId(2052);

    if (m_factory.pfnCreateSelfUpdate)
        m_selfUpdate = m_factory.pfnCreateSelfUpdate();
    if (m_factory.pfnCreateModuleUpdate)
        m_moduleUpdate = m_factory.pfnCreateModuleUpdate();
    if (m_factory.pfnCreateNetworkSetup)
        m_network = m_factory.pfnCreateNetworkSetup();
    if (m_factory.pfnCreateWizard)
        m_wizard = m_factory.pfnCreateWizard();
    // Built even when a factory call is absent or returned null, so that the check below can log
    // all five results at once. What was created is freed later by DestroyComponents.
    m_center = new (std::nothrow) CUpdateCenterWorkFlow(m_dataCenter, m_wizard, m_network, m_selfUpdate, m_moduleUpdate);
    if (!m_selfUpdate || !m_moduleUpdate || !m_network || !m_wizard || !m_center)
    {
        APPLOG(L"missing components: network %d self %d module %d wizard %d centre %d", m_network != nullptr,
               m_selfUpdate != nullptr, m_moduleUpdate != nullptr, m_wizard != nullptr, m_center != nullptr);
        return FALSE;
    }

    // The sections must be in place before RunUpdate parses; an argument of an unlisted section
    // would find no taker.
    m_parser.AddSection(m_center);
    m_parser.AddSection(m_moduleUpdate);
    m_parser.AddSection(m_selfUpdate);
    m_parser.AddSection(m_network);
    m_parser.AddSection(&m_lock);

    m_network->SetParentFlow(m_center);
    m_selfUpdate->SetParentFlow(m_center);
    m_moduleUpdate->SetParentFlow(m_center);

    CWorkFlowEngine* engine = CWorkFlowEngine::GetInstance();
    if (!engine)
        return FALSE;
    CRuntimeClass* driver = RUNTIME_CLASS(CWorkFlowCommonDriver);
    return engine->RegisterWorkFlow(driver, m_center) && engine->RegisterWorkFlow(driver, m_network) &&
           engine->RegisterWorkFlow(driver, m_selfUpdate) && engine->RegisterWorkFlow(driver, m_moduleUpdate);
}

BOOL CNqUpdateApp::SetLockName()
{
    // Named after the self update's target rather than the running file, so copies with the same
    // target exclude each other wherever they were started from.
    const CString path = m_selfUpdate ? m_selfUpdate->GetTargetPath() : GetModulePath();
    return m_lock.SetName(path);
}

void CNqUpdateApp::RunUpdate()
{
    if (!m_parser.Parse(*this) || m_parser.GetParamCount() == 0)
    {
        APPLOG(L"command line incomplete or empty; nothing to do");
        m_exitCode = UPDATEAPP_EXIT_BAD_COMMAND_LINE;
        return;
    }

    const CString root = GetUpdateRootDirectory();
    FS::AddFileSystem(FILESYSTEM_NATIVE, root.GetString(), L"RootUpdate:", 0, 0, 1);
    const CString report = GetReportDirectory();
    FS::AddFileSystem(FILESYSTEM_NATIVE, report.GetString(), L"RootUpdateDr:", 0, 0, 1);
    // Tells the destructor to remove both mappings; the early return above leaves it FALSE.
    m_rootsMapped = TRUE;
    CreateDirectoriesForPath(report);

    // Uses the "RootUpdate:" name, so the mapping has to exist by now.
    CJvHttpDownload::InitDownloadTempDirectory(L"RootUpdate:");

    JvI18N::SetUserLCID(m_dataCenter->GetLanguageId());
    const CString config = GetClientFolder() + L"AuI18N\\config.xml";
    JvI18N::SetConfigFile(L"platform", config.GetString());

    g_strClientProduct = DetectProductName();

    if (!SetLockName())
    {
        APPLOG(L"no program path to name the instance lock");
        return;
    }

    const int startMode = m_dataCenter->GetStartMode();
    if (!m_lock.Lock())
    {
        m_exitCode = UPDATEAPP_EXIT_LOCKED;
        if (startMode == kStartModeManual || startMode == kStartModeVersion)
        {
            CProcessUtil processes;
            const int count = processes.CountProcesses(GetModulePath().GetString());
            // A count of 3 or more, or a negative one, ends without a message, so repeated starts
            // do not each open an error window. The exit code is set either way.
            if (count >= 0 && count <= 2 && m_wizard)
                m_wizard->RunWithError(L"IDS_ERR_MULTI_INSTANCE");
        }
        APPLOG(L"another copy holds the instance lock");
        return;
    }

    if (CheckPendingRestart())
    {
        RestartClient(FALSE);
        m_lock.Unlock();
        return;
    }

    const CString target = m_selfUpdate->GetTargetPath();
    // 228 characters still pass, 229 do not. Manual and version starts show an error; a restart
    // run discards the pending state and starts the client if flag 1 was 2; other modes just end.
    if (target.GetLength() > 228)
    {
        if (startMode == kStartModeManual || startMode == kStartModeVersion)
            m_wizard->RunWithError(L"IDS_ERR_DEEP_PATH");
        else if (startMode == kStartModeRestart)
        {
            // Read before the reset below, which would lose the 2.
            if (m_dataCenter->GetStatFlag1() == 2)
                m_dataCenter->SetExitStartUpdateModule(TRUE, -1);
            m_dataCenter->SetStatFlag1(0);
            DeleteIfReadable(m_dataCenter->GetSysInfoDbPath());
            DeleteIfReadable(m_dataCenter->GetUpdateTaskDbPath());
            RestartClient(FALSE);
        }
        m_lock.Unlock();
        return;
    }

    LoadStateReport();
    m_pMainWnd = m_wizard->GetWindow();
    const INT_PTR result = m_wizard->DoModal();
    // Result 0 works out anew whether the client is started, 2 and 3 follow the choice stored in
    // the data centre, and other values start nothing.
    switch (result)
    {
    case 0:
        RestartClient(TRUE);
        break;
    case 1:
        RelaunchSelf();
        break;
    case 2:
    case 3:
        RestartClient(FALSE);
        break;
    default:
        break;
    }
    FinishStateReport();
    // After InitInstance returns FALSE, MFC destroys the window m_pMainWnd still points to; the
    // wizard's window must not be reached that way.
    m_pMainWnd = nullptr;
    // After a hand-over the mutexes belong to the new copy: the release then fails without effect
    // and only the handles are closed.
    m_lock.Unlock();
}

// TRUE tells RunUpdate to start the client, if so chosen, and end; FALSE lets the update go on.
// TRUE comes only in a restart run, with flag 4 set or flag 1 outside 0 to 2.
BOOL CNqUpdateApp::CheckPendingRestart()
{
    const int flag1 = m_dataCenter->GetStatFlag1();
    const int startMode = m_dataCenter->GetStartMode();
    if (m_dataCenter->GetStatFlag4())
    {
        m_dataCenter->SetStatFlag1(0);
        DeleteIfReadable(m_dataCenter->GetSysInfoDbPath());
        DeleteIfReadable(m_dataCenter->GetUpdateTaskDbPath());
        m_dataCenter->SetStatFlag4(FALSE);
        if (startMode != kStartModeRestart)
            return FALSE;
        // The -1 matches no case in RestartClient, so the client starts without a /U switch.
        if (flag1 == 2)
            m_dataCenter->SetExitStartUpdateModule(TRUE, -1);
        return TRUE;
    }
    if (flag1 == 0)
        return FALSE;
    if (flag1 == 1 || flag1 == 2)
    {
        // A restart run keeps flag 1 and the task file, so the interrupted update can be taken up
        // again; any other start mode drops both and begins afresh.
        if (startMode != kStartModeRestart)
        {
            m_dataCenter->SetStatFlag1(0);
            DeleteIfReadable(m_dataCenter->GetUpdateTaskDbPath());
        }
        return FALSE;
    }
    m_dataCenter->SetStatFlag1(0);
    DeleteIfReadable(m_dataCenter->GetUpdateTaskDbPath());
    return startMode == kStartModeRestart;
}

void CNqUpdateApp::RestartClient(BOOL afterWizard)
{
    BOOL restart = FALSE;
    int parameter = 0;
    m_dataCenter->GetExitStartUpdateModule(restart, parameter);
    if (afterWizard)
    {
        const int strategy = m_dataCenter->GetServerUpdateStrategy();
        const int startMode = m_dataCenter->GetStartMode();
        APPLOG(L"strategy:%d----startmode:%d", strategy, startMode);
        // Strategy 3 in a restart run starts the client; the same strategy in a manual run does
        // not.
        if (!g_bClientShutForInstall)
            restart = (strategy == 3 || strategy == 5) && startMode == kStartModeRestart;
    }
    if (!restart)
    {
        APPLOG(L"bStartFlag为伪");
        return;
    }
    APPLOG(L"bStartFlag为真");

    CString client;
    const tagMAINMODULEINFO& main = m_dataCenter->GetMainModuleInfo();
    if (!main.strExePath.IsEmpty() && IsFileReadable(main.strExePath))
        client = main.strExePath;
    else
    {
        APPLOG(L"重启被更新模块开始");
        const bool gz = g_strClientProduct == L"Gz";
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, gz ? L"SOFTWARE\\Oskarn\\Ze2008" : L"SOFTWARE\\Oskarn\\Di2009", 0,
                          KEY_QUERY_VALUE, &key) == ERROR_SUCCESS)
        {
            wchar_t data[261] = {};
            // 520 bytes are 260 characters, one fewer than the zeroed buffer holds, so a registry
            // value stored without a terminator still ends in a zero. A longer value makes the
            // query fail and client stays empty.
            DWORD size = 520;
            DWORD type = 0;
            if (RegQueryValueExW(key, L"Install", nullptr, &type, reinterpret_cast<BYTE*>(data), &size) ==
                    ERROR_SUCCESS &&
                (type == REG_SZ || type == REG_EXPAND_SZ))
            {
                data[260] = 0;
                client = data;
                client += gz ? L"\\Bin\\Gz.exe" : L"\\Bin\\Nq.exe";
            }
            RegCloseKey(key);
        }
        else
            APPLOG(L"找不到注册表下的install目录");
    }
    if (client.IsEmpty())
        return;
    CString commandLine = QuoteArgument(client);
    APPLOG(L"升级后执行Nq目录::%ls", commandLine.GetString());
    // Parameter 0 gives /U1 and 2 gives /U3.
    switch (parameter)
    {
    case 0: commandLine += L" /U1 "; break;
    case 1: commandLine += L" /U2 "; break;
    case 2: commandLine += L" /U3 "; break;
    default: break;
    }
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        APPLOG(L"执行nq命令行%ls", commandLine.GetString());
        // RunCommandLine gets a writable copy, so commandLine stays intact for the next attempt
        // and for m_lastStarted.
        CString buffer = commandLine;
        if (RunCommandLine(buffer.GetBuffer(), SW_SHOW) > 31)
        {
            m_lastStarted = commandLine;
            return;
        }
        Sleep(1000);
    }
    APPLOG(L"重启被更新模块失败。\n");
}

void CNqUpdateApp::RelaunchSelf()
{
    // A downloaded program is checked again right before it is started.
    if (m_selfUpdate && !m_selfUpdate->VerifyRelaunchProgram())
    {
        APPLOG(L"relaunch refused: the new program no longer passes its checks");
        return;
    }
    CString commandLine;
    if (m_selfUpdate)
        m_selfUpdate->BuildRelaunchCommandLine(commandLine);
    const int startMode = m_dataCenter->GetStartMode();
    if (startMode == kStartModeAutomatic || startMode == kStartModeRestart)
        commandLine += L" /hideui ";
    if (m_center)
        m_center->AppendSwitches(commandLine);
    if (m_moduleUpdate)
        m_moduleUpdate->AppendSwitches(commandLine);
    // Without this key the new copy would find the main mutex taken and give up.
    m_lock.AppendKey(commandLine);
    CString buffer = commandLine;
    if (RunCommandLine(buffer.GetBuffer(), SW_SHOW) >= 32)
    {
        m_lastStarted = commandLine;
        // Runs after the start because the new copy has to be there to take each mutex; this copy
        // waits up to about ten seconds for each.
        m_lock.HandOverAll();
    }
    else
        APPLOG(L"relaunch failed: %ls", commandLine.GetString());
}

void CNqUpdateApp::LoadStateReport()
{
    CAUStateReport& report = m_dataCenter->GetStateReport();
    report.LoadState();
    // A finished report belongs to a completed run, so counting begins anew; an unfinished one is
    // continued.
    if (report.GetFinishFlag())
        report.ResetState();
}

void CNqUpdateApp::FinishStateReport()
{
    CAUStateReport& report = m_dataCenter->GetStateReport();
    // Saved first, so an unfinished state is there for the next run; a finished one becomes a
    // report packet and its state is deleted.
    report.SaveState();
    if (report.GetFinishFlag())
    {
        report.WriteReportPacket();
        report.DeleteState();
    }
}
