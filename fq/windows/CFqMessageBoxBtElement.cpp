/*
 * Keeps the description of one message box button as plain stored values, plus a counted reference
 * to the button itself; changing the id, text or rectangle here does not touch that button.
 */
#include "CFqMessageBoxBtElement.h"

#include "FqWindowHelpers.h"

using FqWindows::CopyOut;

HRESULT CFqMessageBoxBtElement::get_button(IFqButton **button)
{
    if (!button)
        return E_INVALIDARG;
    *button = nullptr;
    // The caller gets its own reference, or null with S_OK while no button is stored.
    m_button.CopyTo(button);
    return S_OK;
}

HRESULT CFqMessageBoxBtElement::put_button(IFqButton *button)
{
    m_button = button;
    return S_OK;
}

HRESULT CFqMessageBoxBtElement::get_id(BSTR *id)
{
    return CopyOut(m_id, id);
}

HRESULT CFqMessageBoxBtElement::put_id(BSTR id)
{
    m_id = id;
    return S_OK;
}

HRESULT CFqMessageBoxBtElement::get_text(BSTR *text)
{
    return CopyOut(m_text, text);
}

HRESULT CFqMessageBoxBtElement::put_text(BSTR text)
{
    m_text = text;
    return S_OK;
}

HRESULT CFqMessageBoxBtElement::get_rect(int *left, int *top, int *right, int *bottom)
{
    // Nothing is written unless all four pointers are given.
    if (!left || !top || !right || !bottom)
        return E_INVALIDARG;
    *left = m_rect.left;
    *top = m_rect.top;
    *right = m_rect.right;
    *bottom = m_rect.bottom;
    return S_OK;
}

HRESULT CFqMessageBoxBtElement::put_rect(int left, int top, int right, int bottom)
{
    m_rect = {left, top, right, bottom};
    return S_OK;
}
