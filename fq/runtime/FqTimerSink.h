// A timer callback bound to a member function of its owner, held through CComSinkPtr like every sink.
//
//     CFqTimerSinkPtr<CFqOwner> m_sink;           // member of the owner
//     m_sink.Create(this, &CFqOwner::OnTick);      // once, e.g. in the constructor
//     JvTimer::SetInterval(5000, m_sink, 1);
//     ...
//     JvTimer::EraseTimerCallback(m_sink, 0);
//     m_sink.Clear();                              // also done by the holder's destruction
//
// Clearing unbinds the owner before the holder's reference goes: the timer service may still hold the
// sink for a moment, and a tick that reaches it then does nothing and answers 0. One sink serves all
// timers of its owner, told apart by id.
#pragma once

#include <windows.h>

#include "mirrane/JvTimer.h"
#include "runtime/CComSinkPtr.h"
#include "runtime/CFqRefSink.h"

template <class Owner>
class CFqTimerSink final : public CFqRefSink<IJvTimerCallback, &IID_IJvTimerCallback> {
public:
    typedef void (Owner::*Handler)(UINT timerId);

    void SetOwner(Owner *owner) { m_owner = owner; }
    void Bind(Handler handler) { m_handler = handler; }
    void Unbind()
    {
        m_owner = nullptr;
        m_handler = nullptr;
    }

    int STDMETHODCALLTYPE OnTimer(UINT timerId) override
    {
        if (!m_owner || !m_handler)
            return 0;
        (m_owner->*m_handler)(timerId);
        return 1;
    }
    int STDMETHODCALLTYPE Reserved1() override { return 0; }
    void STDMETHODCALLTYPE Reserved2() override {}

private:
    Owner *m_owner = nullptr; // no reference: the owner holds the sink
    Handler m_handler = nullptr;
};

// The holder of an owner's timer sink: CComSinkPtr with creation and binding in one step, handed to the
// timer service as its callback interface.
template <class Owner>
class CFqTimerSinkPtr : public CComSinkPtr<CFqTimerSink<Owner>> {
public:
    void Create(Owner *owner, typename CFqTimerSink<Owner>::Handler handler)
    {
        CComSinkPtr<CFqTimerSink<Owner>>::Create(owner)->Bind(handler);
    }
    void Clear() { this->Reset(); }
    // The sink as the timer service takes it; null before Create and after Clear. Borrowed.
    operator IJvTimerCallback *() const { return this->Get(); }
};
