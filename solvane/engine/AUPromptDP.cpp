/*
 * Carries an automatic update that asks before the download and installs right after it.
 * SelectStage announces the download list and waits; OnPackagesChosen starts the download,
 * postpones or cancels. An install put off earlier comes back through InstallPromptStage, and its
 * answer goes to the same OnPackagesChosen, which tells the two prompts apart by m_activity.
 * Licence and shutdown refusals postpone the install.
 */
#include "AUPromptDP.h"

#include "StrategyReport.h"
#include "UpdateDataCenter.h"

namespace {

const wchar_t kVersionKey[] = L"wAUDPPromptDpVersion";
const wchar_t kKbKey[] = L"wAUDPPromptDpKb";
const int kPromptGroup = 1;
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
    Report(PROMPTRP_KIND, 1);
    FireEvtSelectStart();
    // The packages are picked before the version report and the ready event, which both concern
    // the resulting list.
    SelectByGroup(kPromptGroup);
    ReportVersionUpdate(PROMPTRP_VERSION_UPDATE);
    FireEvtSelectUpdateListReady(int(LISTKIND_DOWNLOAD), 0);
}

void CAUPromptDP::OnPackagesChosen(BOOL accept, BOOL later, CStringList* chosen)
{
    if (m_activity != ACTIVITY_SELECT && m_activity != ACTIVITY_INSTALL_PROMPT)
        return;
    // Cleared for every answer; only a postponed download sets it again below.
    SetNextUpdateAndNowRp(FALSE);
    const BOOL tipShown = m_dataCenter->IsDependTipShown();
    if (accept)
    {
        if (chosen)
            SetPackageList(*chosen);
        if (m_activity == ACTIVITY_SELECT)
        {
            Report(PROMPTRP_DOWNLOAD_DECLINED, 0);
            DownloadStage();
        }
        else
        {
            Report(PROMPTRP_INSTALL_DECLINED, 0);
            InstallStage();
        }
        return;
    }
    if (m_activity == ACTIVITY_SELECT)
    {
        Report(PROMPTRP_DOWNLOAD_DECLINED, 1);
        if (!tipShown)
            Report(PROMPTRP_TIP_NOT_SHOWN_AT_SELECT, 1);
        // The refusal counts as 1 and a postponement adds 2 or 4, so a plain refusal can be told
        // from a delay.
        OrVersionOrKb(1, 1);
        if (later)
        {
            Report(PROMPTRP_DOWNLOAD_POSTPONED, 1);
            OrVersionOrKb(2, 4);
            SetNextUpdateAndNowRp(TRUE);
            StoreForLater(ACTIVITY_SELECT, UPDATEFLAG_RESUME);
        }
        else
        {
            Report(PROMPTRP_DOWNLOAD_POSTPONED, 0);
            // A final refusal cancels the packages and stores no stage to resume.
            CancelServerStrategyPackages();
        }
    }
    else
    {
        Report(PROMPTRP_INSTALL_DECLINED, 1);
        if (!tipShown)
            Report(PROMPTRP_TIP_NOT_SHOWN, 1);
        if (later)
        {
            Report(PROMPTRP_POSTPONED, 1);
            SetStartParameter(STARTPARAM_AGAIN);
            // The packages are already downloaded, so the later run returns to the install prompt
            // and not to the selection.
            StoreForLater(ACTIVITY_INSTALL_PROMPT, UPDATEFLAG_RESUME_RESTART);
        }
        else
        {
            Report(PROMPTRP_POSTPONED, 0);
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
        Report(PROMPTRP_KIND, 1);
        ReportVersionUpdate(PROMPTRP_VERSION_UPDATE);
    }
    Report(PROMPTRP_DOWNLOAD_STARTED, 1);
    EnterDownloadStage();
}

void CAUPromptDP::OnDownloadFinished(BOOL ok)
{
    SetNextUpdateAndNowRp(FALSE);
    if (ok)
    {
        Report(PROMPTRP_DOWNLOAD_FAILED, 0);
        // The install starts without InstallPromptStage, so the reports that stage would make are
        // made here.
        Report(PROMPTRP_QUERY_OR_INSTALL, 1);
        ReportVersionUpdate(PROMPTRP_INSTALL_VERSION);
        InstallStage();
        return;
    }
    PostponeDownload(PROMPTRP_DOWNLOAD_STARTED, PROMPTRP_DOWNLOAD_FAILED, 4, 8);
}

void CAUPromptDP::InstallPromptStage()
{
    if (IsNoQueryStart())
        ReloadReport(PROMPTRP_QUERY_OR_INSTALL, 1);
    FireEvtSelectStart();
    ReportVersionUpdate(PROMPTRP_INSTALL_VERSION);
    AskInstallList(PROMPTRP_INSTALL_DECLINED);
}

void CAUPromptDP::InstallStage()
{
    // Clears the licence report before the install can ask; OnEulaDeclined passes the same item to
    // PostponeInstall if the user declines.
    Report(PROMPTRP_LICENCE, 0);
    EnterInstallStage(TRUE);
}

void CAUPromptDP::OnInstallFinished(int result)
{
    // An install that reaches its end got past the licence and the shutdown request, so what an
    // earlier attempt reported for them is cleared.
    Report(PROMPTRP_LICENCE, 0);
    Report(PROMPTRP_SHUT_REFUSED, 0);
    Report(PROMPTRP_INSTALL_RESULT, m_installResult);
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
    Report(PROMPTRP_INSTALL_RESULT, 1);
    SetStartParameter(-1);
}

void CAUPromptDP::OnEulaDeclined()
{
    // Another start is requested only when this run began without a query and the stored flag has
    // the postponed value; the install is postponed in either case.
    if (IsNoQueryStart() && m_dataCenter->GetStatFlag1() == kFlag1Postponed)
        SetStartParameter(STARTPARAM_AGAIN);
    PostponeInstall(PROMPTRP_LICENCE, 8, 16);
}

void CAUPromptDP::OnShutAppRefused()
{
    // Unlike a declined licence, a refusal after the first install pass also requests another
    // start, whatever the flag says.
    if ((IsNoQueryStart() && m_dataCenter->GetStatFlag1() == kFlag1Postponed) || !m_firstInstallPass)
        SetStartParameter(STARTPARAM_AGAIN);
    PostponeInstall(PROMPTRP_SHUT_REFUSED, 32, 64);
}
