#include "AUPromptDNP.h"

#include "UpdateDataCenter.h"

namespace {

// Report fields of the prompt report (layout of the state report).
enum
{
    kRpPromptKind = 0,
    kRpVersionUpdate = 1,
    kRpDownloadStarted = 5,
    kRpDownloadFailed = 6,
    kRpQueryOrInstall = 7,
    kRpInstallVersion = 8,
    kRpInstallDeclined = 9,
    kRpLicenceDeclined = 10,
    kRpTipNotShown = 11,
    kRpPostponed = 12,
    kRpShutRefused = 13,
    kRpInstallResult = 14,
};
const wchar_t kVersionKey[] = L"wAUDPPromptNdpVersion";
const wchar_t kKbKey[] = L"wAUDPPromptNdpKb";
const int kPromptGroup = 1;
const int kStartAgain = 2;

}  // namespace

CAUPromptDNP::CAUPromptDNP(IUpdateStrategyExit* owner, CUpdateDataCenter* dataCenter)
    : CUpdateStrategyBase(owner, dataCenter)
{
    m_activity = ACTIVITY_SELECT;
    m_versionKey = kVersionKey;
    m_kbKey = kKbKey;
}

void CAUPromptDNP::SelectStage()
{
    Report(kRpPromptKind, 0);
    ReportVersionUpdate(kRpVersionUpdate);
    if (!SelectResolved(kPromptGroup, TRUE))
        return;
    m_activity = ACTIVITY_DOWNLOAD;
    DownloadStage();
}

void CAUPromptDNP::DownloadStage()
{
    if (IsNoQueryStart())
    {
        Report(kRpPromptKind, 0);
        ReportVersionUpdate(kRpVersionUpdate);
    }
    Report(kRpDownloadStarted, 1);
    EnterDownloadStage();
}

void CAUPromptDNP::OnDownloadFinished(BOOL ok)
{
    SetNextUpdateAndNowRp(FALSE);
    if (ok)
    {
        Report(kRpDownloadFailed, 0);
        StoreForLater(ACTIVITY_INSTALL_PROMPT, UPDATEFLAG_RESUME_RESTART);
        NotifyExit(STRATEGYEXIT_COMPLETE);
        return;
    }
    PostponeDownload(kRpDownloadStarted, kRpDownloadFailed, 1, 1);
}

void CAUPromptDNP::InstallPromptStage()
{
    FireEvtSelectStart();
    ReloadReport(kRpQueryOrInstall, 0);
    ReportVersionUpdate(kRpInstallVersion);
    AskInstallList(kRpInstallDeclined);
}

void CAUPromptDNP::OnPackagesChosen(BOOL accept, BOOL later, CStringList* chosen)
{
    if (m_activity != ACTIVITY_INSTALL_PROMPT)
        return;
    SetNextUpdateAndNowRp(FALSE);
    if (accept)
    {
        Report(kRpInstallDeclined, 0);
        if (chosen)
            SetPackageList(*chosen);
        m_activity = ACTIVITY_INSTALL;
        InstallStage();
        return;
    }
    Report(kRpInstallDeclined, 1);
    Report(kRpTipNotShown, m_dataCenter->IsDependTipShown() ? 0 : 1);
    OrVersionOrKb(2, 2);
    if (later)
    {
        Report(kRpPostponed, 1);
        OrVersionOrKb(4, 8);
        SetNextUpdateAndNowRp(TRUE);
        SetStartParameter(kStartAgain);
        StoreForLater(ACTIVITY_INSTALL_PROMPT, UPDATEFLAG_RESUME_RESTART);
    }
    else
    {
        Report(kRpPostponed, 0);
        CancelServerStrategyPackages();
        m_dataCenter->DeleteUpdateTaskFile();
        SetStartParameter(-1);
    }
    NotifyExit(STRATEGYEXIT_STOPPED);
}

void CAUPromptDNP::OnInstallFinished(int result)
{
    Report(kRpInstallResult, m_installResult);
    OrInstallOutcomeVersionOrKb(result);
    if (result == INSTALLRESULT_OK)
    {
        CancelServerStrategyPackages();
        Report(kRpInstallResult, 0);
        return;
    }
    SetStartParameter(-1);
}

void CAUPromptDNP::OnUnzipFailed()
{
    Report(kRpInstallResult, 1);
    SetStartParameter(-1);
}

void CAUPromptDNP::OnEulaDeclined()
{
    SetStartParameter(kStartAgain);
    PostponeInstall(kRpLicenceDeclined, 8, 16);
}

void CAUPromptDNP::OnShutAppRefused()
{
    SetStartParameter(kStartAgain);
    PostponeInstall(kRpShutRefused, 32, 64);
}
