// Automatic update, strategy 2: asks before downloading and installs right after the download; an
// install taken up in a later run is confirmed again.
#pragma once

#include "UpdateStrategyBase.h"

class CAUPromptDP : public CUpdateStrategyBase
{
public:
    explicit CAUPromptDP(IUpdateStrategyExit* owner, CUpdateDataCenter* dataCenter = nullptr);
    void OnPackagesChosen(BOOL accept, BOOL later, CStringList* chosen) override;

protected:
    void SelectStage() override;
    void DownloadStage() override;
    void InstallPromptStage() override;
    void InstallStage() override;
    void OnUnzipFailed() override;
    void OnDownloadFinished(BOOL ok) override;
    void OnInstallFinished(int result) override;
    void OnEulaDeclined() override;
    void OnShutAppRefused() override;
};
