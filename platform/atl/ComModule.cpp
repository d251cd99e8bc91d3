/*
 * Runs a COM server module: it finds its own path, hands out class factories from an object map,
 * writes and removes registry entries, and keeps the lock count that decides whether the DLL may
 * unload. The map is an array ended by an entry with a null pclsid, and its pCF fields cache
 * factories from the first request until Term. The first module constructed becomes g_module,
 * which the free functions at the end use, so a module must exist before they have any effect.
 * Teardown runs through Term, also called by the destructor.
 */
#include "atl/ComModule.h"
#include "atl/ComPtr.h"

#include <new>

#include <oleauto.h>

#include "atl/ComRegistrar.h"

namespace atl {

namespace {

CComModule* g_module = nullptr;

// Any address inside this binary finds its instance handle.
HINSTANCE InstanceOf(const void* address)
{
    HMODULE module = nullptr;
    // The flag leaves the module's reference count unchanged, so no FreeLibrary is owed for the
    // handle.
    if (!::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                              static_cast<LPCWSTR>(address), &module))
        return nullptr;
    return module;
}

// Returns a new[] buffer that the caller must delete[], or null on failure. GetModuleFileNameW
// returns the full buffer size when it truncates, so only a length below size proves the path
// fitted. The buffer doubles from 260 characters up to 33280 on the eighth attempt.
wchar_t* ReadModulePath(HINSTANCE instance)
{
    DWORD size = MAX_PATH;
    for (int attempt = 0; attempt < 8; ++attempt, size *= 2) {
        wchar_t* buffer = new (std::nothrow) wchar_t[size];
        if (!buffer)
            return nullptr;
        DWORD length = ::GetModuleFileNameW(instance, buffer, size);
        if (length == 0) {
            delete[] buffer;
            return nullptr;
        }
        if (length < size)
            return buffer;
        delete[] buffer;
    }
    return nullptr;
}

// Switches the calling thread to the system default locale for registration, and back.
class ThreadLocaleScope {
public:
    ThreadLocaleScope() : m_saved(::GetThreadLocale()) { ::SetThreadLocale(LOCALE_SYSTEM_DEFAULT); }
    ~ThreadLocaleScope() { ::SetThreadLocale(m_saved); }
    ThreadLocaleScope(const ThreadLocaleScope&) = delete;
    ThreadLocaleScope& operator=(const ThreadLocaleScope&) = delete;

private:
    LCID m_saved;
};

// Builds the path that names a type library resource: base "C:\a.dll" with index "2" gives 8 + 1 +
// 1 = 10 characters, "C:\a.dll\2". A null or empty index gives the base alone. On success the
// caller frees the text with SysFreeString.
HRESULT TypeLibPath(const CComModule& module, LPCWSTR index, BSTR* path)
{
    *path = nullptr;
    LPCWSTR base = module.GetModulePath();
    if (!*base)
        return E_FAIL;
    UINT baseLength = static_cast<UINT>(::lstrlenW(base));
    UINT indexLength = index ? static_cast<UINT>(::lstrlenW(index)) : 0;
    BSTR text = ::SysAllocStringLen(nullptr, baseLength + (indexLength ? indexLength + 1 : 0));
    if (!text)
        return E_OUTOFMEMORY;
    ::CopyMemory(text, base, baseLength * sizeof(wchar_t));
    if (indexLength) {
        text[baseLength] = L'\\';
        ::CopyMemory(text + baseLength + 1, index, indexLength * sizeof(wchar_t));
    }
    text[baseLength + (indexLength ? indexLength + 1 : 0)] = 0;
    *path = text;
    return S_OK;
}

}  // namespace

bool CComModule::s_initFailed = false;

struct CComModule::TermFuncNode {
    ModuleTermFunc func;
    DWORD_PTR data;
    TermFuncNode* next;
};

// m_path is read through m_hInstance, so the class must declare m_hInstance first: members are
// initialized in declaration order, whatever this list says.
CComModule::CComModule(ObjectMapEntry* objectMap, const GUID* libid)
    : m_lockCount(0),
      m_hInstance(InstanceOf(reinterpret_cast<const void*>(&InstanceOf))),
      m_objectMap(objectMap),
      m_libid(libid),
      m_path(ReadModulePath(m_hInstance)),
      m_termFuncs(nullptr)
{
    // A constructor has no result to return, so the failure is left in a static flag for
    // IsInitFailed.
    if (!m_cs.IsReady())
        s_initFailed = true;
    // A second module does not displace the first.
    if (!g_module)
        g_module = this;
    if (m_objectMap) {
        for (ObjectMapEntry* entry = m_objectMap; entry->pclsid; ++entry) {
            if (entry->pfnObjectMain)
                entry->pfnObjectMain(true);
        }
    }
}

