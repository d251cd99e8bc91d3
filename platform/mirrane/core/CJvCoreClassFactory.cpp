/*
 * Serves COM activation by returning the existing platform core, so repeated CreateInstance calls
 * do not make separate objects.
 */
#include "CJvCoreClassFactory.h"

#include "atl/ComPtr.h"

#include "mirrane/JvCore.h"

CJvCoreClassFactory& CJvCoreClassFactory::Instance()
{
    static CJvCoreClassFactory factory;
    return factory;
}

HRESULT STDMETHODCALLTYPE CJvCoreClassFactory::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IClassFactory)) {
        *ppv = static_cast<IClassFactory*>(this);
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

// The factory is a static object, so the counts are constants and no Release can destroy it.
ULONG STDMETHODCALLTYPE CJvCoreClassFactory::AddRef() { return 2; }

ULONG STDMETHODCALLTYPE CJvCoreClassFactory::Release() { return 1; }

HRESULT STDMETHODCALLTYPE CJvCoreClassFactory::CreateInstance(IUnknown* pOuter, REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (pOuter) return CLASS_E_NOAGGREGATION;
    atl::CComPtr<IJvCore> core;
    HRESULT hr = Util::Core::GetPlatformCore(&core);
    if (FAILED(hr)) return hr;
    // QueryInterface gives the caller its own reference; the local one is dropped on return.
    return core->QueryInterface(riid, ppv);
}

HRESULT STDMETHODCALLTYPE CJvCoreClassFactory::LockServer(BOOL lock)
{
    (void)lock;
    return S_OK;
}
