/*
 * Serves browser calls that arrive by name from a client and passes them on to the control's
 * IWebBrowser2. OnCall tries the flag properties first and then the handler table; handlers that
 * take arguments check their variant types before they touch the control. Two helper objects hang
 * off the browser: the event sink that SetWebBrowserEvents connects to the control, and the
 * document object that GetDocument makes and registers. The release call gives up both, and the
 * destructor also ends the event subscription.
 */
#include "COPWebBrowser2.h"

#include <mshtml.h>

#include "CJvOPWebBrowserEvents.h"
#include "COPHTMLDocument2.h"
#include "VelkinArgs.h"
#include "velkin/VelkinProtocol.h"

namespace {

// The control's getter and setter of each flag, in the order of kVelkinFlags.
struct FlagAccess {
    // Pointers to interface methods still dispatch through the object's vtable, so one row works
    // with whatever control m_browser holds.
    HRESULT (STDMETHODCALLTYPE IWebBrowser2::*get)(VARIANT_BOOL*);
    HRESULT (STDMETHODCALLTYPE IWebBrowser2::*put)(VARIANT_BOOL);
};

// FlagProperty uses one index for this table and kVelkinFlags, so the order must match: row 1 here
// is Silent, and kVelkinFlags[1] must name the calls for Silent. The assertion below compares only
// the lengths and would not notice two swapped rows.
const FlagAccess kFlagAccess[] = {
    {&IWebBrowser2::get_Offline, &IWebBrowser2::put_Offline},
    {&IWebBrowser2::get_Silent, &IWebBrowser2::put_Silent},
    {&IWebBrowser2::get_RegisterAsBrowser, &IWebBrowser2::put_RegisterAsBrowser},
    {&IWebBrowser2::get_RegisterAsDropTarget, &IWebBrowser2::put_RegisterAsDropTarget},
    {&IWebBrowser2::get_TheaterMode, &IWebBrowser2::put_TheaterMode},
    {&IWebBrowser2::get_AddressBar, &IWebBrowser2::put_AddressBar},
    {&IWebBrowser2::get_Resizable, &IWebBrowser2::put_Resizable},
};
static_assert(ARRAYSIZE(kFlagAccess) == ARRAYSIZE(kVelkinFlags), "one access per flag");

// True when the first count arguments are all references to a VARIANT, which must hold before
// their pvarVal may be read. A caller can check a later run by moving the start: ExecWB passes a +
// 2 and 2 to cover a[2] and a[3].
bool AllVariantRefs(VARIANT* a, int count)
{
    for (int i = 0; i < count; ++i)
        if (!VelkinArgs::IsRef(a[i], VT_VARIANT)) return false;
    return true;
}

} // namespace

COPWebBrowser2::COPWebBrowser2(IWebBrowser2* browser) : CJvOPCallObjectBase(false), m_browser(browser) {}

// The connection point holds its own reference to the sink, so releasing m_events alone would not
// end the subscription.
COPWebBrowser2::~COPWebBrowser2() { Unsubscribe(); }

STDMETHODIMP COPWebBrowser2::OnCall(LPCWSTR name, int count, VARIANT* args)
{
    HRESULT hr = E_FAIL;
    // True means the name belonged to a flag, not that the call succeeded; hr may hold a failure.
    if (FlagProperty(name, count, args, &hr)) return hr;
    return VelkinServeCall(this, kCalls, name, count, args);
}

// Returns whether the name is a flag's getter or setter and puts the outcome in hr. A flag call
// with a wrong count or type still returns true, with E_FAIL, so that OnCall does not go on to
// look the name up in the table.
bool COPWebBrowser2::FlagProperty(LPCWSTR name, int count, VARIANT* a, HRESULT* hr)
{
    if (!name) return false;
    for (size_t i = 0; i < ARRAYSIZE(kVelkinFlags); ++i) {
        const FlagAccess& row = kFlagAccess[i];
        bool get = wcscmp(name, kVelkinCalls[kVelkinFlags[i].get].name) == 0;
        if (!get && wcscmp(name, kVelkinCalls[kVelkinFlags[i].put].name) != 0) continue;
        *hr = E_FAIL;
        if (count != 1 || !a) return true;
        if (get) {
            if (!VelkinArgs::IsRef(a[0], VT_BOOL)) return true;
            *hr = (m_browser->*row.get)(a[0].pboolVal);
        } else {
            VARIANT_BOOL value;
            if (!VelkinArgs::Bool(a[0], &value)) return true;
            *hr = (m_browser->*row.put)(value);
        }
        return true;
    }
    return false;
}

// May be called at any time, also twice or with no subscription, because each field is tested
// before use and then cleared. The control is disconnected before the sink's channel is dropped.
void COPWebBrowser2::Unsubscribe()
{
    if (m_point && m_cookie) m_point->Unadvise(m_cookie);
    m_cookie = 0;
    m_point = nullptr;
    if (m_events) m_events->DropChannel();
    m_events = nullptr;
}

