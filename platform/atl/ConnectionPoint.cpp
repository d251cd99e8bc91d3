/*
 * Connects an event sink to a COM object and disconnects it again, looking up the connection point
 * for the interface id anew each time. The cookie from AtlAdvise is what AtlUnadvise needs later.
 */
#include "atl/ConnectionPoint.h"
#include "atl/ComPtr.h"

#include <ocidl.h>

namespace atl {

namespace {

HRESULT FindConnectionPoint(IUnknown* container, REFIID iid, IConnectionPoint** point)
{
    *point = nullptr;
    if (!container)
        return E_INVALIDARG;
    CComPtr<IConnectionPointContainer> points;
    HRESULT hr = points.QueryFrom(container);
    if (FAILED(hr))
        return hr;
    return points->FindConnectionPoint(iid, point);
}

}  // namespace

HRESULT AtlAdvise(IUnknown* container, IUnknown* sink, REFIID iid, DWORD* cookie)
{
    // The cookie is zeroed before anything can fail and again if Advise fails, so a failed call
    // leaves 0 in it.
    if (!cookie)
        return E_POINTER;
    *cookie = 0;
    if (!sink)
        return E_INVALIDARG;
    CComPtr<IConnectionPoint> point;
    HRESULT hr = FindConnectionPoint(container, iid, &point);
    if (FAILED(hr))
        return hr;
    hr = point->Advise(sink, cookie);
    if (FAILED(hr))
        *cookie = 0;
    return hr;
}

HRESULT AtlUnadvise(IUnknown* container, REFIID iid, DWORD cookie)
{
    CComPtr<IConnectionPoint> point;
    HRESULT hr = FindConnectionPoint(container, iid, &point);
    if (FAILED(hr))
        return hr;
    return point->Unadvise(cookie);
}

}  // namespace atl
