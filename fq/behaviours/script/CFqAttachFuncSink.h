// An attach listener bound to member handlers of its owner: the element it listens to holds the sink,
// the owner holds it through CComSinkPtr. Once unbound (the holder went), a call does nothing and
// answers 0; so does a direction without a handler.
#pragma once

#include "runtime/CFqRefSink.h"
#include "FqElement.h"

template <class Owner>
class CFqAttachFuncSink : public CFqDispatchSink<IFqAttachListener, &IID_IFqAttachListener> {
public:
    typedef HRESULT (Owner::*Handler)(IFqElement *element, BOOL direct);

    void SetOwner(Owner *owner) { m_owner = owner; }
    void Bind(Handler attached, Handler detached)
    {
        m_attached = attached;
        m_detached = detached;
    }
    void Unbind()
    {
        m_owner = nullptr;
        m_attached = nullptr;
        m_detached = nullptr;
    }

    STDMETHOD(OnElementAttached)(IFqElement *element, BOOL direct) override
    {
        return Call(m_attached, element, direct);
    }
    STDMETHOD(OnElementDetached)(IFqElement *element, BOOL direct) override
    {
        return Call(m_detached, element, direct);
    }

private:
    HRESULT Call(Handler handler, IFqElement *element, BOOL direct)
    {
        if (!m_owner || !handler)
            return 0;
        return (m_owner->*handler)(element, direct);
    }

    Owner *m_owner = nullptr; // borrowed: the holder unbinds before the owner goes
    Handler m_attached = nullptr;
    Handler m_detached = nullptr;
};
