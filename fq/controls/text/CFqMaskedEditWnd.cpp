#include "CFqMaskedEditWnd.h"

#include <climits>
#include <cwctype>

#include "elements/windows/FqMsgReflect.h"
#include "runtime/FqKeyState.h"

namespace {

const WCHAR kBackspace = 8, kTab = 9, kEnter = 13, kDel = 0x7F, kFirstPrintable = 0x20;
const WCHAR kPlaceholder = L'*';
// What an injected on-screen keyboard press carries as its extra information.
const ULONG_PTR kOnScreenKeyboard = 1;
const DWORD kStampKeyMask = 0xFF;

// What a password may hold: no control character ever goes into the store.
bool IsPasswordChar(WCHAR ch) { return ch >= kFirstPrintable && ch != kDel; }

// Keys whose characters never reach the password.
bool ModifierHeld()
{
    return FqKeyHeld(VK_CONTROL) || FqKeyHeld(VK_MENU) || FqKeyHeld(VK_PAUSE) || FqKeyHeld(VK_LWIN) ||
           FqKeyHeld(VK_RWIN);
}

} // namespace

CFqMaskedEditWnd::CFqMaskedEditWnd()
    : m_keyMap(nullptr), m_stamps{0, 0}, m_nextStamp(0), m_stampedDown(false), m_extraInfo(0), m_refusedHigh(false),
      m_ownText(0)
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
        swallowed = TRUE;
        break;
    }
    case WM_CONTEXTMENU: // the release's menu (or the keyboard's): none
        swallowed = TRUE;
        break;
    case WM_PASTE:
    case WM_CUT:
    case WM_COPY:
    case WM_UNDO:
    case EM_UNDO:
    case EM_SETHANDLE:
        swallowed = TRUE; // the clipboard, the native undo and a new buffer would bypass the store
        break;
    // Every other change of the text takes the store along, the window getting masks only.
    case WM_SETTEXT:
        if (m_ownText)
            break;
        OnSetText(reinterpret_cast<LPCWSTR>(lParam));
        result = TRUE;
        swallowed = TRUE;
        break;
    case EM_REPLACESEL:
        if (m_ownText)
            break;
        OnReplaceSel(wParam, reinterpret_cast<LPCWSTR>(lParam));
        swallowed = TRUE;
        break;
    case WM_CLEAR:
        swallowed = OnClear();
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

int CFqMaskedEditWnd::StoreLimit() const
{
    // A host may limit the native control itself (EM_LIMITTEXT); the store keeps to whichever is lower.
    const int own = GetLimitLength();
    const LRESULT native = m_hWnd ? ::SendMessageW(m_hWnd, EM_GETLIMITTEXT, 0, 0) : 0;
    if (native <= 0 || native >= INT_MAX)
        return own;
    return own > 0 && own < native ? own : static_cast<int>(native);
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
    const bool control = FqKeyHeld(VK_CONTROL), shift = FqKeyHeld(VK_SHIFT);
    switch (key) {
    case VK_BACK:
        // The character that follows deletes, in the window and the store (OnChar); with Ctrl held it
        // is swallowed.
        return control || FqKeyHeld(VK_MENU);
    case VK_DELETE:
        // Shift+Delete cuts and Ctrl+Delete deletes to the end in the native control: neither is followed.
        if (control || shift || HasStyle(ES_READONLY))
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

// What a backspace deletes: the selection, else the character before the caret.
void CFqMaskedEditWnd::DeleteBackward()
{
    int s = 0, e = 0;
    Selection(&s, &e);
    if (s < e)
        m_store.Delete(s, e);
    else if (s > 0)
        m_store.Delete(s - 1, s);
}

BOOL CFqMaskedEditWnd::StoreChar(WCHAR ch)
{
    if (ModifierHeld() || ch == kEnter || ch == kTab || HasStyle(ES_READONLY))
        return FALSE;
    if (ch == kBackspace) {
        // Deleted here, not at the key down: a backspace character alone deletes in the native control
        // too, and a key down alone does not.
        DeleteBackward();
        return TRUE;
    }
    // Only what the native control inserts goes into the store: printable characters, digits alone in
    // a number box.
    if (ch < kFirstPrintable || ch == kDel || (HasStyle(ES_NUMBER) && (ch < L'0' || ch > L'9')))
        return FALSE;
    if (!FqKeyHeld(VK_SHIFT) && m_extraInfo == kOnScreenKeyboard) {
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
    const int limit = StoreLimit();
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
    SetOwnText(std::wstring(WindowCount(), kMaskChar));
    ::SendMessageW(m_hWnd, EM_SETSEL, s, e);
    return TRUE;
}

void CFqMaskedEditWnd::SetOwnText(const std::wstring &text)
{
    ++m_ownText;
    ::SetWindowTextW(m_hWnd, text.c_str());
    --m_ownText;
}

int CFqMaskedEditWnd::InsertText(LPCWSTR text, int at, int room)
{
    int inserted = 0;
    for (LPCWSTR p = text; p && *p; ++p) {
        if (!IsPasswordChar(*p))
            continue;
        // A character of two units goes in whole or not at all.
        const bool pair = IS_HIGH_SURROGATE(*p) && IS_LOW_SURROGATE(p[1]);
        if (IS_LOW_SURROGATE(*p) || (IS_HIGH_SURROGATE(*p) && !pair))
            continue;
        if (room - inserted < (pair ? 2 : 1))
            break;
        m_store.Insert(*p, at + inserted++, 0);
        if (pair)
            m_store.Insert(*++p, at + inserted++, 0);
    }
    return inserted;
}

void CFqMaskedEditWnd::OnSetText(LPCWSTR text)
{
    // The text given becomes the password; the window shows its count.
    m_store.Clear();
    const int limit = StoreLimit();
    InsertText(text, 0, limit > 0 ? limit : INT_MAX);
    SetOwnText(std::wstring(m_store.GetCount(), kMaskChar));
}

void CFqMaskedEditWnd::OnReplaceSel(WPARAM canUndo, LPCWSTR text)
{
    int s = 0, e = 0;
    Selection(&s, &e);
    const int limit = StoreLimit();
    const int room = limit > 0 ? limit - (m_store.GetCount() - (e - s)) : INT_MAX;
    if (s < e)
        m_store.Delete(s, e);
    const std::wstring masks(InsertText(text, s, room), kMaskChar);
    ++m_ownText;
    DefWindowProc(EM_REPLACESEL, canUndo, reinterpret_cast<LPARAM>(masks.c_str()));
    --m_ownText;
}

BOOL CFqMaskedEditWnd::OnClear()
{
    if (HasStyle(ES_READONLY))
        return TRUE;
    int s = 0, e = 0;
    Selection(&s, &e);
    if (s < e)
        m_store.Delete(s, e);
    return FALSE;
}

void CFqMaskedEditWnd::ShowCount(int count, WCHAR shown)
{
    SetOwnText(std::wstring(count > 0 ? count : 0, shown));
}

BOOL CFqMaskedEditWnd::InputChar(WCHAR ch, int limitLength)
{
    if (!m_hWnd)
        return FALSE;
    if (ch == kBackspace) {
        DeleteBackward();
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
        SetOwnText(std::wstring());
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
