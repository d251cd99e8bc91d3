/*
 * Maps GUIDs to creator functions and keeps one instance per process-wide service, and one per
 * core name for each core-bound service. GetService asks FindServiceInstance first and turns to a
 * creator only when that answers not found; the new instance is then stored for later calls.
 * CreateObject tries the object registry, then the custom factory, and stores nothing. Once the
 * platform has stopped, service look-ups fail and SetStopCreateCompoent empties the registries and
 * releases the instances.
 */
#include "FqRegistry.h"

#include <map>
#include <string.h>
#include <unordered_map>

#include "atl/ComPtr.h"

#include "jv/JvString.h"
#include "mirrane/JvCore.h"

#include "FqModeApi.h"

namespace {

// GetService goes on to a creator on this code alone; another failure, such as the E_FAIL of a
// stopped platform, goes straight back to the caller.
const HRESULT kNotFound = HRESULT_FROM_WIN32(ERROR_NOT_FOUND); // 0x80070490

typedef std::map<GUID, FqObjectCreator, FqGuidLess> CreatorMap;

// Every element of a markup tree asks the object registry for its class: a hash on the GUID's words.
struct GuidHash {
    size_t operator()(const GUID &g) const
    {
        unsigned int w[4];
        memcpy(w, &g, sizeof(w));
        // The odd factors make a word's position count: with a plain XOR, a GUID of four equal
        // words would hash to 0, and swapping two words would change nothing.
        return w[0] ^ (w[1] * 0x9E3779B1u) ^ (w[2] * 0x85EBCA6Bu) ^ (w[3] * 0xC2B2AE35u);
    }
};
struct GuidEqual {
    bool operator()(const GUID &a, const GUID &b) const { return memcmp(&a, &b, sizeof(GUID)) == 0; }
};
typedef std::unordered_map<GUID, FqObjectCreator, GuidHash, GuidEqual> ObjectCreatorMap;
typedef std::map<GUID, atl::CComPtr<IUnknown>, FqGuidLess> InstanceMap;

// Each map is built on its first use, so static initialisers of any source file can register into it
// whatever the link order.
ObjectCreatorMap &ObjectRegistry()
{
    static ObjectCreatorMap map;
    return map;
}

CreatorMap &ServiceRegistry()
{
    static CreatorMap map;
    return map;
}

CreatorMap &CoreServiceRegistry()
{
    static CreatorMap map;
    return map;
}

// The instance maps are never destroyed: services still held at exit are not released into a process
// that is shutting down; ClearServices releases them while the platform stops.
InstanceMap &ServiceInstances()
{
    static InstanceMap &map = *new InstanceMap;
    return map;
}

// The outer key is the core name, the inner one the service.
std::map<CJvBSTR, InstanceMap> &CoreServiceInstances()
{
    static std::map<CJvBSTR, InstanceMap> &map = *new std::map<CJvBSTR, InstanceMap>;
    return map;
}

// Services of other modules, made reachable by ProvideService; one reference each.
InstanceMap &ProvidedServices()
{
    static InstanceMap &map = *new InstanceMap;
    return map;
}

// Provided services are not counted here, so ProvideService can replace an earlier provider.
bool KnownToRegistries(REFGUID service)
{
    return ServiceRegistry().count(service) || CoreServiceRegistry().count(service);
}

Util::Fq::FqCustomObjectFactory &CustomFactory()
{
    static Util::Fq::FqCustomObjectFactory factory = nullptr;
    return factory;
}

bool g_objectsCleared = false;
bool g_servicesCleared = false;

bool PlatformStopped() { return Util::CoreCenter::IsStopped() != 0; }

void EmptyThenRelease(InstanceMap &map)
{
    // Empty the map before releasing: a service's destructor may look services up again.
    InstanceMap instances;
    // The loop runs over the local map, so a look-up or change made by a destructor cannot disturb
    // the iteration.
    instances.swap(map);
    for (auto &entry : instances)
        entry.second = nullptr; // in key order
}

} // namespace

std::set<GUID, FqGuidLess> &GetCoreServiceGuids()
{
    static std::set<GUID, FqGuidLess> guids;
    return guids;
}

