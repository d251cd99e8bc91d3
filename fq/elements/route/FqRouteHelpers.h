// Interface queries and key records shared by the message route and the input rules.
#pragma once

#include <windows.h>

#include "atl/ComPtr.h"
#include "fq/FqFrameMsg.h"

namespace FqRoute {

// The object's interface, or null.
template <class Q>
atl::CComPtr<Q> QueryAs(IUnknown *object, REFIID iid)
{
    atl::CComPtr<Q> out;
    out.QueryFrom(object, iid);
    return out;
}

// A key record of the 203-206 family.
inline tagKeyArg KeyArg(DWORD id, UINT virtualKey, BOOL down, UINT repeat, UINT keyFlags)
{
    tagKeyArg arg;
    FqInitFrameMsg(&arg, id);
    arg.dwVirtualKey = virtualKey;
    arg.dwDown = down ? 1 : 0;
    arg.nRepeat = static_cast<int>(repeat);
    arg.dwFlags = keyFlags;
    return arg;
}

} // namespace FqRoute
