// The target of a posted call (IFqPostMessage::PostCall) bound to a member of its owner, held through
// CComSinkPtr: once unbound (the holder went) a late call does nothing and answers 0.
#pragma once

#include "runtime/CFqRefSink.h"
#include "FqPostMessage.h"

template <class Owner>
class CFqPostCallbackSink : public CFqRefSink<IFqPostCallback, &IID_IFqPostCallback> {
public:
    typedef HRESULT (Owner::*Handler)(LONG value);

    void SetOwner(Owner *owner) { m_owner = owner; }
    void Bind(Handler handler) { m_handler = handler; }
    void Unbind()
    {
        m_owner = nullptr;
        m_handler = nullptr;
    }

    STDMETHOD(OnPostCall)(LONG value) override
    {
        if (!m_owner || !m_handler)
            return 0;
        return (m_owner->*m_handler)(value);
    }

private:
    Owner *m_owner = nullptr; // borrowed: the holder unbinds before the owner goes
    Handler m_handler = nullptr;
};
