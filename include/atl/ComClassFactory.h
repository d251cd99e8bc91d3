// The standard class factory: creates instances through the object map's instance creator and
// keeps the module locked while a client holds a server lock.
#pragma once
#include "atl/ComInterfaceMap.h"
#include "atl/ComObjectRoot.h"
#include "atl/ObjectMap.h"

namespace atl {

class CComClassFactory : public IClassFactory, public CComObjectRootEx<CComMultiThreadModel> {
public:
    BEGIN_COM_MAP(CComClassFactory)
        COM_INTERFACE_ENTRY(IClassFactory)
    END_COM_MAP()

    CComClassFactory() : m_pfnCreateInstance(nullptr), m_serverLocks(0) {}
    // The creator hands the instance creator over as its argument.
    void SetVoid(void* pv) { m_pfnCreateInstance = reinterpret_cast<CreatorFunc>(pv); }

    STDMETHOD(CreateInstance)(IUnknown* outer, REFIID riid, void** ppv) override;
    // An unlock without a matching lock of this factory is ignored, so a careless client cannot take
    // away the locks of live objects.
    STDMETHOD(LockServer)(BOOL lock) override;

private:
    CreatorFunc m_pfnCreateInstance;
    LONG m_serverLocks;
};

}  // namespace atl
