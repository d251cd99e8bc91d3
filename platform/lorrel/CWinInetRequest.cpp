/*
 * Carries one GET through WinINet in asynchronous mode and makes it look synchronous to the
 * caller. Open creates the session, connection and request handles, Send starts the request, and
 * the header queries and Read follow once Send has returned Ok. StatusCallback records completions
 * in a reference-counted Context and signals its events; Wait blocks on those events together with
 * the cancel event. Because the Context, not the request object, owns what WinINet may still write
 * to, the object can be destroyed while an operation is pending.
 */
#include "CWinInetRequest.h"

#include "lorrel/JvNetwork.h"

#include <stdlib.h>
#include <new>
#include <vector>

// The object holds the first reference, and the connection and request handles hold one each until
// their HANDLE_CLOSING notification. Whichever release comes last frees the events and the read
// buffer.
struct CWinInetRequest::Context
{
    volatile LONG refs = 1;
    // Both events reset themselves when a wait takes them, so one signal is seen by one wait.
    HANDLE hComplete = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HANDLE hConnected = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    volatile DWORD result = 0;
    volatile DWORD error = 0;
    DWORD available = 0; // written by an asynchronous InternetQueryDataAvailable
    INTERNET_BUFFERSW buffers = {};
    // The read buffer belongs to the context too: an abandoned read may still write into it.
    BYTE* data = nullptr;
    DWORD cap = 0;

    void AddRef() { InterlockedIncrement(&refs); }
    void Release()
    {
        if (InterlockedDecrement(&refs) == 0)
        {
            CloseHandle(hComplete);
            CloseHandle(hConnected);
            delete[] data;
            delete this;
        }
    }
};

void CALLBACK CWinInetRequest::StatusCallback(HINTERNET, DWORD_PTR ctxValue, DWORD status, LPVOID info, DWORD)
{
    Context* ctx = reinterpret_cast<Context*>(ctxValue);
    // The session handle is opened without a context value, so its notifications arrive with 0.
    if (!ctx)
        return;
    switch (status)
    {
    case INTERNET_STATUS_CONNECTED_TO_SERVER:
        SetEvent(ctx->hConnected);
        break;
    case INTERNET_STATUS_REQUEST_COMPLETE:
    {
        const INTERNET_ASYNC_RESULT* r = static_cast<const INTERNET_ASYNC_RESULT*>(info);
        // Result and error are stored before the event is set, so that Wait finds them in place
        // when it wakes.
        ctx->result = r ? DWORD(r->dwResult) : 0;
        ctx->error = r ? r->dwError : ERROR_INTERNET_INTERNAL_ERROR;
        SetEvent(ctx->hComplete);
        break;
    }
    case INTERNET_STATUS_HANDLE_CLOSING:
        ctx->Release(); // the reference of the handle that is going away
        break;
    default:
        break;
    }
}

CWinInetRequest::CWinInetRequest(HANDLE hCancel, DWORD idleTimeout)
    : m_hCancel(hCancel), m_idleTimeout(idleTimeout), m_hSession(nullptr), m_hConnect(nullptr),
      m_hRequest(nullptr), m_ctx(new Context), m_lastError(0), m_connectedReported(false)
{
}

CWinInetRequest::~CWinInetRequest()
{
    Close();
    // Gives up the object's own reference only. Closing notifications that come later still find a
    // live Context.
    m_ctx->Release();
}

void CWinInetRequest::Close()
{
    // Closes children before parents. Clearing the members afterwards makes a second call
    // harmless.
    if (m_hRequest)
        InternetCloseHandle(m_hRequest);
    if (m_hConnect)
        InternetCloseHandle(m_hConnect);
    if (m_hSession)
        InternetCloseHandle(m_hSession);
    m_hRequest = m_hConnect = m_hSession = nullptr;
}

