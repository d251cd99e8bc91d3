// The out-of-process browser element: shows a web page whose browser control runs in Velkin. The
// browser's window is a child of the element's window but belongs to Velkin; the element places,
// shows and hides it through the container proxy and covers it with its own loading and error views.
//
// Start: attaching holds the client-alive mutex (one handle per element), starts Velkin when no
// instance runs, and polls every 100 ms for Velkin's ready mutex; then it connects (container,
// browser control in the element's window, browser proxy, event and host callbacks) and sends the
// navigation asked for meanwhile. Stop: the destructor unsubclasses the page window, ends the event
// subscription, stops and quits the browser, closes the container, lets go of the proxies (Velkin
// hears "Release") and closes the mutex handle; Velkin ends by itself once no client holds one.
#pragma once

#include <windows.h>

#include <vector>

#include "atl/ComPtr.h"
#include "elements/controls/CFqControl.h"
#include "jv/JvString.h"
#include "runtime/FqTimerSink.h"
#include "web/opcall/FqOPCallOwners.h"
#include "CFqBrowserOuterHost.h"
#include "CFqBrowserViews.h"
#include "CFqScriptWarningBar.h"
#include "CJvWebBrowserEvents.h"
#include "FqOPIE.h"

class COPActiveXContainer;
class COPIEHost;
class COPIEWndMsg;
class COPJvWebBrowserEvents;
class CWebBrowser2;

class CFqOPIE : public CFqControl, private IFqOPPageWindowOwner, private IFqOPScriptErrorOwner {
public:
    static const UINT kPollTimer = 1;
    static const UINT kPollMs = 100;

    CFqOPIE();
    ~CFqOPIE();

    HRESULT AttachTo(IFqElement *parent, IJvData *metadata) override;
    HRESULT Uninit() override;
    HRESULT ParseAttributes(IJvData *node) override;
    // The browser's control window while it is a window, else the control's answer.
    HRESULT GetHwnd2(HWND *hwnd) override;
    HRESULT HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                           BOOL *continueRoute);

    // Appended slots, in order: the page's key messages, then its left and right button presses.
    virtual LRESULT OnKeyMessage(UINT message, WPARAM wParam, LPARAM lParam, BOOL *handled);
    virtual LRESULT OnLButtonDown(UINT message, WPARAM wParam, LPARAM lParam, BOOL *handled);
    virtual LRESULT OnRButtonDown(UINT message, WPARAM wParam, LPARAM lParam, BOOL *handled);

    // IFqOPIE
    HRESULT Navigate(BSTR url, int value) { return NavigateTo(url, value, nullptr, nullptr, nullptr, nullptr); }
    HRESULT Navigate2(BSTR url, int value, VARIANT *flags, VARIANT *targetFrame, VARIANT *postData,
                      VARIANT *headers)
    {
        return NavigateTo(url, value, flags, targetFrame, postData, headers);
    }
    HRESULT CallJavaScript(BSTR function, UINT count, BSTR *arguments, VARIANT *result);
    HRESULT GetIEWnd(HWND *window);
    HRESULT SetLoadingFlag(BOOL loading);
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
    HRESULT put_scriptWarningIcon(BSTR path) { return m_warningBar.put_scriptWarningIcon(path); }
    HRESULT put_closebtnConfig(BSTR name) { return m_warningBar.put_closebtnConfig(name); }
    HRESULT put_scriptWarningTips(BSTR text) { return m_warningBar.put_scriptWarningTips(text); }
    HRESULT put_scriptWarningBkg(DWORD color) { return m_warningBar.put_scriptWarningBkg(color); }
    HRESULT SetIEHost(IUnknown *host);
    HRESULT OnDocumentComplete() { return m_outerHost.OnDocumentComplete(); }
    HRESULT ShowContextMenu(DWORD id, POINT *point, IUnknown *commandTarget, IDispatch *element)
    {
        return m_outerHost.ShowContextMenu(id, point, commandTarget, element);
    }
    HRESULT OnBrowserMouseDown() { return m_outerHost.OnBrowserMouseDown(); }
    HRESULT ShowMessage() { return m_outerHost.ShowMessage(); }
    HRESULT Reload();
    HRESULT GetDropTarget(IDropTarget *browserTarget, IDropTarget **target)
    {
        return m_outerHost.GetDropTarget(browserTarget, target);
    }

    // The element's COM object's own dispatch and the page's host object end here.
    CFqBrowserOuterHost &OuterHost() { return m_outerHost; }

    // What the tests look at.
    bool Connected() const { return m_container != nullptr; }
    bool Polling() const { return m_polling; }
    bool Loading() const { return m_loading; }
    bool NavigationError() const { return m_views.NavigationFailed(); }
    HANDLE ClientAliveHandle() const { return m_clientAlive; }
    RECT ElementRect() const { return m_elementRect; }
    COPActiveXContainer *Container() const { return m_container; } // borrowed
    CFqBrowserViews &Views() { return m_views; }
    CFqScriptWarningBar &WarningBar() { return m_warningBar; }
    // The browser's control window in Velkin, asked for now; null unconnected.
    HWND ControlWindow();

