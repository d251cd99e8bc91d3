// The metadata manager (one per platform core): markup files as data trees, by path. A file's ".gmd"
// twin (the tree's binary form) is read in place of the XML when it exists; loaded trees are cached
// by the file text as given while the framework-wide cache setting is on.
#pragma once

#include <map>
#include <string>

#include "atl/ComCoClass.h"
#include "atl/ComObjectRoot.h"
#include "atl/ComPtr.h"
#include "atl/DispatchImpl.h"
#include "jv/JvString.h"

#include "FqProxyLib.h"

class CFqCoMetadataMgr
    : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
      public atl::CComCoClass<CFqCoMetadataMgr>,
      public atl::IDispatchImpl<IFqMetadataMgr, &IID_IFqMetadataMgr, &LIBID_FqProxyLib>,
      public atl::IDispatchImpl<IFqCoreBoundService, &IID_IFqCoreBoundService, &LIBID_FqProxyLib> {
public:
    BEGIN_COM_MAP(CFqCoMetadataMgr)
        COM_INTERFACE_ENTRY(IFqMetadataMgr)
        COM_INTERFACE_ENTRY(IFqCoreBoundService)
        COM_INTERFACE_ENTRY2(IDispatch, IFqMetadataMgr)
    END_COM_MAP()

    // path: a file, or a file, "|" and the name of a node of its tree. E_FAIL (and a log line naming
    // the file and the node) when the file cannot be loaded or the node is missing.
    STDMETHOD(GetMetadata)(BSTR path, IJvData **metadata) override;
    STDMETHOD(CreateElement)(IJvData *data, IFqElement **element) override;
    STDMETHOD(ClearCache)(BSTR prefix) override;
    STDMETHOD(SetCoreName)(LPCWSTR coreName) override;

private:
    HRESULT LoadMarkupFile(const CJvStringW &file, IJvData *tree);
    HRESULT LoadTwin(const CJvStringW &twin, IJvData *tree);

    CJvBSTR m_coreName;
    std::map<std::wstring, atl::CComPtr<IJvData>> m_cache;
};
