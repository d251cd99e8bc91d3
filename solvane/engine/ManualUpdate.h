// The update the user started, strategy 0: the user picks the update mode and the packages, then
// download and install run at once.
#pragma once

#include "UpdateStrategyBase.h"

class CManualUpdate : public CUpdateStrategyBase
{
public:
    explicit CManualUpdate(IUpdateStrategyExit* owner, CUpdateDataCenter* dataCenter = nullptr);
    void Start() override;
    void OnModeSelected(BOOL ok, int mode) override;
    void OnPackagesChosen(BOOL accept, BOOL later, CStringList* chosen) override;

protected:
    void InstallStage() override;
    void OnUnzipFailed() override;
    void OnDownloadFinished(BOOL ok) override;
    void OnInstallFinished(int result) override;
    void OnEulaDeclined() override;
    void OnShutAppRefused() override;

private:
    // The counter of the chosen mode with the bits of that mode (quick, version, KB).
    void OrModeBits(WORD quick, WORD version, WORD kb);

    int m_autoVersionCount;
    int m_autoOtherCount;
    int m_versionCount;
    int m_otherCount;
    BOOL m_quick;
    BOOL m_version;
    BOOL m_kb;
};
