/*
 * Implements a reference-counted core that creates objects, hands out services and holds a
 * configuration and extension points. Lookups try the core's own maps first and then the factories
 * set in Util::CoreCenter. m_lock guards the maps and the configuration pointer, but creators and
 * factories run outside it, so they may call back into the core. Once CoreCenter has stopped,
 * creating objects, fetching or adding services and subscribing fail, while removals still work.
 */
#include "CJvCore.h"

#include "atl/ComPtr.h"
#include "mirrane/JvOPCall.h"

#include <new>
#include <vector>

// The new core starts with a count of 1, which passes to the caller; *ppCore is left untouched
// when memory runs out.
HRESULT CJvCore::Create(LPCWSTR name, bool platformCore, CJvCore** ppCore)
{
    CJvCore* core = new (std::nothrow) CJvCore(name, platformCore);
    if (!core) return E_OUTOFMEMORY;
    *ppCore = core;
    return S_OK;
}

CJvCore::CJvCore(LPCWSTR name, bool platformCore) : m_ref(1), m_name(name), m_platform(platformCore)
{
    Util::Data::CreateJvData(&m_config);
}

CJvCore::~CJvCore() { Shutdown(); }

// Can run twice, as the destructor calls it again: the second pass finds the maps empty and the
// configuration null. GetConfig fails once this has run.
void CJvCore::Shutdown()
{
    // Released outside the lock (a service may call back into this core): the services first, in
    // their order, then the configuration.
    atl::CComPtr<IJvData> config;
    std::vector<atl::CComPtr<IUnknown>> services;
    {
        CJvLock::Holder hold(m_lock);
        for (auto& entry : m_services) services.push_back(std::move(entry.second));
        m_services.clear();
        m_classes.clear();
        // Moves the reference without changing its count, so nothing is released under the lock.
        config.Attach(m_config.Detach());
    }
    for (auto& service : services) service = nullptr;
    m_extensions.Clear();
}

