/*
 * Passes chosen messages of the native edit window to the box, then lets the forwarding base class
 * handle them as usual. Up and Down can end early: when the box takes one, the base class never
 * sees it. Edit notifications go straight to the box's methods instead of being sent as frame
 * messages. Without an owner, messages go to the base class alone.
 */
#include "CFqComboBoxPearlEdit.h"

#include "fq/FqEventIds.h"
#include "fq/FqFrameApi.h"
#include "fq/FqFrameMsg.h"
#include "CFqComboBoxPearl.h"
#include "../FqComboShared.h"

namespace {

const DWORD kTextColor = 0xFF000000;

} // namespace

BOOL CFqComboBoxPearlEdit::ProcessWindowMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam,
                                                LRESULT &result, DWORD mapId)
{
    if (m_box) {
        // Held through the message: an event it makes the box fire may destroy the box.
        const atl::CComPtr<IFqFrame> box(m_box->GetSelfFrame());
        switch (message) {
        case WM_KILLFOCUS:
            FqComboSendKillFocus(box, reinterpret_cast<HWND>(wParam));
            break;
        case WM_KEYDOWN:
            if ((wParam == VK_UP || wParam == VK_DOWN) &&
                FqComboSendKeyDown(box, static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam))) {
                result = 0;
                return TRUE;
            }
            break;
        case WM_LBUTTONDOWN: {
            // The halves are signed: 0xFFFF must read as -1, not 65535, or a press left of or
            // above the client area would land far away on the screen.
            POINT p = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
            ::ClientToScreen(hWnd, &p);
            FqComboSendButtonDown(box, p, static_cast<DWORD>(wParam));
            break;
        }
        case WM_CUT:
        case WM_CLEAR: {
            tagBaseArg24 record;
            InitBaseArg24(&record);
            record.dwMsgId = message == WM_CUT ? FQMSG_CUT : FQMSG_CLEAR;
            BOOL handled = FALSE;
            LRESULT unused = 0;
            // The outcome is not used, so the edit still cuts or clears by itself afterwards.
            Util::Fq::DispatchFrameMsg(box, reinterpret_cast<tagBaseArg *>(&record), &handled, &unused, FALSE);
            break;
        }
        case OCM_COMMAND:
            if (HIWORD(wParam) == EN_CHANGE)
                m_box->OnEditChange();
            else if (HIWORD(wParam) == EN_SETFOCUS)
                m_box->OnEditSetFocus();
            break;
        default:
            break;
        }
    }
    return CFqForwardingEditWnd::ProcessWindowMessage(hWnd, message, wParam, lParam, result, mapId);
}

void CFqComboBoxPearlEdit::SetFont(IFqFont *font)
{
    HFONT handle = nullptr;
    if (!m_hWnd || !font || FAILED(font->GetHFont(&handle)) || !handle)
        return;
    ::SendMessageW(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(handle), TRUE);
    SetEditTextColor(kTextColor);
    // Recorded only once the window uses the font; after an early return Font() still gives the
    // previous one.
    m_font = font;
}
