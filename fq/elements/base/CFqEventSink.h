// An event listener bound to one member handler of its owner. Owners bind the handler right after
// creation and unbind in their Uninit, so that events arriving later do nothing.
#pragma once

#include "runtime/CFqRefSink.h"
#include "FqElement.h"

template <class Owner>
class CFqEventSink : public CFqDispatchSink<IFqEventListener, &IID_IFqEventListener> {
public:
    typedef HRESULT (Owner::*Handler)(int eventId, IFqEventSupporter *sender, IJvData *args);

    void SetOwner(Owner *owner) { m_owner = owner; }
    void Bind(Handler handler) { m_handler = handler; }
    void Unbind()
    {
        m_owner = nullptr;
        m_handler = nullptr;
    }

    STDMETHOD(OnEvent)(int eventId, IFqEventSupporter *sender, IJvData *args) override
    {
        if (!m_owner || !m_handler)
            return S_OK;
        return (m_owner->*m_handler)(eventId, sender, args);
    }

private:
    Owner *m_owner = nullptr; // borrowed: the owner unbinds before it goes
    Handler m_handler = nullptr;
};
