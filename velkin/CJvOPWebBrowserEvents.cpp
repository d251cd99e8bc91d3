/*
 * Turns the browser's events into calls to Fq. The browser calls Invoke, which picks arguments by
 * position with the small readers above it, builds an array for the call and sends it. The arrays
 * point at Invoke's locals and at the event's own memory, so nothing in them is freed here and
 * they are good only during the call. Invoke answers S_OK whatever the send returned.
 */
#include "CJvOPWebBrowserEvents.h"

#include <exdisp.h>
#include <exdispid.h>

#include "atl/ComPtr.h"
#include "velkin/VelkinProtocol.h"

namespace {

// Argument n of an event, counted from the first (dispatch arguments come last first).
const VARIANT* EventArg(const DISPPARAMS* p, UINT n)
{
    if (!p || n >= p->cArgs) return nullptr;
    // With the 7 arguments of BeforeNavigate2, n = 0 reads rgvarg[6] and n = 6 reads rgvarg[0].
    const VARIANT* v = &p->rgvarg[p->cArgs - 1 - n];
    // One level of VARIANT reference is followed, so the readers below see the value itself.
    if (v->vt == (VT_BYREF | VT_VARIANT) && v->pvarVal) v = v->pvarVal;
    return v;
}

BSTR TextArg(const DISPPARAMS* p, UINT n)
{
    const VARIANT* v = EventArg(p, n);
    return v && v->vt == VT_BSTR ? v->bstrVal : nullptr;
}

VARIANT_BOOL* CancelArg(const DISPPARAMS* p, UINT n)
{
    const VARIANT* v = EventArg(p, n);
    // The pointer is to the event's own flag, so a value written through it reaches the browser.
    return v && v->vt == (VT_BYREF | VT_BOOL) ? v->pboolVal : nullptr;
}

DWORD NumberArg(const DISPPARAMS* p, UINT n)
{
    const VARIANT* v = EventArg(p, n);
    if (!v) return 0;
    VARIANT copy;
    VariantInit(&copy);
    // Converts into a copy and leaves the event's argument as it was; a missing or unconvertible
    // one counts as 0. A VT_UI4 owns nothing, so the copy needs no clearing.
    if (FAILED(VariantChangeType(&copy, const_cast<VARIANT*>(v), 0, VT_UI4))) return 0;
    return copy.ulVal;
}

IUnknown* FrameArg(const DISPPARAMS* p, UINT n)
{
    const VARIANT* v = EventArg(p, n);
    if (!v) return nullptr;
    // A borrowed pointer: no reference is added, so it is good only while the event lasts.
    if (v->vt == VT_DISPATCH || v->vt == VT_UNKNOWN) return v->punkVal;
    if (v->vt == (VT_BYREF | VT_DISPATCH) && v->ppdispVal) return *v->ppdispVal;
    return nullptr;
}

void SetText(VARIANT& v, BSTR text)
{
    v.vt = VT_BSTR;
    v.bstrVal = text;  // borrowed from the event: the channel copies it
}

void SetRef(VARIANT& v, VARTYPE type, void* p)
{
    v.vt = VT_BYREF | type;
    v.byref = p;
}

} // namespace

