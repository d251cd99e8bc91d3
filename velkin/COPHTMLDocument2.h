// The served document: command-target calls, the cookie and calls into the page's script.
#pragma once

#include <windows.h>
#include <mshtml.h>

#include "atl/ComPtr.h"
#include "mirrane/JvOPCallObject.h"
#include "velkin/VelkinProtocol.h"

// Serves one document to a client. Each row of kCalls ties a call to a private handler, so serving
// a further call means adding both.
class COPHTMLDocument2 : public CJvOPCallObjectBase {
public:
    explicit COPHTMLDocument2(IHTMLDocument2* document);

    STDMETHODIMP OnCall(LPCWSTR name, int count, VARIANT* args) override;

private:
    HRESULT ExecCommondTarget(VARIANT* a);
    HRESULT PutCookie(VARIANT* a);
    HRESULT CallJavaScript(VARIANT* a);
    HRESULT Dropped(VARIANT* a);

    static constexpr VelkinCallRow<COPHTMLDocument2> kCalls[] = {
        {kCallExecCommondTarget, &COPHTMLDocument2::ExecCommondTarget},
        {kCallPutCookie, &COPHTMLDocument2::PutCookie},
        {kCallCallJavaScript, &COPHTMLDocument2::CallJavaScript},
        {kCallRelease, &COPHTMLDocument2::Dropped},
    };
    // Stops the build if a row names a call that Velkin does not receive.
    static_assert(VelkinRowsReceivedBy(kCalls, VelkinSide::Velkin), "Velkin receives these");

public:
    // Worked out from the same rows, so it follows the table without a second list to maintain.
    static constexpr unsigned long long kServedCalls = VelkinRowsMask(kCalls);

private:

    // Keeps the document alive as long as this object; it may be null, so handlers check before
    // use.
    atl::CComPtr<IHTMLDocument2> m_document;
};
