// The "jvfile:" protocol object: registers the scheme for the process (counted, through the Internet
// session, never in the registry), keeps the data sources program code registers for exact URLs, and
// is the class factory the session asks for each binding. Every CreateInstance makes a binding object
// of its own (CIEUrlBinding), so two bindings never share a file or a source.
#pragma once

#include <windows.h>
#include <urlmon.h>

#include <map>
#include <string>

#include "atl/ComCoClass.h"
#include "atl/ComObjectRoot.h"
#include "atl/ComPtr.h"
#include "atl/DispatchImpl.h"

#include "FqProxyLib.h"
#include "FqWeb.h"
#include "elements/base/FqCoElementT.h"

class CIEUrlProtocol : public atl::CComObjectRootEx<atl::CComSingleThreadModel>,
                       public atl::CComCoClass<CIEUrlProtocol>,
                       public atl::IDispatchImpl<IIEUrlProtocol, &IID_IIEUrlProtocol, &LIBID_FqProxyLib>,
                       public IClassFactory,
                       public CFqProvideClassInfoImpl<FqClass_CIEUrlProtocol> {
public:
    static const wchar_t kScheme[]; // "jvfile"

    BEGIN_COM_MAP(CIEUrlProtocol)
        COM_INTERFACE_ENTRY(IIEUrlProtocol)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(IClassFactory)
        COM_INTERFACE_ENTRY(IProvideClassInfo)
    END_COM_MAP()

    // A new protocol object with one reference.
    static HRESULT Create(IIEUrlProtocol **protocol);

    void FinalRelease();

    STDMETHOD(RegisterNameSpace)() override;
    STDMETHOD(UnregisterNameSpace)() override;
    STDMETHOD(RegisterUrlSource)(BSTR url, IUnknown *source) override;
    STDMETHOD(UnregisterUrlSource)(BSTR url, IUnknown *source) override;

    STDMETHOD(CreateInstance)(IUnknown *outer, REFIID iid, void **out) override;
    STDMETHOD(LockServer)(BOOL) override { return S_OK; }

    // The source registered for exactly this URL, or null.
    atl::CComPtr<IUnknown> FindSource(const std::wstring &url) const;
    int RegistrationCount() const { return m_registrations; }

private:
    int m_registrations = 0;
    std::map<std::wstring, atl::CComPtr<IUnknown>> m_sources;
};
