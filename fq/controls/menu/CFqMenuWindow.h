// The popup window base of the framework's menus: a popup that never takes activation and closes when
// the user clicks or moves the focus elsewhere. All menu windows of the process are listed, and those
// shown are listed again as open menus; while one is open three thread hooks watch the thread's keys
// (handed to the open menus, last shown first, and kept from every window), its focus changes and its
// mouse traffic (a press outside every open menu closes them all; moves outside are dropped).
#pragma once

#include <vector>

#include "atl/ComPtr.h"
#include "elements/windows/CFqPopupWin.h"
#include "FqMenuEx.h"

class CFqMenuWindow : public CFqPopupWin {
public:
    CFqMenuWindow();
    ~CFqMenuWindow();

    HRESULT AttachTo(IFqElement *host, IJvData *metadata) override;
    HRESULT Uninit() override;
    HRESULT ParseAttributes(IJvData *node) override;
    HRESULT HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                           BOOL *continueRoute) override;

    // Appended slots, in order.
    virtual HRESULT CloseAllMenus();
    virtual HRESULT HandleKey(UINT virtualKey, BOOL *handled);
    virtual HRESULT OnMenuClosed();
    virtual HRESULT CloseMenu();
    // A click on an enabled frame of the menu; close (TRUE on entry) FALSE keeps the menus open.
    virtual HRESULT OnItemClick(IFqFrame *clicked, BOOL *close);

    HRESULT get_autoDestroy(BOOL *value);
    HRESULT put_autoDestroy(BOOL value);
    HRESULT FindMenuWindow(HWND hwnd, IFqMenuWindow **menu);

    // The open menu whose native window is the handle, with a reference; E_FAIL when none.
    static HRESULT FindOpenMenu(HWND hwnd, IFqMenuWindow **menu);
    static size_t MenuWindowCount();
    static size_t OpenMenuCount();
    // All three thread hooks are installed; none is.
    static bool HooksInstalled();
    static bool NoHookInstalled();

    static LRESULT CALLBACK KeyboardProc(int code, WPARAM key, LPARAM flags);
    static LRESULT CALLBACK CallWndProc(int code, WPARAM sent, LPARAM info);
    static LRESULT CALLBACK GetMessageProc(int code, WPARAM removed, LPARAM message);

protected:
    // This window's own interface, borrowed (the owner holds this object); null once it lost its owner.
    IFqMenuWindow *SelfMenu();
    void JoinOpenMenus();
    void LeaveOpenMenus();
    // The menu that CloseMenu is closing now (only it is touched by CloseAllMenus meanwhile).
    static void SetMenuBeingClosed(IFqMenuWindow *menu);
    static IFqMenuWindow *MenuBeingClosed();

    BOOL m_autoDestroy;
    BOOL m_disableClose;
};
