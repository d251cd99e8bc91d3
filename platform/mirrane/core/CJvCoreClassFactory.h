// The class factory of CLSID_JvPlatformCore: hands out the platform core itself.
#pragma once

#include <windows.h>
#include <unknwn.h>

class CJvCoreClassFactory final : public IClassFactory {
public:
    // The one static instance; it is not counted.
    static CJvCoreClassFactory& Instance();

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* pOuter, REFIID riid, void** ppv) override;
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override;

private:
    CJvCoreClassFactory() = default;
};
