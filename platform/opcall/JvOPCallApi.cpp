// The exported functions of the call service.
#include "mirrane/JvOPCall.h"

#include "CJvOPCallChannel.h"
#include "CJvOPCallHub.h"

namespace UtilOPCall {

BOOL Init(DWORD clientId) { return CJvOPCallHub::Instance().Init(clientId); }

DWORD GetClientId() { return CJvOPCallHub::Instance().ClientId(); }

BOOL AddObjectFactory(IJvOPObjectFactory* factory) { return CJvOPCallHub::Instance().AddFactory(factory); }

BOOL JvCreateObject(DWORD peerClientId, LPCWSTR clsidText, IJvOPCallObject* proxy)
{
    return CJvOPCallHub::Instance().CreateRemote(peerClientId, clsidText, proxy);
}

BOOL JvRegisterObjcet(IJvOPCallObject* object) { return CJvOPCallHub::Instance().Register(object); }

// The id is the object's address cut to 32 bits, so it stays the same while the object lives, and
// a null object gives 0.
DWORD ObjectId(IJvOPCallObject* object) { return DWORD(reinterpret_cast<UINT_PTR>(object)); }

HRESULT CreateChannel(IOPCallChannel** ppChannel)
{
    return CJvOPCallChannel::Create(ppChannel);
}

// The result is TRUE whatever the hub does with the expectation, so callers learn nothing from it;
// IsConnected is the call that asks about the peer itself.
BOOL ExpectPeer(DWORD peerClientId, LPCWSTR imagePath, DWORD processId)
{
    CJvOPCallHub::Instance().ExpectPeer(peerClientId, imagePath, processId);
    return TRUE;
}

BOOL IsConnected(DWORD peerClientId) { return CJvOPCallHub::Instance().IsConnected(peerClientId); }

} // namespace UtilOPCall
