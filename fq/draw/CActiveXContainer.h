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
        FQ_ACTIVEX_SITE_COM_ENTRIES()
    END_COM_MAP()

    void FinalRelease();
};
