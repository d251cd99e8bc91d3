// The mode exports over the mode manager, which is looked up once and kept.
#include "FqModeApi.h"

#include <utility>

#include "fq/FqFrameApi.h"
#include "fq/FqObjectApi.h"

namespace {

atl::CComPtr<IFqModeMgr> &CachedModeMgr()
{
    // Never destroyed: the stop step lets go of the manager, module unload does not run into it.
    static atl::CComPtr<IFqModeMgr> *cached = new atl::CComPtr<IFqModeMgr>;
    return *cached;
}

} // namespace

namespace Util {
namespace Fq {

atl::CComPtr<IFqModeMgr> GetCachedModeMgr()
{
    atl::CComPtr<IFqModeMgr> &cached = CachedModeMgr();
    if (!cached) {
        // A failed look-up is tried again on the next call.
        atl::CComPtr<IFqModeMgr> found;
        found.KeepIfSucceeded(GetService(IID_IFqModeMgr, nullptr, reinterpret_cast<void **>(&found)));
        cached = std::move(found);
    }
    return cached;
}

void ReleaseCachedModeMgr()
{
    atl::CComPtr<IFqModeMgr> released = std::move(CachedModeMgr());
}

int GetCurrentModeId()
{
    atl::CComPtr<IFqModeMgr> mgr = GetCachedModeMgr();
    if (!mgr)
        return -1;
    int id = -1;
    mgr->GetCurrentModeId(&id);
    return id;
}

BOOL IsFrameReachable(IFqFrame *frame)
{
    atl::CComPtr<IFqModeMgr> mgr = GetCachedModeMgr();
    if (!mgr)
        return TRUE;
    BOOL reachable = TRUE;
    mgr->IsFrameReachable(frame, &reachable);
    return reachable;
}

HRESULT SetCurrentMode(int id)
{
    atl::CComPtr<IFqModeMgr> mgr = GetCachedModeMgr();
    return mgr ? mgr->SetCurrentMode(id) : E_FAIL;
}

HRESULT SetModeAttr(int id, IJvData *attrs)
{
    atl::CComPtr<IFqModeMgr> mgr = GetCachedModeMgr();
    return mgr ? mgr->SetModeAttr(id, attrs) : E_FAIL;
}

} // namespace Fq
} // namespace Util
