// One core of the core centre: its name, services, classes and configuration.
#pragma once

#include <windows.h>

#include <map>
#include <string>

#include "../jvcore/CJvLock.h"
#include "../extension/CJvExtensionRegistry.h"
#include "atl/ComPtr.h"
#include "mirrane/JvCore.h"

// Keeps the state of one named core: services and class creators keyed by GUID, one configuration
// object and an extension registry. Create builds the object behind a private constructor and
// destructor, so other code can neither place a core on the stack nor delete it and holds it
// through references instead. The service map owns a counted reference for each entry, so a
// service that in turn holds its core forms a cycle that lasts until the map lets go of it.
class CJvCore final : public IJvCore {
public:
    static HRESULT Create(LPCWSTR name, bool platformCore, CJvCore** ppCore);

    // Drops services, classes, extension points and configuration (the platform stops).
    void Shutdown();

    // The core's extension points.
    CJvExtensionRegistry& Extensions() { return m_extensions; }

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // IJvCore
    HRESULT STDMETHODCALLTYPE GetName(BSTR* pName) override;
    LPCWSTR STDMETHODCALLTYPE GetNameRef() override;
    HRESULT STDMETHODCALLTYPE CreateObject(REFCLSID clsid, REFIID riid, void** ppv) override;
    HRESULT STDMETHODCALLTYPE RegisterObjectClass(REFCLSID clsid, PFN_JvClassCreator creator) override;
    HRESULT STDMETHODCALLTYPE RegisterService(REFGUID service, IUnknown* pService) override;
    HRESULT STDMETHODCALLTYPE GetService(REFGUID service, IUnknown** ppService) override;
    HRESULT STDMETHODCALLTYPE GetConfig(IJvData** ppConfig) override;
    HRESULT STDMETHODCALLTYPE GetExtensionPoint(const GUID* point, IUnknown** ppPoint) override;
    HRESULT STDMETHODCALLTYPE GetSkinRoot(BSTR* pRoot) override;
    BOOL STDMETHODCALLTYPE IsPlatformCore() override;
    BOOL STDMETHODCALLTYPE HasOwnService(REFGUID service) override;
    HRESULT STDMETHODCALLTYPE Subscribe(const GUID* point, IUnknown* pListener) override;
    HRESULT STDMETHODCALLTYPE Unsubscribe(const GUID* point, IUnknown* pListener) override;

private:
    // Orders GUIDs by their raw bytes, which is enough for map lookup but is not numeric order: on
    // little-endian Windows a Data1 of 0x100 sorts before a Data1 of 1.
    struct GuidLess {
        bool operator()(const GUID& a, const GUID& b) const { return memcmp(&a, &b, sizeof(GUID)) < 0; }
    };

    CJvCore(LPCWSTR name, bool platformCore);
    ~CJvCore();

    LONG m_ref;
    std::wstring m_name;
    bool m_platform;
    CJvLock m_lock;
    std::map<GUID, atl::CComPtr<IUnknown>, GuidLess> m_services;
    // Plain function pointers without a reference, so the module that holds a creator has to stay
    // loaded while its entry can be used.
    std::map<GUID, PFN_JvClassCreator, GuidLess> m_classes;
    atl::CComPtr<IJvData> m_config;
    CJvExtensionRegistry m_extensions;
};
