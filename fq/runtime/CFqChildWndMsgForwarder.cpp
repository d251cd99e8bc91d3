/*
 * Passes selected input from a native child window on to its control and to the framework window
 * at the control's root. Attach stores one owner, ForwardMessage looks the root window up from it
 * for each key or wheel message, and after Detach a call does nothing. The enabled flag and the
 * kept keys hold back keys only.
 */
#include "CFqChildWndMsgForwarder.h"

#include "FqWin.h"

namespace {

atl::CComPtr<IFqWin> RootWindowOf(IFqControl *owner)
{
    atl::CComPtr<IFqFrame> root;
    atl::CComPtr<IFqWin> win;
    if (SUCCEEDED(owner->GetRootFrame(&root)) && root)
        win.QueryFrom(root);
    return win;
}

} // namespace

CFqChildWndMsgForwarder::CFqChildWndMsgForwarder() : m_enabled(1) {}

CFqChildWndMsgForwarder::~CFqChildWndMsgForwarder()
{
    m_owner = nullptr;
    m_keptKeys.clear();
}

HRESULT CFqChildWndMsgForwarder::Attach(IFqControl *owner)
{
    // Even the same owner is refused a second time; Detach comes first.
    if (m_owner)
        return E_FAIL;
    m_owner = owner;
    return S_OK;
}

HRESULT CFqChildWndMsgForwarder::Detach()
{
    m_owner = nullptr;
    return S_OK;
}

void CFqChildWndMsgForwarder::AddKey(UINT virtualKey) { m_keptKeys.insert(virtualKey); }

void CFqChildWndMsgForwarder::RemoveKey(UINT virtualKey) { m_keptKeys.erase(virtualKey); }

BOOL CFqChildWndMsgForwarder::ForwardMessage(UINT message, WPARAM wParam, LPARAM lParam, BOOL *handled)
{
    BOOL ignored = FALSE;
    if (!handled)
        handled = &ignored;
    *handled = FALSE;
    // Held through the message: taking the focus fires the control's events, and a listener may destroy
    // the control, which detaches this forwarder.
    const atl::CComPtr<IFqControl> owner = m_owner;
    if (!owner)
        return TRUE;
    switch (message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
        // wParam is the virtual key: after AddKey(VK_TAB) a Tab stays with the child, while
        // VK_RETURN goes on. *handled stays FALSE either way.
        if (m_enabled && !m_keptKeys.count(static_cast<UINT>(wParam))) {
            atl::CComPtr<IFqWin> win = RootWindowOf(owner);
            if (win)
                win->ProcessWindowMessage(message, wParam, lParam);
        }
        break;
    case WM_LBUTTONDOWN:
        // Both results only choose between paths that end alike.
        if (SUCCEEDED(owner->SetFocus()))
            owner->ReservedControlOperation(0);
        else
            owner->ReservedControlOperation(0);
        break;
    case WM_MOUSEWHEEL:
        // Keeps a wheel message from going round in a circle: 0x00780008 lacks the mark and goes
        // on, 0x00781008 has it and stops here.
        if (!(wParam & kForwardedWheel)) {
            atl::CComPtr<IFqWin> win = RootWindowOf(owner);
            LRESULT result = 0;
            if (win)
                win->ProcessWindowMessageEx(WM_MOUSEWHEEL, wParam, lParam, &result, handled);
        }
        break;
    default:
        break;
    }
    return TRUE;
}
