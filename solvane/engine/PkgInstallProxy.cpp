#include "PkgInstallProxy.h"

#include <memory>
#include <new>

#include "EngineLog.h"

namespace {

const wchar_t kModule[] = L"AutoUpdate";
#define PROXYLOG(...) LogWrite(L"PkgInstallProxy.cpp", __LINE__, L"CPkgInstallProxy", 3, kModule, __VA_ARGS__)

const LRESULT kHandled = 1;

// The one instance of the process, made on first use; it goes at process end.
std::unique_ptr<CPkgInstallProxy>& Instance()
{
    static std::unique_ptr<CPkgInstallProxy> instance;
    return instance;
}

}  // namespace

CPkgInstallProxy::CPkgInstallProxy()
    : m_silenceMs(kDefaultSilenceMs),
      m_callback(nullptr),
      m_watchTimer(0),
      m_watching(FALSE),
      m_lastActivity(0),
      m_firstReportPending(FALSE),
      m_installerWindow(nullptr),
      m_channelRunning(FALSE),
      m_ticks(GetTickCount),
      m_generation(0)
{
}

CPkgInstallProxy::~CPkgInstallProxy()
{
    if (m_hWnd)
        DestroyWindow();
}

BOOL CPkgInstallProxy::CreateProxyWindow()
{
    return CreateEx(WS_EX_TOOLWINDOW, AfxRegisterWndClass(0), L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr);
}

CPkgInstallProxy* CPkgInstallProxy::GetInstance()
{
    std::unique_ptr<CPkgInstallProxy>& instance = Instance();
    if (!instance)
    {
        std::unique_ptr<CPkgInstallProxy> proxy(new (std::nothrow) CPkgInstallProxy);
        if (!proxy || !proxy->CreateProxyWindow())
            return nullptr;
        instance = std::move(proxy);
    }
    return instance.get();
}

CPkgInstallProxy* CPkgInstallProxy::PeekInstance() { return Instance().get(); }

void CPkgInstallProxy::ClearCallback(CPkgInstallCallback* callback)
{
    if (m_callback == callback)
        m_callback = nullptr;
}

void CPkgInstallProxy::AllowSenderProcess(DWORD processId)
{
    if (!processId)
        return;
    for (INT_PTR i = 0; i < m_senders.GetSize(); ++i)
        if (m_senders[i] == processId)
            return;
    m_senders.Add(processId);
}

BOOL CPkgInstallProxy::IsAllowedSender(HWND sender) const
{
    if (!sender || !::IsWindow(sender))
        return FALSE;
    DWORD processId = 0;
    GetWindowThreadProcessId(sender, &processId);
    for (INT_PTR i = 0; i < m_senders.GetSize(); ++i)
        if (m_senders[i] == processId)
            return TRUE;
    return FALSE;
}

void CPkgInstallProxy::StartWatch(const CString& programPath)
{
    StopWatch();
    if (programPath.IsEmpty())
        return;
    m_firstReportPending = TRUE;
    m_watchedProgram = programPath;
    m_watchTimer = ::SetTimer(m_hWnd, kWatchTimer, m_silenceMs, nullptr);
    m_lastActivity = m_ticks();
    m_watching = TRUE;
}

void CPkgInstallProxy::StopWatch()
{
    if (!m_watching)
        return;
    m_watching = FALSE;
    ::KillTimer(m_hWnd, kWatchTimer);
    m_watchTimer = 0;
    if (!m_watchedProgram.IsEmpty() && m_processes.IsProcessRunning(m_watchedProgram, FALSE))
        m_processes.KillProcess(m_watchedProgram);
}

void CPkgInstallProxy::StopInstallerChannel()
{
    if (m_channelRunning)
        ::KillTimer(m_hWnd, kChannelTimer);
    m_channelRunning = FALSE;
    m_installerWindow = nullptr;
}

void CPkgInstallProxy::SendKeepAlive()
{
    DWORD zero = 0;
    COPYDATASTRUCT copy = {PLUGIN_KEEPALIVE_COPYDATA, sizeof(zero), &zero};
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(m_installerWindow, WM_COPYDATA, reinterpret_cast<WPARAM>(m_hWnd),
                        reinterpret_cast<LPARAM>(&copy), SMTO_ABORTIFHUNG, kSendTimeoutMs, &answer);
}

