// Proxy of the browser served by Velkin: the browser operations as named calls.
#pragma once

#include <exdisp.h>

#include "CFqOPCallObjectT.h"

class CHTMLDocument2;

class CWebBrowser2 : public CFqOPCallObjectT<CWebBrowser2, FqClass_CWebBrowser2, true> {
public:
    FQ_OPCALL_COM_MAP(CWebBrowser2)
    void FinalRelease();

    // The id of the element's event callback, or 0 to end the subscription.
    HRESULT SetEvents(DWORD callbackId);
    HRESULT Navigate2(VARIANT *url, VARIANT *flags, VARIANT *target, VARIANT *postData, VARIANT *headers);
    HRESULT QueryStatusWB(DWORD command, DWORD *status);
    HRESULT ExecWB(DWORD command, DWORD option, VARIANT *in, VARIANT *out);
    HRESULT ShowBrowserBar(VARIANT *clsid, VARIANT *show, VARIANT *size);
    HRESULT GetReadyState(DWORD *state);
    // The seven flag properties by their names ("Offline", "Silent", "RegisterAsBrowser",
    // "RegisterAsDropTarget", "TheaterMode", "AddressBar", "Resizable").
    HRESULT GetFlag(LPCWSTR property, VARIANT_BOOL *value);
    HRESULT PutFlag(LPCWSTR property, VARIANT_BOOL value);
    HRESULT Stop();
    HRESULT Quit();
    HRESULT TranslateAccelerator(UINT msg, WPARAM wParam, LPARAM lParam);
    // The document proxy: made at the first call, the same one afterwards.
    HRESULT GetDocument(atl::CComPtr<CHTMLDocument2> &document);

private:
    atl::CComPtr<CHTMLDocument2> m_document;
};
