/*
 * Carries a forced update that asks before the download and then installs without a second
 * question. The first run only stores the select stage; the next one offers the list, and
 * OnPackagesChosen continues with DownloadStage, whose success leads directly to InstallStage.
 * InstallPromptStage is reached only when an install was put off, for instance because an
 * application could not be shut, and its answer also arrives in OnPackagesChosen.
 */
#include "AUForceDP.h"

#include "StrategyReport.h"
#include "UpdateDataCenter.h"

namespace {

const int kForceDPGroup = 3;

}  // namespace

CAUForceDP::CAUForceDP(IUpdateStrategyExit* owner, CUpdateDataCenter* dataCenter)
    : CUpdateStrategyBase(owner, dataCenter)
{
    m_activity = ACTIVITY_NOT_STARTED;
    m_licencePrompt = FALSE;
}

void CAUForceDP::NotStartedStage()
{
    // The first run only records the decision.
    StoreForLater(ACTIVITY_SELECT, UPDATEFLAG_RESUME_RESTART);
    NotifyExit(STRATEGYEXIT_COMPLETE);
}

void CAUForceDP::SelectStage()
{
    Report(FORCERP_KIND, FORCEKIND_DP);
    FireEvtSelectStart();
    // The group must be selected before the ready event below announces the download list.
    SelectByGroup(kForceDPGroup);
    FireEvtSelectUpdateListReady(int(LISTKIND_DOWNLOAD), 0);
}

void CAUForceDP::OnPackagesChosen(BOOL accept, BOOL later, CStringList* chosen)
{
    (void)later, (void)chosen;
    if (m_activity != ACTIVITY_SELECT && m_activity != ACTIVITY_INSTALL_PROMPT)
        return;
    // Tells which of the two prompts is being answered, and so which report item and which next
    // stage apply.
    const BOOL atSelect = m_activity == ACTIVITY_SELECT;
    if (accept)
    {
        if (atSelect)
        {
            Report(FORCERP_DOWNLOAD_DECLINED, 0);
            DownloadStage();
        }
        else
        {
            Report(FORCERP_INSTALL_DECLINED, 0);
            InstallStage();
        }
        return;
    }
    Report(atSelect ? FORCERP_DOWNLOAD_DECLINED : FORCERP_INSTALL_DECLINED, 1);
    m_dataCenter->SetUpdateFlag(UPDATEFLAG_RESUME_RESTART);
    NotifyExit(STRATEGYEXIT_STOPPED);
}

void CAUForceDP::DownloadStage()
{
    Report(FORCERP_KIND, FORCEKIND_DP);
    Report(FORCERP_DOWNLOAD, DOWNLOADRP_STARTED);
    EnterDownloadStage();
}

void CAUForceDP::OnDownloadFinished(BOOL ok)
{
    if (ok)
    {
        // InstallPromptStage is skipped on this path, so the install kind is reported here.
        Report(FORCERP_INSTALL_KIND, FORCEKIND_DP);
        InstallStage();
        return;
    }
    Report(FORCERP_DOWNLOAD, m_cancelled ? DOWNLOADRP_CANCELLED : DOWNLOADRP_FAILED);
    // A cancelled and a failed download differ only in the report; both are stored to be taken up
    // at the download stage.
    StoreForLater(ACTIVITY_DOWNLOAD, UPDATEFLAG_RESUME_RESTART);
}

void CAUForceDP::InstallPromptStage()
{
    if (IsNoQueryStart())
        ReloadReport(FORCERP_INSTALL_KIND, FORCEKIND_DP);
    if (!KeepInstallableOrFinish(FORCERP_INSTALL_DECLINED))
        return;
    FireEvtSelectStart();
    FireEvtSelectUpdateListReady(int(LISTKIND_INSTALL), 0);
}

void CAUForceDP::OnInstallFinished(int result)
{
    Report(FORCERP_INSTALL_RESULT, m_installResult);
    if (result != INSTALLRESULT_OK)
        SetStartParameter(-1);
}

void CAUForceDP::OnUnzipFailed()
{
    Report(FORCERP_INSTALL_RESULT, 1);
    SetStartParameter(-1);
}

void CAUForceDP::OnShutAppRefused()
{
    Report(FORCERP_SHUT_REFUSED, 1);
    StoreForLater(ACTIVITY_INSTALL_PROMPT, UPDATEFLAG_RESUME_RESTART);
}
