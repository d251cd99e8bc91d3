/*
 * Carries frames over one overlapped pipe: a reader thread cuts incoming bytes into frames,
 * answers keep-alives itself and posts the rest to the hub. Send writes on the caller's thread
 * until a write stays pending; then a writer thread goes on until the queue is empty. m_writing
 * marks that one of them owns the write in flight, so frames leave in queue order. Either side may
 * end in Close, whose first caller cancels the I/O and empties the queue. The greeting comes
 * before other frames: Handshake, then StartReader on the client side, ServerHandshake on the
 * reader thread on the server side.
 */
#include "CJvOPConnection.h"

#include <stdio.h>
#include <string.h>

#include "CJvOPCallHub.h"
#include "CJvOPWireReader.h"
#include "CJvOPWireWriter.h"
#include "JvOPPeerCheck.h"
#include "JvOPWireTypes.h"
#include "mirrane/JvOPCall.h"

namespace {
// A peer that connects and then says nothing is dropped after this long.
const DWORD kHandshakeTimeoutMs = 5000;
}

CJvOPConnection::CJvOPConnection(HANDLE pipe, bool server, DWORD ownClientId)
    : m_pipe(pipe), m_server(server), m_ownId(ownClientId)
{
    // Manual-reset events: a satisfied wait leaves the signal set, so each is reset by hand before
    // the next read or write is started.
    m_readEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    m_writeEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    InitializeCriticalSection(&m_writeLock);
}

CJvOPConnection::~CJvOPConnection()
{
    // A running reader or writer loop holds a shared_ptr to the connection, so this is reached
    // only after both have let go of it.
    if (m_pipe != INVALID_HANDLE_VALUE) CloseHandle(m_pipe);
    CloseHandle(m_readEvent);
    CloseHandle(m_writeEvent);
    DeleteCriticalSection(&m_writeLock);
}

// Starts one overlapped read and waits for it. *late is set only when the time ran out with
// nothing read; a broken or closed pipe returns false with *late still false, and ReadFrame tells
// the two apart by that.
bool CJvOPConnection::Fill(DWORD timeout, bool* late)
{
    *late = false;
    if (m_closed) return false;
    if (m_rx.empty()) m_rx.resize(kReadChunk);
    // Whatever was left in the buffer would be lost here, so callers come only when m_rxAt has
    // reached m_rxEnd.
    m_rxAt = m_rxEnd = 0;
    OVERLAPPED ov = {};
    ov.hEvent = m_readEvent;
    ResetEvent(m_readEvent);
    DWORD got = 0;
    if (!ReadFile(m_pipe, m_rx.data(), kReadChunk, &got, &ov)) {
        if (GetLastError() != ERROR_IO_PENDING) return false;
        if (WaitForSingleObject(m_readEvent, timeout) != WAIT_OBJECT_0) {
            // The cancel is only a request. The system may still write to ov, which lives on this
            // stack frame, so the result is waited for before returning.
            CancelIo(m_pipe);
            // What came before the cancel took effect is still a read.
            if (!GetOverlappedResult(m_pipe, &ov, &got, TRUE) || got == 0) {
                *late = true;
                return false;
            }
        } else if (!GetOverlappedResult(m_pipe, &ov, &got, FALSE)) {
            return false;
        }
    }
    // A read of zero bytes counts as the end, so true means there is at least one byte to take.
    if (got == 0) return false;
    m_rxEnd = got;
    return true;
}

