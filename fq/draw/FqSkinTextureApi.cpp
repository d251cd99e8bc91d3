#include "FqSkinTextureApi.h"

#include <oleauto.h>

#include "atl/ComPtr.h"
#include "fq/FqObjectApi.h"
#include "runtime/FqGuid.h"

// The skin manager's operations in their slot order after IDispatch. Outside the anonymous namespace:
// the implementation lives in another source, and a type local to this one would let the compiler
// assume that no object of it can exist.
struct ISkinMgrCalls : public IDispatch {
    virtual HRESULT STDMETHODCALLTYPE LoadSkin(BSTR path) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetReplaceTexture(BSTR file, BSTR *out) = 0;
    virtual HRESULT STDMETHODCALLTYPE AddListener(IFqSkinChangeListener *listener) = 0;
    virtual HRESULT STDMETHODCALLTYPE RemoveListener(IFqSkinChangeListener *listener) = 0;
};

namespace {

constexpr GUID kSkinMgrService = FqGuid("C8F782ED-C100-411F-B936-C02D6A432587");

atl::CComPtr<ISkinMgrCalls> GetSkinMgr()
{
    atl::CComPtr<IUnknown> service;
    if (FAILED(Util::Fq::GetService(kSkinMgrService, nullptr, reinterpret_cast<void **>(&service))) || !service)
        return nullptr;
    atl::CComPtr<ISkinMgrCalls> manager;
    if (FAILED(service->QueryInterface(kSkinMgrService, reinterpret_cast<void **>(&manager))))
        manager.Detach(); // a failed query hands nothing over, whatever it wrote
    return manager;
}

} // namespace

namespace Util {
namespace Fq {

HRESULT AddSkinChangeListener(IFqSkinChangeListener *listener)
{
    if (!listener)
        return E_FAIL;
    atl::CComPtr<ISkinMgrCalls> manager = GetSkinMgr();
    if (!manager)
        return E_FAIL;
    return manager->AddListener(listener);
}

HRESULT DelSkinChangeListener(IFqSkinChangeListener *listener)
{
    if (!listener)
        return E_FAIL;
    atl::CComPtr<ISkinMgrCalls> manager = GetSkinMgr();
    if (!manager)
        return E_FAIL;
    return manager->RemoveListener(listener);
}

} // namespace Fq
} // namespace Util

BOOL FqGetReplaceTexture(LPCWSTR path, CJvStringW *out)
{
    if (!path || !*path || !out)
        return FALSE;
    atl::CComPtr<ISkinMgrCalls> manager = GetSkinMgr();
    if (!manager)
        return FALSE;
    BSTR file = SysAllocString(path);
    BSTR replacement = nullptr;
    HRESULT hr = file ? manager->GetReplaceTexture(file, &replacement) : E_OUTOFMEMORY;
    manager = nullptr;
    SysFreeString(file);
    BOOL found = FALSE;
    if (hr == S_OK && replacement && *replacement) {
        *out = replacement;
        found = TRUE;
    }
    SysFreeString(replacement);
    return found;
}
