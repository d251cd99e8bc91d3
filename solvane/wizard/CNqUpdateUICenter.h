// The window in which an update run is shown: a property sheet in wizard mode with nine pages, a banner,
// four skinned buttons and a tray icon. It starts the top workflow once its window exists and from then
// on follows the workflows' typed events; the UI mode and the stage of the run decide whether it is
// shown, hidden or sent to the tray. The value the dialog ends with is the run's exit code (0 to 3).
#pragma once

#include "CNqUpdateADWnd.h"
#include "CPPPageDownloading.h"
#include "CPPPageError.h"
#include "CPPPageInstall.h"
#include "CPPPageModeSelect.h"
#include "CPPPageModuleSelect.h"
#include "CPPPageNetworkSettings.h"
#include "CPPPageNoNeedUpdate.h"
#include "CPPPageQueryingServer.h"
#include "CPPPageWelcome.h"
#include "CSkinButtonLite.h"
#include "CTrayHelper.h"
#include "TypedEvent.h"
#include "UIVisibilityTable.h"
#include "WorkFlowInterfaces.h"

#include "mfc/CPropertySheet.h"

#include <deque>
#include <memory>
#include <mutex>

class CUpdateDataCenter;
class CUpdateCenterWorkFlow;
class CNetworkSetupWorkFlow;
class CSelfUpdateWorkFlow;
class CModuleUpdateWorkFlow;
class CUpdateStrategyBase;
class CDependencyHandler;
struct tagUPDATEPKGINFO;

// What the wizard reaches of the engine (all borrowed); FromApp takes them from the application.
struct tagWIZARDENGINE
{
    CUpdateDataCenter* dataCenter;
    CUpdateCenterWorkFlow* center;
    CNetworkSetupWorkFlow* network;
    CSelfUpdateWorkFlow* selfUpdate;
    CModuleUpdateWorkFlow* moduleUpdate;
    BOOL (*pfnPostWorkFlowMessage)(IWorkFlowBase* flow, UINT message, const void* payload, SIZE_T length);

    static tagWIZARDENGINE FromApp();
};

// Page indexes, in the order the pages are added.
enum
{
    WIZPAGE_NONEEDUPDATE = 0,
    WIZPAGE_NETWORK = 1,
    WIZPAGE_WELCOME = 2,
    WIZPAGE_QUERYING = 3,
    WIZPAGE_MODESELECT = 4,
    WIZPAGE_MODULESELECT = 5,
    WIZPAGE_DOWNLOADING = 6,
    WIZPAGE_INSTALL = 7,
    WIZPAGE_ERROR = 8,
    WIZPAGE_COUNT = 9,
};

// Exit codes of the run.
enum
{
    WIZARD_EXIT_OK = 0,
    WIZARD_EXIT_RELAUNCH = 1,
    WIZARD_EXIT_FAILED = 2,
    WIZARD_EXIT_SESSION_END = 3,
};

// What a workflow event without arguments does: the page it makes active, the activity line, the
// error it shows, the progress it sets and the stage it enters (each -1 or null when none).
struct tagWIZARDEVENTACTION
{
    int page;
    LPCWSTR activityKey;
    LPCWSTR errorKey;
    int progress;
    int stage;
};

class CNqUpdateUICenter : public CPropertySheet, public IUpdateWizard
{
    DECLARE_ALIVE_GUARD()

public:
    // The events without arguments, as indexes into GetEventActions().
    enum EventAction
    {
        EVA_START_NETWORK_SETUP,
        EVA_START_SELF_UPDATE,
        EVA_GET_LOCAL_VERSION_FAILED,
        EVA_QUERY_NEW_VERSION_FAILED,
        EVA_CONNECTING_SERVER,
        EVA_CONNECTION_ESTABLISHED,
        EVA_SELF_DOWNLOAD_FAILED,
        EVA_COPY_FAILED,
        EVA_PACKAGE_DAMAGED,
        EVA_UPGRADE_COMPLETE,
        EVA_COLLECT_MODULE_INFO_FAILED,
        EVA_START_QUERY_UPDATE,
        EVA_QUERY_CONNECTION_ESTABLISHED,
        EVA_QUERY_DOWNLOAD_STARTED,
        EVA_QUERY_DOWNLOAD_COMPLETED,
        EVA_QUERY_UPDATE_FAILED,
        EVA_QUERY_NO_UPDATE_AVAILABLE,
        EVA_COUNT,
    };
    static const tagWIZARDEVENTACTION* GetEventActions() { return s_eventActions; }