CComModule::~CComModule()
{
    Term();
    if (g_module == this)
        g_module = nullptr;
    delete[] m_path;
}

// Tells the classes first, then releases cached factories, then runs the termination functions,
// which may therefore not count on a cached factory.
void CComModule::Term()
{
    if (m_objectMap) {
        for (ObjectMapEntry* entry = m_objectMap; entry->pclsid; ++entry) {
            if (entry->pfnObjectMain)
                entry->pfnObjectMain(false);
        }
        for (ObjectMapEntry* entry = m_objectMap; entry->pclsid; ++entry) {
            IUnknown* factory = entry->pCF;
            // Cleared before the release, so a second Term, such as the destructor's after an
            // explicit call, does not release the factory twice.
            entry->pCF = nullptr;
            if (factory)
                factory->Release();
        }
    }
    while (m_termFuncs) {
        TermFuncNode* node = m_termFuncs;
        // Unlinked before the call, so a function that adds another termination function leaves a
        // valid list, and this loop runs the new one too.
        m_termFuncs = node->next;
        node->func(node->data);
        delete node;
    }
}

bool CComModule::IsInitFailed() { return s_initFailed; }

LONG CComModule::Lock() { return ::InterlockedIncrement(&m_lockCount); }

LONG CComModule::Unlock() { return ::InterlockedDecrement(&m_lockCount); }

HRESULT CComModule::DllCanUnloadNow() const { return m_lockCount == 0 ? S_OK : S_FALSE; }