namespace Util {
namespace Fq {

int RegisterObjectCreator(REFGUID key, FqObjectCreator creator)
{
    ObjectRegistry()[key] = creator;
    return 0;
}

int RegisterService(REFGUID service, FqObjectCreator creator)
{
    ServiceRegistry()[service] = creator;
    return 0;
}

int RegisterCoreService(REFGUID service, FqObjectCreator creator)
{
    CoreServiceRegistry()[service] = creator;
    // The getters read this set to decide whether a service needs the core's name.
    GetCoreServiceGuids().insert(service);
    return 0;
}

HRESULT CreateRegisteredObject(REFGUID key, REFIID, void **out)
{
    if (!out)
        return E_FAIL;
    if (PlatformStopped())
        return E_FAIL;
    ObjectCreatorMap &registry = ObjectRegistry();
    auto it = registry.find(key);
    if (it == registry.end() || !it->second)
        return E_FAIL;
    return it->second(out);
}

// The factory gets its turn after every failure of the registry: an unknown key, a null creator or
// a creator that failed. The creator's own error code is not passed on; the caller sees E_FAIL.
HRESULT CreateObject(REFGUID key, REFIID iid, void **out)
{
    HRESULT hr = CreateRegisteredObject(key, iid, out);
    if (SUCCEEDED(hr))
        return hr;
    FqCustomObjectFactory factory = CustomFactory();
    if (factory && factory(key, iid, out))
        return S_OK;
    return E_FAIL;
}

void SetCustomObjectFactory(FqCustomObjectFactory factory) { CustomFactory() = factory; }

HRESULT FindServiceInstance(REFGUID service, LPCWSTR coreName, void **out)
{
    if (!out || PlatformStopped())
        return E_FAIL;

    // The registries decide which table is searched, the process-wide one first, as in GetService.
    // A GUID in neither can only come from ProvideService. Indexing by core name adds an empty map
    // for a name not seen before, even when nothing is found in it.
    InstanceMap *instances = nullptr;
    if (ServiceRegistry().count(service))
        instances = &ServiceInstances();
    else if (CoreServiceRegistry().count(service))
        instances = &CoreServiceInstances()[CJvBSTR(coreName)];
    else
        instances = &ProvidedServices();

    auto it = instances->find(service);
    if (it == instances->end())
        return kNotFound;
    if (instances == &ProvidedServices()) {
        // The provider is asked for the service's own interface: it may be any object answering it.
        void *answer = nullptr;
        if (FAILED(it->second->QueryInterface(service, &answer)) || !answer)
            return kNotFound;
        *out = answer;
        return S_OK;
    }
    // The pointer was stored just as the creator returned it, so it goes out as the service's
    // interface without a query; the copy carries a reference for the caller.
    return it->second.CopyTo(reinterpret_cast<IUnknown **>(out));
}

HRESULT ProvideService(REFGUID service, IUnknown *provider)
{
    if (PlatformStopped())
        return E_FAIL;
    // The module's own services cannot be replaced from outside.
    if (KnownToRegistries(service))
        return E_INVALIDARG;
    InstanceMap &provided = ProvidedServices();
    // The earlier provider goes only after the table no longer names it.
    atl::CComPtr<IUnknown> previous;
    auto it = provided.find(service);
    if (it != provided.end()) {
        // This reference keeps the old provider alive until the function returns, so its
        // destructor runs when the new one is already in place.
        previous = it->second;
        provided.erase(it);
    }
    // A null provider only withdraws the earlier one, and S_OK is returned even when there was
    // none.
    if (provider)
        provided[service] = provider;
    return S_OK;
}

// An instance enters its map only after its creator has returned. A creator must therefore not ask
// for its own service, directly or through another one: the look-up would find nothing and call
// the creator again.
HRESULT GetService(REFGUID service, LPCWSTR coreName, void **out)
{
    if (!out || PlatformStopped())
        return E_FAIL;

    HRESULT hr = FindServiceInstance(service, coreName, out);
    if (hr != kNotFound)
        return hr;

    auto processWide = ServiceRegistry().find(service);
    if (processWide != ServiceRegistry().end()) {
        if (!processWide->second)
            return E_FAIL;
        // The creator fills a local, so the caller's pointer stays untouched when it fails.
        void *created = nullptr;
        hr = processWide->second(&created);
        if (FAILED(hr))
            return hr;
        *out = created;
        // The creator's reference goes to the caller and the map takes a second one. A creator
        // that succeeds with null leaves nothing stored, so the next call runs it again.
        if (created)
            ServiceInstances()[service] = static_cast<IUnknown *>(created);
        return hr;
    }

    auto coreBound = CoreServiceRegistry().find(service);
    if (coreBound != CoreServiceRegistry().end()) {
        if (!coreBound->second)
            return E_FAIL;
        void *created = nullptr;
        hr = coreBound->second(&created);
        if (FAILED(hr))
            return hr;
        *out = created;
        if (created) {
            IUnknown *instance = static_cast<IUnknown *>(created); // borrowed: the reference is the caller's
            atl::CComPtr<IFqCoreBoundService> bound;
            // The core name is set before the instance is stored, so whoever finds it in the map
            // gets one that already knows its core. Services without this interface are stored all
            // the same.
            if (SUCCEEDED(bound.QueryFrom(instance)) &&
                bound)
                bound->SetCoreName(coreName);
            CoreServiceInstances()[CJvBSTR(coreName)][service] = instance;
        }
        return hr;
    }

    return kNotFound;
}

void ClearObjectCreators()
{
    if (g_objectsCleared || !PlatformStopped())
        return;
    // The flag is set before the map is emptied, so a repeated call returns at once.
    g_objectsCleared = true;
    ObjectRegistry().clear();
    CustomFactory() = nullptr;
}

// Does not test for a stopped platform and keeps the creators, so while the platform runs a later
// GetService makes new instances. A destructor that looks up another core name may add an entry
// during the loop, which leaves std::map iterators valid.
void ReleaseCoreServices()
{
    std::map<CJvBSTR, InstanceMap> &cores = CoreServiceInstances();
    for (auto &core : cores)
        EmptyThenRelease(core.second);
    cores.clear();
}

void ClearServices()
{
    if (!PlatformStopped() || g_servicesCleared)
        return;
    // Set before the first release: a destructor that leads back here finds the work already
    // taken.
    g_servicesCleared = true;
    ReleaseCachedModeMgr();
    EmptyThenRelease(ServiceInstances());
    ReleaseCoreServices();
    EmptyThenRelease(ProvidedServices());
    ServiceRegistry().clear();
    CoreServiceRegistry().clear();
}

void SetStopCreateCompoent()
{
    ClearObjectCreators();
    ClearServices();
}

// Returns 0 even without a core and then leaves the output as it was, so callers start with an
// empty string and test that.
HRESULT GetPlatformCoreName(BSTR *out)
{
    atl::CComPtr<IJvCore> core;
    if (SUCCEEDED(Util::Core::GetPlatformCore(&core)) && core && out)
        core->GetName(out);
    return 0;
}

BOOL GetPlatformCoreService(REFGUID service, IUnknown **out)
{
    if (!out)
        return FALSE;
    *out = nullptr;
    atl::CComPtr<IJvCore> core;
    if (FAILED(Util::Core::GetPlatformCore(&core)) || !core)
        return FALSE;
    HRESULT hr = core->GetService(service, out);
    if (FAILED(hr)) {
        // A failing look-up hands nothing back, whatever it wrote.
        *out = nullptr;
        return FALSE;
    }
    // A call that succeeds but gives no object counts as FALSE, so TRUE means there is a reference
    // to release.
    return *out != nullptr;
}

// Makes the service when it does not exist yet; FindServiceForGetter is the variant without that
// effect.
BOOL GetServiceForGetter(REFGUID service, void **out)
{
    HRESULT hr;
    if (GetCoreServiceGuids().count(service)) {
        CJvBSTR coreName;
        GetPlatformCoreName(&coreName);
        hr = GetService(service, coreName, out);
    } else {
        hr = GetService(service, nullptr, out);
    }
    return SUCCEEDED(hr);
}

BOOL FindServiceForGetter(REFGUID service, void **out)
{
    CJvBSTR coreName;
    if (GetCoreServiceGuids().count(service))
        GetPlatformCoreName(&coreName);
    // The name stays empty for a process-wide service and null is passed, which does no harm
    // because FindServiceInstance reads the name for core-bound services only.
    return SUCCEEDED(FindServiceInstance(service, coreName.IsEmpty() ? nullptr : coreName.GetString(), out));
}

BOOL GetEnvironmentMgr(IFqEnvironmentMgr **out) { return GetServiceForGetter(IID_IFqEnvironmentMgr, (void **)out); }

} // namespace Fq
} // namespace Util
