#include "CJvOPCallHub.h"

#include <stdio.h>
#include <string.h>

#include "CJvOPCallChannel.h"
#include "CJvOPConnection.h"
#include "CJvOPWireReader.h"
#include "CJvOPWireWriter.h"
#include "JvOPPeerCheck.h"
#include "JvOPWireTypes.h"
#include "jv/JvUtil.h"

namespace {

const UINT kMsgPending = WM_APP + 0x4F1;
const wchar_t kWindowClass[] = L"JvOPCallService";
// How long a client keeps trying a server that runs but has no instance of its pipe free.
const DWORD kOpenWaitMs = 10000;
// The longest single wait for a free instance within that time.
const DWORD kPipeBusyWaitMs = 1000;
const DWORD kPipeBuffer = 64 * 1024;
// Instances of the pipe that wait for clients at once.
const DWORD kListeningInstances = 8;
// How long one turn of the inbox may serve before the thread's other messages come.
const DWORD kDrainSliceMs = 20;
// Not in every header set.
const DWORD kRejectRemoteClients = 0x00000008;
// A waiting call asks the peer's reader for a sign of life after this long without a word from it. Its
// reader answers while its own thread is busy in a handler for as long as that takes, so only a peer
// whose channel is dead (a process that stopped reading or hangs whole) stays silent...
const DWORD kKeepAliveMs = 2000;
// ...and the call gives up on it after this long of silence.
const DWORD kSilenceLimitMs = 10000;
// Answers to calls nobody made that a peer may send before it is cut off.
const DWORD kMaxUnaskedAnswers = 16;

DWORD IdOf(IJvOPCallObject* object) { return DWORD(reinterpret_cast<UINT_PTR>(object)); }

// One argument's storage on the serving side: the VARIANT handed to the handler and what it points to.
struct ServedArg {
    VARIANT arg;
    VARIANT store;  // a by-reference VARIANT's pointee, or the bytes a by-reference scalar points to
    bool storeIsVariant = false;
};

void ClearServed(std::vector<ServedArg>& args)
{
    for (ServedArg& a : args) {
        if (!(a.arg.vt & VT_BYREF)) VariantClear(&a.arg);
        if (a.storeIsVariant) VariantClear(&a.store);
    }
}

// Writes what came back for one by-reference argument into the caller's array. false when it does not
// fit where the caller's pointer points.
bool WriteBack(VARIANT& arg, VARTYPE vt, CJvOPWireReader& r)
{
    VARTYPE base = vt & ~VT_BYREF;
    VARTYPE callerBase = arg.vt & ~VT_BYREF;
    if (base == VT_VARIANT) {
        VARIANT value;
        if (!r.Value(&value)) return false;
        if (arg.vt != vt) {
            VariantClear(&value);
            return false;
        }
        VariantClear(arg.pvarVal);
        *arg.pvarVal = value;  // the caller owns it now
        return true;
    }
    BYTE bytes[8] = {};
    size_t cb = JvOPWire::ScalarSize(base);
    if (!r.Bytes(bytes, cb)) return false;
    if (callerBase == VT_VARIANT || cb > JvOPWire::ScalarSize(callerBase)) return false;
    memcpy(arg.byref, bytes, cb);
    arg.vt = vt;
    return true;
}

} // namespace

CJvOPCallHub& CJvOPCallHub::Instance()
{
    static CJvOPCallHub* hub = new CJvOPCallHub();  // never destroyed: reader threads may outlive statics
    return *hub;
}

CJvOPCallHub::CJvOPCallHub()
{
    m_clientId = JV_OPCALL_CLIENT_ID_BASE + GetCurrentProcessId();
    m_session = JvOPPeerCheck::OwnSession();
    m_inboxEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
}

bool CJvOPCallHub::OnServiceThread()
{
    if (m_threadId == 0) {
        m_threadId = GetCurrentThreadId();
        WNDCLASSW wc = {};
        wc.lpfnWndProc = WndProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = kWindowClass;
        RegisterClassW(&wc);
        m_hwnd = CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    }
    if (m_threadId != GetCurrentThreadId()) {
        JvOPPeerCheck::Log(L"call service used from thread %lu, not its own thread %lu",
                           (unsigned long)GetCurrentThreadId(), (unsigned long)m_threadId);
        return false;
    }
    return true;
}