// The first entry with a matching class id decides; later duplicates are not looked at. The map
// keeps its own reference to the factory, and the caller gets a separate one through
// QueryInterface.
HRESULT CComModule::DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (!m_objectMap)
        return CLASS_E_CLASSNOTAVAILABLE;
    for (ObjectMapEntry* entry = m_objectMap; entry->pclsid; ++entry) {
        if (!::IsEqualCLSID(*entry->pclsid, clsid))
            continue;
        if (!entry->pfnGetClassObject)
            return CLASS_E_CLASSNOTAVAILABLE;
        HRESULT hr = S_OK;
        {
            // Held across test and creation, so two threads asking at once cannot both fill pCF
            // and lose a reference.
            CComCriticalSection::ScopedLock lock(m_cs);
            if (!entry->pCF) {
                hr = entry->pfnGetClassObject(reinterpret_cast<void*>(entry->pfnCreateInstance), IID_IUnknown,
                                              reinterpret_cast<void**>(&entry->pCF));
            }
        }
        if (FAILED(hr))
            return hr;
        return entry->pCF ? entry->pCF->QueryInterface(riid, ppv) : CLASS_E_CLASSNOTAVAILABLE;
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

// Stops at the first failure and leaves the classes registered so far in place.
HRESULT CComModule::DllRegisterServer(bool registerTypeLib)
{
    ThreadLocaleScope locale;
    // Callers across the COM boundary expect an HRESULT, so no exception may leave here.
    try {
        if (m_objectMap) {
            for (ObjectMapEntry* entry = m_objectMap; entry->pclsid; ++entry) {
                if (!entry->pfnUpdateRegistry)
                    continue;
                HRESULT hr = entry->pfnUpdateRegistry(TRUE);
                if (FAILED(hr))
                    return hr;
            }
        }
        if (registerTypeLib && m_libid) {
            HRESULT hr = RegisterTypeLib();
            if (FAILED(hr))
                return hr;
        }
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

// Unlike registration, goes on after a failing entry so that as much as possible is removed, and
// reports the first failure. An exception does end the work, and its code replaces an earlier one.
HRESULT CComModule::DllUnregisterServer(bool unregisterTypeLib)
{
    ThreadLocaleScope locale;
    HRESULT result = S_OK;
    try {
        if (m_objectMap) {
            for (ObjectMapEntry* entry = m_objectMap; entry->pclsid; ++entry) {
                if (!entry->pfnUpdateRegistry)
                    continue;
                HRESULT hr = entry->pfnUpdateRegistry(FALSE);
                if (FAILED(hr) && SUCCEEDED(result))
                    result = hr;
            }
        }
        if (unregisterTypeLib && m_libid) {
            HRESULT hr = UnregisterTypeLib();
            if (FAILED(hr) && SUCCEEDED(result))
                result = hr;
        }
    } catch (const std::bad_alloc&) {
        result = E_OUTOFMEMORY;
    } catch (...) {
        result = E_UNEXPECTED;
    }
    return FAILED(result) ? result : S_OK;
}

HRESULT CComModule::LoadTypeLib(ITypeLib** ppTypeLib, LPCWSTR index) const
{
    if (!ppTypeLib)
        return E_POINTER;
    *ppTypeLib = nullptr;
    BSTR path;
    HRESULT hr = TypeLibPath(*this, index, &path);
    if (FAILED(hr))
        return hr;
    // REGKIND_NONE loads the library without registering it as a side effect.
    hr = ::LoadTypeLibEx(path, REGKIND_NONE, ppTypeLib);
    ::SysFreeString(path);
    return hr;
}

HRESULT CComModule::RegisterTypeLib(LPCWSTR index) const
{
    BSTR path;
    HRESULT hr = TypeLibPath(*this, index, &path);
    if (FAILED(hr))
        return hr;
    CComPtr<ITypeLib> typeLib;
    hr = ::LoadTypeLibEx(path, REGKIND_NONE, &typeLib);
    if (SUCCEEDED(hr))
        hr = ::RegisterTypeLib(typeLib, path, nullptr);
    ::SysFreeString(path);
    return hr;
}

HRESULT CComModule::UnregisterTypeLib(LPCWSTR index) const
{
    CComPtr<ITypeLib> typeLib;
    HRESULT hr = LoadTypeLib(&typeLib, index);
    if (FAILED(hr))
        return hr;
    TLIBATTR* attr = nullptr;
    hr = typeLib->GetLibAttr(&attr);
    if (SUCCEEDED(hr)) {
        // Copied because the key text below needs them after ReleaseTLibAttr has freed attr.
        GUID guid = attr->guid;
        WORD major = attr->wMajorVerNum, minor = attr->wMinorVerNum;
        hr = ::UnRegisterTypeLib(guid, major, minor, attr->lcid, attr->syskind);
        typeLib->ReleaseTLibAttr(attr);
        if (FAILED(hr)) {
            // Unregistering a library that is not registered leaves what was asked for.
            wchar_t key[80], text[40];
            // Version numbers in the key are hexadecimal: 1.10 becomes "1.a". The longest text is
            // 8 + 39 + 1 + 4 + 1 + 4 = 57 characters, which fits key.
            CComRegistrar::GuidToText(guid, text);
            ::wsprintfW(key, L"TypeLib\\%s\\%x.%x", text, major, minor);
            HKEY handle;
            // Only a missing key turns the failure into success; if the key exists or cannot be
            // read, the error from UnRegisterTypeLib stands.
            LONG error = ::RegOpenKeyExW(HKEY_CLASSES_ROOT, key, 0, KEY_READ, &handle);
            if (error == ERROR_FILE_NOT_FOUND)
                hr = S_OK;
            else if (error == ERROR_SUCCESS)
                ::RegCloseKey(handle);
        }
    }
    return hr;
}

HRESULT CComModule::UpdateRegistryClass(REFCLSID clsid, LPCWSTR progId, LPCWSTR viProgId, LPCWSTR friendlyName,
                                        LPCWSTR threadingModel, BOOL bRegister) const
{
    // An empty path would register a server that cannot be found.
    if (!*GetModulePath())
        return E_FAIL;
    ClassRegEntry entry = {&clsid, progId, viProgId, friendlyName, GetModulePath(), threadingModel, m_libid, L""};
    CComRegistrar registrar;
    return bRegister ? registrar.Register(entry) : registrar.Unregister(entry);
}

// Adds at the head, so Term runs the functions in reverse order of adding. data is handed back as
// it is, so whatever it refers to must live until then.
HRESULT CComModule::AddTermFunc(ModuleTermFunc func, DWORD_PTR data)
{
    if (!func)
        return E_INVALIDARG;
    TermFuncNode* node = new (std::nothrow) TermFuncNode{func, data, nullptr};
    if (!node)
        return E_OUTOFMEMORY;
    CComCriticalSection::ScopedLock lock(m_cs);
    node->next = m_termFuncs;
    m_termFuncs = node;
    return S_OK;
}

CComModule* GetModule() { return g_module; }

// Without a module nothing is counted and the result is 0.
LONG ModuleLock() { return g_module ? g_module->Lock() : 0; }

LONG ModuleUnlock() { return g_module ? g_module->Unlock() : 0; }

// Needs no CComModule, so it also works before one is constructed.
HINSTANCE GetThisModuleInstance() { return InstanceOf(reinterpret_cast<const void*>(&InstanceOf)); }

HRESULT UpdateClassRegistry(REFCLSID clsid, LPCWSTR progId, LPCWSTR viProgId, LPCWSTR friendlyName,
                            LPCWSTR threadingModel, BOOL bRegister)
{
    if (!g_module)
        return E_UNEXPECTED;
    return g_module->UpdateRegistryClass(clsid, progId, viProgId, friendlyName, threadingModel, bRegister);
}

}  // namespace atl