STDMETHODIMP CJvOPWebBrowserEvents::QueryInterface(REFIID riid, void** ppv)
{
    // The event interface is a dispatch interface, so the IDispatch pointer serves both ids.
    if (ppv && (IsEqualIID(riid, IID_IDispatch) || IsEqualIID(riid, DIID_DWebBrowserEvents2))) {
        *ppv = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    return CJvOPCallObjectBase::QueryInterface(riid, ppv);
}

STDMETHODIMP CJvOPWebBrowserEvents::GetTypeInfoCount(UINT* count)
{
    // Zero tells callers there is no type information, which matches GetTypeInfo's E_NOTIMPL.
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
}

STDMETHODIMP CJvOPWebBrowserEvents::GetTypeInfo(UINT, LCID, ITypeInfo** info)
{
    if (info) *info = nullptr;
    return E_NOTIMPL;
}

DWORD CJvOPWebBrowserEvents::FrameIdentity(IUnknown* frame)
{
    // COM gives one IUnknown pointer per object, so two interfaces of the same frame yield the
    // same number. The reference is released on return, so the number keeps nothing alive; 0 means
    // no frame.
    atl::CComPtr<IUnknown> identity;
    if (!frame || FAILED(identity.QueryFrom(frame)) || !identity) return 0;
    return DWORD(reinterpret_cast<UINT_PTR>(identity.p));
}

STDMETHODIMP CJvOPWebBrowserEvents::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* p, VARIANT*, EXCEPINFO*,
                                           UINT*)
{
    atl::CComPtr<CJvOPWebBrowserEvents> hold(this);  // the receiver may unsubscribe while it is called
    DWORD frame = 0;
    VARIANT postData;
    VariantInit(&postData);
    // Used when the event brings no cancel flag, so the call still has a place for the answer,
    // which is then dropped.
    VARIANT_BOOL noCancel = VARIANT_FALSE;
    switch (id) {
    case DISPID_BEFORENAVIGATE2: {
        // An event with another argument count is answered without a call, since the positions
        // below would be wrong.
        if (!p || p->cArgs != 7) return S_OK;
        VARIANT a[6];  // every one is set below
        frame = FrameIdentity(FrameArg(p, 0));
        VARIANT_BOOL* cancel = CancelArg(p, 6);
        SetRef(a[0], VT_UI4, &frame);
        SetText(a[1], TextArg(p, 1));
        // Position 3 is the target frame name; the flags at position 2 are not sent.
        SetText(a[2], TextArg(p, 3));
        SetRef(a[3], VT_VARIANT, &postData);
        SetText(a[4], TextArg(p, 5));
        SetRef(a[5], VT_BOOL, cancel ? cancel : &noCancel);
        SendToFq<kCallBeforeNavigate2>(*this, a);
        break;
    }
    case DISPID_NAVIGATEERROR: {
        if (!p || p->cArgs != 5) return S_OK;
        frame = FrameIdentity(FrameArg(p, 0));
        VARIANT_BOOL* cancel = CancelArg(p, 4);
        VARIANT a[5];  // every one is set below
        SetRef(a[0], VT_UI4, &frame);
        SetText(a[1], TextArg(p, 1));
        SetText(a[2], TextArg(p, 2));
        a[3].vt = VT_UINT;
        a[3].uintVal = NumberArg(p, 3);
        SetRef(a[4], VT_BOOL, cancel ? cancel : &noCancel);
        SendToFq<kCallNavigateError>(*this, a);
        break;
    }
    case DISPID_DOCUMENTCOMPLETE:
    case DISPID_NAVIGATECOMPLETE2: {
        if (!p || p->cArgs != 2) return S_OK;
        VARIANT a[2];  // every one is set below
        frame = FrameIdentity(FrameArg(p, 0));
        SetRef(a[0], VT_UI4, &frame);
        SetText(a[1], TextArg(p, 1));
        // Both events carry a frame and a URL, but the call is a template argument, so each needs
        // its own line.
        if (id == DISPID_DOCUMENTCOMPLETE)
            SendToFq<kCallDocumentComplete>(*this, a);
        else
            SendToFq<kCallNavigateComplete2>(*this, a);
        break;
    }
    case DISPID_DOWNLOADBEGIN:
        SendToFq<kCallDownloadBegin>(*this);
        break;
    case DISPID_NEWWINDOW3: {
        if (!p || p->cArgs != 5) return S_OK;
        // Argument 0 is the slot for a new browser object; when it is empty the frame is sent as
        // 0.
        frame = FrameIdentity(FrameArg(p, 0));
        VARIANT_BOOL* cancel = CancelArg(p, 1);
        VARIANT a[5];  // every one is set below
        SetRef(a[0], VT_UI4, &frame);
        SetRef(a[1], VT_BOOL, cancel ? cancel : &noCancel);
        a[2].vt = VT_UINT;
        a[2].uintVal = NumberArg(p, 2);
        SetText(a[3], TextArg(p, 3));
        SetText(a[4], TextArg(p, 4));
        SendToFq<kCallNewWindow3>(*this, a);
        break;
    }
    default:
        break;
    }
    return S_OK;
}
