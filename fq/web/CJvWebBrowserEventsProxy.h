// The browser sink: the dispatch object the web browser control fires its events into. It turns the
// events a listener hears (navigation, errors, new windows, downloads, progress) into typed calls on
// IJvWebBrowserEvents and ignores every other event. Arguments are checked against the event's
// declared types; a call whose arguments do not fit reaches no listener.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include "atl/ComPtr.h"

#include "FqWeb.h"
#include "runtime/CFqRefSink.h"

// {34A715A0-6587-11D0-924A-0020AFC7AC4D}
extern const IID kDiidDWebBrowserEvents2;

class CJvWebBrowserEventsProxy : public CFqDispatchSink<IDispatch, &kDiidDWebBrowserEvents2> {
public:
    // The browser's DISPIDs of the events handed on.
    enum EventId : DISPID {
        kDownloadComplete = 104,
        kDownloadBegin = 106,
        kProgressChange = 108,
        kBeforeNavigate2 = 250,
        kNewWindow2 = 251,
        kNavigateComplete2 = 252,
        kDocumentComplete = 259,
        kNavigateError = 271,
        kNewWindow3 = 273,
    };

    // One reference, the caller's; the sink holds the listener (may be null).
    static CJvWebBrowserEventsProxy *Create(IJvWebBrowserEvents *listener);

    STDMETHOD(GetTypeInfoCount)(UINT *) override { return E_NOTIMPL; }
    STDMETHOD(Invoke)(DISPID member, REFIID riid, LCID locale, WORD flags, DISPPARAMS *params, VARIANT *result,
                      EXCEPINFO *exception, UINT *argumentError) override;

private:
    explicit CJvWebBrowserEventsProxy(IJvWebBrowserEvents *listener) : m_listener(listener) {}
    atl::CComPtr<IJvWebBrowserEvents> m_listener;
};
