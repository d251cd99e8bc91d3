// The loading and error views a browser element shows over its page: children of the element's frame,
// made once when the element attaches. The loading view is a GIF 20 pixels above the centre with a
// text below it; the error view an image, a bold text and a retry link placed by the element's width
// (the image only from 240 pixels on). Clicking the retry link calls the element's retry callback.
//
// The element (in process or out of process) owns one, hides its browser window while an overlay is
// up, calls ShowLoadingView when a navigation starts, MarkNavigationFailed when the load fails, and
// FinishLoad when it ends (or ShowErrorView / HideViews directly).
#pragma once

#include <windows.h>

#include <functional>

#include "atl/ComPtr.h"
#include "elements/base/CFqEventSinkMap.h"
#include "jv/JvString.h"
#include "FqFrame.h"
#include "FqGifAnimation.h"
#include "FqRichStatic.h"
#include "FqStatic.h"

class CFqBrowserViews {
public:
    static const int kGifLift = 20;         // the GIF's centre above the element's
    static const int kTextGap = 20;         // the text's top below the centre, beyond half the GIF
    static const int kErrorImageSize = 40;
    static const int kErrorTextWeight = 600;
    static const int kWideLayout = 240;     // from this width on the error image is shown
    static const int kImageGap = 16;
    static const int kLinkGap = 10;
    static const int kLinkClicked = 704;    // the rich static's link event

    explicit CFqBrowserViews(std::function<void()> retry);
    ~CFqBrowserViews();
    CFqBrowserViews(const CFqBrowserViews &) = delete;
    CFqBrowserViews &operator=(const CFqBrowserViews &) = delete;

    // Makes both views as children of the element's frame (borrowed for the views' life).
    HRESULT Create(IFqFrame *element);
    // Lets the children go (they hold the element as their parent); the setters answer E_NOINTERFACE
    // again. For the element's Uninit.
    void LetGo();

    void ShowLoadingView();
    void ShowErrorView();
    void HideViews();
    // The current load failed: FinishLoad will show the error view. ShowLoadingView clears it.
    void MarkNavigationFailed() { m_navigationFailed = true; }
    // Ends the loading view: the error view after a failed load (false: the browser window stays
    // hidden), else both views hidden (true: the page may show).
    bool FinishLoad();
    // Places the error view in a client area of width by height; nothing while it is not up.
    void LayoutErrorView(int width, int height);
    // LayoutErrorView over the element's client rectangle.
    void LayoutErrorView();

    bool OverlayShown() const { return m_overlayShown; }
    bool NavigationFailed() const { return m_navigationFailed; }

    // E_NOINTERFACE while the child they set does not exist.
    HRESULT put_loadingText(BSTR text);
    HRESULT put_loadingGif(BSTR path);
    HRESULT put_errorText(BSTR text);
    HRESULT put_errorImage(BSTR path);

    // The children, borrowed (null before Create).
    IFqGifAnimation *LoadingGif() const { return m_loadingGif; }
    IFqStatic *LoadingText() const { return m_loadingText; }
    IFqImageStatic *ErrorImage() const { return m_errorImage; }
    IFqStatic *ErrorText() const { return m_errorText; }
    IFqRichStaticEx *RetryLink() const { return m_retryLink; }

    // The retry link's markup: the platform's retry text with the refresh link in its REFRESH place.
    static CJvStringW RetryMarkup();

private:
    HRESULT OnLinkClicked(IJvData *args);
    void SetLoadingTextMargin();
    template <class Q>
    HRESULT MakeChild(REFGUID key, atl::CComPtr<Q> &out);

    std::function<void()> m_retry;
    IFqFrame *m_element = nullptr; // borrowed: the element owns this object
    atl::CComPtr<IFqGifAnimation> m_loadingGif;
    atl::CComPtr<IFqStatic> m_loadingText;
    atl::CComPtr<IFqImageStatic> m_errorImage;
    atl::CComPtr<IFqStatic> m_errorText;
    atl::CComPtr<IFqRichStaticEx> m_retryLink;
    CFqEventSinkMap<CFqBrowserViews> m_events;
    bool m_overlayShown = false;
    bool m_navigationFailed = false;
};
