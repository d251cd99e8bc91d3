// One environment: named objects and named texts, alive while an element tree is built from markup.
// Values are never replaced or removed; the environment is discarded whole.
#pragma once

#include <map>

#include "atl/ComCoClass.h"
#include "atl/ComObjectRoot.h"
#include "atl/ComPtr.h"
#include "atl/DispatchImpl.h"
#include "jv/JvString.h"

#include "FqProxyLib.h"

class CCoFqEnvironment : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                         public atl::CComCoClass<CCoFqEnvironment>,
                         public atl::IDispatchImpl<IFqEnvironment, &IID_IFqEnvironment, &LIBID_FqProxyLib> {
public:
    BEGIN_COM_MAP(CCoFqEnvironment)
        COM_INTERFACE_ENTRY(IFqEnvironment)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    void FinalRelease();

    // E_FAIL for a null object or a name that already has one.
    STDMETHOD(SetObject)(LPCWSTR name, IUnknown *object) override;
    STDMETHOD(GetObject)(LPCWSTR name, IUnknown **object) override;
    // E_FAIL for a name that already has a text.
    STDMETHOD(SetString)(LPCWSTR name, LPCWSTR text) override;
    // A new copy; the caller frees it with SysFreeString.
    STDMETHOD(GetString)(LPCWSTR name, BSTR *text) override;

private:
    std::map<CJvBSTR, atl::CComPtr<IUnknown>> m_objects;
    std::map<CJvBSTR, CJvBSTR> m_texts;
};
