// The Caps Lock warning of the password edits: a bubble tip with the platform text
// "LoginPanel_CapslockOpen", its arrow at the top left pointing at the control's left edge two thirds
// down, shown while Caps Lock is on and the control is visible and has the focus, hidden otherwise. The
// check runs as a deferred call, after the message that asked for it (the key state is up to date then).
#pragma once

#include "atl/ComPtr.h"
#include "elements/base/CFqEventSinkMap.h"
#include "elements/controls/CFqControl.h"
#include "FqBubbleTip.h"
#include "runtime/CComSinkPtr.h"
#include "runtime/CFqAsyncSink.h"

class CFqCapsLockTip {
public:
    // The arrow point's offset left of the control.
    static const int kArrowOffset = 6;

    explicit CFqCapsLockTip(CFqControl *control); // the owner, which holds this as a member
    ~CFqCapsLockTip();
    CFqCapsLockTip(const CFqCapsLockTip &) = delete;
    CFqCapsLockTip &operator=(const CFqCapsLockTip &) = delete;

    // Where the arrow points for the control's screen rectangle.
    static POINT ArrowPoint(RECT screen)
    {
        return {screen.left - kArrowOffset, screen.top + (screen.bottom - screen.top) * 2 / 3};
    }

    void SetFocused(bool focused) { m_focused = focused; }
    void Schedule();
    // Drops the pending checks.
    void Cancel();
    void Check();
    // Cancels, detaches and releases the tip (the owner's Uninit).
    void Release();
    IFqBubbleTip *Tip() const { return m_tip; } // borrowed

private:
    int OnCall(UINT id);
    HRESULT OnTipDetached(IJvData *args);

    CFqControl *m_control; // borrowed: the owner
    bool m_focused;
    atl::CComPtr<IFqBubbleTip> m_tip;
    CComSinkPtr<CFqAsyncSink<CFqCapsLockTip>> m_call;
    CFqEventSinkMap<CFqCapsLockTip> m_sinks;
};
