#include "VersionUpdate.h"

#include "UpdateDataCenter.h"

namespace {

enum
{
    kRpDownload = 2,
    kRpInstallKind = 4,
    kRpLicenceDeclined = 6,
    kRpShutRefused = 7,
    kRpInstallResult = 8,
};
const wchar_t kCounter[] = L"wAUDPVersionGeneral";
const UINT kDownloadStarted = 1;
const UINT kDownloadFailed = 2;
const UINT kVersionInstall = 3;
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
    if (m_packages.IsEmpty())
    {
        FireEvtUnHandleError();
        NotifyExit(STRATEGYEXIT_FAILED);
        return;
    }
    Report(kRpDownload, kDownloadStarted);
    EnterDownloadStage();
}

void CVersionUpdate::OnDownloadFinished(BOOL ok)
{
    if (ok)
    {
        Report(kRpInstallKind, kVersionInstall);
        InstallStage();
        return;
    }
    Report(kRpDownload, m_cancelled ? 0 : kDownloadFailed);
    OrCounter(kCounter, 4);
}

void CVersionUpdate::InstallStage()
{
    Report(kRpLicenceDeclined, 0);
    EnterInstallStage(TRUE);
}

void CVersionUpdate::OnInstallFinished(int result)
{
    Report(kRpShutRefused, 0);
    Report(kRpInstallResult, m_installResult);
    OrInstallOutcome(result, kCounter, kOutcomeUnit);
}

void CVersionUpdate::OnUnzipFailed() { Report(kRpInstallResult, 1); }

void CVersionUpdate::OnEulaDeclined() { Report(kRpLicenceDeclined, 1); }

void CVersionUpdate::OnShutAppRefused()
{
    Report(kRpShutRefused, 1);
    OrCounter(kCounter, 32);
}
