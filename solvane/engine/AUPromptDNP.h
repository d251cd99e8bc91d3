// Automatic update, strategy 1: downloads without asking, asks before installing in a later run.
#pragma once

#include "UpdateStrategyBase.h"

class CAUPromptDNP : public CUpdateStrategyBase
{
public:
    explicit CAUPromptDNP(IUpdateStrategyExit* owner, CUpdateDataCenter* dataCenter = nullptr);
    void OnPackagesChosen(BOOL accept, BOOL later, CStringList* chosen) override;

protected:
    void SelectStage() override;
    void DownloadStage() override;
    void InstallPromptStage() override;
    void OnUnzipFailed() override;
    void OnDownloadFinished(BOOL ok) override;
    void OnInstallFinished(int result) override;
    void OnEulaDeclined() override;
    void OnShutAppRefused() override;
};