    enum
    {
        BANNER_ID = 4096,
        SEPARATOR_ID = 12326,
        BUTTON_WIDTH = 72,
        BUTTON_HEIGHT = 20,
        BUTTON_Y = 252,
        BACK_X = 167,
        NEXT_X = 251,
        CANCEL_X = 335,
        SEPARATOR_X = 5,
        SEPARATOR_Y = 243,
        SEPARATOR_WIDTH = 403,
        CLOSE_MENU_POSITION = 3,
        SELF_UPDATE_STATE_DOWNLOADING = 2,
        CENTER_STATE_SELF_UPDATE = 2,
        CENTER_STATE_MODULE_UPDATE = 3,
        UPGRADING_PROGRESS = 38,
        PROGRESS_COMPLETE = 100,
    };

    explicit CNqUpdateUICenter(CWnd* parent = nullptr, UINT startPage = 0, const tagWIZARDENGINE* engine = nullptr);
    ~CNqUpdateUICenter() override;

    // IUpdateWizard
    INT_PTR DoModal() override;
    void RunWithError(LPCWSTR key) override;
    CWnd* GetWindow() override { return this; }
    void OnWorkFlowExit(int exitCode) override;

    virtual void SetUIModePreset(enumUIModePreset mode);
    virtual void ApplyStageVisibility(int stage);
    BOOL IsTrayStage() const { return GetStageVisibility(m_uiMode, m_stage) == UIVIS_TRAY; }

    void ShowWizard(BOOL show);
    BOOL IsWizardHidden() const { return !m_hWnd || !::IsWindowVisible(m_hWnd); }
    void SetBackButton(BOOL enable, BOOL show, LPCWSTR textKey);
    void SetNextButton(BOOL enable, BOOL show, LPCWSTR textKey);
    void SetFinishButton(BOOL enable, BOOL show, LPCWSTR textKey);
    void SetCancelButton(BOOL enable, BOOL show, LPCWSTR textKey);
    void SetExitCode(int code) { m_exitCode = code; }
    int GetExitCode() const { return m_exitCode; }
    void CloseWizard();
    void SetCloseMenuItem(BOOL present);
    void CancelQuery();
    void LayoutButtons();
    static CString FormatRemainingTime(unsigned long speed, ULONGLONG done, ULONGLONG total);

    // The current strategy of the module update, or null.
    virtual CUpdateStrategyBase* GetStrategy() const;

    // Selection pages.
    void SelectUpdateMode(BOOL proceed, int mode);
    void ConfirmModuleList(BOOL proceed, int option);
    CString GetVirtualPkgDescription(int index) const;
    BOOL IsVirtualPkgSelected(int index) const;
    void SelectVirtualPkg(int index, BOOL select);
    BOOL IsPromptOnCancel() const { return m_promptOnCancel; }
    BOOL ConfirmDependencies();
    BOOL BuildModuleList();
    CDependencyHandler* GetDependencyHandler() const { return m_dependencies.get(); }

    // Strategy events.
    void OnSelectStart();
    void OnSelectModeSelect(int recommendedCount, int versionCount, int otherCount);
    void OnSelectUpdateListReady(int filterInstalled, int forceSelect);
    void OnDownloadStart();
    // May come on the download library's threads: the step is carried to the window's thread, in order.
    void OnDownloadProgress(int index, int kind, double fraction, unsigned long speed);
    void OnDownloadFinish();
    void OnDownloadFailed(const wchar_t* key);
    void OnInstallStart();
    void OnInstallPromptEura();
    void OnInstallProgress(int index, int kind, unsigned long percent);
    void OnInstallShutApp(CString name, CString second);
    void OnInstallFailed(const wchar_t* key);
    void OnInstallFinish();

    int GetUIMode() const { return m_uiMode; }
    int GetStage() const { return m_stage; }
    CTrayHelper& GetTray() { return m_tray; }
    HICON GetIcon() const { return m_icon; }
    CPPPageQueryingServer& GetQueryingPage() { return m_pageQuerying; }
    CPPPageError& GetErrorPage() { return m_pageError; }
    CPPPageNoNeedUpdate& GetNoUpdatePage() { return m_pageNoUpdate; }
    CPPPageNetworkSettings& GetNetworkPage() { return m_pageNetwork; }
    CPPPageWelcome& GetWelcomePage() { return m_pageWelcome; }
    CPPPageModeSelect& GetModeSelectPage() { return m_pageModeSelect; }
    CPPPageModuleSelect& GetModuleSelectPage() { return m_pageModuleSelect; }
    CPPPageDownloading& GetDownloadPage() { return m_pageDownloading; }
    CPPPageInstall& GetInstallPage() { return m_pageInstall; }
    const tagWIZARDENGINE& GetEngine() const { return m_engine; }