// On failure the handles made so far stay in the members, and Close, run by the destructor, closes
// them.
bool CWinInetRequest::Open(const Target& target, const CProxyConfig& proxy, const std::wstring& headers)
{
    DWORD access = INTERNET_OPEN_TYPE_DIRECT;
    std::wstring proxyText;
    if (proxy.type == JVPROXY_HTTP)
    {
        access = INTERNET_OPEN_TYPE_PROXY;
        // WinINet takes the proxy as "host:port", so a host p with port 3128 becomes "p:3128".
        proxyText = proxy.address + L":" + std::to_wstring(proxy.port);
    }
    else if (proxy.type == JVPROXY_BROWSER || proxy.type == JVPROXY_AUTOCONFIG)
    {
        access = INTERNET_OPEN_TYPE_PRECONFIG;
    }
    m_hSession = InternetOpenW(L"Lorrel/1.0", access, proxyText.empty() ? nullptr : proxyText.c_str(),
                               nullptr, INTERNET_FLAG_ASYNC);
    if (!m_hSession)
    {
        m_lastError = GetLastError();
        return false;
    }
    // Must be set before the connection and request are created, because they inherit the callback
    // from the session.
    if (InternetSetStatusCallbackW(m_hSession, StatusCallback) == INTERNET_INVALID_STATUS_CALLBACK)
    {
        m_lastError = GetLastError();
        return false;
    }
    // WinINet's own limits, so that an abandoned operation ends by itself in time.
    DWORD t = m_idleTimeout;
    InternetSetOptionW(m_hSession, INTERNET_OPTION_CONNECT_TIMEOUT, &t, sizeof(t));
    InternetSetOptionW(m_hSession, INTERNET_OPTION_RECEIVE_TIMEOUT, &t, sizeof(t));
    InternetSetOptionW(m_hSession, INTERNET_OPTION_SEND_TIMEOUT, &t, sizeof(t));

    // Taken before the call, since the handle's notifications may use the Context as soon as the
    // handle exists.
    m_ctx->AddRef();
    m_hConnect = InternetConnectW(m_hSession, target.host.c_str(), target.port,
                                  target.user.empty() ? nullptr : target.user.c_str(),
                                  target.password.empty() ? nullptr : target.password.c_str(),
                                  INTERNET_SERVICE_HTTP, 0, reinterpret_cast<DWORD_PTR>(m_ctx));
    if (!m_hConnect)
    {
        // No handle was made, so no closing notification will return this reference. The object's
        // own remains, and the Context survives the release.
        m_ctx->Release();
        m_lastError = GetLastError();
        return false;
    }
    // The answer is neither taken from the cache nor written to it, cookies are not handled
    // automatically, and WinINet shows no dialogs.
    DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_PRAGMA_NOCACHE |
                  INTERNET_FLAG_NO_COOKIES | INTERNET_FLAG_NO_UI | INTERNET_FLAG_KEEP_CONNECTION;
    if (target.secure)
        flags |= INTERNET_FLAG_SECURE;
    flags |= INTERNET_FLAG_NO_AUTO_REDIRECT; // the download follows redirects itself
    static LPCWSTR accept[] = {L"*/*", nullptr};
    m_ctx->AddRef();
    m_hRequest = HttpOpenRequestW(m_hConnect, L"GET", target.pathAndQuery.c_str(), nullptr, nullptr, accept,
                                  flags, reinterpret_cast<DWORD_PTR>(m_ctx));
    if (!m_hRequest)
    {
        m_ctx->Release();
        m_lastError = GetLastError();
        return false;
    }
    if (!proxy.user.empty())
    {
        InternetSetOptionW(m_hRequest, INTERNET_OPTION_PROXY_USERNAME,
                           const_cast<wchar_t*>(proxy.user.c_str()), DWORD(proxy.user.size()));
        InternetSetOptionW(m_hRequest, INTERNET_OPTION_PROXY_PASSWORD,
                           const_cast<wchar_t*>(proxy.password.c_str()), DWORD(proxy.password.size()));
    }
    // ADD together with REPLACE overwrites a header that is already there and adds one that is
    // not. The length -1 tells WinINet to use the terminating zero.
    if (!headers.empty() && !HttpAddRequestHeadersW(m_hRequest, headers.c_str(), DWORD(-1),
                                                    HTTP_ADDREQ_FLAG_ADD | HTTP_ADDREQ_FLAG_REPLACE))
    {
        m_lastError = GetLastError();
        return false;
    }
    return true;
}

// Waits for the pending operation to complete. With a callback it also watches for the connection
// and reports it on the calling thread, not from inside StatusCallback; a null callback leaves
// hConnected out of the wait.
CWinInetRequest::Result CWinInetRequest::Wait(const std::function<void()>* onConnected)
{
    for (;;)
    {
        HANDLE handles[3] = {m_hCancel, m_ctx->hComplete, m_ctx->hConnected};
        DWORD n = onConnected ? 3 : 2;
        // The lowest signalled index is reported: cancel comes before completion, and completion
        // before the connection. A fast answer can therefore end the wait with the connection not
        // yet reported, which Send makes up for.
        DWORD w = WaitForMultipleObjects(n, handles, FALSE, WaitBudget(m_idleTimeout));
        if (w == WAIT_OBJECT_0)
            return Cancelled;
        if (w == WAIT_OBJECT_0 + 1)
        {
            if (m_ctx->result)
                return Ok;
            m_lastError = m_ctx->error;
            return Failed;
        }
        if (w == WAIT_OBJECT_0 + 2)
        {
            // The connection event can be set more than once during a request, while the callback
            // must run once.
            if (!m_connectedReported)
            {
                m_connectedReported = true;
                (*onConnected)();
            }
            // The callback may have led to a cancel, which should take effect before another wait.
            if (WaitForSingleObject(m_hCancel, 0) == WAIT_OBJECT_0)
                return Cancelled;
            continue;
        }
        if (w == WAIT_TIMEOUT)
            return IsPastDeadline() ? PastDeadline : TimedOut;
        m_lastError = GetLastError();
        return Failed;
    }
}

