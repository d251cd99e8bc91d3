/*
 * Runs a masked input window inside a host window. Characters arrive as WM_CHAR or
 * QVSAFEEDIT_INPUT messages, pass through Add and RemoveLast into m_text, and leave only as the
 * digest GetValue computes. Init has to succeed before Start, because it supplies the parent
 * window, the font and the back colour. Many calls also record their arguments or a count in
 * g_state, which all module objects of the process share.
 */
#include "QvSafeEditStandIn.h"

#include <cwctype>

#include "common/Md5.h"

namespace
{

const wchar_t kClassName[] = L"QvSafeEditStandInInput";
const UINT kGbk = 936;
const WCHAR kBackspace = 8, kFirstPrintable = 0x20;

tagQvSafeEditTestState g_state = {};

// Finds the module that contains this function, which is the DLL and not the executable that
// loaded it. The reference count is left alone, so the lookup does not keep the DLL loaded.
HINSTANCE ModuleInstance()
{
    HMODULE module = nullptr;
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                             GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         reinterpret_cast<LPCWSTR>(&ModuleInstance), &module);
    return module;
}

// Drops the top byte, which a COLORREF expects to be zero: 0xFF102030 becomes 0x00102030.
COLORREF Rgb(DWORD value)
{
    return static_cast<COLORREF>(value & 0x00FFFFFF);
}

} // namespace

void CQvSafeEditStandIn::UnregisterWindowClass(HINSTANCE instance)
{
    ::UnregisterClassW(kClassName, instance);
}

tagQvSafeEditTestState& CQvSafeEditStandIn::TestState()
{
    return g_state;
}

CQvSafeEditStandIn::CQvSafeEditStandIn()
    : m_host(nullptr), m_hwnd(nullptr), m_font(nullptr), m_backColor(RGB(255, 255, 255)), m_limit(0)
{
    ++g_state.liveObjects;
}

CQvSafeEditStandIn::~CQvSafeEditStandIn()
{
    // The host may have called Uninit already. It clears the handles it frees, so a second run
    // finds nothing to release.
    Uninit(0);
    --g_state.liveObjects;
}

int CQvSafeEditStandIn::Init(const tagQvSafeEditInit* record)
{
    ++g_state.initCalls;
    if (!record)
        return -1;
    // Recorded before the host window is checked, so a refused record can still be seen in the
    // test state.
    g_state.lastInit = *record;
    m_host = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(record->hostWindow));
    if (!::IsWindow(m_host))
        return -1;
    m_backColor = Rgb(record->frameColor);
    m_font = ::CreateFontIndirectW(&record->font);
    return 0;
}

int CQvSafeEditStandIn::Start()
{
#ifdef QVSAFEEDIT_FAIL_START
    return -1;
#else
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    // The first Start registers the class and later ones find it registered.
    if (!::GetClassInfoExW(ModuleInstance(), kClassName, &wc))
    {
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = &CQvSafeEditStandIn::WindowProc;
        wc.hInstance = ModuleInstance();
        wc.hCursor = ::LoadCursorW(nullptr, IDC_IBEAM);
        wc.lpszClassName = kClassName;
        if (!::RegisterClassExW(&wc))
            return -1;
    }
    // The window starts hidden and with no size, so it appears only after Move and Show. The this
    // pointer travels to WM_NCCREATE, where WindowProc picks it up.
    m_hwnd = ::CreateWindowExW(0, kClassName, L"", WS_CHILD | WS_CLIPSIBLINGS, 0, 0, 0, 0, m_host, nullptr,
                               ModuleInstance(), this);
    return m_hwnd ? 0 : -1;
#endif
}

// The window goes before the font, so no paint can run with a deleted font.
void CQvSafeEditStandIn::Uninit(int)
{
    if (m_hwnd && ::IsWindow(m_hwnd))
        ::DestroyWindow(m_hwnd);
    m_hwnd = nullptr;
    if (m_font)
        ::DeleteObject(m_font);
    m_font = nullptr;
    Wipe();
}

