// Forced update without any prompt, strategy 5: downloads and unpacks in one run, installs in the
// next. The install stage unpacks each setup again from its archive, checked once more, rather than
// run what an earlier run left on disk.
#pragma once

#include "UpdateStrategyBase.h"

class CAUForceNP : public CUpdateStrategyBase
{
public:
    explicit CAUForceNP(IUpdateStrategyExit* owner, CUpdateDataCenter* dataCenter = nullptr);
    void Start() override;
    void OnUnZipFinished(int result) override;

protected:
    // Takes the install up when the wizard's cancel prompt closes, as the other classes do.
    void Resume() override;
    void OnUnzipFailed() override;
    void OnDownloadFinished(BOOL ok) override;
    void OnShutAppRefused() override;

private:
    void Select();
    void DownloadStage();
    void InstallPrompt();
    // Unpacks the packages from the current one on that have an archive; FALSE when none is left.
    BOOL UnpackNext();
    BOOL m_unpackingAhead;  // the unzip of the download stage runs; its success waits for the install
    BOOL m_downloadDone;
};