// Collects one frame over as many reads as it needs and leaves bytes past its end in m_rx for the
// next call. The length counts the body without its own four bytes: after 0C 00 00 00, 12 bytes
// follow, so a read of 20 bytes leaves 4 for the next frame.
bool CJvOPConnection::ReadFrame(std::vector<BYTE>* body, DWORD idleTimeout)
{
    bool late = false;
    if (m_rxAt == m_rxEnd && !Fill(idleTimeout, &late)) return false;
    // The frame has begun: from here each kReadStallMs must bring kReadProgressBytes or its end.
    DWORD windowStart = GetTickCount();
    // Counts what later reads bring; the bytes already in the buffer when the frame began are not
    // in it.
    DWORD windowBytes = 0;
    DWORD length = 0;
    size_t want = 4;  // the length first, then the body
    BYTE head[4];
    size_t headHave = 0;
    body->clear();
    for (;;) {
        while (m_rxAt < m_rxEnd) {
            size_t n = m_rxEnd - m_rxAt;
            if (headHave < 4) {
                // A read may end inside the length, say after one byte; the other three are then
                // added from the next read.
                if (n > 4 - headHave) n = 4 - headHave;
                memcpy(head + headHave, m_rx.data() + m_rxAt, n);
                headHave += n;
                m_rxAt += n;
                if (headHave < 4) continue;
                length = DWORD(head[0]) | (DWORD(head[1]) << 8) | (DWORD(head[2]) << 16) | (DWORD(head[3]) << 24);
                // The length is checked before anything is allocated for it.
                if (length < 4 || length > JV_OPCALL_MAX_FRAME) {
                    JvOPPeerCheck::Log(L"frame of %lu bytes from process %lu refused; connection closed",
                                       (unsigned long)length, (unsigned long)m_peerPid);
                    return false;
                }
                want = length;
                continue;
            }
            // Stops at the end of this frame, since the buffer may already hold the start of the
            // next one.
            if (n > want - body->size()) n = want - body->size();
            // Grows with what arrived, never by what the length promised.
            body->insert(body->end(), m_rx.data() + m_rxAt, m_rx.data() + m_rxAt + n);
            m_rxAt += n;
            if (body->size() == want) return true;
        }
        // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFF00 to 0x100
        // gives 0x200, which is 512 ms.
        DWORD waited = GetTickCount() - windowStart;
        if (waited >= kReadStallMs) late = true;
        // Waits only for the rest of the window: after 1200 ms, 3800 remain. The difference cannot
        // go below zero, because late is already set once waited reaches kReadStallMs.
        if (late || !Fill(kReadStallMs - waited, &late)) {
            if (late) {
                wchar_t why[160];
                swprintf(why, ARRAYSIZE(why), L"a frame made no progress for %lu ms (%lu of %lu bytes came)",
                         (unsigned long)kReadStallMs, (unsigned long)(headHave + body->size()),
                         (unsigned long)(headHave < 4 ? 0 : length + 4));
                Close(why);
            }
            return false;
        }
        windowBytes += DWORD(m_rxEnd);
        // 65536 bytes within the window open a new one of 5000 ms. Fewer bytes do not extend it,
        // so a slow trickle still runs into the limit.
        if (windowBytes >= kReadProgressBytes) {
            windowStart = GetTickCount();
            windowBytes = 0;
        }
    }
}

// True means the frame was written or queued, not that the peer has read it. May be called from
// several threads; the lock decides the order.
bool CJvOPConnection::Send(std::vector<BYTE> frame)
{
    if (m_closed) return false;
    EnterCriticalSection(&m_writeLock);
    // m_outBytes still counts the first frame in full while it is partly written, so the limit is
    // reached a little before that many bytes really wait.
    if (m_outBytes + frame.size() > kMaxQueuedBytes) {
        wchar_t why[128];
        swprintf(why, ARRAYSIZE(why), L"it does not read what is sent to it (%lu bytes wait for it)",
                 (unsigned long)(m_outBytes + frame.size()));
        LeaveCriticalSection(&m_writeLock);
        Close(why);
        return false;
    }
    m_outBytes += frame.size();
    m_out.push_back(std::move(frame));
    WriteState state = kIdle;
    // With a write already under way the frame just stays queued. Its writer empties the queue and
    // clears m_writing under this same lock, so no frame can be left behind between the two.
    if (!m_writing) {
        m_writing = true;
        state = WriteQueued();
    }
    LeaveCriticalSection(&m_writeLock);
    if (state == kFailed) {
        Close(L"a write failed");
        return false;
    }
    if (state == kPending) {
        // The pipe is full: the rest goes as the peer reads, on a thread of the connection.
        auto* self = new std::shared_ptr<CJvOPConnection>(shared_from_this());
        // The new thread gets its own reference on the heap, so the connection outlives the
        // caller's; WriterThread frees that copy.
        HANDLE thread = CreateThread(nullptr, 0, WriterThread, self, 0, nullptr);
        if (!thread) {
            // The write in flight keeps its piece; the connection stays until it is through.
            delete self;
            Close(L"no thread for its writes");
            return false;
        }
        CloseHandle(thread);
    }
    return true;
}

