/*
 * Works out its answers mostly from the arguments alone. The exceptions are ControlDown, which
 * reads the keyboard state, and the opener in g_opener, which SetUrlOpener replaces and
 * DecideNewWindow calls.
 */
#include "FqBrowserRules.h"

#include <wchar.h>

#include "mirrane/JvSysUtil.h"

namespace FqBrowserRules {

namespace {

const ULONGLONG kFileTimeOf1970 = 116444736000000000ULL;
const ULONGLONG kFileTimePerMs = 10000;
const wchar_t kCookieFormat[] = L"X-OSKARN-GZ2=%I64u;";

UrlOpener g_opener = &Util::UrlBase::OpenUrlWithDefault;

// Compares at most the prefix's length; a shorter text already differs at its terminator.
bool StartsWithNoCase(LPCWSTR text, LPCWSTR prefix) { return _wcsnicmp(text, prefix, wcslen(prefix)) == 0; }

} // namespace

bool IsKeyMessage(UINT message) { return message >= WM_KEYFIRST && message <= WM_KEYLAST; }

PageKey ClassifyKey(UINT message, WPARAM wParam, bool controlDown)
{
    if (message != WM_KEYDOWN)
        return PageKey::None;
    switch (wParam) {
    case VK_F5:
        return PageKey::Refresh;
    case VK_ESCAPE:
        return PageKey::Escape;
    case 'C':
        return controlDown ? PageKey::Copy : PageKey::None;
    default:
        return PageKey::None;
    }
}

// The high bit of the SHORT marks a key that is down, which makes the value negative.
bool ControlDown() { return GetKeyState(VK_CONTROL) < 0; }

bool IsWebAddress(LPCWSTR url)
{
    return url && (StartsWithNoCase(url, L"http://") || StartsWithNoCase(url, L"https://"));
}

void SetUrlOpener(UrlOpener opener) { g_opener = opener ? opener : &Util::UrlBase::OpenUrlWithDefault; }

bool DecideNewWindow(bool defaultBrowser, LPCWSTR url, VARIANT_BOOL *cancel)
{
    if (!defaultBrowser)
        return false;
    // Set before the address is looked at: with the switch on, "about:blank" is refused as a
    // window and also opened nowhere, and the result is false.
    if (cancel)
        *cancel = VARIANT_TRUE;
    if (!IsWebAddress(url))
        return false;
    return g_opener(url) != FALSE;
}

ULONGLONG MillisecondsSince1970(const FILETIME &time)
{
    const ULONGLONG value = (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    // The comparison keeps the unsigned subtraction from wrapping for earlier times. The division
    // drops the remainder: 15000 ticks of 100 ns past 1970 give 1 ms.
    return value < kFileTimeOf1970 ? 0 : (value - kFileTimeOf1970) / kFileTimePerMs;
}

CJvStringW NavigationCookie(const FILETIME &start)
{
    CJvStringW cookie;
    cookie.Format(kCookieFormat, MillisecondsSince1970(start));
    return cookie;
}

int BrowserWindowShowCommand(bool elementVisible, bool overlayShown)
{
    if (!elementVisible)
        return SW_HIDE;
    return overlayShown ? kLeaveWindow : SW_SHOWNA;
}

} // namespace FqBrowserRules
