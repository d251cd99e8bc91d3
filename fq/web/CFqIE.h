// The in-process browser element: the web browser control of this process in a browser container
// placed over the element. It turns the browser's events into element events, covers the page with the
// loading view while it loads and the error view (with its retry link) when it failed, shows the
// script-warning bar after script errors, gives the host script calls, navigation commands and a
// window.external member of its own ("EnableDefaultExplorer"), and decides what new windows, Escape,
// Ctrl+C and F5 do in the page.
//
// The browser needs the element's window: an element attached before its window exists (a tree built
// from markup) makes its browser on its first paint, or when asked for it once the window is there, and
// then navigates to the last address it was given meanwhile.
#pragma once

#include <windows.h>
#include <exdisp.h>
#include <mshtml.h>

#include <memory>

#include "atl/ComPtr.h"
#include "elements/controls/CFqControl.h"
#include "runtime/CFqChildWndMsgForwarder.h"
#include "jv/JvString.h"
#include "CFqBrowserOuterHost.h"
#include "CFqBrowserViews.h"
#include "CFqIEPageHook.h"
#include "CFqScriptWarningBar.h"
#include "CJvWebBrowserEvents.h"
#include "FqActiveX.h"
#include "FqIE.h"

class CFqIE : public CFqControl, private CFqIEPageHook::Owner {
public:
    static const int kDefaultRetryFlag = 1;
    static const DWORD kStopCommand = 2138;     // IDM_STOP
    static const DWORD kRefreshCommand = 2300;  // IDM_REFRESH
    static const DWORD kForwardCommand = 2283;  // IDM_GOFORWARD
    static const DWORD kBackCommand = 2282;     // IDM_GOBACKWARD
    static const DWORD kFindCommand = 1;        // of the web browser's command group

    CFqIE();
    ~CFqIE();

    HRESULT AttachTo(IFqElement *host, IJvData *metadata) override;
    HRESULT Uninit() override;
    HRESULT ParseAttributes(IJvData *node) override;
    // The page window when there is one, else the browser's control window, else the frame's answer.
    HRESULT GetHwnd2(HWND *hwnd) override;
    HRESULT HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                           BOOL *continueRoute);

    // IFqIE
    HRESULT GetWebBrowser(IWebBrowser2 **browser);
    HRESULT SetIEHost(IUnknown *host);
    HRESULT RegisterUrlSource(BSTR url, IUnknown *source);
    HRESULT UnregisterUrlSource(BSTR url, IUnknown *source);
    HRESULT Navigate(BSTR url, int flag);
    HRESULT Navigate2(BSTR url, int flag, VARIANT *flags, VARIANT *targetFrame, VARIANT *postData, VARIANT *headers);
    HRESULT CallJavaScript(BSTR function, UINT count, BSTR *arguments, VARIANT *result);
    HRESULT CallFrameJavaScript(BSTR frameTitle, BSTR function, UINT count, BSTR *arguments, VARIANT *result);
    HRESULT GetNavigateFailed(BOOL *failed);
    HRESULT put_EnableDefaultExplorer(BOOL on);
    HRESULT Stop();
    HRESULT Refresh();
    HRESULT GoForward();
    HRESULT GoBack();
    HRESULT Find();
    HRESULT get_url(BSTR *url);
    HRESULT put_url(BSTR url);
    HRESULT put_disablescroll(BOOL disable);
    HRESULT put_loadingText(BSTR text) { return m_views.put_loadingText(text); }
    HRESULT put_errorText(BSTR text) { return m_views.put_errorText(text); }
    HRESULT put_loadingGif(BSTR path) { return m_views.put_loadingGif(path); }
    HRESULT put_errorImage(BSTR path) { return m_views.put_errorImage(path); }
    HRESULT put_scriptWarningIcon(BSTR path) { return m_bar.put_scriptWarningIcon(path); }
    HRESULT put_closebtnConfig(BSTR name) { return m_bar.put_closebtnConfig(name); }
    HRESULT put_scriptWarningTips(BSTR text) { return m_bar.put_scriptWarningTips(text); }
    HRESULT put_scriptWarningBkg(DWORD color) { return m_bar.put_scriptWarningBkg(color); }
    HRESULT OnDocumentComplete() { return m_host.OnDocumentComplete(); }
    HRESULT ShowContextMenu(DWORD id, POINT *point, IUnknown *commandTarget, IDispatch *element)
    {
        return m_host.ShowContextMenu(id, point, commandTarget, element);
    }
    HRESULT OnBrowserMouseDown() { return m_host.OnBrowserMouseDown(); }
    HRESULT ShowMessage() { return m_host.ShowMessage(); }
    HRESULT OnRefresh() { return m_host.OnRefresh(); }
    HRESULT GetDropTarget(IDropTarget *browserTarget, IDropTarget **target)
    {
        return m_host.GetDropTarget(browserTarget, target);
    }

    // The dispatch calls of the page's window.external and of the element's COM object.
    CFqBrowserOuterHost &Host() { return m_host; }

    // The key filter of the page window: nonzero when the key is consumed.
    LRESULT OnKeyMessage(UINT message, WPARAM wParam, LPARAM lParam);

    // What tests look at.
    IActiveXContainer *Container() const { return m_container; } // borrowed
    HWND PageWindow() const { return m_pageWindow; }
    HWND ControlWindow() const;
    bool AwaitsWindow() const { return m_awaitsWindow; }
    bool RefreshPending() const { return m_refreshPending; }
    CFqBrowserViews &Views() { return m_views; }
    CFqScriptWarningBar &WarningBar() { return m_bar; }

