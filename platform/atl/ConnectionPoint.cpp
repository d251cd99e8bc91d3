#include "atl/ConnectionPoint.h"

#include <ocidl.h>

namespace atl {

namespace {

HRESULT FindConnectionPoint(IUnknown* container, REFIID iid, IConnectionPoint** point)
{
    *point = nullptr;
    if (!container)
        return E_INVALIDARG;
    IConnectionPointContainer* points = nullptr;
    HRESULT hr = container->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&points));
    if (FAILED(hr))
        return hr;
    hr = points->FindConnectionPoint(iid, point);
    points->Release();
    return hr;
}

}  // namespace

HRESULT AtlAdvise(IUnknown* container, IUnknown* sink, REFIID iid, DWORD* cookie)
{
    if (!cookie)
        return E_POINTER;
    *cookie = 0;
    if (!sink)
        return E_INVALIDARG;
    IConnectionPoint* point = nullptr;
    HRESULT hr = FindConnectionPoint(container, iid, &point);
    if (FAILED(hr))
        return hr;
    hr = point->Advise(sink, cookie);
    if (FAILED(hr))
        *cookie = 0;
    point->Release();
    return hr;
}

HRESULT AtlUnadvise(IUnknown* container, REFIID iid, DWORD cookie)
{
    IConnectionPoint* point = nullptr;
    HRESULT hr = FindConnectionPoint(container, iid, &point);
    if (FAILED(hr))
        return hr;
    hr = point->Unadvise(cookie);
    point->Release();
    return hr;
}

}  // namespace atl
