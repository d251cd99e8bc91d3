// CJvHttpDownload: HTTP downloads (plain http over a socket of its own, https and browser proxies over
// WinINet), asynchronous, reported through a sink on a library
// thread; and CJvHttpDownloadSink, the sink.
//
// ---- Wire form of request and answer fields ---------------------------------------------------------
// A download is one GET of its URL. Each request field added with AddInfo travels as one request
// header, in the order the fields were first added, after any headers WinINet adds itself:
//     X-Jv-<name>: <value>
// Answer fields are the response headers of the same form; QueryInfo reads them by <name> (the prefix
// and the name compare without regard to case). The body of the answer is the payload of the download.
// Names are 1 to 64 characters of A-Z a-z 0-9 '_' '-' '.'. Values:
//     number  decimal digits of the unsigned 32-bit value ("4294966816" for a DWORD holding -480);
//             QueryInfo also reads a leading '-' (two's complement)
//     text    UTF-8, percent-encoded: A-Z a-z 0-9 '-' '.' '_' '~' as they are, every other byte as %XX
//     bytes   hexadecimal, two digits per byte (upper case when sent; either case read)
// Adding a field again replaces its value and keeps its place. Example:
//     GET /QueryUpdateUpdate HTTP/1.1
//     X-Jv-VERSION: 2
//     X-Jv-LOCAL_VERSION: 20004
//     X-Jv-CLIENTIDENTITY: %E5%8D%87%E7%BA%A7
//     ...
//     HTTP/1.1 200 OK
//     X-Jv-RESULT: 1
//     X-Jv-UPDATE_HASH: 0123456789ABCDEF0123456789ABCDEF
// -----------------------------------------------------------------------------------------------------
//
// Notifications (CJvHttpDownloadSink, in slot order) come on the download object's own worker thread,
// one at a time, in this order for one download:
//     connecting                 always first
//     connected                  the connection to the server (or the proxy) stands
//     begin                      the answer arrived with a success status; the body follows
//     progress (done, total)     after each block of the body; total is 0 when the server gave no length
//     complete (end code)        exactly once per download that Download accepted
// SetEventMask chooses which are delivered (JVHTTP_EVENT_*; all by default). Notifications six and
// seven are never sent.
//
// End codes: 0 and 1 mean the body is complete (see JVHTTP_END_*), 9 that the download was cancelled,
// anything else a failure. A failed download keeps the part of the body it received (MoveDownloadFile
// can move it); a download that got an error status keeps nothing.
//
// Inside a notification the sink may call CancelDownload (the download ends with code 9 after the
// notification returns), QueryInfo, MoveDownloadFile (in the end notification: the body of the download
// that just ended), Download (in the end notification: a new download, which starts when the
// notification returns), and may even delete the download object (nothing more is delivered).
// CancelDownload works from any thread and returns at once; the connection is closed at once (over
// WinINet, Wine reads the rest of the body before it closes). The destructor cancels any download, waits
// for the worker thread to end and delivers nothing more, not even the end of a cancelled download.
//
// Bodies go to a temporary file below the folder given to InitDownloadTempDirectory (a plain path or a
// path of the file system such as "RootUpdate:"; the system's temporary folder until then). A body that
// is not moved is deleted when the next download starts or the object is destroyed.
//
// The proxy of a download is the one of Util::NetworkEnv at the time Download is called (JvNetwork.h).
#pragma once

#include <windows.h>

#include "atl/ComPtr.h"
#include "jv/JvString.h"
#include "lorrel/LorrelApi.h"

// Notification bits of SetEventMask.
#define JVHTTP_EVENT_CONNECTING 0x01
#define JVHTTP_EVENT_CONNECTED 0x02
#define JVHTTP_EVENT_BEGIN 0x04
#define JVHTTP_EVENT_PROGRESS 0x08
#define JVHTTP_EVENT_COMPLETE 0x10
#define JVHTTP_EVENT_ALL 0x7F

