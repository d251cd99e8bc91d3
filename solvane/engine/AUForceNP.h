// Forced update without any prompt, strategy 5: downloads and unpacks in one run, installs in the
// next. The install stage unpacks each setup again from its archive, checked once more, rather than
// run what an earlier run left on disk.
#pragma once

#include "UpdateStrategyBase.h"

class CAUForceNP : public CUpdateStrategyBase
{
public:
    explicit CAUForceNP(IUpdateStrategyExit* owner, CUpdateDataCenter* dataCenter = nullptr);
    void OnUnZipFinished(int result) override;

protected:
    // The base Resume takes the install up when the wizard's cancel prompt closes, as in the other
    // classes.
    void SelectStage() override;
    void DownloadStage() override;
    void InstallPromptStage() override;
    void OnUnzipFailed() override;
    void OnDownloadFinished(BOOL ok) override;
    void OnShutAppRefused() override;

private:
    // Unpacks the packages from the current one on that have an archive; FALSE when none is left.
    BOOL UnpackNext();
    BOOL m_unpackingAhead;  // the unzip of the download stage runs; its success waits for the install
    BOOL m_downloadDone;
};
