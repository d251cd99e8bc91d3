// The update strategy base: what the module update workflow needs of a strategy (start it, save and
// restore where it stands, hear how it ended) and everything the seven strategies share. The
// strategies register a creator with SetUpdateStrategyFactory; while none is registered no strategy
// can be created.
#pragma once

#include "EngineMfc.h"
#include "PkgInstallProxy.h"
#include "TypedEvent.h"
#include "UnZipOperation.h"
#include "UpdatePkgInfo.h"

#include "lorrel/JvHttpDownload.h"
#include "lorrel/P2PDownload.h"

class CUpdateDataCenter;

// How a strategy reports its end: 0 complete, 1 stopped or postponed by the user, 2 failed.
class IUpdateStrategyExit
{
public:
    virtual void OnStrategyExit(int code, int value) = 0;

protected:
    ~IUpdateStrategyExit() {}
};

// "nServerUpdateStrategy" values.
enum
{
    UPDATESTRATEGY_MANUAL = 0,
    UPDATESTRATEGY_AU_PROMPT_DNP = 1,
    UPDATESTRATEGY_AU_PROMPT_DP = 2,
    UPDATESTRATEGY_AU_FORCE_DNP = 3,
    UPDATESTRATEGY_AU_FORCE_DP = 4,
    UPDATESTRATEGY_AU_FORCE_NP = 5,
    UPDATESTRATEGY_VERSION = 6,
};

// Stages of a strategy ("cUpdateTask_G_byCurrentActivity").
enum
{
    ACTIVITY_NOT_STARTED = 0,
    ACTIVITY_SELECT = 1,
    ACTIVITY_DOWNLOAD = 2,
    ACTIVITY_INSTALL_PROMPT = 3,
    ACTIVITY_INSTALL = 4,
};

// Exit codes of a strategy.
enum
{
    STRATEGYEXIT_COMPLETE = 0,
    STRATEGYEXIT_STOPPED = 1,
    STRATEGYEXIT_FAILED = 2,
};

// "cUpdateFlag" values a strategy stores when it stops for a later run.
enum
{
    UPDATEFLAG_RESUME = 1,
    UPDATEFLAG_RESUME_RESTART = 2,
};

// Modes of CManualUpdate::OnModeSelected.
enum
{
    MANUALMODE_QUICK = 0,
    MANUALMODE_VERSION = 1,
    MANUALMODE_KB = 2,
};

// Kinds of EvtSelectUpdateListReady.
enum
{
    LISTKIND_DOWNLOAD = 0,
    LISTKIND_INSTALL = 1,
};

// Phases of EvtDownloadProgress and EvtInstallProgress.
enum
{
    DLPHASE_PACKAGE_START = 0,
    DLPHASE_FILE = 1,
    DLPHASE_LICENCE_START = 2,
    DLPHASE_PACKAGE_DONE = 3,
    INSTPHASE_BEGIN = 0,
    INSTPHASE_RUNNING = 1,
    INSTPHASE_PROGRESS = 3,
    INSTPHASE_DONE = 4,
};

// Kinds of result recorded for the statistics.
enum
{
    INSTALLKIND_OK = 0,
    INSTALLKIND_INSTALLER_FAILED = 3,
    INSTALLKIND_NOT_RUN = 4,
};

// Where a finished transfer came from (carried to the UI thread).
enum
{
    TRANSFER_HTTP = 0,
    TRANSFER_P2P = 1,
};

