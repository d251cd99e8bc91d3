// The timer service the layout family's repeats run on: the platform's JvTimer, or a stand-in a test
// installs and ticks itself. A timer sink binds the ticks to a member of its owner; the owner unbinds
// it before it goes, so a tick already queued does nothing.
#pragma once

#include <windows.h>

#include "mirrane/JvTimer.h"

class FqTimerService {
public:
    virtual ~FqTimerService() {}
    virtual int SetInterval(UINT milliseconds, IJvTimerCallback *callback, UINT timerId) = 0;
    // Id 0 erases every timer of the callback.
    virtual int Erase(IJvTimerCallback *callback, UINT timerId) = 0;
};

// The service in use (JvTimer unless replaced).
FqTimerService &FqLayoutTimers();
// Replaces the service (borrowed: it must outlive its use); null goes back to JvTimer.
void FqSetLayoutTimers(FqTimerService *service);

template <class Owner>
class CFqMemberTimerSink final : public IJvTimerCallback {
public:
    typedef void (Owner::*Handler)(UINT timerId);

    // A new sink with one reference for the caller.
    static CFqMemberTimerSink *Create(Owner *owner, Handler handler) { return new CFqMemberTimerSink(owner, handler); }
    void Unbind()
    {
        m_owner = nullptr;
        m_handler = nullptr;
    }

    STDMETHOD(QueryInterface)(REFIID riid, void **out) override
    {
        if (!out)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IJvTimerCallback) {
            *out = static_cast<IJvTimerCallback *>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHOD_(ULONG, AddRef)() override { return (ULONG)InterlockedIncrement(&m_ref); }
    STDMETHOD_(ULONG, Release)() override
    {
        LONG left = InterlockedDecrement(&m_ref);
        if (!left)
            delete this;
        return (ULONG)left;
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
    CFqMemberTimerSink(Owner *owner, Handler handler) : m_ref(1), m_owner(owner), m_handler(handler) {}
    ~CFqMemberTimerSink() = default;

    LONG m_ref;
    Owner *m_owner;     // borrowed; cleared by Unbind
    Handler m_handler;
};
