#include "CJvOPConnection.h"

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
    m_readEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    m_writeEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    InitializeCriticalSection(&m_writeLock);
}

CJvOPConnection::~CJvOPConnection()
{
    if (m_pipe != INVALID_HANDLE_VALUE) CloseHandle(m_pipe);
    CloseHandle(m_readEvent);
    CloseHandle(m_writeEvent);
    DeleteCriticalSection(&m_writeLock);
}

bool CJvOPConnection::ReadExact(void* out, DWORD cb, DWORD timeout)
{
    BYTE* p = static_cast<BYTE*>(out);
    while (cb) {
        if (m_closed) return false;
        OVERLAPPED ov = {};
        ov.hEvent = m_readEvent;
        ResetEvent(m_readEvent);
        DWORD got = 0;
        if (!ReadFile(m_pipe, p, cb, &got, &ov)) {
            if (GetLastError() != ERROR_IO_PENDING) return false;
            if (WaitForSingleObject(m_readEvent, timeout) != WAIT_OBJECT_0) {
                CancelIo(m_pipe);
                GetOverlappedResult(m_pipe, &ov, &got, TRUE);
                return false;
            }
            if (!GetOverlappedResult(m_pipe, &ov, &got, FALSE)) return false;
        }
        if (got == 0) return false;
        p += got;
        cb -= got;
    }
    return true;
}

bool CJvOPConnection::ReadFrame(std::vector<BYTE>* body, DWORD timeout)
{
    BYTE head[4];
    if (!ReadExact(head, 4, timeout)) return false;
    DWORD length = DWORD(head[0]) | (DWORD(head[1]) << 8) | (DWORD(head[2]) << 16) | (DWORD(head[3]) << 24);
    // The length is checked before anything is allocated for it.
    if (length < 4 || length > JV_OPCALL_MAX_FRAME) {
        JvOPPeerCheck::Log(L"frame of %lu bytes from process %lu refused; connection closed",
                           (unsigned long)length, (unsigned long)m_peerPid);
        return false;
    }
    body->resize(length);
    return ReadExact(body->data(), length, timeout);
}

bool CJvOPConnection::Send(const std::vector<BYTE>& frame)
{
    if (m_closed) return false;
    EnterCriticalSection(&m_writeLock);
    bool ok = true;
    const BYTE* p = frame.data();
    DWORD left = DWORD(frame.size());
    while (ok && left) {
        OVERLAPPED ov = {};
        ov.hEvent = m_writeEvent;
        ResetEvent(m_writeEvent);
        DWORD put = 0;
        if (!WriteFile(m_pipe, p, left, &put, &ov)) {
            ok = GetLastError() == ERROR_IO_PENDING && GetOverlappedResult(m_pipe, &ov, &put, TRUE);
        }
        if (ok && put == 0) ok = false;
        p += put;
        left -= put;
    }
    LeaveCriticalSection(&m_writeLock);
    return ok;
}

bool CJvOPConnection::Handshake(DWORD expectedServerId)
{
    std::vector<BYTE> frame;
    CJvOPWireWriter hello(JvOPWire::kHello);
    hello.U32(JvOPWire::kVersion);
    hello.U32(m_ownId);
    if (!hello.Finish(&frame) || !Send(frame)) return false;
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

bool CJvOPConnection::ServerHandshake()
{
    ULONG pid = 0;
    DWORD session = 0;
    if (!GetNamedPipeClientProcessId(m_pipe, &pid) || !JvOPPeerCheck::SessionOf(pid, &session) ||
        session != JvOPPeerCheck::OwnSession()) {
        JvOPPeerCheck::Log(L"client process %lu is not of this session; refused", (unsigned long)pid);
        return false;
    }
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
    return ack.Finish(&frame) && Send(frame);
}

void CJvOPConnection::StartReader()
{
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

void CJvOPConnection::ReadLoop()
{
    std::shared_ptr<CJvOPConnection> self = m_selfWhileReading;
    m_selfWhileReading.reset();
    CJvOPCallHub& hub = CJvOPCallHub::Instance();
    if (m_server) {
        if (!ServerHandshake()) {
            InterlockedExchange(&m_closed, 1);
            return;
        }
        hub.Post(self, CJvOPCallHub::kAccepted, {});
    }
    std::vector<BYTE> body;
    while (ReadFrame(&body, INFINITE)) {
        hub.Post(self, CJvOPCallHub::kFrame, std::move(body));
        body.clear();
    }
    InterlockedExchange(&m_closed, 1);
    hub.Post(self, CJvOPCallHub::kClosed, {});
}

void CJvOPConnection::Close(LPCWSTR why)
{
    if (InterlockedExchange(&m_closed, 1)) return;
    if (why) JvOPPeerCheck::Log(L"connection to client %lu closed: %ls", (unsigned long)m_peerId, why);
    CancelIoEx(m_pipe, nullptr);
    DisconnectNamedPipe(m_pipe);
}
