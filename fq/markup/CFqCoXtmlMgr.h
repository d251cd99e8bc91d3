// The xtml manager (one per platform core): a window's markup by name. The platform table maps markup
// names to window ids, the skin table window ids to the skin's own files; a name that either table
// lacks is loaded as it stands.
#pragma once

#include <map>
#include <string>

#include "atl/ComCoClass.h"
#include "atl/ComObjectRoot.h"
#include "atl/DispatchImpl.h"
#include "jv/JvString.h"

#include "FqProxyLib.h"

class CFqCoXtmlMgr
    : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
      public atl::CComCoClass<CFqCoXtmlMgr>,
      public atl::IDispatchImpl<IFqXtmlMgr, &IID_IFqXtmlMgr, &LIBID_FqProxyLib>,
      public atl::IDispatchImpl<IFqCoreBoundService, &IID_IFqCoreBoundService, &LIBID_FqProxyLib> {
public:
    BEGIN_COM_MAP(CFqCoXtmlMgr)
        COM_INTERFACE_ENTRY(IFqXtmlMgr)
        COM_INTERFACE_ENTRY(IFqCoreBoundService)
        COM_INTERFACE_ENTRY2(IDispatch, IFqXtmlMgr)
    END_COM_MAP()

    STDMETHOD(GetXtmlMetadata)(BSTR name, IJvData **metadata) override;
    STDMETHOD(CreateElement)(IJvData *data, IFqElement **element) override;
    // Platform table: file -> window.
    STDMETHOD(SetXtmlWindow)(BSTR window, BSTR file) override;
    // Skin table: window -> file.
    STDMETHOD(SetSkinWindow)(BSTR window, BSTR file) override;
    STDMETHOD(ClearSkinWindows)() override;
    STDMETHOD(SetCoreName)(LPCWSTR coreName) override;

private:
    HRESULT GetMetadataMgr(IFqMetadataMgr **out);

    CJvBSTR m_coreName;
    std::map<std::wstring, std::wstring> m_platform; // markup name -> window id
    std::map<std::wstring, std::wstring> m_skin;     // window id -> skin markup file
};
