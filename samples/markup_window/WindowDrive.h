// What the markup window's host does with its popup besides showing it: it hears the popup's close
// events and its close button, and (with --drive) moves real input over the window the way a user
// would: a drag of the caption, then a click on the close button.
#pragma once

#include <windows.h>

#include "atl/ComPtr.h"
#include "FqFrame.h"
#include "FqPopupWin.h"

// Hears 288 and 289 of the popup (printed as they come) and the command of the close button, which
// closes the popup. Lives on the host's stack: it must outlive the elements it listens to.
class CloseListener : public IFqEventListener {
public:
    STDMETHOD(QueryInterface)(REFIID iid, void **out) override;
    STDMETHOD_(ULONG, AddRef)() override { return 2; }
    STDMETHOD_(ULONG, Release)() override { return 1; }
    STDMETHOD(GetTypeInfoCount)(UINT *) override { return E_NOTIMPL; }
    STDMETHOD(GetTypeInfo)(UINT, LCID, ITypeInfo **) override { return E_NOTIMPL; }
    STDMETHOD(GetIDsOfNames)(REFIID, LPOLESTR *, UINT, LCID, DISPID *) override { return E_NOTIMPL; }
    STDMETHOD(Invoke)(DISPID, REFIID, LCID, WORD, DISPPARAMS *, VARIANT *, EXCEPINFO *, UINT *) override
    {
        return E_NOTIMPL;
    }
    STDMETHOD(OnEvent)(int id, IFqEventSupporter *sender, IJvData *args) override;

    // Listens to the popup's close events and to the command of the element named closeButton.
    void Attach(IFqPopupWin *popup, IFqElement *closeButton);
    void Detach();

    bool closing = false; // 288 heard
    bool closed = false;  // 289 heard
    bool clicked = false; // the close button's command heard

private:
    IFqPopupWin *m_popup = nullptr;          // borrowed: the host holds it
    atl::CComPtr<IFqEventSupporter> m_popupEvents;
    atl::CComPtr<IFqEventSupporter> m_buttonEvents;
};

// Hears the command of a button and says so (" clicked:NAME"); lives on the host's stack.
class ClickReporter : public IFqEventListener {
public:
    STDMETHOD(QueryInterface)(REFIID iid, void **out) override;
    STDMETHOD_(ULONG, AddRef)() override { return 2; }
    STDMETHOD_(ULONG, Release)() override { return 1; }
    STDMETHOD(GetTypeInfoCount)(UINT *) override { return E_NOTIMPL; }
    STDMETHOD(GetTypeInfo)(UINT, LCID, ITypeInfo **) override { return E_NOTIMPL; }
    STDMETHOD(GetIDsOfNames)(REFIID, LPOLESTR *, UINT, LCID, DISPID *) override { return E_NOTIMPL; }
    STDMETHOD(Invoke)(DISPID, REFIID, LCID, WORD, DISPPARAMS *, VARIANT *, EXCEPINFO *, UINT *) override
    {
        return E_NOTIMPL;
    }
    STDMETHOD(OnEvent)(int id, IFqEventSupporter *sender, IJvData *args) override;

    void Attach(IFqElement *button, const wchar_t *name);
    void Detach();

    int clicks = 0;

private:
    const wchar_t *m_name = L"";
    atl::CComPtr<IFqEventSupporter> m_events;
};

// Clicks the screen point with real input and runs the message loop meanwhile; TRUE when the input went.
BOOL ClickAt(POINT at);
// The pointer moved to the screen point (a hover), the left button pressed there and left down, and
// released where the pointer is, each with real input while the message loop runs.
BOOL HoverAt(POINT at);
BOOL PressAt(POINT at);
BOOL ReleaseLeftButton();
// Clicks the screen point, then types the text with real key presses (one per character).
BOOL ClickAndType(POINT at, const wchar_t *text);
// Drags the window by (dx, dy) with real input from a screen point of its caption; TRUE when the
// window moved by exactly that.
BOOL DragCaption(HWND hwnd, POINT from, int dx, int dy);
// Clicks the screen point with real input and runs the message loop until the window is gone or
// about two seconds passed; TRUE when it is gone.
BOOL ClickUntilGone(HWND hwnd, POINT at);
