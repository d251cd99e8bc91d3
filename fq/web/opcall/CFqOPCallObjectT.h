// The common part of the out-of-process proxies and callback objects: a COM class of the module with
// its channel (proxy or served), IJvOPCallObject and its class information.
#pragma once

#include <windows.h>

#include "atl/ComCoClass.h"
#include "atl/ComObjectRoot.h"
#include "elements/base/FqCoElementT.h"
#include "mirrane/JvOPCallObject.h"

template <class T, FqClassId Cls, bool Proxy>
class CFqOPCallObjectT : public atl::CComObjectRootEx<atl::CComSingleThreadModel>,
                         public atl::CComCoClass<T>,
                         public IJvOPCallObject,
                         public CFqProvideClassInfoImpl<Cls> {
public:
    // One IUnknown for the two bases that bring it (the plain form supplies it).
    STDMETHOD(QueryInterface)(REFIID iid, void **ppv) override = 0;
    STDMETHOD_(ULONG, AddRef)() override = 0;
    STDMETHOD_(ULONG, Release)() override = 0;

    HRESULT FinalConstruct()
    {
        m_link.Make(this, Proxy);
        return S_OK;
    }
    STDMETHOD(OnCreate)() override { return S_OK; }
    // A proxy answers every incoming call with E_FAIL.
    STDMETHOD(OnCall)(LPCWSTR, int, VARIANT*) override { return E_FAIL; }
    STDMETHOD(GetChannel)(IOPCallChannel **channel) override { return m_link.GetChannel(channel); }

    DWORD Id() { return UtilOPCall::ObjectId(this); }
    HRESULT BindTo(DWORD peer, DWORD id) { return m_link.BindTo(peer, id); }
    void DropChannel() { m_link.Drop(); }
    bool HasChannel() const { return m_link.HasChannel(); }

    // A new object of the class, held by the caller.
    static HRESULT Make(atl::CComPtr<T> &out)
    {
        atl::CComObject<T> *made = nullptr;
        HRESULT hr = atl::CComObject<T>::CreateInstance(&made);
        if (FAILED(hr) || !made)
            return FAILED(hr) ? hr : E_OUTOFMEMORY;
        out = made;
        return S_OK;
    }

protected:
    // A callback's "Release": it lets go of its channel, then Velkin's table lets go of it.
    HRESULT Dropped()
    {
        m_link.Drop();
        return S_OK;
    }
    // The same as a row of a receiver's call table.
    HRESULT Dropped(VARIANT *) { return Dropped(); }

    CJvOPChannelLink m_link;
};

#define FQ_OPCALL_COM_MAP(Class)                  \
    BEGIN_COM_MAP(Class)                          \
        COM_INTERFACE_ENTRY(IJvOPCallObject)      \
        COM_INTERFACE_ENTRY(IProvideClassInfo)    \
    END_COM_MAP()
