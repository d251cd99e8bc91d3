// Forced update, strategy 4: the first run only records the decision; later runs ask before
// downloading and install right after the download.
#pragma once

#include "UpdateStrategyBase.h"

class CAUForceDP : public CUpdateStrategyBase
{
public:
    explicit CAUForceDP(IUpdateStrategyExit* owner, CUpdateDataCenter* dataCenter = nullptr);
    void OnPackagesChosen(BOOL accept, BOOL later, CStringList* chosen) override;

protected:
    void NotStartedStage() override;
    void SelectStage() override;
    void DownloadStage() override;
    void InstallPromptStage() override;
    void OnUnzipFailed() override;
    void OnDownloadFinished(BOOL ok) override;
    void OnInstallFinished(int result) override;
    void OnShutAppRefused() override;
};
