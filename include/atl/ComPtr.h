// An owning interface pointer: Release on destruction, AddRef on copy.
#pragma once
#include <memory>

#include <windows.h>
#include <ole2.h>

namespace atl {

template <class T>
class CComPtr {
public:
    CComPtr() : p(nullptr) {}
    CComPtr(T* other) : p(other)
    {
        if (p)
            p->AddRef();
    }
    CComPtr(const CComPtr& other) : CComPtr(other.p) {}
    CComPtr(CComPtr&& other) noexcept : p(other.p) { other.p = nullptr; }
    ~CComPtr() { Release(); }

    CComPtr& operator=(T* other)
    {
        if (other)
            other->AddRef();
        T* old = p;
        p = other;
        if (old)
            old->Release();
        return *this;
    }
    CComPtr& operator=(const CComPtr& other) { return *this = other.p; }
    CComPtr& operator=(CComPtr&& other) noexcept
    {
        if (this != std::addressof(other)) {
            T* old = p;
            p = other.p;
            other.p = nullptr;
            if (old)
                old->Release();
        }
        return *this;
    }

    operator T*() const { return p; }
    T* operator->() const { return p; }
    T& operator*() const { return *p; }
    // For out parameters: the pointer must be empty.
    T** operator&() { return &p; }
    bool operator!() const { return p == nullptr; }

    void Release()
    {
        T* old = p;
        if (old) {
            p = nullptr;
            old->Release();
        }
    }
    // Takes over the caller's reference. The field holds its new value before the old one is released,
    // as with every assignment: a release that re-enters finds the field already changed.
    void Attach(T* other)
    {
        T* old = p;
        p = other;
        if (old)
            old->Release();
    }
    T* Detach()
    {
        T* old = p;
        p = nullptr;
        return old;
    }
    HRESULT CopyTo(T** pp) const
    {
        if (!pp)
            return E_POINTER;
        *pp = p;
        if (p)
            p->AddRef();
        return S_OK;
    }
    // The held object as Q; a failed query leaves *pp null, whatever the object wrote.
    template <class Q>
    HRESULT QueryInterface(Q** pp) const
    {
        if (!pp)
            return E_POINTER;
        *pp = nullptr;
        if (!p)
            return E_POINTER;
        HRESULT hr = p->QueryInterface(__uuidof(Q), reinterpret_cast<void**>(pp));
        if (FAILED(hr))
            *pp = nullptr;
        return hr;
    }
    // Holds source as T (releasing what was held) and answers the query's result; a failed query or a
    // null source leaves this empty.
    HRESULT QueryFrom(IUnknown* source) { return QueryFrom(source, __uuidof(T)); }
    // The same for an id that names T or an interface derived from it (one whose declaration the caller
    // does not see, held as its base).
    HRESULT QueryFrom(IUnknown* source, REFIID iid)
    {
        T* next = nullptr;
        HRESULT hr = E_POINTER;
        if (source) {
            hr = source->QueryInterface(iid, reinterpret_cast<void**>(&next));
            if (FAILED(hr))
                next = nullptr;
        }
        Attach(next);
        return hr;
    }
    // For a call that fills this pointer through an out parameter: a failed call hands nothing over,
    // whatever it wrote there, so the field is emptied without a release. Answers hr.
    HRESULT KeepIfSucceeded(HRESULT hr)
    {
        if (FAILED(hr))
            p = nullptr;
        return hr;
    }
    HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer = nullptr, DWORD context = CLSCTX_ALL)
    {
        Release();
        return ::CoCreateInstance(clsid, outer, context, __uuidof(T), reinterpret_cast<void**>(&p));
    }
    HRESULT CoCreateInstance(LPCOLESTR progId, IUnknown* outer = nullptr, DWORD context = CLSCTX_ALL)
    {
        CLSID clsid;
        HRESULT hr = ::CLSIDFromProgID(progId, &clsid);
        if (FAILED(hr))
            return hr;
        return CoCreateInstance(clsid, outer, context);
    }

    T* p;
};

// An owning pointer filled by QueryInterface from any interface.
template <class T>
class CComQIPtr : public CComPtr<T> {
public:
    CComQIPtr() {}
    CComQIPtr(T* other) : CComPtr<T>(other) {}
    CComQIPtr(IUnknown* other) { this->QueryFrom(other); }
    CComQIPtr& operator=(IUnknown* other)
    {
        this->QueryFrom(other);
        return *this;
    }
};

// COM identity: two interface pointers name one object when their IUnknowns are the same pointer.
inline bool IsSameObject(IUnknown* a, IUnknown* b)
{
    if (a == b)
        return true;
    if (!a || !b)
        return false;
    CComPtr<IUnknown> ua;
    CComPtr<IUnknown> ub;
    ua.QueryFrom(a);
    ub.QueryFrom(b);
    return ua && ua.p == ub.p;
}

}  // namespace atl
