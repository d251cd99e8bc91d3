// The out-of-process call service: named calls between two processes of one session.
//
// A call is a method name, an argument count and an array of VARIANTs, delivered synchronously to one
// registered object of the peer process; the handler's HRESULT comes back, and what it wrote through
// by-reference arguments (the type included) is in the caller's array when Call returns. While a
// thread waits in a call, calls from peers are served on it (nested calls both ways). Everything runs
// on the thread that started the service (the first UtilOPCall call or channel made in the process);
// the transport's own threads only read (and answer keep-alives). While a call waits, its thread's
// messages are dispatched as in a modal loop (posted work, paints and timers go on; a quit message is
// posted again once the call is over).
//
// Transport: one duplex named pipe per pair of processes, opened by the client to the server's pipe
// "\\.\pipe\JvOPCall.<session id>.<server client id>". Every message is a frame: a 32-bit length
// followed by that many bytes, at most JV_OPCALL_MAX_FRAME; a longer length closes the connection.
// Inside a frame every field is read through a bounded reader, so a short or malformed frame is
// refused rather than read past its end. Length-prefixed frames over a byte pipe need no delimiters
// that a string could contain, and the bound caps what a peer can make this process allocate.
//
// The peer is checked: the server accepts a client only from its own session whose claimed client id
// is the id of the connecting process (JV_OPCALL_CLIENT_ID_BASE + process id); the client accepts a
// server only from its own session, not a process claiming a pipe it never created, and, when an
// expected program file or process was named (UtilOPCall::ExpectPeer), only that one. Object ids that
// come from the peer are looked up in the table of registered objects, never used as addresses; an
// object bound to one peer answers no other.
//
// Answers are bound to the call: an answer is taken only from the connection the call went out on and
// only while that call waits for its number. Any other answer is dropped (logged once per peer) and a
// peer that sends more than 16 of them is cut off. A call waits for its answer however long the peer's
// handler takes (a message box, a long loop); it fails when the connection ends (the peer process went,
// its pipe broke: logged by the reader when it happens), and with JV_E_OPCALL_TIMEOUT, closing the
// connection, only when the peer's channel is dead: a waiting call sends a keep-alive after 2 s without
// a word, which the peer's reader thread answers whatever its busy thread does, and gives up after 10 s
// of the wait without any frame (time the waiting thread spends serving calls and messages does not
// count). Writes never wait for the peer: what it has not read waits in its connection's queue, and
// a peer with more than 8 MiB waiting, or a write that made no progress for 5 s, is cut off.
//
// Reads are bounded the same way: a frame's memory grows with the bytes that arrived, never by the
// length it declares; a frame that has begun must bring 64 KiB (or its end) every 5 s, or the peer is
// cut off (an idle connection between frames is never cut off); and a peer with more than 16 MiB
// received and not yet served is cut off. What peers send is served one frame of each in turn, in
// slices that leave the thread's other messages (its timers) their turn. A server keeps several
// instances of its pipe waiting, and a client keeps trying a running server whose instances are all
// taken for up to 10 s; a client's new connection takes the place of its old one.
//
// Carried types: VT_EMPTY, VT_NULL, VT_I1, VT_UI1, VT_I2, VT_UI2, VT_I4, VT_UI4, VT_INT, VT_UINT,
// VT_BOOL, VT_ERROR, VT_R4, VT_R8, VT_I8, VT_UI8, VT_BSTR by value; by reference any of the scalar
// ones and VT_VARIANT (holding a by-value type). Interfaces, arrays and other types are refused
// (E_INVALIDARG before anything is sent). A by-reference argument may come back with another type
// only when its value fits where the caller's pointer points (a by-reference VARIANT stays one);
// otherwise it is left as it was and the call answers DISP_E_TYPEMISMATCH.
#pragma once

#include <windows.h>
#include <unknwn.h>
#include <oaidl.h>

#include "jv/JvApi.h"

// The client id of the host process (Velkin).
#define JV_OPCALL_HOST_CLIENT_ID 1000u
// A process that never called UtilOPCall::Init is client JV_OPCALL_CLIENT_ID_BASE + its process id.
#define JV_OPCALL_CLIENT_ID_BASE 0x10000u
// The longest frame either side sends or takes, and the longest string in one.
#define JV_OPCALL_MAX_FRAME (4u * 1024u * 1024u)
#define JV_OPCALL_MAX_ARGS 64u

// The channel failure of a call whose peer cannot be reached (not connected, gone, refused).
#define JV_E_OPCALL_DISCONNECTED HRESULT_FROM_WIN32(ERROR_PIPE_NOT_CONNECTED)
// The failure of a call whose peer's channel said nothing, keep-alives unanswered, for 10 s while it
// waited; the connection is closed.
#define JV_E_OPCALL_TIMEOUT HRESULT_FROM_WIN32(ERROR_TIMEOUT)

struct IOPCallChannel;

