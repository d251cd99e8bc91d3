/*
 * Picks the main module's packages, downloads them and goes straight on to install, reporting each
 * stage. Start fills the package list and enters the download stage; OnDownloadFinished then
 * either moves on to InstallStage or records the failure. The other hooks report how the install
 * went.
 */
#include "VersionUpdate.h"

#include "StrategyReport.h"
#include "UpdateDataCenter.h"

namespace {

const wchar_t kCounter[] = L"wAUDPVersionGeneral";
const WORD kOutcomeUnit = 64;

}  // namespace

CVersionUpdate::CVersionUpdate(IUpdateStrategyExit* owner, CUpdateDataCenter* dataCenter)
    : CUpdateStrategyBase(owner, dataCenter)
{
    // The classes that report the download failure after their own hook.
    m_errorBeforeFinish = FALSE;
}

void CVersionUpdate::Start()
{
    m_dataCenter->SetVersionUpdate(TRUE);
    m_activity = ACTIVITY_SELECT;
    m_packages.RemoveAll();
    for (POSITION pos = m_dataCenter->GetFirstPkgPosition(); pos;)
    {
        const tagUPDATEPKGINFO* pkg = m_dataCenter->GetNextPkg(pos);
        if (pkg && pkg->cPACKAGE_ASSISTFLAG == 0 && IsMainModule(*pkg))
            m_packages.AddTail(pkg->strPACKAGE_GUID);
    }
    // With nothing to download, the run ends as failed before any download report is sent.
    if (m_packages.IsEmpty())
    {
        FireEvtUnHandleError();
        NotifyExit(STRATEGYEXIT_FAILED);
        return;
    }
    Report(FORCERP_DOWNLOAD, DOWNLOADRP_STARTED);
    EnterDownloadStage();
}

void CVersionUpdate::OnDownloadFinished(BOOL ok)
{
    if (ok)
    {
        Report(FORCERP_INSTALL_KIND, FORCEKIND_VERSION);
        InstallStage();
        return;
    }
    Report(FORCERP_DOWNLOAD, m_cancelled ? DOWNLOADRP_CANCELLED : DOWNLOADRP_FAILED);
    // A cancelled download sets the same counter bit as a failed one; only the report above tells
    // them apart. Bit 32 is kept for a refused shutdown.
    OrCounter(kCounter, 4);
}

void CVersionUpdate::InstallStage()
{
    Report(FORCERP_LICENCE_DECLINED, 0);
    EnterInstallStage(TRUE);
}

void CVersionUpdate::OnInstallFinished(int result)
{
    Report(FORCERP_SHUT_REFUSED, 0);
    Report(FORCERP_INSTALL_RESULT, m_installResult);
    OrInstallOutcome(result, kCounter, kOutcomeUnit);
}

void CVersionUpdate::OnUnzipFailed() { Report(FORCERP_INSTALL_RESULT, 1); }

void CVersionUpdate::OnEulaDeclined() { Report(FORCERP_LICENCE_DECLINED, 1); }

void CVersionUpdate::OnShutAppRefused()
{
    Report(FORCERP_SHUT_REFUSED, 1);
    OrCounter(kCounter, 32);
}
