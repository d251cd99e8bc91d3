// The self update: asks the update query server for the newest update client; a newer one arrives
// as "trovel.zip", is checked (MD5 of the answer and the detached signature, PackageSignature.h),
// unpacked to "trovel.exe" beside it and started with "/copy <old program>"; that program copies
// itself over the old one once the old process has ended, and the old program runs on with "/newest".
#pragma once

#include "PackageSignature.h"
#include "TypedEvent.h"
#include "UnZipOperation.h"
#include "WorkFlowInterfaces.h"

#include "lorrel/JvHttpDownload.h"

class CUpdateDataCenter;

// States of the self update.
enum
{
    SELFFLOW_NOT_STARTED = 0,
    SELFFLOW_QUERY = 1,
    SELFFLOW_PACKAGE = 2,
    SELFFLOW_COPY = 3,
    SELFFLOW_FINISHED = 5,
};

class CSelfUpdateWorkFlow : public ISelfUpdateWorkFlow, public CJvHttpDownloadSink, public CZipOperationUIInterface
{
    DECLARE_TYPED_EVENT0(StartSelfUpdate)
    DECLARE_TYPED_EVENT0(GetLocalVersionFailed)
    DECLARE_TYPED_EVENT0(QueryNewVersionFailed)
    DECLARE_TYPED_EVENT0(ConnectingServer)
    DECLARE_TYPED_EVENT0(ConnectionEstablished)
    DECLARE_TYPED_EVENT0(DownloadStarted)
    DECLARE_TYPED_EVENT(DownloadProgress, unsigned int)
    DECLARE_TYPED_EVENT0(DownloadCompleted)
    DECLARE_TYPED_EVENT0(DownloadFailed)
    DECLARE_TYPED_EVENT0(PackageDamaged)
    DECLARE_TYPED_EVENT0(Upgrading)
    DECLARE_TYPED_EVENT0(CopyFailed)
    DECLARE_TYPED_EVENT0(UpgradeComplete)

public:
    static const wchar_t kPackageName[];
    static const wchar_t kProgramName[];
    static constexpr DWORD kCopyAttempts = 3;
    static constexpr DWORD kCopyPauseMs = 1000;
    // How long the copy waits for the old program to end before it tries anyway.
    static constexpr DWORD kOldProgramWaitMs = 30000;
    static constexpr DWORD kOldProgramPollMs = 200;

    // dataCenter: not owned; null takes the application's. ownProgram: the running program's full path
    // (empty: this process's).
    explicit CSelfUpdateWorkFlow(CUpdateDataCenter* dataCenter = nullptr, const CString& ownProgram = CString());
    ~CSelfUpdateWorkFlow() override;

    int Start(int a, int b) override;
    int Next(int a, int b) override;
    int OnResult(int code, int value) override;
    int Exit(int code, int value) override;
    int OnChildExit(int code, int value) override { (void)code, (void)value; return 1; }

    BOOL ParseParamNotFlag(const wchar_t* text) override;
    BOOL ParseParamFlag(const wchar_t* name) override;
    BOOL IsComplete() override { return !m_copyPending; }

    void SetParentFlow(IWorkFlowBase* parent) override { m_parent = parent; }
    int GetSelfUpdateMode() override { return m_mode; }
    int GetMode() const { return m_mode; }
    int GetState() const { return m_state; }
    CString GetTargetPath() override;
    CString GetTargetFolder();
    void BuildRelaunchCommandLine(CString& commandLine) override;
    CString GetRelaunchCommandLine();
    // Checks the unpacked program again right before it is started: the package's hash and signature,
    // and the program still being the file the package gave.
    BOOL VerifyRelaunchProgram() override;
    int Cancel();

    CString GetPackageFolder() const;
    CString GetPackageFile() const { return GetPackageFolder() + kPackageName; }
    CString GetUnpackedProgram() const { return GetPackageFolder() + kProgramName; }
    // The waits of the copy stage (tests drive them); the default sleeps.
    void SetWaitFunction(void (*wait)(DWORD ms)) { m_wait = wait; }

    // Download notifications (on the download library's thread).
    void OnDownloadConnecting(CJvHttpDownload* download) override;
    void OnDownloadConnected(CJvHttpDownload* download) override;
    void OnDownloadBegin(CJvHttpDownload* download) override;
    void OnDownloadProgress(CJvHttpDownload* download, DWORD done, DWORD total) override;
    void OnDownloadComplete(CJvHttpDownload* download, int endCode) override;

    void OnUnZipFinished(int result) override;

private:
    // What a package file on disk is worth.
    enum
    {
        PACKAGE_MISSING = 0,
        PACKAGE_BAD = 1,
        PACKAGE_GOOD = 2,
    };

    CSelfUpdateWorkFlow(const CSelfUpdateWorkFlow&) = delete;
    CSelfUpdateWorkFlow& operator=(const CSelfUpdateWorkFlow&) = delete;

    BOOL QueryNewestUpdateInfo();
    BOOL DownloadPackage();
    BOOL StartUnzip();
    int CheckPackage();
    // Deletes a bad package; FALSE (and the deletion scheduled for the next restart) when it stays.
    BOOL DeleteBadPackage();
    void HandleQueryAnswer(CJvHttpDownload* download);
    void HandlePackage(CJvHttpDownload* download);
    void RunCopyStage();
    BOOL WaitForOldProgram();

    int m_state;
    int m_mode;
    BOOL m_copyPending;
    CString m_copyPath;
    IWorkFlowBase* m_parent;  // not owned
    CUpdateDataCenter* m_dataCenter;
    CString m_ownProgram;
    CUnZipOperation m_unzip;
    CString m_relaunchProgram;
    CString m_relaunchSwitches;
    CString m_packageUrl;
    DWORD m_localVersion;
    DWORD m_newVersion;
    BYTE m_packageHash[16];
    CString m_signature;
    BYTE m_unpackedSha256[CPackageSignature::kSha256Bytes];
    BOOL m_unpackedKnown;
    BOOL m_retried;
    void (*m_wait)(DWORD ms);
    CJvHttpDownload m_download;
};
