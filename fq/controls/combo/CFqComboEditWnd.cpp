/*
 * Shows the combo box the edit window's messages before the window acts on them. Nearly everything
 * then goes on to the base class; the box can stop just two things, an arrow key it takes and a
 * selection request it claims. Without a box the window behaves as its base class does.
 */
#include "CFqComboEditWnd.h"

#include "CFqComboBox.h"
#include "fq/FqEventIds.h"

BOOL CFqComboEditWnd::ProcessWindowMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                           DWORD mapId)
{
    if (m_box) {
        // Held through the message: an event it makes the box fire may destroy the box.
        const atl::CComPtr<IFqFrame> hold(m_box->GetSelfFrame());
        switch (message) {
        case WM_KILLFOCUS:
            m_box->OnEditKillFocus(reinterpret_cast<HWND>(wParam));
            break;
        case WM_KEYDOWN:
            // When the box takes the arrow, the message ends here, so the caret does not move as
            // well.
            if ((wParam == VK_UP || wParam == VK_DOWN) &&
                m_box->OnEditArrowKey(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam))) {
                result = 0;
                return TRUE;
            }
            break;
        case WM_KEYUP:
            // Enter, Escape, Up and Down are left out as keys that do not edit the text. The
            // release of VK_CONTROL posted after a paste passes this test, which is how a paste
            // reaches the filter.
            if (wParam != VK_RETURN && wParam != VK_ESCAPE && wParam != VK_UP && wParam != VK_DOWN)
                m_box->OnEditKeyUp();
            break;
        case WM_LBUTTONDOWN: {
            // The casts keep the sign: 0xFFFB becomes -5, not 65531.
            POINT p = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
            ::ClientToScreen(hWnd, &p);
            m_box->OnEditButtonDown(p, static_cast<DWORD>(wParam));
            break;
        }
        case WM_PASTE:
            // Filtering runs once the paste is in.
            if (m_box->FilterOn())
                ::PostMessageW(hWnd, WM_KEYUP, VK_CONTROL, 0);
            break;
        case OCM_COMMAND:
            if (HIWORD(wParam) == EN_CHANGE)
                m_box->OnEditNotify(FQEVT_COMBO_EDITCHANGE);
            else if (HIWORD(wParam) == EN_SETFOCUS)
                m_box->OnEditNotify(FQEVT_COMBO_SETFOCUS);
            break;
        default:
            break;
        }
    }
    return CFqForwardingEditWnd::ProcessWindowMessage(hWnd, message, wParam, lParam, result, mapId);
}

LRESULT CFqComboEditWnd::OnSetSel(WPARAM wParam, LPARAM lParam, BOOL *handled)
{
    // A claimed request returns without calling the base class, so the selection is not set here.
    if (m_box && m_box->OnEditSetSel()) {
        if (handled)
            *handled = TRUE;
        return 0;
    }
    return CFqForwardingEditWnd::OnSetSel(wParam, lParam, handled);
}