// A frame of 150000 bytes goes in pieces of 65536, 65536 and 18928. The offset moves to 65536,
// then 131072, and the third piece removes the frame and sets the offset back to 0.
void CJvOPConnection::Advance(DWORD put)
{
    if (m_out.empty()) return;  // closed meanwhile: the queue went
    m_outOffset += put;
    if (m_outOffset >= m_out.front().size()) {
        m_outBytes -= m_out.front().size();
        m_outOffset = 0;
        m_out.pop_front();
    }
}

// kIdle and kFailed leave no write in flight and m_writing cleared. kPending leaves m_writing set,
// and m_piece and m_writeOv must not be touched until that write has completed.
CJvOPConnection::WriteState CJvOPConnection::WriteQueued()
{
    while (!m_out.empty() && !m_closed) {
        const std::vector<BYTE>& front = m_out.front();
        size_t left = front.size() - m_outOffset;
        DWORD cb = DWORD(left < kWriteChunk ? left : kWriteChunk);
        // The system reads the buffer until the write completes, and Close may clear m_out before
        // that, so the piece is a copy.
        m_piece.assign(front.begin() + m_outOffset, front.begin() + m_outOffset + cb);
        memset(&m_writeOv, 0, sizeof(m_writeOv));
        m_writeOv.hEvent = m_writeEvent;
        ResetEvent(m_writeEvent);
        DWORD put = 0;
        if (!WriteFile(m_pipe, m_piece.data(), cb, nullptr, &m_writeOv)) {
            if (GetLastError() != ERROR_IO_PENDING) break;
            // Often finished by the time it is asked about: then no thread is needed.
            if (WaitForSingleObject(m_writeEvent, 0) != WAIT_OBJECT_0) return kPending;
        }
        // A write that moved nothing counts as failed; otherwise the same piece would be tried
        // again without end.
        if (!GetOverlappedResult(m_pipe, &m_writeOv, &put, FALSE) || put == 0) break;
        Advance(put);
    }
    // Read before DropQueue empties the queue: frames left here mean a break above or a connection
    // closed meanwhile.
    bool failed = !m_out.empty();
    DropQueue();
    return failed ? kFailed : kIdle;
}

// Needs m_writeLock and no write in flight, because clearing m_writing lets the next Send reuse
// m_piece and m_writeOv.
void CJvOPConnection::DropQueue()
{
    m_out.clear();
    m_outBytes = 0;
    m_outOffset = 0;
    m_writing = false;
}

DWORD WINAPI CJvOPConnection::WriterThread(void* p)
{
    std::shared_ptr<CJvOPConnection> self = *static_cast<std::shared_ptr<CJvOPConnection>*>(p);
    delete static_cast<std::shared_ptr<CJvOPConnection>*>(p);
    self->WriteLoop();
    return 0;
}

// Each turn finishes the write in flight, then writes what the pipe takes at once. The wait is
// outside the lock, so Send can go on queueing meanwhile.
void CJvOPConnection::WriteLoop()
{
    for (;;) {
        // The limit is for one piece, not for a whole frame: a large frame may take longer as long
        // as its pieces keep moving.
        if (WaitForSingleObject(m_writeEvent, kWriteStallMs) != WAIT_OBJECT_0) {
            wchar_t why[128];
            swprintf(why, ARRAYSIZE(why), L"it does not read what is sent to it (a write waited %lu ms)",
                     (unsigned long)kWriteStallMs);
            Close(why);
            // The piece in flight stays until the system lets go of it (when the peer reads or goes).
            DWORD ignored;
            GetOverlappedResult(m_pipe, &m_writeOv, &ignored, TRUE);
            EnterCriticalSection(&m_writeLock);
            DropQueue();
            LeaveCriticalSection(&m_writeLock);
            return;
        }
        DWORD put = 0;
        BOOL ok = GetOverlappedResult(m_pipe, &m_writeOv, &put, FALSE);
        EnterCriticalSection(&m_writeLock);
        WriteState state = kFailed;
        if (ok && put && !m_closed) {
            Advance(put);
            state = WriteQueued();
        } else {
            DropQueue();
        }
        LeaveCriticalSection(&m_writeLock);
        // Another write is in flight on the same event, so this thread stays its owner.
        if (state == kPending) continue;
        if (state == kFailed) Close(L"a write failed");
        return;
    }
}

