// The browser view used as a plain child control of a dialog or page: no frame, no document object,
// destroying the window never deletes the object (its dialog or page owns it), every navigation
// proceeds. The page operations (write, body text, insertion next to an element) are virtual so a
// view can be driven against a page of our own where the browser has no document.
#pragma once

#include <mshtml.h>

#include "mfc/CHtmlView.h"

class CNqHtmlCtrl : public CHtmlView
{
    DECLARE_DYNCREATE(CNqHtmlCtrl)
public:
    CNqHtmlCtrl();

    // Replaces the dialog item controlId of parent by the view, in the same rectangle and with the same id.
    BOOL CreateFromStatic(UINT controlId, CWnd* parent);

    void Navigate(LPCWSTR url, DWORD flags = 0, LPCWSTR targetFrame = nullptr, LPCWSTR headers = nullptr,
                  LPCWSTR postData = nullptr, DWORD postDataLength = 0);
    BOOL LoadFromResource(LPCWSTR name);
    BOOL LoadFromResource(UINT id);
    // "res://<module>/<name>" with every blank of the module path as "%20".
    static CString BuildResourceUrl(LPCWSTR modulePath, LPCWSTR name);
    static CString BuildResourceUrl(LPCWSTR modulePath, UINT id);

    HRESULT GetHtmlDocument2(IHTMLDocument2** ppDoc) const;
    // E_FAIL for an empty text.
    virtual HRESULT WriteHtml(LPCWSTR text);

    BOOL IsDocumentReady() const { return m_documentReady; }

    void PostNcDestroy() override {}
    void OnBeforeNavigate2(LPCWSTR, DWORD, LPCWSTR, BOOL*) override {}

protected:
    // The page operations over the browser's document.
    virtual HRESULT WriteToDocument(LPCWSTR text);
    virtual HRESULT SetBodyInnerHtml(LPCWSTR html);
    virtual HRESULT InsertAfterElement(LPCWSTR elementId, LPCWSTR html);
    HRESULT FindElement(LPCWSTR id, IHTMLElement** ppElement) const;
    HRESULT GetBody(IHTMLElement** ppBody) const;

    int m_documentReady;
};
