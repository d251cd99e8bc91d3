// The process-wide draw-cache manager: at most one draw cache per frame. Frames are keys only (not
// counted): whoever creates a frame's cache removes it. The frame's draw-cache flag mirrors whether the
// manager holds a cache for it, so the painter knows which frames to look up.
#pragma once

#include <map>

#include "atl/ComCoClass.h"
#include "atl/ComObjectRoot.h"
#include "atl/ComPtr.h"
#include "atl/DispatchImpl.h"

#include "FqProxyLib.h"
#include "FqDrawCache.h"

class CCoFqDrawCacheMgr
    : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
      public atl::CComCoClass<CCoFqDrawCacheMgr>,
      public atl::IDispatchImpl<IFqDrawCacheMgr, &IID_IFqDrawCacheMgr, &LIBID_FqProxyLib> {
public:
    BEGIN_COM_MAP(CCoFqDrawCacheMgr)
        COM_INTERFACE_ENTRY(IFqDrawCacheMgr)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    void FinalRelease();

    STDMETHOD(GetDrawCache)(IFqFrame *frame, IFqDrawCache **cache) override;
    STDMETHOD(RemoveDrawCache)(IFqFrame *frame) override;
    STDMETHOD(CreateDrawCache)(IFqFrame *frame) override;

private:
    std::map<IFqFrame *, atl::CComPtr<IFqDrawCache>> m_caches; // the frame is a borrowed key
};
