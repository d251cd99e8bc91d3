// The platform's deferred-call callback bound to one member handler of its owner (JvTimer's
// SetAsyncCallback). Held through CComSinkPtr: after the holder went, a call does nothing and answers 0.
#pragma once

#include "runtime/CFqRefSink.h"
#include "mirrane/JvTimer.h"

template <class Owner>
class CFqAsyncSink : public CFqRefSink<IJvAsyncCallback, &IID_IJvAsyncCallback> {
public:
    typedef int (Owner::*Handler)(UINT id);

    void SetOwner(Owner *owner) { m_owner = owner; }
    void Bind(Handler handler) { m_handler = handler; }
    void Unbind()
    {
        m_owner = nullptr;
        m_handler = nullptr;
    }

    int STDMETHODCALLTYPE OnEvent(UINT id) override
    {
        if (!m_owner || !m_handler)
            return 0;
        return (m_owner->*m_handler)(id);
    }
    int STDMETHODCALLTYPE Reserved1() override { return 0; }
    void STDMETHODCALLTYPE Reserved2() override {}

private:
    Owner *m_owner = nullptr; // borrowed: the holder unbinds before the owner goes
    Handler m_handler = nullptr;
};
