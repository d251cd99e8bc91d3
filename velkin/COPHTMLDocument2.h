// The served document: command-target calls, the cookie and calls into the page's script.
#pragma once

#include <windows.h>
#include <mshtml.h>

#include "atl/ComPtr.h"
#include "mirrane/JvOPCallObject.h"

class COPHTMLDocument2 : public CJvOPCallObjectBase {
public:
    explicit COPHTMLDocument2(IHTMLDocument2* document);

    STDMETHODIMP OnCall(LPCWSTR name, int count, VARIANT* args) override;

private:
    HRESULT ExecCommondTarget(VARIANT* a);
    HRESULT PutCookie(VARIANT* a);
    HRESULT CallJavaScript(VARIANT* a);
    HRESULT Dropped(VARIANT* a);

    atl::CComPtr<IHTMLDocument2> m_document;
};
