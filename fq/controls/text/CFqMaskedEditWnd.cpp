#include "CFqMaskedEditWnd.h"

#include <cwctype>

#include "elements/windows/FqMsgReflect.h"

namespace {

const WCHAR kBackspace = 8, kTab = 9, kEnter = 13, kDel = 0x7F, kFirstPrintable = 0x20;
const WCHAR kPlaceholder = L'*';
// What an injected on-screen keyboard press carries as its extra information.
const ULONG_PTR kOnScreenKeyboard = 1;
const DWORD kStampKeyMask = 0xFF;

bool IsDown(int key) { return ::GetKeyState(key) < 0; }

// Keys whose characters never reach the password.
bool ModifierHeld()
{
    return IsDown(VK_CONTROL) || IsDown(VK_MENU) || IsDown(VK_PAUSE) || IsDown(VK_LWIN) || IsDown(VK_RWIN);
}

} // namespace

CFqMaskedEditWnd::CFqMaskedEditWnd()
    : m_keyMap(nullptr), m_stamps{0, 0}, m_nextStamp(0), m_stampedDown(false), m_extraInfo(0), m_refusedHigh(false)
{
}

void CFqMaskedEditWnd::AddKeyStamp(DWORD stamp)
{
    m_stamps[m_nextStamp] = stamp;
    m_nextStamp = 1 - m_nextStamp;
}

bool CFqMaskedEditWnd::MatchesStamp(DWORD stamp, DWORD messageTime, WPARAM virtualKey, bool keyUp)
{
    return stamp != 0 && (virtualKey & kStampKeyMask) == (stamp & kStampKeyMask) &&
           messageTime == (keyUp ? stamp + 1 : stamp);
}

BOOL CFqMaskedEditWnd::ProcessWindowMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                            DWORD mapId)
{
    result = 0;
    BOOL swallowed = FALSE;
    switch (message) {
    case WM_KEYDOWN:
        swallowed = OnKeyDown(wParam);
        break;
    case WM_KEYUP:
        swallowed = OnKeyUp(wParam);
        break;
    case WM_CHAR:
        swallowed = OnChar(static_cast<WCHAR>(wParam));
        break;
    case WM_SYSKEYDOWN:
        // F10 would open a menu; Alt+Backspace is the native control's undo, which the store cannot follow.
        swallowed = wParam == VK_F10 || wParam == VK_BACK;
        break;
    case WM_LBUTTONDBLCLK:
        ::SetFocus(m_hWnd);
        ::SendMessageW(m_hWnd, EM_SETSEL, 0, -1);
        ::SendMessageW(m_hWnd, EM_SCROLLCARET, 0, 0);
        swallowed = TRUE;
        break;
    case WM_RBUTTONDOWN: {
        ::SetFocus(m_hWnd);
        const int at = LOWORD(::SendMessageW(m_hWnd, EM_CHARFROMPOS, 0, lParam));
        SetCaret(at);
        swallowed = TRUE; // no context menu
        break;
    }
    case WM_PASTE:
    case WM_CUT:
    case WM_COPY:
    case WM_UNDO:
    case EM_UNDO:
        swallowed = TRUE; // the clipboard and the native undo would bypass the store
        break;
    case WM_COMMAND:
    case OCM_COMMAND:
        if (HIWORD(wParam) == EN_CHANGE)
            swallowed = OnTextChanged();
        break;
    default:
        break;
    }
    if (swallowed)
        return TRUE;
    return CFqForwardingEditWnd::ProcessWindowMessage(hWnd, message, wParam, lParam, result, mapId);
}

