// The site side of an in-place ActiveX container: what a hosted control sees of its container (client
// site, container, in-place frame, command target, ambient-property dispatch, windowless in-place
// site). It paints nothing and forwards no window messages; repaint requests reach the host window,
// at most one per owner paint when the owner asks for that. Single-threaded apartment, no lock.
//
// T is the final COM class (with the COM map); it reaches the site's state through these members.
// CActiveXContainerImpl adds the container's own interface over the same state: the windowless site
// and the browser container are both made of it.
#pragma once

#include <windows.h>
#include <ole2.h>
#include <docobj.h>
#include <ocidl.h>

#include "atl/ComPtr.h"

#include "FqActiveX.h"

// The control calls in through these interfaces, and most answers are fixed. What varies comes
// from a few members: the host window, the rectangle, the host that answers ambient properties,
// and the two repaint flags. Several bases lead to IUnknown and IOleWindow, so wherever the site
// hands itself out, the cast has to name one base.
template <class T>
class CActiveXTemplate : public IOleClientSite,
                         public IOleContainer,
                         public IOleInPlaceFrame,
                         public IOleCommandTarget,
                         public IDispatch,
                         public IOleInPlaceSiteWindowless {
public:
    // Starts with repaints unlimited: m_invalidateOnce is 0, so each request passes whatever
    // m_invalidateReady holds.
    CActiveXTemplate() : m_hostWindow(nullptr), m_controlWindow(nullptr), m_position(), m_invalidateReady(1),
                         m_invalidateOnce(0), m_askedForWindow(false) {}

    // IOleClientSite
    STDMETHOD(SaveObject)() override { return S_OK; }
    // Monikers are not supported; the out pointer is still cleared, as COM expects of a failing
    // call.
    STDMETHOD(GetMoniker)(DWORD, DWORD, IMoniker **moniker) override
    {
        if (moniker)
            *moniker = nullptr;
        return E_NOTIMPL;
    }
    // The site is its own container. The caller receives a counted reference and has to release
    // it.
    STDMETHOD(GetContainer)(IOleContainer **container) override
    {
        if (!container)
            return E_POINTER;
        *container = static_cast<IOleContainer *>(this);
        (*container)->AddRef();
        return S_OK;
    }
    // Learns the control's window, if it has one. The flag is set before asking, so a control that
    // fails to answer is not asked again until CreateObj resets the flag.
    STDMETHOD(ShowObject)() override
    {
        if (!m_askedForWindow && m_control) {
            m_askedForWindow = true;
            atl::CComPtr<IOleInPlaceObject> inPlace;
            if (SUCCEEDED(inPlace.QueryFrom(m_control)) &&
                inPlace) {
                HWND window = nullptr;
                if (SUCCEEDED(inPlace->GetWindow(&window)))
                    m_controlWindow = window;
            }
        }
        return S_OK;
    }
    STDMETHOD(OnShowWindow)(BOOL) override { return S_OK; }
    STDMETHOD(RequestNewObjectLayout)() override { return E_UNEXPECTED; }

    // IOleContainer
    STDMETHOD(ParseDisplayName)(IBindCtx *, LPOLESTR, ULONG *, IMoniker **) override { return E_NOTIMPL; }
    STDMETHOD(EnumObjects)(DWORD, IEnumUnknown **) override { return E_NOTIMPL; }
    STDMETHOD(LockContainer)(BOOL) override { return S_OK; }

    // IOleWindow, shared by the in-place frame and the in-place site
    STDMETHOD(GetWindow)(HWND *window) override
    {
        if (!window)
            return E_POINTER;
        *window = m_hostWindow;
        return S_OK;
    }
    STDMETHOD(ContextSensitiveHelp)(BOOL) override { return E_NOTIMPL; }

    // IOleInPlaceUIWindow, IOleInPlaceFrame
    STDMETHOD(GetBorder)(LPRECT border) override
    {
        if (!border)
            return E_POINTER;
        *border = m_position;
        return S_OK;
    }
    // No border space is given away, so a control cannot put its own toolbars around the view.
    STDMETHOD(RequestBorderSpace)(LPCBORDERWIDTHS) override { return E_FAIL; }
    STDMETHOD(SetBorderSpace)(LPCBORDERWIDTHS) override { return E_FAIL; }
    STDMETHOD(SetActiveObject)(IOleInPlaceActiveObject *, LPCOLESTR) override { return S_OK; }
    STDMETHOD(InsertMenus)(HMENU, LPOLEMENUGROUPWIDTHS) override { return E_NOTIMPL; }
    STDMETHOD(SetMenu)(HMENU, HOLEMENU, HWND) override { return E_NOTIMPL; }
    STDMETHOD(RemoveMenus)(HMENU) override { return E_NOTIMPL; }
    STDMETHOD(SetStatusText)(LPCOLESTR) override { return S_OK; }
    STDMETHOD(EnableModeless)(BOOL) override { return S_OK; }
    STDMETHOD(TranslateAccelerator)(LPMSG, WORD) override { return E_NOTIMPL; }

    // IOleCommandTarget
    STDMETHOD(QueryStatus)(const GUID *, ULONG, OLECMD *, OLECMDTEXT *) override { return E_FAIL; }
    STDMETHOD(Exec)(const GUID *, DWORD, DWORD, VARIANT *, VARIANT *) override { return E_NOTIMPL; }

    // IDispatch: the control's ambient properties, answered by the host
    STDMETHOD(GetTypeInfoCount)(UINT *) override { return E_UNEXPECTED; }
    STDMETHOD(GetTypeInfo)(UINT, LCID, ITypeInfo **) override { return E_UNEXPECTED; }
    // Names are resolved by the host; without one the lookup fails.
    STDMETHOD(GetIDsOfNames)(REFIID riid, LPOLESTR *names, UINT count, LCID locale, DISPID *ids) override
    {
        if (!m_host)
            return E_UNEXPECTED;
        return m_host->GetIDsOfNames(riid, names, count, locale, ids);
    }
    // Ambient properties are read through here, possibly as early as SetClientSite. Without a host
    // the call succeeds and result is left untouched.
    STDMETHOD(Invoke)(DISPID member, REFIID riid, LCID locale, WORD flags, DISPPARAMS *params, VARIANT *result,
                      EXCEPINFO *exception, UINT *argumentError) override
    {
        if (!m_host)
            return S_OK;
        return m_host->Invoke(member, riid, locale, flags, params, result, exception, argumentError);
    }

    // IOleInPlaceSite
    STDMETHOD(CanInPlaceActivate)() override { return S_OK; }
    STDMETHOD(OnInPlaceActivate)() override { return S_OK; }
    STDMETHOD(OnUIActivate)() override { return S_OK; }
    // Asked by the control while it activates. The frame is this same object with a reference
    // added; a null document window tells the control that frame and document window are the same.
    // Position and clip are the same rectangle, so nothing inside the position is clipped away.
    STDMETHOD(GetWindowContext)(IOleInPlaceFrame **frame, IOleInPlaceUIWindow **document, LPRECT position,
                                LPRECT clip, LPOLEINPLACEFRAMEINFO) override
    {
        if (frame) {
            *frame = static_cast<IOleInPlaceFrame *>(this);
            (*frame)->AddRef();
        }
        if (document)
            *document = nullptr;
        if (position)
            *position = m_position;
        if (clip)
            *clip = m_position;
        return S_OK;
    }
    STDMETHOD(Scroll)(SIZE) override { return E_NOTIMPL; }
    STDMETHOD(OnUIDeactivate)(BOOL) override { return S_OK; }
    STDMETHOD(OnInPlaceDeactivate)() override { return S_OK; }
    STDMETHOD(DiscardUndoState)() override { return S_OK; }
    STDMETHOD(DeactivateAndUndo)() override { return S_OK; }
    // The rectangle is recorded here, and later calls to GetWindowContext, GetBorder and Active
    // use it.
    STDMETHOD(OnPosRectChange)(LPCRECT position) override
    {
        if (position)
            m_position = *position;
        return S_OK;
    }

    // IOleInPlaceSiteEx
    STDMETHOD(OnInPlaceActivateEx)(BOOL *noRedraw, DWORD) override
    {
        // FALSE tells the control that it has to redraw itself on activation.
        if (noRedraw)
            *noRedraw = FALSE;
        return S_OK;
    }
    STDMETHOD(OnInPlaceDeactivateEx)(BOOL) override { return S_OK; }
    STDMETHOD(RequestUIActivate)() override { return S_OK; }

    // IOleInPlaceSiteWindowless
    STDMETHOD(CanWindowlessActivate)() override { return S_OK; }
    // Capture and focus requests are answered with success, but no window state changes here;
    // routing input is left to the owner.
    STDMETHOD(GetCapture)() override { return S_OK; }
    STDMETHOD(SetCapture)(BOOL) override { return S_OK; }
    STDMETHOD(GetFocus)() override { return S_OK; }
    STDMETHOD(SetFocus)(BOOL) override { return S_OK; }
    // Gives out the DC of the whole host window; the rectangle and flags are ignored. ReleaseDC
    // returns it to m_hostWindow, so the host window must not change between the two calls.
    STDMETHOD(GetDC)(LPCRECT, DWORD, HDC *dc) override
    {
        if (!dc)
            return E_POINTER;
        *dc = ::GetDC(m_hostWindow);
        return S_OK;
    }
    STDMETHOD(ReleaseDC)(HDC dc) override
    {
        ::ReleaseDC(m_hostWindow, dc);
        return S_OK;
    }
    // The rectangle goes to the host window unchanged, so it is in that window's client
    // coordinates. A request that is held back also reports S_OK, so the control cannot tell the
    // difference.
    STDMETHOD(InvalidateRect)(LPCRECT rect, BOOL erase) override
    {
        if (PassRepaint())
            ::InvalidateRect(m_hostWindow, rect, erase);
        return S_OK;
    }
    STDMETHOD(InvalidateRgn)(HRGN region, BOOL erase) override
    {
        if (PassRepaint())
            ::InvalidateRgn(m_hostWindow, region, erase);
        return S_OK;
    }
    STDMETHOD(ScrollRect)(INT, INT, LPCRECT, LPCRECT) override { return S_FALSE; }
    STDMETHOD(AdjustRect)(LPRECT) override { return S_FALSE; }
    // Runs the default handling on the host window, since a windowless control has no window of
    // its own for it.
    STDMETHOD(OnDefWindowMessage)(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result) override
    {
        LRESULT answer = DefWindowProcW(m_hostWindow, message, wParam, lParam);
        if (result)
            *result = answer;
        return S_OK;
    }

protected:
    // A request passes while repaints are not limited to one per paint, or while one is still allowed.
    bool PassRepaint()
    {
        // With the limit on and ready at 1, the first request passes and sets ready to 0; the
        // second is refused until SetInvalidateReady sets it again.
        if (m_invalidateOnce != 0 && m_invalidateReady == 0)
            return false;
        // Cleared even while there is no limit, so switching the limit on after a request has
        // passed blocks further ones until the owner sets ready again.
        m_invalidateReady = 0;
        return true;
    }

    HWND m_hostWindow;
    // Filled by ShowObject when the control reports a window; null for a control that has never
    // reported one.
    HWND m_controlWindow;
    // In pixels, in the host window's client coordinates.
    RECT m_position;
    atl::CComPtr<IActiveXHost> m_host;
    // Set by CreateObj and cleared by Close. The control in turn refers to the site as its client
    // site, a cycle that Close breaks.
    atl::CComPtr<IOleObject> m_control;
    // Nonzero while one more repaint request may pass; counts only if m_invalidateOnce is set.
    int m_invalidateReady;
    int m_invalidateOnce;
    // Limits the window query in ShowObject to one per created control.
    bool m_askedForWindow;
};

