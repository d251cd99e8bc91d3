// Stand-ins of a test answering one dispatch-based interface (and IUnknown, IDispatch); no type
// information. TestDispatchObject lives on the heap, made with one reference and deleted by its last
// release; TestStackDispatch lives as long as its test and only counts, in refs, for the test to check.
#pragma once

#include <windows.h>

template <class Interface, const IID *InterfaceId>
class TestDispatchStubs : public Interface {
public:
    STDMETHOD(QueryInterface)(REFIID iid, void **out) override
    {
        if (!out)
            return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == *InterfaceId) {
            *out = static_cast<Interface *>(this);
            this->AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHOD(GetTypeInfoCount)(UINT *) override { return E_NOTIMPL; }
    STDMETHOD(GetTypeInfo)(UINT, LCID, ITypeInfo **) override { return E_NOTIMPL; }
    STDMETHOD(GetIDsOfNames)(REFIID, LPOLESTR *, UINT, LCID, DISPID *) override { return E_NOTIMPL; }
    STDMETHOD(Invoke)(DISPID, REFIID, LCID, WORD, DISPPARAMS *, VARIANT *, EXCEPINFO *, UINT *) override
    {
        return E_NOTIMPL;
    }
};

template <class Interface, const IID *InterfaceId>
class TestDispatchObject : public TestDispatchStubs<Interface, InterfaceId> {
public:
    STDMETHOD_(ULONG, AddRef)() override { return ++m_refs; }
    STDMETHOD_(ULONG, Release)() override
    {
        ULONG left = --m_refs;
        if (!left)
            delete this;
        return left;
    }

protected:
    virtual ~TestDispatchObject() = default;

private:
    ULONG m_refs = 1;
};

template <class Interface, const IID *InterfaceId>
class TestStackDispatch : public TestDispatchStubs<Interface, InterfaceId> {
public:
    STDMETHOD_(ULONG, AddRef)() override { return ++refs; }
    STDMETHOD_(ULONG, Release)() override { return --refs; }

    ULONG refs = 1;
};
