// The floating window element: a popup that floats over the application like a drop-down list. While
// any floating window is shown, one thread mouse hook and one keyboard hook, shared by all of them,
// hide the windows that an outside click or a key press leaves behind.
#pragma once

#include "CFqPopupWin.h"
#include "FqFloatingWnd.h"

class CFqFloatingWnd : public CFqPopupWin {
public:
    CFqFloatingWnd();
    virtual ~CFqFloatingWnd();

    HRESULT AttachTo(IFqElement *host, IJvData *metadata) override;
    HRESULT Detach() override;
    HRESULT Uninit() override;
    HRESULT ParseAttributes(IJvData *node) override;
    HRESULT put_hidden(BOOL hidden) override;
    // Floating windows are shown and hidden only through ShowFloating.
    HRESULT SetShowState(UINT command) override;
    HRESULT HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                           BOOL *continueRoute) override;

    virtual HRESULT ShowFloating(BOOL show, BOOL force);
    virtual void HookInput();
    virtual void UnhookInput();

    HRESULT get_hookKeyboard(BOOL *value);
    HRESULT put_hookKeyboard(BOOL value);
    static HRESULT AddExemptWindow(HWND hwnd);
    static HRESULT RemoveExemptWindow(HWND hwnd);

    // The shared hooks' procedures; tests drive them directly too.
    static LRESULT CALLBACK MouseProc(int code, WPARAM message, LPARAM mouse);
    static LRESULT CALLBACK KeyboardProc(int code, WPARAM key, LPARAM flags);
    // Both hooks are installed (while a floating window is shown).
    static bool InputHooked();
    static size_t OpenCount();

private:
    IFqFloatingWnd *GetSelfFloating(); // borrowed: the owner's own interface
    BOOL m_hookKeyboard;
};
