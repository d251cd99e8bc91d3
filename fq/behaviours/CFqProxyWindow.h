// The script proxy of a popup window and the windows built on it: the frame's members and events and
// the window's minimum size and topmost flag.
#pragma once

#include "FqProxyT.h"

class CFqProxyWindow : public CFqProxyFrameT<CFqProxyWindow, IFqProxyWindow, &IID_IFqProxyWindow, &CLSID_FqProxyWindow> {
public:
    BEGIN_COM_MAP(CFqProxyWindow)
        COM_INTERFACE_ENTRY(IFqProxyWindow)
        COM_INTERFACE_ENTRY2(IDispatch, IFqProxyWindow)
        COM_INTERFACE_ENTRY(IProvideClassInfo)
        COM_INTERFACE_ENTRY(IProvideClassInfo2)
        COM_INTERFACE_ENTRY_IID(IID_IFqScriptProxyBind, IFqScriptProxyBind)
    END_COM_MAP()

    STDMETHOD(get_minWidth)(long *value) override;
    STDMETHOD(get_minHeight)(long *value) override;
    STDMETHOD(put_minSize)(long cx, long cy) override;
    STDMETHOD(get_topmost)(VARIANT_BOOL *value) override;
    STDMETHOD(put_topmost)(VARIANT_BOOL value) override;

private:
    HRESULT MinSizeField(long *value, bool height);
};
