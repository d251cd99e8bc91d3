// Connects a sink to (or disconnects it from) a connection point of an object.
#pragma once
#include <windows.h>
#include <ole2.h>

namespace atl {

// container answers IConnectionPointContainer; iid is the outgoing interface; *cookie receives the
// connection's cookie (0 on failure).
HRESULT AtlAdvise(IUnknown* container, IUnknown* sink, REFIID iid, DWORD* cookie);
HRESULT AtlUnadvise(IUnknown* container, REFIID iid, DWORD cookie);

}  // namespace atl
