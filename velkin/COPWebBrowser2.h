// The served browser: the browser calls of the protocol go straight to the control's IWebBrowser2.
#pragma once

#include <windows.h>
#include <exdisp.h>
#include <ocidl.h>

#include "atl/ComPtr.h"
#include "mirrane/JvOPCallObject.h"

class CJvOPWebBrowserEvents;
class COPHTMLDocument2;

class COPWebBrowser2 : public CJvOPCallObjectBase {
public:
    explicit COPWebBrowser2(IWebBrowser2* browser);
    ~COPWebBrowser2() override;

    STDMETHODIMP OnCall(LPCWSTR name, int count, VARIANT* args) override;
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
    // The seven flag properties, by name.
    bool FlagProperty(LPCWSTR name, int count, VARIANT* args, HRESULT* hr);
    void Unsubscribe();

    atl::CComPtr<IWebBrowser2> m_browser;
    atl::CComPtr<CJvOPWebBrowserEvents> m_events;
    atl::CComPtr<IConnectionPoint> m_point;
    DWORD m_cookie = 0;
    atl::CComPtr<COPHTMLDocument2> m_document;
};
