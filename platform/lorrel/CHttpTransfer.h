// One HTTP GET of a download, whatever carries it: a plain socket (CSocketRequest) or WinINet
// (CWinInetRequest). Redirects are never followed here; the download follows them itself.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "CProxyConfig.h"

class CHttpTransfer
{
public:
    enum Result
    {
        Ok,
        Failed,
        Cancelled,
        TimedOut,
        PastDeadline // the overall time limit (SetDeadline) is up
    };

    struct Target
    {
        std::wstring host;
        WORD port = 0;
        std::wstring user;
        std::wstring password;
        std::wstring pathAndQuery;
        bool secure = false;
    };

    CHttpTransfer() : m_deadline(0) {}
    virtual ~CHttpTransfer() {}

    // The transfer for this target: a plain socket where it can carry it, else WinINet. Waits end
    // when hCancel is signalled or nothing arrives for idleTimeout ms.
    static std::unique_ptr<CHttpTransfer> Make(const Target& target, const CProxyConfig& proxy, HANDLE hCancel,
                                               DWORD idleTimeout);

    // Prepares the request; headers are CR LF terminated lines added after the transfer's own.
    virtual bool Open(const Target& target, const CProxyConfig& proxy, const std::wstring& headers) = 0;
    // Sends the request and waits for the answer's headers. onConnected runs (on this thread) when the
    // connection stands, before the answer arrives.
    virtual Result Send(const std::function<void()>& onConnected) = 0;
    virtual DWORD StatusCode() = 0;
    // Content-Length, or -1 when the answer has none.
    virtual long long ContentLength() = 0;
    // The status line and every header line of the answer, CR LF separated.
    virtual std::wstring RawHeaders() = 0;
    // Reads what is there (at most cap bytes), waiting for data when there is none yet. Ok with
    // *pRead > 0 for data (at *ppData, valid until the next Read), Ok with *pRead == 0 at the end.
    virtual Result Read(DWORD cap, const BYTE** ppData, DWORD* pRead) = 0;
    virtual DWORD LastError() const = 0;

    // The tick (GetTickCount64) by which the whole transfer must be over; 0: none. Waits end there
    // with PastDeadline.
    void SetDeadline(ULONGLONG tick) { m_deadline = tick; }

protected:
    // How long a wait may last: the idle timeout, cut to what is left before the deadline.
    DWORD WaitBudget(DWORD idleTimeout) const;
    bool IsPastDeadline() const;

    ULONGLONG m_deadline;
};
