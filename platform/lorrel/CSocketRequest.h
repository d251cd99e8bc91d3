// One HTTP/1.1 GET over a plain socket, for http URLs reached directly or through an HTTP proxy.
//
// Every wait is for (cancel event, socket event), bounded by the idle timeout and the deadline, and the
// end of the request closes the socket at once: a cancelled transfer never reads the rest of the body
// (WinINet's close reads it to the end, at whatever speed the server sends it). A wait happens only
// when the socket has nothing to read: each receive takes all the system holds, up to a large buffer,
// and the body is handed out from that buffer without a copy.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <memory>
#include <string>

#include "CHttpTransfer.h"

class CSocketRequest : public CHttpTransfer
{
public:
    CSocketRequest(HANDLE hCancel, DWORD idleTimeout);
    ~CSocketRequest() override;

    // Whether this transfer can carry a request for target through proxy.
    static bool Serves(const Target& target, const CProxyConfig& proxy);

    bool Open(const Target& target, const CProxyConfig& proxy, const std::wstring& headers) override;
    Result Send(const std::function<void()>& onConnected) override;
    DWORD StatusCode() override { return m_status; }
    long long ContentLength() override { return m_contentLength; }
    std::wstring RawHeaders() override { return m_rawHeaders; }
    Result Read(DWORD cap, const BYTE** ppData, DWORD* pRead) override;
    DWORD LastError() const override { return m_lastError; }

private:
    enum BodyMode
    {
        BodyByLength,
        BodyChunked,
        BodyToClose
    };
    Result Connect(const std::string& host, unsigned short port);
    Result WaitFor(long events);
    Result SendAll(const std::string& data);
    // Receives more bytes into m_in; Ok with m_closed set when the peer has closed.
    Result Receive();
    size_t Buffered() const { return m_inEnd - m_inPos; }
    Result ReadLine(std::string* line);
    bool ParseHead(const std::string& head);
    Result NextChunk();
    void Close();

    HANDLE m_hCancel;
    DWORD m_idleTimeout;
    bool m_wsaStarted;
    SOCKET m_socket;
    WSAEVENT m_event;
    std::string m_connectHost;
    unsigned short m_connectPort;
    std::string m_request;
    std::unique_ptr<BYTE[]> m_in; // received, not yet handed out: m_inPos to m_inEnd
    size_t m_inPos;
    size_t m_inEnd;
    bool m_closed;
    DWORD m_status;
    long long m_contentLength;
    std::wstring m_rawHeaders;
    BodyMode m_mode;
    unsigned long long m_left; // of the body (by length) or of the current chunk
    bool m_bodyDone;
    DWORD m_lastError;
};