// The second half of a module update, shared by the seven strategies: download (HTTP or P2P) with
// retries, MD5 and signature checks, licence texts, unpacking, the installers and their reports.
// Transfers end on the download library's threads; their ends are carried to the UI thread through
// the installer proxy window, so every stage runs on the UI thread.
class CUpdateStrategyBase : public CJvHttpDownloadSink,
                            public CP2PDownloadUIInterface,
                            public CZipOperationUIInterface,
                            public CPkgInstallCallback
{
    DECLARE_TYPED_EVENT0(SelectStart)
    DECLARE_TYPED_EVENT(SelectModeSelect, int, int, int)
    DECLARE_TYPED_EVENT(SelectUpdateListReady, int, int)
    DECLARE_TYPED_EVENT0(DownloadStart)
    DECLARE_TYPED_EVENT(DownloadProgress, int, int, double, unsigned long)
    DECLARE_TYPED_EVENT(DownloadFailed, const wchar_t*)
    DECLARE_TYPED_EVENT0(DownloadFinish)
    DECLARE_TYPED_EVENT0(InstallStart)
    DECLARE_TYPED_EVENT0(InstallPromptEura)
    DECLARE_TYPED_EVENT(InstallProgress, int, int, unsigned long)
    DECLARE_TYPED_EVENT(InstallShutApp, CString, CString)
    DECLARE_TYPED_EVENT(InstallFailed, const wchar_t*)
    DECLARE_TYPED_EVENT0(InstallFinish)
    DECLARE_TYPED_EVENT0(UnHandleError)

public:
    static constexpr DWORD kInitialSpeed = 10240;
    static constexpr DWORD kTransferRetries = 4;  // a fifth failed transfer fails the run
    static constexpr DWORD kHashRetries = 2;      // a third bad digest fails the run
    static constexpr DWORD kLicenceRetries = 4;
    static constexpr DWORD kHttpEventMask = 0x3F;
    static constexpr DWORD kShareTimeoutMs = 15000;
    static constexpr double kShareRateScale = 10000.0;
    static constexpr WORD kStatServerPort = 8000;
    static constexpr int kP2PApplicationType = 1;
    static constexpr int kP2PPartCount = 7;
    static constexpr int kP2PPartSize = 3;
    static constexpr int kP2PUserPrefer = 1;
    static constexpr BYTE kMechanismHttp = 1;
    // How long a strategy waits for the plug-in installer's window, and for its result once it has the
    // package's path, before it gives the package up as not run.
    static constexpr DWORD kInstallerWaitMs = 120000;
    static constexpr DWORD kInstallerPollMs = 100;
    static const wchar_t kPluginInstaller[];
    static const wchar_t kP2PEngineFile[];
    static const wchar_t kStatServerHost[];

    // owner and dataCenter: not owned; a null data centre takes the application's.
    explicit CUpdateStrategyBase(IUpdateStrategyExit* owner = nullptr, CUpdateDataCenter* dataCenter = nullptr);
    ~CUpdateStrategyBase() override;

    // Module workflow.
    // Goes on from the stored activity, by the stages below; an activity the class does not have fails
    // the run. The classes that always begin afresh override it.
    virtual void Start();
    virtual BYTE GetActivity() const { return m_activity; }
    virtual void SetActivity(BYTE activity) { m_activity = activity; }
    // The GUIDs of the packages the user or the strategy chose.
    virtual void GetPackageList(CStringList& guids) const;
    virtual void SetPackageList(const CStringList& guids);

    // Wizard.
    virtual void OnModeSelected(BOOL ok, int mode) { (void)ok, (void)mode; }
    virtual void OnPackagesChosen(BOOL accept, BOOL later, CStringList* chosen) { (void)accept, (void)later, (void)chosen; }
    virtual void Cancel();
    virtual void OnEulaAnswer(BOOL accepted);
    virtual void OnShutAppAnswer(BOOL refused);
    void SetPaused(BOOL paused);
    BOOL IsPaused() const { return m_paused; }
    tagUPDATEPKGINFO* GetCurrentPkgInfo() const;
    BOOL GetInstallErrorFlag() const { return m_installError; }
    void SetInstallErrorFlag(BOOL flag) { m_installError = flag; }
    int GetCurrentIndex() const { return m_index; }
    BOOL IsCancelled() const { return m_cancelled; }
    WORD GetInstallResult() const { return m_installResult; }
    BOOL IsFirstInstallPass() const { return m_firstInstallPass; }
    DWORD GetSpeed() const { return m_speed; }

    // The clock of the installer waits (tests drive it); GetTickCount by default.
    void SetTickSource(PFNTICKSOURCE ticks) { m_ticks = ticks ? ticks : GetTickCount; }
    // The folder holding the plug-in installer (empty: this program's folder).
    void SetProgramFolder(const CString& folder) { m_programFolder = folder; }

    // Download notifications (download library threads).
    void OnDownloadBegin(CJvHttpDownload* download) override;
    void OnDownloadProgress(CJvHttpDownload* download, DWORD done, DWORD total) override;
    void OnDownloadComplete(CJvHttpDownload* download, int code) override;
    void OnP2PBegin(CP2PDownload* download) override;
    void OnP2PProgress(CP2PDownload* download, double downloadPercent, double sharePercent, DWORD, DWORD) override;
    void OnP2PComplete(CP2PDownload* download, int code) override;
    // A transfer's end, on the UI thread.
    void OnTransferEnded(int source, int code) override;

    void OnUnZipFinished(int result) override;

    void OnInstallBegin() override;
    void OnInstallProgress(unsigned percent) override;
    void OnInstallResult(int code) override;
    void OnInstallerWindow(HWND window) override;

    // TRUE when a file below the plug-in's folder ("Plugin\<name>\" under the client folder) is in
    // use; walks at most kPluginCheckBudget entries.
    static constexpr int kPluginCheckBudget = 2000;
    static BOOL IsPluginFolderInUse(const CString& pluginName, const CString& clientFolder);

protected:
    // The stages Start goes to, by activity. Without an own stage an activity fails the run; the
    // install stage asks for the licence unless the class never does (m_licencePrompt).
    virtual void NotStartedStage() { NotifyExit(STRATEGYEXIT_FAILED); }
    virtual void SelectStage() { NotifyExit(STRATEGYEXIT_FAILED); }
    virtual void DownloadStage() { EnterDownloadStage(); }
    virtual void InstallPromptStage() { NotifyExit(STRATEGYEXIT_FAILED); }
    virtual void InstallStage() { EnterInstallStage(m_licencePrompt); }

    // Hooks of the subclasses.
    // Takes up the install stage when it was reached while paused.
    virtual void Resume();
    virtual void OnUnzipFailed() {}
    virtual void OnDownloadFinished(BOOL ok) { (void)ok; }
    virtual void OnInstallFinished(int result) { (void)result; }
    virtual void OnEulaDeclined() {}
    virtual void OnShutAppRefused() {}
    virtual void OnPackageDownloaded(int code);
    virtual void OnP2PDownloadComplete(int code);

    // Shared steps.
    void NotifyExit(int code);
    void ResetCurrentIndex() { m_index = 0; }
    BOOL NextInstallIndex();
    typedef BOOL (*PFNGROUPFILTER)(int packageGroup, int group);
    static BOOL GroupEqual(int packageGroup, int group) { return packageGroup == group; }
    static BOOL GroupLess(int packageGroup, int group) { return packageGroup < group; }
    static BOOL GroupGreater(int packageGroup, int group) { return packageGroup > group; }
    static BOOL GroupAny(int, int) { return TRUE; }
    void CollectVersionPackages(int group, PFNGROUPFILTER filter, CStringList* out) const;
    void CollectUpdatePackages(int group, PFNGROUPFILTER filter, CStringList* out) const;
    // Fills the package list with the packages of a strategy group.
    void SelectByGroup(int group, PFNGROUPFILTER filter = GroupEqual);
    // Resolves the package list with a dependency handler; FALSE (after EvtUnHandleError) on failure.
    BOOL ResolveList(BOOL addDependenciesOnly);
    // Selects a group and resolves it; FALSE (the run ended) when it cannot be resolved.
    BOOL SelectResolved(int group, BOOL addDependenciesOnly);
    DWORD GetTotalDownloadSize() const;
    void OrderForInstall(CStringList* list) const;
    BOOL KeepInstallable();
    // The install prompt, after the class's own reports: with nothing newer than what is installed the
    // run ends (report nothingField = 1, start parameter -1, exit code 0), else the wizard is asked
    // for the packages to install.
    void AskInstallList(int nothingField);
    // FALSE, after the end above, when nothing listed is newer than what is installed.
    BOOL KeepInstallableOrFinish(int nothingField);
    void CancelServerStrategyPackages();
    // The download stage: EvtDownloadStart, the disk space check, the first transfer.
    // errorFirst: raise the error event before OnDownloadFinished (FALSE for the classes that do it after).
    void EnterDownloadStage();
    // kTransferStarted, kAllDownloaded, or E_FAIL.
    static constexpr HRESULT kTransferStarted = 1;
    static constexpr HRESULT kAllDownloaded = 0;
    HRESULT DownloadNext(BOOL licencePart);
    // The install stage (activity 4): when paused only marks the resume; askLicence FALSE for the
    // forced classes.
    void EnterInstallStage(BOOL askLicence);
    void BeginInstall();
    virtual void CheckShutApp();
    virtual void InstallCurrent();
    void RunSetupPackage(const CString& setupPath);
    // The download failure: the error event and OnDownloadFinished (FALSE), in the class's order, then
    // exit code 2.
    void FailDownload(const wchar_t* errorKey);
    void FailInstall(const wchar_t* errorKey);
    // TRUE when the package file passes the signature policy.
    BOOL CheckSignature(const tagUPDATEPKGINFO& pkg, const CString& path, const BYTE sha256[32]) const;
    // MD5 and signature of the package file at path; bodyMoved: the last HTTP body is that file.
    BOOL VerifyPackage(const tagUPDATEPKGINFO& pkg, const CString& path, BOOL bodyMoved);
    // Acts on an answer of DownloadNext after a transfer ended; errorKey for a failure.
    void ContinueDownloads(HRESULT next, const wchar_t* errorKey);
    BOOL IsMainModule(const tagUPDATEPKGINFO& pkg) const;
    BOOL IsVersionPackage(const tagUPDATEPKGINFO& pkg) const { return IsMainModule(pkg) && pkg.cPACKAGE_TYPE == 0; }
    // Statistics (state report) and stored decisions (data centre).
    void Report(int field, UINT value);
    void OrCounter(LPCWSTR key, WORD bits);
    // The version key's bits in a version update, else the KB key's; without keys, the class's own
    // (m_versionKey, m_kbKey).
    void OrVersionOrKb(LPCWSTR versionKey, WORD versionBits, LPCWSTR kbKey, WORD kbBits);
    void OrVersionOrKb(WORD versionBits, WORD kbBits) { OrVersionOrKb(m_versionKey, versionBits, m_kbKey, kbBits); }
    // report field = "bVersionUpdate".
    void ReportVersionUpdate(int field);
    // The saved report parameters reloaded (a run that starts at the install prompt), then report
    // -2 = 0 and report field = value.
    void ReloadReport(int field, UINT value);
    // The bits of an install outcome (0 done, 1 silent, 2 errors, 3 not run): unit times 4, 2, 3 or 1.
    static BOOL IsInstallOutcome(int result) { return result >= INSTALLRESULT_OK && result <= INSTALLRESULT_NOT_RUN; }
    static WORD InstallOutcomeBits(int result, WORD unit);
    // An install outcome in a counter; nothing for any other result.
    void OrInstallOutcome(int result, LPCWSTR key, WORD unit);
    // The same in the class's version key (unit 64) or KB key (unit 128).
    void OrInstallOutcomeVersionOrKb(int result);
    // A prompt class's download that failed or was cancelled: startedField = 0 and failedField = 0
    // when cancelled, else failedField = 1; the class's bits; the download is taken up in a later run.
    void PostponeDownload(int startedField, int failedField, WORD versionBits, WORD kbBits);
    // A prompt class's install put off (licence declined, application not closed): report field = 1
    // and the class's bits; the install prompt comes again in a later run.
    void PostponeInstall(int field, WORD versionBits, WORD kbBits);
    void SetStartParameter(int parameter);
    // Stops the run where it stands so that a later run goes on from activity ("cUpdateFlag" flag).
    void StoreForLater(BYTE activity, BYTE updateFlag);
    void SetNextUpdateAndNowRp(BOOL flag);
    BOOL IsNoQueryStart() const;

    // Stops the installer channel and the wait for the installer: the installation is over.
    void EndInstallerChannel();

    CStringList m_packages;
    int m_index;
    CUpdateDataCenter* m_dataCenter;
    IUpdateStrategyExit* m_owner;  // not owned
    BYTE m_activity;
    BOOL m_cancelled;
    BOOL m_paused;
    BOOL m_resumePending;
    BOOL m_firstInstallPass;
    WORD m_installResult;
    BOOL m_installError;
    BOOL m_errorBeforeFinish;  // FALSE for the classes that call OnDownloadFinished first
    BOOL m_licencePrompt;      // FALSE for the classes that never show the licence
    LPCWSTR m_versionKey;      // the class's version and KB counter keys (null: none)
    LPCWSTR m_kbKey;

private:
    CUpdateStrategyBase(const CUpdateStrategyBase&) = delete;
    CUpdateStrategyBase& operator=(const CUpdateStrategyBase&) = delete;

    BOOL StartPackageDownload(tagUPDATEPKGINFO* pkg, BOOL licence);
    // maxBytes: the longest body taken (the transfer bounds of the settings apply).
    BOOL StartHttpDownload(const CString& url, const CString& target, ULONGLONG maxBytes);
    BOOL StartP2PDownload(tagUPDATEPKGINFO* pkg);
    void OnEulaDownloaded(int code);
    void AbortDownload();
    void ReportProgress(double fraction, BOOL computeSpeed);
    BOOL WaitForInstallerWindow();
    // Deletes a file with a wrong digest; FALSE (deletion scheduled for the next restart) when it stays.
    BOOL DeleteDamaged(const CString& path);

    DWORD m_lastTick;
    double m_bytesDone;
    BOOL m_restartSpeed;
    DWORD m_speed;
    DWORD m_retries;
    BOOL m_licence;
    HWND m_installerWindow;
    BOOL m_installerStarted;
    BOOL m_installerWindowKnown;
    BOOL m_waitingForInstaller;
    DWORD m_installerDeadline;
    CString m_programFolder;
    PFNTICKSOURCE m_ticks;
    CUnZipOperation m_unzip;
    CJvHttpDownload m_http;
    CP2PDownload m_p2p;
    CP2PDownloadParam m_p2pParam;

};

// Creates the strategy of an "nServerUpdateStrategy" value (0 to 6) reporting to owner (not owned);
// null when it cannot.
typedef CUpdateStrategyBase* (*PFNCREATEUPDATESTRATEGY)(int strategy, IUpdateStrategyExit* owner);

void SetUpdateStrategyFactory(PFNCREATEUPDATESTRATEGY factory);
PFNCREATEUPDATESTRATEGY GetUpdateStrategyFactory();