void CQvSafeEditStandIn::Release()
{
    // The destructor is private, so objects are ended through here and the pointer is dead
    // afterwards.
    delete this;
}

void CQvSafeEditStandIn::GetValue(BYTE* buffer, int size)
{
    // A missing or short buffer is left untouched, and the caller gets no sign of it.
    if (!buffer || size < QVSAFEEDIT_VALUE_BYTES)
        return;
    std::string narrow;
    // WideCharToMultiByte treats a length of zero as an error, so empty text skips it and the
    // digest is taken over zero bytes.
    const int bytes = m_text.empty()
                          ? 0
                          : ::WideCharToMultiByte(kGbk, 0, m_text.data(), static_cast<int>(m_text.size()),
                                                  nullptr, 0, nullptr, nullptr);
    if (bytes > 0)
    {
        narrow.resize(bytes);
        ::WideCharToMultiByte(kGbk, 0, m_text.data(), static_cast<int>(m_text.size()), &narrow[0], bytes,
                              nullptr, nullptr);
    }
    MD5Digest(narrow.data(), static_cast<unsigned int>(narrow.size()), buffer);
    // The converted copy holds the typed text in the clear, so it is wiped before its memory is
    // freed.
    if (!narrow.empty())
        ::SecureZeroMemory(&narrow[0], narrow.size());
}

// Zero or a negative length means no limit. Text already longer than a new limit is kept, and only
// further characters are refused.
void CQvSafeEditStandIn::SetLimitLength(int length)
{
    g_state.lastLimit = length;
    m_limit = length;
}

void CQvSafeEditStandIn::SetDisabled(BOOL disabled)
{
    g_state.lastDisabled = disabled ? 1 : 0;
    if (m_hwnd)
        ::EnableWindow(m_hwnd, !disabled);
}

void CQvSafeEditStandIn::SetFocus()
{
    ++g_state.focusCalls;
    if (m_hwnd)
        ::SetFocus(m_hwnd);
}

// Works on the low byte only: 'a' (0x61) becomes 'A' (0x41) and the reverse, while digits and
// other bytes come back unchanged.
void CQvSafeEditStandIn::TranslateChar(int character, BYTE* translated)
{
    if (!translated)
        return;
    BYTE ch = static_cast<BYTE>(character & 0xFF);
    if (ch >= 'a' && ch <= 'z')
        ch = static_cast<BYTE>(ch - 'a' + 'A');
    else if (ch >= 'A' && ch <= 'Z')
        ch = static_cast<BYTE>(ch - 'A' + 'a');
    *translated = ch;
}

void CQvSafeEditStandIn::Option(int value)
{
    g_state.lastOption = value;
}

void CQvSafeEditStandIn::Show(BOOL show)
{
    g_state.lastShow = show ? 1 : 0;
    if (m_hwnd)
        ::ShowWindow(m_hwnd, show ? SW_SHOWNA : SW_HIDE);
}

void CQvSafeEditStandIn::Move(int x, int y, int width, int height)
{
    // Kept as edges, not as a size: Move(10, 20, 100, 30) is recorded as (10, 20, 110, 50).
    g_state.lastMove = RECT{x, y, x + width, y + height};
    if (m_hwnd)
        ::SetWindowPos(m_hwnd, nullptr, x, y, width, height, SWP_NOACTIVATE | SWP_NOZORDER);
}

void CQvSafeEditStandIn::Action()
{
    ++g_state.actionCalls;
}

