// The hot-key control of the element tree: the system's hot-key input window inside the host window,
// placed, shown, enabled and focused with the element; its key and mouse traffic goes on to the
// framework like that of the other native-window controls.
#pragma once

#include <windows.h>

#include "atl/WindowImpl.h"
#include "elements/controls/CFqControl.h"
#include "runtime/CFqChildWndMsgForwarder.h"
#include "FqHotKey.h"

// A superclass of the system's hot-key control whose unhandled messages go to the forwarder.
class CFqHotKeyWnd : public atl::CWindowImpl<CFqHotKeyWnd> {
public:
    DECLARE_WND_SUPERCLASS(nullptr, L"msctls_hotkey32")

    BOOL ProcessWindowMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result,
                              DWORD mapId = 0) override;
    CFqChildWndMsgForwarder &Forwarder() { return m_forwarder; }

private:
    CFqChildWndMsgForwarder m_forwarder;
};

class CFqHotKey : public CFqControl {
public:
    CFqHotKey();
    ~CFqHotKey();

    HRESULT AttachTo(IFqElement *host, IJvData *metadata) override;
    HRESULT Uninit() override;
    HRESULT ParseAttributes(IJvData *node) override;

    HRESULT HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                           BOOL *continueRoute);

    HRESULT put_font(IFqFont *font);
    HRESULT Reserved() { return E_NOTIMPL; }
    HRESULT GetHotKey(WORD *virtualKey, WORD *modifiers);
    HRESULT SetHotKey(WORD virtualKey, WORD modifiers);
    HRESULT SetRules(WORD invalid, WORD defaultModifiers);

    HWND NativeWindow() const { return m_native.m_hWnd; }

private:
    void Place();
    void SyncVisible();
    void SyncEnabled();

    CFqHotKeyWnd m_native;
    HWND m_nativeParent;
};
