// CHtmlView: a child window hosting the system's web browser control as an in-place active OLE
// object, without frame window or document. Our own site object answers the browser's container
// calls (client site, in-place site and frame, ambient properties) and hears the browser's events;
// the view turns those events into its virtual On* handlers.
//
// Scripts and ActiveX controls in pages can be switched off before creation (SetScriptingEnabled);
// the site then answers the browser's download-control ambient property accordingly.
#pragma once

#include <windows.h>
#include <exdisp.h>

#include "atl/ComPtr.h"
#include "mfc/CWnd.h"

class CHtmlViewSite;

class CHtmlView : public CWnd
{
    DECLARE_DYNCREATE(CHtmlView)
public:
    CHtmlView();
    ~CHtmlView() override;

    // Creates the host window and the browser inside it; FALSE when either fails.
    BOOL Create(LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                CWnd* pParentWnd, UINT nID, CCreateContext* pContext = nullptr) override;

    // Borrowed: the hosted browser, null before creation or when the control could not be made.
    IWebBrowser2* GetBrowser() const { return m_browser; }
    // The current document (counted, through ppDisp); null when the browser has none.
    HRESULT GetHtmlDocument(IDispatch** ppDisp) const;

    HRESULT Navigate2(LPCWSTR url, DWORD flags = 0);
    HRESULT NavigateWithVariants(BSTR url, VARIANT* flags, VARIANT* targetFrame, VARIANT* postData,
                                 VARIANT* headers);

    void SetScriptingEnabled(bool enabled) { m_scriptingEnabled = enabled; }
    bool IsScriptingEnabled() const { return m_scriptingEnabled; }
    // The value the site answers for the browser's download-control ambient property.
    DWORD GetDownloadControlFlags() const;

    // Browser events; the defaults do nothing (BeforeNavigate2 lets every navigation proceed).
    virtual void OnBeforeNavigate2(LPCWSTR url, DWORD flags, LPCWSTR targetFrame, BOOL* pbCancel);
    virtual void OnDownloadBegin();
    virtual void OnDownloadComplete();
    virtual void OnDocumentComplete(LPCWSTR url);
    virtual void OnNavigateError(LPCWSTR url, LONG statusCode, BOOL* pbCancel);

    // Dispatches one event of the browser's event interface (the site calls it; tests may too).
    HRESULT DispatchBrowserEvent(DISPID id, DISPPARAMS* params);

protected:
    void OnDestroy();
    void OnSize(UINT nType, int cx, int cy);

    DECLARE_MESSAGE_MAP()

private:
    void ReleaseBrowser();

    atl::CComPtr<CHtmlViewSite> m_site;
    atl::CComPtr<IWebBrowser2> m_browser;
    DWORD m_eventCookie;
    bool m_scriptingEnabled;
};
