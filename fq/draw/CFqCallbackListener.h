// A small reference-counted listener that calls its owner back on a notification. The owner (not
// counted) clears the link before it is destroyed, so a notification that still arrives afterwards
// does nothing. Base of the draw objects' subscriptions; a subclass maps its interface's notification
// to Notify().
#pragma once

#include <windows.h>

template <class Interface, const IID *InterfaceId, class Owner>
class CFqCallbackListener : public Interface {
public:
    typedef HRESULT (Owner::*Callback)();

    // Null owner or callback: notifications answer S_OK and call nothing.
    void SetOwner(Owner *owner, Callback callback)
    {
        m_owner = owner;
        m_callback = callback;
    }

    STDMETHOD(QueryInterface)(REFIID riid, void **out) override
    {
        if (!out)
            return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) || IsEqualIID(riid, *InterfaceId)) {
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

    // No type information: the listener is called through its virtual table only.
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

protected:
    CFqCallbackListener(Owner *owner, Callback callback) : m_ref(1), m_owner(owner), m_callback(callback) {}
    virtual ~CFqCallbackListener() = default;

    HRESULT Notify()
    {
        if (!m_owner || !m_callback)
            return S_OK;
        return (m_owner->*m_callback)();
    }

private:
    LONG m_ref;
    Owner *m_owner; // borrowed: the owner clears it before it goes
    Callback m_callback;
};
