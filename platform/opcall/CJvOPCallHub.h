// The call service of this process: its client id, its server pipe, the connections to peers, the
// table of registered objects, the object factories and the calls in flight.
//
// Everything but Post runs on the service's thread (the thread that first used the service). Reader
// threads Post what they read; the service's thread takes it from the inbox either in its message loop
// (a message to the service's window) or while it waits in a call, which is how nested calls are served.
// One message at a time is pending for the inbox, and each takes a slice of it: however much peers
// send, the thread's other messages (its timers) come in between.
#pragma once

#include <windows.h>

#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "CJvOPInbox.h"
#include "atl/ComPtr.h"
#include "mirrane/JvOPCall.h"

class CJvOPConnection;
class CJvOPWireReader;

class CJvOPCallHub {
public:
    static CJvOPCallHub& Instance();

    // Starts the service on the calling thread when it has not started; false on any other thread.
    bool OnServiceThread();

    BOOL Init(DWORD clientId);
    DWORD ClientId() const { return m_clientId; }
    BOOL AddFactory(IJvOPObjectFactory* factory);
    BOOL CreateRemote(DWORD peer, LPCWSTR clsidText, IJvOPCallObject* proxy);
    BOOL Register(IJvOPCallObject* object);
    void ExpectPeer(DWORD peer, LPCWSTR imagePath, DWORD pid);
    bool IsConnected(DWORD peer);

    // The connection to peer, opened when there is none and peer is a server. Null on failure (logged).
    std::shared_ptr<CJvOPConnection> Connection(DWORD peer, HRESULT* hr);
    // A call to the object id of peer; waits, serving what peers send meanwhile.
    HRESULT Call(DWORD peer, DWORD target, LPCWSTR name, int count, VARIANT* args);
    // The one-way "Release" of a proxy's last reference.
    void SendRelease(DWORD peer, DWORD target);
    // The client id of the call being served now (0 when none).
    DWORD ServingPeer() const { return m_serving.empty() ? 0 : m_serving.back(); }

    // From reader threads. false when the connection has more waiting than it may (nothing queued).
    bool Post(const std::shared_ptr<CJvOPConnection>& conn, CJvOPInbox::Kind kind, std::vector<BYTE> body);

private:
    typedef CJvOPInbox::Item Incoming;
    struct Entry {
        atl::CComPtr<IJvOPCallObject> object;
        DWORD peer;  // 0: any peer
    };
    struct Expected {
        std::wstring image;
        DWORD pid;
    };
    // A call of this thread waiting for its answer: only that connection's answer to that number is
    // taken for it, and only while it waits.
    struct Waiter {
        const CJvOPConnection* conn;
        DWORD seq;
        bool arrived;
        std::vector<BYTE> body;
    };

    CJvOPCallHub();
    static LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    static DWORD WINAPI ListenThread(void* self);
    // Keeps several instances of the pipe waiting for clients, so that clients that come together are
    // taken together.
    void Listen(HANDLE first);
    // Hands a connected instance to a new connection.
    void Accept(HANDLE pipe);
    HANDLE MakePipeInstance(bool first);
    std::wstring PipeName(DWORD clientId) const;
    // The per-session mutex a server holds for its id.
    static std::wstring NameMutex(DWORD clientId);
    static bool ServerRuns(DWORD clientId);
    std::shared_ptr<CJvOPConnection> Open(DWORD peer, HRESULT* hr);
    bool CheckServer(DWORD peer, HANDLE pipe, DWORD* pid);

    // Takes what is in the inbox and handles it (reentrant), for one slice of time at most; what is
    // left keeps the inbox's event set.
    void Drain();
    // The inbox's message: a slice, and another message when something is left.
    void OnPending();
    void Handle(Incoming& item);
    void ServeCall(const std::shared_ptr<CJvOPConnection>& conn, CJvOPWireReader& r);
    void ServeCreate(const std::shared_ptr<CJvOPConnection>& conn, CJvOPWireReader& r);
    void ServeRelease(const std::shared_ptr<CJvOPConnection>& conn, CJvOPWireReader& r);
    void ReleaseObject(DWORD id);
    void Dropped(const std::shared_ptr<CJvOPConnection>& conn);
    // The registered object of that id that answers this peer; null (logged) otherwise.
    IJvOPCallObject* Lookup(DWORD id, DWORD peer);  // borrowed from the table
    // An answer that nobody waits for is dropped and counted against its sender.
    void Unasked(const std::shared_ptr<CJvOPConnection>& conn, DWORD seq);
    // Waits for the answer of conn to seq, however long the peer's handler takes, dispatching this
    // thread's messages meanwhile. It fails when the connection ends, or (closing it) when the peer's
    // channel has said nothing, keep-alives included, for kSilenceLimitMs of the wait.
    HRESULT WaitFor(const std::shared_ptr<CJvOPConnection>& conn, DWORD seq, LPCWSTR what, std::vector<BYTE>* reply);
    // Dispatches what waits in this thread's queue until the answer is in or the connection ended; a
    // quit message is kept in *quit for the thread's own loop.
    void PumpWhileWaiting(const Waiter& me, const CJvOPConnection& conn, bool* quit, WPARAM* quitCode);

    DWORD m_threadId = 0;
    HWND m_hwnd = nullptr;
    DWORD m_clientId;
    bool m_initialised = false;
    HANDLE m_nameMutex = nullptr;
    DWORD m_session;

    HANDLE m_inboxEvent;
    CJvOPInbox m_inbox;

    std::map<DWORD, std::shared_ptr<CJvOPConnection>> m_conns;
    std::map<DWORD, Entry> m_objects;
    std::vector<atl::CComPtr<IJvOPObjectFactory>> m_factories;
    std::map<DWORD, Expected> m_expected;
    std::vector<Waiter*> m_waiters;  // innermost last
    std::set<DWORD> m_warnedPeers;   // peers whose unasked answers were logged
    std::vector<DWORD> m_serving;
    DWORD m_nextSeq = 1;
};
