/*
 * Runs a native edit window as the text of a combo box. The window procedure offers certain keys,
 * presses and the focus loss to the box before the edit sees them. The edit is created hidden
 * under a notification parent and moved by Adopt once the host has a window; placing, showing and
 * painting each try that move again. Most calls do nothing while there is no live window.
 */
#include "CFqCombo2EditPart.h"

#include "controls/native/FqNativeChild.h"
#include "fq/FqEventIds.h"
#include "../FqComboShared.h"

namespace {

const DWORD kTextColor = 0xFF000000;
const SIZE kPartSize = {100, 18};

bool BoxKey(WPARAM key) { return key == VK_RETURN || key == VK_ESCAPE || key == VK_UP || key == VK_DOWN; }

} // namespace

BOOL CFqCombo2EditPart::Window::ProcessWindowMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam,
                                                     LRESULT &result, DWORD mapId)
{
    // Without an owner every message goes straight to the edit.
    atl::CComQIPtr<IFqFrame> box(owner);
    if (box) {
        switch (message) {
        case WM_KEYDOWN:
            // A key the box does not take falls through to the edit. The low word of lParam is the
            // repeat count, the high word holds the key flags.
            if (BoxKey(wParam) && FqComboSendKeyDown(box, static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam))) {
                result = 0;
                return TRUE;
            }
            break;
        case WM_CHAR:
            // The box took these keys: their characters do not beep or reach the text either.
            if (wParam == VK_RETURN || wParam == VK_ESCAPE) {
                result = 0;
                return TRUE;
            }
            break;
        case WM_KILLFOCUS:
            // wParam is the window that gets the focus, and it may be null.
            if (FqComboSendKillFocus(box, reinterpret_cast<HWND>(wParam))) {
                result = 0;
                return TRUE;
            }
            break;
        case WM_LBUTTONDOWN: {
            // The casts to short keep the sign: 0xFFFE is read as -2, not 65534. The box gets the
            // point in screen coordinates.
            POINT p = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
            ::ClientToScreen(hWnd, &p);
            // A press the box took as a state change (closing its list) is not the edit's.
            if (FqComboSendButtonDown(box, p, static_cast<DWORD>(wParam))) {
                result = 0;
                return TRUE;
            }
            break;
        }
        case OCM_COMMAND:
            // The edit's own notification, sent back to it by the parent. It is only reported on,
            // so the base class still handles it.
            if (HIWORD(wParam) == EN_CHANGE) {
                atl::CComQIPtr<IFqEventSupporter> events(owner);
                if (events)
                    events->FireEvent(FQEVT_COMBO2_EDITCHANGE, nullptr);
            }
            break;
        default:
            break;
        }
    }
    return CFqForwardingEditWnd::ProcessWindowMessage(hWnd, message, wParam, lParam, result, mapId);
}

CFqCombo2EditPart::CFqCombo2EditPart()
    : m_style(kInitialStyle), m_parent(nullptr), m_host(nullptr), m_box(nullptr), m_rect{0, 0, 0, 0}
{
    const UINT kept[] = {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN};
    for (UINT key : kept)
        m_window.Forwarder().AddKey(key);
}

CFqCombo2EditPart::~CFqCombo2EditPart() { DestroyPart(); }

BOOL CFqCombo2EditPart::CreatePart(IFqFrame *host)
{
    // Made under the thread's notification parent: the edit's notifications come back to it wherever
    // it sits later.
    HWND notifyParent = FqNotifyParentWindow();
    // WS_VISIBLE is held back only for the creation; m_style keeps it, and Adopt shows the window
    // by it after the move.
    if (!notifyParent || !m_window.Create(notifyParent, RECT{0, 0, 0, 0}, m_style & ~WS_VISIBLE, 0))
        return FALSE;
    m_window.SetLimit(1, 0);
    m_parent = notifyParent;
    m_host = host;
    Adopt();
    return TRUE;
}

void CFqCombo2EditPart::Adopt()
{
    HWND host = nullptr;
    if (m_host)
        m_host->GetHwnd(&host);
    if (!Alive() || !FqAdoptNativeChild(m_window.m_hWnd, host, &m_parent))
        return;
    // Puts the edit at the rectangle stored by SetPartRect, which may have come before the host
    // had a window.
    if (m_box)
        FqComboPlaceEdit(m_window.m_hWnd, m_box, m_rect);
    if (m_style & WS_VISIBLE)
        ::ShowWindow(m_window.m_hWnd, SW_SHOWNA);
}

