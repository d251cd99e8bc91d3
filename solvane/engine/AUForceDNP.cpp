#include "AUForceDNP.h"

#include "UpdateDataCenter.h"

namespace {

enum
{
    kRpForceKind = 0,
    kRpDownload = 2,
    kRpInstallPrompt = 4,
    kRpDeclined = 5,
    kRpShutRefused = 7,
    kRpInstallResult = 8,
};
const wchar_t kCounter[] = L"wAUDPForceNdpGeneral";
const UINT kDownloadStarted = 1;
const UINT kDownloadFailed = 2;
const int kForceDNPGroup = 2;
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
    Report(kRpForceKind, 0);
    if (SelectResolved(kForceDNPGroup, FALSE))
        DownloadStage();
}

void CAUForceDNP::DownloadStage()
{
    Report(kRpForceKind, 0);
    Report(kRpDownload, kDownloadStarted);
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
    Report(kRpDownload, kDownloadFailed);
    OrCounter(kCounter, 1);
    StoreForLater(ACTIVITY_DOWNLOAD, UPDATEFLAG_RESUME);
}

void CAUForceDNP::InstallPromptStage()
{
    if (IsNoQueryStart())
        ReloadReport(kRpInstallPrompt, 0);
    FireEvtSelectStart();
    AskInstallList(kRpDeclined);
}

void CAUForceDNP::OnPackagesChosen(BOOL accept, BOOL later, CStringList* chosen)
{
    (void)later, (void)chosen;
    if (m_activity != ACTIVITY_INSTALL_PROMPT)
        return;
    if (accept)
    {
        Report(kRpDeclined, 0);
        InstallStage();
        return;
    }
    Report(kRpDeclined, 1);
    OrCounter(kCounter, 2);
    m_dataCenter->SetUpdateFlag(UPDATEFLAG_RESUME_RESTART);
    NotifyExit(STRATEGYEXIT_STOPPED);
}

void CAUForceDNP::OnInstallFinished(int result)
{
    Report(kRpInstallResult, m_installResult);
    OrInstallOutcome(result, kCounter, kOutcomeUnit);
    if (result != INSTALLRESULT_OK)
        SetStartParameter(-1);
}

void CAUForceDNP::OnUnzipFailed()
{
    Report(kRpInstallResult, 1);
    SetStartParameter(-1);
}

void CAUForceDNP::OnShutAppRefused()
{
    Report(kRpShutRefused, 1);
    OrCounter(kCounter, 8);
    StoreForLater(ACTIVITY_INSTALL_PROMPT, UPDATEFLAG_RESUME_RESTART);
}
