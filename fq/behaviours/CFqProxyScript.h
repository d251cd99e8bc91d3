// The script proxy of the script element ("me" in its own scripts): the element members and the
// script element's code loading and global object. The script element has no hook chain, so this proxy
// hears no frame messages.
#pragma once

#include "FqProxyT.h"

class CFqProxyScript : public CFqProxyT<CFqProxyScript, IFqProxyScript, &IID_IFqProxyScript, &CLSID_FqProxyScript> {
public:
    BEGIN_COM_MAP(CFqProxyScript)
        COM_INTERFACE_ENTRY(IFqProxyScript)
        COM_INTERFACE_ENTRY2(IDispatch, IFqProxyScript)
        COM_INTERFACE_ENTRY(IProvideClassInfo)
        COM_INTERFACE_ENTRY(IProvideClassInfo2)
        COM_INTERFACE_ENTRY_IID(IID_IFqScriptProxyBind, IFqScriptProxyBind)
    END_COM_MAP()

    STDMETHOD(get_bin)(VARIANT *value) override;
    STDMETHOD(AddObject)(BSTR name, VARIANT value) override;
    STDMETHOD(LoadCode)(BSTR code) override;
    STDMETHOD(LoadCodeFile)(BSTR path) override;

protected:
    HRESULT OnFrameMsg(IFqFrame *, tagBaseArg *) override { return E_NOTIMPL; }
};
