/*
 * Drives the update wizard's property sheet: it turns events of the update workflows into pages,
 * texts, progress, tray tips and window visibility, and passes the user's choices back to the
 * current strategy. Construction adds the pages and takes the engine pointers; OnInitDialog then
 * builds the controls, hooks the events and posts the message that starts the work. Download and
 * install share one set of row and group counters, which must be reset before BuildRows fills
 * them. Download steps and the network test result may come from another thread and are handed to
 * the window's thread by posted messages. CloseWizard ends the dialog with m_exitCode, so a path
 * that wants another result sets that field first.
 */
#include "CNqUpdateUICenter.h"

#include "AUStateReport.h"
#include "AppUtil.h"
#include "DependencyHandler.h"
#include "UpdateStrategyBase.h"
#include "jv/JvFmtString.h"
#include "EngineLog.h"
#include "LoadResString.h"
#include "ModuleUpdateWorkFlow.h"
#include "NetworkSetupWorkFlow.h"
#include "NqUpdateApp.h"
#include "SelfUpdateWorkFlow.h"
#include "UpdateCenterWorkFlow.h"
#include "UpdateDataCenter.h"
#include "UpdateQueryBase.h"
#include "WizardConstants.h"
#include "WizardResource.h"

#include <new>

#define WIZLOG(...) LogWrite(JV_LOG_HERE, WIZARD_LOG_LEVEL, WIZARD_TRAY_LOG_MODULE, __VA_ARGS__)

namespace {

// Explorer broadcasts this message when it creates the taskbar. Its number is assigned at run
// time, which is why the message map needs ON_REGISTERED_MESSAGE and a variable instead of a
// constant.
const UINT g_taskbarCreated = ::RegisterWindowMessageW(L"TaskbarCreated");
// The product web site behind the no-update page's link.
const wchar_t kProductSiteAddress[] = L"http://www.oskarn.com/";
const int kStatFlagRestart = 2;
const UINT kBackButtonId = ID_WIZBACK;
const UINT kNextButtonId = ID_WIZNEXT;
const UINT kFinishButtonId = ID_WIZFINISH;
// Must agree with kKiloShift, since 1 << 10 is 1024: this value chooses between bytes and KB, and
// the shift does the division.
const ULONGLONG kKilo = 1024;
const int kKiloShift = 10;
const UINT kBalloonTimeoutMs = 2000;
// Ceiling for the reported download speed, the largest 16-bit value, 65535.
const UINT kMaxCounter = 0xFFFF;
const BYTE kSysPluginType = CDependencyHandler::kSysPluginType;
const BYTE kOwnPluginType = 3;
const ULONGLONG kPercent = 100;
// The installer's second notice kind, which the install page does not show.
const int kInstallNoticeKind = 2;

}  // namespace

// Collects the engine from the running application. Without an application only the message
// function is set and the pointers stay null. dynamic_cast also gives null for a workflow that
// does not exist yet or has another type, so the wizard has to test each pointer before it uses
// it.
tagWIZARDENGINE tagWIZARDENGINE::FromApp()
{
    tagWIZARDENGINE e = {};
    e.pfnPostWorkFlowMessage = ::PostWorkFlowMessage;
    CNqUpdateApp* app = GetUpdateApp();
    if (!app)
        return e;
    e.dataCenter = app->GetDataCenter();
    e.center = app->GetUpdateCenter();
    e.network = dynamic_cast<CNetworkSetupWorkFlow*>(app->GetNetworkSetupWorkFlow());
    e.selfUpdate = dynamic_cast<CSelfUpdateWorkFlow*>(app->GetSelfUpdateWorkFlow());
    e.moduleUpdate = dynamic_cast<CModuleUpdateWorkFlow*>(app->GetModuleUpdateWorkFlow());
    return e;
}

// Each entry holds page, activity text, error text, progress and stage, in that order; -1 or
// nullptr leaves that part of the wizard as it is. EVA_CONNECTING_SERVER, for example, opens the
// querying page and sets its text but touches neither progress nor visibility. The entries are
// initialised by position, so their order must follow the enumeration.
const tagWIZARDEVENTACTION CNqUpdateUICenter::s_eventActions[EVA_COUNT] = {
    /* EVA_START_NETWORK_SETUP */ {-1, nullptr, nullptr, -1, UISTAGE_NETWORK},
    /* EVA_START_SELF_UPDATE */ {-1, nullptr, nullptr, -1, UISTAGE_SELF_UPDATE},
    /* EVA_GET_LOCAL_VERSION_FAILED */ {-1, nullptr, L"IDS_ERR_SELF_UPDATE_GET_LOCAL_VERSION_FAILED", -1, -1},
    /* EVA_QUERY_NEW_VERSION_FAILED */ {-1, nullptr, L"IDS_ERR_SELF_UPDATE_QUERY_NEW_VERSION_FAILED", -1, -1},
    /* EVA_CONNECTING_SERVER */ {WIZPAGE_QUERYING, L"IDS_ACT_CONNECTING_SERVER", nullptr, -1, -1},
    /* EVA_CONNECTION_ESTABLISHED */ {-1, L"IDS_ACT_CONNECTED_SERVER", nullptr, -1, -1},
    /* EVA_SELF_DOWNLOAD_FAILED */ {-1, nullptr, L"IDS_ERR_DOWNLOAD_UPDATE_FAILED", -1, -1},
    /* EVA_COPY_FAILED */ {-1, nullptr, L"IDS_ERR_COPY_FAILED", -1, -1},
    /* EVA_PACKAGE_DAMAGED */ {-1, nullptr, L"IDS_ERR_SELF_UPDATE_PACKAGE_DAMAGED", -1, -1},
    /* EVA_UPGRADE_COMPLETE */ {-1, L"IDS_ACT_SELF_UPDATE_UPGRADE_COMPLETE", nullptr, PROGRESS_COMPLETE, -1},
    /* EVA_COLLECT_MODULE_INFO_FAILED */ {-1, nullptr, L"IDS_ERR_COLLECTMODULEINFOFAILED", -1, -1},
    /* EVA_START_QUERY_UPDATE */ {-1, nullptr, nullptr, -1, UISTAGE_QUERY},
    /* EVA_QUERY_CONNECTION_ESTABLISHED */ {-1, L"IDS_ACT_CONNECTED_SERVER", nullptr, -1, -1},
    /* EVA_QUERY_DOWNLOAD_STARTED */ {-1, L"IDS_ACT_STARTING_QUERY_MODULE_LIST", nullptr, -1, -1},
    /* EVA_QUERY_DOWNLOAD_COMPLETED */ {-1, L"IDS_ACT_FINISH_QUERY_MODULE_LIST", nullptr, PROGRESS_COMPLETE, -1},
    /* EVA_QUERY_UPDATE_FAILED */ {-1, nullptr, L"IDS_ERR_QUERYING_MODULE_UPDATE_LIST", -1, -1},
    /* EVA_QUERY_NO_UPDATE_AVAILABLE */ {WIZPAGE_NONEEDUPDATE, nullptr, nullptr, -1, -1},
};

BEGIN_MESSAGE_MAP(CNqUpdateUICenter, CPropertySheet)
ON_WM_ERASEBKGND()
ON_WM_TIMER()
ON_MESSAGE(WM_TRAYHELPER_CALLBACK, &CNqUpdateUICenter::OnNotifyMsgCallBack)
ON_REGISTERED_MESSAGE(g_taskbarCreated, &CNqUpdateUICenter::OnTaskbarCreated)
ON_MESSAGE(WM_WIZARD_START_WITH_ERROR, &CNqUpdateUICenter::OnStartWithError)
ON_MESSAGE(WM_WIZARD_START, &CNqUpdateUICenter::OnStartWorkFlow)
ON_MESSAGE(WM_WIZARD_DOWNLOAD_STEP, &CNqUpdateUICenter::OnDownloadProgressQueued)
ON_MESSAGE(WM_WIZARD_TEST_RESULT, &CNqUpdateUICenter::OnTestResultQueued)
ON_WM_ENDSESSION()
ON_WM_SYSCOMMAND()
END_MESSAGE_MAP()

CNqUpdateUICenter::CNqUpdateUICenter(CWnd* parent, UINT startPage, const tagWIZARDENGINE* engine)
    : CPropertySheet(UINT(IDS_WIZARD_CAPTION), parent, startPage), m_engine(engine ? *engine : tagWIZARDENGINE::FromApp()),
      m_engineFromApp(engine == nullptr),
      m_runWithError(0), m_icon(nullptr), m_exitCode(WIZARD_EXIT_OK), m_uiMode(UIMODE_AUTOMATIC),
      m_stage(UISTAGE_CONSTRUCTED), m_downloadRedrawn(0), m_installRedrawn(0), m_groupStarted(0), m_groupRow(0),
      m_groupFinished(0), m_groupCount(0), m_groupDone(0), m_groupBytes(0), m_currentRow(0), m_groupRowAdded(0),
      m_packageCount(0), m_finishedBytes(0), m_totalBytes(0), m_downloadStartTick(0), m_forceSelect(0),
      m_selectable(1), m_promptOnCancel(0), m_filterInstalled(0)
{
    // An engine supplied by the caller may leave the message function null; the default is filled
    // in here, so OnStartWorkFlow can call it without a test.
    if (!m_engine.pfnPostWorkFlowMessage)
        m_engine.pfnPostWorkFlowMessage = ::PostWorkFlowMessage;
    // The order of these calls fixes the page indexes, and SetActivePage and GetActiveIndex work
    // with the WIZPAGE_ values. A page added or moved here needs the same change in those
    // constants.
    AddPage(&m_pageNoUpdate);
    AddPage(&m_pageNetwork);
    AddPage(&m_pageWelcome);
    AddPage(&m_pageQuerying);
    AddPage(&m_pageModeSelect);
    AddPage(&m_pageModuleSelect);
    AddPage(&m_pageDownloading);
    AddPage(&m_pageInstall);
    AddPage(&m_pageError);
    SetWizardMode();
    // Cleared before the sheet is created, so that no Help button appears.
    m_psh.dwFlags &= ~PSH_HASHELP;
    m_pageNoUpdate.SetSiteAddress(kProductSiteAddress);
    // LoadIconW returns a shared icon, so the wizard never destroys it.
    m_icon = ::LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDR_WIZARD_ICON));
}

