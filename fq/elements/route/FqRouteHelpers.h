// Interface queries of the message route's two sources.
#pragma once

#include <windows.h>

#include "atl/ComPtr.h"

namespace FqRoute {

// The object's interface, or null.
template <class Q>
atl::CComPtr<Q> QueryAs(IUnknown *object, REFIID iid)
{
    atl::CComPtr<Q> out;
    if (object && FAILED(object->QueryInterface(iid, reinterpret_cast<void **>(&out))))
        out.Detach(); // a failed query hands nothing over, whatever it wrote
    return out;
}

} // namespace FqRoute