// Replaces the current subscription; id 0 only ends it. An argument that is no number leaves the
// old subscription alone, but from Unsubscribe on a failure leaves the browser with none. The
// members are set only after Advise succeeds, so a nonzero m_cookie goes with a live connection.
HRESULT COPWebBrowser2::SetWebBrowserEvents(VARIANT* a)
{
    DWORD id = 0;
    if (!VelkinArgs::Number(a[0], &id)) return E_FAIL;
    Unsubscribe();
    if (!id) return S_OK;
    atl::CComPtr<CJvOPWebBrowserEvents> events(new CJvOPWebBrowserEvents());
    HRESULT hr = events->BindTo(PeerClientId(), id);
    if (FAILED(hr)) return hr;
    atl::CComQIPtr<IConnectionPointContainer> points(m_browser);
    atl::CComPtr<IConnectionPoint> point;
    if (!points || FAILED(points->FindConnectionPoint(DIID_DWebBrowserEvents2, &point)) || !point) return E_FAIL;
    DWORD cookie = 0;
    hr = point->Advise(static_cast<IDispatch*>(events), &cookie);
    if (FAILED(hr)) return hr;
    m_events = events;
    m_point = point;
    m_cookie = cookie;
    return S_OK;
}

HRESULT COPWebBrowser2::Navigate2(VARIANT* a)
{
    if (!AllVariantRefs(a, 5)) return E_INVALIDARG;
    return m_browser->Navigate2(a[0].pvarVal, a[1].pvarVal, a[2].pvarVal, a[3].pvarVal, a[4].pvarVal);
}

HRESULT COPWebBrowser2::QueryStatusWB(VARIANT* a)
{
    DWORD command = 0;
    if (!VelkinArgs::Number(a[0], &command) || !VelkinArgs::NumberOut(a[1])) return E_INVALIDARG;
    // Preset so that the caller's variable gets a defined value, 0, even when the control fails
    // without writing one.
    OLECMDF status = OLECMDF(0);
    HRESULT hr = m_browser->QueryStatusWB(OLECMDID(command), &status);
    *a[1].pulVal = DWORD(status);
    return hr;
}

HRESULT COPWebBrowser2::ExecWB(VARIANT* a)
{
    DWORD command = 0, option = 0;
    if (!VelkinArgs::Number(a[0], &command) || !VelkinArgs::Number(a[1], &option) || !AllVariantRefs(a + 2, 2))
        return E_INVALIDARG;
    return m_browser->ExecWB(OLECMDID(command), OLECMDEXECOPT(option), a[2].pvarVal, a[3].pvarVal);
}

HRESULT COPWebBrowser2::ShowBrowserBar(VARIANT* a)
{
    if (!AllVariantRefs(a, 3)) return E_INVALIDARG;
    return m_browser->ShowBrowserBar(a[0].pvarVal, a[1].pvarVal, a[2].pvarVal);
}

HRESULT COPWebBrowser2::GetReadyState(VARIANT* a)
{
    if (!VelkinArgs::NumberOut(a[0])) return E_INVALIDARG;
    READYSTATE state = READYSTATE_UNINITIALIZED;
    HRESULT hr = m_browser->get_ReadyState(&state);
    *a[0].pulVal = DWORD(state);
    return hr;
}

HRESULT COPWebBrowser2::Stop(VARIANT*) { return m_browser->Stop(); }

HRESULT COPWebBrowser2::Quit(VARIANT*) { return m_browser->Quit(); }

// Rebuilds a MSG from the three numbers sent; its window, time and point stay zero. The control's
// own result is returned, so the caller can tell whether the key was used.
HRESULT COPWebBrowser2::TranslateAccelerator(VARIANT* a)
{
    DWORD msg = 0, wParam = 0, lParam = 0;
    if (!VelkinArgs::Number(a[0], &msg) || !VelkinArgs::Number(a[1], &wParam) || !VelkinArgs::Number(a[2], &lParam))
        return E_INVALIDARG;
    atl::CComQIPtr<IOleInPlaceActiveObject> active(m_browser);
    if (!active) return E_FAIL;
    MSG m = {};
    m.message = msg;
    m.wParam = wParam;
    m.lParam = LPARAM(lParam);
    return active->TranslateAccelerator(&m);
}

// Makes the served document on the first successful call and afterwards hands out the same id.
// m_document is set only once the channel is connected and the object registered, so a failed
// attempt keeps nothing here and the next call starts afresh.
HRESULT COPWebBrowser2::GetDocument(VARIANT* a)
{
    if (!VelkinArgs::NumberOut(a[0])) return E_FAIL;
    if (!m_document) {
        atl::CComPtr<IDispatch> dispatch;
        atl::CComPtr<IHTMLDocument2> document;
        if (FAILED(m_browser->get_Document(&dispatch)) || !dispatch || FAILED(document.QueryFrom(dispatch)) ||
            !document)
            return E_FAIL;
        atl::CComPtr<COPHTMLDocument2> served(new COPHTMLDocument2(document));
        DWORD peer = PeerClientId();
        atl::CComPtr<IOPCallChannel> channel;
        // The order matters: without a peer nothing is connected, and the object is registered
        // only after its channel has been.
        if (!peer || FAILED(served->GetChannel(&channel)) || FAILED(channel->Connect(VELKIN_CLIENT_ID, peer)) ||
            !UtilOPCall::JvRegisterObjcet(served))
            return E_FAIL;
        m_document = served;
    }
    VelkinArgs::WriteNumber(a[0], m_document->Id());
    return S_OK;
}

// Ends events and channel at once instead of waiting for the destructor, which runs only when the
// last reference is gone. m_browser is kept until then.
HRESULT COPWebBrowser2::Dropped(VARIANT*)
{
    Unsubscribe();
    m_document = nullptr;
    DropChannel();
    return S_OK;
}
