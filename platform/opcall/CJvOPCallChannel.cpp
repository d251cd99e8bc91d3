/*
 * Connects one object to its counterpart in another client by holding a peer id and a remote
 * object id. A proxy needs Attach, SetRemoteObject and a peer, set by Connect or BindPeer, before
 * Call passes anything to the hub. The same three values decide whether the destructor sends a
 * release to the peer.
 */
#include "CJvOPCallChannel.h"

#include "CJvOPCallHub.h"

HRESULT CJvOPCallChannel::Create(IOPCallChannel** ppChannel)
{
    if (!ppChannel) return E_POINTER;
    CJvOPCallHub::Instance().OnServiceThread();
    *ppChannel = new CJvOPCallChannel();  // the first reference is the caller's
    return S_OK;
}

CJvOPCallChannel::~CJvOPCallChannel()
{
    if (m_proxy && m_peer && m_remote) CJvOPCallHub::Instance().SendRelease(m_peer, m_remote);
}

STDMETHODIMP CJvOPCallChannel::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    // Both bases derive from IUnknown, so it is answered through one fixed base to give the object
    // a single identity.
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IOPCallChannel)) {
        *ppv = static_cast<IOPCallChannel*>(this);
    } else if (IsEqualIID(riid, __uuidof(IJvOPChannelBinding))) {
        *ppv = static_cast<IJvOPChannelBinding*>(this);
    } else {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) CJvOPCallChannel::AddRef() { return ULONG(InterlockedIncrement(&m_refs)); }

STDMETHODIMP_(ULONG) CJvOPCallChannel::Release()
{
    LONG left = InterlockedDecrement(&m_refs);
    // The count was copied to a local first, as members are gone after the delete.
    if (left == 0) delete this;
    return ULONG(left);
}

STDMETHODIMP CJvOPCallChannel::SetRemoteObject(DWORD objectId)
{
    m_remote = objectId;
    return S_OK;
}

STDMETHODIMP CJvOPCallChannel::Connect(DWORD ownClientId, DWORD peerClientId)
{
    CJvOPCallHub& hub = CJvOPCallHub::Instance();
    if (!hub.OnServiceThread()) return RPC_E_WRONG_THREAD;
    // The own id must match the hub's, and a client cannot be its own peer.
    if (ownClientId != hub.ClientId() || peerClientId == 0 || peerClientId == ownClientId) return E_INVALIDARG;
    HRESULT hr = S_OK;
    if (!hub.Connection(peerClientId, &hr)) return hr;
    // Set only once the hub has a connection, so a failed Connect keeps the earlier peer.
    m_peer = peerClientId;
    return S_OK;
}

STDMETHODIMP CJvOPCallChannel::GetPeerClientId(DWORD, DWORD* pPeerClientId)
{
    if (!pPeerClientId) return E_POINTER;
    // A channel without a bound peer answers with the one the hub reports as being served; 0 from
    // both gives E_FAIL.
    DWORD peer = m_peer ? m_peer : CJvOPCallHub::Instance().ServingPeer();
    *pPeerClientId = peer;
    return peer ? S_OK : E_FAIL;
}

STDMETHODIMP CJvOPCallChannel::Call(LPCWSTR name, int count, VARIANT* args, DWORD)
{
    if (!name || count < 0 || (count > 0 && !args)) return E_INVALIDARG;
    if (!m_proxy || !m_peer || !m_remote) return E_FAIL;
    return CJvOPCallHub::Instance().Call(m_peer, m_remote, name, count, args);
}

STDMETHODIMP CJvOPCallChannel::Attach(IJvOPCallObject* owner, BOOL proxy)
{
    m_owner = owner;
    m_proxy = proxy != FALSE;
    return S_OK;
}

STDMETHODIMP CJvOPCallChannel::Disconnect()
{
    // Clearing both ids makes later calls fail with E_FAIL and keeps the destructor from sending a
    // release.
    m_peer = 0;
    m_remote = 0;
    return S_OK;
}
