/*
 * Carries a forced update over two runs: one downloads unasked, a later one asks before
 * installing. SelectStage moves on to DownloadStage as soon as SelectResolved succeeds, and a good
 * download stores the install prompt as the next stage and ends the run. The answer to that prompt
 * comes back through OnPackagesChosen, which starts the install or stops with the resume flag set.
 */
#include "AUForceDNP.h"

#include "StrategyReport.h"
#include "UpdateDataCenter.h"

namespace {

const wchar_t kCounter[] = L"wAUDPForceNdpGeneral";
const int kForceDNPGroup = 2;
// Goes to OrInstallOutcome with the result; it lies above the 1, 2 and 8 that the other outcomes
// here use.
const WORD kOutcomeUnit = 16;

}  // namespace

CAUForceDNP::CAUForceDNP(IUpdateStrategyExit* owner, CUpdateDataCenter* dataCenter)
    : CUpdateStrategyBase(owner, dataCenter)
{
    m_activity = ACTIVITY_SELECT;
    m_licencePrompt = FALSE;
}

void CAUForceDNP::SelectStage()
{
    Report(FORCERP_KIND, FORCEKIND_DNP);
    if (SelectResolved(kForceDNPGroup, FALSE))
        DownloadStage();
}

void CAUForceDNP::DownloadStage()
{
    // Reported again because a run that takes up a stored download enters here without
    // SelectStage.
    Report(FORCERP_KIND, FORCEKIND_DNP);
    Report(FORCERP_DOWNLOAD, DOWNLOADRP_STARTED);
    EnterDownloadStage();
}

void CAUForceDNP::OnDownloadFinished(BOOL ok)
{
    if (ok)
    {
        StoreForLater(ACTIVITY_INSTALL_PROMPT, UPDATEFLAG_RESUME_RESTART);
        NotifyExit(STRATEGYEXIT_COMPLETE);
        return;
    }
    Report(FORCERP_DOWNLOAD, DOWNLOADRP_FAILED);
    OrCounter(kCounter, 1);
    StoreForLater(ACTIVITY_DOWNLOAD, UPDATEFLAG_RESUME);
}

void CAUForceDNP::InstallPromptStage()
{
    if (IsNoQueryStart())
        ReloadReport(FORCERP_INSTALL_KIND, FORCEKIND_DNP);
    FireEvtSelectStart();
    AskInstallList(FORCERP_INSTALL_DECLINED);
}

void CAUForceDNP::OnPackagesChosen(BOOL accept, BOOL later, CStringList* chosen)
{
    (void)later, (void)chosen;
    // Selection and download ask nothing here, so an answer at any other stage is dropped. A
    // refusal is treated the same whether or not it says later.
    if (m_activity != ACTIVITY_INSTALL_PROMPT)
        return;
    if (accept)
    {
        Report(FORCERP_INSTALL_DECLINED, 0);
        InstallStage();
        return;
    }
    Report(FORCERP_INSTALL_DECLINED, 1);
    OrCounter(kCounter, 2);
    m_dataCenter->SetUpdateFlag(UPDATEFLAG_RESUME_RESTART);
    NotifyExit(STRATEGYEXIT_STOPPED);
}

void CAUForceDNP::OnInstallFinished(int result)
{
    Report(FORCERP_INSTALL_RESULT, m_installResult);
    OrInstallOutcome(result, kCounter, kOutcomeUnit);
    if (result != INSTALLRESULT_OK)
        SetStartParameter(-1);
}

void CAUForceDNP::OnUnzipFailed()
{
    Report(FORCERP_INSTALL_RESULT, 1);
    SetStartParameter(-1);
}

void CAUForceDNP::OnShutAppRefused()
{
    Report(FORCERP_SHUT_REFUSED, 1);
    OrCounter(kCounter, 8);
    StoreForLater(ACTIVITY_INSTALL_PROMPT, UPDATEFLAG_RESUME_RESTART);
}
