#include "AUPromptDP.h"

#include "UpdateDataCenter.h"

namespace {

enum
{
    kRpPromptKind = 0,
    kRpVersionUpdate = 1,
    kRpDownloadDeclined = 2,
    kRpTipNotShownAtSelect = 3,
    kRpDownloadPostponed = 4,
    kRpDownloadStarted = 5,
    kRpDownloadFailed = 6,
    kRpQueryOrInstall = 7,
    kRpInstallVersion = 8,
    kRpInstallDeclined = 9,
    kRpLicence = 10,
    kRpTipNotShown = 11,
    kRpPostponed = 12,
    kRpShutRefused = 13,
    kRpInstallResult = 14,
};
const wchar_t kVersionKey[] = L"wAUDPPromptDpVersion";
const wchar_t kKbKey[] = L"wAUDPPromptDpKb";
const int kPromptGroup = 1;
const int kStartAgain = 2;
const int kFlag1Postponed = 2;

}  // namespace

CAUPromptDP::CAUPromptDP(IUpdateStrategyExit* owner, CUpdateDataCenter* dataCenter)
    : CUpdateStrategyBase(owner, dataCenter)
{
    m_activity = ACTIVITY_SELECT;
}

void CAUPromptDP::Start()
{
    switch (m_activity)
    {
    case ACTIVITY_SELECT: Select(); break;
    case ACTIVITY_DOWNLOAD: DownloadStage(); break;
    case ACTIVITY_INSTALL_PROMPT: InstallPrompt(); break;
    case ACTIVITY_INSTALL: InstallStage(); break;
    default: NotifyExit(STRATEGYEXIT_FAILED); break;
    }
}

void CAUPromptDP::Select()
{
    Report(kRpPromptKind, 1);
    FireEvtSelectStart();
    SelectByGroup(kPromptGroup);
    Report(kRpVersionUpdate, m_dataCenter->IsVersionUpdate() ? 1 : 0);
    FireEvtSelectUpdateListReady(int(LISTKIND_DOWNLOAD), 0);
}

void CAUPromptDP::OnPackagesChosen(BOOL accept, BOOL later, CStringList* chosen)
{
    if (m_activity != ACTIVITY_SELECT && m_activity != ACTIVITY_INSTALL_PROMPT)
        return;
    SetNextUpdateAndNowRp(FALSE);
    const BOOL tipShown = m_dataCenter->IsDependTipShown();
    if (accept)
    {
        if (chosen)
            SetPackageList(*chosen);
        if (m_activity == ACTIVITY_SELECT)
        {
            Report(kRpDownloadDeclined, 0);
            DownloadStage();
        }
        else
        {
            Report(kRpInstallDeclined, 0);
            InstallStage();
        }
        return;
    }
    if (m_activity == ACTIVITY_SELECT)
    {
        Report(kRpDownloadDeclined, 1);
        if (!tipShown)
            Report(kRpTipNotShownAtSelect, 1);
        OrVersionOrKb(kVersionKey, 1, kKbKey, 1);
        if (later)
        {
            Report(kRpDownloadPostponed, 1);
            OrVersionOrKb(kVersionKey, 2, kKbKey, 4);
            SetNextUpdateAndNowRp(TRUE);
            StoreForLater(ACTIVITY_SELECT, UPDATEFLAG_RESUME);
        }
        else
        {
            Report(kRpDownloadPostponed, 0);
            CancelServerStrategyPackages();
        }
    }
    else
    {
        Report(kRpInstallDeclined, 1);
        if (!tipShown)
            Report(kRpTipNotShown, 1);
        if (later)
        {
            Report(kRpPostponed, 1);
            SetStartParameter(kStartAgain);
            StoreForLater(ACTIVITY_INSTALL_PROMPT, UPDATEFLAG_RESUME_RESTART);
        }
        else
        {
            Report(kRpPostponed, 0);
            CancelServerStrategyPackages();
            SetStartParameter(-1);
        }
    }
    NotifyExit(STRATEGYEXIT_STOPPED);
}