private:
    HRESULT NavigateTo(BSTR url, int value, VARIANT *flags, VARIANT *targetFrame, VARIANT *postData,
                       VARIANT *headers);
    void OnPollTimer(UINT timerId);
    void StopPolling();
    HRESULT Connect();
    void Disconnect();
    atl::CComPtr<CWebBrowser2> Browser();
    HRESULT DocumentCommand(REFGUID group, DWORD id, DWORD option);
    void Resize(const RECT &rect);
    void ApplyVisibility();
    void LayoutErrorView() { m_views.LayoutErrorView(); }
    HRESULT Fire(int eventId, IJvData *args = nullptr);

    // The browser's events, from the events callback through the own sink.
    HRESULT OnBeforeNavigate2(IDispatch *frame, BSTR url, BSTR targetFrame, VARIANT *postData, BSTR headers,
                              VARIANT_BOOL *cancel);
    HRESULT OnNavigateError(IDispatch *frame, BSTR url, BSTR targetFrame, long status, VARIANT_BOOL *cancel);
    HRESULT OnNavigateComplete2(IDispatch *frame, BSTR url);
    HRESULT OnDocumentComplete2(IDispatch *frame, BSTR url);
    HRESULT OnNewWindow3(IDispatch **window, VARIANT_BOOL *cancel, DWORD flags, BSTR context, BSTR url);
    HRESULT OnDownloadBegin();
    void ShowPage();

    // IFqOPPageWindowOwner, IFqOPScriptErrorOwner
    void OnPageWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam, INT *handled) override;
    void OnPageScriptError() override;

    atl::CComPtr<COPActiveXContainer> m_container;
    atl::CComPtr<COPJvWebBrowserEvents> m_eventsCallback;
    atl::CComPtr<COPIEHost> m_hostCallback;
    std::vector<atl::CComPtr<COPIEWndMsg>> m_pageCallbacks;
    HANDLE m_clientAlive;
    CFqTimerSinkPtr<CFqOPIE> m_poll;
    bool m_polling;
    bool m_uninitialised;
    bool m_usesProtocol;
    CJvStringW m_storedUrl;
    int m_storedValue;
    CJvStringW m_firstUrl;
    bool m_loading;
    bool m_scrollDisabled; // read by nothing here: the page lives in Velkin
    FILETIME m_navigationStart;
    DWORD m_navigationStartTick;
    IDispatch *m_recordedFrame; // an identity only, never called
    RECT m_elementRect;
    CFqBrowserViews m_views;
    CFqScriptWarningBar m_warningBar;
    CFqBrowserOuterHost m_outerHost;
    atl::CComPtr<CJvWebBrowserEvents<CFqOPIE>> m_sink;
    CRITICAL_SECTION m_scriptLock;
};