HRESULT STDMETHODCALLTYPE CJvCore::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IJvCore)) {
        *ppv = static_cast<IJvCore*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE CJvCore::AddRef() { return (ULONG)InterlockedIncrement(&m_ref); }

ULONG STDMETHODCALLTYPE CJvCore::Release()
{
    LONG n = InterlockedDecrement(&m_ref);
    if (n == 0) delete this;
    // Returns the local copy, since m_ref is gone after the delete.
    return (ULONG)n;
}

HRESULT STDMETHODCALLTYPE CJvCore::GetName(BSTR* pName)
{
    if (!pName) return E_POINTER;
    *pName = SysAllocStringLen(m_name.c_str(), (UINT)m_name.size());
    return *pName ? S_OK : E_OUTOFMEMORY;
}

// The pointer is to the core's own buffer, valid only while the core lives; GetName gives a copy
// that the caller must free.
LPCWSTR STDMETHODCALLTYPE CJvCore::GetNameRef() { return m_name.c_str(); }

// A registered creator wins over the built-in classes, and the global factory is asked last. The
// creator is copied out under the lock and called after its release.
HRESULT STDMETHODCALLTYPE CJvCore::CreateObject(REFCLSID clsid, REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    if (Util::CoreCenter::IsStopped()) return E_FAIL;
    PFN_JvClassCreator creator = nullptr;
    {
        CJvLock::Holder hold(m_lock);
        auto it = m_classes.find(clsid);
        if (it != m_classes.end()) creator = it->second;
    }
    if (creator) return creator(riid, ppv);
    if (IsEqualCLSID(clsid, CLSID_JvData)) return Util::Data::CreateJvObject(clsid, riid, ppv);
    if (IsEqualCLSID(clsid, CLSID_JvOPCallChannel)) {
        atl::CComPtr<IOPCallChannel> channel;
        HRESULT hr = UtilOPCall::CreateChannel(&channel);
        // QueryInterface gives the caller its own reference; the one in channel is dropped on
        // return.
        return SUCCEEDED(hr) ? channel->QueryInterface(riid, ppv) : hr;
    }
    PFN_JvCreateObjectFactory factory = Util::CoreCenter::GetCreateObjectFactory();
    if (factory) return factory(clsid, riid, ppv);
    return REGDB_E_CLASSNOTREG;
}

HRESULT STDMETHODCALLTYPE CJvCore::RegisterObjectClass(REFCLSID clsid, PFN_JvClassCreator creator)
{
    CJvLock::Holder hold(m_lock);
    // A second registration replaces the first, and a null creator removes the entry, which brings
    // back the built-in class or the factory for that clsid.
    if (creator) m_classes[clsid] = creator;
    else m_classes.erase(clsid);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CJvCore::RegisterService(REFGUID service, IUnknown* pService)
{
    // Removal, with a null pService, stays possible after the stop, so that services can still be
    // withdrawn.
    if (pService && Util::CoreCenter::IsStopped()) return E_FAIL;
    atl::CComPtr<IUnknown> old;  // released outside the lock
    {
        CJvLock::Holder hold(m_lock);
        auto it = m_services.find(service);
        if (it != m_services.end()) {
            // Detach empties the map entry, so erase releases nothing while the lock is held.
            old.Attach(it->second.Detach());
            m_services.erase(it);
        }
        if (pService) m_services[service] = pService;
    }
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CJvCore::GetService(REFGUID service, IUnknown** ppService)
{
    if (!ppService) return E_POINTER;
    if (Util::CoreCenter::IsStopped()) return E_FAIL;
    {
        CJvLock::Holder hold(m_lock);
        auto it = m_services.find(service);
        // The caller's reference is taken under the lock; otherwise another thread could remove
        // and release the service first.
        if (it != m_services.end()) return it->second.CopyTo(ppService);
    }
    PFN_JvGetServiceFactory factory = Util::CoreCenter::GetGetServiceFactory();
    // The factory also gets this core's name, so its answer can depend on which core asks.
    if (factory) return factory(service, m_name.c_str(), reinterpret_cast<void**>(ppService));
    return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
}

HRESULT STDMETHODCALLTYPE CJvCore::GetConfig(IJvData** ppConfig)
{
    if (!ppConfig) return E_POINTER;
    CJvLock::Holder hold(m_lock);
    if (!m_config) return E_FAIL;
    return m_config.CopyTo(ppConfig);
}

HRESULT STDMETHODCALLTYPE CJvCore::GetExtensionPoint(const GUID* point, IUnknown** ppPoint)
{
    if (!point || !ppPoint) return E_POINTER;
    *ppPoint = nullptr;
    if (Util::CoreCenter::IsStopped()) return E_FAIL;
    return m_extensions.GetPointObject(*point, ppPoint);
}

HRESULT STDMETHODCALLTYPE CJvCore::GetSkinRoot(BSTR* pRoot)
{
    if (!pRoot) return E_POINTER;
    // No separator is added: the name Demo gives Demoskin: as the root.
    std::wstring root = m_name + L"skin:";
    *pRoot = SysAllocStringLen(root.c_str(), (UINT)root.size());
    return *pRoot ? S_OK : E_OUTOFMEMORY;
}

BOOL STDMETHODCALLTYPE CJvCore::IsPlatformCore() { return m_platform ? TRUE : FALSE; }

// Looks at this core's map alone, so it can be FALSE for a service that GetService gets from the
// factory.
BOOL STDMETHODCALLTYPE CJvCore::HasOwnService(REFGUID service)
{
    CJvLock::Holder hold(m_lock);
    return m_services.count(service) ? TRUE : FALSE;
}

HRESULT STDMETHODCALLTYPE CJvCore::Subscribe(const GUID* point, IUnknown* pListener)
{
    if (!point) return E_POINTER;
    if (Util::CoreCenter::IsStopped()) return E_FAIL;
    return m_extensions.Subscribe(*point, pListener);
}

// Works after the stop too, unlike Subscribe, so that listeners can still leave.
HRESULT STDMETHODCALLTYPE CJvCore::Unsubscribe(const GUID* point, IUnknown* pListener)
{
    if (!point) return E_POINTER;
    return m_extensions.Unsubscribe(*point, pListener);
}
