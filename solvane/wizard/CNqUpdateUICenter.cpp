#include "CNqUpdateUICenter.h"

#include "AUStateReport.h"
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

#define WIZLOG(...) LogWrite(L"file", __LINE__, L"func", WIZARD_LOG_LEVEL, WIZARD_TRAY_LOG_MODULE, __VA_ARGS__)

namespace {

const UINT g_taskbarCreated = ::RegisterWindowMessageW(L"TaskbarCreated");
// The product web site behind the no-update page's link.
const wchar_t kProductSiteAddress[] = L"http://www.oskarn.com/";
const int kStartModeManual = 1;
const int kStartModeVersion = 3;
const int kStartModeNoQuery = 4;
const int kStatFlagRestart = 2;
const UINT kBackButtonId = ID_WIZBACK;
const UINT kNextButtonId = ID_WIZNEXT;
const UINT kFinishButtonId = ID_WIZFINISH;

}  // namespace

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
ON_WM_ENDSESSION()
ON_WM_SYSCOMMAND()
END_MESSAGE_MAP()

CNqUpdateUICenter::CNqUpdateUICenter(CWnd* parent, UINT startPage, const tagWIZARDENGINE* engine)
    : CPropertySheet(UINT(IDS_WIZARD_CAPTION), parent, startPage), m_engine(engine ? *engine : tagWIZARDENGINE::FromApp()),
      m_runWithError(0), m_icon(nullptr), m_exitCode(WIZARD_EXIT_OK), m_uiMode(UIMODE_AUTOMATIC),
      m_stage(UISTAGE_CONSTRUCTED)
{
    if (!m_engine.pfnPostWorkFlowMessage)
        m_engine.pfnPostWorkFlowMessage = ::PostWorkFlowMessage;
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
    m_psh.dwFlags &= ~PSH_HASHELP;
    m_pageNoUpdate.SetSiteAddress(kProductSiteAddress);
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
    if (LoadResString(key).IsEmpty())
        return;
    m_runWithError = 1;
    m_errorKey = key;
    DoModal();
}

BOOL CNqUpdateUICenter::OnInitDialog()
{
    ModifyStyle(0, DS_MODALFRAME);
    ShowWizard(FALSE);
    ModifyStyle(0, WS_MINIMIZEBOX);
    if (HMENU menu = ::GetSystemMenu(m_hWnd, FALSE))
    {
        ::InsertMenuW(menu, 0, MF_BYPOSITION | MF_STRING, SC_RESTORE, LoadResString(L"IDS_RESTORE_WINDOW").GetString());
        ::InsertMenuW(menu, 2, MF_BYPOSITION | MF_STRING, SC_MINIMIZE, LoadResString(L"IDS_MINIMIZE_WINDOW").GetString());
    }
    const BOOL result = CPropertySheet::OnInitDialog();
    SendMessage(WM_SETICON, ICON_BIG, LPARAM(m_icon));

    const RECT bannerRect = {5, 3, 105, 243};
    if (!m_banner.Create(bannerRect, this, BANNER_ID) || !m_banner.LoadBitmap(IDB_WIZARD_BANNER))
    {
        m_exitCode = WIZARD_EXIT_FAILED;
        CloseWizard();
        return FALSE;
    }
    if (HWND tab = GetTabControl())
        ::ShowWindow(tab, SW_HIDE);
    ShowWizard(FALSE);
    SetTitle(LoadResString(L"IDS_UPDATE_CAPTION").GetString());

    if (!m_backButton.SubclassDlgItem(kBackButtonId, this) || !m_nextButton.SubclassDlgItem(kNextButtonId, this) ||
        !m_finishButton.SubclassDlgItem(kFinishButtonId, this) || !m_cancelButton.SubclassDlgItem(IDCANCEL, this))
    {
        m_exitCode = WIZARD_EXIT_FAILED;
        CloseWizard();
        return FALSE;
    }
    LayoutButtons();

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

void CNqUpdateUICenter::LayoutButtons()
{
    if (HWND line = ::GetDlgItem(m_hWnd, SEPARATOR_ID))
    {
        RECT rc;
        ::GetWindowRect(line, &rc);
        ::SetWindowPos(line, nullptr, SEPARATOR_X, SEPARATOR_Y, SEPARATOR_WIDTH, rc.bottom - rc.top,
                       SWP_NOZORDER | SWP_NOACTIVATE);
    }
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
    // The strategies raise no typed events yet: nothing to hook for which = 0.
}

void CNqUpdateUICenter::SetUIModePreset(enumUIModePreset mode)
{
    m_uiMode = int(mode);
}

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
    if (!m_pageNetwork.IsTesting())
        return;
    m_pageNetwork.OnTestResult(ok);
    IncreaseCounter(ok ? L"wTestBtnSucCount" : L"wTestBtnFailCount");
}