void CFqCombo2EditPart::DestroyPart()
{
    // The forwarder lets go before the window is destroyed. The borrowed pointers are cleared
    // last, as messages sent during the destruction can still look up the owner.
    m_window.Forwarder().Detach();
    if (m_window.m_hWnd)
        m_window.DestroyWindow();
    m_window.owner = nullptr;
    m_host = nullptr;
    m_box = nullptr;
}

void CFqCombo2EditPart::SetFont(IFqFont *font)
{
    // WM_SETFONT does not hand over the font handle, so the font has to outlive its use by the
    // edit.
    HFONT handle = nullptr;
    if (!Alive() || !font || FAILED(font->GetHFont(&handle)) || !handle)
        return;
    ::SendMessageW(m_window.m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(handle), TRUE);
    m_window.SetEditTextColor(kTextColor);
}

void CFqCombo2EditPart::SetText(BSTR text)
{
    if (text && Alive())
        ::SetWindowTextW(m_window.m_hWnd, text);
}

BOOL CFqCombo2EditPart::GetText(BSTR *text)
{
    // The out pointer must come in null, and the caller frees the string. An empty edit still
    // gives TRUE with an empty string.
    if (!text || *text || !Alive())
        return FALSE;
    std::wstring value;
    m_window.GetText(&value);
    *text = ::SysAllocString(value.c_str());
    return *text != nullptr;
}

// ES_NUMBER filters typed characters only; pasted text and text from SetText can still hold
// others.
void CFqCombo2EditPart::SetNumberOnly(BOOL on)
{
    if (!Alive())
        return;
    const LONG style = ::GetWindowLongW(m_window.m_hWnd, GWL_STYLE);
    const LONG wanted = on ? (style | ES_NUMBER) : (style & ~ES_NUMBER);
    if (wanted != style)
        ::SetWindowLongW(m_window.m_hWnd, GWL_STYLE, wanted);
}

void CFqCombo2EditPart::SetLimitText(int limit)
{
    if (Alive())
        m_window.SetLimitLength(limit);
}

void CFqCombo2EditPart::FollowParent(IFqFrame *parent)
{
    if (!Alive() || !m_window.owner)
        return;
    // Without a parent the edit is only hidden and the host forgotten; the window itself lives on
    // for the next parent.
    if (!parent) {
        m_host = nullptr;
        ::ShowWindow(m_window.m_hWnd, SW_HIDE);
        return;
    }
    m_host = parent;
    HWND host = nullptr;
    parent->GetHwnd(&host);
    if (host && FqAdoptNativeChild(m_window.m_hWnd, host, &m_parent) && m_box)
        FqComboPlaceEdit(m_window.m_hWnd, m_box, m_rect);
    // The edit shows again only if the box is visible and the edit has left the notification
    // parent.
    BOOL visible = FALSE;
    atl::CComQIPtr<IFqFrame> box(m_window.owner);
    if (box)
        box->IsVisible(&visible);
    ::ShowWindow(m_window.m_hWnd, visible && m_parent != FqNotifyParentWindow() ? SW_SHOWNA : SW_HIDE);
}

void CFqCombo2EditPart::SetPartRect(IFqFrame *box, const RECT &rect)
{
    // Stored even without a window, so that a later Adopt can place the edit.
    m_box = box;
    m_rect = rect;
    if (!Alive())
        return;
    Adopt();
    FqComboPlaceEdit(m_window.m_hWnd, box, rect);
}

void CFqCombo2EditPart::EnablePart(BOOL enable)
{
    if (Alive())
        ::EnableWindow(m_window.m_hWnd, enable);
}

void CFqCombo2EditPart::FocusPart()
{
    if (Alive())
        ::SetFocus(m_window.m_hWnd);
}

void CFqCombo2EditPart::ShowPart(int command)
{
    if (!Alive())
        return;
    Adopt();
    // Not shown while it still waits for the host's window.
    if (command != SW_HIDE && m_parent == FqNotifyParentWindow())
        return;
    ::ShowWindow(m_window.m_hWnd, command);
}

// A fixed size whatever the text, and 0 by 0 without a window.
SIZE CFqCombo2EditPart::GetPartSize() { return Alive() ? kPartSize : SIZE{0, 0}; }
