// The P2P stand-in: the file URL fetched over HTTP, reported as a P2P download (see P2PDownload.h).
#include "lorrel/P2PDownload.h"

#include "lorrel/JvHttpDownload.h"

#include <string.h>

#include <string>
#include <vector>

namespace
{

// Converts code page 936 text to UTF-16. Null, empty and unconvertible input all give an empty
// string, which Download later refuses for the URL and the local file.
std::wstring FromGbk(const char* p)
{
    if (!p || !*p)
        return std::wstring();
    int n = MultiByteToWideChar(936, 0, p, -1, nullptr, 0);
    // With length -1 the count includes the terminator, so "abc" gives 4 and is cut to 3 below. A
    // count of 0 is a failure and 1 is just the terminator.
    if (n <= 1)
        return std::wstring();
    std::wstring w(size_t(n), L'\0');
    MultiByteToWideChar(936, 0, p, -1, &w[0], n);
    w.resize(size_t(n - 1));
    return w;
}

} // namespace

// Plain storage behind CP2PDownloadParam. The narrow strings given to the setters are already
// converted to UTF-16 here, and the initialisers are the defaults that Init goes back to.
class CP2PDownloadParamImpl
{
public:
    std::wstring udpAddress, tcpAddress, stunAddress, fileUrl, torrentUrl, localFile;
    WORD udpPort = 0, tcpPort = 0, stunPort = 0;
    BYTE mechanism = 0;
    DWORD connectionLimit = 0, speedLimit = 0;
    std::vector<P2PStatSvrAddrPara> stat;
    int applicationType = 0, partA = 0, partB = 0, userPrefer = 0;
};

CP2PDownloadParam::CP2PDownloadParam() : m_pImpl(new CP2PDownloadParamImpl) {}
CP2PDownloadParam::~CP2PDownloadParam()
{
    delete m_pImpl;
}

BOOL CP2PDownloadParam::Init()
{
    *m_pImpl = CP2PDownloadParamImpl();
    return TRUE;
}

void CP2PDownloadParam::SetPeerServer(const char* udpAddress, WORD udpPort, const char* tcpAddress,
                                      WORD tcpPort)
{
    m_pImpl->udpAddress = FromGbk(udpAddress);
    m_pImpl->udpPort = udpPort;
    m_pImpl->tcpAddress = FromGbk(tcpAddress);
    m_pImpl->tcpPort = tcpPort;
}

void CP2PDownloadParam::SetStunServer(const char* address, WORD port)
{
    m_pImpl->stunAddress = FromGbk(address);
    m_pImpl->stunPort = port;
}

void CP2PDownloadParam::SetFileURL(const char* url)
{
    m_pImpl->fileUrl = FromGbk(url);
}
void CP2PDownloadParam::SetTorrentURL(const char* url)
{
    m_pImpl->torrentUrl = FromGbk(url);
}
void CP2PDownloadParam::SetLocalFileName(const char* path)
{
    m_pImpl->localFile = FromGbk(path);
}
void CP2PDownloadParam::SetDownloadMechanism(BYTE mechanism)
{
    m_pImpl->mechanism = mechanism;
}
void CP2PDownloadParam::SetHttpConnectionLimit(DWORD limit)
{
    m_pImpl->connectionLimit = limit;
}
void CP2PDownloadParam::SetHttpSpeedLimit(DWORD limit)
{
    m_pImpl->speedLimit = limit;
}

void CP2PDownloadParam::SetP2PStatReport(const P2PStatSvrAddrPara* pRecords, int nCount)
{
    // The old list goes first, so null, a count of zero or less, or more than 64 records leaves it
    // empty. Too many records are not cut to 64: none is kept.
    m_pImpl->stat.clear();
    if (!pRecords || nCount <= 0 || nCount > 64)
        return;
    for (int i = 0; i < nCount; ++i)
    {
        P2PStatSvrAddrPara r = pRecords[i];
        // The host array comes from the caller and may fill its whole length, so the stored copy
        // is always terminated.
        r.szHost[sizeof(r.szHost) - 1] = 0;
        m_pImpl->stat.push_back(r);
    }
}

void CP2PDownloadParam::SetApplicationType(int type)
{
    m_pImpl->applicationType = type;
}
void CP2PDownloadParam::SetPartInfo(int a, int b)
{
    m_pImpl->partA = a;
    m_pImpl->partB = b;
}
void CP2PDownloadParam::SetUserPrefer(int prefer)
{
    m_pImpl->userPrefer = prefer;
}

