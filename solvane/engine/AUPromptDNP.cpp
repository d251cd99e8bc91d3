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
}

void CAUPromptDNP::Start()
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

void CAUPromptDNP::Select()
{
    Report(kRpPromptKind, 0);
    Report(kRpVersionUpdate, m_dataCenter->IsVersionUpdate() ? 1 : 0);
    SelectByGroup(kPromptGroup);
    if (!ResolveList(TRUE))
        return;
    m_activity = ACTIVITY_DOWNLOAD;
    DownloadStage();
}

void CAUPromptDNP::DownloadStage()
{
    if (IsNoQueryStart())
    {
        Report(kRpPromptKind, 0);
        Report(kRpVersionUpdate, m_dataCenter->IsVersionUpdate() ? 1 : 0);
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
    if (m_cancelled)
    {
        Report(kRpDownloadStarted, 0);
        Report(kRpDownloadFailed, 0);
    }
    else
        Report(kRpDownloadFailed, 1);
    OrVersionOrKb(kVersionKey, 1, kKbKey, 1);
    SetNextUpdateAndNowRp(TRUE);
    StoreForLater(ACTIVITY_DOWNLOAD, UPDATEFLAG_RESUME);
}

void CAUPromptDNP::InstallPrompt()
{
    FireEvtSelectStart();
    m_dataCenter->GetStateReport().LoadReportParams();
    Report(-2, 0);
    Report(kRpQueryOrInstall, 0);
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
    OrVersionOrKb(kVersionKey, 2, kKbKey, 2);
    if (later)
    {
        Report(kRpPostponed, 1);
        OrVersionOrKb(kVersionKey, 4, kKbKey, 8);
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

void CAUPromptDNP::InstallStage() { EnterInstallStage(TRUE); }

void CAUPromptDNP::Resume()
{
    if (!m_resumePending)
        return;
    m_resumePending = FALSE;
    if (m_activity == ACTIVITY_INSTALL)
        InstallStage();
}

void CAUPromptDNP::OnInstallFinished(int result)
{
    Report(kRpInstallResult, m_installResult);
    switch (result)
    {
    case INSTALLRESULT_OK:
        OrVersionOrKb(kVersionKey, 256, kKbKey, 512);
        CancelServerStrategyPackages();
        Report(kRpInstallResult, 0);
        return;
    case INSTALLRESULT_SILENT: OrVersionOrKb(kVersionKey, 128, kKbKey, 256); break;
    case INSTALLRESULT_ERRORS: OrVersionOrKb(kVersionKey, 192, kKbKey, 384); break;
    case INSTALLRESULT_NOT_RUN: OrVersionOrKb(kVersionKey, 64, kKbKey, 128); break;
    default: break;
    }
    SetStartParameter(-1);
}

void CAUPromptDNP::OnUnzipFailed()
{
    Report(kRpInstallResult, 1);
    SetStartParameter(-1);
}

void CAUPromptDNP::PostponeInstall(int field, WORD versionBits, WORD kbBits)
{
    SetStartParameter(kStartAgain);
    SetNextUpdateAndNowRp(FALSE);
    Report(field, 1);
    OrVersionOrKb(kVersionKey, versionBits, kKbKey, kbBits);
    SetNextUpdateAndNowRp(TRUE);
    StoreForLater(ACTIVITY_INSTALL_PROMPT, UPDATEFLAG_RESUME_RESTART);
}

void CAUPromptDNP::OnEulaDeclined() { PostponeInstall(kRpLicenceDeclined, 8, 16); }

void CAUPromptDNP::OnShutAppRefused() { PostponeInstall(kRpShutRefused, 32, 64); }
