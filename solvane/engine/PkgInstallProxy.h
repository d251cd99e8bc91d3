// The one hidden window that hears package installers: a setup program's reports (WM_COPYDATA with
// dwData 1 to 4) and the plug-in installer's channel (low word of dwData 100). A report is accepted
// only from a window of the still running process this run started for its channel
// (AllowSenderProcess), and only in the order its protocol allows; it is turned, from the message
// loop, into a call of the current strategy's CPkgInstallCallback. The proxy's own messages
// (WM_INSTALLER_REPORT, WM_TRANSFER_ENDED) only wake it: what they stand for is queued inside the
// process, so a message posted from outside carries nothing.
#pragma once

#include "ProcessUtil.h"

#include "EngineMfc.h"

#include "mfc/CSyncObject.h"
#include "mfc/CWnd.h"

#include <deque>

// A clock in milliseconds (GetTickCount, or a test's driven clock).
typedef DWORD(WINAPI* PFNTICKSOURCE)();

// How an installer reports to a strategy; implemented by the update strategy base.
class CPkgInstallCallback
{
public:
    virtual void OnInstallBegin() {}
    virtual void OnInstallProgress(unsigned percent) { (void)percent; }
    virtual void OnInstallResult(int code) { (void)code; }
    virtual void OnInstallerWindow(HWND window) { (void)window; }
    // The end of a transfer that a download thread handed over with PostTransferEnd, on the UI thread.
    virtual void OnTransferEnded(int source, int code) { (void)source, (void)code; }

protected:
    ~CPkgInstallCallback() {}
};

// Codes given to CPkgInstallCallback::OnInstallResult.
enum
{
    INSTALLRESULT_OK = 0,
    INSTALLRESULT_SILENT = 1,       // the setup program was silent too long and was ended
    INSTALLRESULT_ERRORS = 2,       // finished with errors
    INSTALLRESULT_NOT_RUN = 3,      // the package could not be run (no installer, no window, no answer)
    INSTALLRESULT_PLUGIN_OTHER = 4, // the plug-in installer's fourth outcome
};

// dwData of the setup program's reports.
enum
{
    SETUPREPORT_PROGRESS = 1,  // first one: begin; then the value 0 to 30000
    SETUPREPORT_DONE = 2,
    SETUPREPORT_ERRORS = 3,
    SETUPREPORT_ALIVE = 4,
};

// The plug-in installer channel: low word of dwData, and the high words (reports, then our messages).
const WORD PLUGIN_CHANNEL = 100;
enum
{
    PLUGINREPORT_PROGRESS = 1,
    PLUGINREPORT_DONE = 2,
    PLUGINREPORT_ERRORS = 3,
    PLUGINREPORT_OTHER = 4,
    PLUGINREPORT_WINDOW = 5,
    PLUGINREPORT_BEGIN = 7,
};
const ULONG_PTR PLUGIN_KEEPALIVE_COPYDATA = 0x10064;
const ULONG_PTR PLUGIN_FINISHED_COPYDATA = 0x30064;

const UINT WM_INSTALLER_REPORT = WM_USER + 1;
const UINT WM_TRANSFER_ENDED = WM_USER + 2;

// The channels a started program may report over.
enum
{
    SENDER_SETUP = 0,            // a package's setup program
    SENDER_PLUGIN_INSTALLER = 1, // the plug-in installer
    SENDER_CHANNELS = 2,
};

class CPkgInstallProxy : public CWnd
{
public:
    static constexpr DWORD kDefaultSilenceMs = 60000;
    static constexpr UINT_PTR kWatchTimer = 1;
    static constexpr UINT_PTR kChannelTimer = 2;
    static constexpr UINT kChannelPeriodMs = 100;
    static constexpr DWORD kSendTimeoutMs = 5000;
    static constexpr int kSetupProgressScale = 30000;

    // Null when the window cannot be created (the next call tries again).
    static CPkgInstallProxy* GetInstance();
    // The instance when it exists; never creates it.
    static CPkgInstallProxy* PeekInstance();

    // Not owned; null clears. Clearing only removes the callback it names.
    void SetCallback(CPkgInstallCallback* callback)
    {
        m_callback = callback;
        ++m_generation;
    }
    void ClearCallback(CPkgInstallCallback* callback);
    CPkgInstallCallback* GetCallback() const { return m_callback; }
    void SetTimeout(DWORD ms) { m_silenceMs = ms; }
    DWORD GetTimeout() const { return m_silenceMs; }
    // The clock of the silence checks (tests drive it); GetTickCount by default.
    void SetTickSource(PFNTICKSOURCE ticks) { m_ticks = ticks ? ticks : GetTickCount; }

    // Reports over a channel are taken from windows of the one process last started for it, while it
    // runs (its handle is held, so that its id is not reused meanwhile).
    void AllowSenderProcess(DWORD processId, int channel);
    void ClearSenderProcesses();
    BOOL IsAllowedSender(HWND sender, int channel) const;

    void StartWatch(const CString& programPath);
    void StopWatch();
    BOOL IsWatching() const { return m_watching; }
    // Ends the keep-alive channel towards the plug-in installer (installation is over).
    void StopInstallerChannel();
    BOOL IsChannelRunning() const { return m_channelRunning; }
    HWND GetInstallerWindow() const { return m_installerWindow; }

    // Carries a transfer's end from any thread to the UI thread; it reaches from only while from is
    // still the callback it was when posted. FALSE when it cannot be posted.
    BOOL PostTransferEnd(CPkgInstallCallback* from, int source, int code);

    // Message handlers (public for tests).
    LRESULT OnCopyData(HWND sender, const COPYDATASTRUCT* copy);
    void OnTimer(UINT_PTR id);

    ~CPkgInstallProxy() override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    struct tagREPORT
    {
        ULONG_PTR kind;  // dwData of the report
        LPARAM value;
    };
    struct tagTRANSFEREND
    {
        ULONG serial;
        LONG generation;
        int source;
        int code;
    };
    struct tagSENDER
    {
        DWORD processId;
        HANDLE process;
    };

    CPkgInstallProxy();
    BOOL CreateProxyWindow();
    void SendKeepAlive();
    // FALSE (logged) when the report breaks its protocol's order; otherwise notes its step.
    BOOL TakesSetupReport(ULONG_PTR kind);
    BOOL TakesPluginReport(WORD kind, HWND sender, LPARAM value);
    // Hands the queued reports and transfer ends on, oldest first (a callback may pump messages).
    void DeliverReports();
    void DeliverTransferEnds();
    void HandleReport(ULONG_PTR kind, LPARAM value);

    DWORD m_silenceMs;
    CPkgInstallCallback* m_callback;  // not owned
    UINT_PTR m_watchTimer;
    CString m_watchedProgram;
    BOOL m_watching;
    CProcessUtil m_processes;
    DWORD m_lastActivity;
    BOOL m_firstReportPending;
    HWND m_installerWindow;
    BOOL m_channelRunning;
    PFNTICKSOURCE m_ticks;
    tagSENDER m_senders[SENDER_CHANNELS];
    BOOL m_setupBegun;      // the watched setup program has reported its begin
    BOOL m_pluginAnnounced; // the plug-in installer has announced its window
    BOOL m_pluginBegun;     // the plug-in installer has begun a package
    std::deque<tagREPORT> m_reports;  // UI thread only
    CCriticalSection m_transferLock;  // guards m_transferEnds and m_transferSerial
    std::deque<tagTRANSFEREND> m_transferEnds;
    ULONG m_transferSerial;
    volatile LONG m_generation;
};
