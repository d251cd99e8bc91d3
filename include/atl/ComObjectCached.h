// The wrapper of class factories kept in the object map: the map's own reference holds no module
// lock, every further reference (a client holding the factory) holds one.
#pragma once
#include "atl/ComModule.h"
#include "atl/ComObjectRoot.h"

namespace atl {

template <class Base>
class CComObjectCached : public Base {
public:
    explicit CComObjectCached(void* = nullptr) {}
    virtual ~CComObjectCached()
    {
        this->m_dwRef = kDestroyingRefCount;
        this->FinalRelease();
    }

    STDMETHOD_(ULONG, AddRef)() override
    {
        ULONG count = this->InternalAddRef();
        if (count == 2)
            ModuleLock();
        return count;
    }
    STDMETHOD_(ULONG, Release)() override
    {
        ULONG count = this->InternalRelease();
        if (count == 0)
            delete this;
        else if (count == 1)
            ModuleUnlock();
        return count;
    }
    STDMETHOD(QueryInterface)(REFIID iid, void** ppv) override { return this->_InternalQueryInterface(iid, ppv); }
};

}  // namespace atl
