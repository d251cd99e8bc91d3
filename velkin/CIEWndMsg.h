// Proxy of Fq's page-window listener, and the subclass of the page window that feeds it: key
// messages and button presses go to Fq as "OnWndMsg" before the page sees them; the page's background
// is never erased.
#pragma once

#include <windows.h>

#include "mirrane/JvOPCallObject.h"

class CIEWndMsg : public CJvOPCallObjectBase {
public:
    CIEWndMsg() : CJvOPCallObjectBase(true) {}
    ~CIEWndMsg() override;

    bool Subclass(HWND page);
    // Puts the earlier window procedure back, even when another subclass came after ours.
    void Unsubclass();
    bool IsSubclassed() const { return m_window != nullptr; }
    HWND Window() const { return m_window; }

private:
    static LRESULT CALLBACK PageProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    LRESULT Filter(UINT msg, WPARAM wParam, LPARAM lParam);

    HWND m_window = nullptr;
    WNDPROC m_previous = nullptr;
};