// The interface map of a windowless site made of CActiveXContainerImpl.
#define FQ_ACTIVEX_SITE_COM_ENTRIES()                        \
    COM_INTERFACE_ENTRY(IActiveXContainer)                   \
    COM_INTERFACE_ENTRY(IOleClientSite)                      \
    COM_INTERFACE_ENTRY(IOleContainer)                       \
    COM_INTERFACE_ENTRY(IParseDisplayName)                   \
    COM_INTERFACE_ENTRY(IOleInPlaceFrame)                    \
    COM_INTERFACE_ENTRY(IOleInPlaceUIWindow)                 \
    COM_INTERFACE_ENTRY(IOleCommandTarget)                   \
    COM_INTERFACE_ENTRY(IDispatch)                           \
    COM_INTERFACE_ENTRY(IOleInPlaceSiteWindowless)           \
    COM_INTERFACE_ENTRY(IOleInPlaceSiteEx)                   \
    COM_INTERFACE_ENTRY(IOleInPlaceSite)                     \
    COM_INTERFACE_ENTRY2(IOleWindow, IOleInPlaceSiteWindowless) \
    COM_INTERFACE_ENTRY(IProvideClassInfo)

// Adds the owner's side: CreateObj makes the control and connects it to the site, Active shows it,
// Resize moves it and Close disconnects it. A host should be set before CreateObj if the control
// is to find its ambient properties from the start. Base members are written with this-> because
// the base class depends on T, and the compiler would not look them up there otherwise.
template <class T>
class CActiveXContainerImpl : public CActiveXTemplate<T>, public IActiveXContainer {
public:
    // HIMETRIC units are hundredths of a millimetre, and an inch is 25.4 mm.
    static const int kHimetricPerInch = 2540;

