// The script-warning bar a browser element shows at its bottom after a script error: a 20-pixel strip
// with an icon, a tip and a close button, shown for 10 seconds (or until closed). While it is up the
// browser window is shortened by its height, through the element's resize callback. The bar is built
// on the first script error after both a close-button config and a tip were given; before that script
// errors show nothing.
#pragma once

#include <windows.h>

#include <functional>

#include "atl/ComPtr.h"
#include "elements/base/CFqEventSinkMap.h"
#include "jv/JvString.h"
#include "runtime/FqTimerSink.h"
#include "FqButton.h"
#include "FqFrame.h"
#include "FqStatic.h"

class CFqScriptWarningBar {
public:
    // The browser window's new rectangle (left, top, right, bottom) in the element's window.
    typedef std::function<void(const RECT &)> ResizeCallback;

    static const DWORD kDefaultBackground = 0xFFCDE8FC;
    static const int kHeight = 20;
    static const UINT kShowMs = 10000;
    static const UINT kHideTimer = 1;

    CFqScriptWarningBar();
    ~CFqScriptWarningBar();
    CFqScriptWarningBar(const CFqScriptWarningBar &) = delete;
    CFqScriptWarningBar &operator=(const CFqScriptWarningBar &) = delete;

    // After a script error: builds the bar in the element's frame when it can, shows it with the
    // pending values and restarts the hide timer.
    void Show(IFqFrame *element, ResizeCallback resize);
    void Hide();
    // Stops the timer and lets the parts go (they hold the element as their parent); the next script
    // error builds the bar again. For the element's Uninit.
    void LetGo();
    // Gives the browser the element's area less the visible bar; false (nothing done) without a bar or
    // a callback, and the caller places the browser itself. newSize: the element's size from a size
    // change, else its current one.
    bool Place(const SIZE *newSize = nullptr);
    void OnTimer(UINT timerId);

    HRESULT put_scriptWarningIcon(BSTR path);
    HRESULT put_closebtnConfig(BSTR name);
    HRESULT put_scriptWarningTips(BSTR text);
    HRESULT put_scriptWarningBkg(DWORD color);

    bool Exists() const { return m_bar != nullptr; }
    bool Visible() const;
    IFqFrame *Bar() const { return m_bar; }                 // borrowed
    IFqButton *CloseButton() const { return m_close; }      // borrowed
    IFqStatic *Tip() const { return m_tip; }                // borrowed
    IFqImageStatic *Icon() const { return m_icon; }         // borrowed

private:
    HRESULT Build(IFqFrame *element);
    void ApplyPending();
    HRESULT OnCloseClicked(IJvData *args);

    atl::CComPtr<IFqFrame> m_bar;
    atl::CComPtr<IFqImageStatic> m_icon;
    atl::CComPtr<IFqStatic> m_tip;
    atl::CComPtr<IFqButton> m_close;
    // A value given before the bar existed.
    struct Pending {
        CJvStringW value;
        bool given = false;
    };
    // Applies the value to the part when it exists, else keeps it for the bar's first showing.
    template <class Part>
    static void ApplyOrKeep(Part *part, HRESULT (STDMETHODCALLTYPE Part::*setter)(BSTR), Pending &pending, BSTR value);
    template <class Part>
    static void ApplyPending(Part *part, HRESULT (STDMETHODCALLTYPE Part::*setter)(BSTR), Pending &pending);

    Pending m_pendingIcon, m_pendingCloseConfig, m_pendingTip;
    DWORD m_background;
    ResizeCallback m_resize;
    CFqTimerSinkPtr<CFqScriptWarningBar> m_timer;
    CFqEventSinkMap<CFqScriptWarningBar> m_events;
};
