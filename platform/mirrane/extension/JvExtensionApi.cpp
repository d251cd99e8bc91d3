// Util::Extension: the exported entry points of the extension framework, over the platform core.
#include <map>
#include <new>

#include "../core/CJvCore.h"
#include "../core/CJvCoreCenter.h"
#include "CJvExtensionLogic.h"
#include "CJvExtensionRegistry.h"
#include "CJvExtensionService.h"
#include "CJvExtensionSort.h"
#include "CJvTypedAgentMatch.h"

namespace {

// Hands out the default core as its concrete class, which the functions below need for
// Extensions(). A call that succeeds but yields no core becomes E_FAIL, so success means core is
// set.
HRESULT PlatformCore(atl::CComPtr<CJvCore>& core)
{
    atl::CComPtr<IJvCore> found;
    HRESULT hr = CJvCoreCenter::Instance().GetCore(nullptr, &found);
    if (FAILED(hr) || !found) return FAILED(hr) ? hr : E_FAIL;
    core = static_cast<CJvCore*>(found.p);  // every core of the centre is one
    return S_OK;
}

// The services the platform serves itself, by service GUID.
struct ServiceTable {
    // Guards the map only; callers copy the pointer out and let go of the lock before they use the
    // service.
    CJvLock lock;
    std::map<GUID, atl::CComPtr<CJvExtensionService>, JvGuidLess> services;
};

ServiceTable& Services()
{
    static ServiceTable* table = new ServiceTable;  // lives to process end: no order of destruction
    return *table;
}

} // namespace

namespace Util {
namespace Extension {

HRESULT RegisterAgent(REFGUID point, IJvExtensionAgent* agent)
{
    atl::CComPtr<CJvCore> core;
    HRESULT hr = PlatformCore(core);
    return FAILED(hr) ? hr : core->Extensions().Register(point, agent);
}

HRESULT UnregisterAgent(REFGUID point, REFGUID extId)
{
    atl::CComPtr<CJvCore> core;
    HRESULT hr = PlatformCore(core);
    return FAILED(hr) ? hr : core->Extensions().Unregister(point, extId);
}

HRESULT UpdateAgent(REFGUID point, REFGUID extId, LPCWSTR type, IJvData* info)
{
    atl::CComPtr<CJvCore> core;
    HRESULT hr = PlatformCore(core);
    return FAILED(hr) ? hr : core->Extensions().Update(point, extId, type, info);
}

HRESULT CreateExtensionLogic(REFGUID point, IJvExtensionLogic** ppLogic)
{
    if (!ppLogic) return E_POINTER;
    *ppLogic = nullptr;
    atl::CComPtr<CJvCore> core;
    HRESULT hr = PlatformCore(core);
    if (FAILED(hr)) return hr;
    // The raw core pointer and the registry that belongs to it go in together, as with the sort
    // below.
    CJvExtensionLogic* logic = new (std::nothrow) CJvExtensionLogic(point, core, &core->Extensions());
    if (!logic) return E_OUTOFMEMORY;
    *ppLogic = logic;
    return S_OK;
}

HRESULT CreateExtensionSort(REFGUID point, IJvExtensionSort** ppSort)
{
    if (!ppSort) return E_POINTER;
    *ppSort = nullptr;
    atl::CComPtr<CJvCore> core;
    HRESULT hr = PlatformCore(core);
    if (FAILED(hr)) return hr;
    CJvExtensionSort* sort = new (std::nothrow) CJvExtensionSort(point, core, &core->Extensions());
    // The new object starts with a count of one, and that reference goes to the caller, so no
    // AddRef follows.
    if (!sort) return E_OUTOFMEMORY;
    *ppSort = sort;
    return S_OK;
}

HRESULT CreateTypedExtensionAgentMatch(LPCWSTR type, IJvExtensionAgentMatch** ppMatch)
{
    if (!ppMatch) return E_POINTER;
    *ppMatch = nullptr;
    // An empty type is refused here because ListHolds would never match one.
    if (!type || !*type) return E_INVALIDARG;
    CJvTypedAgentMatch* match = new (std::nothrow) CJvTypedAgentMatch(type);
    if (!match) return E_OUTOFMEMORY;
    *ppMatch = match;
    return S_OK;
}

// Puts an extension into the platform's own object for a service, making and registering that
// object at first use. If the host already serves another object under the GUID, the call fails
// with ERROR_ALREADY_EXISTS and the extension is not added.
HRESULT AddServiceAgent(REFGUID service, REFGUID extId, IUnknown* agent, IJvData* config)
{
    if (!agent || IsEqualGUID(extId, GUID_NULL)) return E_INVALIDARG;
    atl::CComPtr<CJvCore> core;
    HRESULT hr = PlatformCore(core);
    if (FAILED(hr)) return hr;
    atl::CComPtr<CJvExtensionService> object;
    {
        ServiceTable& table = Services();
        CJvLock::Holder hold(table.lock);
        // The index operator creates an empty slot for a new GUID. If the allocation then fails,
        // the slot stays null and a later call tries again.
        auto& slot = table.services[service];
        // Attach takes over the count of one the object is born with; an assignment would add a
        // second reference that nobody releases.
        if (!slot) slot.Attach(new (std::nothrow) CJvExtensionService(service));
        // A reference of our own keeps the object alive once the lock is gone, so the calls into
        // the core below run without holding it.
        object = slot;
    }
    if (!object) return E_OUTOFMEMORY;
    // The core serves our object unless the host put its own there.
    if (core->HasOwnService(service)) {
        atl::CComPtr<IUnknown> present;
        // Compares COM identity, since the same object can show different pointer values through
        // different interfaces.
        if (SUCCEEDED(core->GetService(service, &present)) &&
            !atl::IsSameObject(present, static_cast<IJvExtensionService*>(object)))
            return HRESULT_FROM_WIN32(ERROR_ALREADY_EXISTS);
    } else {
        hr = core->RegisterService(service, static_cast<IJvExtensionService*>(object));
        if (FAILED(hr)) return hr;
    }
    return object->Add(extId, agent, config);
}

// Returns S_FALSE when no extension was ever added for the service. The service object stays in
// the table and with the core even after its last extension leaves, ready for the next
// AddServiceAgent.
HRESULT RemoveServiceAgent(REFGUID service, REFGUID extId)
{
    atl::CComPtr<CJvExtensionService> object;
    {
        ServiceTable& table = Services();
        CJvLock::Holder hold(table.lock);
        auto found = table.services.find(service);
        if (found == table.services.end()) return S_FALSE;
        object = found->second;
    }
    return object->Remove(extId);
}

} // namespace Extension
} // namespace Util