// End codes of the complete notification.
#define JVHTTP_END_OK 0           // the body is complete, as long as the server said
#define JVHTTP_END_OK_UNSIZED 1   // the body is complete; the server gave no length
#define JVHTTP_END_CONNECT 2      // no connection: refused, unknown host, unreachable proxy
#define JVHTTP_END_HTTP_STATUS 3  // the server (or proxy) answered an error status, see GetStatusCode
#define JVHTTP_END_BROKEN 4       // the transfer broke off before the body was complete
#define JVHTTP_END_FILE 5         // the body could not be written
#define JVHTTP_END_TIMEOUT 6      // nothing arrived for the idle time (SetIdleTimeout)
#define JVHTTP_END_NOT_MODIFIED 8 // 304 for a download with an If-Modified-Since date; no body
#define JVHTTP_END_CANCELLED 9
#define JVHTTP_END_TOO_LARGE 10 // the body is longer than SetBodyLimit allows
#define JVHTTP_END_TOO_SLOW 11  // the transfer took longer than SetMinimumRate allows

// Flags of Download.
// Redirects are followed at most 10 times (the eleventh ends with code 3 and its status). The request
// fields and the URL's credentials go only to the host (and port) of the URL given; after a redirect
// to another host they are left out.
#define JVHTTP_DOWNLOAD_NO_REDIRECT 0x01 // do not follow redirects (a 3xx ends with code 3)

class CJvHttpDownload;
class CJvHttpDownloadImpl;

class CJvHttpDownloadSink
{
public:
    virtual ~CJvHttpDownloadSink() {}
    virtual void OnDownloadConnecting(CJvHttpDownload* pDownload) { (void)pDownload; }
    virtual void OnDownloadConnected(CJvHttpDownload* pDownload) { (void)pDownload; }
    virtual void OnDownloadBegin(CJvHttpDownload* pDownload) { (void)pDownload; }
    virtual void OnDownloadProgress(CJvHttpDownload* pDownload, DWORD dwDone, DWORD dwTotal)
    {
        (void)pDownload;
        (void)dwDone;
        (void)dwTotal;
    }
    virtual void OnDownloadComplete(CJvHttpDownload* pDownload, int nCode)
    {
        (void)pDownload;
        (void)nCode;
    }
    virtual void OnDownloadReserved6(CJvHttpDownload* pDownload) { (void)pDownload; }
    virtual void OnDownloadReserved7(CJvHttpDownload* pDownload) { (void)pDownload; }
};

class LORREL_API CJvHttpDownload
{
public:
    CJvHttpDownload();
    explicit CJvHttpDownload(CJvHttpDownloadSink* pSink);
    ~CJvHttpDownload();

    // The folder of temporary bodies, for every download object. FALSE when the path is refused or
    // names an unknown root; the folder is created when a download needs it.
    static BOOL InitDownloadTempDirectory(LPCWSTR folder);
    static CJvStringW GetDownloadTempDirectory(); // the real folder, ending in a backslash

    void SetUIInterface(CJvHttpDownloadSink* pSink);
    CJvHttpDownloadSink* GetUIInterface() const;
    void SetEventMask(DWORD dwMask);
    DWORD GetEventMask() const;
    // Longest wait for the next byte (or the connection) before the download ends with code 6.
    // Default 60000 ms; 0 restores the default.
    void SetIdleTimeout(DWORD dwMilliseconds);
    // Bounds of the downloads started after the call. A body of more than maxBodyBytes ends the
    // download with JVHTTP_END_TOO_LARGE: at once when the Content-Length says so (nothing of the body
    // is read), else at the first byte past the bound; at most maxBodyBytes are kept. 0: no bound.
    void SetBodyLimit(ULONGLONG maxBodyBytes);
    // Every download (connection, answer and body) must end within graceMs + size * 1000 /
    // bytesPerSecond, where size is the body limit, or the Content-Length when no limit is set; else it
    // ends with JVHTTP_END_TOO_SLOW when the time is up. Without either size only the idle timeout
    // applies. bytesPerSecond 0: no overall time limit (the default).
    void SetMinimumRate(DWORD bytesPerSecond, DWORD graceMs);

