// The member object of a control that wraps a native child window: the keys the child does not keep
// go on to the framework window around it (tab navigation, shortcuts, default button), a click takes
// the focus to the control, and the wheel reaches the framework window.
#pragma once

#include <windows.h>

#include <set>

#include "atl/ComPtr.h"
#include "FqControl.h"

class CFqChildWndMsgForwarder {
public:
    // Wheel messages that the framework forwarded itself carry this mark; they are not sent back.
    static const WPARAM kForwardedWheel = 0x1000;

    CFqChildWndMsgForwarder();
    ~CFqChildWndMsgForwarder();

    // E_FAIL when an owner is attached already; a null owner stores nothing.
    HRESULT Attach(IFqControl *owner);
    HRESULT Detach();
    // Keys the native window keeps for itself.
    void AddKey(UINT virtualKey);
    void RemoveKey(UINT virtualKey);
    // The wrapper's message map hands over what it did not handle; TRUE always.
    BOOL ForwardMessage(UINT message, WPARAM wParam, LPARAM lParam, BOOL *handled);

    void SetEnabled(BOOL enabled) { m_enabled = enabled ? 1 : 0; }
    // True when ForwardMessage hands this wheel message to the framework window.
    bool HandsOnWheel(WPARAM wParam) const { return m_owner && !(wParam & kForwardedWheel); }

private:
    atl::CComPtr<IFqControl> m_owner;
    int m_enabled;
    std::set<UINT> m_keptKeys;
};
