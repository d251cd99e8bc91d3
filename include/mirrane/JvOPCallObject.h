// The base of every object that takes part in named calls, and the dispatch of a named call.
//
// The object makes its channel when it is built and attaches itself (served or proxy). Created with
// new and held in atl::CComPtr (the count starts at 0). A proxy sends through Send; a served object
// answers OnCall through a table: the name is compared exactly, then the count (and that the array is
// there when the count is not 0); anything else answers E_FAIL without effect.
#pragma once

#include <windows.h>
#include <wchar.h>

#include "atl/ComPtr.h"
#include "mirrane/JvOPCall.h"

// The channel of one call object, for objects whose reference counting lives elsewhere (COM classes of
// a class layer): made when the owner is built, attached to it.
class CJvOPChannelLink {
public:
    void Make(IJvOPCallObject* owner, bool proxy)
    {
        if (SUCCEEDED(UtilOPCall::CreateChannel(&m_channel))) m_channel->Attach(owner, proxy ? TRUE : FALSE);
    }
    HRESULT GetChannel(IOPCallChannel** ppChannel)
    {
        if (!ppChannel) return E_POINTER;
        *ppChannel = nullptr;
        if (!m_channel) return E_FAIL;
        *ppChannel = m_channel;
        m_channel->AddRef();
        return S_OK;
    }
    // A call to the remote object; E_FAIL without a channel.
    HRESULT Send(LPCWSTR name, int count, VARIANT* args)
    {
        return m_channel ? m_channel->Call(name, count, args, 1) : E_FAIL;
    }
    // Binds a proxy to object id of peer.
    HRESULT BindTo(DWORD peer, DWORD id)
    {
        if (!m_channel) return E_FAIL;
        HRESULT hr = m_channel->Connect(UtilOPCall::GetClientId(), peer);
        return SUCCEEDED(hr) ? m_channel->SetRemoteObject(id) : hr;
    }
    // The client id of the peer this object serves (or is serving now); 0 when none.
    DWORD PeerClientId()
    {
        DWORD peer = 0;
        if (!m_channel || FAILED(m_channel->GetPeerClientId(0, &peer))) return 0;
        return peer;
    }
    // Lets go of the channel: a proxy's remote object then receives "Release".
    void Drop() { m_channel.Release(); }
    bool HasChannel() const { return m_channel != nullptr; }

private:
    atl::CComPtr<IOPCallChannel> m_channel;
};

class CJvOPCallObjectBase : public IJvOPCallObject {
public:
    explicit CJvOPCallObjectBase(bool proxy) { m_link.Make(this, proxy); }
    virtual ~CJvOPCallObjectBase() = default;
    CJvOPCallObjectBase(const CJvOPCallObjectBase&) = delete;
    CJvOPCallObjectBase& operator=(const CJvOPCallObjectBase&) = delete;

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv) return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IJvOPCallObject)) {
            *ppv = static_cast<IJvOPCallObject*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ULONG(InterlockedIncrement(&m_refs)); }
    STDMETHODIMP_(ULONG) Release() override
    {
        LONG left = InterlockedDecrement(&m_refs);
        if (left == 0) delete this;
        return ULONG(left);
    }

    STDMETHODIMP OnCreate() override { return S_OK; }
    // Proxies answer every incoming call with E_FAIL.
    STDMETHODIMP OnCall(LPCWSTR, int, VARIANT*) override { return E_FAIL; }
    STDMETHODIMP GetChannel(IOPCallChannel** ppChannel) override { return m_link.GetChannel(ppChannel); }

    HRESULT Send(LPCWSTR name, int count, VARIANT* args) { return m_link.Send(name, count, args); }
    HRESULT BindTo(DWORD peer, DWORD id) { return m_link.BindTo(peer, id); }
    DWORD PeerClientId() { return m_link.PeerClientId(); }
    void DropChannel() { m_link.Drop(); }
    bool HasChannel() const { return m_link.HasChannel(); }
    DWORD Id() { return UtilOPCall::ObjectId(this); }

private:
    CJvOPChannelLink m_link;
    LONG m_refs = 0;
};

// One row of a named-call table: the name, the count it requires and the handler.
template <class T>
struct JvOPCallRow {
    LPCWSTR name;
    int count;
    HRESULT (T::*handler)(VARIANT* args);
};

template <class T, size_t N>
HRESULT JvOPDispatch(T* self, const JvOPCallRow<T> (&rows)[N], LPCWSTR name, int count, VARIANT* args)
{
    if (!name) return E_FAIL;
    for (const JvOPCallRow<T>& row : rows) {
        if (wcscmp(row.name, name) != 0) continue;
        if (count != row.count || (count > 0 && !args)) return E_FAIL;
        return (self->*row.handler)(args);
    }
    return E_FAIL;
}
