// Proxy of the container Velkin makes for one out-of-process browser element.
#pragma once

#include <stddef.h>

#include "CFqOPCallObjectT.h"
#include "velkin/VelkinProtocol.h"

class CWebBrowser2;

class COPActiveXContainer : public CFqOPCallObjectT<COPActiveXContainer, FqClass_COPActiveXContainer, true> {
public:
    FQ_OPCALL_COM_MAP(COPActiveXContainer)
    void FinalRelease();

    // Asks Velkin for the container (UtilOPCall::JvCreateObject); nonzero when this proxy reaches it.
    BOOL Connect();
    HRESULT CreateControl(HWND parent, const RECT &position, REFCLSID clsid);
    HRESULT Active();
    // The callback's id as VT_UI4.
    HRESULT SetHost(IJvOPCallObject *callback);
    HRESULT Resize(const RECT &position);
    HRESULT GetControlWindow(HWND *window);
    // Then lets go of the channel, whatever the answer: a second Close answers E_FAIL.
    HRESULT Close();
    HRESULT SubclassPageWindow(IJvOPCallObject *callback);
    HRESULT UnsubclassPageWindow();
    // The browser proxy: E_NOTIMPL for another class than the web browser's; made at the first call,
    // the same one afterwards.
    HRESULT GetObject(REFCLSID clsid, atl::CComPtr<CWebBrowser2> &browser);

private:
    // A call whose arguments are all VT_I4 numbers.
    template <VelkinCall C, size_t N>
    HRESULT Numbers(const LONG (&numbers)[N])
    {
        VARIANT a[N];
        for (size_t i = 0; i < N; ++i) {
            a[i].vt = VT_I4;
            a[i].lVal = numbers[i];
        }
        return SendToVelkin<C>(m_link, a);
    }
    atl::CComPtr<CWebBrowser2> m_browser;
};
