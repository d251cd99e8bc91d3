// A heap object of a test answering one dispatch-based interface (and IUnknown, IDispatch), made with one
// reference and deleted by its last release; no type information.
#pragma once

#include <windows.h>

template <class Interface, const IID *InterfaceId>
class TestDispatchObject : public Interface {
public:
    STDMETHOD(QueryInterface)(REFIID iid, void **out) override
    {
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == *InterfaceId) {
            *out = static_cast<Interface *>(this);
            this->AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHOD_(ULONG, AddRef)() override { return ++m_refs; }
    STDMETHOD_(ULONG, Release)() override
    {
        ULONG left = --m_refs;
        if (!left)
            delete this;
        return left;
    }
    STDMETHOD(GetTypeInfoCount)(UINT *) override { return E_NOTIMPL; }
    STDMETHOD(GetTypeInfo)(UINT, LCID, ITypeInfo **) override { return E_NOTIMPL; }
    STDMETHOD(GetIDsOfNames)(REFIID, LPOLESTR *, UINT, LCID, DISPID *) override { return E_NOTIMPL; }
    STDMETHOD(Invoke)(DISPID, REFIID, LCID, WORD, DISPPARAMS *, VARIANT *, EXCEPINFO *, UINT *) override
    {
        return E_NOTIMPL;
    }

protected:
    virtual ~TestDispatchObject() = default;

private:
    ULONG m_refs = 1;
};
