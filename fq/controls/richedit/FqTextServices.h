// The system's windowless rich edit text services, bound on first use. The library is loaded once per
// process and kept; the interface id of the services is the one the library itself exports when it
// exports one, so a library with another id is refused instead of being called through a wrong table.
#pragma once

#include <windows.h>
#include <richedit.h>
#include <textserv.h>

#include "atl/ComPtr.h"

namespace FqTextServices {

// The documented interface ids, checked against the library's exports.
extern const IID kIidTextServices; // {8D33F740-CF58-11CE-A89D-00AA006CADC5}
extern const IID kIidTextHost;     // {13E670F4-1A5A-11CF-ABEB-00AA00B65EA1}

// Creates text services for a host (no outer object). E_FAIL when the library, its entry point or a
// matching interface id is missing, or when the services refuse the host.
HRESULT Create(ITextHost *host, atl::CComPtr<ITextServices> &services);

// Whether the library could be bound (loads it on the first call).
bool Available();

} // namespace FqTextServices
