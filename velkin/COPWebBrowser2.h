// The served browser: the browser calls of the protocol go straight to the control's IWebBrowser2.
#pragma once

#include <windows.h>
#include <exdisp.h>
#include <ocidl.h>

#include "atl/ComPtr.h"
#include "mirrane/JvOPCallObject.h"
#include "velkin/VelkinProtocol.h"

class CJvOPWebBrowserEvents;
class COPHTMLDocument2;

class COPWebBrowser2 : public CJvOPCallObjectBase {
public:
    explicit COPWebBrowser2(IWebBrowser2* browser);
    ~COPWebBrowser2() override;

    STDMETHODIMP OnCall(LPCWSTR name, int count, VARIANT* args) override;
    // Relies on m_cookie being nonzero only between a successful Advise and Unsubscribe.
    bool IsSubscribed() const { return m_cookie != 0; }

private:
    HRESULT SetWebBrowserEvents(VARIANT* a);
    HRESULT Navigate2(VARIANT* a);
    HRESULT QueryStatusWB(VARIANT* a);
    HRESULT ExecWB(VARIANT* a);
    HRESULT ShowBrowserBar(VARIANT* a);
    HRESULT GetReadyState(VARIANT* a);
    HRESULT Stop(VARIANT* a);
    HRESULT Quit(VARIANT* a);
    HRESULT TranslateAccelerator(VARIANT* a);
    HRESULT GetDocument(VARIANT* a);
    HRESULT Dropped(VARIANT* a);

    // The flag calls have no rows here. OnCall asks FlagProperty first, so a row for a flag's name
    // would never be reached. Handlers are not told the argument count and index the array
    // directly: Navigate2, for one, reads a[0] to a[4], so the count must already have been
    // matched to the call.
    static constexpr VelkinCallRow<COPWebBrowser2> kCalls[] = {
        {kCallSetWebBrowserEvents, &COPWebBrowser2::SetWebBrowserEvents},
        {kCallNavigate2, &COPWebBrowser2::Navigate2},
        {kCallQueryStatusWB, &COPWebBrowser2::QueryStatusWB},
        {kCallExecWB, &COPWebBrowser2::ExecWB},
        {kCallShowBrowserBar, &COPWebBrowser2::ShowBrowserBar},
        {kCallGetReadyState, &COPWebBrowser2::GetReadyState},
        {kCallStop, &COPWebBrowser2::Stop},
        {kCallQuit, &COPWebBrowser2::Quit},
        {kCallTranslateAccelerator, &COPWebBrowser2::TranslateAccelerator},
        {kCallGetDocument, &COPWebBrowser2::GetDocument},
        {kCallRelease, &COPWebBrowser2::Dropped},
    };
    // Stops the build when a row names a call that is not Velkin's to receive.
    static_assert(VelkinRowsReceivedBy(kCalls, VelkinSide::Velkin), "Velkin receives these");

public:
    // The calls of its table and the seven flags' getters and setters.
    static constexpr unsigned long long kServedCalls = VelkinRowsMask(kCalls) | VelkinFlagCallsMask();

private:
    // The seven flag properties, by name.
    bool FlagProperty(LPCWSTR name, int count, VARIANT* args, HRESULT* hr);
    void Unsubscribe();

    atl::CComPtr<IWebBrowser2> m_browser;
    atl::CComPtr<CJvOPWebBrowserEvents> m_events;
    // Kept together with the cookie, since a cookie means something only to the connection point
    // that issued it.
    atl::CComPtr<IConnectionPoint> m_point;
    DWORD m_cookie = 0;
    // Empty until GetDocument first succeeds, and emptied again by Dropped.
    atl::CComPtr<COPHTMLDocument2> m_document;
};