private:
    typedef CJvWebBrowserEvents<CFqIE> EventSink;
    typedef CIEHostSink<CFqIE> HostSink;

    // CFqIEPageHook::Owner
    LRESULT OnPageKey(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        return OnKeyMessage(message, wParam, lParam);
    }
    void OnPageMouseDown() override;

    // Browser events.
    HRESULT OnBeforeNavigate2(IDispatch *disp, BSTR url, BSTR frame, VARIANT *postData, BSTR headers,
                              VARIANT_BOOL *cancel);
    HRESULT OnNavigateError(IDispatch *disp, BSTR url, BSTR frame, long status, VARIANT_BOOL *cancel);
    HRESULT OnNavigateComplete2(IDispatch *disp, BSTR url);
    HRESULT OnDocumentComplete2(IDispatch *disp, BSTR url);
    HRESULT OnNewWindow3(IDispatch **disp, VARIANT_BOOL *cancel, DWORD flags, BSTR context, BSTR url);
    HRESULT OnDownloadBegin();
    HRESULT OnDownloadComplete();
    // Host sink calls.
    HRESULT OnHostInvoke(DISPID member, REFIID riid, LCID locale, WORD flags, DISPPARAMS *params, VARIANT *result,
                         EXCEPINFO *exception, UINT *argumentError)
    {
        return m_host.Invoke(member, riid, locale, flags, params, result, exception, argumentError);
    }
    HRESULT OnHostGetIDsOfNames(REFIID riid, LPOLESTR *names, UINT count, LCID locale, DISPID *ids)
    {
        return m_host.GetIDsOfNames(riid, names, count, locale, ids);
    }
    HRESULT OnScriptError();

    // Makes the browser in the element's window once that exists; true when there is a browser.
    bool EnsureBrowser();
    HRESULT CreateBrowser(HWND window);
    HRESULT NavigateNow(BSTR url, VARIANT *flags, VARIANT *targetFrame, VARIANT *postData, VARIANT *headers);
    atl::CComPtr<IWebBrowser2> Browser() const;
    atl::CComPtr<IHTMLDocument2> TopDocument() const;
    // The container's host as IIEHost (the host sink), or null.
    atl::CComPtr<IIEHost> ContainerHost() const;
    HRESULT ExecDocumentCommand(const GUID &group, DWORD command, DWORD option);
    void ShowLoadingView() { m_views.ShowLoadingView(); }
    void FinishNavigation();
    void FindPageWindow();
    void ApplyVisibility();
    void SetScrollDisabled(bool disabled);
    void PutNavigationCookie();
    // The element's client rectangle in its window's coordinates.
    RECT ClientRectInWindow();
    void ResizeBrowser(const RECT &rect);
    // Fires with the element's own frame held.
    void Fire(int eventId, IJvData *args);
    void FireUrlEvent(int eventId, BSTR url);
    void OnRetry();
    void ReleaseBrowser();

    atl::CComPtr<IActiveXContainer> m_container;
    atl::CComPtr<EventSink> m_events;
    atl::CComPtr<IUnknown> m_advise;
    DWORD m_adviseCookie = 0;
    atl::CComPtr<HostSink> m_hostSink;
    CFqBrowserOuterHost m_host;
    HWND m_pageWindow = nullptr;
    bool m_pageSubclassed = false;
    std::unique_ptr<CFqIEPageHook> m_pageHook;
    CFqChildWndMsgForwarder m_forwarder;
    bool m_refreshPending = false;
    CJvStringW m_currentUrl;
    CJvStringW m_retryUrl;
    int m_retryFlag = kDefaultRetryFlag;
    bool m_currentUrlReset = true;
    FILETIME m_loadStart = {};
    DWORD m_loadStartTick = 0;
    IUnknown *m_loadDispatch = nullptr; // the load's top frame: an identity only, never called
    bool m_scrollMark = false;
    bool m_awaitsWindow = false;
    bool m_navigationKept = false; // a navigation asked for while waiting for the window
    bool m_registeredScheme = false;
    CRITICAL_SECTION m_scriptLock;
    CFqBrowserViews m_views;
    CFqScriptWarningBar m_bar;
};
