// The script proxy of a frame or a control that is not a button: the frame members and events.
#pragma once

#include "FqProxyT.h"

class CFqProxyFrame : public CFqProxyFrameT<CFqProxyFrame, IFqProxyFrame, &IID_IFqProxyFrame, &CLSID_FqProxyFrame> {
public:
    BEGIN_COM_MAP(CFqProxyFrame)
        COM_INTERFACE_ENTRY(IFqProxyFrame)
        COM_INTERFACE_ENTRY2(IDispatch, IFqProxyFrame)
        COM_INTERFACE_ENTRY(IProvideClassInfo)
        COM_INTERFACE_ENTRY(IProvideClassInfo2)
        COM_INTERFACE_ENTRY_IID(IID_IFqScriptProxyBind, IFqScriptProxyBind)
    END_COM_MAP()
};
