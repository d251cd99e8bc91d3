// The core centre and its cores.
//
// A core is a named scope of the platform: its own services (by GUID), its own creatable classes, its
// configuration tree. The process runs on the platform core, named "platform", which exists from the
// first call that asks for it until the platform stops. Other cores can be made by name
// (Util::CoreCenter::CreateCore); modules that serve per-core singletons tell them apart by core name.
//
// The core centre also holds the two hooks through which the platform reaches the framework module
// loaded on it: an object factory (create by class key) and a service factory (get a service by GUID
// for a core name). The module installs them at load and withdraws them (null) at unload; both are
// plain stores, safe under the loader lock.
//
// Stop (Util::CoreCenter::Stop, called by the host before it unloads its modules): from then on
// IsStopped answers nonzero and nothing is created; timers and pending asynchronous calls are dropped
// (never called again); the dead queue runs once, in ascending order number (equal numbers in the order
// they were added); then the cores release their services and configuration. The dead queue is not run
// when the library is unloaded without a stop: by then the modules that queued functions are gone.
//
// Threads: everything here is locked and may be called from any thread; the factories and dead-queue
// functions are called without the lock held.
#pragma once

#include <windows.h>
#include <unknwn.h>

#include "jv/JvApi.h"
#include "jv/JvData.h"

// Object factory of the framework module: creates the class registered under key.
typedef HRESULT (*PFN_JvCreateObjectFactory)(REFGUID key, REFIID riid, void** ppv);
// Service factory of the framework module: the service for a core name (null: process-wide).
typedef HRESULT (*PFN_JvGetServiceFactory)(REFGUID service, LPCWSTR coreName, void** ppv);
// A class a core creates itself (RegisterObjectClass).
typedef HRESULT (*PFN_JvClassCreator)(REFIID riid, void** ppv);
// A function of the dead queue.
typedef void (*PFN_JvDeadQueueFunc)();

#define JV_PLATFORM_CORE_NAME L"platform"

// A core. Reference counted; a core stays in the core centre until the platform stops, whoever holds it.
// Slot numbers (after IUnknown's three) are fixed: other modules call 8, 10, 14 and 15 by position.
struct IJvCore : public IUnknown {
    // 3: the core's name; the caller frees it.
    virtual HRESULT STDMETHODCALLTYPE GetName(BSTR* pName) = 0;
    // 4: the same without a copy, valid while the core lives.
    virtual LPCWSTR STDMETHODCALLTYPE GetNameRef() = 0;
    // 5: creates an object: a class registered on this core, else one of the platform's own classes
    // (CLSID_JvData: a data tree node), else through the framework's object factory. REGDB_E_CLASSNOTREG
    // when nobody knows the class; E_FAIL once the platform has stopped.
    virtual HRESULT STDMETHODCALLTYPE CreateObject(REFCLSID clsid, REFIID riid, void** ppv) = 0;
    // 6: registers (or with a null creator removes) a class of this core.
    virtual HRESULT STDMETHODCALLTYPE RegisterObjectClass(REFCLSID clsid, PFN_JvClassCreator creator) = 0;
    // 7: registers one of the core's own services (a reference is kept); null removes it.
    virtual HRESULT STDMETHODCALLTYPE RegisterService(REFGUID service, IUnknown* pService) = 0;
    // 8: a service: the core's own first, else the framework's service factory asked with the core's
    // name. S_OK with a reference; HRESULT_FROM_WIN32(ERROR_NOT_FOUND) when nobody has it; E_FAIL once
    // the platform has stopped.
    virtual HRESULT STDMETHODCALLTYPE GetService(REFGUID service, IUnknown** ppService) = 0;
    // 9: the core's configuration tree (empty until a configuration is loaded), shared, not copied.
    virtual HRESULT STDMETHODCALLTYPE GetConfig(IJvData** ppConfig) = 0;
    // 10: the agents of an extension point as they are now (IJvExtensionAgentPoint,
    // mirrane/JvExtensionFramework.h); a point nobody registered at has none. E_FAIL once stopped.
    virtual HRESULT STDMETHODCALLTYPE GetExtensionPoint(const GUID* point, IUnknown** ppPoint) = 0;
    // 11: the core's skin root: its name followed by "skin:".
    virtual HRESULT STDMETHODCALLTYPE GetSkinRoot(BSTR* pRoot) = 0;
    // 12: nonzero for the platform core.
    virtual BOOL STDMETHODCALLTYPE IsPlatformCore() = 0;
    // 13: nonzero when the core itself has the service (the framework's factory is not asked).
    virtual BOOL STDMETHODCALLTYPE HasOwnService(REFGUID service) = 0;
    // 14, 15: subscribe and unsubscribe a listener (IJvExtensionPointListener) of an extension point;
    // S_FALSE when it already was (or was not) subscribed, E_NOINTERFACE when it is no such listener.
    virtual HRESULT STDMETHODCALLTYPE Subscribe(const GUID* point, IUnknown* pListener) = 0;
    virtual HRESULT STDMETHODCALLTYPE Unsubscribe(const GUID* point, IUnknown* pListener) = 0;
};

