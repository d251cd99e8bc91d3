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

}  // namespace

CAUForceDNP::CAUForceDNP(IUpdateStrategyExit* owner, CUpdateDataCenter* dataCenter)
    : CUpdateStrategyBase(owner, dataCenter)
{
    m_activity = ACTIVITY_SELECT;
}

void CAUForceDNP::Start()
{
    switch (m_activity)
    {
    case ACTIVITY_SELECT: Select(); break;
    case ACTIVITY_DOWNLOAD: DownloadStage(); break;
    case ACTIVITY_INSTALL_PROMPT: InstallPrompt(); break;
    case ACTIVITY_INSTALL: EnterInstallStage(FALSE); break;
    default: NotifyExit(STRATEGYEXIT_FAILED); break;
    }
}

void CAUForceDNP::Select()
{
    Report(kRpForceKind, 0);
    SelectByGroup(kForceDNPGroup);
    if (!ResolveList(FALSE))
        return;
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

void CAUForceDNP::InstallPrompt()
{
    if (IsNoQueryStart())
    {
        m_dataCenter->GetStateReport().LoadReportParams();
        Report(-2, 0);
        Report(kRpInstallPrompt, 0);
    }
    FireEvtSelectStart();
    if (!KeepInstallable())
    {
        Report(kRpDeclined, 1);
        SetStartParameter(-1);
        NotifyExit(STRATEGYEXIT_COMPLETE);
        return;
    }
    FireEvtSelectUpdateListReady(int(LISTKIND_INSTALL), 0);
}

void CAUForceDNP::OnPackagesChosen(BOOL accept, BOOL later, CStringList* chosen)
{
    (void)later, (void)chosen;
    if (m_activity != ACTIVITY_INSTALL_PROMPT)
        return;
    if (accept)
    {
        Report(kRpDeclined, 0);
        EnterInstallStage(FALSE);
        return;
    }
    Report(kRpDeclined, 1);
    OrCounter(kCounter, 2);
    m_dataCenter->SetUpdateFlag(UPDATEFLAG_RESUME_RESTART);
    NotifyExit(STRATEGYEXIT_STOPPED);
}

void CAUForceDNP::Resume()
{
    if (!m_resumePending)
        return;
    m_resumePending = FALSE;
    if (m_activity == ACTIVITY_INSTALL)
        EnterInstallStage(FALSE);
}

void CAUForceDNP::OnInstallFinished(int result)
{
    Report(kRpInstallResult, m_installResult);
    static const WORD kBits[] = {64, 32, 48, 16};
    if (result >= INSTALLRESULT_OK && result <= INSTALLRESULT_NOT_RUN)
        OrCounter(kCounter, kBits[result]);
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
