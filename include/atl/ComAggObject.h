// The aggregated form of a COM class: this object is the inner, non-delegating IUnknown handed to
// the outer object; the class itself lives in it as a CComContainedObject. Holds one module lock.
#pragma once
#include "atl/ComContainedObject.h"
#include "atl/ComModule.h"
#include "atl/ComObjectRoot.h"

namespace atl {

template <class Contained>
class CComAggObject : public IUnknown, public CComObjectRootEx<typename Contained::_ThreadModel> {
public:
    explicit CComAggObject(void* outer) : m_contained(outer) { ModuleLock(); }
    virtual ~CComAggObject()
    {
        this->m_dwRef = kDestroyingRefCount;
        m_contained.FinalRelease();
        ModuleUnlock();
    }

    HRESULT FinalConstruct() { return m_contained.FinalConstruct(); }
    void FinalRelease() {}

    STDMETHOD_(ULONG, AddRef)() override { return this->InternalAddRef(); }
    STDMETHOD_(ULONG, Release)() override
    {
        ULONG count = this->InternalRelease();
        if (count == 0)
            delete this;
        return count;
    }
    STDMETHOD(QueryInterface)(REFIID iid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (::IsEqualIID(iid, IID_IUnknown)) {
            *ppv = static_cast<IUnknown*>(this);
            AddRef();
            return S_OK;
        }
        return m_contained._InternalQueryInterface(iid, ppv);
    }

    CComContainedObject<Contained> m_contained;
};

}  // namespace atl
