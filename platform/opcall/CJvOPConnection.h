// One duplex pipe to a peer process. Its reader thread reads whole frames (length checked before the
// body is read) and hands them to the call service; everything else runs on the service's thread.
// Overlapped I/O, so the reader's pending read never blocks a write.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

class CJvOPConnection : public std::enable_shared_from_this<CJvOPConnection> {
public:
    // Takes the pipe handle. server: this side created the pipe (the reader first checks the client).
    CJvOPConnection(HANDLE pipe, bool server, DWORD ownClientId);
    ~CJvOPConnection();

    // The client side's handshake, on the calling thread: sends the claimed id, waits for the server's.
    bool Handshake(DWORD expectedServerId);
    void StartReader();
    bool Send(const std::vector<BYTE>& frame);
    // Ends the connection: the pending read is cancelled and the reader reports the end.
    void Close(LPCWSTR why);

    DWORD PeerId() const { return m_peerId; }
    DWORD PeerProcessId() const { return m_peerPid; }
    bool IsClosed() const { return m_closed != 0; }
    HANDLE Pipe() const { return m_pipe; }
    // Counts one more answer from the peer that no call of this connection waited for; the count so far.
    DWORD CountUnasked() { return ++m_unasked; }

private:
    static DWORD WINAPI ReaderThread(void* self);
    void ReadLoop();
    bool ServerHandshake();
    // Reads exactly cb bytes; timeout in ms (INFINITE for frames).
    bool ReadExact(void* out, DWORD cb, DWORD timeout);
    bool ReadFrame(std::vector<BYTE>* body, DWORD timeout);

    HANDLE m_pipe;
    bool m_server;
    DWORD m_ownId;
    DWORD m_peerId = 0;
    DWORD m_peerPid = 0;
    volatile LONG m_closed = 0;
    DWORD m_unasked = 0;  // service thread only
    HANDLE m_readEvent;
    HANDLE m_writeEvent;
    CRITICAL_SECTION m_writeLock;
    std::shared_ptr<CJvOPConnection> m_selfWhileReading;
};