CNqUpdateUICenter::~CNqUpdateUICenter()
{
    // Events raised from here on (also by workflows that outlive the wizard) reach none of its handlers.
    GetAliveGuard()->GetToken()->Kill();
}

INT_PTR CNqUpdateUICenter::DoModal()
{
    return CPropertySheet::DoModal();
}

void CNqUpdateUICenter::RunWithError(LPCWSTR key)
{
    // A key without text opens no dialog at all. Otherwise the key is stored first, because
    // OnInitDialog chooses the error start by m_runWithError and OnStartWithError later reads
    // m_errorKey.
    if (LoadResString(key).IsEmpty())
        return;
    m_runWithError = 1;
    m_errorKey = key;
    DoModal();
}

BOOL CNqUpdateUICenter::OnInitDialog()
{
    // The application makes the wizard before the top workflow: the workflows are taken when the
    // dialog starts (the data centre was taken at construction).
    if (m_engineFromApp)
    {
        const tagWIZARDENGINE app = tagWIZARDENGINE::FromApp();
        m_engine.center = app.center;
        m_engine.network = app.network;
        m_engine.selfUpdate = app.selfUpdate;
        m_engine.moduleUpdate = app.moduleUpdate;
    }
    ModifyStyle(0, DS_MODALFRAME);
    // The window stays hidden while it is being built; a stage's visibility or an error path shows
    // it later.
    ShowWizard(FALSE);
    ModifyStyle(0, WS_MINIMIZEBOX);
    // Positions count the items already there: Restore goes in at 0, and the 2 for Minimize is
    // counted with Restore in place.
    if (HMENU menu = ::GetSystemMenu(m_hWnd, FALSE))
    {
        ::InsertMenuW(menu, 0, MF_BYPOSITION | MF_STRING, SC_RESTORE, LoadResString(L"IDS_RESTORE_WINDOW").GetString());
        ::InsertMenuW(menu, 2, MF_BYPOSITION | MF_STRING, SC_MINIMIZE, LoadResString(L"IDS_MINIMIZE_WINDOW").GetString());
    }
    const BOOL result = CPropertySheet::OnInitDialog();
    SendMessage(WM_SETICON, ICON_BIG, LPARAM(m_icon));

    const RECT bannerRect = {5, 3, 105, 243};
    // The exit code has to be set before CloseWizard, which passes it to EndDialog. The same order
    // holds for the button failure below.
    if (!m_banner.Create(bannerRect, this, BANNER_ID) || !m_banner.LoadBitmap(IDB_WIZARD_BANNER))
    {
        m_exitCode = WIZARD_EXIT_FAILED;
        CloseWizard();
        return FALSE;
    }
    if (HWND tab = GetTabControl())
        ::ShowWindow(tab, SW_HIDE);
    ShowWizard(FALSE);
    SetTitle(UpdateCaption().GetString());

    // Attaches the skinned button objects to the sheet's own buttons. Until then their m_hWnd is
    // null, and SetButton and LayoutButtons skip them, so the layout call must come after this
    // step.
    if (!m_backButton.SubclassDlgItem(kBackButtonId, this) || !m_nextButton.SubclassDlgItem(kNextButtonId, this) ||
        !m_finishButton.SubclassDlgItem(kFinishButtonId, this) || !m_cancelButton.SubclassDlgItem(IDCANCEL, this))
    {
        m_exitCode = WIZARD_EXIT_FAILED;
        CloseWizard();
        return FALSE;
    }
    LayoutButtons();

    // In error mode no workflow event is hooked, so nothing can replace the error page. Both start
    // messages are posted, not sent: the handler then runs from the message loop, after this
    // method has returned.
    if (m_runWithError)
    {
        if (!PostMessage(WM_WIZARD_START_WITH_ERROR))
            return FALSE;
    }
    else
    {
        SubscribeWorkFlowEvents();
        if (!PostMessage(WM_WIZARD_START))
            return FALSE;
    }
    return result;
}

CString CNqUpdateUICenter::UpdateCaption()
{
    // The loaded text comes first; the caption in the module's string table serves when that text
    // is empty.
    CString caption = LoadResString(L"IDS_UPDATE_CAPTION");
    if (caption.IsEmpty())
        caption.LoadString(IDS_WIZARD_CAPTION);
    return caption;
}

void CNqUpdateUICenter::BuildPropPageArray()
{
    // The texts are read when the dialog starts, not at construction (start-up makes the wizard before
    // it loads them).
    const CString caption = UpdateCaption();
    SetTitle(caption.GetString());
    for (int i = 0; i < GetPageCount(); ++i)
        GetPage(i)->SetCaption(caption.GetString());
}

