// The Flash element: plays a Flash movie through the installed Flash player, created windowless and
// transparent in a site of its own, painted into the frame's canvas on every paint, and given the
// element's mouse, keyboard, focus and IME input. Without a player of version 8 or later it is in
// error mode: a hand cursor, the error tip, the error picture at (2, 2), and a click opens the
// download address in the default browser.
//
// The player is driven through its dispatch interface by member name (Movie, BackgroundColor, WMode,
// SetVariable, TCallFrame). It needs its window: an element attached before its window exists (a tree
// built before the window is created) keeps the movie, the background colour and the variables given
// meanwhile and makes its player on its first paint, or when asked for the player once the window is
// there, and hands them over then.
#pragma once

#include <windows.h>
#include <ocidl.h>

#include "atl/ComPtr.h"
#include "elements/controls/CFqControl.h"
#include "jv/JvString.h"

#include <utility>
#include <vector>
#include "FqActiveX.h"
#include "FqDraw.h"
#include "FqFlash.h"

class CFqFlash : public CFqControl {
public:
    static const DWORD kNoPlayerBackground = 0xF5E29D; // a GDI colour
    static const DWORD kMinPlayerVersionMS = 0x80000; // 8.0
    static const int kErrorPictureOffset = 2;

    CFqFlash();
    ~CFqFlash();

    // How the download address is opened (the default browser); tests put a recorder in its place.
    typedef BOOL (*UrlOpener)(LPCWSTR url);
    static void SetUrlOpener(UrlOpener opener);

    // The installed player's server file answers a version of 8.0 or later.
    static bool IsPlayerInstalled();

    HRESULT AttachTo(IFqElement *host, IJvData *metadata) override;
    HRESULT Uninit() override;
    HRESULT ParseAttributes(IJvData *node) override;
    HRESULT put_toolTip(BSTR text) override;
    HRESULT get_toolTip(BSTR *text) override;
    HRESULT HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                           BOOL *continueRoute);

    // IFqFlash
    HRESULT LoadMovie(BSTR path) { return put_movie(path); }
    HRESULT SetVariable(BSTR name, BSTR value);
    HRESULT SetHost(IDispatch *host);
    HRESULT get_backgroundColor(LONG *color);
    HRESULT put_backgroundColor(LONG color);
    HRESULT get_movie(BSTR *path);
    HRESULT put_movie(BSTR path);
    HRESULT get_errpic(BSTR *path);
    HRESULT put_errpic(BSTR path);
    HRESULT get_errtip(BSTR *text);
    HRESULT put_errtip(BSTR text);
    HRESULT get_downloadurl(BSTR *url);
    HRESULT put_downloadurl(BSTR url);
    HRESULT get_flash(IDispatch **player);

    IActiveXContainer *Site() const { return m_site; }                       // borrowed
    IOleInPlaceObjectWindowless *Windowless() const { return m_windowless; } // borrowed
    bool PaintsPlayer() const { return m_paint; }
    // Attached with a player installed, waiting for its window to make the player.
    bool AwaitsWindow() const { return m_awaitsWindow; }
    RECT ErrorPictureRect() const { return m_errorRect; }

private:
    // The player as its Flash interface (as IDispatch), or null without a player or without that face.
    atl::CComPtr<IDispatch> Player() const;
    HRESULT CreatePlayer();
    // Makes the player in the element's window; S_FALSE while there is no window yet.
    HRESULT PlacePlayer();
    // Makes a waiting player once the window exists; true when a player is (now) there to talk to.
    bool EnsurePlayer();
    // Hands the settings kept while waiting to the player just made.
    void ApplyKeptSettings();
    // The element's client rectangle in its window's coordinates.
    RECT ClientRectInWindow();
    // Hands the message to the windowless player; false when there is none.
    bool ToPlayer(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result);
    // The screen point as client coordinates of the element's window, packed for a mouse message.
    bool MouseLParam(int x, int y, LPARAM *lParam);
    HRESULT MouseToPlayer(UINT message, WPARAM wParam, int x, int y, IFqFrame *target, tagBaseArg *record,
                          BOOL *handled, LRESULT *result, BOOL *continueRoute, BOOL keepRoute);
    void Paint(tagBaseArg *record);

    atl::CComPtr<IActiveXContainer> m_site;
    atl::CComPtr<IOleInPlaceObjectWindowless> m_windowless;
    bool m_paint;
    DWORD m_cookie;
    IID m_eventIid;
    atl::CComPtr<IFqTexture> m_errorPicture;
    RECT m_errorRect;
    CJvStringW m_errTip, m_downloadUrl, m_toolTip;
    DWORD m_background;
    bool m_awaitsWindow;
    bool m_backgroundKept;
    CJvStringW m_keptMovie;
    bool m_movieKept;
    std::vector<std::pair<CJvStringW, CJvStringW>> m_keptVariables; // name, value; in order given
};