void CFqMaskedEditWnd::Selection(int *start, int *end) const
{
    DWORD s = 0, e = 0;
    ::SendMessageW(m_hWnd, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
    *start = static_cast<int>(s);
    *end = static_cast<int>(e);
}

int CFqMaskedEditWnd::WindowCount() const { return ::GetWindowTextLengthW(m_hWnd); }

void CFqMaskedEditWnd::SetCaret(int caret)
{
    ::SendMessageW(m_hWnd, EM_SETSEL, caret, caret);
    ::SendMessageW(m_hWnd, EM_SCROLLCARET, 0, 0);
}

BOOL CFqMaskedEditWnd::OnKeyDown(WPARAM key)
{
    const DWORD time = static_cast<DWORD>(::GetMessageTime());
    for (DWORD stamp : m_stamps)
        if (MatchesStamp(stamp, time, key, false)) {
            m_stampedDown = true;
            return TRUE;
        }
    m_extraInfo = static_cast<ULONG_PTR>(::GetMessageExtraInfo());
    const int count = WindowCount();
    int s = 0, e = 0;
    Selection(&s, &e);
    const bool control = IsDown(VK_CONTROL), shift = IsDown(VK_SHIFT);
    switch (key) {
    case VK_BACK:
        // With Ctrl held the character is swallowed, so nothing may go from the store either.
        if (control || IsDown(VK_MENU))
            return TRUE;
        if (s < e)
            m_store.Delete(s, e);
        else if (s > 0)
            m_store.Delete(s - 1, s);
        return FALSE;
    case VK_DELETE:
        // Shift+Delete cuts and Ctrl+Delete deletes to the end in the native control: neither is followed.
        if (control || shift)
            return TRUE;
        if (s < e)
            m_store.Delete(s, e);
        else if (s < count)
            m_store.Delete(s, s + 1);
        return FALSE;
    case VK_INSERT:
        // Shift+Insert pastes and Ctrl+Insert copies without a WM_PASTE or WM_COPY.
        return control || shift;
    case VK_HOME:
        SetCaret(0);
        return TRUE;
    case VK_END:
        SetCaret(count);
        return TRUE;
    case VK_LEFT:
    case VK_UP:
        SetCaret(s == e && s > 0 ? s - 1 : s);
        return TRUE;
    case VK_RIGHT:
    case VK_DOWN:
        SetCaret(s == e && e < count ? e + 1 : e);
        return TRUE;
    default:
        return FALSE;
    }
}

BOOL CFqMaskedEditWnd::OnKeyUp(WPARAM key)
{
    const DWORD time = static_cast<DWORD>(::GetMessageTime());
    for (DWORD stamp : m_stamps)
        if (MatchesStamp(stamp, time, key, true))
            return TRUE;
    return FALSE;
}

BOOL CFqMaskedEditWnd::StoreChar(WCHAR ch)
{
    if (ModifierHeld() || ch == kEnter || ch == kTab)
        return FALSE;
    if (ch == kBackspace)
        return TRUE; // the store followed at the key down
    // Only what the native control inserts goes into the store: printable characters, digits alone in
    // a number box.
    if (ch < kFirstPrintable || ch == kDel || (HasStyle(ES_NUMBER) && (ch < L'0' || ch > L'9')))
        return FALSE;
    if (!IsDown(VK_SHIFT) && m_extraInfo == kOnScreenKeyboard) {
        if ((ch >= L'0' && ch <= L'9') || (ch >= L'A' && ch <= L'Z'))
            ch = FqTranslateKeyMapChar(m_keyMap, ch);
        else if (ch >= L'a' && ch <= L'z')
            ch = static_cast<WCHAR>(towlower(FqTranslateKeyMapChar(m_keyMap, static_cast<WCHAR>(towupper(ch)))));
    }
    // A character of two UTF-16 units goes in whole or not at all: the second unit of one whose first
    // was refused is refused too.
    const bool high = IS_HIGH_SURROGATE(ch) != 0;
    if (IS_LOW_SURROGATE(ch) && m_refusedHigh) {
        m_refusedHigh = false;
        return FALSE;
    }
    m_refusedHigh = false;
    int s = 0, e = 0;
    Selection(&s, &e);
    const int limit = GetLimitLength();
    if (limit > 0 && limit - (m_store.GetCount() - (e - s)) < (high ? 2 : 1)) {
        m_refusedHigh = high;
        return FALSE; // the native control would refuse it or cut it in half
    }
    if (s < e)
        m_store.Delete(s, e);
    m_store.Insert(ch, s, limit);
    return TRUE;
}

BOOL CFqMaskedEditWnd::OnChar(WCHAR ch)
{
    if (m_stampedDown) {
        m_stampedDown = false;
        return TRUE;
    }
    return StoreChar(ch) ? FALSE : TRUE;
}

BOOL CFqMaskedEditWnd::OnTextChanged()
{
    std::wstring text;
    GetText(&text);
    if (text.find_first_not_of(kMaskChar) == std::wstring::npos)
        return FALSE;
    int s = 0, e = 0;
    Selection(&s, &e);
    CFqPwdStore::Wipe(&text);
    // Masked again; the change of that notifies the owner, this one does not twice.
    const std::wstring masks(WindowCount(), kMaskChar);
    ::SetWindowTextW(m_hWnd, masks.c_str());
    ::SendMessageW(m_hWnd, EM_SETSEL, s, e);
    return TRUE;
}

void CFqMaskedEditWnd::ShowCount(int count, WCHAR shown)
{
    const std::wstring text(count > 0 ? count : 0, shown);
    ::SetWindowTextW(m_hWnd, text.c_str());
}

BOOL CFqMaskedEditWnd::InputChar(WCHAR ch, int limitLength)
{
    if (!m_hWnd)
        return FALSE;
    if (ch == kBackspace) {
        int s = 0, e = 0;
        Selection(&s, &e);
        if (s < e)
            m_store.Delete(s, e);
        else if (s > 0)
            m_store.Delete(s - 1, s);
    } else {
        if (limitLength <= 0 || WindowCount() >= limitLength)
            return FALSE;
        m_extraInfo = kOnScreenKeyboard;
        if (!StoreChar(ch))
            return FALSE;
    }
    // The window follows the store, whatever the selection was.
    ShowCount(m_store.GetCount(), kMaskChar);
    SetCaret(m_store.GetCount());
    return TRUE;
}

void CFqMaskedEditWnd::SetPlaceholder(int count)
{
    m_store.Clear();
    for (int i = 0; i < count; ++i)
        m_store.Insert(kPlaceholder, i, 0);
    if (m_hWnd)
        ShowCount(count, kPlaceholder);
}

void CFqMaskedEditWnd::Clear()
{
    m_store.Clear();
    if (m_hWnd)
        ::SetWindowTextW(m_hWnd, L"");
}

BOOL CFqMaskedEditWnd::SetMaskedText(const std::wstring &text)
{
    if (!m_store.SetMaskedText(text))
        return FALSE;
    if (m_hWnd) {
        ShowCount(m_store.GetCount(), kPlaceholder);
        SetCaret(m_store.GetCount());
    }
    return TRUE;
}
