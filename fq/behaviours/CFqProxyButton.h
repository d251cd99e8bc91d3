// The script proxy of a button: the frame's members and events, the button's text, texture and face,
// and OnClick for a left click on the button.
#pragma once

#include "FqProxyT.h"

class CFqProxyButton : public CFqProxyFrameT<CFqProxyButton, IFqProxyButton, &IID_IFqProxyButton, &CLSID_FqProxyButton> {
public:
    BEGIN_COM_MAP(CFqProxyButton)
        COM_INTERFACE_ENTRY(IFqProxyButton)
        COM_INTERFACE_ENTRY2(IDispatch, IFqProxyButton)
        COM_INTERFACE_ENTRY(IProvideClassInfo)
        COM_INTERFACE_ENTRY(IProvideClassInfo2)
        COM_INTERFACE_ENTRY_IID(IID_IFqScriptProxyBind, IFqScriptProxyBind)
    END_COM_MAP()

    HRESULT FinalConstruct();

    STDMETHOD(get_text)(BSTR *value) override;
    STDMETHOD(put_text)(BSTR value) override;
    STDMETHOD(get_texture)(BSTR *value) override;
    STDMETHOD(put_texture)(BSTR value) override;
    STDMETHOD(get_face)(int *value) override;
    STDMETHOD(put_face)(int value) override;
    STDMETHOD(get_OnClick)(VARIANT *value) override;
    STDMETHOD(put_OnClick)(VARIANT value) override;

protected:
    HRESULT OnFrameMsg(IFqFrame *target, tagBaseArg *record) override;

private:
    atl::CComPtr<CFqProxyEvent> m_onClick;
};
