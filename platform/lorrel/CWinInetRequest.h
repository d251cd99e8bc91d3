// One HTTP GET over asynchronous WinINet, driven from the download's worker thread.
//
// WinINet is used asynchronously so that a cancel or the idle timeout can end a wait at once: a read
// that blocks inside WinINet cannot be interrupted by closing its handle. Every wait is for
// (cancel event, completion of the pending operation, connected), bounded by the idle timeout.
//
// A pending operation that is abandoned (cancel, timeout) may still complete later on WinINet's own
// thread and write into its context; the context therefore is reference counted and lives until
// WinINet has closed every handle that names it (INTERNET_STATUS_HANDLE_CLOSING).
#pragma once

#include <windows.h>
#include <wininet.h>

#include <functional>
#include <string>

#include "CProxyConfig.h"

class CWinInetRequest
{
public:
    enum Result
    {
        Ok,
        Failed,
        Cancelled,
        TimedOut
    };

    struct Target
    {
        std::wstring host;
        INTERNET_PORT port = 0;
        std::wstring user;
        std::wstring password;
        std::wstring pathAndQuery;
        bool secure = false;
    };

    CWinInetRequest(HANDLE hCancel, DWORD idleTimeout);
    ~CWinInetRequest();

    // Opens session, connection and request and adds the headers (CR LF separated lines).
    bool Open(const Target& target, const CProxyConfig& proxy, const std::wstring& headers, bool noRedirect);
    // Sends the request and waits for the answer's headers. onConnected runs (on this thread) when the
    // connection stands, before the answer arrives.
    Result Send(const std::function<void()>& onConnected);
    DWORD StatusCode();
    // Content-Length, or -1 when the answer has none.
    long long ContentLength();
    std::wstring RawHeaders();
    // Reads what is there (at most cap bytes) into the request's own buffer, waiting for data when
    // there is none yet. Ok with *pRead > 0 for data (at *ppData, valid until the next Read), Ok with
    // *pRead == 0 at the end of the body.
    Result Read(DWORD cap, const BYTE** ppData, DWORD* pRead);
    DWORD LastError() const { return m_lastError; }
    void Close();

private:
    struct Context;
    Result Wait(const std::function<void()>* onConnected);
    static void CALLBACK StatusCallback(HINTERNET h, DWORD_PTR ctx, DWORD status, LPVOID info, DWORD infoLen);

    HANDLE m_hCancel;
    DWORD m_idleTimeout;
    HINTERNET m_hSession;
    HINTERNET m_hConnect;
    HINTERNET m_hRequest;
    Context* m_ctx;
    DWORD m_lastError;
    bool m_connectedReported;
};
