// A timer callback that calls a member of its owner draw object. The draw object is its only holder
// and clears the link before it goes, so a tick that still arrives afterwards does nothing.
#pragma once

#include <windows.h>

#include "atl/ComPtr.h"

#include "mirrane/JvTimer.h"

class CFqAnimateDraw;

class CFqDrawTimerSink final : public IJvTimerCallback {
public:
    typedef void (CFqAnimateDraw::*Callback)(UINT timerId);

    // A new sink, or null when none could be made.
    static atl::CComPtr<CFqDrawTimerSink> Create(CFqAnimateDraw *owner, Callback callback);
    void SetOwner(CFqAnimateDraw *owner, Callback callback);

    STDMETHOD(QueryInterface)(REFIID riid, void **out) override;
    STDMETHOD_(ULONG, AddRef)() override;
    STDMETHOD_(ULONG, Release)() override;
    int STDMETHODCALLTYPE OnTimer(UINT timerId) override;
    int STDMETHODCALLTYPE Reserved1() override { return 0; }
    void STDMETHODCALLTYPE Reserved2() override {}

private:
    CFqDrawTimerSink(CFqAnimateDraw *owner, Callback callback);
    ~CFqDrawTimerSink() = default;

    LONG m_ref;
    CFqAnimateDraw *m_owner; // borrowed: the owner clears it before it goes
    Callback m_callback;
};
