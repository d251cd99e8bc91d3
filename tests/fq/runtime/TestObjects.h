// Small hand-made COM objects for the registry tests: reference counts that can be read back, and a
// core-bound service that remembers the core name it was told.
#pragma once

#include <windows.h>

#include <string>

#include "FqRuntime.h"

// Starts with one reference that belongs to whoever created it, and deletes itself when the count
// reaches zero, so it must be allocated with new.
class CountedObject : public IUnknown {
public:
    ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&m_refs); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        // The result is kept in a local because the member must not be read once the object has
        // deleted itself.
        LONG refs = InterlockedDecrement(&m_refs);
        if (refs == 0) {
            ++s_destroyed;
            delete this;
        }
        return refs;
    }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void **out) override
    {
        if (IsEqualIID(iid, IID_IUnknown)) {
            *out = static_cast<IUnknown *>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    virtual ~CountedObject() = default;

    LONG refs() const { return m_refs; }
    // Static so that it can still be read after the instance is gone. It counts over all instances
    // and is not reset here, so compare it with an earlier reading.
    static int s_destroyed;

private:
    LONG m_refs = 1;
};

class BoundService : public IFqCoreBoundService {
public:
    ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&m_refs); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        LONG refs = InterlockedDecrement(&m_refs);
        if (refs == 0)
            delete this;
        return refs;
    }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void **out) override
    {
        // One pointer serves all three identities, because the interfaces form a single chain of
        // inheritance.
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) ||
            IsEqualIID(iid, IID_IFqCoreBoundService)) {
            *out = static_cast<IFqCoreBoundService *>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // The IDispatch methods exist only to make the class concrete; each answers E_NOTIMPL.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo **) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR *, UINT, LCID, DISPID *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS *, VARIANT *, EXCEPINFO *, UINT *) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetCoreName(LPCWSTR name) override
    {
        ++namings;
        // A null name is recorded as visible text, so a test can tell it from an empty name.
        coreName = name ? name : L"(null)";
        // The registry caches the instance only after it was told its name.
        refsWhenNamed = m_refs;
        return S_OK;
    }
    virtual ~BoundService() = default;

    LONG refs() const { return m_refs; }
    std::wstring coreName;
    int namings = 0;
    // Reads 1 if only the creator's reference existed when the name arrived; 0 means the service
    // was never named.
    LONG refsWhenNamed = 0;

private:
    LONG m_refs = 1;
};