    // Pixels to HIMETRIC at the host window's resolution (a reported 0 counts as 1).
    static SIZEL PixelsToHimetric(HWND host, const RECT &position)
    {
        HDC dc = ::GetDC(host);
        int dpiX = dc ? GetDeviceCaps(dc, LOGPIXELSX) : 0;
        int dpiY = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 0;
        if (dc)
            ::ReleaseDC(host, dc);
        // Also covers a failed GetDC, which leaves 0 here; the divisions below need a nonzero
        // value.
        if (dpiX == 0)
            dpiX = 1;
        if (dpiY == 0)
            dpiY = 1;
        SIZEL extent;
        // Multiplying before dividing keeps the precision of the integer division: 50 pixels at 96
        // dpi give 127000 / 96 = 1322.
        extent.cx = (position.right - position.left) * kHimetricPerInch / dpiX;
        extent.cy = (position.bottom - position.top) * kHimetricPerInch / dpiY;
        return extent;
    }

    // Creates the control without activating it. Position and host window are stored before the
    // checks, so a refused call replaces them too. On success the caller owns the reference
    // returned in control.
    STDMETHOD(CreateObj)(HWND host, RECT position, REFCLSID clsid, IUnknown **control) override
    {
        this->m_position = position;
        this->m_hostWindow = host;
        if (!IsWindow(host))
            return E_INVALIDARG;
        // One control at a time: Close has to come first, also after a CreateObj that failed but
        // kept its control.
        if (this->m_control)
            return E_UNEXPECTED;
        // A control that does not describe itself is refused but held until Close.
        this->m_control.KeepIfSucceeded(this->m_control.CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER));
        if (!this->m_control)
            return E_FAIL;
        atl::CComPtr<IProvideClassInfo2> classInfo;
        if (FAILED(classInfo.QueryFrom(this->m_control)) || !classInfo)
            return E_FAIL;
        this->m_askedForWindow = false;
        // The site is connected before the size is set, so the control can already reach its
        // container when SetExtent arrives.
        this->m_control->SetClientSite(static_cast<IOleClientSite *>(this));
        SIZEL extent = PixelsToHimetric(host, position);
        this->m_control->SetExtent(DVASPECT_CONTENT, &extent);
        // A null control pointer makes this call return E_INVALIDARG, although the control has
        // been created and stays held.
        return GetObject(control);
    }
    STDMETHOD(SetHost)(IActiveXHost *host) override
    {
        this->m_host = host;
        return S_OK;
    }
    STDMETHOD(GetHost)(IActiveXHost **host) override
    {
        if (!host)
            return E_POINTER;
        *host = nullptr;
        if (!this->m_host)
            return E_NOINTERFACE;
        return this->m_host.CopyTo(host);
    }
    // Activation calls back into the site before DoVerb returns, for example for the window
    // context, so the host window and position must already be right.
    STDMETHOD(Active)() override
    {
        if (!this->m_control)
            return E_NOINTERFACE;
        return this->m_control->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, static_cast<IOleClientSite *>(this), -1,
                                       this->m_hostWindow, &this->m_position);
    }
    STDMETHOD(GetObject)(IUnknown **control) override
    {
        if (!control)
            return E_INVALIDARG;
        *control = nullptr;
        if (!this->m_control)
            return E_UNEXPECTED;
        *control = this->m_control;
        (*control)->AddRef();
        return S_OK;
    }
    // Fails with a null window as long as ShowObject has not learned one, which is the normal case
    // for a windowless control.
    STDMETHOD(GetControlWin)(HWND *window) override
    {
        if (!window)
            return E_POINTER;
        *window = this->m_controlWindow;
        return this->m_controlWindow ? S_OK : E_FAIL;
    }
    STDMETHOD(Resize)(RECT position) override
    {
        atl::CComPtr<IOleInPlaceObject> inPlace;
        if (this->m_control)
            inPlace.QueryFrom(this->m_control);
        // Stored even when no control exists or the rectangle is empty, so a later Active starts
        // from the new position.
        this->m_position = position;
        if (inPlace) {
            // An empty rectangle is not passed on: the control keeps its previous rectangles and
            // the caller gets S_FALSE.
            if (position.right > position.left && position.bottom > position.top)
                return inPlace->SetObjectRects(&this->m_position, &this->m_position);
            return S_FALSE;
        }
        // Reached only without an in-place interface to ask; then the known window is moved
        // directly, keeping its z-order and activation.
        if (this->m_controlWindow)
            SetWindowPos(this->m_controlWindow, nullptr, position.left, position.top, position.right - position.left,
                         position.bottom - position.top, SWP_NOZORDER | SWP_NOACTIVATE);
        return S_OK;
    }
    STDMETHOD(Close)() override
    {
        if (this->m_control) {
            // The control keeps the site as its client site; withdrawing it lets both go.
            atl::CComPtr<IOleObject> control = this->m_control;
            // Cleared before the control is called, so a call that comes back in during closing
            // finds no control, and a nested Close does nothing. The local pointer keeps the
            // control alive until both calls are done.
            this->m_control = nullptr;
            control->Close(OLECLOSE_NOSAVE);
            control->SetClientSite(nullptr);
        }
        return S_OK;
    }
    // The owner sets this again, typically with each paint, to let the next request through.
    STDMETHOD(SetInvalidateReady)(BOOL ready) override
    {
        this->m_invalidateReady = ready;
        return S_OK;
    }
    STDMETHOD(SetInvalidateOnce)(BOOL once) override
    {
        this->m_invalidateOnce = once;
        return S_OK;
    }
};
