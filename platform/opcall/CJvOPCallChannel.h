// The channel of one object: a proxy's sends calls to its remote object and "Release" when its last
// reference goes; a served object's answers which peer it serves.
#pragma once

#include <windows.h>

#include "mirrane/JvOPCall.h"

// What the call service itself needs of a channel it made.
struct IJvOPChannelBinding : public IUnknown {
    virtual DWORD STDMETHODCALLTYPE BoundPeer() = 0;
    virtual void STDMETHODCALLTYPE BindPeer(DWORD peer) = 0;
};
// {3E1F7A52-8C0D-4B69-A4E2-5D7B19C03F86}
__CRT_UUID_DECL(IJvOPChannelBinding, 0x3E1F7A52, 0x8C0D, 0x4B69, 0xA4, 0xE2, 0x5D, 0x7B, 0x19, 0xC0, 0x3F, 0x86)

class CJvOPCallChannel final : public IOPCallChannel, public IJvOPChannelBinding {
public:
    static HRESULT Create(IOPCallChannel** ppChannel);

    // IUnknown
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;

    // IOPCallChannel
    STDMETHODIMP SetRemoteObject(DWORD objectId) override;
    STDMETHODIMP Connect(DWORD ownClientId, DWORD peerClientId) override;
    STDMETHODIMP GetPeerClientId(DWORD reserved, DWORD* pPeerClientId) override;
    STDMETHODIMP Call(LPCWSTR name, int count, VARIANT* args, DWORD flags) override;
    STDMETHODIMP Attach(IJvOPCallObject* owner, BOOL proxy) override;
    STDMETHODIMP Disconnect() override;

    // IJvOPChannelBinding
    DWORD STDMETHODCALLTYPE BoundPeer() override { return m_peer; }
    void STDMETHODCALLTYPE BindPeer(DWORD peer) override { m_peer = peer; }

private:
    CJvOPCallChannel() = default;
    ~CJvOPCallChannel();

    LONG m_refs = 1;
    IJvOPCallObject* m_owner = nullptr;  // borrowed: the owner holds the channel
    bool m_proxy = false;
    DWORD m_peer = 0;
    DWORD m_remote = 0;
};
