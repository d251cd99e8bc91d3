#include "COPWebBrowser2.h"

#include <mshtml.h>

#include "CJvOPWebBrowserEvents.h"
#include "COPHTMLDocument2.h"
#include "VelkinArgs.h"
#include "velkin/VelkinProtocol.h"

namespace {

struct FlagRow {
    LPCWSTR getName;
    LPCWSTR putName;
    HRESULT (STDMETHODCALLTYPE IWebBrowser2::*get)(VARIANT_BOOL*);
    HRESULT (STDMETHODCALLTYPE IWebBrowser2::*put)(VARIANT_BOOL);
};

const FlagRow kFlags[] = {
    {L"get_Offline", L"put_Offline", &IWebBrowser2::get_Offline, &IWebBrowser2::put_Offline},
    {L"get_Silent", L"put_Silent", &IWebBrowser2::get_Silent, &IWebBrowser2::put_Silent},
    {L"get_RegisterAsBrowser", L"put_RegisterAsBrowser", &IWebBrowser2::get_RegisterAsBrowser,
     &IWebBrowser2::put_RegisterAsBrowser},
    {L"get_RegisterAsDropTarget", L"put_RegisterAsDropTarget", &IWebBrowser2::get_RegisterAsDropTarget,
     &IWebBrowser2::put_RegisterAsDropTarget},
    {L"get_TheaterMode", L"put_TheaterMode", &IWebBrowser2::get_TheaterMode, &IWebBrowser2::put_TheaterMode},
    {L"get_AddressBar", L"put_AddressBar", &IWebBrowser2::get_AddressBar, &IWebBrowser2::put_AddressBar},
    {L"get_Resizable", L"put_Resizable", &IWebBrowser2::get_Resizable, &IWebBrowser2::put_Resizable},
};

bool AllVariantRefs(VARIANT* a, int count)
{
    for (int i = 0; i < count; ++i)
        if (!VelkinArgs::IsRef(a[i], VT_VARIANT)) return false;
    return true;
}

} // namespace

COPWebBrowser2::COPWebBrowser2(IWebBrowser2* browser) : CJvOPCallObjectBase(false), m_browser(browser) {}

COPWebBrowser2::~COPWebBrowser2() { Unsubscribe(); }

STDMETHODIMP COPWebBrowser2::OnCall(LPCWSTR name, int count, VARIANT* args)
{
    static const JvOPCallRow<COPWebBrowser2> rows[] = {
        {L"SetWebBrowserEvents", 1, &COPWebBrowser2::SetWebBrowserEvents},
        {L"Navigate2", 5, &COPWebBrowser2::Navigate2},
        {L"QueryStatusWB", 2, &COPWebBrowser2::QueryStatusWB},
        {L"ExecWB", 4, &COPWebBrowser2::ExecWB},
        {L"ShowBrowserBar", 3, &COPWebBrowser2::ShowBrowserBar},
        {L"get_ReadyState", 1, &COPWebBrowser2::GetReadyState},
        {L"Stop", 0, &COPWebBrowser2::Stop},
        {L"Quit", 0, &COPWebBrowser2::Quit},
        {L"TranslateAccelerator", 3, &COPWebBrowser2::TranslateAccelerator},
        {L"get_Document", 1, &COPWebBrowser2::GetDocument},
        {L"Release", 0, &COPWebBrowser2::Dropped},
    };
    HRESULT hr = E_FAIL;
    if (FlagProperty(name, count, args, &hr)) return hr;
    return JvOPDispatch(this, rows, name, count, args);
}

bool COPWebBrowser2::FlagProperty(LPCWSTR name, int count, VARIANT* a, HRESULT* hr)
{
    if (!name) return false;
    for (const FlagRow& row : kFlags) {
        bool get = wcscmp(name, row.getName) == 0;
        if (!get && wcscmp(name, row.putName) != 0) continue;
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

void COPWebBrowser2::Unsubscribe()
{
    if (m_point && m_cookie) m_point->Unadvise(m_cookie);
    m_cookie = 0;
    m_point = nullptr;
    if (m_events) m_events->DropChannel();
    m_events = nullptr;
}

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
        if (!peer || FAILED(served->GetChannel(&channel)) || FAILED(channel->Connect(VELKIN_CLIENT_ID, peer)) ||
            !UtilOPCall::JvRegisterObjcet(served))
            return E_FAIL;
        m_document = served;
    }
    VelkinArgs::WriteNumber(a[0], m_document->Id());
    return S_OK;
}

HRESULT COPWebBrowser2::Dropped(VARIANT*)
{
    Unsubscribe();
    m_document = nullptr;
    DropChannel();
    return S_OK;
}
