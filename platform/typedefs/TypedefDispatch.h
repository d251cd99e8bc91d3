// IUnknown reference counting and an IDispatch without type information for the service's objects:
// scripts do not reach them. Derived classes answer QueryInterface themselves.
#pragma once

#include <windows.h>
#include <oleauto.h>

template <class Interface>
class TypedefDispatch : public Interface {
public:
    STDMETHOD_(ULONG, AddRef)() override { return static_cast<ULONG>(InterlockedIncrement(&m_refs)); }
    STDMETHOD_(ULONG, Release)() override
    {
        LONG refs = InterlockedDecrement(&m_refs);
        if (refs == 0)
            delete this;
        return static_cast<ULONG>(refs);
    }
    STDMETHOD(GetTypeInfoCount)(UINT *count) override
    {
        if (count)
            *count = 0;
        return S_OK;
    }
    STDMETHOD(GetTypeInfo)(UINT, LCID, ITypeInfo **) override { return E_NOTIMPL; }
    STDMETHOD(GetIDsOfNames)(REFIID, LPOLESTR *, UINT, LCID, DISPID *) override { return E_NOTIMPL; }
    STDMETHOD(Invoke)(DISPID, REFIID, LCID, WORD, DISPPARAMS *, VARIANT *, EXCEPINFO *, UINT *) override
    {
        return E_NOTIMPL;
    }

protected:
    virtual ~TypedefDispatch() = default;

private:
    LONG m_refs = 1;
};
