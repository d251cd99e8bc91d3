/*
 * Keeps at most one draw cache per frame, in a map keyed by the frame's pointer, and sets the
 * frame's cache flag to match when an entry is added or removed. The map holds no reference to the
 * frame, so RemoveDrawCache has to run before the frame goes away. GetDrawCacheMgr finds the
 * manager through the service registry.
 */
#include "CCoFqDrawCacheMgr.h"

#include <utility>

#include "fq/FqObjectApi.h"
#include "runtime/FqComClass.h"
#include "runtime/FqRegistry.h"

#include "FqDrawCacheApi.h"

FQ_COM_CLASS(CCoFqDrawCacheMgr, IFqDrawCacheMgr);

void CCoFqDrawCacheMgr::FinalRelease()
{
    std::map<IFqFrame *, atl::CComPtr<IFqDrawCache>> caches;
    // Emptied before the releases, so a call coming back in finds no entries.
    caches.swap(m_caches);
    for (auto &item : caches)
        item.second = nullptr; // in key order
}

STDMETHODIMP CCoFqDrawCacheMgr::GetDrawCache(IFqFrame *frame, IFqDrawCache **cache)
{
    if (!cache)
        return E_POINTER;
    auto it = m_caches.find(frame);
    if (it == m_caches.end())
        return S_FALSE;
    return it->second.CopyTo(cache);
}

STDMETHODIMP CCoFqDrawCacheMgr::RemoveDrawCache(IFqFrame *frame)
{
    auto it = m_caches.find(frame);
    if (it == m_caches.end())
        return S_FALSE;
    atl::CComPtr<IFqDrawCache> cache = std::move(it->second);
    // The entry is gone before the cache is released. CreateDrawCache refuses null, so a null
    // frame finds no entry and is not dereferenced.
    m_caches.erase(it);
    cache = nullptr;
    frame->put_drawCacheFlag(FALSE);
    return S_OK;
}

STDMETHODIMP CCoFqDrawCacheMgr::CreateDrawCache(IFqFrame *frame)
{
    if (!frame)
        return E_INVALIDARG;
    if (m_caches.count(frame))
        return S_FALSE;
    atl::CComPtr<IFqDrawCache> cache;
    HRESULT hr = Util::Fq::CreateObject(IID_IFqDrawCache, cache);
    if (FAILED(hr) || !cache)
        return FAILED(hr) ? hr : E_FAIL;
    m_caches[frame] = std::move(cache);
    frame->put_drawCacheFlag(TRUE);
    return S_OK;
}

namespace Util {
namespace Fq {

// On success the caller owns the reference in out; on failure out is untouched.
BOOL GetDrawCacheMgr(IFqDrawCacheMgr **out)
{
    if (!out)
        return FALSE;
    atl::CComPtr<IUnknown> service;
    if (!GetServiceForGetter(IID_IFqDrawCacheMgr, reinterpret_cast<void **>(&service)) || !service)
        return FALSE;
    // The registry hands out the registration's interface; ask for ours to be sure of the type.
    atl::CComPtr<IFqDrawCacheMgr> mgr;
    HRESULT hr = mgr.QueryFrom(service);
    service = nullptr;
    if (FAILED(hr) || !mgr)
        return FALSE;
    *out = mgr.Detach();
    return TRUE;
}

} // namespace Fq
} // namespace Util
