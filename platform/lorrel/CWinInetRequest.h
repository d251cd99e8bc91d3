// One HTTP GET over asynchronous WinINet, driven from the download's worker thread: for https and for
// proxies that only WinINet knows (the browser's setting, auto-configuration).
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

#include "CHttpTransfer.h"

class CWinInetRequest : public CHttpTransfer
{
public:
    CWinInetRequest(HANDLE hCancel, DWORD idleTimeout);
    ~CWinInetRequest() override;

    // Opens session, connection and request and adds the headers.
    bool Open(const Target& target, const CProxyConfig& proxy, const std::wstring& headers) override;
    Result Send(const std::function<void()>& onConnected) override;
    DWORD StatusCode() override;
    long long ContentLength() override;
    std::wstring RawHeaders() override;
    // Reads into the request's own buffer.
    Result Read(DWORD cap, const BYTE** ppData, DWORD* pRead) override;
    DWORD LastError() const override { return m_lastError; }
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
