// The common base of the update query logics: one HTTP request to the update query server, its
// answer fields and package list, the eight query events, and the rules the logics share.
#pragma once

#include "TypedEvent.h"
#include "UpdatePkgInfo.h"

#include "lorrel/JvHttpDownload.h"

class CUpdateDataCenter;
class CPKGFileParser;

// How a query logic reports to the module update workflow.
class IUpdateQueryResult
{
public:
    virtual void OnQueryResult(int code, int value) = 0;

protected:
    ~IUpdateQueryResult() {}
};

// Result codes of a query.
enum
{
    QUERYRESULT_PACKAGES = 0,
    QUERYRESULT_CANCELLED = 1,
    QUERYRESULT_NO_UPDATE = 2,
    QUERYRESULT_FAILED = 3,
};

// Arguments of CUpdateQueryBase::Finish.
enum
{
    QUERYFINISH_PACKAGES = 1,
    QUERYFINISH_NO_UPDATE = 2,
    QUERYFINISH_FAILED = 3,
};

// "QUERY_MODE" of the module query.
enum
{
    QUERYMODE_AUTOMATIC = 0,
    QUERYMODE_VERSION = 1,
    QUERYMODE_MANUAL = 3,
};

// Which packages of an answer a logic takes.
enum
{
    QUERYACCEPT_NEWER = 0,         // not seen before in the answer and newer than installed
    QUERYACCEPT_MAIN_VERSION = 1,  // not seen before, no assist package, of the main module
};

class CUpdateQueryBase : public CJvHttpDownloadSink
{
    DECLARE_TYPED_EVENT0(StartQueryUpdate)
    DECLARE_TYPED_EVENT(QueryConnectingServer, unsigned long)
    DECLARE_TYPED_EVENT0(QueryConnectionEstablished)
    DECLARE_TYPED_EVENT0(QueryDownloadStarted)
    DECLARE_TYPED_EVENT(QueryDownloadProgress, unsigned int)
    DECLARE_TYPED_EVENT0(QueryDownloadCompleted)
    DECLARE_TYPED_EVENT0(QueryUpdateFailed)
    DECLARE_TYPED_EVENT0(QueryNoUpdateAvailable)

public:
    // The bitmap has room for BitIDs 1 to 2048.
    static constexpr int kBitmapBytes = 256;
    static constexpr int kMaxBitId = kBitmapBytes * 8;
    static constexpr DWORD kEventMask = 0x3F;

    ~CUpdateQueryBase() override;

    virtual int Init();
    virtual int QueryUpdate();
    virtual void Cancel();
    virtual void HandleQueryResult(int endCode);

    void Finish(int how);
    BOOL IsReady() const { return m_ready; }
    // Borrowed; owned by this object.
    CJvHttpDownload* GetDownload() { return &m_download; }

    // Shared rules.
    BOOL IsSeenPackage(const CString& guid);
    BOOL IsNewerPackage(const tagUPDATEPKGINFO* pkg) const;
    CString BuildModuleBitmap() const;
    // The installed modules' versions by ascending BitID (modules outside the bitmap left out).
    void GetSubModuleVersions(CDWordArray& versions) const;
    BOOL CheckModuleDependencies() const;

    // The request of the module query on the download object, in the protocol's field order; the
    // tail (bitmaps and sub-module versions) for the automatic and manual queries. hashLogText: the
    // log line's text before the hash, or null for none. FALSE (nothing to send) when the main module's
    // version is unknown, the token cannot be made or a field is refused.
    BOOL PrepareModuleQuery(DWORD queryMode, BOOL withModuleTail, LPCWSTR hashLogText);
    // Sets the event mask and starts the download of the query URL; FALSE when it did not start.
    BOOL StartQueryDownload();
    // Parses listCount sections of the answer file into the data centre's package map by the rule;
    // FALSE, and the package map emptied, when a section is refused, repeated or not accepted.
    BOOL TakeAnswerPackages(DWORD listCount, int acceptRule);
    // Reads the next section of an open answer into a new record and applies the rule; null (and a log
    // line) when the section is refused, its GUID was seen before in this answer or the rule refuses it.
    tagUPDATEPKGINFO* ReadAnswerPackage(CPKGFileParser& parser, int acceptRule);
    // The installed main module's GUID test (ignoring case).
    BOOL IsMainModule(const CString& guid) const;
    // TRUE when (version, patch, KB) is above the installed main module's (version, SP, KB).
    BOOL IsNewerThanMain(DWORD version, WORD patch, DWORD kb) const;

    // Download notifications (on the download library's thread).
    void OnDownloadConnecting(CJvHttpDownload* download) override;
    void OnDownloadConnected(CJvHttpDownload* download) override;
    void OnDownloadBegin(CJvHttpDownload* download) override;
    void OnDownloadProgress(CJvHttpDownload* download, DWORD done, DWORD total) override;
    void OnDownloadComplete(CJvHttpDownload* download, int endCode) override;

    static unsigned int ProgressPercent(DWORD done, DWORD total);

protected:
    // dataCenter: not owned; null takes the application's.
    explicit CUpdateQueryBase(IUpdateQueryResult* owner, CUpdateDataCenter* dataCenter = nullptr);

    CUpdateDataCenter* m_dataCenter;
    IUpdateQueryResult* m_owner;  // not owned

private:
    CUpdateQueryBase(const CUpdateQueryBase&) = delete;
    CUpdateQueryBase& operator=(const CUpdateQueryBase&) = delete;

    CMap<CString, LPCWSTR, int, int> m_seen;
    CJvHttpDownload m_download;
    int m_ready;
};