LRESULT CALLBACK CJvOPCallHub::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == kMsgPending) {
        Instance().OnPending();
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

std::wstring CJvOPCallHub::NameMutex(DWORD clientId)
{
    wchar_t name[64];
    swprintf(name, ARRAYSIZE(name), L"Local\\JvOPCall.%lu", (unsigned long)clientId);
    return name;
}

bool CJvOPCallHub::ServerRuns(DWORD clientId)
{
    HANDLE held = OpenMutexW(SYNCHRONIZE, FALSE, NameMutex(clientId).c_str());
    if (held) CloseHandle(held);
    return held != nullptr;
}

std::wstring CJvOPCallHub::PipeName(DWORD clientId) const
{
    wchar_t name[96];
    swprintf(name, ARRAYSIZE(name), L"\\\\.\\pipe\\JvOPCall.%lu.%lu", (unsigned long)m_session,
             (unsigned long)clientId);
    return name;
}

HANDLE CJvOPCallHub::MakePipeInstance(bool first)
{
    std::wstring name = PipeName(m_clientId);
    DWORD open = PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | (first ? FILE_FLAG_FIRST_PIPE_INSTANCE : 0);
    DWORD mode = PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT;
    HANDLE pipe = CreateNamedPipeW(name.c_str(), open, mode | kRejectRemoteClients, PIPE_UNLIMITED_INSTANCES,
                                   kPipeBuffer, kPipeBuffer, 0, nullptr);
    if (pipe == INVALID_HANDLE_VALUE && GetLastError() == ERROR_INVALID_PARAMETER) {
        pipe = CreateNamedPipeW(name.c_str(), open, mode, PIPE_UNLIMITED_INSTANCES, kPipeBuffer, kPipeBuffer, 0,
                                nullptr);
    }
    return pipe;
}

BOOL CJvOPCallHub::Init(DWORD clientId)
{
    if (!OnServiceThread() || clientId == 0) return FALSE;
    if (m_initialised) return clientId == m_clientId;
    DWORD previous = m_clientId;
    m_clientId = clientId;
    // The name is this process's only when nobody holds the session's mutex of that id and no pipe of
    // that name exists; the pipe is then made as its first instance. Any of these taken: a stranger
    // (or a second server) holds the name, and this process does not serve under it.
    std::wstring name = PipeName(clientId);
    HANDLE owner = CreateMutexW(nullptr, TRUE, NameMutex(clientId).c_str());
    DWORD err = GetLastError();
    bool pipeExists = WaitNamedPipeW(name.c_str(), 1) || GetLastError() != ERROR_FILE_NOT_FOUND;
    HANDLE first = INVALID_HANDLE_VALUE;
    if (owner && err != ERROR_ALREADY_EXISTS && !pipeExists) first = MakePipeInstance(true);
    if (first == INVALID_HANDLE_VALUE) {
        JvOPPeerCheck::Log(L"pipe %ls cannot be made: another process holds it", name.c_str());
        if (owner) CloseHandle(owner);
        m_clientId = previous;
        return FALSE;
    }
    m_nameMutex = owner;  // held for the rest of the process
    m_initialised = true;
    struct Start {
        CJvOPCallHub* hub;
        HANDLE first;
    };
    Start* start = new Start{this, first};
    HANDLE thread = CreateThread(nullptr, 0, ListenThread, start, 0, nullptr);
    if (!thread) {
        delete start;
        CloseHandle(first);
        m_initialised = false;
        m_clientId = previous;
        return FALSE;
    }
    CloseHandle(thread);
    return TRUE;
}

DWORD WINAPI CJvOPCallHub::ListenThread(void* p)
{
    struct Start {
        CJvOPCallHub* hub;
        HANDLE first;
    };
    Start start = *static_cast<Start*>(p);
    delete static_cast<Start*>(p);
    start.hub->Listen(start.first);
    return 0;
}

void CJvOPCallHub::Accept(HANDLE pipe)
{
    auto conn = std::make_shared<CJvOPConnection>(pipe, true, m_clientId);
    conn->StartReader();  // checks the client before anything it sends is handled
}

void CJvOPCallHub::Listen(HANDLE first)
{
    struct Slot {
        HANDLE pipe = INVALID_HANDLE_VALUE;
        HANDLE event = nullptr;
        OVERLAPPED ov = {};
        bool connected = false;  // a client came before the wait began: no wait to ask about
    };
    Slot slots[kListeningInstances];
    HANDLE events[kListeningInstances];
    // Starts an instance waiting.
    auto arm = [&](Slot& slot) {
        memset(&slot.ov, 0, sizeof(slot.ov));
        slot.ov.hEvent = slot.event;
        slot.connected = false;
        ResetEvent(slot.event);
        if (slot.pipe == INVALID_HANDLE_VALUE) return;
        if (ConnectNamedPipe(slot.pipe, &slot.ov)) {
            slot.connected = true;
            SetEvent(slot.event);
            return;
        }
        DWORD err = GetLastError();
        if (err == ERROR_PIPE_CONNECTED) {
            slot.connected = true;
            SetEvent(slot.event);
        } else if (err != ERROR_IO_PENDING) {
            CloseHandle(slot.pipe);
            slot.pipe = INVALID_HANDLE_VALUE;
        }
    };
    for (DWORD i = 0; i < kListeningInstances; ++i) {
        slots[i].event = events[i] = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        slots[i].pipe = i == 0 ? first : MakePipeInstance(false);
        arm(slots[i]);
    }
    for (;;) {
        bool anyListening = false;
        for (Slot& slot : slots) anyListening = anyListening || slot.pipe != INVALID_HANDLE_VALUE;
        // An instance that could not be made is tried again now and then.
        DWORD woke = WaitForMultipleObjects(kListeningInstances, events, FALSE, anyListening ? 1000 : 100);
        if (woke == WAIT_TIMEOUT) {
            for (Slot& slot : slots) {
                if (slot.pipe != INVALID_HANDLE_VALUE) continue;
                slot.pipe = MakePipeInstance(false);
                arm(slot);
            }
            continue;
        }
        if (woke >= WAIT_OBJECT_0 + kListeningInstances) {
            Sleep(100);
            continue;
        }
        Slot& slot = slots[woke - WAIT_OBJECT_0];
        DWORD ignored = 0;
        if (slot.pipe != INVALID_HANDLE_VALUE) {
            // A failed wait (a client that came and went) leaves an instance that is made anew.
            if (slot.connected || GetOverlappedResult(slot.pipe, &slot.ov, &ignored, FALSE)) {
                Accept(slot.pipe);
            } else {
                CloseHandle(slot.pipe);
            }
        }
        slot.pipe = MakePipeInstance(false);
        arm(slot);
    }
}

bool CJvOPCallHub::Post(const std::shared_ptr<CJvOPConnection>& conn, CJvOPInbox::Kind kind, std::vector<BYTE> body)
{
    bool wake = false;
    if (!m_inbox.Put(conn, kind, std::move(body), &wake)) return false;
    SetEvent(m_inboxEvent);
    if (wake) PostMessageW(m_hwnd, kMsgPending, 0, 0);
    return true;
}

void CJvOPCallHub::Drain()
{
    const DWORD start = GetTickCount();
    for (;;) {
        Incoming item;
        if (!m_inbox.Take(&item)) return;
        Handle(item);
        if (GetTickCount() - start >= kDrainSliceMs) {
            if (!m_inbox.Empty()) SetEvent(m_inboxEvent);  // a waiting call takes the rest at once
            return;
        }
    }
}

void CJvOPCallHub::OnPending()
{
    m_inbox.Woken();
    Drain();
    // Left for a later turn, behind the messages that came meanwhile.
    if (m_inbox.NeedsWake()) PostMessageW(m_hwnd, kMsgPending, 0, 0);
}

void CJvOPCallHub::Handle(Incoming& item)
{
    const std::shared_ptr<CJvOPConnection>& conn = item.conn;
    if (item.kind == CJvOPInbox::kClosed) {
        Dropped(conn);
        return;
    }
    if (item.kind == CJvOPInbox::kAccepted) {
        if (conn->IsClosed()) return;
        auto it = m_conns.find(conn->PeerId());
        if (it != m_conns.end() && it->second != conn && !it->second->IsClosed()) {
            std::shared_ptr<CJvOPConnection> old = it->second;
            if (!old->IsServerSide()) {
                conn->Close(L"the client is connected already");
                return;
            }
            // The client's own process opened a new connection (its id is its process's): it has let
            // go of the old one, whose end may not have been seen yet. What it held there goes.
            old->Close(L"the client connected again");
            Dropped(old);
        }
        m_conns[conn->PeerId()] = conn;
        return;
    }
    if (conn->IsClosed()) return;
    CJvOPWireReader r(item.body.data(), item.body.size());
    DWORD kind = 0;
    r.U32(&kind);
    switch (kind) {
    case JvOPWire::kCall:
        ServeCall(conn, r);
        break;
    case JvOPWire::kCreate:
        ServeCreate(conn, r);
        break;
    case JvOPWire::kRelease:
        ServeRelease(conn, r);
        break;
    case JvOPWire::kReply:
    case JvOPWire::kCreated: {
        DWORD seq = 0;
        if (!r.U32(&seq)) {
            conn->Close(L"a malformed answer");
            break;
        }
        Waiter* waiter = nullptr;
        for (Waiter* w : m_waiters)
            if (w->conn == conn.get() && w->seq == seq && !w->arrived) waiter = w;
        if (waiter) {
            waiter->body = std::move(item.body);
            waiter->arrived = true;
        } else {
            Unasked(conn, seq);
        }
        break;
    }
    default:
        conn->Close(L"a frame of unknown kind");
        break;
    }
}

void CJvOPCallHub::Unasked(const std::shared_ptr<CJvOPConnection>& conn, DWORD seq)
{
    DWORD count = conn->CountUnasked();
    if (m_warnedPeers.insert(conn->PeerId()).second) {
        JvOPPeerCheck::Log(L"client %lu sent answers to calls it was never sent (the first to number %lu); dropped",
                           (unsigned long)conn->PeerId(), (unsigned long)seq);
    }
    if (count > kMaxUnaskedAnswers) conn->Close(L"it answered too many calls that were never made to it");
}

IJvOPCallObject* CJvOPCallHub::Lookup(DWORD id, DWORD peer)
{
    auto it = m_objects.find(id);
    if (it == m_objects.end() || (it->second.peer && it->second.peer != peer)) {
        JvOPPeerCheck::Log(L"client %lu named object %08lx, which it was never given; refused", (unsigned long)peer,
                           (unsigned long)id);
        return nullptr;
    }
    return it->second.object;
}

void CJvOPCallHub::ServeCall(const std::shared_ptr<CJvOPConnection>& conn, CJvOPWireReader& r)
{
    DWORD seq = 0, target = 0, count = 0;
    std::wstring name;
    bool ok = r.U32(&seq) && r.U32(&target) && r.Text(&name, JvOPWire::kMaxNameChars) && r.U32(&count) &&
              count <= JV_OPCALL_MAX_ARGS;
    std::vector<ServedArg> args(ok ? count : 0);
    for (ServedArg& a : args) {
        VariantInit(&a.arg);
        VariantInit(&a.store);
    }
    for (DWORD i = 0; ok && i < count; ++i) {
        ServedArg& a = args[i];
        WORD vt = 0;
        if (!r.U16(&vt)) {
            ok = false;
        } else if (!(vt & VT_BYREF)) {
            ok = r.ValueOf(vt, &a.arg);
        } else if (!JvOPWire::IsCarriedRefType(vt)) {
            ok = false;
        } else if ((vt & ~VT_BYREF) == VT_VARIANT) {
            ok = r.Value(&a.store);
            a.storeIsVariant = ok;
            a.arg.vt = vt;
            a.arg.pvarVal = &a.store;
        } else {
            ok = r.Bytes(&a.store, JvOPWire::ScalarSize(vt & ~VT_BYREF));
            a.arg.vt = vt;
            a.arg.byref = &a.store;
        }
    }
    if (!ok || !r.AtEnd()) {
        ClearServed(args);
        conn->Close(L"a malformed call");
        return;
    }

    HRESULT hr = E_FAIL;
    atl::CComPtr<IJvOPCallObject> object = Lookup(target, conn->PeerId());
    std::vector<VARIANT> array(count);
    for (DWORD i = 0; i < count; ++i) array[i] = args[i].arg;
    if (object) {
        if (name == L"Release") {
            // Only the channel sends it; a peer that names it ends the object as its channel would.
            ReleaseObject(target);
            hr = S_OK;
        } else {
            m_serving.push_back(conn->PeerId());
            hr = object->OnCall(name.c_str(), int(count), count ? array.data() : nullptr);
            m_serving.pop_back();
        }
    }

    // What the handler left in each by-reference argument goes back, when it can travel.
    std::vector<DWORD> backs;
    for (DWORD i = 0; i < count; ++i) {
        ServedArg& a = args[i];
        if (!(a.arg.vt & VT_BYREF)) continue;
        const VARIANT& now = array[i];
        VARTYPE base = now.vt & ~VT_BYREF;
        bool fits = (now.vt & VT_BYREF) && now.byref == &a.store && JvOPWire::IsCarriedRefType(now.vt);
        if (fits && base == VT_VARIANT) fits = a.storeIsVariant && JvOPWire::IsCarriedValueType(a.store.vt);
        if (fits && base != VT_VARIANT && a.storeIsVariant) {
            a.storeIsVariant = false;  // the handler wrote raw bytes over the VARIANT
            a.store.vt = VT_EMPTY;
        }
        if (fits) {
            backs.push_back(i);
        } else {
            JvOPPeerCheck::Log(L"argument %lu of \"%ls\" was left as type %u, which cannot travel back",
                               (unsigned long)(i + 1), name.c_str(), unsigned(now.vt));
        }
    }
    CJvOPWireWriter w(JvOPWire::kReply);
    w.U32(seq);
    w.U32(DWORD(hr));
    w.U32(DWORD(backs.size()));
    for (DWORD i : backs) {
        w.U32(i);
        w.Argument(array[i]);
    }
    ClearServed(args);
    std::vector<BYTE> frame;
    if (!w.Finish(&frame)) {
        CJvOPWireWriter small(JvOPWire::kReply);
        small.U32(seq);
        small.U32(DWORD(E_OUTOFMEMORY));
        small.U32(0);
        small.Finish(&frame);
    }
    if (!conn->Send(std::move(frame))) conn->Close(L"the answer could not be sent");
}

void CJvOPCallHub::ServeCreate(const std::shared_ptr<CJvOPConnection>& conn, CJvOPWireReader& r)
{
    DWORD seq = 0;
    GUID clsid;
    if (!r.U32(&seq) || !r.Bytes(&clsid, sizeof(clsid)) || !r.AtEnd()) {
        conn->Close(L"a malformed creation");
        return;
    }
    HRESULT hr = REGDB_E_CLASSNOTREG;
    atl::CComPtr<IJvOPCallObject> object;
    for (auto& factory : m_factories) {
        atl::CComPtr<IJvOPCallObject> made;
        if (SUCCEEDED(factory->CreateObject(clsid, &made)) && made) {
            object = made;
            break;
        }
    }
    DWORD id = 0;
    if (object) {
        hr = object->OnCreate();
        if (SUCCEEDED(hr)) {
            atl::CComPtr<IOPCallChannel> channel;
            if (SUCCEEDED(object->GetChannel(&channel)) && channel) {
                atl::CComQIPtr<IJvOPChannelBinding> binding(channel);
                if (binding) binding->BindPeer(conn->PeerId());
            }
            id = IdOf(object);
            m_objects[id] = Entry{object, conn->PeerId()};
        }
    }
    CJvOPWireWriter w(JvOPWire::kCreated);
    w.U32(seq);
    w.U32(DWORD(hr));
    w.U32(id);
    std::vector<BYTE> frame;
    if (!w.Finish(&frame) || !conn->Send(std::move(frame))) conn->Close(L"the answer could not be sent");
}

void CJvOPCallHub::ServeRelease(const std::shared_ptr<CJvOPConnection>& conn, CJvOPWireReader& r)
{
    DWORD target = 0;
    if (!r.U32(&target) || !r.AtEnd()) {
        conn->Close(L"a malformed release");
        return;
    }
    if (Lookup(target, conn->PeerId())) ReleaseObject(target);
}

void CJvOPCallHub::ReleaseObject(DWORD id)
{
    auto it = m_objects.find(id);
    if (it == m_objects.end()) return;
    atl::CComPtr<IJvOPCallObject> object = it->second.object;
    object->OnCall(L"Release", 0, nullptr);
    it = m_objects.find(id);
    if (it != m_objects.end() && it->second.object == object) m_objects.erase(it);
}

void CJvOPCallHub::Dropped(const std::shared_ptr<CJvOPConnection>& conn)
{
    DWORD peer = conn->PeerId();
    auto it = m_conns.find(peer);
    if (it == m_conns.end() || it->second != conn) return;
    m_conns.erase(it);
    // What the peer held here goes as if it had released it.
    std::vector<DWORD> held;
    for (auto& entry : m_objects)
        if (entry.second.peer == peer) held.push_back(entry.first);
    for (DWORD id : held) ReleaseObject(id);
}

bool CJvOPCallHub::CheckServer(DWORD peer, HANDLE pipe, DWORD* pidOut)
{
    ULONG pid = 0;
    DWORD session = 0;
    if (!GetNamedPipeServerProcessId(pipe, &pid) || !JvOPPeerCheck::SessionOf(pid, &session) || session != m_session) {
        JvOPPeerCheck::Log(L"server of client %lu (process %lu) is not of this session; refused", (unsigned long)peer,
                           (unsigned long)pid);
        return false;
    }
    auto it = m_expected.find(peer);
    if (it != m_expected.end()) {
        const Expected& want = it->second;
        std::wstring image = JvOPPeerCheck::ImagePathOf(pid);
        bool pidOk = !want.pid || want.pid == pid;
        bool imageOk = want.image.empty() || (!image.empty() && _wcsicmp(image.c_str(), want.image.c_str()) == 0);
        if (!pidOk || !imageOk) {
            JvOPPeerCheck::Log(L"server of client %lu is process %lu (%ls), not the expected one; refused",
                               (unsigned long)peer, (unsigned long)pid, image.c_str());
            return false;
        }
    }
    *pidOut = pid;
    return true;
}

std::shared_ptr<CJvOPConnection> CJvOPCallHub::Open(DWORD peer, HRESULT* hr)
{
    std::wstring name = PipeName(peer);
    HANDLE pipe = INVALID_HANDLE_VALUE;
    const DWORD start = GetTickCount();
    for (;;) {
        pipe = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           FILE_FLAG_OVERLAPPED | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr);
        if (pipe != INVALID_HANDLE_VALUE) break;
        const DWORD err = GetLastError();
        const DWORD spent = GetTickCount() - start;
        // A server that runs takes every client in time: its instances are all taken by other clients
        // (busy), or it is between two of them (not found while its name is held).
        if (spent >= kOpenWaitMs || (err != ERROR_PIPE_BUSY && !(err == ERROR_FILE_NOT_FOUND && ServerRuns(peer)))) {
            SetLastError(err);
            break;
        }
        if (err == ERROR_PIPE_BUSY) {
            DWORD left = kOpenWaitMs - spent;
            // Another client may take the instance that came free first: then the next one.
            if (!WaitNamedPipeW(name.c_str(), left < kPipeBusyWaitMs ? left : kPipeBusyWaitMs)) Sleep(1);
        } else {
            Sleep(5);
        }
    }
    if (pipe == INVALID_HANDLE_VALUE) {
        *hr = JV_E_OPCALL_DISCONNECTED;
        JvOPPeerCheck::Log(L"client %lu cannot be reached (error %lu)", (unsigned long)peer,
                           (unsigned long)GetLastError());
        return nullptr;
    }
    DWORD pid = 0;
    if (!CheckServer(peer, pipe, &pid)) {
        CloseHandle(pipe);
        *hr = E_ACCESSDENIED;
        return nullptr;
    }
    auto conn = std::make_shared<CJvOPConnection>(pipe, false, m_clientId);
    if (!conn->Handshake(peer)) {
        *hr = JV_E_OPCALL_DISCONNECTED;
        return nullptr;
    }
    conn->StartReader();
    m_conns[peer] = conn;
    return conn;
}