// {65A51D9F-1A1F-40D4-932A-43BE5FF86E39}
__CRT_UUID_DECL(IJvCore, 0x65A51D9F, 0x1A1F, 0x40D4, 0x93, 0x2A, 0x43, 0xBE, 0x5F, 0xF8, 0x6E, 0x39)
#define IID_IJvCore __uuidof(IJvCore)

// The platform core as a COM class of the library module (DllGetClassObject): CreateInstance gives the
// platform core itself, queried for the interface asked (IJvCore).
// {2289D8B7-C29A-47AE-9A7E-7B784E502B30}
static const CLSID CLSID_JvPlatformCore = {0x2289D8B7, 0xC29A, 0x47AE, {0x9A, 0x7E, 0x7B, 0x78, 0x4E, 0x50, 0x2B, 0x30}};

namespace Util {

namespace CoreCenter {

// Install (or with null withdraw) the framework's two factories.
JV_API void SetCreateObjectFactory(PFN_JvCreateObjectFactory factory);
JV_API void SetGetServiceFactory(PFN_JvGetServiceFactory factory);
JV_API PFN_JvCreateObjectFactory GetCreateObjectFactory();
JV_API PFN_JvGetServiceFactory GetGetServiceFactory();

// Nonzero from the moment Stop begins.
JV_API BOOL IsStopped();
// Stops the platform (see above). A second call does nothing.
JV_API void Stop();

// The core of that name (compared without regard to case); a null or empty name is the platform core.
// S_OK with a reference; HRESULT_FROM_WIN32(ERROR_NOT_FOUND) for an unknown name; E_FAIL once stopped.
JV_API HRESULT GetCore(LPCWSTR name, IJvCore** ppCore);
// The core of that name, made when it does not exist yet. E_INVALIDARG for a null or empty name.
JV_API HRESULT CreateCore(LPCWSTR name, IJvCore** ppCore);

// Loads the platform configuration file (XML, a plain path or a path of the file system) into the
// platform core's configuration and mounts the file systems it lists. Nonzero when the file was read.
//   <platform>
//     <filesystem root="GlobalSysRoot:" path="." readonly="1"/>   path relative to the file's folder
//     <log folder="Log" level="3"/>                                applied by InitPlatformCoreConfig
//     <bundle name="platform" file="I18N\config.xml" lcid="2052"/> applied by InitPlatformCoreConfig
//   </platform>
JV_API BOOL InitPlatform(LPCWSTR configFile);

} // namespace CoreCenter

namespace Core {

// The platform core with a reference. E_POINTER; E_FAIL once the platform has stopped.
JV_API HRESULT GetPlatformCore(IJvCore** ppCore);

} // namespace Core

namespace Boot {

// Applies the "log" and "bundle" entries of the platform core's configuration (InitPlatform). Nonzero
// when a configuration was loaded.
JV_API BOOL InitPlatformCoreConfig();

} // namespace Boot

namespace Misc {

// Queues fn to be called once when the platform stops. Nonzero when queued; 0 for a null function or
// once the platform has stopped.
JV_API BOOL AddToDeadQueue(int order, PFN_JvDeadQueueFunc fn);

// Withdraws what AddToDeadQueue queued (every entry of that order and function). A module that is
// unloaded before the platform stops calls this, so the stop never calls into unloaded code.
// Nonzero when something was withdrawn.
JV_API BOOL RemoveFromDeadQueue(int order, PFN_JvDeadQueueFunc fn);

} // namespace Misc

} // namespace Util