    // Request fields (wire form above). FALSE for a bad name, a null text, or more than 256 fields or
    // 64 KB of headers; the request is then not complete and the caller should not send it.
    void ClearRequestHeader();
    BOOL AddInfo(LPCWSTR name, LPCWSTR text);
    BOOL AddInfo(LPCWSTR name, DWORD value);
    BOOL AddInfo(LPCWSTR name, int value) { return AddInfo(name, DWORD(value)); } // also a literal 0
    BOOL AddInfo(LPCWSTR name, UINT value) { return AddInfo(name, DWORD(value)); }
    BOOL AddInfo(LPCWSTR name, const BYTE* pBytes, DWORD cb);
    int GetInfoCount() const;

    // Starts a download (http:// or https:// URL). ifModifiedSince: an HTTP date or null. targetFile:
    // write the body straight to this file instead of a temporary one, or null. flags: JVHTTP_DOWNLOAD_*.
    // Nonzero when accepted: the end notification will come. FALSE for a bad URL or unknown flag, or
    // while a download of this object is queued or running (the end notification of the previous one
    // counts as finished, so a new one may start from inside it).
    BOOL Download(LPCWSTR url, LPCWSTR ifModifiedSince = nullptr, LPCWSTR targetFile = nullptr,
                  DWORD flags = 0);
    // Cancels the queued or running download: it ends with code 9. FALSE when there was none.
    BOOL CancelDownload();
    BOOL IsDownloading() const;

    // Answer fields of the last download (available from the begin notification on, and after the end).
    // Nonzero when the field is present and reads as the asked type. The text form takes a buffer of
    // *pcch characters and writes the length without the terminator; when it is too small it answers
    // FALSE with the needed size (terminator included) in *pcch. The byte form likewise with *pcb bytes.
    BOOL QueryInfo(LPCWSTR name, DWORD* pValue) const;
    BOOL QueryInfo(LPCWSTR name, int* pValue) const;
    BOOL QueryInfo(LPCWSTR name, UINT* pValue) const
    {
        return QueryInfo(name, reinterpret_cast<DWORD*>(pValue));
    }
    BOOL QueryInfo(LPCWSTR name, LPWSTR pszText, DWORD* pcch) const;
    BOOL QueryInfo(LPCWSTR name, CJvStringW& text) const;
    BOOL QueryInfo(LPCWSTR name, BYTE* pBytes, DWORD* pcb) const;
    // The HTTP status of the last answer (0 when none arrived).
    DWORD GetStatusCode() const;
    // Bytes of the body received by the last download.
    DWORD GetDownloadedSize() const;
    // Whether the downloads started after the call compute the MD5 and SHA-256 of their bodies while
    // they write them (off by default: two more passes over every byte, on two threads of their own).
    void SetBodyDigests(BOOL bCompute);
    // Those digests of the last download: of exactly the bytes of its body file (a failed download's
    // part too), so that a caller need not read the file again. FALSE when the last download wrote no
    // body or did not compute them.
    BOOL GetBodyDigests(BYTE md5[16], BYTE sha256[32]) const;

    // Moves the body of the last download to path (a plain path or a path of the file system); the
    // folder must exist. bReplace allows replacing an existing file. FALSE while a download is queued or
    // running, when there is no body, or when the move fails (the target is then unchanged).
    BOOL MoveDownloadFile(LPCWSTR path, BOOL bReplace);

private:
    CJvHttpDownload(const CJvHttpDownload&) = delete;
    CJvHttpDownload& operator=(const CJvHttpDownload&) = delete;
    atl::CComPtr<CJvHttpDownloadImpl> m_pImpl; // shared with the worker thread, which holds its own reference
};