CWinInetRequest::Result CWinInetRequest::Send(const std::function<void()>& onConnected)
{
    Result r = Ok;
    // TRUE means the request finished within the call, and r stays Ok. ERROR_IO_PENDING is the
    // normal asynchronous start; other errors are final.
    if (!HttpSendRequestW(m_hRequest, nullptr, 0, nullptr, 0))
    {
        DWORD e = GetLastError();
        if (e != ERROR_IO_PENDING)
        {
            m_lastError = e;
            return Failed;
        }
        r = Wait(&onConnected);
    }
    if (r == Ok && !m_connectedReported)
    {
        // A reused or proxied connection may not announce itself: the answer proves it.
        m_connectedReported = true;
        onConnected();
        if (WaitForSingleObject(m_hCancel, 0) == WAIT_OBJECT_0)
            return Cancelled;
    }
    return r;
}

DWORD CWinInetRequest::StatusCode()
{
    DWORD status = 0, len = sizeof(status);
    if (!HttpQueryInfoW(m_hRequest, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &len, nullptr))
        return 0;
    return status;
}

long long CWinInetRequest::ContentLength()
{
    wchar_t buf[64];
    DWORD len = sizeof(buf);
    // Read as text because the numeric query yields a 32-bit value, which could not hold a length
    // such as 5000000000. A missing or malformed header gives -1, for unknown.
    if (!HttpQueryInfoW(m_hRequest, HTTP_QUERY_CONTENT_LENGTH, buf, &len, nullptr))
        return -1;
    wchar_t* end = nullptr;
    long long v = _wcstoi64(buf, &end, 10);
    if (end == buf || v < 0)
        return -1;
    return v;
}

std::wstring CWinInetRequest::RawHeaders()
{
    DWORD len = 0;
    // This call has no buffer and serves to learn the size in bytes. For 202 bytes the buffer
    // below gets 101 + 2 = 103 characters.
    HttpQueryInfoW(m_hRequest, HTTP_QUERY_RAW_HEADERS_CRLF, nullptr, &len, nullptr);
    if (len == 0)
        return std::wstring();
    std::vector<wchar_t> buf(len / sizeof(wchar_t) + 2);
    DWORD got = DWORD(buf.size() * sizeof(wchar_t));
    if (!HttpQueryInfoW(m_hRequest, HTTP_QUERY_RAW_HEADERS_CRLF, buf.data(), &got, nullptr))
        return std::wstring();
    // After success got counts bytes without the terminating zero, so the division gives the
    // number of characters.
    return std::wstring(buf.data(), got / sizeof(wchar_t));
}

// Hands out up to cap bytes in the Context's buffer, valid until the next Read; Ok with *pRead at
// 0 is the end of the body. After a cancel or timeout the operation may still be using that
// buffer, so the request must then be closed, not read again.
CWinInetRequest::Result CWinInetRequest::Read(DWORD cap, const BYTE** ppData, DWORD* pRead)
{
    *pRead = 0;
    *ppData = nullptr;
    // The buffer is replaced only when cap exceeds its size, so reads with a steady cap allocate
    // once.
    if (!m_ctx->data || m_ctx->cap < cap)
    {
        delete[] m_ctx->data;
        m_ctx->data = new (std::nothrow) BYTE[cap];
        m_ctx->cap = m_ctx->data ? cap : 0;
        if (!m_ctx->data)
        {
            m_lastError = ERROR_NOT_ENOUGH_MEMORY;
            return Failed;
        }
    }
    BYTE* buf = m_ctx->data;
    for (;;)
    {
        INTERNET_BUFFERSW& ib = m_ctx->buffers;
        // Set up afresh on each pass, because the call overwrites dwBufferLength with the number
        // of bytes it delivered.
        ib = INTERNET_BUFFERSW();
        ib.dwStructSize = sizeof(ib);
        ib.lpvBuffer = buf;
        ib.dwBufferLength = cap;
        if (InternetReadFileExW(m_hRequest, &ib, IRF_NO_WAIT, reinterpret_cast<DWORD_PTR>(m_ctx)))
        {
            if (ib.dwBufferLength > 0)
            {
                *pRead = ib.dwBufferLength;
                *ppData = buf;
                return Ok;
            }
            // Nothing buffered: wait until data or the end is there.
            m_ctx->available = 0xFFFFFFFF;
            if (InternetQueryDataAvailable(m_hRequest, &m_ctx->available, 0,
                                           reinterpret_cast<DWORD_PTR>(m_ctx)))
            {
                // The field was preset to 0xFFFFFFFF, so 0 here was written by WinINet and does
                // mean the end.
                if (m_ctx->available == 0)
                    return Ok; // end of the body
                continue;
            }
            DWORD e = GetLastError();
            if (e != ERROR_IO_PENDING)
            {
                m_lastError = e;
                return Failed;
            }
            Result r = Wait(nullptr);
            if (r != Ok)
                return r;
            // The same test for the asynchronous case: WinINet has filled in the count by the time
            // of completion, and anything but 0 leads back to the read.
            if (m_ctx->available == 0)
                return Ok;
            continue;
        }
        DWORD e = GetLastError();
        if (e != ERROR_IO_PENDING)
        {
            m_lastError = e;
            return Failed;
        }
        // Completion only says that data is there; the next call reads it.
        Result r = Wait(nullptr);
        // Ok falls through to the top of the loop, where the read is issued again.
        if (r != Ok)
            return r;
    }
}