void CNqUpdateUICenter::LayoutButtons()
{
    if (HWND line = ::GetDlgItem(m_hWnd, SEPARATOR_ID))
    {
        // Only position and width are fixed; the separator keeps the height it was created with.
        RECT rc;
        ::GetWindowRect(line, &rc);
        ::SetWindowPos(line, nullptr, SEPARATOR_X, SEPARATOR_Y, SEPARATOR_WIDTH, rc.bottom - rc.top,
                       SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // Next and Finish share one position on purpose: SetNextButton and SetFinishButton hide the
    // other button whenever they show their own.
    const struct
    {
        CSkinButtonLite* button;
        int x;
    } places[] = {{&m_backButton, BACK_X}, {&m_nextButton, NEXT_X}, {&m_finishButton, NEXT_X}, {&m_cancelButton, CANCEL_X}};
    for (const auto& p : places)
        if (p.button->m_hWnd)
            ::SetWindowPos(p.button->m_hWnd, nullptr, p.x, BUTTON_Y, BUTTON_WIDTH, BUTTON_HEIGHT,
                           SWP_NOZORDER | SWP_NOACTIVATE);
}

// Hooks only the workflows that exist; a null one is passed over. The query object and the
// strategy are not hooked here but in OnHookEvent, when the module workflow announces them.
void CNqUpdateUICenter::SubscribeWorkFlowEvents()
{
    if (CUpdateCenterWorkFlow* c = m_engine.center)
        c->HookEvtSetUIModePreset(this, &CNqUpdateUICenter::SetUIModePreset);
    if (CNetworkSetupWorkFlow* n = m_engine.network)
    {
        n->HookEvtManualSetup(this, &CNqUpdateUICenter::OnManualSetup);
        n->HookEvtTestComplete(this, &CNqUpdateUICenter::OnTestComplete);
        n->HookEvtStartNetworkSetup(this, &CNqUpdateUICenter::OnSimpleEvent<EVA_START_NETWORK_SETUP>);
    }
    if (CSelfUpdateWorkFlow* s = m_engine.selfUpdate)
    {
        s->HookEvtStartSelfUpdate(this, &CNqUpdateUICenter::OnSimpleEvent<EVA_START_SELF_UPDATE>);
        s->HookEvtGetLocalVersionFailed(this, &CNqUpdateUICenter::OnSimpleEvent<EVA_GET_LOCAL_VERSION_FAILED>);
        s->HookEvtQueryNewVersionFailed(this, &CNqUpdateUICenter::OnSimpleEvent<EVA_QUERY_NEW_VERSION_FAILED>);
        s->HookEvtConnectingServer(this, &CNqUpdateUICenter::OnSimpleEvent<EVA_CONNECTING_SERVER>);
        s->HookEvtConnectionEstablished(this, &CNqUpdateUICenter::OnSimpleEvent<EVA_CONNECTION_ESTABLISHED>);
        s->HookEvtDownloadStarted(this, &CNqUpdateUICenter::OnSelfDownloadStarted);
        s->HookEvtDownloadProgress(this, &CNqUpdateUICenter::OnSelfDownloadProgress);
        s->HookEvtDownloadCompleted(this, &CNqUpdateUICenter::OnSelfDownloadCompleted);
        s->HookEvtDownloadFailed(this, &CNqUpdateUICenter::OnSimpleEvent<EVA_SELF_DOWNLOAD_FAILED>);
        s->HookEvtCopyFailed(this, &CNqUpdateUICenter::OnSimpleEvent<EVA_COPY_FAILED>);
        s->HookEvtPackageDamaged(this, &CNqUpdateUICenter::OnSimpleEvent<EVA_PACKAGE_DAMAGED>);
        s->HookEvtUpgrading(this, &CNqUpdateUICenter::OnUpgrading);
        s->HookEvtUpgradeComplete(this, &CNqUpdateUICenter::OnSimpleEvent<EVA_UPGRADE_COMPLETE>);
    }
    if (CModuleUpdateWorkFlow* m = m_engine.moduleUpdate)
    {
        m->HookEvtSetUIModePreset(this, &CNqUpdateUICenter::SetUIModePreset);
        m->HookEvtCollectModuleInfoFailed(this, &CNqUpdateUICenter::OnSimpleEvent<EVA_COLLECT_MODULE_INFO_FAILED>);
        m->HookEvtHookEvent(this, &CNqUpdateUICenter::OnHookEvent);
        m->HookEvtUnHandleError(this, &CNqUpdateUICenter::OnUnHandleError);
    }
}

// Raised by the module workflow when an object is ready to be hooked: nonzero stands for the query
// logic, zero for the strategy. The object is fetched at that moment, and one that is null is
// skipped without an error.
void CNqUpdateUICenter::OnHookEvent(int which)
{
    CModuleUpdateWorkFlow* m = m_engine.moduleUpdate;
    if (!m)
        return;
    if (which)
    {
        CUpdateQueryBase* q = m->GetQueryLogic();
        if (!q)
            return;
        q->HookEvtStartQueryUpdate(this, &CNqUpdateUICenter::OnSimpleEvent<EVA_START_QUERY_UPDATE>);
        q->HookEvtQueryConnectingServer(this, &CNqUpdateUICenter::OnQueryConnectingServer);
        q->HookEvtQueryConnectionEstablished(this,
                                             &CNqUpdateUICenter::OnSimpleEvent<EVA_QUERY_CONNECTION_ESTABLISHED>);
        q->HookEvtQueryDownloadStarted(this, &CNqUpdateUICenter::OnSimpleEvent<EVA_QUERY_DOWNLOAD_STARTED>);
        q->HookEvtQueryDownloadProgress(this, &CNqUpdateUICenter::OnQueryDownloadProgress);
        q->HookEvtQueryDownloadCompleted(this, &CNqUpdateUICenter::OnSimpleEvent<EVA_QUERY_DOWNLOAD_COMPLETED>);
        q->HookEvtQueryUpdateFailed(this, &CNqUpdateUICenter::OnSimpleEvent<EVA_QUERY_UPDATE_FAILED>);
        q->HookEvtQueryNoUpdateAvailable(this, &CNqUpdateUICenter::OnSimpleEvent<EVA_QUERY_NO_UPDATE_AVAILABLE>);
    }
    else
    {
        HookStrategyEvents(GetStrategy());
    }
}

// Looked up at each use instead of being stored, so the wizard keeps no pointer to a replaced
// strategy. The result is null without a module workflow, and callers must test it.
CUpdateStrategyBase* CNqUpdateUICenter::GetStrategy() const
{
    return m_engine.moduleUpdate ? m_engine.moduleUpdate->GetStrategy() : nullptr;
}

void CNqUpdateUICenter::HookStrategyEvents(CUpdateStrategyBase* s)
{
    if (!s)
        return;
    s->HookEvtSelectStart(this, &CNqUpdateUICenter::OnSelectStart);
    s->HookEvtSelectModeSelect(this, &CNqUpdateUICenter::OnSelectModeSelect);
    s->HookEvtSelectUpdateListReady(this, &CNqUpdateUICenter::OnSelectUpdateListReady);
    s->HookEvtDownloadFailed(this, &CNqUpdateUICenter::OnDownloadFailed);
    s->HookEvtDownloadStart(this, &CNqUpdateUICenter::OnDownloadStart);
    s->HookEvtDownloadProgress(this, &CNqUpdateUICenter::OnDownloadProgress);
    s->HookEvtDownloadFinish(this, &CNqUpdateUICenter::OnDownloadFinish);
    s->HookEvtInstallStart(this, &CNqUpdateUICenter::OnInstallStart);
    s->HookEvtInstallPromptEura(this, &CNqUpdateUICenter::OnInstallPromptEura);
    s->HookEvtInstallProgress(this, &CNqUpdateUICenter::OnInstallProgress);
    s->HookEvtInstallShutApp(this, &CNqUpdateUICenter::OnInstallShutApp);
    s->HookEvtInstallFailed(this, &CNqUpdateUICenter::OnInstallFailed);
    s->HookEvtInstallFinish(this, &CNqUpdateUICenter::OnInstallFinish);
    s->HookEvtUnHandleError(this, &CNqUpdateUICenter::OnUnHandleError);
}

void CNqUpdateUICenter::SetUIModePreset(enumUIModePreset mode)
{
    m_uiMode = int(mode);
}

// Records the stage, then lets the preset mode and the stage decide about the window together. In
// the tray case the icon is added only if it is not shown yet, and the window is hidden. Hiding or
// showing the window later leaves the icon alone; CloseWizard removes it. Any other result leaves
// the visibility as it was.
void CNqUpdateUICenter::ApplyStageVisibility(int stage)
{
    m_stage = stage;
    switch (GetStageVisibility(m_uiMode, stage))
    {
    case UIVIS_HIDE:
        ShowWizard(FALSE);
        break;
    case UIVIS_SHOW:
        ShowWizard(TRUE);
        break;
    case UIVIS_TRAY:
        if (!m_tray.IsIconShown())
            m_tray.AddIcon(m_hWnd, m_icon);
        ShowWizard(FALSE);
        break;
    default:
        break;
    }
}

// Carries out one table entry. Visibility comes first, then the error page, then the entry's own
// page, so an entry with both an error and a page would end on the page; no entry in the table has
// both. Progress 0 is a real value, which is why the tests compare with >= 0.
void CNqUpdateUICenter::RunEventAction(const tagWIZARDEVENTACTION& action)
{
    if (action.stage >= 0)
        ApplyStageVisibility(action.stage);
    if (action.errorKey)
        ShowError(action.errorKey);
    if (action.page >= 0)
        SetActivePage(action.page);
    if (action.activityKey)
        SetActivity(action.activityKey);
    if (action.progress >= 0)
        SetProgress(action.progress);
}

void CNqUpdateUICenter::ShowError(LPCWSTR key)
{
    SetActivePage(WIZPAGE_ERROR);
    m_pageError.SetErrorText(key);
}

void CNqUpdateUICenter::SetActivity(LPCWSTR key)
{
    m_pageQuerying.SetActivityText(key);
}

void CNqUpdateUICenter::SetProgress(int n)
{
    m_pageQuerying.SetProgress(n);
}

int CNqUpdateUICenter::GetSelfUpdateState() const
{
    return m_engine.selfUpdate ? m_engine.selfUpdate->GetState() : 0;
}

void CNqUpdateUICenter::IncreaseCounter(LPCWSTR key)
{
    if (m_engine.dataCenter)
        m_engine.dataCenter->GetStateReport().IncreaseCounter(key);
}

void CNqUpdateUICenter::OnManualSetup(int show)
{
    if (show)
        SetActivePage(WIZPAGE_WELCOME);
}

void CNqUpdateUICenter::OnTestComplete(int ok)
{
    // The test ends on the download library's thread; the page and its message box belong to this one.
    if (m_hWnd && ::GetWindowThreadProcessId(m_hWnd, nullptr) != ::GetCurrentThreadId())
    {
        ::PostMessageW(m_hWnd, WM_WIZARD_TEST_RESULT, WPARAM(ok), 0);
        // The posted message leads through OnTestResultQueued back into this method, this time on
        // the window's thread, where the test above no longer holds.
        return;
    }
    // A result that arrives when no test is running any more is dropped and does not reach the
    // counters.
    if (!m_pageNetwork.IsTesting())
        return;
    m_pageNetwork.OnTestResult(ok);
    IncreaseCounter(ok ? L"wTestBtnSucCount" : L"wTestBtnFailCount");
}

void CNqUpdateUICenter::OnSelfDownloadStarted()
{
    // The self-update workflow raises the same download events for the update information and for
    // the update itself. Its state at the time of the event decides which of the two texts fits;
    // the progress and completion handlers below do likewise.
    SetActivity(GetSelfUpdateState() == SELF_UPDATE_STATE_DOWNLOADING ? L"IDS_ACT_STARTING_DOWNLOAD_UPDATE"
                                                                       : L"IDS_ACT_STARTING_DOWNLOAD_UPDATE_INFO");
}

void CNqUpdateUICenter::OnSelfDownloadProgress(unsigned int percent)
{
    SetActivity(GetSelfUpdateState() == SELF_UPDATE_STATE_DOWNLOADING ? L"IDS_ACT_DOWNLOADING_UPDATE"
                                                                       : L"IDS_ACT_QUERYING_UPDATE");
    SetProgress(int(percent));
}

void CNqUpdateUICenter::OnSelfDownloadCompleted()
{
    SetActivity(GetSelfUpdateState() == SELF_UPDATE_STATE_DOWNLOADING ? L"IDS_ACT_DOWNLOAD_UPDATE_COMPLETE"
                                                                       : L"IDS_ACT_DOWNLOAD_UPDATE_INFO_COMPLETE");
}

void CNqUpdateUICenter::OnUpgrading()
{
    SetActivePage(WIZPAGE_QUERYING);
    // Paints pending areas at once, without waiting for the message loop.
    if (m_hWnd)
        ::UpdateWindow(m_hWnd);
    m_pageQuerying.SetWelcomeText(L"IDS_QUERY_PAGE_DEFAULT_WELCOME");
    m_pageQuerying.SetPromptText(L"IDS_QUERY_PAGE_DEFAULT_PROMPT");
    SetActivity(L"IDS_ACT_SELF_UPDATE_UPGRADING");
    SetProgress(UPGRADING_PROGRESS);
}

void CNqUpdateUICenter::OnUnHandleError()
{
    // OnInstallStart may have taken Close out of the system menu; it is put back so that the user
    // can leave the error page.
    SetCloseMenuItem(TRUE);
    if (m_hWnd)
        ::UpdateWindow(m_hWnd);
    ShowError(L"IDS_ERR_UPDATEEXE_ABNORMAL");
}

void CNqUpdateUICenter::OnQueryConnectingServer(unsigned long)
{
    SetActivePage(WIZPAGE_QUERYING);
    SetActivity(L"IDS_ACT_CONNECTING_SERVER");
}

void CNqUpdateUICenter::OnQueryDownloadProgress(unsigned int percent)
{
    SetActivity(L"IDS_ACT_QUERYING_MODULE_LIST");
    SetProgress(int(percent));
}

// Sends the cancel to whichever part is running, judged by the state of the top workflow: the
// self-update, or the query of the module update. In any other state, or when the object is null,
// nothing happens.
void CNqUpdateUICenter::CancelQuery()
{
    const int state = m_engine.center ? m_engine.center->GetState() : 0;
    if (state == CENTER_STATE_SELF_UPDATE)
    {
        if (m_engine.selfUpdate)
            m_engine.selfUpdate->Cancel();
    }
    else if (state == CENTER_STATE_MODULE_UPDATE)
    {
        CUpdateQueryBase* q = m_engine.moduleUpdate ? m_engine.moduleUpdate->GetQueryLogic() : nullptr;
        if (q)
            q->Cancel();
    }
}

void CNqUpdateUICenter::ShowWizard(BOOL show)
{
    if (!m_hWnd)
        return;
    // Showing sets the size every time, because the hide branch passes zero width and height
    // without SWP_NOSIZE. The client size is first enlarged by frame and caption, then the real
    // window rectangle is measured and centred: on a desktop 1920 wide, a window 500 wide gets its
    // left edge at (1920 - 500) / 2 = 710. A position the user has chosen is not kept.
    if (show)
    {
        RECT rc = {0, 0, WIZARD_CLIENT_WIDTH, WIZARD_CLIENT_HEIGHT};
        ::AdjustWindowRectEx(&rc, GetStyle(), FALSE, DWORD(::GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE)));
        ::SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, rc.right - rc.left, rc.bottom - rc.top,
                       SWP_SHOWWINDOW | SWP_NOMOVE);
        RECT window = {};
        ::GetWindowRect(m_hWnd, &window);
        RECT desktop = {};
        ::GetWindowRect(::GetDesktopWindow(), &desktop);
        const int w = window.right - window.left;
        const int h = window.bottom - window.top;
        ::SetWindowPos(m_hWnd, nullptr, desktop.left + (desktop.right - desktop.left - w) / 2,
                       desktop.top + (desktop.bottom - desktop.top - h) / 2, 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        ::SetForegroundWindow(m_hWnd);
    }
    else
    {
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void CNqUpdateUICenter::SetButton(CSkinButtonLite& button, BOOL enable, BOOL show, LPCWSTR textKey)
{
    if (!button.m_hWnd)
        return;
    button.SetWindowText(LoadResString(textKey).GetString());
    button.EnableWindow(enable);
    button.ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CNqUpdateUICenter::SetBackButton(BOOL enable, BOOL show, LPCWSTR textKey)
{
    SetButton(m_backButton, enable, show, textKey);
}

void CNqUpdateUICenter::SetNextButton(BOOL enable, BOOL show, LPCWSTR textKey)
{
    if (!m_nextButton.m_hWnd)
        return;
    SetButton(m_nextButton, enable, show, textKey);
    // Both buttons occupy the same place, so showing one must hide the other. Hiding Next does not
    // bring Finish back.
    if (show && m_finishButton.m_hWnd)
        m_finishButton.ShowWindow(SW_HIDE);
}

void CNqUpdateUICenter::SetFinishButton(BOOL enable, BOOL show, LPCWSTR textKey)
{
    if (!m_finishButton.m_hWnd)
        return;
    SetButton(m_finishButton, enable, show, textKey);
    if (show && m_nextButton.m_hWnd)
        m_nextButton.ShowWindow(SW_HIDE);
}

void CNqUpdateUICenter::SetCancelButton(BOOL enable, BOOL show, LPCWSTR textKey)
{
    SetButton(m_cancelButton, enable, show, textKey);
}

void CNqUpdateUICenter::CloseWizard()
{
    // The icon is removed while the window that receives its messages still exists.
    m_tray.RemoveIcon();
    EndDialog(m_exitCode);
}

// Removing SC_CLOSE from the system menu also disables the close box in the caption, hence the
// redraw of the frame at the end. GetMenuState answers -1 for a command that is not in the menu.
// The install handlers take the item out at the start and put it back on success or failure.
void CNqUpdateUICenter::SetCloseMenuItem(BOOL present)
{
    if (!m_hWnd)
        return;
    if (HMENU menu = ::GetSystemMenu(m_hWnd, FALSE))
    {
        // By command, so that a second removal or insertion changes nothing else.
        const BOOL there = ::GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND) != UINT(-1);
        if (present && !there)
            ::InsertMenuW(menu, CLOSE_MENU_POSITION, MF_BYPOSITION | MF_STRING, SC_CLOSE,
                          LoadResString(L"IDS_CLOSE").GetString());
        else if (!present && there)
            ::DeleteMenu(menu, SC_CLOSE, MF_BYCOMMAND);
    }
    ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_FRAME | RDW_ERASENOW | RDW_UPDATENOW | RDW_INVALIDATE);
}

// Decides whether the end of the workflow also ends the dialog. The code is stored first, so that
// a window which stays open still returns it when it is closed later.
void CNqUpdateUICenter::OnWorkFlowExit(int exitCode)
{
    m_exitCode = exitCode;
    switch (exitCode)
    {
    case WIZARD_EXIT_OK:
    {
        // A window that is hidden with no tray stage could never be closed by the user, so it ends
        // here whatever page is active.
        if (!IsTrayStage() && IsWizardHidden())
        {
            CloseWizard();
            return;
        }
        const int active = GetActiveIndex();
        // These two pages show a result the user should be able to read, so the dialog stays open
        // until the user closes it.
        if (active == WIZPAGE_NONEEDUPDATE || active == WIZPAGE_INSTALL)
            return;
        CloseWizard();
        break;
    }
    case WIZARD_EXIT_RELAUNCH:
    case WIZARD_EXIT_SESSION_END:
        CloseWizard();
        break;
    case WIZARD_EXIT_FAILED:
        // Nobody would see the error page of a hidden window, so the dialog ends instead.
        if (IsWizardHidden())
            CloseWizard();
        else
            SetActivePage(WIZPAGE_ERROR);
        break;
    default:
        break;
    }
}

BOOL CNqUpdateUICenter::OnEraseBkgnd(CDC* pDC)
{
    Default();
    RECT rc;
    GetClientRect(&rc);
    pDC->FillSolidRect(&rc, WIZARD_BACKGROUND_COLOR);
    return TRUE;
}

void CNqUpdateUICenter::OnTimer(UINT_PTR id)
{
    m_tray.OnTimer(id);
    CPropertySheet::OnTimer(id);
}

LRESULT CNqUpdateUICenter::OnNotifyMsgCallBack(WPARAM wParam, LPARAM lParam)
{
    WIZLOG(L"CNqUpdateUICenter::OnNotifyMsgCallBack:lParam_%lu", static_cast<unsigned long>(lParam));
    m_tray.OnNotifyMsgCallBack(wParam, lParam);
    const UINT what = UINT(lParam);
    // lParam carries the mouse or balloon message of the icon. A click, a double click or a click
    // on the balloon brings the window back, but only in a tray stage and while it is hidden.
    if (what == WM_LBUTTONUP || what == WM_LBUTTONDBLCLK || what == TRAY_NIN_BALLOONUSERCLICK)
    {
        WIZLOG(L"%s", L"CNqUpdateUICenter::OnNotifyMsgCallBack:TTNIN_BALLOONUSERCLICK");
        if (IsTrayStage() && IsWizardHidden())
        {
            WIZLOG(L"CNqUpdateUICenter::OnNotifyMsgCallBack:ShowUI(TRUE)");
            ShowWizard(TRUE);
        }
    }
    return 1;
}

LRESULT CNqUpdateUICenter::OnTaskbarCreated(WPARAM, LPARAM)
{
    // A new taskbar starts without the icons of the old one, so the icon is restored, but only if
    // the wizard had one.
    if (m_tray.IsIconShown())
        m_tray.OnTaskbarCreated();
    return 1;
}

LRESULT CNqUpdateUICenter::OnStartWithError(WPARAM, LPARAM)
{
    ShowWizard(FALSE);
    ModifyStyle(DS_MODALFRAME, 0);
    CUpdateDataCenter* dc = m_engine.dataCenter;
    if (!dc)
        return 1;
    const int startMode = dc->GetStartMode();
    const int flag1 = dc->GetStatFlag1();
    // Only the two start modes named here get a visible error page. If that page cannot be
    // activated, the dialog is ended, as the window would otherwise stay hidden. The branches
    // below never show the window and end with the failure code at once.
    if (startMode == kStartModeManual || startMode == kStartModeVersion)
    {
        dc->SetExitStartUpdateModule(FALSE, -1);
        if (SetActivePage(WIZPAGE_ERROR))
        {
            m_pageError.SetErrorText(m_errorKey.GetString());
            ShowWizard(TRUE);
        }
        else
        {
            m_exitCode = WIZARD_EXIT_FAILED;
            CloseWizard();
        }
    }
    else if (startMode == kStartModeRestart && flag1 == kStatFlagRestart)
    {
        dc->SetExitStartUpdateModule(TRUE, 0);
        m_exitCode = WIZARD_EXIT_FAILED;
        CloseWizard();
    }
    else
    {
        dc->SetExitStartUpdateModule(FALSE, -1);
        m_exitCode = WIZARD_EXIT_FAILED;
        CloseWizard();
    }
    return 1;
}

LRESULT CNqUpdateUICenter::OnStartWorkFlow(WPARAM, LPARAM)
{
    ShowWizard(FALSE);
    // Takes away the frame style that OnInitDialog has set.
    ModifyStyle(DS_MODALFRAME, 0);
    IWorkFlowBase* top = m_engine.center;
    // Hands control to the top workflow; from here on its events move the wizard. If the message
    // is refused no event would follow, so the dialog is closed instead of waiting hidden.
    if (!m_engine.pfnPostWorkFlowMessage(top, WFM_START, nullptr, 0))
    {
        CloseWizard();
        return 0;
    }
    return 1;
}

void CNqUpdateUICenter::OnEndSession(BOOL ending)
{
    // The argument is FALSE when the session is not ending after all; the wizard then carries on.
    if (ending)
        EndDialog(WIZARD_EXIT_SESSION_END);
}

void CNqUpdateUICenter::OnSysCommand(UINT id, LPARAM lParam)
{
    // Windows uses the low four bits of a system command internally, so they are masked off before
    // the comparison.
    if ((id & 0xFFF0) == SC_MINIMIZE)
    {
        const int active = GetActiveIndex();
        if (active == WIZPAGE_DOWNLOADING)
            IncreaseCounter(L"wClickMinimiseWhenDownload");
        else if (active == WIZPAGE_INSTALL)
            IncreaseCounter(L"wClickMinimiseWhenInstall");
        // In a tray stage minimising hides the window and leaves the icon as the way back;
        // otherwise the base class minimises to the taskbar. The click has been counted by then in
        // either case.
        if (IsTrayStage() && !IsWizardHidden())
        {
            ShowWizard(FALSE);
            return;
        }
    }
    CPropertySheet::OnSysCommand(id, lParam);
}

// Builds the text from bytes per second and byte counts. With speed 65536, 2097152 bytes done of
// 10485760, the rest takes 8388608 / 65536 = 128 seconds, shown as 2 minutes 8 seconds, followed
// by 2048 KB of 10240 KB. Speed 0 would divide by zero, and done above total would wrap around in
// unsigned arithmetic, so both return a plain 0.
CString CNqUpdateUICenter::FormatRemainingTime(unsigned long speed, ULONGLONG done, ULONGLONG total)
{
    if (speed == 0 || done > total)
        return CString(L"0");
    const unsigned long seconds = (unsigned long)((total - done) / speed);
    const unsigned long s = seconds % 60;
    const unsigned long m = seconds / 60;
    const CString minuteWord = LoadResString(L"IDS_TIME_MINUTE");
    const CString secondWord = LoadResString(L"IDS_TIME_SECOND");
    CString time;
    if (m == 0)
        time.Format(L"%lu%ls", s, secondWord.GetString());
    else if (s > 0)
        time.Format(L"%lu%ls%lu%ls", m, minuteWord.GetString(), s, secondWord.GetString());
    else
        time.Format(L"%lu%ls", m, minuteWord.GetString());
    CString result;
    // The total alone picks the unit for both amounts: exactly 1024 bytes is still shown in bytes,
    // 1025 in KB.
    if (total > kKilo)
        result.Format(L"%ls(%lu KB/ %lu KB)", time.GetString(), (unsigned long)(done >> kKiloShift),
                      (unsigned long)(total >> kKiloShift));
    else
        result.Format(L"%ls(%lu B/ %lu B)", time.GetString(), (unsigned long)done, (unsigned long)total);
    return result;
}

// Selection pages

void CNqUpdateUICenter::OnSelectStart()
{
    ApplyStageVisibility(UISTAGE_SELECT);
}

void CNqUpdateUICenter::OnSelectModeSelect(int recommendedCount, int versionCount, int otherCount)
{
    const CString product = m_engine.dataCenter ? m_engine.dataCenter->GetProductName() : CString();
    m_pageModeSelect.SetModeCounts(product.GetString(), recommendedCount, versionCount, otherCount);
    SetActivePage(WIZPAGE_MODESELECT);
}

void CNqUpdateUICenter::SelectUpdateMode(BOOL proceed, int mode)
{
    // Returns the answer to the question that OnSelectModeSelect put on the page.
    if (CUpdateStrategyBase* strategy = GetStrategy())
        strategy->OnModeSelected(proceed, mode);
}

void CNqUpdateUICenter::OnSelectUpdateListReady(int filterInstalled, int forceSelect)
{
    const CString product = m_engine.dataCenter ? m_engine.dataCenter->GetProductName() : CString();
    if (IsTrayStage())
    {
        CFmtString fmt;
        fmt.SetParam(L"CON", product.GetString());
        if (!filterInstalled)
            m_tray.SetTipText(fmt.DoFormat(LoadResString(L"IDS_MODULEPAGE_TRAYTIP").GetString()));
        if (IsWizardHidden())
            m_tray.ShowBallonTips(kBalloonTimeoutMs, L"",
                                  fmt.DoFormat(LoadResString(L"IDS_MODULEPAGE_TRAYTIPSELECT").GetString()), 0);
    }
    // Both flags must be stored before BuildModuleList, which reads them for the dependency
    // filter, the forced selection and the rights on the page. If the list cannot be built, the
    // user gets the general error page.
    m_forceSelect = forceSelect;
    m_filterInstalled = filterInstalled;
    if (!BuildModuleList())
        OnUnHandleError();
}

BOOL CNqUpdateUICenter::BuildModuleList()
{
    // The handler is made on first use and kept, since the selection methods below work on its
    // list. The nothrow form turns lack of memory into FALSE.
    if (!m_dependencies)
    {
        m_dependencies.reset(new (std::nothrow) CDependencyHandler(m_engine.dataCenter));
        if (!m_dependencies)
            return FALSE;
    }
    CUpdateStrategyBase* strategy = GetStrategy();
    if (!strategy || !m_engine.dataCenter)
        return FALSE;
    CStringList guids;
    strategy->GetPackageList(guids);
    // The filter has to be set before the list is built from the strategy's packages.
    m_dependencies->SetFilterInstalledDepends(m_filterInstalled);
    if (!m_dependencies->BuildVirtualPkgList(&guids, m_forceSelect, TRUE))
        return FALSE;

    // What each server strategy lets the user do on the page.
    struct PageRule
    {
        int strategy;
        int selectable; // -1: only while installed dependencies are not filtered
        int promptOnCancel;
        LPCWSTR titleKey;
    };
    static const PageRule kPageRules[] = {
        {UPDATESTRATEGY_MANUAL, 1, 0, L"IDS_MODULEPAGE_TITLESTRING"},
        {UPDATESTRATEGY_AU_PROMPT_DNP, 1, 1, L"IDS_MODULEPAGE_AUPROMPTTITLE"},
        {UPDATESTRATEGY_AU_PROMPT_DP, -1, 1, L"IDS_MODULEPAGE_AUPROMPTTITLE"},
        {UPDATESTRATEGY_AU_FORCE_DNP, 0, 0, L"IDS_MODULEPAGE_AUFORCETITLE"},
        {UPDATESTRATEGY_AU_FORCE_DP, 0, 0, L"IDS_MODULEPAGE_AUFORCETITLE"},
    };
    const int server = m_engine.dataCenter->GetServerUpdateStrategy();
    const PageRule* rule = nullptr;
    for (const auto& r : kPageRules)
        if (r.strategy == server)
            rule = &r;
    // A server strategy without a rule fails here, before the page has been touched, and the
    // caller then shows the error.
    if (!rule)
        return FALSE;
    // A rule of -1 depends on the filter: for UPDATESTRATEGY_AU_PROMPT_DP the list is selectable
    // with m_filterInstalled 0 and locked with 1. A rule of 0 or 1 applies as it stands.
    m_selectable = rule->selectable < 0 ? (m_filterInstalled ? 0 : 1) : rule->selectable;
    m_promptOnCancel = rule->promptOnCancel;
    CFmtString fmt;
    fmt.SetParam(L"CON", m_engine.dataCenter->GetProductName().GetString());
    m_pageModuleSelect.SetTitleText(fmt.DoFormat(LoadResString(rule->titleKey).GetString()));
    m_pageModuleSelect.SetShowSize(m_filterInstalled == 0);
    m_pageModuleSelect.SetSelectable(m_selectable);
    m_pageModuleSelect.SetListStyle(m_engine.dataCenter->IsVersionUpdate());
    SetActivePage(WIZPAGE_MODULESELECT);

    const int count = m_dependencies->GetVirtualPkgCount();
    int index = 0;
    // GetNextVirtualPkg moves pos forward, while index is counted beside it to mark the last
    // entry: with three entries the third call, index 2, passes TRUE.
    for (POSITION pos = m_dependencies->GetHeadPosition(); pos; ++index)
    {
        const tagVIRTUALPKGINFO* entry = m_dependencies->GetNextVirtualPkg(pos);
        m_pageModuleSelect.AddVirtualPkg(entry->title.GetString(), entry->selected, index == count - 1);
    }
    m_pageModuleSelect.UpdateDownloadSize(m_dependencies->GetTotalSize());
    return TRUE;
}

void CNqUpdateUICenter::ConfirmModuleList(BOOL proceed, int option)
{
    CUpdateStrategyBase* strategy = GetStrategy();
    if (!strategy || !m_dependencies)
        return;
    // When the user declines, the strategy still gets its answer, with an empty list.
    CStringList guids;
    if (proceed)
        m_dependencies->GetSelectedPackages(&guids);
    strategy->OnPackagesChosen(proceed, option, &guids);
}

CString CNqUpdateUICenter::GetVirtualPkgDescription(int index) const
{
    // Without a handler or an entry at this index the answer is an empty text;
    // IsVirtualPkgSelected answers FALSE in the same way.
    const tagVIRTUALPKGINFO* entry = m_dependencies ? m_dependencies->GetVirtualPkg(index) : nullptr;
    return entry ? entry->description : CString();
}

BOOL CNqUpdateUICenter::IsVirtualPkgSelected(int index) const
{
    const tagVIRTUALPKGINFO* entry = m_dependencies ? m_dependencies->GetVirtualPkg(index) : nullptr;
    return entry ? entry->selected : FALSE;
}

void CNqUpdateUICenter::SelectVirtualPkg(int index, BOOL select)
{
    if (!m_dependencies)
        return;
    // A version update allows a single choice, so the clicked entry replaces the previous one and
    // the select argument is ignored. Otherwise each entry is set on its own. The size shown is
    // recomputed in both cases.
    if (m_engine.dataCenter && m_engine.dataCenter->IsVersionUpdate())
        m_dependencies->SelectOnly(index);
    else
        m_dependencies->SetSelected(index, select);
    m_pageModuleSelect.UpdateDownloadSize(m_dependencies->GetTotalSize());
}

// TRUE lets the page go on; FALSE means the user declined and the selection has been changed, so
// the page must stay. No question is asked for a version update, for a list the user cannot
// change, or when the handler finds nothing superseded.
BOOL CNqUpdateUICenter::ConfirmDependencies()
{
    if (!m_engine.dataCenter || m_engine.dataCenter->IsVersionUpdate() || !m_dependencies || !m_selectable)
        return TRUE;
    CString newest;
    CStringList titles;
    CArray<int, int> indexes;
    if (!m_dependencies->GetSupersededPackages(newest, &titles, &indexes))
        return TRUE;
    // The handler lists the newest selected entry among those it supersedes (it is not newer than
    // itself), with any of the same level: those stay selected and are not named.
    DWORD topVersion = 0, topKb = 0;
    WORD topPatch = 0;
    // The first pass finds the highest level among the listed entries, starting from zero. The
    // second keeps only those that differ from it. With levels 1, 2, 3 and 3 the highest is 3, so
    // the entries at 1 and 2 are named and both at 3 stay selected.
    for (INT_PTR i = 0; i < indexes.GetSize(); ++i)
        if (const tagVIRTUALPKGINFO* e = m_dependencies->GetVirtualPkg(indexes[i]))
            if (VersionCompare(e->dependVersion, e->dependPatch, e->dependKb, topVersion, topPatch, topKb) > 0)
            {
                topVersion = e->dependVersion;
                topPatch = e->dependPatch;
                topKb = e->dependKb;
            }
    titles.RemoveAll();
    CArray<int, int> superseded;
    for (INT_PTR i = 0; i < indexes.GetSize(); ++i)
    {
        const tagVIRTUALPKGINFO* e = m_dependencies->GetVirtualPkg(indexes[i]);
        if (!e || VersionCompare(e->dependVersion, e->dependPatch, e->dependKb, topVersion, topPatch, topKb) == 0)
            continue;
        superseded.Add(indexes[i]);
        titles.AddTail(e->title);
    }
    // From here on indexes holds the reduced list, because UnselectPackages below must not clear
    // the newest entry.
    indexes.Copy(superseded);
    // If the listed entries all have the same level, nothing is superseded and no message appears.
    if (titles.IsEmpty())
        return TRUE;
    m_engine.dataCenter->SetDependTipShown(TRUE);
    CString lines;
    const CString prefix = LoadResString(L"IDS_MODULEPAGE_DEPENDTIP2");
    for (POSITION pos = titles.GetHeadPosition(); pos;)
        lines += prefix + titles.GetNext(pos) + L"\r\n";
    CFmtString fmt;
    fmt.SetParam(L"CON1", lines.GetString());
    fmt.SetParam(L"CON2", newest.GetString());
    CString message = fmt.DoFormat(LoadResString(L"IDS_MODULEPAGE_DEPENDTIP1").GetString());
    // The same formatter is used for a second text with other parameters, so the earlier ones are
    // cleared first.
    fmt.Reset();
    fmt.SetParam(L"CON", newest.GetString());
    message += L"\r\n" + lines + L"\r\n" + fmt.DoFormat(LoadResString(L"IDS_MODULEPAGE_DEPENDTIP3").GetString());
    const CString caption = LoadResString(L"IDS_PROMPT_WORD");
    if (::MessageBoxW(m_hWnd, message.GetString(), caption.GetString(), MB_ICONINFORMATION | MB_OKCANCEL) == IDOK)
        return TRUE;
    // The user declined: the older entries are deselected in the handler, and the page's check
    // marks are then rebuilt from it, so that list, marks and size agree again.
    m_dependencies->UnselectPackages(&indexes);
    CArray<int, int> checks;
    const int count = m_dependencies->GetVirtualPkgCount();
    checks.SetSize(count);
    for (int i = 0; i < count; ++i)
        checks[i] = IsVirtualPkgSelected(i) ? 1 : 0;
    m_pageModuleSelect.SetChecks(checks);
    m_pageModuleSelect.UpdateDownloadSize(m_dependencies->GetTotalSize());
    return FALSE;
}

// Download and install pages

BOOL CNqUpdateUICenter::IsPluginAt(int index) const
{
    // Indexes outside the list that BuildRows recorded count as ordinary packages, so events that
    // come before the list or carry a bad index do no harm here.
    return index >= 0 && index < int(m_packageTypes.GetSize()) && m_packageTypes[index] == kSysPluginType;
}

// Converts a package index into a page row. The system plugins share one row, so packages after
// the group move up by the group's size less one. With packages 0 to 4 and plugins at 1, 2 and 3,
// m_groupRow is 1 and m_groupCount is 3, so package 4 lands in row 4 + 1 - 3 = 2. This relies on
// the plugins standing next to each other in the list.
int CNqUpdateUICenter::RowOf(int index) const
{
    if (m_groupStarted && index > m_groupRow)
        return index + 1 - m_groupCount;
    return index;
}

CString CNqUpdateUICenter::FormatRowTitle(LPCWSTR key, int num1, int num2) const
{
    CFmtString fmt;
    fmt.SetParamNumber(L"NUM1", num1, L"%d");
    fmt.SetParamNumber(L"NUM2", num2, L"%d");
    return CString(fmt.DoFormat(LoadResString(key).GetString()));
}

void CNqUpdateUICenter::SetTrayProgressTip(LPCWSTR key, unsigned long percent)
{
    if (!IsTrayStage())
        return;
    CFmtString fmt;
    fmt.SetParamNumber(L"NUM", percent, L"%lu");
    m_tray.SetTipText(fmt.DoFormat(LoadResString(key).GetString()));
}

// Fills the download or install page from the strategy's package list. System plugins are gathered
// under one common row, added when the first of them turns up; other known packages get a row of
// their own. The group count and the byte sums are added to, not reset, so the caller must clear
// them beforehand.
void CNqUpdateUICenter::BuildRows(BOOL downloadPage)
{
    m_packageTypes.RemoveAll();
    CUpdateStrategyBase* strategy = GetStrategy();
    CStringList guids;
    if (strategy)
        strategy->GetPackageList(guids);
    m_packageCount = int(guids.GetCount());
    m_groupRowAdded = 0;
    for (POSITION pos = guids.GetHeadPosition(); pos;)
    {
        const CString guid = guids.GetNext(pos);
        const tagUPDATEPKGINFO* pkg = m_engine.dataCenter ? m_engine.dataCenter->GetPkgInfo(guid.GetString()) : nullptr;
        // A type is stored for every package, 0 for an unknown one, so that the array can be
        // indexed with the package index of later events.
        m_packageTypes.Add(pkg ? pkg->cPACKAGE_TYPE : 0);
        if (!pkg)
            continue;
        if (pkg->cPACKAGE_TYPE == kSysPluginType)
        {
            ++m_groupCount;
            m_groupBytes += pkg->dwPACKAGE_FILESIZE;
            if (!m_groupRowAdded)
            {
                const CString title = LoadResString(L"IDS_SYSPLUGINTITLE");
                if (downloadPage)
                    m_pageDownloading.AddItem(title.GetString());
                else
                    m_pageInstall.AddItem(title.GetString());
                m_groupRowAdded = 1;
            }
        }
        else if (downloadPage)
        {
            m_pageDownloading.AddItem(pkg->strPACKAGE_NAME.GetString());
        }
        else
        {
            m_pageInstall.AddItem(pkg->strPACKAGE_NAME.GetString());
        }
        // Only the download needs the overall byte total; the install reckons its overall progress
        // by package count.
        if (downloadPage)
            m_totalBytes += pkg->dwPACKAGE_FILESIZE;
    }
    // The title counts rows, not packages: four packages of which two are system plugins give
    // three rows.
    if (downloadPage)
        m_pageDownloading.SetTitleText(
            FormatRowTitle(L"IDS_DOWNLOADPAGE_DOWNLOADTIP", 0, m_pageDownloading.GetItemCount()).GetString());
    else
        m_pageInstall.SetTitleText(
            FormatRowTitle(L"IDS_INSTALLPAGE_INSTALLTIP", 0, m_pageInstall.GetItemCount()).GetString());
}

void CNqUpdateUICenter::OnDownloadStart()
{
    // Starting point for the average speed that SetDownloadSpeedCounter reports.
    m_downloadStartTick = ::GetTickCount();
    SetActivePage(WIZPAGE_DOWNLOADING);
    ApplyStageVisibility(UISTAGE_DOWNLOAD);
    if (IsTrayStage())
    {
        SetTrayProgressTip(L"IDS_DOWNLOADPAGE_TRAYPRGTIP", 0);
        if (IsWizardHidden())
            m_tray.ShowBallonTips(kBalloonTimeoutMs, L"", LoadResString(L"IDS_DOWNLOADPAGE_TRAYBALLOONTIP").GetString(), 0);
    }
    // Counters and sums may still hold values of an earlier run, and BuildRows adds to some of
    // them. They are cleared first, together with queued steps that belong to the previous
    // download.
    m_groupStarted = m_groupRow = m_currentRow = 0;
    m_groupCount = 0;
    m_groupFinished = 0;
    m_finishedBytes = m_totalBytes = m_groupBytes = 0;
    {
        std::lock_guard<std::mutex> lock(m_stepLock);
        m_steps.clear();
    }
    BuildRows(TRUE);
}

void CNqUpdateUICenter::OnDownloadProgress(int index, int kind, double fraction, unsigned long speed)
{
    // The package's size and type are copied while the event is raised. By the time the step is
    // taken from the queue, the strategy may already be at the next package. Without a current
    // package hasPackage stays FALSE.
    tagDOWNLOADSTEP step = {index, kind, fraction, speed, FALSE, 0, 0};
    if (CUpdateStrategyBase* strategy = GetStrategy())
        if (const tagUPDATEPKGINFO* pkg = strategy->GetCurrentPkgInfo())
        {
            step.hasPackage = TRUE;
            step.size = pkg->dwPACKAGE_FILESIZE;
            step.type = pkg->cPACKAGE_TYPE;
        }
    {
        // Steps always go through the queue, even on the window's own thread, so they are handled
        // in the order in which they came.
        std::lock_guard<std::mutex> lock(m_stepLock);
        m_steps.push_back(step);
    }
    // On the window's thread the queue is worked off at once; from another thread a message asks
    // the window to do it. Without a window the step waits in the queue for a later drain.
    if (m_hWnd && ::GetWindowThreadProcessId(m_hWnd, nullptr) == ::GetCurrentThreadId())
        DrainDownloadSteps();
    else if (m_hWnd)
        ::PostMessageW(m_hWnd, WM_WIZARD_DOWNLOAD_STEP, 0, 0);
}

LRESULT CNqUpdateUICenter::OnTestResultQueued(WPARAM wParam, LPARAM)
{
    OnTestComplete(int(wParam));
    return 0;
}

LRESULT CNqUpdateUICenter::OnDownloadProgressQueued(WPARAM, LPARAM)
{
    DrainDownloadSteps();
    return 0;
}

void CNqUpdateUICenter::DrainDownloadSteps()
{
    for (;;)
    {
        tagDOWNLOADSTEP step;
        {
            // The lock covers only the removal of one step and is released before the step is
            // handled, so the download thread never waits for drawing. One drain takes everything
            // queued, and messages posted for steps already handled then find an empty queue.
            std::lock_guard<std::mutex> lock(m_stepLock);
            if (m_steps.empty())
                return;
            step = m_steps.front();
            m_steps.pop_front();
        }
        HandleDownloadStep(step);
    }
}

void CNqUpdateUICenter::HandleDownloadStep(const tagDOWNLOADSTEP& step)
{
    // The page's window is fully repainted once, at the first step.
    if (!m_downloadRedrawn)
    {
        m_downloadRedrawn = 1;
        if (m_pageDownloading.m_hWnd)
            ::RedrawWindow(m_pageDownloading.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    }
    // This phase needs no package data, so it is handled before the check below. A plugin of a
    // started group reports in the group's row, anything else in the row worked out from its
    // index.
    if (step.kind == DLPHASE_LICENCE_START)
    {
        m_pageDownloading.SetItemStatus(IsPluginAt(step.index) && m_groupStarted ? m_groupRow : RowOf(step.index),
                                        LoadResString(L"IDS_DOWNLOADPAGE_DOWNLOADEURA").GetString());
        return;
    }
    if (!step.hasPackage)
        return;
    // In 64 bits: bytes times 100 leaves 32 bits above 42.9 MB.
    const ULONGLONG now = ULONGLONG(step.fraction * step.size);
    // Adds the current package's share to the packages already finished. With 20 MB finished and
    // half of a 40 MB package loaded, 40 MB of a total of 80 MB gives 50 percent. A total of zero
    // gives 0 and avoids the division.
    const ULONGLONG cumulative = m_finishedBytes + now;
    const unsigned long percent = m_totalBytes ? (unsigned long)(cumulative * kPercent / m_totalBytes) : 0;
    SetTrayProgressTip(L"IDS_DOWNLOADPAGE_TRAYPRGTIP", percent);
    const BOOL plugin = step.type == kSysPluginType;
    const int rows = m_pageDownloading.GetItemCount();
    switch (step.kind)
    {
    case DLPHASE_PACKAGE_START:
        if (plugin)
        {
            // Only the first plugin opens the group. Later ones leave here, so the row stays
            // active and m_groupDone keeps its sum.
            if (m_groupStarted)
                return;
            m_pageDownloading.SetItemActive(step.index, TRUE);
            m_pageDownloading.SetTitleText(
                FormatRowTitle(L"IDS_DOWNLOADPAGE_DOWNLOADTIP", step.index + 1, rows).GetString());
            m_groupDone = 0;
            m_groupStarted = 1;
            // Package index and row are the same for the first plugin, as the packages before it
            // have one row each.
            m_groupRow = step.index;
        }
        else
        {
            m_currentRow = RowOf(step.index);
            m_pageDownloading.SetItemActive(m_currentRow, TRUE);
            m_pageDownloading.SetTitleText(
                FormatRowTitle(L"IDS_DOWNLOADPAGE_DOWNLOADTIP", m_currentRow + 1, rows).GetString());
        }
        break;
    case DLPHASE_FILE:
    {
        // Within the group, amounts cover all plugins together. With plugins of 3 MB and 5 MB and
        // the second half loaded, the row shows 3072 + 2560 = 5632 KB of 8192 KB. Other packages
        // show only their own bytes.
        const BOOL inGroup = plugin && m_groupStarted;
        ULONGLONG done = inGroup ? m_groupDone + now : now;
        ULONGLONG of = inGroup ? m_groupBytes : step.size;
        CString amounts;
        // The unit follows the size of the current package, for the group row as well.
        if (step.size <= kKilo)
            amounts.Format(L"%lu B / %lu B", (unsigned long)done, (unsigned long)of);
        else
            amounts.Format(L"%lu KB / %lu KB", (unsigned long)(done >> kKiloShift), (unsigned long)(of >> kKiloShift));
        m_pageDownloading.SetItemStatus(inGroup ? m_groupRow : m_currentRow, amounts.GetString());
        m_pageDownloading.SetProgress(percent, FormatRemainingTime(step.speed, cumulative, m_totalBytes).GetString());
        break;
    }
    case DLPHASE_PACKAGE_DONE:
    {
        const CString finished = LoadResString(L"IDS_DOWNLOADPAGE_DOWNLOADFINISH");
        if (plugin)
        {
            m_groupDone += now;
            // The group's row is finished only by its last plugin. With three plugins the counter
            // goes to 1 and 2, and the third call finds 2 < 2 false, marks the row as done and
            // sets the counter back to 0.
            if (m_groupFinished < m_groupCount - 1)
            {
                ++m_groupFinished;
            }
            else
            {
                m_pageDownloading.SetItemStatus(m_groupRow, finished.GetString());
                m_pageDownloading.SetItemActive(m_groupRow, FALSE);
                m_groupFinished = 0;
            }
        }
        else
        {
            m_pageDownloading.SetItemStatus(m_currentRow, finished.GetString());
            m_pageDownloading.SetItemActive(m_currentRow, FALSE);
        }
        m_pageDownloading.SetProgress(percent,
                                      FormatRemainingTime(step.speed, m_finishedBytes, m_totalBytes).GetString());
        // Added last, because the cumulative amount computed above already contains this package's
        // bytes.
        m_finishedBytes += step.size;
        break;
    }
    default:
        break;
    }
}

void CNqUpdateUICenter::SetDownloadSpeedCounter()
{
    if (!m_engine.dataCenter)
        return;
    // Steps still in the queue are handled first, so that packages just completed are included in
    // m_finishedBytes.
    DrainDownloadSteps();
    // Unsigned subtraction stays right when the tick count wraps around once. Bytes are divided by
    // milliseconds: 30000000 bytes in 60000 ms give 500. An elapsed time of zero gives 0, and
    // results above 65535 are cut to that value.
    const DWORD elapsed = ::GetTickCount() - m_downloadStartTick;
    ULONGLONG speed = elapsed ? m_finishedBytes / elapsed : 0;
    if (speed > kMaxCounter)
        speed = kMaxCounter;
    m_engine.dataCenter->GetStateReport().SetCounter(L"dwDownloadSpeed", UINT(speed));
}

void CNqUpdateUICenter::OnDownloadFinish()
{
    SetDownloadSpeedCounter();
    if (IsTrayStage())
    {
        m_tray.SetTipText(L"");
        m_tray.ShowBallonTips(0, L"", L"", 0);
    }
}

void CNqUpdateUICenter::OnDownloadFailed(const wchar_t* key)
{
    SetDownloadSpeedCounter();
    if (IsTrayStage())
    {
        m_tray.SetTipText(L"");
        // A failure brings the window out of the tray, as the error page would otherwise go
        // unseen. OnInstallFailed does the same.
        if (IsWizardHidden())
            ShowWizard(TRUE);
    }
    ShowError(key ? key : L"");
}

void CNqUpdateUICenter::OnInstallStart()
{
    // The user shall not close the wizard during the installation; success, failure and an
    // unhandled error each put the item back.
    SetCloseMenuItem(FALSE);
    SetActivePage(WIZPAGE_INSTALL);
    ApplyStageVisibility(UISTAGE_INSTALL);
    if (IsTrayStage())
    {
        SetTrayProgressTip(L"IDS_INSTALLPAGE_TRAYPRGTIP", 0);
        if (IsWizardHidden())
            m_tray.ShowBallonTips(kBalloonTimeoutMs, L"", LoadResString(L"IDS_INSTALLPAGE_TRAYTIP").GetString(), 0);
    }
    // The download has used the same counters. In this phase m_groupDone holds percentage points
    // instead of bytes, so an old value would spoil the group's display.
    m_groupStarted = m_groupRow = m_currentRow = 0;
    m_groupBytes = 0;
    m_groupCount = 0;
    m_groupFinished = 0;
    m_groupDone = 0;
    BuildRows(FALSE);
}

void CNqUpdateUICenter::OnInstallProgress(int index, int kind, unsigned long percent)
{
    if (!m_installRedrawn)
    {
        m_installRedrawn = 1;
        if (m_pageInstall.m_hWnd)
            ::RedrawWindow(m_pageInstall.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        SetCloseMenuItem(FALSE);
    }
    if (kind == INSTPHASE_RUNNING || kind == kInstallNoticeKind)
        return;
    // Treats all packages as equally large: at 50 percent of the package with index 2 out of four,
    // the result is (50 + 200) / 4 = 62. An empty list gives 0.
    const unsigned long overall = m_packageCount ? (percent + kPercent * ULONGLONG(index)) / m_packageCount : 0;
    SetTrayProgressTip(L"IDS_INSTALLPAGE_TRAYPRGTIP", overall);
    m_pageInstall.SetProgress(overall);
    CUpdateStrategyBase* strategy = GetStrategy();
    const tagUPDATEPKGINFO* pkg = strategy ? strategy->GetCurrentPkgInfo() : nullptr;
    // The current package decides; without one, the type recorded by BuildRows for this index
    // takes its place.
    const BOOL plugin = pkg ? pkg->cPACKAGE_TYPE == kSysPluginType : IsPluginAt(index);
    const ULONGLONG size = pkg ? pkg->dwPACKAGE_FILESIZE : 0;
    CString status;
    status.Format(L"%lu%%", percent);
    const int rows = m_pageInstall.GetItemCount();
    if (kind == INSTPHASE_BEGIN)
    {
        if (!plugin)
        {
            m_currentRow = RowOf(index);
            m_pageInstall.SetItemActive(m_currentRow, TRUE);
            m_pageInstall.SetTitleText(FormatRowTitle(L"IDS_INSTALLPAGE_INSTALLTIP", m_currentRow + 1, rows).GetString());
        }
        else if (!m_groupStarted)
        {
            m_groupStarted = 1;
            m_groupRow = index;
            m_groupDone = 0;
            m_pageInstall.SetItemActive(index, TRUE);
            m_pageInstall.SetTitleText(FormatRowTitle(L"IDS_INSTALLPAGE_INSTALLTIP", index + 1, rows).GetString());
        }
        else
        {
            status.Empty();
        }
    }
    else if (kind == INSTPHASE_PROGRESS)
    {
        if (plugin)
        {
            // Weighs the plugin's percentage by its share of the group's bytes and adds the share
            // of the plugins already done. With plugins of 10 MB and 30 MB, the first leaves 25 in
            // m_groupDone; the second at 50 percent adds 50 * 30 / 40 = 37, so 62 is shown.
            // Without group bytes the status stays empty.
            if (m_groupBytes)
                status.Format(L"%lu%%", (unsigned long)(percent * size / m_groupBytes + m_groupDone));
            else
                status.Empty();
        }
    }
    else
    {
        // Any kind not handled above counts as the end of a package.
        m_pageInstall.SetItemActive(plugin ? m_groupRow : m_currentRow, FALSE);
        const BOOL error = strategy && strategy->GetInstallErrorFlag();
        const BYTE type = pkg ? pkg->cPACKAGE_TYPE : (plugin ? kSysPluginType : 0);
        if (type == kOwnPluginType)
        {
            status = LoadResString(error ? L"IDS_INSTALLPAGE_PKGINSTALLFINISH_ERROR" : L"IDS_INSTALLPAGE_PKGINSTALLFINISH");
            // The flag is cleared once it has been shown, so that it does not mark the next
            // package as well. A set error implies a strategy, hence no further null test.
            if (error)
                strategy->SetInstallErrorFlag(FALSE);
        }
        else if (type == kSysPluginType)
        {
            if (m_groupBytes)
                m_groupDone += percent * size / m_groupBytes;
            if (m_groupFinished < m_groupCount - 1)
            {
                // While plugins remain, the error flag is left untouched. The last plugin then
                // reports for the whole group, with the PART text if the flag is still set.
                ++m_groupFinished;
                status.Empty();
            }
            else
            {
                status = LoadResString(error ? L"IDS_INSTALLPAGE_PKGINSTALLFINISH_PART" : L"IDS_INSTALLPAGE_PKGINSTALLFINISH");
                if (error)
                    strategy->SetInstallErrorFlag(FALSE);
            }
        }
        else
        {
            status = LoadResString(L"IDS_INSTALLPAGE_PKGINSTALLFINISH");
        }
    }
    // The single place that writes the row's status; the branches above only choose the text, and
    // an empty one clears the cell.
    m_pageInstall.SetItemStatus(plugin ? m_groupRow : m_currentRow, status.GetString());
}

void CNqUpdateUICenter::OnInstallFinish()
{
    SetCloseMenuItem(TRUE);
    if (m_hWnd)
        ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    m_pageInstall.SetTitleText(LoadResString(L"IDS_INSTALLPAGE_INSTALLFINISH").GetString());
    if (IsTrayStage())
    {
        // In a tray stage the tip changes in any case, while the finishing balloon appears only if
        // the window is hidden.
        m_tray.SetTipText(LoadResString(L"IDS_INSTALLPAGE_TRAYFINISHTIP2").GetString());
        m_tray.ShowBallonTips(0, L"", L"", 0);
        if (IsWizardHidden())
        {
            CFmtString fmt;
            const CString product = m_engine.dataCenter ? m_engine.dataCenter->GetProductName() : CString();
            fmt.SetParam(L"CON", product.GetString());
            m_tray.ShowBallonTips(kBalloonTimeoutMs, L"",
                                  fmt.DoFormat(LoadResString(L"IDS_INSTALLPAGE_TRAYFINISHTIP").GetString()), 0);
        }
    }
    // Showing Finish also hides Next, which stands in the same place.
    SetFinishButton(TRUE, TRUE, L"IDS_FINISH");
}

void CNqUpdateUICenter::OnInstallFailed(const wchar_t* key)
{
    SetCloseMenuItem(TRUE);
    if (IsTrayStage())
    {
        m_tray.SetTipText(L"");
        if (IsWizardHidden())
            ShowWizard(TRUE);
    }
    ShowError(key ? key : L"");
}

void CNqUpdateUICenter::OnInstallPromptEura()
{
    CUpdateStrategyBase* strategy = GetStrategy();
    if (!strategy)
        return;
    CStringList guids;
    strategy->GetPackageList(guids);
    CStringArray titles, files;
    for (POSITION pos = guids.GetHeadPosition(); pos;)
    {
        const CString guid = guids.GetNext(pos);
        const tagUPDATEPKGINFO* pkg = m_engine.dataCenter ? m_engine.dataCenter->GetPkgInfo(guid.GetString()) : nullptr;
        // Packages without a licence address need no consent. Titles and files are added in pairs,
        // so both arrays keep matching indexes.
        if (!pkg || pkg->strPACKAGE_EURAURL.IsEmpty())
            continue;
        titles.Add(pkg->strPACKAGE_NAME);
        files.Add(m_engine.dataCenter->GetPkgEulaPath(pkg));
    }
    // With nothing to agree to, the strategy gets a positive answer at once and no prompt appears.
    if (titles.GetSize() == 0)
    {
        strategy->OnEulaAnswer(TRUE);
        return;
    }
    m_pageInstall.PromptAgreement(titles, files);
}

void CNqUpdateUICenter::OnInstallShutApp(CString name, CString second)
{
    m_pageInstall.PromptShutApp(name, second);
}

IUpdateWizard* CreateUpdateWizard()
{
    // Gives null when memory runs out. The caller takes over the object, as nothing here keeps a
    // pointer to it.
    return new (std::nothrow) CNqUpdateUICenter();
}