std::shared_ptr<CJvOPConnection> CJvOPCallHub::Connection(DWORD peer, HRESULT* hr)
{
    *hr = S_OK;
    if (!OnServiceThread()) {
        *hr = RPC_E_WRONG_THREAD;
        return nullptr;
    }
    Drain();  // a connection that ended is seen before it is reused
    auto it = m_conns.find(peer);
    if (it != m_conns.end() && !it->second->IsClosed()) return it->second;
    return Open(peer, hr);
}

bool CJvOPCallHub::IsConnected(DWORD peer)
{
    if (!OnServiceThread()) return false;
    Drain();
    auto it = m_conns.find(peer);
    return it != m_conns.end() && !it->second->IsClosed();
}

HRESULT CJvOPCallHub::WaitFor(const std::shared_ptr<CJvOPConnection>& conn, DWORD seq, LPCWSTR what,
                              std::vector<BYTE>* reply)
{
    Waiter me{conn.get(), seq, false, {}};
    m_waiters.push_back(&me);
    struct Unlist {
        std::vector<Waiter*>& waiters;
        Waiter* me;
        ~Unlist()
        {
            for (size_t i = waiters.size(); i-- > 0;)
                if (waiters[i] == me) waiters.erase(waiters.begin() + i);
        }
    } unlist{m_waiters, &me};
    // A quit taken from the queue while waiting belongs to the thread's own loop.
    struct Requit {
        bool quit = false;
        WPARAM code = 0;
        ~Requit()
        {
            if (quit) PostQuitMessage(int(code));
        }
    } requit;
    // Only time spent waiting counts, not time this thread spent serving calls or messages meanwhile;
    // anything heard from the peer starts the count again.
    DWORD heard = conn->Heard();
    DWORD idle = 0, pinged = 0;  // pinged: idle when the last keep-alive went
    for (;;) {
        Drain();
        if (me.arrived) {
            reply->swap(me.body);
            return S_OK;
        }
        if (conn->IsClosed()) {
            Drain();
            if (!me.arrived) return JV_E_OPCALL_DISCONNECTED;
            continue;
        }
        if (conn->Heard() != heard) {
            heard = conn->Heard();
            idle = pinged = 0;
        }
        if (idle >= kSilenceLimitMs) {
            JvOPPeerCheck::Log(L"client %lu said nothing while \"%ls\" waited (%lu ms, keep-alives unanswered)",
                               (unsigned long)conn->PeerId(), what, (unsigned long)idle);
            conn->Close(L"its channel stopped answering");
            return JV_E_OPCALL_TIMEOUT;
        }
        if (idle - pinged >= kKeepAliveMs) {
            if (!conn->SendKeepAlive()) continue;  // closed: seen above
            pinged = idle;
        }
        DWORD wait = kKeepAliveMs - (idle - pinged);
        if (wait > kSilenceLimitMs - idle) wait = kSilenceLimitMs - idle;
        const DWORD before = GetTickCount();
        // The thread's messages are dispatched meanwhile, as a modal loop does: the other peers' posted
        // work, paints and timers go on while this peer is busy.
        DWORD woke = MsgWaitForMultipleObjectsEx(1, &m_inboxEvent, wait, requit.quit ? QS_SENDMESSAGE : QS_ALLINPUT,
                                                 MWMO_INPUTAVAILABLE);
        idle += GetTickCount() - before;
        if (woke != WAIT_OBJECT_0 + 1) continue;
        if (requit.quit) {
            MSG msg;
            PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        } else {
            PumpWhileWaiting(me, *conn, &requit.quit, &requit.code);
        }
    }
}

