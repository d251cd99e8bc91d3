// The object registry (creation key -> creator) and the two service registries (process-wide and
// core-bound), with the cached service instances. Everything here is filled by static initialisers
// before DllMain runs (FqRegistrar) and emptied by the stop step once the platform has stopped.
//
// No lock: registration runs on the loading thread; creation and look-up on the window thread.
#pragma once

#include <windows.h>

#include <set>

#include "fq/FqObjectApi.h"

// Creates one instance of its class and stores the interface named by its registration key, holding one
// reference, in *out; S_OK. E_FAIL and *out untouched when the instance cannot be made.
typedef HRESULT (*FqObjectCreator)(void **out);

// The order of memcmp over the GUID's bytes, compared four bytes at a time without a call.
struct FqGuidLess {
    bool operator()(const GUID &a, const GUID &b) const
    {
        const unsigned char *x = reinterpret_cast<const unsigned char *>(&a);
        const unsigned char *y = reinterpret_cast<const unsigned char *>(&b);
        for (int i = 0; i < 16; i += 4) {
            unsigned int u, v;
            memcpy(&u, x + i, 4);
            memcpy(&v, y + i, 4);
            if (u != v)
                return __builtin_bswap32(u) < __builtin_bswap32(v);
        }
        return false;
    }
};

// GUIDs registered as core-bound services; never emptied.
std::set<GUID, FqGuidLess> &GetCoreServiceGuids();

namespace Util {
namespace Fq {

// A key registered again keeps the later creator. Each returns 0.
int RegisterObjectCreator(REFGUID key, FqObjectCreator creator);
int RegisterService(REFGUID service, FqObjectCreator creator);
int RegisterCoreService(REFGUID service, FqObjectCreator creator);

// Creates from the object registry alone; the object comes back as the key's interface whatever iid
// says. The platform core centre's create-object factory.
HRESULT CreateRegisteredObject(REFGUID key, REFIID iid, void **out);

// An existing service instance with one more reference; 0x80070490 when none exists yet.
HRESULT FindServiceInstance(REFGUID service, LPCWSTR coreName, void **out);

// The two halves of the stop step; each acts once, and only after the platform has stopped.
void ClearObjectCreators();
void ClearServices();
void ReleaseCoreServices();

// The service getters' common part: passes the platform core's name for core-bound services.
BOOL GetServiceForGetter(REFGUID service, void **out);
// The same rule over the instances that exist already: nothing is made.
BOOL FindServiceForGetter(REFGUID service, void **out);

// The two for the service whose GUID is T's interface id: out holds it when TRUE, is empty otherwise.
template <class T>
BOOL LookUpServiceAs(BOOL (*lookUp)(REFGUID, void **), atl::CComPtr<T> &out)
{
    T *found = nullptr;
    BOOL ok = lookUp(__uuidof(T), reinterpret_cast<void **>(&found));
    out.Attach(ok ? found : nullptr);
    return ok;
}
template <class T>
BOOL GetServiceForGetter(atl::CComPtr<T> &out) { return LookUpServiceAs(&GetServiceForGetter, out); }
template <class T>
BOOL FindServiceForGetter(atl::CComPtr<T> &out) { return LookUpServiceAs(&FindServiceForGetter, out); }

} // namespace Fq
} // namespace Util
