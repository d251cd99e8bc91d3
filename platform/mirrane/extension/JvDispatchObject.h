// Base of the extension framework's own objects: one reference count, QueryInterface for IUnknown,
// IDispatch (dispatch-based interfaces) and the interfaces listed, no type information.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <type_traits>

template <class Primary>
class JvUnknownObject : public Primary {
public:
    STDMETHOD_(ULONG, AddRef)() override { return (ULONG)InterlockedIncrement(&m_ref); }
    STDMETHOD_(ULONG, Release)() override
    {
        LONG left = InterlockedDecrement(&m_ref);
        if (!left) delete this;
        return (ULONG)left;
    }

protected:
    virtual ~JvUnknownObject() = default;
    // The interface asked for, or null; the derived class answers its further interfaces.
    virtual void* Find(REFIID riid)
    {
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, __uuidof(Primary))) return static_cast<Primary*>(this);
        if (std::is_base_of<IDispatch, Primary>::value && IsEqualIID(riid, IID_IDispatch)) return static_cast<Primary*>(this);
        return nullptr;
    }

public:
    STDMETHOD(QueryInterface)(REFIID riid, void** ppv) override
    {
        if (!ppv) return E_POINTER;
        *ppv = Find(riid);
        if (!*ppv) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }

private:
    LONG m_ref = 1;
};

template <class Primary>
class JvDispatchObject : public JvUnknownObject<Primary> {
public:
    STDMETHOD(GetTypeInfoCount)(UINT* count) override
    {
        if (!count) return E_POINTER;
        *count = 0;
        return S_OK;
    }
    STDMETHOD(GetTypeInfo)(UINT, LCID, ITypeInfo** info) override
    {
        if (info) *info = nullptr;
        return E_NOTIMPL;
    }
    STDMETHOD(GetIDsOfNames)(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHOD(Invoke)(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }
};
