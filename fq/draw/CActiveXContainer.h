// The windowless ActiveX site: hosts one control, created by CLSID, in place in a window the framework
// owns. Its owner paints the control's view and routes input itself (the Flash draw object).
#pragma once

#include "atl/ComCoClass.h"
#include "atl/ComObjectRoot.h"

#include "CActiveXTemplate.h"
#include "elements/base/FqCoElementT.h"

class CActiveXContainer : public atl::CComObjectRootEx<atl::CComSingleThreadModel>,
                          public atl::CComCoClass<CActiveXContainer>,
                          public CActiveXContainerImpl<CActiveXContainer>,
                          public CFqProvideClassInfoImpl<FqClass_CActiveXContainer> {
public:
    BEGIN_COM_MAP(CActiveXContainer)
        COM_INTERFACE_ENTRY(IActiveXContainer)
        COM_INTERFACE_ENTRY(IOleClientSite)
        COM_INTERFACE_ENTRY(IOleContainer)
        COM_INTERFACE_ENTRY(IParseDisplayName)
        COM_INTERFACE_ENTRY(IOleInPlaceFrame)
        COM_INTERFACE_ENTRY(IOleInPlaceUIWindow)
        COM_INTERFACE_ENTRY(IOleCommandTarget)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(IOleInPlaceSiteWindowless)
        COM_INTERFACE_ENTRY(IOleInPlaceSiteEx)
        COM_INTERFACE_ENTRY(IOleInPlaceSite)
        COM_INTERFACE_ENTRY2(IOleWindow, IOleInPlaceSiteWindowless)
        COM_INTERFACE_ENTRY(IProvideClassInfo)
    END_COM_MAP()

    void FinalRelease();
};