void CQvSafeEditStandIn::Add(WCHAR ch)
{
    // Control characters such as Tab (9) and Enter (13) are dropped. The limit counts UTF-16
    // units.
    if (ch < kFirstPrintable || (m_limit > 0 && static_cast<int>(m_text.size()) >= m_limit))
        return;
    // Grown into a new buffer, the old one wiped: no copy of the characters is left behind.
    std::wstring grown;
    // Reserving first keeps push_back from reallocating, which would free a buffer that still
    // holds the characters.
    grown.reserve(m_text.size() + 1);
    grown = m_text;
    grown.push_back(ch);
    Wipe();
    m_text.swap(grown);
    ::InvalidateRect(m_hwnd, nullptr, TRUE);
}

void CQvSafeEditStandIn::RemoveLast()
{
    if (m_text.empty())
        return;
    // pop_back only shortens the string, so the character is overwritten first.
    m_text.back() = 0;
    m_text.pop_back();
    ::InvalidateRect(m_hwnd, nullptr, TRUE);
}

void CQvSafeEditStandIn::Wipe()
{
    if (!m_text.empty())
        ::SecureZeroMemory(&m_text[0], m_text.size() * sizeof(WCHAR));
    m_text.clear();
    m_text.shrink_to_fit();
}

void CQvSafeEditStandIn::Paint()
{
    PAINTSTRUCT paint;
    HDC dc = ::BeginPaint(m_hwnd, &paint);
    RECT client;
    ::GetClientRect(m_hwnd, &client);
    HBRUSH back = ::CreateSolidBrush(m_backColor);
    ::FillRect(dc, &client, back);
    ::DeleteObject(back);
    // One mask per UTF-16 unit is drawn, so the text itself never reaches the screen. A zero mask
    // character means an asterisk.
    const std::wstring masks(m_text.size(), g_state.lastInit.maskChar ? g_state.lastInit.maskChar : L'*');
    HGDIOBJ old = m_font ? ::SelectObject(dc, m_font) : nullptr;
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, ::IsWindowEnabled(m_hwnd) ? RGB(0, 0, 0) : RGB(128, 128, 128));
    ::DrawTextW(dc, masks.c_str(), static_cast<int>(masks.size()), &client,
                DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    if (old)
        ::SelectObject(dc, old);
    ::EndPaint(m_hwnd, &paint);
}

LRESULT CALLBACK CQvSafeEditStandIn::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE)
    {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        // Set here because CreateWindowExW sends further messages before it returns, and the check
        // below passes them on only once m_hwnd matches.
        reinterpret_cast<CQvSafeEditStandIn*>(create->lpCreateParams)->m_hwnd = hwnd;
    }
    auto* self = reinterpret_cast<CQvSafeEditStandIn*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self && self->m_hwnd == hwnd)
        return self->OnMessage(message, wParam, lParam);
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT CQvSafeEditStandIn::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_CHAR:
        if (wParam == kBackspace)
            RemoveLast();
        else
            Add(static_cast<WCHAR>(wParam));
        return 0;
    case QVSAFEEDIT_INPUT:
        ++g_state.inputMessages;
        g_state.lastInputWParam = wParam;
        g_state.lastInputLParam = lParam;
        // The kind of input is in lParam and the character in wParam, of which only the low byte
        // is used. Other kinds are counted but change nothing.
        if (lParam == QVSAFEEDIT_INPUT_BACKSPACE)
            RemoveLast();
        else if (lParam == QVSAFEEDIT_INPUT_CHAR)
            Add(static_cast<WCHAR>(static_cast<BYTE>(wParam)));
        return 0;
    case WM_LBUTTONDOWN:
        ::SetFocus(m_hwnd);
        return 0;
    case WM_GETDLGCODE:
        // Asks the dialog manager to leave WM_CHAR to this window instead of using the characters
        // as mnemonics.
        return DLGC_WANTCHARS;
    case WM_PAINT:
        Paint();
        return 0;
    case WM_NCDESTROY:
        ::SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, 0);
        m_hwnd = nullptr;
        break;
    default:
        break;
    }
    return ::DefWindowProcW(m_hwnd, message, wParam, lParam);
}
