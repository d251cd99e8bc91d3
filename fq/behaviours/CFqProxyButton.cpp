/*
 * Gives scripts a button's text, texture and face by passing each call to the bound element's
 * IFqButton. When the element is missing or is not a button, getters answer null or 0 and setters
 * do nothing, both with S_OK. Clicks take the other direction: the hook in CFqProxyBase leads to
 * OnFrameMsg, which fires m_onClick.
 */
#include "CFqProxyButton.h"

FQ_SCRIPT_PROXY(CFqProxyButton, IFqProxyButton);

#include "FqButton.h"

// Must have succeeded before the OnClick property or a message is used, because those use
// m_onClick without a null check.
HRESULT CFqProxyButton::FinalConstruct()
{
    HRESULT hr = CFqProxyFrameT::FinalConstruct();
    if (FAILED(hr))
        return hr;
    m_onClick = CFqProxyEvent::Create();
    return m_onClick ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP CFqProxyButton::get_text(BSTR *value)
{
    if (!value)
        return E_POINTER;
    *value = nullptr;
    if (atl::CComPtr<IFqButton> button = ElementAs<IFqButton>())
        button->get_text(value);
    return S_OK;
}

STDMETHODIMP CFqProxyButton::put_text(BSTR value)
{
    if (atl::CComPtr<IFqButton> button = ElementAs<IFqButton>())
        button->put_text(value);
    return S_OK;
}

STDMETHODIMP CFqProxyButton::get_texture(BSTR *value)
{
    if (!value)
        return E_POINTER;
    *value = nullptr;
    if (atl::CComPtr<IFqButton> button = ElementAs<IFqButton>())
        button->get_texture(value);
    return S_OK;
}

STDMETHODIMP CFqProxyButton::put_texture(BSTR value)
{
    if (atl::CComPtr<IFqButton> button = ElementAs<IFqButton>())
        button->put_texture(value);
    return S_OK;
}

STDMETHODIMP CFqProxyButton::get_face(int *value)
{
    if (!value)
        return E_POINTER;
    *value = 0;
    if (atl::CComPtr<IFqButton> button = ElementAs<IFqButton>())
        button->get_face(value);
    return S_OK;
}

STDMETHODIMP CFqProxyButton::put_face(int value)
{
    if (atl::CComPtr<IFqButton> button = ElementAs<IFqButton>())
        button->put_face(value);
    return S_OK;
}

STDMETHODIMP CFqProxyButton::get_OnClick(VARIANT *value) { return m_onClick->GetAsVariant(value); }

STDMETHODIMP CFqProxyButton::put_OnClick(VARIANT value) { return m_onClick->attachEvent(value); }

HRESULT CFqProxyButton::OnFrameMsg(IFqFrame *target, tagBaseArg *record)
{
    // The record is not null and the message is aimed at this element: HandleHook checks both
    // before calling.
    if (record->dwMsgId == FQMSG_LCLICK)
        m_onClick->Fire();
    // The base gets the click as well, after the script handler has returned.
    return CFqProxyFrameT::OnFrameMsg(target, record);
}
