// Creating framework objects by creation key and reaching framework services by GUID.
//
// A creation key is the IID of a class's primary interface (IFqButton for the button). Services are
// singletons: process-wide ones exist once per process, core-bound ones once per platform core name.
// Once the platform core centre has stopped, every creation and look-up answers E_FAIL.
#pragma once

#include <windows.h>

#include "atl/ComPtr.h"
#include "fq/FqApi.h"
#include "FqRuntime.h"

namespace Util {
namespace Fq {

// Fallback factory of the host: (key, interface id, out) -> nonzero when it created the object.
typedef BOOL (*FqCustomObjectFactory)(REFGUID key, REFIID iid, void **out);

// The registry first (the object comes back as the key's interface), then the custom factory, which
// alone sees iid. E_FAIL when neither made the object.
FQ_API HRESULT CreateObject(REFGUID key, REFIID iid, void **out);
// The same, asking for T: out holds the object on success and is empty on failure.
template <class T>
HRESULT CreateObject(REFGUID key, atl::CComPtr<T> &out)
{
    T *made = nullptr;
    HRESULT hr = CreateObject(key, __uuidof(T), reinterpret_cast<void **>(&made));
    out.Attach(SUCCEEDED(hr) ? made : nullptr);
    return hr;
}

// Replaces the fallback factory; null empties the slot.
FQ_API void SetCustomObjectFactory(FqCustomObjectFactory factory);

// The service, created on its first request and cached. coreName matters for core-bound services only
// (null and "" name the same core). 0x80070490 for a GUID no registry knows.
FQ_API HRESULT GetService(REFGUID service, LPCWSTR coreName, void **out);
// The service whose GUID is T's interface id: out holds it on success and is empty on failure.
template <class T>
HRESULT GetService(LPCWSTR coreName, atl::CComPtr<T> &out)
{
    T *found = nullptr;
    HRESULT hr = GetService(__uuidof(T), coreName, reinterpret_cast<void **>(&found));
    out.Attach(SUCCEEDED(hr) ? found : nullptr);
    return hr;
}

// Makes a service of another module (the type-definition service, say) reachable through GetService
// for every core name: GetService asks provider for the service GUID's interface. Only for a GUID that
// no registry of the module knows (E_INVALIDARG otherwise); a later call replaces the provider, null
// withdraws it. S_OK; E_FAIL once the platform has stopped. The stop step releases providers too.
FQ_API HRESULT ProvideService(REFGUID service, IUnknown *provider);

// The stop step: once the platform core centre has stopped, empties the registries and releases every
// cached service, once. Before the stop it changes nothing.
FQ_API void SetStopCreateCompoent();

// Name of the platform core the process runs on; *out untouched when there is none. Returns 0.
FQ_API HRESULT GetPlatformCoreName(BSTR *out);

// Service getters: TRUE when the look-up succeeded.
FQ_API BOOL GetEnvironmentMgr(IFqEnvironmentMgr **out);

// One of the platform core's services by GUID (*out gets a reference). FALSE when there is no platform
// core or the core's look-up fails.
FQ_API BOOL GetPlatformCoreService(REFGUID service, IUnknown **out);

} // namespace Fq
} // namespace Util
