// Base of the small sinks that call their owner back: one reference count (the first reference is the
// creator's), QueryInterface for IUnknown, the sink's interface and, for IDispatch-based interfaces,
// IDispatch. The IDispatch operations carry no type information: sinks are called through their
// virtual table only.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <type_traits>

template <class Interface, const IID *InterfaceId>
class CFqRefSink : public Interface {
public:
    STDMETHOD(QueryInterface)(REFIID riid, void **out) override
    {
        if (!out)
            return E_POINTER;
        bool dispatch = std::is_base_of<IDispatch, Interface>::value && IsEqualIID(riid, IID_IDispatch);
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, *InterfaceId) || dispatch) {
            *out = static_cast<Interface *>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHOD_(ULONG, AddRef)() override { return static_cast<ULONG>(++m_ref); }
    STDMETHOD_(ULONG, Release)() override
    {
        LONG count = --m_ref;
        if (count == 0)
            delete this;
        return static_cast<ULONG>(count);
    }

protected:
    CFqRefSink() : m_ref(1) {}
    virtual ~CFqRefSink() = default;

private:
    LONG m_ref;
};

template <class Interface, const IID *InterfaceId>
class CFqDispatchSink : public CFqRefSink<Interface, InterfaceId> {
public:
    STDMETHOD(GetTypeInfoCount)(UINT *count) override
    {
        if (!count)
            return E_POINTER;
        *count = 0;
        return S_OK;
    }
    STDMETHOD(GetTypeInfo)(UINT, LCID, ITypeInfo **info) override
    {
        if (info)
            *info = nullptr;
        return E_NOTIMPL;
    }
    STDMETHOD(GetIDsOfNames)(REFIID, LPOLESTR *, UINT, LCID, DISPID *) override { return E_NOTIMPL; }
    STDMETHOD(Invoke)(DISPID, REFIID, LCID, WORD, DISPPARAMS *, VARIANT *, EXCEPINFO *, UINT *) override
    {
        return E_NOTIMPL;
    }
};