// An object that takes part in named calls.
struct IJvOPCallObject : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE OnCreate() = 0;
    virtual HRESULT STDMETHODCALLTYPE OnCall(LPCWSTR name, int count, VARIANT* args) = 0;
    // The object's channel with a reference; E_FAIL when it has none, E_POINTER without an out pointer.
    virtual HRESULT STDMETHODCALLTYPE GetChannel(IOPCallChannel** ppChannel) = 0;
};
// {800E2AB3-6F48-4169-918A-EF76201967C1}
__CRT_UUID_DECL(IJvOPCallObject, 0x800E2AB3, 0x6F48, 0x4169, 0x91, 0x8A, 0xEF, 0x76, 0x20, 0x19, 0x67, 0xC1)
#define IID_IJvOPCallObject __uuidof(IJvOPCallObject)

// The channel of one object. A proxy's channel (Attach with proxy nonzero) sends calls to the remote
// object it was bound to (Connect, SetRemoteObject) and, when its last reference goes, "Release" with
// no arguments. A served object's channel answers the peer it is bound to.
struct IOPCallChannel : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SetRemoteObject(DWORD objectId) = 0;
    // own must be this process's client id; finds the connection to peer or opens it (only a server,
    // a process that called Init, can be opened).
    virtual HRESULT STDMETHODCALLTYPE Connect(DWORD ownClientId, DWORD peerClientId) = 0;
    // The bound peer; on a served channel without one, the client id of the caller being served.
    virtual HRESULT STDMETHODCALLTYPE GetPeerClientId(DWORD reserved, DWORD* pPeerClientId) = 0;
    virtual HRESULT STDMETHODCALLTYPE Call(LPCWSTR name, int count, VARIANT* args, DWORD flags) = 0;
    // The owner is borrowed: it holds the channel, not the other way round.
    virtual HRESULT STDMETHODCALLTYPE Attach(IJvOPCallObject* owner, BOOL proxy) = 0;
    // Drops the binding: no "Release" is sent afterwards and calls answer E_FAIL.
    virtual HRESULT STDMETHODCALLTYPE Disconnect() = 0;
};
// {BBFE98BF-B108-4AC6-B9EA-FD2A1B968931}
__CRT_UUID_DECL(IOPCallChannel, 0xBBFE98BF, 0xB108, 0x4AC6, 0xB9, 0xEA, 0xFD, 0x2A, 0x1B, 0x96, 0x89, 0x31)
#define IID_IOPCallChannel __uuidof(IOPCallChannel)
// The channel class, created through the platform core (IJvCore::CreateObject).
static const CLSID CLSID_JvOPCallChannel = {0xBBFE98BF, 0xB108, 0x4AC6, {0xB9, 0xEA, 0xFD, 0x2A, 0x1B, 0x96, 0x89, 0x31}};

// Makes the objects a peer asks for by class id (UtilOPCall::JvCreateObject).
struct IJvOPObjectFactory : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE CreateObject(GUID clsid, IJvOPCallObject** ppObject) = 0;
};
// {6B0C7F41-2A9E-4C51-9D35-0E8A3F6C21B7}
__CRT_UUID_DECL(IJvOPObjectFactory, 0x6B0C7F41, 0x2A9E, 0x4C51, 0x9D, 0x35, 0x0E, 0x8A, 0x3F, 0x6C, 0x21, 0xB7)
#define IID_IJvOPObjectFactory __uuidof(IJvOPObjectFactory)

namespace UtilOPCall {

// Makes this process the server of that client id: its pipe is created (the first instance, so a
// name another process holds fails). Nonzero on success; 0 when the pipe cannot be made (logged) or
// the process already has another id.
JV_API BOOL Init(DWORD clientId);
JV_API DWORD GetClientId();
// Later JvCreateObject calls from peers reach the factory (a reference is kept).
JV_API BOOL AddObjectFactory(IJvOPObjectFactory* factory);
// Asks the peer to make an object of that class (text with or without braces) and binds the proxy's
// channel to it. Nonzero on success.
JV_API BOOL JvCreateObject(DWORD peerClientId, LPCWSTR clsidText, IJvOPCallObject* proxy);
// Makes the object callable by its id (the address of its IJvOPCallObject) until "Release" reaches it
// or its peer goes; a reference is kept meanwhile. The object answers only the peer its channel is
// bound to, when bound.
JV_API BOOL JvRegisterObjcet(IJvOPCallObject* object);
// The id the object is known by.
JV_API DWORD ObjectId(IJvOPCallObject* object);
// A new channel (also made by the platform core's CreateObject with CLSID_JvOPCallChannel).
JV_API HRESULT CreateChannel(IOPCallChannel** ppChannel);
// Names the only server this process may talk to as that client id: the full path of its program file
// (compared without regard to case; null: any) and its process id (0: any). A null path with process
// id 0 forgets what was named.
JV_API BOOL ExpectPeer(DWORD peerClientId, LPCWSTR imagePath, DWORD processId);
// Nonzero while a connection to that peer is open.
JV_API BOOL IsConnected(DWORD peerClientId);

} // namespace UtilOPCall