// Must run before StartReader, since both read through the same receive buffer. Bytes that follow
// the server's answer stay there for the reader.
bool CJvOPConnection::Handshake(DWORD expectedServerId)
{
    std::vector<BYTE> frame;
    CJvOPWireWriter hello(JvOPWire::kHello);
    hello.U32(JvOPWire::kVersion);
    hello.U32(m_ownId);
    if (!hello.Finish(&frame) || !Send(std::move(frame))) return false;
    std::vector<BYTE> body;
    if (!ReadFrame(&body, kHandshakeTimeoutMs)) return false;
    CJvOPWireReader r(body.data(), body.size());
    DWORD kind = 0, version = 0, id = 0;
    if (!r.U32(&kind) || !r.U32(&version) || !r.U32(&id) || kind != JvOPWire::kHelloAck ||
        version != JvOPWire::kVersion || id != expectedServerId) {
        JvOPPeerCheck::Log(L"server for client %lu answered the greeting wrongly; refused",
                           (unsigned long)expectedServerId);
        return false;
    }
    m_peerId = id;
    return true;
}

// The process id comes from the system, not from the peer's words, and the greeting is measured
// against it: process 4312 must claim JV_OPCALL_CLIENT_ID_BASE + 4312. A claim equal to this
// side's own id is refused too.
bool CJvOPConnection::ServerHandshake()
{
    ULONG pid = 0;
    DWORD session = 0;
    if (!GetNamedPipeClientProcessId(m_pipe, &pid) || !JvOPPeerCheck::SessionOf(pid, &session) ||
        session != JvOPPeerCheck::OwnSession()) {
        JvOPPeerCheck::Log(L"client process %lu is not of this session; refused", (unsigned long)pid);
        return false;
    }
    // Set before the first read, so that a refused frame length is logged with its process.
    m_peerPid = pid;
    std::vector<BYTE> body;
    if (!ReadFrame(&body, kHandshakeTimeoutMs)) {
        JvOPPeerCheck::Log(L"client process %lu sent no greeting; refused", (unsigned long)pid);
        return false;
    }
    CJvOPWireReader r(body.data(), body.size());
    DWORD kind = 0, version = 0, claimed = 0;
    bool ok = r.U32(&kind) && r.U32(&version) && r.U32(&claimed) && kind == JvOPWire::kHello &&
              version == JvOPWire::kVersion;
    // A client is the id of its own process: it cannot speak as another client.
    if (!ok || claimed != JV_OPCALL_CLIENT_ID_BASE + pid || claimed == m_ownId) {
        JvOPPeerCheck::Log(L"client process %lu claimed client id %lu; refused", (unsigned long)pid,
                           (unsigned long)claimed);
        return false;
    }
    m_peerId = claimed;
    std::vector<BYTE> frame;
    CJvOPWireWriter ack(JvOPWire::kHelloAck);
    ack.U32(JvOPWire::kVersion);
    ack.U32(m_ownId);
    return ack.Finish(&frame) && Send(std::move(frame));
}

void CJvOPConnection::StartReader()
{
    // Set before the thread exists, because ReadLoop takes its reference from here. After a
    // successful start only the reader touches this member; on failure it is reset, or the
    // connection would own itself for good.
    m_selfWhileReading = shared_from_this();
    HANDLE thread = CreateThread(nullptr, 0, ReaderThread, this, 0, nullptr);
    if (thread) {
        CloseHandle(thread);
    } else {
        m_selfWhileReading.reset();
    }
}

DWORD WINAPI CJvOPConnection::ReaderThread(void* self)
{
    static_cast<CJvOPConnection*>(self)->ReadLoop();
    return 0;
}

