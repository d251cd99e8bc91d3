// The COM class of CFqScript. It keeps the element's script proxy (a FqProxyScript, "me" in its own
// scripts) and lets go of it in Detach.
#pragma once

#include "atl/ComCoClass.h"
#include "atl/ComObjectRoot.h"
#include "elements/base/FqCoElementT.h"
#include "runtime/FqComClass.h"
#include "FqScript.h"
#include "FqScriptForward.h"

#include "CFqScript.h"

class CFqCoScript : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                    public atl::CComCoClass<CFqCoScript>,
                    public CFqScriptableT<FqForwardIFqScript<CFqCoScript, IFqElementImpl<CFqCoScript, IFqScript, &IID_IFqScript>>>,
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

private:
    CFqScript m_impl;
};