void CAUPromptDP::DownloadStage()
{
    if (IsNoQueryStart())
    {
        Report(kRpPromptKind, 1);
        Report(kRpVersionUpdate, m_dataCenter->IsVersionUpdate() ? 1 : 0);
    }
    Report(kRpDownloadStarted, 1);
    EnterDownloadStage();
}

void CAUPromptDP::OnDownloadFinished(BOOL ok)
{
    SetNextUpdateAndNowRp(FALSE);
    if (ok)
    {
        Report(kRpDownloadFailed, 0);
        Report(kRpQueryOrInstall, 1);
        Report(kRpInstallVersion, m_dataCenter->IsVersionUpdate() ? 1 : 0);
        InstallStage();
        return;
    }
    if (m_cancelled)
    {
        Report(kRpDownloadStarted, 0);
        Report(kRpDownloadFailed, 0);
    }
    else
        Report(kRpDownloadFailed, 1);
    OrVersionOrKb(kVersionKey, 4, kKbKey, 8);
    SetNextUpdateAndNowRp(TRUE);
    StoreForLater(ACTIVITY_DOWNLOAD, UPDATEFLAG_RESUME);
}

void CAUPromptDP::InstallPrompt()
{
    if (IsNoQueryStart())
    {
        m_dataCenter->GetStateReport().LoadReportParams();
        Report(-2, 0);
        Report(kRpQueryOrInstall, 1);
    }
    FireEvtSelectStart();
    Report(kRpInstallVersion, m_dataCenter->IsVersionUpdate() ? 1 : 0);
    if (!KeepInstallable())
    {
        Report(kRpInstallDeclined, 1);
        SetStartParameter(-1);
        NotifyExit(STRATEGYEXIT_COMPLETE);
        return;
    }
    FireEvtSelectUpdateListReady(int(LISTKIND_INSTALL), 0);
}

void CAUPromptDP::InstallStage()
{
    Report(kRpLicence, 0);
    EnterInstallStage(TRUE);
}

void CAUPromptDP::Resume()
{
    if (!m_resumePending)
        return;
    m_resumePending = FALSE;
    if (m_activity == ACTIVITY_INSTALL)
        InstallStage();
}

void CAUPromptDP::OnInstallFinished(int result)
{
    Report(kRpLicence, 0);
    Report(kRpShutRefused, 0);
    Report(kRpInstallResult, m_installResult);
    switch (result)
    {
    case INSTALLRESULT_OK:
        OrVersionOrKb(kVersionKey, 256, kKbKey, 512);
        CancelServerStrategyPackages();
        return;
    case INSTALLRESULT_SILENT: OrVersionOrKb(kVersionKey, 128, kKbKey, 256); break;
    case INSTALLRESULT_ERRORS: OrVersionOrKb(kVersionKey, 192, kKbKey, 384); break;
    case INSTALLRESULT_NOT_RUN: OrVersionOrKb(kVersionKey, 64, kKbKey, 128); break;
    default: break;
    }
    SetStartParameter(-1);
}

void CAUPromptDP::OnUnzipFailed()
{
    Report(kRpInstallResult, 1);
    SetStartParameter(-1);
}

void CAUPromptDP::PostponeInstall(int field, WORD versionBits, WORD kbBits)
{
    SetNextUpdateAndNowRp(FALSE);
    Report(field, 1);
    OrVersionOrKb(kVersionKey, versionBits, kKbKey, kbBits);
    SetNextUpdateAndNowRp(TRUE);
    StoreForLater(ACTIVITY_INSTALL_PROMPT, UPDATEFLAG_RESUME_RESTART);
}

void CAUPromptDP::OnEulaDeclined()
{
    if (IsNoQueryStart() && m_dataCenter->GetStatFlag1() == kFlag1Postponed)
        SetStartParameter(kStartAgain);
    PostponeInstall(kRpLicence, 8, 16);
}

void CAUPromptDP::OnShutAppRefused()
{
    if ((IsNoQueryStart() && m_dataCenter->GetStatFlag1() == kFlag1Postponed) || !m_firstInstallPass)
        SetStartParameter(kStartAgain);
    PostponeInstall(kRpShutRefused, 32, 64);
}
