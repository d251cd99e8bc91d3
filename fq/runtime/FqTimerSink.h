// A timer callback bound to a member function of its owner, and the holder that owns it.
//
//     CFqTimerSinkPtr<CFqOwner> m_sink;           // member of the owner
//     m_sink.Create(this, &CFqOwner::OnTick);      // once, e.g. in the constructor
//     JvTimer::SetInterval(5000, m_sink, 1);
//     ...
//     JvTimer::EraseTimerCallback(m_sink, 0);
//     m_sink.Clear();                              // also done by the holder's destruction
//
// Clearing unbinds the owner before the holder's reference goes: the timer service may still hold the
// sink for a moment, and a tick that reaches it then does nothing and answers 0.
#pragma once

#include <windows.h>

#include "atl/ComPtr.h"
#include "mirrane/JvTimer.h"

template <class Owner>
class CFqTimerSink final : public IJvTimerCallback {
public:
    typedef void (Owner::*Handler)(UINT timerId);

    CFqTimerSink(Owner *owner, Handler handler) : m_ref(1), m_owner(owner), m_handler(handler) {}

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
    ~CFqTimerSink() = default;

    LONG m_ref;
    Owner *m_owner;      // no reference: the owner holds the sink
    Handler m_handler;
};

template <class Owner>
class CFqTimerSinkPtr {
public:
    CFqTimerSinkPtr() = default;
    ~CFqTimerSinkPtr() { Clear(); }

    void Create(Owner *owner, typename CFqTimerSink<Owner>::Handler handler)
    {
        Clear();
        m_sink.Attach(new CFqTimerSink<Owner>(owner, handler));
    }
    void Clear()
    {
        if (m_sink)
            m_sink->Unbind();
        m_sink.Release();
    }
    // The sink as the timer service takes it; null before Create and after Clear. Borrowed.
    operator IJvTimerCallback *() const { return m_sink.p; }

private:
    CFqTimerSinkPtr(const CFqTimerSinkPtr &) = delete;
    CFqTimerSinkPtr &operator=(const CFqTimerSinkPtr &) = delete;

    atl::CComPtr<CFqTimerSink<Owner>> m_sink;
};