CJvStringW CP2PDownloadParam::GetFileURL() const
{
    return CJvStringW(m_pImpl->fileUrl.c_str());
}
CJvStringW CP2PDownloadParam::GetLocalFileName() const
{
    return CJvStringW(m_pImpl->localFile.c_str());
}
CJvStringW CP2PDownloadParam::GetTorrentURL() const
{
    return CJvStringW(m_pImpl->torrentUrl.c_str());
}
CJvStringW CP2PDownloadParam::GetPeerUdpAddress() const
{
    return CJvStringW(m_pImpl->udpAddress.c_str());
}
WORD CP2PDownloadParam::GetPeerUdpPort() const
{
    return m_pImpl->udpPort;
}
CJvStringW CP2PDownloadParam::GetPeerTcpAddress() const
{
    return CJvStringW(m_pImpl->tcpAddress.c_str());
}
WORD CP2PDownloadParam::GetPeerTcpPort() const
{
    return m_pImpl->tcpPort;
}
CJvStringW CP2PDownloadParam::GetStunAddress() const
{
    return CJvStringW(m_pImpl->stunAddress.c_str());
}
WORD CP2PDownloadParam::GetStunPort() const
{
    return m_pImpl->stunPort;
}
BYTE CP2PDownloadParam::GetDownloadMechanism() const
{
    return m_pImpl->mechanism;
}
DWORD CP2PDownloadParam::GetHttpConnectionLimit() const
{
    return m_pImpl->connectionLimit;
}
DWORD CP2PDownloadParam::GetHttpSpeedLimit() const
{
    return m_pImpl->speedLimit;
}
int CP2PDownloadParam::GetStatReportCount() const
{
    return int(m_pImpl->stat.size());
}

BOOL CP2PDownloadParam::GetStatReport(int index, P2PStatSvrAddrPara* pRecord) const
{
    // The sign is tested before the cast, because a negative index would turn into a huge size_t.
    if (!pRecord || index < 0 || size_t(index) >= m_pImpl->stat.size())
        return FALSE;
    *pRecord = m_pImpl->stat[size_t(index)];
    return TRUE;
}

int CP2PDownloadParam::GetApplicationType() const
{
    return m_pImpl->applicationType;
}
void CP2PDownloadParam::GetPartInfo(int* pA, int* pB) const
{
    // Either pointer may be null when the caller wants one value only.
    if (pA)
        *pA = m_pImpl->partA;
    if (pB)
        *pB = m_pImpl->partB;
}
int CP2PDownloadParam::GetUserPrefer() const
{
    return m_pImpl->userPrefer;
}

// Turns the HTTP notifications into P2P ones.
class CP2PDownloadImpl : public CJvHttpDownloadSink
{
public:
    explicit CP2PDownloadImpl(CP2PDownload* owner) : m_owner(owner)
    {
        // The lock must exist before the HTTP object, which receives this object as its sink and
        // whose notifications take the lock in Sink.
        InitializeCriticalSection(&m_cs);
        m_http = new CJvHttpDownload(this);
    }
    ~CP2PDownloadImpl() override
    {
        // The HTTP object cancels and joins its thread: nothing is delivered after this line.
        delete m_http;
        DeleteCriticalSection(&m_cs);
    }

    // Copies the pointer under the lock and lets go before the caller uses it, so user code never
    // runs with the lock held. A null result means that nobody is listening and the notification
    // is dropped.
    CP2PDownloadUIInterface* Sink()
    {
        EnterCriticalSection(&m_cs);
        CP2PDownloadUIInterface* s = m_sink;
        LeaveCriticalSection(&m_cs);
        return s;
    }

    void OnDownloadConnecting(CJvHttpDownload*) override
    {
        if (CP2PDownloadUIInterface* s = Sink())
            s->OnP2PConnecting(m_owner);
    }
    void OnDownloadBegin(CJvHttpDownload*) override
    {
        // Start of the period over which OnDownloadProgress averages the speed.
        m_startTick = GetTickCount();
        if (CP2PDownloadUIInterface* s = Sink())
            s->OnP2PBegin(m_owner);
    }
    void OnDownloadProgress(CJvHttpDownload*, DWORD done, DWORD total) override
    {
        // A total of 0 means the size is unknown and is reported as 0 percent; 250 of 1000 bytes
        // give 25.0.
        double percent = total ? double(done) * 100.0 / double(total) : 0.0;
        // Unsigned subtraction stays correct when the tick count wraps once.
        DWORD elapsed = GetTickCount() - m_startTick;
        // Average bytes per second since the start: 500000 bytes in 2000 ms give 250000. In the
        // first tick elapsed is 0, which would otherwise be a division by zero.
        DWORD speed = elapsed ? DWORD(double(done) * 1000.0 / double(elapsed)) : 0;
        if (CP2PDownloadUIInterface* s = Sink())
            s->OnP2PProgress(m_owner, percent, 0.0, speed, 0);
    }
    void OnDownloadComplete(CJvHttpDownload* p, int code) override
    {
        int result;
        if (code == JVHTTP_END_OK || code == JVHTTP_END_OK_UNSIZED)
        {
            // The body reaches the requested path only here, replacing a file already there. If
            // the move fails, a complete download is still reported as a file error.
            result =
                p->MoveDownloadFile(m_localFile.c_str(), TRUE) ? JVP2P_END_COMPLETE_NO_SHARE : JVP2P_END_FILE;
            if (result == JVP2P_END_COMPLETE_NO_SHARE)
            {
                if (CP2PDownloadUIInterface* s = Sink())
                    s->OnP2PProgress(m_owner, 100.0, 0.0, 0, 0);
            }
        }
        else if (code == JVHTTP_END_CANCELLED)
        {
            result = JVP2P_END_ABORTED;
        }
        else
        {
            // File errors keep their own code; the remaining HTTP failures are merged into one.
            result = code == JVHTTP_END_FILE ? JVP2P_END_FILE : JVP2P_END_FAILED;
        }
        if (CP2PDownloadUIInterface* s = Sink())
            s->OnP2PComplete(m_owner, result);
    }

