// What travels on the call channel: frame kinds and the types an argument may have.
#pragma once

#include <windows.h>
#include <oaidl.h>

namespace JvOPWire {

enum FrameKind : DWORD {
    kHello = 0x4F4C4548,     // client -> server: version, claimed client id
    kHelloAck = 0x4B434148,  // server -> client: version, server client id
    kCall = 1,               // seq, target id, name, count, arguments
    kReply = 2,              // seq, HRESULT, count of write-backs, then (index, by-ref type, value) each
    kCreate = 3,             // seq, class id (16 bytes)
    kCreated = 4,            // seq, HRESULT, object id
    kRelease = 5,            // target id; no answer
    // Keep-alive of a waiting caller, answered by the peer's reader thread (not its busy service
    // thread) and never handed to the call service.
    kPing = 6,               // token
    kPong = 7,               // the ping's token
};

const DWORD kVersion = 1;
const size_t kMaxNameChars = 256;

// Bytes of a scalar type's value; 0 for a type that is not a carried scalar.
size_t ScalarSize(VARTYPE vt);
// A by-value type the channel carries (the scalars, VT_EMPTY, VT_NULL, VT_BSTR).
bool IsCarriedValueType(VARTYPE vt);
// A by-reference type the channel carries: VT_BYREF with a scalar or VT_VARIANT.
bool IsCarriedRefType(VARTYPE vt);

} // namespace JvOPWire
