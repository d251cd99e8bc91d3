// The decisions both browser elements (in process and out of process) make the same way: which keys
// of the page act, what happens with a page's request for a new window, the navigation-start cookie,
// and when the browser's window shows.
#pragma once

#include <windows.h>

#include "jv/JvString.h"

namespace FqBrowserRules {

// What a key message of the page does besides reaching the browser.
enum class PageKey {
    None,
    Refresh, // F5: reload
    Copy,    // Ctrl+C: the element's copy event
    Escape,  // the element's escape event
};

// The messages of the page window that go through the key filter (WM_KEYFIRST to WM_KEYLAST).
bool IsKeyMessage(UINT message);
// Only a key going down counts, by its virtual key: a release, the character of a typed letter ('t' is
// F5's number, 'c' numeric-pad 3's) or a system key does nothing more than reach the browser.
PageKey ClassifyKey(UINT message, WPARAM wParam, bool controlDown);
// GetKeyState(VK_CONTROL) < 0.
bool ControlDown();

// An http or https address (scheme compared without case); only those leave the process for the shell.
bool IsWebAddress(LPCWSTR url);

// How an address is opened in the system's default browser; tests put a recorder in its place (null
// restores Util::UrlBase::OpenUrlWithDefault).
typedef BOOL (*UrlOpener)(LPCWSTR url);
void SetUrlOpener(UrlOpener opener);

// A page asks for a new window. With the default-browser switch on, the browser's window is refused
// (VARIANT_TRUE through cancel) and the address, when it is an http or https one, opened in the default
// browser; true when it was handed on. With the switch off nothing is done and the window goes ahead.
bool DecideNewWindow(bool defaultBrowser, LPCWSTR url, VARIANT_BOOL *cancel);

// A time as milliseconds since 1970-01-01 UTC; 0 for a time before it.
ULONGLONG MillisecondsSince1970(const FILETIME &time);
// The cookie a page gets when its load starts: "X-OSKARN-GZ2=<ms since 1970 of start>;".
CJvStringW NavigationCookie(const FILETIME &start);

// The browser window's show command for the element's visibility: hidden with the element; shown
// without activation when the element is visible and no overlay covers it; kLeaveWindow while the
// loading or error view is up over a visible element.
const int kLeaveWindow = -1;
int BrowserWindowShowCommand(bool elementVisible, bool overlayShown);

} // namespace FqBrowserRules
