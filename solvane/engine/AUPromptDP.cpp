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
    m_versionKey = kVersionKey;
    m_kbKey = kKbKey;
}

void CAUPromptDP::SelectStage()
{
    Report(kRpPromptKind, 1);
    FireEvtSelectStart();
    SelectByGroup(kPromptGroup);
    ReportVersionUpdate(kRpVersionUpdate);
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
        OrVersionOrKb(1, 1);
        if (later)
        {
            Report(kRpDownloadPostponed, 1);
            OrVersionOrKb(2, 4);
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
        ReportVersionUpdate(kRpVersionUpdate);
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
        ReportVersionUpdate(kRpInstallVersion);
        InstallStage();
        return;
    }
    PostponeDownload(kRpDownloadStarted, kRpDownloadFailed, 4, 8);
}

void CAUPromptDP::InstallPromptStage()
{
    if (IsNoQueryStart())
        ReloadReport(kRpQueryOrInstall, 1);
    FireEvtSelectStart();
    ReportVersionUpdate(kRpInstallVersion);
    AskInstallList(kRpInstallDeclined);
}

void CAUPromptDP::InstallStage()
{
    Report(kRpLicence, 0);
    EnterInstallStage(TRUE);
}

void CAUPromptDP::OnInstallFinished(int result)
{
    Report(kRpLicence, 0);
    Report(kRpShutRefused, 0);
    Report(kRpInstallResult, m_installResult);
    OrInstallOutcomeVersionOrKb(result);
    if (result == INSTALLRESULT_OK)
    {
        CancelServerStrategyPackages();
        return;
    }
    SetStartParameter(-1);
}

void CAUPromptDP::OnUnzipFailed()
{
    Report(kRpInstallResult, 1);
    SetStartParameter(-1);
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
