// Forced update, strategy 3: downloads without asking, asks before installing in a later run.
#pragma once

#include "UpdateStrategyBase.h"

class CAUForceDNP : public CUpdateStrategyBase
{
public:
    explicit CAUForceDNP(IUpdateStrategyExit* owner, CUpdateDataCenter* dataCenter = nullptr);
    void OnPackagesChosen(BOOL accept, BOOL later, CStringList* chosen) override;

protected:
    void SelectStage() override;
    void DownloadStage() override;
    void InstallPromptStage() override;
    void OnUnzipFailed() override;
    void OnDownloadFinished(BOOL ok) override;
    void OnInstallFinished(int result) override;
    void OnShutAppRefused() override;
};
