// Version update, strategy 6: every package of the main module, downloaded and installed at once.
#pragma once

#include "UpdateStrategyBase.h"

class CVersionUpdate : public CUpdateStrategyBase
{
public:
    explicit CVersionUpdate(IUpdateStrategyExit* owner, CUpdateDataCenter* dataCenter = nullptr);
    void Start() override;

protected:
    void InstallStage() override;
    void OnUnzipFailed() override;
    void OnDownloadFinished(BOOL ok) override;
    void OnInstallFinished(int result) override;
    void OnEulaDeclined() override;
    void OnShutAppRefused() override;
};
