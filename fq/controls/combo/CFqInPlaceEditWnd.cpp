/*
 * Reports text updates, changes, focus loss and key presses to the combo edit, then passes each
 * message to the base class whatever the owner answered, so the owner can react to a key but not
 * swallow it.
 */
#include "CFqInPlaceEditWnd.h"

BOOL CFqInPlaceEditWnd::ProcessWindowMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam,
                                             LRESULT &result, DWORD mapId)
{
    if (IFqComboEdit *owner = m_owner) {
        switch (message) {
        case OCM_COMMAND:
            if (HIWORD(wParam) == EN_UPDATE)
                owner->OnEditUpdate();
            else if (HIWORD(wParam) == EN_CHANGE)
                owner->OnEditChange();
            break;
        case WM_KILLFOCUS:
            owner->OnEditKillFocus();
            break;
        case WM_KEYDOWN:
            // The high word holds the scan code and key flags; the repeat count in the low word is
            // dropped.
            owner->OnEditKeyDown(static_cast<UINT>(wParam), HIWORD(lParam));
            break;
        default:
            break;
        }
    }
    return CFqEditWnd::ProcessWindowMessage(hWnd, message, wParam, lParam, result, mapId);
}