    BOOL OnInitDialog() override;
    void SubscribeWorkFlowEvents();
    void OnHookEvent(int which);

protected:
    // Every page carries the update caption as its title: a wizard shows the active page's title in its
    // caption bar, so the sheet's title would go at the first page change otherwise.
    void BuildPropPageArray() override;
    BOOL OnEraseBkgnd(CDC* pDC);
    void OnTimer(UINT_PTR id);
    LRESULT OnNotifyMsgCallBack(WPARAM wParam, LPARAM lParam);
    LRESULT OnTaskbarCreated(WPARAM wParam, LPARAM lParam);
    LRESULT OnStartWithError(WPARAM wParam, LPARAM lParam);
    LRESULT OnStartWorkFlow(WPARAM wParam, LPARAM lParam);
    LRESULT OnDownloadProgressQueued(WPARAM wParam, LPARAM lParam);
    LRESULT OnTestResultQueued(WPARAM wParam, LPARAM lParam);
    void OnEndSession(BOOL ending);
    void OnSysCommand(UINT id, LPARAM lParam);

    DECLARE_MESSAGE_MAP()

private:
    template <int Action>
    void OnSimpleEvent()
    {
        RunEventAction(s_eventActions[Action]);
    }
    // The text of "IDS_UPDATE_CAPTION"; the sheet's own caption resource when the texts lack it.
    static CString UpdateCaption();
    void RunEventAction(const tagWIZARDEVENTACTION& action);
    void ShowError(LPCWSTR key);
    void SetActivity(LPCWSTR key);
    void SetProgress(int n);
    void SetButton(CSkinButtonLite& button, BOOL enable, BOOL show, LPCWSTR textKey);

    void OnManualSetup(int show);
    void OnTestComplete(int ok);
    void OnSelfDownloadStarted();
    void OnSelfDownloadProgress(unsigned int percent);
    void OnSelfDownloadCompleted();
    void OnUpgrading();
    void OnUnHandleError();
    void OnQueryConnectingServer(unsigned long);
    void OnQueryDownloadProgress(unsigned int percent);
    int GetSelfUpdateState() const;
    void IncreaseCounter(LPCWSTR key);

    // One download progress step with what it needs of the package as it was when it came.
    struct tagDOWNLOADSTEP
    {
        int index;
        int kind;
        double fraction;
        unsigned long speed;
        BOOL hasPackage;
        DWORD size;
        BYTE type;
    };
    void HandleDownloadStep(const tagDOWNLOADSTEP& step);
    void DrainDownloadSteps();
    void BuildRows(BOOL downloadPage);
    int RowOf(int index) const;
    BOOL IsPluginAt(int index) const;
    void SetTrayProgressTip(LPCWSTR key, unsigned long percent);
    CString FormatRowTitle(LPCWSTR key, int num1, int num2) const;
    void SetDownloadSpeedCounter();
    void HookStrategyEvents(CUpdateStrategyBase* strategy);

    static const tagWIZARDEVENTACTION s_eventActions[EVA_COUNT];


    tagWIZARDENGINE m_engine;
    BOOL m_engineFromApp;
    int m_runWithError;
    CString m_errorKey;
    CPPPageWelcome m_pageWelcome;
    CPPPageNetworkSettings m_pageNetwork;
    CPPPageQueryingServer m_pageQuerying;
    CPPPageNoNeedUpdate m_pageNoUpdate;
    CPPPageModuleSelect m_pageModuleSelect;
    CPPPageDownloading m_pageDownloading;
    CPPPageInstall m_pageInstall;
    CPPPageError m_pageError;
    CPPPageModeSelect m_pageModeSelect;
    HICON m_icon;
    CNqUpdateADWnd m_banner;
    CSkinButtonLite m_backButton;
    CSkinButtonLite m_nextButton;
    CSkinButtonLite m_finishButton;
    CSkinButtonLite m_cancelButton;
    CTrayHelper m_tray;
    int m_exitCode;
    int m_uiMode;
    int m_stage;
    // Download and install bookkeeping.
    int m_downloadRedrawn;
    int m_installRedrawn;
    int m_groupStarted;
    int m_groupRow;
    int m_groupFinished;
    int m_groupCount;
    ULONGLONG m_groupDone;
    ULONGLONG m_groupBytes;
    int m_currentRow;
    int m_groupRowAdded;
    int m_packageCount;
    ULONGLONG m_finishedBytes;
    ULONGLONG m_totalBytes;
    DWORD m_downloadStartTick;
    // Package types of the strategy's list, by index (system plug-ins share one row).
    CArray<BYTE, BYTE> m_packageTypes;
    std::mutex m_stepLock;
    std::deque<tagDOWNLOADSTEP> m_steps;

    // Selection pages.
    int m_forceSelect;
    int m_selectable;
    int m_promptOnCancel;
    int m_filterInstalled;
    std::unique_ptr<CDependencyHandler> m_dependencies;
};

// The wizard of a run over the application's engine objects, for the application's component factory;
// null when memory runs out.
IUpdateWizard* CreateUpdateWizard();
