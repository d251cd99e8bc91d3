// One duplex pipe to a peer process. Its reader thread reads whole frames (length checked before the
// body is read) and hands them to the call service; everything else runs on the service's thread.
// Overlapped I/O, so the reader's pending read never blocks a write.
//
// What a peer sends costs only what it sent: a frame's body grows as its bytes arrive, not by what its
// length promises. Once a frame has begun it must move on: a frame that gained less than
// kReadProgressBytes in kReadStallMs (and did not end) closes the connection. A connection may be
// idle between frames for as long as it likes. What the service has received from the peer and not
// yet served is bounded too (kMaxUnservedBytes, counted by the service's inbox).
//
// Writes never wait for the peer: a frame is written at once when the pipe takes it, else it waits in
// the connection's queue and a writer thread of the connection hands it over as the peer reads. A peer
// that does not read costs only its own connection: it is closed when more than kMaxQueuedBytes would
// wait for it, or when a write of it made no progress for kWriteStallMs. Writes go in pieces of at most
// kWriteChunk bytes copied out of the queue, so what is closed frees its queue at once (a write that
// the system cannot cancel holds only its piece until the peer reads or goes).
#pragma once

#include <windows.h>

#include <deque>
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
    // Queues the frame; false when the connection is closed, or closed now for a peer that does not read.
    bool Send(std::vector<BYTE> frame);
    // Ends the connection: the pending read is cancelled and the reader reports the end.
    void Close(LPCWSTR why);

    DWORD PeerId() const { return m_peerId; }
    DWORD PeerProcessId() const { return m_peerPid; }
    bool IsClosed() const { return m_closed != 0; }
    HANDLE Pipe() const { return m_pipe; }
    // How many frames the peer sent so far, keep-alive answers included.
    DWORD Heard() const { return DWORD(m_heard); }
    // Asks the peer's reader for a sign of life; false when the connection is closed.
    bool SendKeepAlive();
    // Counts one more answer from the peer that no call of this connection waited for; the count so far.
    DWORD CountUnasked() { return ++m_unasked; }

    static const size_t kMaxQueuedBytes = 8u * 1024u * 1024u;
    static const DWORD kWriteStallMs = 5000;
    static const DWORD kWriteChunk = 64u * 1024u;
    // A writer of this channel hands a frame over in pieces of kWriteChunk: each one that the reader
    // waits for longer than the write side would is a peer that stalls.
    static const DWORD kReadStallMs = kWriteStallMs;
    static const DWORD kReadProgressBytes = kWriteChunk;
    static const DWORD kReadChunk = 64u * 1024u;

    // Whether this side accepted the connection (the peer is a client of this process).
    bool IsServerSide() const { return m_server; }

private:
    static DWORD WINAPI ReaderThread(void* self);
    void ReadLoop();
    bool ServerHandshake();
    // One read of what the pipe has (at most kReadChunk bytes) into the empty receive buffer, waiting
    // at most timeout ms. false when the connection ended, failed or nothing came in time (*late).
    bool Fill(DWORD timeout, bool* late);
    // The next frame's body. Its first byte may be waited for up to idleTimeout (INFINITE between
    // frames); from then on the frame must progress.
    bool ReadFrame(std::vector<BYTE>* body, DWORD idleTimeout);
    // Answers a keep-alive on the reader thread; true when the frame was one (it goes no further).
    bool AnswerKeepAlive(const std::vector<BYTE>& body);

    enum WriteState { kIdle, kPending, kFailed };
    // Under m_writeLock: writes queued frames while the pipe takes them at once.
    WriteState WriteQueued();
    void DropQueue();
    // Under m_writeLock: put bytes of the first frame went.
    void Advance(DWORD put);
    static DWORD WINAPI WriterThread(void* self);
    void WriteLoop();

    HANDLE m_pipe;
    bool m_server;
    DWORD m_ownId;
    DWORD m_peerId = 0;
    DWORD m_peerPid = 0;
    volatile LONG m_closed = 0;
    HANDLE m_readEvent;
    HANDLE m_writeEvent;
    volatile LONG m_heard = 0;
    volatile LONG m_pings = 0;
    DWORD m_unasked = 0;  // service thread only

    // Reader thread only: bytes read from the pipe and not yet taken into a frame.
    std::vector<BYTE> m_rx;
    size_t m_rxAt = 0;
    size_t m_rxEnd = 0;

    CRITICAL_SECTION m_writeLock;  // guards the queue and the write in flight
    std::deque<std::vector<BYTE>> m_out;
    size_t m_outBytes = 0;
    size_t m_outOffset = 0;  // of the first frame, written already
    bool m_writing = false;  // a write is in flight or being made; then only its maker writes
    std::vector<BYTE> m_piece;  // the bytes of the write in flight
    OVERLAPPED m_writeOv = {};
    std::shared_ptr<CJvOPConnection> m_selfWhileReading;
};
