/*
 * Carries a forced update that asks nothing: one run downloads and unpacks, a later one installs.
 * After a good download UnpackNext starts the first archive, and each OnUnZipFinished starts the
 * next until none is left; then the install prompt stage is stored and the run ends. The flag
 * m_unpackingAhead tells these unzips from those of the install stage, which go to the base class.
 */
#include "AUForceNP.h"

#include "StrategyReport.h"
#include "UpdateDataCenter.h"

namespace {

const int kForceNPGroup = 4;
const BYTE kTypePluginSetup = 3;
const BYTE kTypePluginInstaller = 4;

}  // namespace

CAUForceNP::CAUForceNP(IUpdateStrategyExit* owner, CUpdateDataCenter* dataCenter)
    : CUpdateStrategyBase(owner, dataCenter), m_unpackingAhead(FALSE), m_downloadDone(FALSE)
{
    m_activity = ACTIVITY_SELECT;
    m_licencePrompt = FALSE;
}

void CAUForceNP::SelectStage()
{
    Report(FORCERP_KIND, FORCEKIND_NP);
    if (SelectResolved(kForceNPGroup, FALSE))
        DownloadStage();
}

void CAUForceNP::DownloadStage()
{
    // SelectStage has already reported the kind; a start without a query can come straight to this
    // stage.
    if (IsNoQueryStart())
        Report(FORCERP_KIND, FORCEKIND_NP);
    Report(FORCERP_DOWNLOAD, DOWNLOADRP_STARTED);
    m_downloadDone = FALSE;
    EnterDownloadStage();
}

// Leaves m_index on the package it starts, so the caller must advance it before calling again.
// With types 0, 3, 0 it starts index 0, then skips 1 and starts 2, then returns FALSE.
BOOL CAUForceNP::UnpackNext()
{
    for (; m_index < m_packages.GetCount(); ++m_index)
    {
        const tagUPDATEPKGINFO* pkg = GetCurrentPkgInfo();
        // Plug-in installer packages are not archives: the installer takes them as they are.
        if (pkg && pkg->cPACKAGE_TYPE != kTypePluginSetup && pkg->cPACKAGE_TYPE != kTypePluginInstaller)
        {
            InstallCurrent();
            return TRUE;
        }
    }
    return FALSE;
}

void CAUForceNP::OnDownloadFinished(BOOL ok)
{
    if (ok)
    {
        // Every package is unpacked now, one by one, before the run ends.
        m_downloadDone = TRUE;
        m_unpackingAhead = TRUE;
        ResetCurrentIndex();
        // With no archive in the list no unzip will report back, so the run has to be ended right
        // here.
        if (UnpackNext())
            return;
        m_unpackingAhead = FALSE;
        StoreForLater(ACTIVITY_INSTALL_PROMPT, UPDATEFLAG_RESUME_RESTART);
        NotifyExit(STRATEGYEXIT_COMPLETE);
        return;
    }
    Report(FORCERP_DOWNLOAD, m_cancelled ? DOWNLOADRP_CANCELLED : DOWNLOADRP_FAILED);
    StoreForLater(ACTIVITY_DOWNLOAD, UPDATEFLAG_RESUME);
}

void CAUForceNP::OnUnZipFinished(int result)
{
    if (!m_unpackingAhead)
    {
        CUpdateStrategyBase::OnUnZipFinished(result);
        return;
    }
    if (result != UNZIP_OK)
    {
        m_unpackingAhead = FALSE;
        OnUnzipFailed();
        // The index moves only on success, so the current package is still the one that failed.
        // Its archive is deleted so that it is not used again.
        if (const tagUPDATEPKGINFO* pkg = GetCurrentPkgInfo())
            DeleteFileW(m_dataCenter->GetPkgDownloadPath(pkg));
        FireEvtInstallFailed(L"IDS_ERR_UNZIPPING_UPDATE_PACK");
        NotifyExit(STRATEGYEXIT_FAILED);
        return;
    }
    ++m_index;
    if (UnpackNext())
        return;
    m_unpackingAhead = FALSE;
    StoreForLater(ACTIVITY_INSTALL_PROMPT, UPDATEFLAG_RESUME_RESTART);
    NotifyExit(STRATEGYEXIT_COMPLETE);
}

void CAUForceNP::InstallPromptStage()
{
    ReloadReport(FORCERP_INSTALL_KIND, FORCEKIND_NP);
    FireEvtSelectStart();
    if (!KeepInstallableOrFinish(FORCERP_INSTALL_DECLINED))
        return;
    if (!ResolveList(FALSE))
    {
        SetStartParameter(-1);
        return;
    }
    // The stage is named for a prompt, but here it goes on to the install without waiting for an
    // answer.
    InstallStage();
}

void CAUForceNP::OnUnzipFailed()
{
    Report(FORCERP_INSTALL_RESULT, 1);
    SetStartParameter(-1);
}

void CAUForceNP::OnShutAppRefused()
{
    Report(FORCERP_SHUT_REFUSED, 1);
    SetStartParameter(0);
    StoreForLater(ACTIVITY_INSTALL_PROMPT, UPDATEFLAG_RESUME_RESTART);
}
