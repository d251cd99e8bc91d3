// Deferred calls on the calling thread: PostCall keeps one pending (target, value) pair and posts a
// wake-up to a hidden message-only window; when the thread's message loop delivers it, the target is
// called with the value. Each post holds the object alive until its wake-up has been handled.
#pragma once

#include "atl/ComPtr.h"
#include "FqPostMessage.h"

#include "elements/base/CFqElement.h"

class CFqPostMessage : public CFqElement {
public:
    static const UINT kWakeUp = WM_USER + 1;
    static const LONG kNoValue = -1;

    CFqPostMessage();
    ~CFqPostMessage();

    // 1 when posted, 0 for a null target. Messages already queued for the thread are dispatched first;
    // a quit message met there is posted again for the thread's own loop.
    HRESULT PostCall(IUnknown *target, LONG value);
    // The wake-up's work.
    LRESULT OnPosted(WPARAM value);

    HWND GetWakeUpWindow() const { return m_window; }

private:
    bool MakeWindow();
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    HWND m_window;
    atl::CComPtr<IFqPostCallback> m_target;
    LONG m_value;
};
