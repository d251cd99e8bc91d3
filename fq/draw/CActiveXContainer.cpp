#include "CActiveXContainer.h"

#include "runtime/FqComClass.h"

FQ_COM_CLASS(CActiveXContainer, IActiveXContainer);

void CActiveXContainer::FinalRelease()
{
    Close();
    m_host = nullptr;
}

SIZEL CActiveXContainer::PixelsToHimetric(HWND host, const RECT &position)
{
    HDC dc = ::GetDC(host);
    int dpiX = dc ? GetDeviceCaps(dc, LOGPIXELSX) : 0;
    int dpiY = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 0;
    if (dc)
        ::ReleaseDC(host, dc);
    if (dpiX == 0)
        dpiX = 1;
    if (dpiY == 0)
        dpiY = 1;
    SIZEL extent;
    extent.cx = (position.right - position.left) * kHimetricPerInch / dpiX;
    extent.cy = (position.bottom - position.top) * kHimetricPerInch / dpiY;
    return extent;
}

STDMETHODIMP CActiveXContainer::CreateObj(HWND host, RECT position, REFCLSID clsid, IUnknown **control)
{
    m_position = position;
    m_hostWindow = host;
    if (!IsWindow(host))
        return E_INVALIDARG;
    if (m_control)
        return E_UNEXPECTED;
    CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject, reinterpret_cast<void **>(&m_control));
    if (!m_control)
        return E_FAIL;
    atl::CComPtr<IProvideClassInfo2> classInfo;
    if (FAILED(classInfo.QueryFrom(m_control)) || !classInfo)
        return E_FAIL;
    m_askedForWindow = false;
    m_control->SetClientSite(static_cast<IOleClientSite *>(this));
    SIZEL extent = PixelsToHimetric(host, position);
    m_control->SetExtent(DVASPECT_CONTENT, &extent);
    return GetObject(control);
}

STDMETHODIMP CActiveXContainer::SetHost(IActiveXHost *host)
{
    m_host = host;
    return S_OK;
}

STDMETHODIMP CActiveXContainer::GetHost(IActiveXHost **host)
{
    if (!host)
        return E_POINTER;
    *host = nullptr;
    if (!m_host)
        return E_NOINTERFACE;
    return m_host.CopyTo(host);
}

STDMETHODIMP CActiveXContainer::Active()
{
    if (!m_control)
        return E_NOINTERFACE;
    return m_control->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, static_cast<IOleClientSite *>(this), -1,
                             m_hostWindow, &m_position);
}

STDMETHODIMP CActiveXContainer::GetObject(IUnknown **control)
{
    if (!control)
        return E_INVALIDARG;
    *control = nullptr;
    if (!m_control)
        return E_UNEXPECTED;
    *control = m_control;
    (*control)->AddRef();
    return S_OK;
}

STDMETHODIMP CActiveXContainer::GetControlWin(HWND *window)
{
    if (!window)
        return E_POINTER;
    *window = m_controlWindow;
    return m_controlWindow ? S_OK : E_FAIL;
}

STDMETHODIMP CActiveXContainer::Resize(RECT position)
{
    atl::CComPtr<IOleInPlaceObject> inPlace;
    if (m_control)
        inPlace.QueryFrom(m_control);
    m_position = position;
    if (inPlace) {
        if (position.right > position.left && position.bottom > position.top)
            return inPlace->SetObjectRects(&m_position, &m_position);
        return S_FALSE;
    }
    if (m_controlWindow)
        SetWindowPos(m_controlWindow, nullptr, position.left, position.top, position.right - position.left,
                     position.bottom - position.top, SWP_NOZORDER | SWP_NOACTIVATE);
    return S_OK;
}

STDMETHODIMP CActiveXContainer::Close()
{
    if (m_control) {
        // The control keeps the site as its client site; withdrawing it lets both go.
        atl::CComPtr<IOleObject> control = m_control;
        m_control = nullptr;
        control->Close(OLECLOSE_NOSAVE);
        control->SetClientSite(nullptr);
    }
    return S_OK;
}

STDMETHODIMP CActiveXContainer::SetInvalidateReady(BOOL ready)
{
    m_invalidateReady = ready;
    return S_OK;
}

STDMETHODIMP CActiveXContainer::SetInvalidateOnce(BOOL once)
{
    m_invalidateOnce = once;
    return S_OK;
}