LRESULT CPkgInstallProxy::OnCopyData(HWND sender, const COPYDATASTRUCT* copy)
{
    if (!copy)
        return 0;
    // Reports are outside input: only the programs this run started may send them.
    if (!IsAllowedSender(sender))
    {
        PROXYLOG(L"report %lu from a window of another process ignored", DWORD(copy->dwData));
        return 0;
    }
    LPARAM value = 0;
    if (LOWORD(copy->dwData) == PLUGIN_CHANNEL)
    {
        if (!copy->lpData || copy->cbData < sizeof(DWORD))
        {
            PROXYLOG(L"installer report %lu without a 32-bit value ignored", DWORD(copy->dwData));
            return 0;
        }
        value = LPARAM(*static_cast<const DWORD*>(copy->lpData));
    }
    else
    {
        switch (copy->dwData)
        {
        case SETUPREPORT_PROGRESS:
            if (copy->lpData && copy->cbData < sizeof(DWORD))
            {
                PROXYLOG(L"setup progress without a 32-bit value ignored");
                return 0;
            }
            value = copy->lpData ? LPARAM(*static_cast<const DWORD*>(copy->lpData)) : 0;
            break;
        case SETUPREPORT_DONE:
        case SETUPREPORT_ERRORS:
        case SETUPREPORT_ALIVE:
            break;
        default:
            return Default();
        }
    }
    m_lastActivity = m_ticks();
    ::PostMessageW(m_hWnd, WM_INSTALLER_REPORT, WPARAM(copy->dwData), value);
    return kHandled;
}

LRESULT CPkgInstallProxy::OnInstallerMessage(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == PLUGIN_CHANNEL)
    {
        if (!m_callback)
            return kHandled;
        switch (HIWORD(wParam))
        {
        case PLUGINREPORT_PROGRESS: m_callback->OnInstallProgress(unsigned(lParam)); break;
        case PLUGINREPORT_DONE: m_callback->OnInstallResult(INSTALLRESULT_OK); break;
        case PLUGINREPORT_ERRORS: m_callback->OnInstallResult(INSTALLRESULT_ERRORS); break;
        case PLUGINREPORT_OTHER: m_callback->OnInstallResult(INSTALLRESULT_PLUGIN_OTHER); break;
        case PLUGINREPORT_WINDOW:
        {
            HWND window = reinterpret_cast<HWND>(lParam);
            m_installerWindow = window;
            SendKeepAlive();
            m_channelRunning = ::SetTimer(m_hWnd, kChannelTimer, kChannelPeriodMs, nullptr) != 0;
            m_callback->OnInstallerWindow(window);
            break;
        }
        case PLUGINREPORT_BEGIN: m_callback->OnInstallBegin(); break;
        default: break;
        }
        return kHandled;
    }
    if (!m_watching || !m_callback)
        return kHandled;
    switch (wParam)
    {
    case SETUPREPORT_PROGRESS:
        if (m_firstReportPending)
        {
            m_firstReportPending = FALSE;
            m_callback->OnInstallBegin();
        }
        else
            m_callback->OnInstallProgress(unsigned(DWORD(lParam) * 100 / kSetupProgressScale));
        break;
    case SETUPREPORT_DONE:
        StopWatch();
        m_callback->OnInstallResult(INSTALLRESULT_OK);
        break;
    case SETUPREPORT_ERRORS:
        StopWatch();
        m_callback->OnInstallResult(INSTALLRESULT_ERRORS);
        break;
    default:
        break;
    }
    return kHandled;
}

void CPkgInstallProxy::OnTimer(UINT_PTR id)
{
    if (id == kWatchTimer)
    {
        if (!m_watching)
        {
            ::KillTimer(m_hWnd, kWatchTimer);
            m_watchTimer = 0;
            return;
        }
        if (m_ticks() - m_lastActivity > m_silenceMs)
        {
            ::KillTimer(m_hWnd, kWatchTimer);
            m_watchTimer = 0;
            PROXYLOG(L"setup program silent for %lu ms: ended", m_silenceMs);
            if (m_callback)
            {
                if (!m_watchedProgram.IsEmpty())
                    m_processes.KillProcess(m_watchedProgram);
                m_callback->OnInstallResult(INSTALLRESULT_SILENT);
            }
        }
    }
    else if (id == kChannelTimer)
    {
        // The channel lives as long as the installer's window, and ends with the installation.
        if (!m_installerWindow || !::IsWindow(m_installerWindow))
            StopInstallerChannel();
        else
            SendKeepAlive();
    }
}

BOOL CPkgInstallProxy::PostTransferEnd(CPkgInstallCallback* from, int source, int code)
{
    if (!from || from != m_callback)
        return FALSE;
    // The generation is in the high bits of wParam, the source in the low byte.
    const WPARAM wParam = (WPARAM(m_generation) << 8) | (WPARAM(source) & 0xFF);
    return ::PostMessageW(m_hWnd, WM_TRANSFER_ENDED, wParam, LPARAM(code));
}

LRESULT CPkgInstallProxy::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_TIMER:
        OnTimer(wParam);
        return 0;
    case WM_INSTALLER_REPORT:
        return OnInstallerMessage(wParam, lParam);
    case WM_TRANSFER_ENDED:
        if (m_callback && LONG(wParam >> 8) == (m_generation & 0xFFFFFF))
            m_callback->OnTransferEnded(int(wParam & 0xFF), int(lParam));
        return 0;
    case WM_COPYDATA:
        return OnCopyData(reinterpret_cast<HWND>(wParam), reinterpret_cast<const COPYDATASTRUCT*>(lParam));
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}
