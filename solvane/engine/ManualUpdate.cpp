#include "ManualUpdate.h"

#include "AppUtil.h"
#include "UpdateDataCenter.h"

namespace {

enum
{
    kRpSingleKind = 2,
    kRpModeAccepted = 3,
    kRpVersionMode = 4,
    kRpListDeclined = 5,
    kRpTipShown = 6,
    kRpDownload = 7,
    kRpDownloadFailed = 8,
    kRpSingleKindMode = 9,
    kRpMode = 10,
    kRpDeclined = 11,
    kRpLicenceDeclined = 12,
    kRpShutRefused = 13,
    kRpInstallResult = 14,
};
const UINT kModeQuickItem = 1;
const UINT kModeKbItem = 2;
const UINT kModeVersionItem = 3;
const wchar_t kGeneral[] = L"wAUDPManuGeneral";
const wchar_t kQuickKey[] = L"wAUDPManuQuickInstall";
const wchar_t kVersionKey[] = L"wAUDPManuVersionUpdate";
const wchar_t kKbKey[] = L"wAUDPManuKbAndFunctionUpdate";
const int kAllGroups = 0;
const BYTE kUpdateFirstMax = 1;
const WORD kQuickOutcomeUnit = 32;
const WORD kVersionOutcomeUnit = 64;
const WORD kKbOutcomeUnit = 128;

}  // namespace

CManualUpdate::CManualUpdate(IUpdateStrategyExit* owner, CUpdateDataCenter* dataCenter)
    : CUpdateStrategyBase(owner, dataCenter),
      m_autoVersionCount(0),
      m_autoOtherCount(0),
      m_versionCount(0),
      m_otherCount(0),
      m_quick(FALSE),
      m_version(FALSE),
      m_kb(FALSE)
{
    m_errorBeforeFinish = FALSE;
}

void CManualUpdate::Start()
{
    FireEvtSelectStart();
    m_activity = ACTIVITY_SELECT;
    for (POSITION pos = m_dataCenter->GetFirstPkgPosition(); pos;)
    {
        const tagUPDATEPKGINFO* pkg = m_dataCenter->GetNextPkg(pos);
        if (!pkg || pkg->cPACKAGE_ASSISTFLAG != 0)
            continue;
        const BOOL automatic = StrategyGroup(pkg->cPACKAGE_UPDATESTRATEGY) > 0;
        if (IsVersionPackage(*pkg))
        {
            ++m_versionCount;
            m_autoVersionCount += automatic ? 1 : 0;
        }
        else
        {
            ++m_otherCount;
            m_autoOtherCount += automatic ? 1 : 0;
        }
    }
    if (m_versionCount && m_otherCount)
    {
        FireEvtSelectModeSelect(m_autoVersionCount + m_autoOtherCount, m_versionCount, m_otherCount);
        OrCounter(kGeneral, 8);
        return;
    }
    Report(kRpSingleKind, 1);
    Report(kRpSingleKindMode, 1);
    OrCounter(kGeneral, 16);
    OnModeSelected(TRUE, m_otherCount ? MANUALMODE_KB : MANUALMODE_VERSION);
}

void CManualUpdate::OnModeSelected(BOOL ok, int mode)
{
    if (!ok)
    {
        Report(kRpModeAccepted, 0);
        OrCounter(kGeneral, 64);
        NotifyExit(STRATEGYEXIT_STOPPED);
        return;
    }
    const BOOL updateFirst = m_dataCenter->GetUpdateFirst() <= kUpdateFirstMax;
    const BOOL both = m_versionCount && m_otherCount;
    BOOL versionUpdate = FALSE;
    switch (mode)
    {
    case MANUALMODE_QUICK:
        Report(kRpModeAccepted, 1);
        Report(kRpMode, kModeQuickItem);
        OrCounter(kGeneral, 0);
        m_quick = TRUE;
        versionUpdate = (updateFirst && m_autoVersionCount) || !m_autoOtherCount;
        Report(kRpVersionMode, versionUpdate ? 1 : 0);
        break;
    case MANUALMODE_VERSION:
        m_version = TRUE;
        versionUpdate = TRUE;
        Report(kRpVersionMode, 1);
        Report(kRpMode, kModeVersionItem);
        OrCounter(kGeneral, both ? 256 : 32);
        break;
    case MANUALMODE_KB:
        m_kb = TRUE;
        Report(kRpVersionMode, 0);
        Report(kRpMode, kModeKbItem);
        OrCounter(kGeneral, both ? 128 : 0);
        break;
    default:
        FireEvtUnHandleError();
        NotifyExit(STRATEGYEXIT_FAILED);
        return;
    }
    m_dataCenter->SetVersionUpdate(versionUpdate);
    if (m_quick)
    {
        SelectByGroup(kAllGroups, GroupGreater);
        if (!ResolveList(FALSE))
            return;
        CStringList resolved(10);
        GetPackageList(resolved);
        OnPackagesChosen(TRUE, FALSE, &resolved);
        return;
    }
    SelectByGroup(kAllGroups, GroupAny);
    FireEvtSelectUpdateListReady(int(LISTKIND_DOWNLOAD), 0);
}

void CManualUpdate::OnPackagesChosen(BOOL accept, BOOL later, CStringList* chosen)
{
    (void)later;
    if (accept)
    {
        if (chosen)
            SetPackageList(*chosen);
        Report(kRpDownload, 1);
        EnterDownloadStage();
        return;
    }
    Report(kRpDeclined, 1);
    Report(kRpListDeclined, 1);
    Report(kRpTipShown, m_dataCenter->IsDependTipShown() ? 1 : 0);
    if (m_version)
        OrCounter(kVersionKey, 1);
    else if (m_kb)
        OrCounter(kKbKey, 1);
    NotifyExit(STRATEGYEXIT_STOPPED);
}

void CManualUpdate::OrModeBits(WORD quick, WORD version, WORD kb)
{
    if (m_quick)
        OrCounter(kQuickKey, quick);
    else if (m_version)
        OrCounter(kVersionKey, version);
    else if (m_kb)
        OrCounter(kKbKey, kb);
}

void CManualUpdate::OnDownloadFinished(BOOL ok)
{
    if (ok)
    {
        InstallStage();
        return;
    }
    if (m_cancelled)
    {
        Report(kRpDownload, 0);
        OrModeBits(2, 4, 8);
    }
    else
    {
        Report(kRpDownloadFailed, 1);
        OrModeBits(1, 2, 4);
    }
}

void CManualUpdate::InstallStage()
{
    Report(kRpLicenceDeclined, 0);
    EnterInstallStage(TRUE);
}

void CManualUpdate::OnInstallFinished(int result)
{
    Report(kRpInstallResult, m_installResult);
    if (IsInstallOutcome(result))
        OrModeBits(InstallOutcomeBits(result, kQuickOutcomeUnit), InstallOutcomeBits(result, kVersionOutcomeUnit),
                   InstallOutcomeBits(result, kKbOutcomeUnit));
}

void CManualUpdate::OnUnzipFailed() { Report(kRpInstallResult, 1); }

void CManualUpdate::OnEulaDeclined()
{
    Report(kRpLicenceDeclined, 1);
    OrModeBits(4, 8, 16);
}

void CManualUpdate::OnShutAppRefused()
{
    Report(kRpShutRefused, 1);
    OrModeBits(16, 32, 64);
}
