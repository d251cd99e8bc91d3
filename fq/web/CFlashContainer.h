// The Flash element's windowless site: the framework's generic windowless ActiveX site under a class
// of its own. The element creates it directly, not through COM activation.
#pragma once

#include "atl/ComCoClass.h"
#include "atl/ComObjectRoot.h"

#include "draw/CActiveXTemplate.h"
#include "elements/base/FqCoElementT.h"

class CFlashContainer : public atl::CComObjectRootEx<atl::CComSingleThreadModel>,
                        public atl::CComCoClass<CFlashContainer>,
                        public CActiveXContainerImpl<CFlashContainer>,
                        public CFqProvideClassInfoImpl<FqClass_CFlashContainer> {
public:
    BEGIN_COM_MAP(CFlashContainer)
        FQ_ACTIVEX_SITE_COM_ENTRIES()
    END_COM_MAP()

    // A new site with one reference.
    static HRESULT Create(IActiveXContainer **site) { return CreateInstance(site); }

    void FinalRelease()
    {
        Close();
        m_host = nullptr;
    }
};
