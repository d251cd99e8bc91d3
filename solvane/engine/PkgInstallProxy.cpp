/*
 * Takes the reports that a setup program and a plug-in installer send by WM_COPYDATA to a hidden
 * window, and passes them to one callback. OnCopyData checks sender and order and queues the
 * report; a posted message then lets DeliverReports hand it on from the message loop. Ends of
 * transfers go a similar way through a queue under a lock. One timer watches for a silent setup
 * program, another keeps the installer channel going. AllowSenderProcess must name a channel's
 * process before its reports are taken, and setup reports count only after StartWatch.
 */
#include "PkgInstallProxy.h"

#include <memory>
#include <new>

#include "EngineLog.h"

namespace {

const wchar_t kModule[] = L"AutoUpdate";
#define PROXYLOG(...) LogWrite(L"PkgInstallProxy.cpp", __LINE__, L"CPkgInstallProxy", 3, kModule, __VA_ARGS__)

// Answer to a sender whose report was taken; a refused one gets 0.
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
      m_senders(),
      m_setupBegun(FALSE),
      m_pluginAnnounced(FALSE),
      m_pluginBegun(FALSE),
      m_transferSerial(0),
      m_generation(0)
{
}

// The window is destroyed here, while this class's members still exist for messages sent during
// the destruction.
CPkgInstallProxy::~CPkgInstallProxy()
{
    ClearSenderProcesses();
    if (m_hWnd)
        DestroyWindow();
}

// The window is never given WS_VISIBLE; it exists to have a handle that other processes can send
// to and that timers can use.
BOOL CPkgInstallProxy::CreateProxyWindow()
{
    return CreateEx(WS_EX_TOOLWINDOW, AfxRegisterWndClass(0), L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr);
}

// The instance is stored only once its window exists, so after a failure this returns null and the
// next call tries afresh.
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

// Does not create the proxy: null until GetInstance has succeeded once.
CPkgInstallProxy* CPkgInstallProxy::PeekInstance() { return Instance().get(); }

// Takes the callback out only if it is still the current one, so an owner that goes late cannot
// remove its successor.
void CPkgInstallProxy::ClearCallback(CPkgInstallCallback* callback)
{
    if (m_callback == callback)
        m_callback = nullptr;
}

// Sets the one process whose reports a channel accepts, in place of the earlier one. A processId
// of 0 just closes the channel to reports, and so does a process that cannot be opened.
void CPkgInstallProxy::AllowSenderProcess(DWORD processId, int channel)
{
    if (channel < 0 || channel >= SENDER_CHANNELS)
        return;
    tagSENDER& sender = m_senders[channel];
    if (sender.process)
        CloseHandle(sender.process);
    sender.processId = 0;
    // The handle stays open on purpose: Windows does not reuse a process id while a handle to the
    // process is held, so the id compared in IsAllowedSender cannot come to mean another program.
    // SYNCHRONIZE is enough to wait on it.
    sender.process = processId ? OpenProcess(SYNCHRONIZE, FALSE, processId) : nullptr;
    if (sender.process)
        sender.processId = processId;
    else if (processId)
        PROXYLOG(L"process %lu cannot be opened: its reports will not be taken", processId);
}

void CPkgInstallProxy::ClearSenderProcesses()
{
    for (tagSENDER& sender : m_senders)
    {
        if (sender.process)
            CloseHandle(sender.process);
        sender.process = nullptr;
        sender.processId = 0;
    }
}

BOOL CPkgInstallProxy::IsAllowedSender(HWND sender, int channel) const
{
    if (channel < 0 || channel >= SENDER_CHANNELS || !sender || !::IsWindow(sender))
        return FALSE;
    const tagSENDER& allowed = m_senders[channel];
    DWORD processId = 0;
    GetWindowThreadProcessId(sender, &processId);
    // A wait of 0 ms that times out means the process has not ended yet.
    return allowed.process && processId == allowed.processId &&
           WaitForSingleObject(allowed.process, 0) == WAIT_TIMEOUT;
}

// Begins to watch a setup program for silence. A watch still running is stopped first, which also
// ends its program; an empty path leaves no watch at all.
void CPkgInstallProxy::StartWatch(const CString& programPath)
{
    StopWatch();
    if (programPath.IsEmpty())
        return;
    m_firstReportPending = TRUE;
    m_setupBegun = FALSE;
    m_watchedProgram = programPath;
    m_watchTimer = ::SetTimer(m_hWnd, kWatchTimer, m_silenceMs, nullptr);
    // Silence is counted from here, so a program that never reports is caught as well.
    m_lastActivity = m_ticks();
    m_watching = TRUE;
}

// Also kills the watched program if it is still running, even after it has reported its result.
// Without a watch it does nothing, so a second call does no harm.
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

// Forgets the window and the order of reports, so an installer must announce its window again
// before its begin is accepted.
void CPkgInstallProxy::StopInstallerChannel()
{
    if (m_channelRunning)
        ::KillTimer(m_hWnd, kChannelTimer);
    m_channelRunning = FALSE;
    m_installerWindow = nullptr;
    m_pluginAnnounced = FALSE;
    m_pluginBegun = FALSE;
}

// Sent with a time limit, so that a hung installer cannot block this thread for good. Reports may
// arrive in OnCopyData while this waits, which is one reason why they are only queued there.
void CPkgInstallProxy::SendKeepAlive()
{
    DWORD zero = 0;
    COPYDATASTRUCT copy = {PLUGIN_KEEPALIVE_COPYDATA, sizeof(zero), &zero};
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(m_installerWindow, WM_COPYDATA, reinterpret_cast<WPARAM>(m_hWnd),
                        reinterpret_cast<LPARAM>(&copy), SMTO_ABORTIFHUNG, kSendTimeoutMs, &answer);
}

// Refuses a result that comes before the first progress report of the watch. m_setupBegun follows
// the reports as they are received, whereas m_firstReportPending changes when they are delivered.
BOOL CPkgInstallProxy::TakesSetupReport(ULONG_PTR kind)
{
    if (!m_watching)
        return TRUE;  // answered, and ignored as every report outside a watch
    switch (kind)
    {
    case SETUPREPORT_PROGRESS:
        m_setupBegun = TRUE;
        return TRUE;
    case SETUPREPORT_DONE:
    case SETUPREPORT_ERRORS:
        if (!m_setupBegun)
        {
            PROXYLOG(L"setup result %lu before the setup's begin ignored", DWORD(kind));
            return FALSE;
        }
        return TRUE;
    default:
        return TRUE;
    }
}

// Keeps the installer's reports in order: window, begin, progress, then one result. A result
// clears m_pluginBegun, so a second result is refused until another begin. The announcement stays
// good, so that begin needs no new window report.
BOOL CPkgInstallProxy::TakesPluginReport(WORD kind, HWND sender, LPARAM value)
{
    switch (kind)
    {
    case PLUGINREPORT_WINDOW:
    {
        // The window announced must be the installer's own, not one it points us at.
        HWND window = reinterpret_cast<HWND>(value);
        DWORD windowProcess = 0, senderProcess = 0;
        GetWindowThreadProcessId(sender, &senderProcess);
        if (!::IsWindow(window) || !GetWindowThreadProcessId(window, &windowProcess) ||
            windowProcess != senderProcess)
        {
            PROXYLOG(L"installer window announcement naming a window of another process ignored");
            return FALSE;
        }
        m_pluginAnnounced = TRUE;
        return TRUE;
    }
    case PLUGINREPORT_BEGIN:
        if (!m_pluginAnnounced)
            break;
        m_pluginBegun = TRUE;
        return TRUE;
    case PLUGINREPORT_PROGRESS:
        if (!m_pluginBegun)
            break;
        return TRUE;
    case PLUGINREPORT_DONE:
    case PLUGINREPORT_ERRORS:
    case PLUGINREPORT_OTHER:
        if (!m_pluginBegun)
            break;
        m_pluginBegun = FALSE;
        return TRUE;
    default:
        return TRUE;
    }
    PROXYLOG(L"installer report %u out of its order ignored", UINT(kind));
    return FALSE;
}

// For plug-in reports the low word of dwData is PLUGIN_CHANNEL and the high word the kind; setup
// reports use the whole number. Other kinds go to the default handling. The sender is checked
// before the data is read.
LRESULT CPkgInstallProxy::OnCopyData(HWND sender, const COPYDATASTRUCT* copy)
{
    if (!copy)
        return 0;
    const BOOL plugin = LOWORD(copy->dwData) == PLUGIN_CHANNEL;
    if (!plugin && (copy->dwData < SETUPREPORT_PROGRESS || copy->dwData > SETUPREPORT_ALIVE))
        return Default();
    // Reports are outside input: only the program this run started for the channel may send them,
    // while it runs. The sender window is what the sender says it is; see the README.
    if (!sender)
    {
        PROXYLOG(L"report %lu without a sender window ignored", DWORD(copy->dwData));
        return 0;
    }
    if (!IsAllowedSender(sender, plugin ? SENDER_PLUGIN_INSTALLER : SENDER_SETUP))
    {
        PROXYLOG(L"report %lu from a window that is not the running %ls's ignored", DWORD(copy->dwData),
                 plugin ? L"plug-in installer" : L"setup program");
        return 0;
    }
    LPARAM value = 0;
    if (plugin)
    {
        if (!copy->lpData || copy->cbData < sizeof(DWORD))
        {
            PROXYLOG(L"installer report %lu without a 32-bit value ignored", DWORD(copy->dwData));
            return 0;
        }
        // The value is copied now, because the memory of WM_COPYDATA is valid only during this
        // call.
        value = LPARAM(*static_cast<const DWORD*>(copy->lpData));
        if (!TakesPluginReport(HIWORD(copy->dwData), sender, value))
            return 0;
    }
    else
    {
        if (copy->dwData == SETUPREPORT_PROGRESS)
        {
            // Progress may come without data and then counts as 0, but data shorter than 32 bits
            // is refused.
            if (copy->lpData && copy->cbData < sizeof(DWORD))
            {
                PROXYLOG(L"setup progress without a 32-bit value ignored");
                return 0;
            }
            value = copy->lpData ? LPARAM(*static_cast<const DWORD*>(copy->lpData)) : 0;
        }
        if (!TakesSetupReport(copy->dwData))
            return 0;
    }
    // Reached by accepted reports only, so refused ones do not put off the end of a silent setup
    // program.
    m_lastActivity = m_ticks();
    // Handled later from the message loop, never inside the sender's call.
    m_reports.push_back({copy->dwData, value});
    ::PostMessageW(m_hWnd, WM_INSTALLER_REPORT, 0, 0);
    return kHandled;
}

// One posted message empties the whole queue; messages posted for reports already delivered find
// it empty and do nothing.
void CPkgInstallProxy::DeliverReports()
{
    while (!m_reports.empty())
    {
        const tagREPORT report = m_reports.front();
        // Taken off the queue before it is handled, so a callback that runs a message loop does
        // not get the same report twice.
        m_reports.pop_front();
        HandleReport(report.kind, report.value);
    }
}

// Turns a queued report into a callback call. Plug-in reports need only a callback, setup reports
// also a running watch.
void CPkgInstallProxy::HandleReport(ULONG_PTR kind, LPARAM lParam)
{
    if (LOWORD(kind) == PLUGIN_CHANNEL)
    {
        if (!m_callback)
            return;
        switch (HIWORD(kind))
        {
        case PLUGINREPORT_PROGRESS: m_callback->OnInstallProgress(unsigned(lParam)); break;
        case PLUGINREPORT_DONE: m_callback->OnInstallResult(INSTALLRESULT_OK); break;
        case PLUGINREPORT_ERRORS: m_callback->OnInstallResult(INSTALLRESULT_ERRORS); break;
        case PLUGINREPORT_OTHER: m_callback->OnInstallResult(INSTALLRESULT_PLUGIN_OTHER); break;
        case PLUGINREPORT_WINDOW:
        {
            HWND window = reinterpret_cast<HWND>(lParam);
            m_installerWindow = window;
            // The first keep-alive goes out at once, as the timer would send it only after a full
            // period.
            SendKeepAlive();
            m_channelRunning = ::SetTimer(m_hWnd, kChannelTimer, kChannelPeriodMs, nullptr) != 0;
            m_callback->OnInstallerWindow(window);
            break;
        }
        case PLUGINREPORT_BEGIN: m_callback->OnInstallBegin(); break;
        default: break;
        }
        return;
    }
    // Tested again here because the watch may have stopped between receiving the report and
    // delivering it.
    if (!m_watching || !m_callback)
        return;
    switch (kind)
    {
    case SETUPREPORT_PROGRESS:
        // The first progress report of a watch stands for the begin and its value is not passed
        // on. Later values become percent: half of kSetupProgressScale gives 50.
        if (m_firstReportPending)
        {
            m_firstReportPending = FALSE;
            m_callback->OnInstallBegin();
        }
        else
            m_callback->OnInstallProgress(unsigned(DWORD(lParam) * 100 / kSetupProgressScale));
        break;
    case SETUPREPORT_DONE:
        // The watch ends before the callback is told, so a callback that starts the next watch
        // does not have it stopped on return.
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
}

void CPkgInstallProxy::OnTimer(UINT_PTR id)
{
    if (id == kWatchTimer)
    {
        // KillTimer does not remove a WM_TIMER already in the queue, so a late tick can arrive
        // after the watch has stopped.
        if (!m_watching)
        {
            ::KillTimer(m_hWnd, kWatchTimer);
            m_watchTimer = 0;
            return;
        }
        // The timer's period is the silence limit itself, so the end can come up to about two
        // periods after the last report. With a limit of 60000 ms and a last report at 20000, the
        // tick at 60000 sees 40000 and waits; the one at 120000 sees 100000 and acts.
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

// Queues the end of a transfer for the message loop. FALSE means that it was not queued for
// delivery, because from is not the current callback or the message could not be posted, and the
// caller has to deal with the end itself.
BOOL CPkgInstallProxy::PostTransferEnd(CPkgInstallCallback* from, int source, int code)
{
    if (!from || from != m_callback)
        return FALSE;
    ULONG serial = 0;
    {
        CSingleLock lock(&m_transferLock, TRUE);
        // The serial marks this entry, so that it can be found again if posting fails; other
        // entries may have been added by then.
        serial = ++m_transferSerial;
        m_transferEnds.push_back({serial, m_generation, source, code});
    }
    if (::PostMessageW(m_hWnd, WM_TRANSFER_ENDED, 0, 0))
        return TRUE;
    // Not carried: the caller hands it on itself, so it must not come a second time.
    CSingleLock lock(&m_transferLock, TRUE);
    for (auto it = m_transferEnds.begin(); it != m_transferEnds.end(); ++it)
        if (it->serial == serial)
        {
            m_transferEnds.erase(it);
            break;
        }
    return FALSE;
}

// Takes one entry at a time and gives up the lock before calling the callback, so threads that
// queue further ends are not held up while it runs. Entries of an older generation are dropped.
void CPkgInstallProxy::DeliverTransferEnds()
{
    for (;;)
    {
        tagTRANSFEREND end;
        {
            CSingleLock lock(&m_transferLock, TRUE);
            if (m_transferEnds.empty())
                return;
            end = m_transferEnds.front();
            m_transferEnds.pop_front();
        }
        // An end reaches only the callback that was current when it was queued.
        if (m_callback && end.generation == m_generation)
            m_callback->OnTransferEnded(end.source, end.code);
    }
}

// Reports and transfer ends come here twice in effect: first as data to be queued, then as the
// posted message that delivers them. WM_COPYDATA is answered directly, since its sender waits for
// the result.
LRESULT CPkgInstallProxy::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_TIMER:
        OnTimer(wParam);
        return 0;
    case WM_INSTALLER_REPORT:
        DeliverReports();
        return kHandled;
    case WM_TRANSFER_ENDED:
        DeliverTransferEnds();
        return 0;
    case WM_COPYDATA:
        return OnCopyData(reinterpret_cast<HWND>(wParam), reinterpret_cast<const COPYDATASTRUCT*>(lParam));
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}
