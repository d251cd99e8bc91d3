// Instance creators used by the object map and the class factory. T is one of the wrappers
// (CComObject, CComAggObject, CComObjectCached).
#pragma once
#include <new>

#include <windows.h>
#include <ole2.h>

namespace atl {

template <class T>
class CComCreator {
public:
    // Builds T, runs its FinalConstruct and queries it for riid; the object is deleted on failure.
    static HRESULT WINAPI CreateInstance(void* pv, REFIID riid, void** ppv)
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        T* p = new (std::nothrow) T(pv);
        if (!p)
            return E_OUTOFMEMORY;
        p->SetVoid(pv);
        p->InternalFinalConstructAddRef();
        HRESULT hr = p->FinalConstruct();
        p->InternalFinalConstructRelease();
        if (SUCCEEDED(hr))
            hr = p->QueryInterface(riid, ppv);
        if (FAILED(hr))
            delete p;
        return hr;
    }
};

// Plain form without an outer unknown, aggregated form with one (which must ask for IUnknown).
template <class Plain, class Aggregated>
class CComCreator2 {
public:
    static HRESULT WINAPI CreateInstance(void* outer, REFIID riid, void** ppv)
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (!outer)
            return Plain::CreateInstance(nullptr, riid, ppv);
        if (!::IsEqualIID(riid, IID_IUnknown))
            return CLASS_E_NOAGGREGATION;
        return Aggregated::CreateInstance(outer, riid, ppv);
    }
};

template <HRESULT hr>
class CComFailCreator {
public:
    static HRESULT WINAPI CreateInstance(void*, REFIID, void** ppv)
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        return hr;
    }
};

}  // namespace atl