void CNqUpdateUICenter::OnSelfDownloadStarted()
{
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
    if (m_hWnd)
        ::UpdateWindow(m_hWnd);
    m_pageQuerying.SetWelcomeText(L"IDS_QUERY_PAGE_DEFAULT_WELCOME");
    m_pageQuerying.SetPromptText(L"IDS_QUERY_PAGE_DEFAULT_PROMPT");
    SetActivity(L"IDS_ACT_SELF_UPDATE_UPGRADING");
    SetProgress(UPGRADING_PROGRESS);
}

void CNqUpdateUICenter::OnUnHandleError()
{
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
    m_tray.RemoveIcon();
    EndDialog(m_exitCode);
}

void CNqUpdateUICenter::SetCloseMenuItem(BOOL present)
{
    if (!m_hWnd)
        return;
    if (HMENU menu = ::GetSystemMenu(m_hWnd, FALSE))
    {
        if (present)
            ::InsertMenuW(menu, CLOSE_MENU_POSITION, MF_BYPOSITION | MF_STRING, SC_CLOSE,
                          LoadResString(L"IDS_CLOSE").GetString());
        else
            ::DeleteMenu(menu, CLOSE_MENU_POSITION, MF_BYPOSITION);
    }
    ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_FRAME | RDW_ERASENOW | RDW_UPDATENOW | RDW_INVALIDATE);
}

void CNqUpdateUICenter::OnWorkFlowExit(int exitCode)
{
    m_exitCode = exitCode;
    switch (exitCode)
    {
    case WIZARD_EXIT_OK:
    {
        if (!IsTrayStage() && IsWizardHidden())
        {
            CloseWizard();
            return;
        }
        const int active = GetActiveIndex();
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
    else if (startMode == kStartModeNoQuery && flag1 == kStatFlagRestart)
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
    ModifyStyle(DS_MODALFRAME, 0);
    IWorkFlowBase* top = m_engine.center;
    if (!m_engine.pfnPostWorkFlowMessage(top, WFM_START, nullptr, 0))
    {
        CloseWizard();
        return 0;
    }
    return 1;
}

void CNqUpdateUICenter::OnEndSession(BOOL ending)
{
    if (ending)
        EndDialog(WIZARD_EXIT_SESSION_END);
}

void CNqUpdateUICenter::OnSysCommand(UINT id, LPARAM lParam)
{
    if ((id & 0xFFF0) == SC_MINIMIZE)
    {
        const int active = GetActiveIndex();
        if (active == WIZPAGE_DOWNLOADING)
            IncreaseCounter(L"wClickMinimiseWhenDownload");
        else if (active == WIZPAGE_INSTALL)
            IncreaseCounter(L"wClickMinimiseWhenInstall");
        if (IsTrayStage() && !IsWizardHidden())
        {
            ShowWizard(FALSE);
            return;
        }
    }
    CPropertySheet::OnSysCommand(id, lParam);
}

CString CNqUpdateUICenter::FormatRemainingTime(unsigned long speed, unsigned long done, unsigned long total)
{
    if (speed == 0 || done > total)
        return CString(L"0");
    const unsigned long seconds = (total - done) / speed;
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
    const unsigned long kKilo = 1024;
    const int kKiloShift = 10;
    CString result;
    if (total > kKilo)
        result.Format(L"%ls(%lu KB/ %lu KB)", time.GetString(), done >> kKiloShift, total >> kKiloShift);
    else
        result.Format(L"%ls(%lu B/ %lu B)", time.GetString(), done, total);
    return result;
}