    CRITICAL_SECTION m_cs;
    CP2PDownload* m_owner;
    CP2PDownloadUIInterface* m_sink = nullptr;
    std::wstring m_engineFile;
    // Target path of the running download. Download sets it while the HTTP object is idle, and
    // OnDownloadComplete reads it for the move.
    std::wstring m_localFile;
    double m_shareRate = 0.0;
    BOOL m_shareTimeout = FALSE;
    DWORD m_shareTimeoutMs = 0;
    DWORD m_startTick = 0;
    CJvHttpDownload* m_http = nullptr;
};

CP2PDownload::CP2PDownload() : m_pImpl(new CP2PDownloadImpl(this)) {}

CP2PDownload::~CP2PDownload()
{
    // The sink is removed before the HTTP object is deleted, so a completion caused by stopping a
    // running download finds no listener and does not reach the user while this object is being
    // destroyed.
    EnterCriticalSection(&m_pImpl->m_cs);
    m_pImpl->m_sink = nullptr;
    LeaveCriticalSection(&m_pImpl->m_cs);
    delete m_pImpl;
}

void CP2PDownload::SetP2PFile(LPCWSTR path)
{
    // Null is stored as an empty path, since a wstring cannot be assigned from a null pointer.
    m_pImpl->m_engineFile = path ? path : L"";
}
CJvStringW CP2PDownload::GetP2PFile() const
{
    return CJvStringW(m_pImpl->m_engineFile.c_str());
}

void CP2PDownload::SetUIInterface(CP2PDownloadUIInterface* pSink)
{
    // The lock pairs with the one in Sink. Null is allowed and turns the notifications off.
    EnterCriticalSection(&m_pImpl->m_cs);
    m_pImpl->m_sink = pSink;
    LeaveCriticalSection(&m_pImpl->m_cs);
}

// Starts the HTTP download of the file URL. Only the URL is handed over; the local file name is
// kept for the move at the end. FALSE means a missing URL or file name, a download still running,
// or a refused start.
BOOL CP2PDownload::Download(const CP2PDownloadParam& param)
{
    const CP2PDownloadParamImpl& p = *param.m_pImpl;
    if (p.fileUrl.empty() || p.localFile.empty())
        return FALSE;
    // Must come before m_localFile is changed, or a running download would be moved to the new
    // path.
    if (m_pImpl->m_http->IsDownloading())
        return FALSE;
    m_pImpl->m_localFile = p.localFile;
    // Drops the request fields left on the HTTP object, which is reused for each download.
    m_pImpl->m_http->ClearRequestHeader();
    return m_pImpl->m_http->Download(p.fileUrl.c_str());
}

BOOL CP2PDownload::AbortDownload()
{
    // Passes the request on; a download that ends as cancelled is reported through OnP2PComplete
    // as JVP2P_END_ABORTED.
    return m_pImpl->m_http->CancelDownload();
}
void CP2PDownload::SetTargetShareRate(double rate)
{
    m_pImpl->m_shareRate = rate;
}
double CP2PDownload::GetTargetShareRate() const
{
    return m_pImpl->m_shareRate;
}

void CP2PDownload::EnableShareTimeout(BOOL bEnable, DWORD dwMilliseconds)
{
    m_pImpl->m_shareTimeout = bEnable;
    m_pImpl->m_shareTimeoutMs = dwMilliseconds;
}

BOOL CP2PDownload::IsShareTimeoutEnabled(DWORD* pdwMilliseconds) const
{
    // The stored time is handed out even when the timeout is disabled, so the return value decides
    // whether it applies.
    if (pdwMilliseconds)
        *pdwMilliseconds = m_pImpl->m_shareTimeoutMs;
    return m_pImpl->m_shareTimeout;
}
