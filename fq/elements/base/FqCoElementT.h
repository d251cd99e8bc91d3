// The coclass wrapper pattern: a COM class embeds one implementation object by value and forwards each
// interface method to it, to the virtual operation of the same role (so a derived implementation
// changes behaviour by overriding) or to the non-virtual member of that name. The templates here
// supply the forwarding; a coclass T provides GetImpl() (its implementation, a CFqElement or a class
// derived from it) and, for the secondary interfaces, GetEventSupporter() and GetMsgHookSupporter().
//
//     class CFqCoElement : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
//                          public atl::CComCoClass<CFqCoElement>,
//                          public IFqElementImpl<CFqCoElement, IFqElement, &IID_IFqElement>,
//                          public CFqProvideClassInfoImpl<FqClass_CFqCoElement> { ... };
//
// The constructor of the coclass sets the owner link of its implementation to itself (no reference):
//     CFqCoElement() { m_impl.SetOwner(static_cast<IFqElement *>(this)); }
#pragma once

#include <ocidl.h>

#include "atl/ComPtr.h"
#include "atl/DispatchImpl.h"

#include "FqProxyLib.h"
#include "FqElement.h"
#include "FqElementForward.h"
#include "FqScriptProxy.h"
#include "runtime/FqClassTable.h"
#include "runtime/FqModule.h"

// IFqElement's methods of an interface Itf of the chain (IFqElement or one derived from it).
template <class T, class Itf, const IID *piid>
class IFqElementImpl : public FqForwardIFqElement<T, atl::IDispatchImpl<Itf, piid, &LIBID_FqProxyLib>> {
protected:
    decltype(auto) Impl() { return static_cast<T *>(this)->GetImpl(); }
};

// IFqEventSupporter forwarded to the registry the implementation embeds.
template <class T>
class IFqEventSupporterImpl : public atl::IDispatchImpl<IFqEventSupporter, &IID_IFqEventSupporter, &LIBID_FqProxyLib> {
public:
    STDMETHOD(AddEventListener)(int eventId, IFqEventListener *listener) override
    {
        return Events().AddEventListener(eventId, listener);
    }
    STDMETHOD(AddEventListenerRange)(int first, int last, IFqEventListener *listener) override
    {
        return Events().AddEventListenerRange(first, last, listener);
    }
    STDMETHOD(AddAllEventListener)(IFqEventListener *listener) override { return Events().AddAllEventListener(listener); }
    STDMETHOD(DelEventListener)(int eventId, IFqEventListener *listener) override
    {
        return Events().DelEventListener(eventId, listener);
    }
    STDMETHOD(DelEventListenerAnyId)(IFqEventListener *listener) override
    {
        return Events().DelEventListenerAnyId(listener);
    }
    STDMETHOD(DelEventListenersOfId)(int eventId) override { return Events().DelEventListenersOfId(eventId); }
    STDMETHOD(DelAllEventListener)(IFqEventListener *listener) override { return Events().DelAllEventListener(listener); }
    STDMETHOD(ClearEventListeners)() override { return Events().ClearEventListeners(); }
    STDMETHOD(FireEvent)(int eventId, IJvData *args) override { return Events().FireEvent(eventId, args); }

protected:
    decltype(auto) Events() { return static_cast<T *>(this)->GetEventSupporter(); }
};

// IFqMsgHookSupporter forwarded to the hook chain the implementation embeds. The methods are final: a
// chain that knows this interface as its face (IntroduceToChain) knows what a call through it does.
template <class T>
class IFqMsgHookSupporterImpl
    : public atl::IDispatchImpl<IFqMsgHookSupporter, &IID_IFqMsgHookSupporter, &LIBID_FqProxyLib> {
public:
    STDMETHOD(AddMsgHook)(IFqMsgHook *hook) override final { return Hooks().AddMsgHook(hook); }
    STDMETHOD(DelMsgHook)(IFqMsgHook *hook) override final { return Hooks().DelMsgHook(hook); }
    STDMETHOD(ClearMsgHooks)() override final { return Hooks().ClearMsgHooks(); }
    STDMETHOD(PreviewMsgByHooks)(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                                 BOOL *continueRoute, BOOL *passOn) override final
    {
        return Hooks().PreviewMsgByHooks(target, record, handled, result, continueRoute, passOn);
    }
    STDMETHOD(HandleMsgByHooks)(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                                BOOL *continueRoute, BOOL *passOn) override final
    {
        return Hooks().HandleMsgByHooks(target, record, handled, result, continueRoute, passOn);
    }
    void IntroduceToChain() { Hooks().NoteFace(this); }

protected:
    decltype(auto) Hooks() { return static_cast<T *>(this)->GetMsgHookSupporter(); }
};

// Tells the chain behind a coclass's IFqMsgHookSupporterImpl that the interface forwards to it; a class
// without that forwarder has nothing to tell.
template <class T>
void FqIntroduceHookFace(IFqMsgHookSupporterImpl<T> *face)
{
    face->IntroduceToChain();
}
inline void FqIntroduceHookFace(...) {}

// IProvideClassInfo from the module's embedded type library, by the class's CLSID in the class table.
template <FqClassId cls>
class CFqProvideClassInfoImpl : public IProvideClassInfo {
public:
    STDMETHOD(GetClassInfo)(ITypeInfo **info) override { return FqGetModuleClassInfo(g_fqClasses[cls].clsid, info); }
};
