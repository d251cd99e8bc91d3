/*
 * Draws a static control as an underlined link and opens its address on a left click.
 * PreSubclassWindow prepares the font and CtlColor the colours, while the mouse handlers set the
 * cursor and call OpenURL. OpenURL prefers the program found by GetBrowserPath and falls back to
 * the shell's default handler. All launches go through m_pfnShellExecute, so a replacement
 * function sees each of them.
 */
#include "CHyperLink.h"

#include "AUStateReport.h"
#include "NqUpdateApp.h"
#include "UpdateDataCenter.h"

BEGIN_MESSAGE_MAP(CHyperLink, CStatic)
ON_WM_CTLCOLOR_REFLECT()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

namespace {

const wchar_t kBrowserKey[] = L"SOFTWARE\\Oskarn\\Wendrik";
const wchar_t kBrowserValue[] = L"EXE";
const wchar_t kBrowserProgram[] = L"Wendrik.exe";
const DWORD kBrowserValueMaxBytes = 512;
// ShellExecute answers above this value on success.
const INT_PTR kShellExecuteOk = 32;
const COLORREF kLinkBlue = RGB(0, 0, 255);

}  // namespace

CHyperLink::CHyperLink()
    : m_disabled(FALSE), m_linkColor(kLinkBlue), m_cursor(::LoadCursorW(nullptr, IDC_HAND)),
      m_pfnShellExecute(::ShellExecuteW)
{
}

// Delegates to the default constructor so that the cursor, colour and launch function are set here
// too.
CHyperLink::CHyperLink(LPCWSTR url) : CHyperLink()
{
    m_strURL = url;
}

CHyperLink::~CHyperLink() = default;

void CHyperLink::PreSubclassWindow()
{
    CStatic::PreSubclassWindow();
    // A font that already exists is kept, so a second call does not build another one.
    if (m_font.GetSafeHandle())
        return;
    HFONT current = GetFontHandle();
    LOGFONTW lf = {};
    ::GetObjectW(current ? current : ::GetStockObject(DEFAULT_GUI_FONT), sizeof(lf), &lf);
    // Copies the control's current font and changes only the underline, so face and size still
    // match the dialog.
    lf.lfUnderline = TRUE;
    if (m_font.CreateFontIndirect(&lf))
        SendMessage(WM_SETFONT, WPARAM(HFONT(m_font)), TRUE);
}

HBRUSH CHyperLink::CtlColor(CDC* pDC, UINT)
{
    pDC->SetTextColor(m_linkColor);
    pDC->SetBkMode(TRANSPARENT);
    // The hollow brush paints nothing, so the parent's background shows behind the text.
    return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
}

void CHyperLink::OnMouseMove(UINT flags, CPoint pt)
{
    if (!m_disabled && m_cursor)
        ::SetCursor(m_cursor);
    CStatic::OnMouseMove(flags, pt);
}

void CHyperLink::OnLButtonDown(UINT flags, CPoint pt)
{
    if (!m_disabled && !m_strURL.IsEmpty())
        OpenURL(nullptr, m_strURL.GetString(), SW_SHOW);
    CStatic::OnLButtonDown(flags, pt);
}

void CHyperLink::OpenURL(HWND parent, LPCWSTR url, int showCommand)
{
    CNqUpdateApp* app = GetUpdateApp();
    // The click is counted before any launch is tried, so failed launches count as well.
    if (app && app->GetDataCenter())
        app->GetDataCenter()->GetStateReport().IncreaseCounter(L"wClickURLCount");
    const CString address(url ? url : L"");
    // Mail addresses go straight to the shell and skip the browser lookup. The text may stand
    // anywhere in the address, not just at its start.
    if (address.Find(L"mailto:") >= 0)
    {
        m_pfnShellExecute(parent, L"open", address.GetString(), nullptr, nullptr, showCommand);
        return;
    }
    CString browser;
    if (GetBrowserPath(browser))
    {
        CString params(L"\"");
        params += address;
        params += wchar_t(0x0002);
        params += L"\"";
        HINSTANCE r = m_pfnShellExecute(parent, L"open", browser.GetString(), params.GetString(), nullptr, showCommand);
        // A failed browser start does not end here; the address is then handed to the shell below.
        if (reinterpret_cast<INT_PTR>(r) > kShellExecuteOk)
            return;
    }
    m_pfnShellExecute(parent, L"open", address.GetString(), nullptr, nullptr, showCommand);
}

BOOL CHyperLink::GetBrowserPath(CString& out) const
{
    out.Empty();
    CString path;
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kBrowserKey, 0, KEY_READ, &key) == ERROR_SUCCESS)
    {
        // One character larger than the size passed to the query and zero-filled: 512 bytes hold
        // 256 characters and the array has 257. A value stored without a terminator therefore
        // still ends in zero.
        wchar_t value[kBrowserValueMaxBytes / sizeof(wchar_t) + 1] = {};
        DWORD size = kBrowserValueMaxBytes;
        DWORD type = 0;
        if (::RegQueryValueExW(key, kBrowserValue, nullptr, &type, reinterpret_cast<BYTE*>(value), &size) ==
                ERROR_SUCCESS &&
            (type == REG_SZ || type == REG_EXPAND_SZ))
            path = value;
        ::RegCloseKey(key);
    }
    // Reached when the value is missing, empty, too long or not a string. The program's own file
    // name is replaced, so "C:\App\x.exe" leads to the browser program in "C:\App\". A registry
    // path that is set but does not exist gets no such second try.
    if (path.IsEmpty())
    {
        wchar_t self[MAX_PATH] = {};
        ::GetModuleFileNameW(nullptr, self, MAX_PATH);
        CString own(self);
        const int slash = own.ReverseFind(L'\\');
        if (slash >= 0)
            path = own.Left(slash + 1) + kBrowserProgram;
    }
    if (path.IsEmpty())
        return FALSE;
    // A folder is never the browser, whatever other attribute bits it carries.
    const DWORD attributes = ::GetFileAttributesW(path.GetString());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return FALSE;
    out = path;
    return TRUE;
}
