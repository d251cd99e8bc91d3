/*
 * Carries an automatic update that downloads unasked and asks before installing in a later run.
 * SelectStage leads into DownloadStage, and a good download stores the install prompt and ends the
 * run. OnPackagesChosen then installs, postpones or drops the update, and a declined licence or a
 * refused shutdown during the install postpones it as well.
 */
#include "AUPromptDNP.h"

#include "StrategyReport.h"
#include "UpdateDataCenter.h"

namespace {

const wchar_t kVersionKey[] = L"wAUDPPromptNdpVersion";
const wchar_t kKbKey[] = L"wAUDPPromptNdpKb";
const int kPromptGroup = 1;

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
    Report(PROMPTRP_KIND, 0);
    ReportVersionUpdate(PROMPTRP_VERSION_UPDATE);
    if (!SelectResolved(kPromptGroup, TRUE))
        return;
    m_activity = ACTIVITY_DOWNLOAD;
    DownloadStage();
}

void CAUPromptDNP::DownloadStage()
{
    // A resumed download has not passed through SelectStage in this run, so the opening reports
    // are made here.
    if (IsNoQueryStart())
    {
        Report(PROMPTRP_KIND, 0);
        ReportVersionUpdate(PROMPTRP_VERSION_UPDATE);
    }
    Report(PROMPTRP_DOWNLOAD_STARTED, 1);
    EnterDownloadStage();
}

void CAUPromptDNP::OnDownloadFinished(BOOL ok)
{
    SetNextUpdateAndNowRp(FALSE);
    if (ok)
    {
        Report(PROMPTRP_DOWNLOAD_FAILED, 0);
        StoreForLater(ACTIVITY_INSTALL_PROMPT, UPDATEFLAG_RESUME_RESTART);
        NotifyExit(STRATEGYEXIT_COMPLETE);
        return;
    }
    PostponeDownload(PROMPTRP_DOWNLOAD_STARTED, PROMPTRP_DOWNLOAD_FAILED, 1, 1);
}

void CAUPromptDNP::InstallPromptStage()
{
    FireEvtSelectStart();
    ReloadReport(PROMPTRP_QUERY_OR_INSTALL, 0);
    ReportVersionUpdate(PROMPTRP_INSTALL_VERSION);
    AskInstallList(PROMPTRP_INSTALL_DECLINED);
}

void CAUPromptDNP::OnPackagesChosen(BOOL accept, BOOL later, CStringList* chosen)
{
    if (m_activity != ACTIVITY_INSTALL_PROMPT)
        return;
    SetNextUpdateAndNowRp(FALSE);
    if (accept)
    {
        Report(PROMPTRP_INSTALL_DECLINED, 0);
        // Without a chosen list the package list stays as it was.
        if (chosen)
            SetPackageList(*chosen);
        m_activity = ACTIVITY_INSTALL;
        InstallStage();
        return;
    }
    Report(PROMPTRP_INSTALL_DECLINED, 1);
    Report(PROMPTRP_TIP_NOT_SHOWN, m_dataCenter->IsDependTipShown() ? 0 : 1);
    // Recorded for every refusal; a postponement adds 4 or 8 below, which keeps the two kinds of
    // refusal apart.
    OrVersionOrKb(2, 2);
    if (later)
    {
        Report(PROMPTRP_POSTPONED, 1);
        OrVersionOrKb(4, 8);
        SetNextUpdateAndNowRp(TRUE);
        SetStartParameter(STARTPARAM_AGAIN);
        StoreForLater(ACTIVITY_INSTALL_PROMPT, UPDATEFLAG_RESUME_RESTART);
    }
    else
    {
        Report(PROMPTRP_POSTPONED, 0);
        // A refusal for good stores no stage: the packages are cancelled and the task file goes,
        // whereas the branch above keeps both for another try.
        CancelServerStrategyPackages();
        m_dataCenter->DeleteUpdateTaskFile();
        SetStartParameter(-1);
    }
    NotifyExit(STRATEGYEXIT_STOPPED);
}

void CAUPromptDNP::OnInstallFinished(int result)
{
    Report(PROMPTRP_INSTALL_RESULT, m_installResult);
    OrInstallOutcomeVersionOrKb(result);
    if (result == INSTALLRESULT_OK)
    {
        CancelServerStrategyPackages();
        Report(PROMPTRP_INSTALL_RESULT, 0);
        return;
    }
    SetStartParameter(-1);
}

void CAUPromptDNP::OnUnzipFailed()
{
    Report(PROMPTRP_INSTALL_RESULT, 1);
    SetStartParameter(-1);
}

// Declining the licence puts the install off instead of failing it, as a refused shutdown does.
// Each has its own pair of counter values, 8 and 16 here, 32 and 64 there.
void CAUPromptDNP::OnEulaDeclined()
{
    SetStartParameter(STARTPARAM_AGAIN);
    PostponeInstall(PROMPTRP_LICENCE, 8, 16);
}

void CAUPromptDNP::OnShutAppRefused()
{
    SetStartParameter(STARTPARAM_AGAIN);
    PostponeInstall(PROMPTRP_SHUT_REFUSED, 32, 64);
}
