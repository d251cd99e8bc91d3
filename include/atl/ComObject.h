// The plain (not aggregated) form of a COM class: supplies IUnknown and holds one module lock for
// the object's whole life.
#pragma once
#include <new>

#include "atl/ComModule.h"
#include "atl/ComObjectRoot.h"

namespace atl {

template <class Base>
class CComObject : public Base {
public:
    typedef Base _BaseClass;

    explicit CComObject(void* = nullptr) { ModuleLock(); }
    virtual ~CComObject()
    {
        this->m_dwRef = kDestroyingRefCount;
        this->FinalRelease();
        ModuleUnlock();
    }

    STDMETHOD_(ULONG, AddRef)() override { return this->InternalAddRef(); }
    STDMETHOD_(ULONG, Release)() override
    {
        ULONG count = this->InternalRelease();
        if (count == 0)
            delete this;
        return count;
    }
    STDMETHOD(QueryInterface)(REFIID iid, void** ppv) override { return this->_InternalQueryInterface(iid, ppv); }
    template <class Q>
    HRESULT QueryInterface(Q** pp)
    {
        return QueryInterface(__uuidof(Q), reinterpret_cast<void**>(pp));
    }

    // Makes an object with reference count 0 (the caller takes the first reference) after a
    // successful FinalConstruct; on failure *pp is null.
    static HRESULT WINAPI CreateInstance(CComObject<Base>** pp)
    {
        if (!pp)
            return E_POINTER;
        *pp = nullptr;
        CComObject<Base>* p = new (std::nothrow) CComObject<Base>();
        if (!p)
            return E_OUTOFMEMORY;
        p->SetVoid(nullptr);
        p->InternalFinalConstructAddRef();
        HRESULT hr = p->FinalConstruct();
        p->InternalFinalConstructRelease();
        if (FAILED(hr)) {
            delete p;
            return hr;
        }
        *pp = p;
        return hr;
    }
};

}  // namespace atl
