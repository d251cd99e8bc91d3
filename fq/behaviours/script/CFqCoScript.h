// The COM class of CFqScript. It keeps the element's script proxy (a FqProxyScript, "me" in its own
// scripts) and lets go of it in Detach.
#pragma once

#include "atl/ComCoClass.h"
#include "atl/ComObjectRoot.h"
#include "elements/base/FqCoElementT.h"
#include "runtime/FqComClass.h"
#include "FqScript.h"

#include "CFqScript.h"

class CFqCoScript : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                    public atl::CComCoClass<CFqCoScript>,
                    public CFqScriptableT<IFqElementImpl<CFqCoScript, IFqScript, &IID_IFqScript>>,
                    public CFqProvideClassInfoImpl<FqClass_CFqCoScript> {
public:
    BEGIN_COM_MAP(CFqCoScript)
        COM_INTERFACE_ENTRY(IFqScript)
        COM_INTERFACE_ENTRY2(IFqElement, IFqScript)
        COM_INTERFACE_ENTRY2(IDispatch, IFqScript)
        COM_INTERFACE_ENTRY(IProvideClassInfo)
    END_COM_MAP()

    CFqCoScript() { m_impl.SetOwner(static_cast<IFqScript *>(this)); }
    CFqScript &GetImpl() { return m_impl; }

    STDMETHOD(put_language)(BSTR language) override { return m_impl.put_language(language); }
    STDMETHOD(ReservedScriptOperation)(LONG_PTR) override { return E_NOTIMPL; }
    STDMETHOD(LoadCodeFile)(BSTR path) override { return m_impl.LoadCodeFile(path); }
    STDMETHOD(LoadCode)(BSTR code) override { return m_impl.LoadCode(code); }
    STDMETHOD(get_bin)(VARIANT *value) override { return m_impl.get_bin(value); }
    // Declared for scripts; publishing the value is left out on purpose (it would hand scripts objects
    // the markup never named).
    STDMETHOD(AddObject)(BSTR, VARIANT) override { return S_OK; }

private:
    CFqScript m_impl;
};
