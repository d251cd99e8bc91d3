#include "AUForceDP.h"

#include "UpdateDataCenter.h"

namespace {

enum
{
    kRpForceKind = 0,
    kRpDownloadDeclined = 1,
    kRpDownload = 2,
    kRpInstallPrompt = 4,
    kRpInstallDeclined = 5,
    kRpShutRefused = 7,
    kRpInstallResult = 8,
};
const UINT kForcePrompt = 1;
const UINT kDownloadStarted = 1;
const UINT kDownloadFailed = 2;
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
    Report(kRpForceKind, kForcePrompt);
    FireEvtSelectStart();
    SelectByGroup(kForceDPGroup);
    FireEvtSelectUpdateListReady(int(LISTKIND_DOWNLOAD), 0);
}

void CAUForceDP::OnPackagesChosen(BOOL accept, BOOL later, CStringList* chosen)
{
    (void)later, (void)chosen;
    if (m_activity != ACTIVITY_SELECT && m_activity != ACTIVITY_INSTALL_PROMPT)
        return;
    const BOOL atSelect = m_activity == ACTIVITY_SELECT;
    if (accept)
    {
        if (atSelect)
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
    Report(atSelect ? kRpDownloadDeclined : kRpInstallDeclined, 1);
    m_dataCenter->SetUpdateFlag(UPDATEFLAG_RESUME_RESTART);
    NotifyExit(STRATEGYEXIT_STOPPED);
}

void CAUForceDP::DownloadStage()
{
    Report(kRpForceKind, kForcePrompt);
    Report(kRpDownload, kDownloadStarted);
    EnterDownloadStage();
}

void CAUForceDP::OnDownloadFinished(BOOL ok)
{
    if (ok)
    {
        Report(kRpInstallPrompt, 1);
        InstallStage();
        return;
    }
    Report(kRpDownload, m_cancelled ? 0 : kDownloadFailed);
    StoreForLater(ACTIVITY_DOWNLOAD, UPDATEFLAG_RESUME_RESTART);
}

void CAUForceDP::InstallPromptStage()
{
    if (IsNoQueryStart())
        ReloadReport(kRpInstallPrompt, 1);
    if (!KeepInstallableOrFinish(kRpInstallDeclined))
        return;
    FireEvtSelectStart();
    FireEvtSelectUpdateListReady(int(LISTKIND_INSTALL), 0);
}

void CAUForceDP::OnInstallFinished(int result)
{
    Report(kRpInstallResult, m_installResult);
    if (result != INSTALLRESULT_OK)
        SetStartParameter(-1);
}

void CAUForceDP::OnUnzipFailed()
{
    Report(kRpInstallResult, 1);
    SetStartParameter(-1);
}

void CAUForceDP::OnShutAppRefused()
{
    Report(kRpShutRefused, 1);
    StoreForLater(ACTIVITY_INSTALL_PROMPT, UPDATEFLAG_RESUME_RESTART);
}
