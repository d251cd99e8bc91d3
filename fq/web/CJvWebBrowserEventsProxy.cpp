/*
 * Unpacks the loosely typed argument array of a browser event and passes it on as one typed
 * listener call. Invoke wraps the DISPPARAMS in EventArgs, picks the event by its DISPID, checks
 * the argument count where arguments are used, and calls the listener only after the readers for
 * that event have succeeded. By-reference arguments such as cancel and ppDisp reach the listener
 * as the browser's own pointers, so a value written there lands directly in the browser's
 * variable. AdviseWebBrowser creates the sink and connects it; the cookie it yields is what
 * UnadviseWebBrowser needs to disconnect it.
 */
#include "CJvWebBrowserEventsProxy.h"

#include "atl/ConnectionPoint.h"
#include "fq/FqWebApi.h"

const IID kDiidDWebBrowserEvents2 = {0x34A715A0, 0x6587, 0x11D0, {0x92, 0x4A, 0x00, 0x20, 0xAF, 0xC7, 0xAC, 0x4D}};

namespace {

// The positional arguments of one event, first declared first (the browser passes them reversed).
// Each reader takes the declared type, or for by-value types a reference to a VARIANT holding it, and
// answers false for anything else.
class EventArgs {
public:
    explicit EventArgs(const DISPPARAMS &params) : m_params(params) {}

    // Must succeed before a reader runs: At indexes rgvarg without a bounds check, and this test
    // also rejects a nonzero count that comes with a null array.
    bool Count(UINT declared) const { return m_params.cArgs == declared && (declared == 0 || m_params.rgvarg); }

    bool Bstr(UINT index, BSTR &out) const
    {
        const VARIANT *v = Inner(index);
        if (!v || (V_VT(v) != VT_BSTR && V_VT(v) != VT_EMPTY && V_VT(v) != VT_NULL))
            return false;
        // The string is borrowed from the VARIANT and not copied, so it must not be freed here. An
        // empty or null VARIANT counts as a valid argument and yields a null BSTR.
        out = V_VT(v) == VT_BSTR ? V_BSTR(v) : nullptr;
        return true;
    }
    bool Long(UINT index, long &out) const
    {
        const VARIANT *v = Inner(index);
        // Inner gives null when a by-reference VARIANT points nowhere, hence the test before the
        // type is read. Only VT_I4 passes; nothing is converted.
        if (!v || V_VT(v) != VT_I4)
            return false;
        out = V_I4(v);
        return true;
    }
    bool Dispatch(UINT index, IDispatch *&out) const
    {
        const VARIANT &v = At(index);
        // Reads the argument itself, without following a by-reference VARIANT as Bstr and Long do.
        // VT_EMPTY passes as a null object, VT_NULL does not. No reference is added to the object.
        if (V_VT(&v) != VT_DISPATCH && V_VT(&v) != VT_EMPTY)
            return false;
        out = V_VT(&v) == VT_DISPATCH ? V_DISPATCH(&v) : nullptr;
        return true;
    }
    bool DispatchRef(UINT index, IDispatch **&out) const
    {
        const VARIANT &v = At(index);
        // The whole type must match, VT_BYREF included: a plain VT_DISPATCH has no location the
        // listener could write a new object to.
        if (V_VT(&v) != (VT_DISPATCH | VT_BYREF))
            return false;
        out = V_DISPATCHREF(&v);
        return true;
    }
    bool BoolRef(UINT index, VARIANT_BOOL *&out) const
    {
        const VARIANT &v = At(index);
        if (V_VT(&v) != (VT_BOOL | VT_BYREF))
            return false;
        out = V_BOOLREF(&v);
        return true;
    }
    bool VariantRef(UINT index, VARIANT *&out) const
    {
        const VARIANT &v = At(index);
        if (V_VT(&v) != (VT_VARIANT | VT_BYREF))
            return false;
        out = V_VARIANTREF(&v);
        return true;
    }

private:
    // Undoes the reversed order: with 7 arguments, index 0 reads rgvarg[6] and index 6 reads
    // rgvarg[0]. An index at or above cArgs would wrap the unsigned subtraction.
    const VARIANT &At(UINT index) const { return m_params.rgvarg[m_params.cArgs - 1 - index]; }
    // The value itself, or the VARIANT a by-reference VARIANT points at.
    const VARIANT *Inner(UINT index) const
    {
        // Follows one level of reference only; the readers reject a VARIANT that is again a
        // reference.
        const VARIANT &v = At(index);
        if (V_VT(&v) == (VT_VARIANT | VT_BYREF))
            return V_VARIANTREF(&v);
        return &v;
    }
    const DISPPARAMS &m_params;
};

} // namespace

CJvWebBrowserEventsProxy *CJvWebBrowserEventsProxy::Create(IJvWebBrowserEvents *listener)
{
    return new CJvWebBrowserEventsProxy(listener);
}

