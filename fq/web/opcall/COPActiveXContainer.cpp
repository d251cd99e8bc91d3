/*
 * Drives a browser container that lives in Velkin by turning each method into a named call over
 * m_link, with its arguments packed into VARIANTs by position. Connect has to succeed before the
 * other calls can reach anything. GetObject turns an object id from the peer into a local browser
 * proxy and keeps it in m_browser. Close drops the link alone, while FinalRelease also cuts the
 * channel of the kept browser.
 */
#include "COPActiveXContainer.h"

#include <exdisp.h>

#include "CHTMLDocument2.h"
#include "CWebBrowser2.h"
#include "jv/JvUtil.h"
#include "runtime/FqComClass.h"
#include "velkin/VelkinProtocol.h"

FQ_COM_CLASS(COPActiveXContainer, IJvOPCallObject);

void COPActiveXContainer::FinalRelease()
{
    // A caller of GetObject may still hold this proxy, so its channel is dropped explicitly;
    // releasing our reference would not end it.
    if (m_browser)
        m_browser->DropChannel();
    m_browser = nullptr;
    m_link.Drop();
}

BOOL COPActiveXContainer::Connect()
{
    return UtilOPCall::JvCreateObject(VELKIN_CLIENT_ID, VELKIN_CONTAINER_CLASS_TEXT, this);
}

HRESULT COPActiveXContainer::CreateControl(HWND parent, const RECT &position, REFCLSID clsid)
{
    VARIANT a[6];
    // The window handle travels as a 32-bit number, which is enough because Windows keeps only 32
    // significant bits in a window handle.
    LONG values[5] = {LONG(reinterpret_cast<UINT_PTR>(parent)), position.left, position.top, position.right,
                      position.bottom};
    for (int i = 0; i < 5; ++i) {
        a[i].vt = VT_I4;
        a[i].lVal = values[i];
    }
    a[5].vt = VT_BSTR;
    a[5].bstrVal = SysAllocString(Util::Com::GuidToString(clsid, 0).GetString());
    HRESULT hr = a[5].bstrVal ? SendToVelkin<kCallCreateObj>(m_link, a) : E_OUTOFMEMORY;
    // Reached on both paths; SysFreeString ignores the null left by a failed allocation.
    SysFreeString(a[5].bstrVal);
    return hr;
}

HRESULT COPActiveXContainer::Active() { return SendToVelkin<kCallActive>(m_link); }

HRESULT COPActiveXContainer::SetHost(IJvOPCallObject *callback)
{
    return Numbers<kCallSetHost>({LONG(UtilOPCall::ObjectId(callback))});
}

HRESULT COPActiveXContainer::Resize(const RECT &position)
{
    return Numbers<kCallResize>({position.left, position.top, position.right, position.bottom});
}

HRESULT COPActiveXContainer::GetControlWindow(HWND *window)
{
    if (!window)
        return E_POINTER;
    // Stays 0 if the call writes nothing, so the caller then gets a null window along with the
    // result code.
    LONG handle = 0;
    VARIANT a;
    a.vt = VT_BYREF | VT_I4;
    a.plVal = &handle;
    HRESULT hr = SendToVelkin<kCallGetControlWin>(m_link, a);
    *window = reinterpret_cast<HWND>(INT_PTR(handle));
    return hr;
}

HRESULT COPActiveXContainer::Close()
{
    HRESULT hr = SendToVelkin<kCallClose>(m_link);
    m_link.Drop();
    return hr;
}

HRESULT COPActiveXContainer::SubclassPageWindow(IJvOPCallObject *callback)
{
    return Numbers<kCallSubClassIEWnd>({LONG(UtilOPCall::ObjectId(callback))});
}

HRESULT COPActiveXContainer::UnsubclassPageWindow() { return SendToVelkin<kCallUnsubclassWindow>(m_link); }

HRESULT COPActiveXContainer::GetObject(REFCLSID clsid, atl::CComPtr<CWebBrowser2> &browser)
{
    if (!IsEqualCLSID(clsid, CLSID_WebBrowser))
        return E_NOTIMPL;
    if (!m_browser) {
        LONG id = 0;
        VARIANT a[2];
        a[0].vt = VT_BSTR;
        a[0].bstrVal = SysAllocString(Util::Com::GuidToString(clsid, 0).GetString());
        a[1].vt = VT_BYREF | VT_I4;
        a[1].plVal = &id;
        HRESULT hr = a[0].bstrVal ? SendToVelkin<kCallGetObject>(m_link, a) : E_OUTOFMEMORY;
        SysFreeString(a[0].bstrVal);
        // A call that succeeds but leaves id at 0 has named no object, so it becomes E_FAIL.
        if (FAILED(hr) || id == 0)
            return FAILED(hr) ? hr : E_FAIL;
        atl::CComPtr<CWebBrowser2> made;
        if (FAILED(CWebBrowser2::Make(made)))
            return E_OUTOFMEMORY;
        hr = made->BindTo(VELKIN_CLIENT_ID, DWORD(id));
        if (FAILED(hr))
            return hr;
        // Stored only once bound: after any failure above m_browser is still null and the next
        // call starts afresh.
        m_browser = made;
    }
    browser = m_browser;
    return S_OK;
}