// Posts kAccepted first on the server side, then the frames, and kClosed last. The local reference
// keeps the connection alive until the loop is done.
void CJvOPConnection::ReadLoop()
{
    std::shared_ptr<CJvOPConnection> self = m_selfWhileReading;
    m_selfWhileReading.reset();
    CJvOPCallHub& hub = CJvOPCallHub::Instance();
    if (m_server) {
        if (!ServerHandshake()) {
            // A refused client was not announced with kAccepted, so no kClosed is posted for it
            // either.
            InterlockedExchange(&m_closed, 1);
            return;
        }
        hub.Post(self, CJvOPInbox::kAccepted, {});
    }
    std::vector<BYTE> body;
    while (ReadFrame(&body, INFINITE)) {
        // Counted before the keep-alive check, so a pong moves Heard() as well.
        InterlockedIncrement(&m_heard);
        if (AnswerKeepAlive(body)) {
            body.clear();
            continue;
        }
        if (!hub.Post(self, CJvOPInbox::kFrame, std::move(body))) {
            wchar_t why[160];
            swprintf(why, ARRAYSIZE(why), L"it sends more than it is served (over %lu bytes wait to be served)",
                     (unsigned long)CJvOPInbox::kMaxUnservedBytes);
            Close(why);
            break;
        }
        body.clear();
    }
    // Said when it happens, not at the next call: the peer went, or its pipe broke.
    const DWORD err = GetLastError();
    wchar_t why[96];
    if (err == ERROR_BROKEN_PIPE || err == ERROR_PIPE_NOT_CONNECTED || err == ERROR_NO_DATA || err == ERROR_HANDLE_EOF)
        swprintf(why, ARRAYSIZE(why), L"the peer is gone (its pipe ended, error %lu)", (unsigned long)err);
    else
        swprintf(why, ARRAYSIZE(why), L"what it sent could not be read (error %lu)", (unsigned long)err);
    Close(m_closed ? nullptr : why);  // a write still waiting for the peer goes too
    hub.Post(self, CJvOPInbox::kClosed, {});
}

// Reads with a reader of its own, so an ordinary frame goes on to the hub untouched. ReadFrame
// passes no body under 4 bytes, so the kind is there to read.
bool CJvOPConnection::AnswerKeepAlive(const std::vector<BYTE>& body)
{
    CJvOPWireReader r(body.data(), body.size());
    DWORD kind = 0, token = 0;
    if (!r.U32(&kind) || (kind != JvOPWire::kPing && kind != JvOPWire::kPong)) return false;
    if (!r.U32(&token) || !r.AtEnd()) {
        Close(L"a malformed keep-alive");
        // True even so: the frame has been dealt with and must not be posted.
        return true;
    }
    if (kind == JvOPWire::kPing) {
        CJvOPWireWriter w(JvOPWire::kPong);
        w.U32(token);
        std::vector<BYTE> frame;
        if (w.Finish(&frame)) Send(std::move(frame));
    }
    return true;  // a pong was heard, which is all it is for
}

// Does not wait for the pong; a caller sees it as a change in Heard(). The token counts up from 1
// and comes back in the pong.
bool CJvOPConnection::SendKeepAlive()
{
    CJvOPWireWriter w(JvOPWire::kPing);
    w.U32(DWORD(InterlockedIncrement(&m_pings)));
    std::vector<BYTE> frame;
    return w.Finish(&frame) && Send(std::move(frame));
}

void CJvOPConnection::Close(LPCWSTR why)
{
    // The first caller does the work and its reason is the one logged. The flag is set before the
    // cancel, so a loop woken by it finds the connection closed.
    if (InterlockedExchange(&m_closed, 1)) return;
    if (why) JvOPPeerCheck::Log(L"connection to client %lu closed: %ls", (unsigned long)m_peerId, why);
    // Reaches I/O started by other threads too, which CancelIo would not.
    CancelIoEx(m_pipe, nullptr);
    DisconnectNamedPipe(m_pipe);
    // What waited for the peer goes now; a write in flight keeps only its own piece.
    EnterCriticalSection(&m_writeLock);
    // m_writing stays as it is: a write may still be in flight, and its owner clears the flag once
    // that write is over.
    m_out.clear();
    m_outBytes = 0;
    m_outOffset = 0;
    LeaveCriticalSection(&m_writeLock);
}
