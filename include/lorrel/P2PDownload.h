// CP2PDownload: the P2P download of a package, its parameters (CP2PDownloadParam) and its sink
// (CP2PDownloadUIInterface).
//
// There is no P2P engine on these machines: this stand-in fetches the parameters' file URL over HTTP
// (CJvHttpDownload, with the proxy of Util::NetworkEnv) into the local file name, and reports through
// the P2P sink. The peer, STUN, torrent, limit, statistics and application parameters are kept (and can
// be read back) but play no part. There is no share phase: a finished download reports download 100 %,
// share 0 %, and ends with JVP2P_END_COMPLETE_NO_SHARE.
//
// Notifications (slot order) come on the download's worker thread:
//     connecting, begin, progress (download %, share %, download speed bytes/s, upload speed bytes/s),
//     status (unused by this stand-in), complete (end code), exactly once per accepted download.
// AbortDownload and the destructor behave like CJvHttpDownload's CancelDownload and destructor: the
// first ends the download with code 4, the second delivers nothing more.
#pragma once

#include <windows.h>

#include "jv/JvString.h"
#include "lorrel/LorrelApi.h"

// End codes of OnP2PComplete.
#define JVP2P_END_COMPLETE 1               // downloaded, share target reached
#define JVP2P_END_COMPLETE_SHARE_TIMEOUT 2 // downloaded, sharing ended by the share timeout
#define JVP2P_END_COMPLETE_NO_SHARE 3      // downloaded, no share phase
#define JVP2P_END_ABORTED 4
#define JVP2P_END_FAILED 5 // the transfer failed
#define JVP2P_END_FILE 6   // the local file could not be written

// The statistics server record of SetP2PStatReport.
struct P2PStatSvrAddrPara
{
    BYTE byEnable;    // 1
    BYTE byReserved;  // 0
    char szHost[256]; // host name, zero-filled
    WORD wPort1;
    WORD wPort2;
};

class CP2PDownload;
class CP2PDownloadParamImpl;
class CP2PDownloadImpl;

class CP2PDownloadUIInterface
{
public:
    virtual ~CP2PDownloadUIInterface() {}
    virtual void OnP2PConnecting(CP2PDownload* pDownload) { (void)pDownload; }
    virtual void OnP2PBegin(CP2PDownload* pDownload) { (void)pDownload; }
    virtual void OnP2PProgress(CP2PDownload* pDownload, double dDownloadPercent, double dSharePercent,
                               DWORD dwDownloadSpeed, DWORD dwUploadSpeed)
    {
        (void)pDownload;
        (void)dDownloadPercent;
        (void)dSharePercent;
        (void)dwDownloadSpeed;
        (void)dwUploadSpeed;
    }
    virtual void OnP2PStatus(CP2PDownload* pDownload, int nStatus)
    {
        (void)pDownload;
        (void)nStatus;
    }
    virtual void OnP2PComplete(CP2PDownload* pDownload, int nCode)
    {
        (void)pDownload;
        (void)nCode;
    }
};

// Texts are narrow, in the GBK code page (936), as the engine passes them.
class LORREL_API CP2PDownloadParam
{
public:
    CP2PDownloadParam();
    ~CP2PDownloadParam();

    // Clears every parameter. TRUE.
    BOOL Init();
    void SetPeerServer(const char* udpAddress, WORD udpPort, const char* tcpAddress, WORD tcpPort);
    void SetStunServer(const char* address, WORD port);
    void SetFileURL(const char* url);
    void SetTorrentURL(const char* url);
    void SetLocalFileName(const char* path);
    void SetDownloadMechanism(BYTE mechanism);
    void SetHttpConnectionLimit(DWORD limit);
    void SetHttpSpeedLimit(DWORD limit);
    void SetP2PStatReport(const P2PStatSvrAddrPara* pRecords, int nCount);
    void SetApplicationType(int type);
    void SetPartInfo(int a, int b);
    void SetUserPrefer(int prefer);

    CJvStringW GetFileURL() const;
    CJvStringW GetLocalFileName() const;
    CJvStringW GetTorrentURL() const;
    CJvStringW GetPeerUdpAddress() const;
    WORD GetPeerUdpPort() const;
    CJvStringW GetPeerTcpAddress() const;
    WORD GetPeerTcpPort() const;
    CJvStringW GetStunAddress() const;
    WORD GetStunPort() const;
    BYTE GetDownloadMechanism() const;
    DWORD GetHttpConnectionLimit() const;
    DWORD GetHttpSpeedLimit() const;
    int GetStatReportCount() const;
    BOOL GetStatReport(int index, P2PStatSvrAddrPara* pRecord) const;
    int GetApplicationType() const;
    void GetPartInfo(int* pA, int* pB) const;
    int GetUserPrefer() const;

private:
    CP2PDownloadParam(const CP2PDownloadParam&) = delete;
    CP2PDownloadParam& operator=(const CP2PDownloadParam&) = delete;
    friend class CP2PDownload;
    CP2PDownloadParamImpl* m_pImpl;
};

class LORREL_API CP2PDownload
{
public:
    CP2PDownload();
    ~CP2PDownload();

    // The path of the P2P engine library (kept; this stand-in loads none).
    void SetP2PFile(LPCWSTR path);
    CJvStringW GetP2PFile() const;
    void SetUIInterface(CP2PDownloadUIInterface* pSink);

    // Starts the download of param's file URL to its local file name. Nonzero when accepted; FALSE
    // without a URL or local file, for a bad URL, or while a download runs.
    BOOL Download(const CP2PDownloadParam& param);
    BOOL AbortDownload();
    void SetTargetShareRate(double rate);
    double GetTargetShareRate() const;
    void EnableShareTimeout(BOOL bEnable, DWORD dwMilliseconds);
    BOOL IsShareTimeoutEnabled(DWORD* pdwMilliseconds) const;

private:
    CP2PDownload(const CP2PDownload&) = delete;
    CP2PDownload& operator=(const CP2PDownload&) = delete;
    CP2PDownloadImpl* m_pImpl;
};
