// What the markup window's host does with its popup besides showing it: it hears the popup's close
// events and its close button, and (with --drive) moves real input over the window the way a user
// would: a drag of the caption, then a click on the close button. Also the look-ups of frames by name
// and the pictures of the window that the drives share.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "atl/ComPtr.h"
#include "FqFrame.h"
#include "FqPopupWin.h"

// An object of one dispatch interface that lives on the host's stack (it must outlive the elements
// that call it): no reference counting, no dispatch.
template <class Interface, const IID *iid> class StackObject : public Interface {
public:
    STDMETHOD(QueryInterface)(REFIID asked, void **out) override
    {
        if (!out)
            return E_POINTER;
        if (asked == IID_IUnknown || asked == IID_IDispatch || asked == *iid) {
            *out = static_cast<Interface *>(this);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHOD_(ULONG, AddRef)() override { return 2; }
    STDMETHOD_(ULONG, Release)() override { return 1; }
    STDMETHOD(GetTypeInfoCount)(UINT *) override { return E_NOTIMPL; }
    STDMETHOD(GetTypeInfo)(UINT, LCID, ITypeInfo **) override { return E_NOTIMPL; }
    STDMETHOD(GetIDsOfNames)(REFIID, LPOLESTR *, UINT, LCID, DISPID *) override { return E_NOTIMPL; }
    STDMETHOD(Invoke)(DISPID, REFIID, LCID, WORD, DISPPARAMS *, VARIANT *, EXCEPINFO *, UINT *) override
    {
        return E_NOTIMPL;
    }
};

// An event listener on the host's stack.
using StackListener = StackObject<IFqEventListener, &IID_IFqEventListener>;

// Hears 288 and 289 of the popup (printed as they come) and the command of the close button, which
// closes the popup.
class CloseListener : public StackListener {
public:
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

// Hears one event of an element and says so: " LABEL:VALUE", the value the bag's string field when a
// field is named (an event without it, or with it empty, is not reported), else the name given. count
// and last (the value) tell the host what it heard.
class EventReporter : public StackListener {
public:
    STDMETHOD(OnEvent)(int id, IFqEventSupporter *sender, IJvData *args) override;

    void Attach(IUnknown *element, int eventId, const wchar_t *label, const wchar_t *name,
                const wchar_t *field = nullptr);
    void Detach();

    int count = 0;
    std::wstring last;

private:
    int m_eventId = 0;
    const wchar_t *m_label = L"";
    const wchar_t *m_name = L"";
    const wchar_t *m_field = nullptr;
    atl::CComPtr<IFqEventSupporter> m_events;
};

// Clicks the screen point with real input and runs the message loop meanwhile; TRUE when the input went.
BOOL ClickAt(POINT at);
// The same with the right button.
BOOL RightClickAt(POINT at);
// The pointer moved to the screen point (a hover), the left button pressed there and left down, and
// released where the pointer is, each with real input while the message loop runs.
BOOL HoverAt(POINT at);
BOOL PressAt(POINT at);
BOOL ReleaseLeftButton();
// Presses and releases the virtual key with real input while the message loop runs.
BOOL PressKey(WORD key);
// Clicks the screen point, then types the text with real key presses (one per character).
BOOL ClickAndType(POINT at, const wchar_t *text);
// Drags the window by (dx, dy) with real input from a screen point of its caption; TRUE when the
// window moved by exactly that.
BOOL DragCaption(HWND hwnd, POINT from, int dx, int dy);
// Clicks the screen point with real input and runs the message loop until the window is gone or
// about two seconds passed; TRUE when it is gone.
BOOL ClickUntilGone(HWND hwnd, POINT at);

// The frame's rectangle in window coordinates; FALSE when the tree has no frame of that name.
BOOL FrameRect(IFqElement *root, const wchar_t *name, RECT *rect);
// The screen point at the centre of the named frame; FALSE when there is no such frame.
BOOL FrameCentreOnScreen(IFqElement *root, HWND hwnd, const wchar_t *name, POINT *point);
// The window's client pixels (0x00RRGGBB rows, top first); empty when they cannot be read.
std::vector<DWORD> Capture(HWND hwnd, int *width, int *height);
// A picture of the window with a popup over it (a menu, a drop-down list): the client pixels of both
// where they lie on the screen, in the rectangle that holds them; FALSE when one could not be read or
// the file not written.
BOOL SaveWithPopup(HWND window, HWND popup, const wchar_t *file);