STDMETHODIMP CJvWebBrowserEventsProxy::Invoke(DISPID member, REFIID, LCID, WORD, DISPPARAMS *params, VARIANT *,
                                              EXCEPINFO *, UINT *)
{
    // Replaces null params, so the events without arguments still get through while those that
    // need some fail in Count.
    static const DISPPARAMS kNoArgs = {nullptr, nullptr, 0, 0};
    const EventArgs args(params ? *params : kNoArgs);
    IJvWebBrowserEvents *listener = m_listener; // borrowed from m_listener
    IDispatch *disp = nullptr;
    IDispatch **dispRef = nullptr;
    BSTR url = nullptr, frame = nullptr, headers = nullptr, context = nullptr;
    VARIANT *postData = nullptr;
    VARIANT_BOOL *cancel = nullptr;
    long a = 0, b = 0;
    switch (member) {
    case kBeforeNavigate2: // pDisp, URL, Flags (dropped), TargetFrameName, PostData, Headers, Cancel
        // The order matters: Count comes first and || stops at the first failure, so no reader
        // sees a short array. Index 2, the flags, is skipped and its type is not checked. The
        // listener is tested only afterwards, so a mismatch is reported even when there is none.
        if (!args.Count(7) || !args.Dispatch(0, disp) || !args.Bstr(1, url) || !args.Bstr(3, frame) ||
            !args.VariantRef(4, postData) || !args.Bstr(5, headers) || !args.BoolRef(6, cancel))
            return DISP_E_TYPEMISMATCH;
        if (listener)
            listener->BeforeNavigate2(disp, url, frame, postData, headers, cancel);
        return S_OK;
    case kNavigateError: // pDisp, URL, Frame, StatusCode, Cancel
        if (!args.Count(5) || !args.Dispatch(0, disp) || !args.Bstr(1, url) || !args.Bstr(2, frame) ||
            !args.Long(3, a) || !args.BoolRef(4, cancel))
            return DISP_E_TYPEMISMATCH;
        if (listener)
            listener->NavigateError(disp, url, frame, a, cancel);
        return S_OK;
    case kDocumentComplete:
    case kNavigateComplete2: // pDisp, URL
        if (!args.Count(2) || !args.Dispatch(0, disp) || !args.Bstr(1, url))
            return DISP_E_TYPEMISMATCH;
        if (listener && member == kDocumentComplete)
            listener->DocumentComplete(disp, url);
        else if (listener)
            listener->NavigateComplete2(disp, url);
        return S_OK;
    case kDownloadBegin:
    case kDownloadComplete:
        // These two events carry no data, so the arguments are neither counted nor read.
        if (listener && member == kDownloadBegin)
            listener->DownloadBegin();
        else if (listener)
            listener->DownloadComplete();
        return S_OK;
    case kProgressChange: // Progress, ProgressMax
        if (!args.Count(2) || !args.Long(0, a) || !args.Long(1, b))
            return DISP_E_TYPEMISMATCH;
        if (listener)
            listener->ProgressChange(a, b);
        return S_OK;
    case kNewWindow2: // ppDisp, Cancel
        if (!args.Count(2) || !args.DispatchRef(0, dispRef) || !args.BoolRef(1, cancel))
            return DISP_E_TYPEMISMATCH;
        if (listener)
            listener->NewWindow2(dispRef, cancel);
        return S_OK;
    case kNewWindow3: // ppDisp, Cancel, dwFlags, bstrUrlContext, bstrUrl
        // The flags arrive as a signed VT_I4 and are cast back to DWORD below, which keeps their
        // bits: -1 becomes 0xFFFFFFFF.
        if (!args.Count(5) || !args.DispatchRef(0, dispRef) || !args.BoolRef(1, cancel) || !args.Long(2, a) ||
            !args.Bstr(3, context) || !args.Bstr(4, url))
            return DISP_E_TYPEMISMATCH;
        if (listener)
            listener->NewWindow3(dispRef, cancel, static_cast<DWORD>(a), context, url);
        return S_OK;
    default:
        return S_OK; // title, status text, command state and the rest are not heard
    }
}

namespace Util {
namespace IEEvent {

FQ_API BOOL AdviseWebBrowser(IWebBrowser2 *browser, IJvWebBrowserEvents *listener, IUnknown **sink, DWORD &cookie)
{
    // Cleared first, so the early failures below leave 0 and not an old value.
    cookie = 0;
    if (!sink)
        return FALSE;
    *sink = static_cast<IDispatch *>(CJvWebBrowserEventsProxy::Create(listener));
    // The sink already exists here, so *sink holds a reference the caller must release even when
    // the result is FALSE, as it also does after a failed advise.
    if (!browser)
        return FALSE;
    return SUCCEEDED(atl::AtlAdvise(browser, *sink, kDiidDWebBrowserEvents2, &cookie));
}

FQ_API BOOL UnadviseWebBrowser(IWebBrowser2 *browser, DWORD cookie)
{
    if (!browser)
        return FALSE;
    return SUCCEEDED(atl::AtlUnadvise(browser, kDiidDWebBrowserEvents2, cookie));
}

} // namespace IEEvent
} // namespace Util