void CJvOPCallHub::PumpWhileWaiting(const Waiter& me, const CJvOPConnection& conn, bool* quit, WPARAM* quitCode)
{
    MSG msg;
    while (!me.arrived && !conn.IsClosed() && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            *quit = true;
            *quitCode = msg.wParam;
            return;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

HRESULT CJvOPCallHub::Call(DWORD peer, DWORD target, LPCWSTR name, int count, VARIANT* args)
{
    if (!OnServiceThread()) return RPC_E_WRONG_THREAD;
    if (count < 0 || DWORD(count) > JV_OPCALL_MAX_ARGS || wcslen(name) > JvOPWire::kMaxNameChars) return E_INVALIDARG;
    Drain();
    auto found = m_conns.find(peer);
    if (found == m_conns.end() || found->second->IsClosed()) return JV_E_OPCALL_DISCONNECTED;
    std::shared_ptr<CJvOPConnection> conn = found->second;

    DWORD seq = m_nextSeq++;
    CJvOPWireWriter w(JvOPWire::kCall);
    w.U32(seq);
    w.U32(target);
    w.Text(name);
    w.U32(DWORD(count));
    for (int i = 0; i < count; ++i) {
        if (!w.Argument(args[i])) {
            JvOPPeerCheck::Log(L"argument %d of \"%ls\" has type %u, which cannot travel", i + 1, name,
                               unsigned(args[i].vt));
            return E_INVALIDARG;
        }
    }
    std::vector<BYTE> frame;
    if (!w.Finish(&frame)) return E_INVALIDARG;
    if (!conn->Send(std::move(frame))) {
        conn->Close(L"the call could not be sent");
        return JV_E_OPCALL_DISCONNECTED;
    }
    std::vector<BYTE> reply;
    HRESULT waited = WaitFor(conn, seq, name, &reply);
    if (FAILED(waited)) return waited;

    CJvOPWireReader r(reply.data(), reply.size());
    DWORD kind = 0, seqBack = 0, hr = 0, backs = 0;
    if (!r.U32(&kind) || kind != JvOPWire::kReply || !r.U32(&seqBack) || !r.U32(&hr) || !r.U32(&backs) ||
        backs > DWORD(count)) {
        conn->Close(L"a malformed answer");
        return E_FAIL;
    }
    HRESULT result = HRESULT(hr);
    for (DWORD i = 0; i < backs; ++i) {
        DWORD index = 0;
        WORD vt = 0;
        if (!r.U32(&index) || !r.U16(&vt) || index >= DWORD(count) || !(args[index].vt & VT_BYREF) ||
            !JvOPWire::IsCarriedRefType(vt)) {
            conn->Close(L"a malformed answer");
            return E_FAIL;
        }
        if (!WriteBack(args[index], vt, r)) {
            if (r.Failed()) {
                conn->Close(L"a malformed answer");
                return E_FAIL;
            }
            JvOPPeerCheck::Log(L"argument %lu of \"%ls\" came back as type %u, which does not fit type %u",
                               (unsigned long)(index + 1), name, unsigned(vt), unsigned(args[index].vt));
            result = DISP_E_TYPEMISMATCH;
        }
    }
    return result;
}

void CJvOPCallHub::SendRelease(DWORD peer, DWORD target)
{
    if (m_threadId != GetCurrentThreadId()) return;
    auto it = m_conns.find(peer);
    if (it == m_conns.end() || it->second->IsClosed()) return;
    CJvOPWireWriter w(JvOPWire::kRelease);
    w.U32(target);
    std::vector<BYTE> frame;
    if (w.Finish(&frame)) it->second->Send(std::move(frame));
}

BOOL CJvOPCallHub::AddFactory(IJvOPObjectFactory* factory)
{
    if (!factory || !OnServiceThread()) return FALSE;
    m_factories.push_back(factory);
    return TRUE;
}

BOOL CJvOPCallHub::Register(IJvOPCallObject* object)
{
    if (!object || !OnServiceThread()) return FALSE;
    DWORD peer = 0;
    atl::CComPtr<IOPCallChannel> channel;
    if (SUCCEEDED(object->GetChannel(&channel)) && channel) {
        atl::CComQIPtr<IJvOPChannelBinding> binding(channel);
        if (binding) peer = binding->BoundPeer();
    }
    m_objects[IdOf(object)] = Entry{object, peer};
    return TRUE;
}

BOOL CJvOPCallHub::CreateRemote(DWORD peer, LPCWSTR clsidText, IJvOPCallObject* proxy)
{
    GUID clsid;
    if (!proxy || !clsidText || FAILED(Util::Com::GuidFromString(clsidText, &clsid))) return FALSE;
    atl::CComPtr<IOPCallChannel> channel;
    if (FAILED(proxy->GetChannel(&channel)) || !channel) return FALSE;
    HRESULT hr = S_OK;
    std::shared_ptr<CJvOPConnection> conn = Connection(peer, &hr);
    if (!conn) return FALSE;
    DWORD seq = m_nextSeq++;
    CJvOPWireWriter w(JvOPWire::kCreate);
    w.U32(seq);
    w.Bytes(&clsid, sizeof(clsid));
    std::vector<BYTE> frame;
    if (!w.Finish(&frame) || !conn->Send(std::move(frame))) return FALSE;
    std::vector<BYTE> reply;
    if (FAILED(WaitFor(conn, seq, L"a creation", &reply))) return FALSE;
    CJvOPWireReader r(reply.data(), reply.size());
    DWORD kind = 0, seqBack = 0, result = 0, id = 0;
    if (!r.U32(&kind) || kind != JvOPWire::kCreated || !r.U32(&seqBack) || !r.U32(&result) || !r.U32(&id)) {
        conn->Close(L"a malformed answer");
        return FALSE;
    }
    if (FAILED(HRESULT(result)) || id == 0) return FALSE;
    if (FAILED(channel->Connect(m_clientId, peer)) || FAILED(channel->SetRemoteObject(id))) {
        SendRelease(peer, id);
        return FALSE;
    }
    return TRUE;
}

void CJvOPCallHub::ExpectPeer(DWORD peer, LPCWSTR imagePath, DWORD pid)
{
    if ((!imagePath || !*imagePath) && !pid) {
        m_expected.erase(peer);
        return;
    }
    m_expected[peer] = Expected{imagePath ? imagePath : L"", pid};
}
