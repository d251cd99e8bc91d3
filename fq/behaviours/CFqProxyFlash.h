// The script proxy of the Flash control element: the frame's members and events, and the hosted
// player itself as "flash".
#pragma once

#include "FqProxyT.h"

class CFqProxyFlash : public CFqProxyFrameT<CFqProxyFlash, IFqProxyFlash, &IID_IFqProxyFlash, &CLSID_FqProxyFlash> {
public:
    BEGIN_COM_MAP(CFqProxyFlash)
        COM_INTERFACE_ENTRY(IFqProxyFlash)
        COM_INTERFACE_ENTRY2(IDispatch, IFqProxyFlash)
        COM_INTERFACE_ENTRY(IProvideClassInfo)
        COM_INTERFACE_ENTRY(IProvideClassInfo2)
        COM_INTERFACE_ENTRY_IID(IID_IFqScriptProxyBind, IFqScriptProxyBind)
    END_COM_MAP()

    STDMETHOD(get_flash)(VARIANT *value) override;
};
