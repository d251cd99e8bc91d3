// The module object of a COM server (one per DLL or EXE that links this layer): lock count, the
// class library's critical section, the object map with its cached class factories, registration and
// the type library embedded in the module. Build it as a global after the object map:
//     CComModule _Module(ObjectMap, &LIBID_MyLib);
// The DLL's entry points then forward to it (DllGetClassObject, DllCanUnloadNow, DllRegisterServer,
// DllUnregisterServer), and DllMain answers FALSE at process attach when IsInitFailed().
#pragma once
#include <windows.h>
#include <ole2.h>

#include "atl/ComCriticalSection.h"
#include "atl/ObjectMap.h"

namespace atl {

typedef void(CALLBACK* ModuleTermFunc)(DWORD_PTR data);

class CComModule {
public:
    // objectMap may be null (a module without creatable classes); libid names the embedded type
    // library, or null when the module has none.
    explicit CComModule(ObjectMapEntry* objectMap, const GUID* libid = nullptr);
    ~CComModule();
    CComModule(const CComModule&) = delete;
    CComModule& operator=(const CComModule&) = delete;

    // Set when the critical section of any module object of this binary could not be initialised.
    static bool IsInitFailed();

    HINSTANCE GetModuleInstance() const { return m_hInstance; }
    const GUID* GetLibId() const { return m_libid; }
    ObjectMapEntry* GetObjectMap() const { return m_objectMap; }
    // Full path of the module file (empty when it could not be read).
    LPCWSTR GetModulePath() const { return m_path ? m_path : L""; }

    LONG Lock();
    LONG Unlock();
    LONG GetLockCount() const { return m_lockCount; }

    HRESULT DllCanUnloadNow() const;
    HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv);
    // Both run with the thread locale switched to LOCALE_SYSTEM_DEFAULT and restored on every path.
    // Registration stops at the first failing class and returns that failure; unregistration goes on
    // through every class and returns the first failure. Other success codes become S_OK.
    HRESULT DllRegisterServer(bool registerTypeLib = true);
    HRESULT DllUnregisterServer(bool unregisterTypeLib = true);

    // The type library embedded in this module; index names a TYPELIB resource other than 1.
    HRESULT LoadTypeLib(ITypeLib** ppTypeLib, LPCWSTR index = nullptr) const;
    HRESULT RegisterTypeLib(LPCWSTR index = nullptr) const;
    HRESULT UnregisterTypeLib(LPCWSTR index = nullptr) const;

    // Writes or removes the registry entries of one class under HKEY_CLASSES_ROOT (the template of
    // CComRegistrar), with this module's path, its libid and an empty AppID.
    HRESULT UpdateRegistryClass(REFCLSID clsid, LPCWSTR progId, LPCWSTR viProgId, LPCWSTR friendlyName,
                                LPCWSTR threadingModel, BOOL bRegister) const;

    // Functions run once when the module terminates, last added first.
    HRESULT AddTermFunc(ModuleTermFunc func, DWORD_PTR data);

    CComCriticalSection& GetCriticalSection() { return m_cs; }

private:
    struct TermFuncNode;
    void Term();

    LONG m_lockCount;
    CComCriticalSection m_cs;
    HINSTANCE m_hInstance;
    ObjectMapEntry* m_objectMap;
    const GUID* m_libid;
    wchar_t* m_path;
    TermFuncNode* m_termFuncs;
    static bool s_initFailed;
};

// The module object of this binary (the first one built), or null before it exists.
CComModule* GetModule();
// Lock and unlock the module of this binary; without a module object they do nothing.
LONG ModuleLock();
LONG ModuleUnlock();
// The instance handle of the binary this code is linked into (works without a module object).
HINSTANCE GetThisModuleInstance();

// Registry-update function of a class (DECLARE_REGISTRY): asks the module of this binary.
HRESULT UpdateClassRegistry(REFCLSID clsid, LPCWSTR progId, LPCWSTR viProgId, LPCWSTR friendlyName,
                            LPCWSTR threadingModel, BOOL bRegister);

}  // namespace atl
