/*
 * Holds a column's text, width and style until a list copies what it needs. In markup the order is
 * AttachTo, which keeps the list, then ParseAttributes, which fills the fields, then Init, which
 * hands the column over and lets go of the list.
 */
#include "CFqListColumn.h"

#include "elements/kit/FqAttributeReader.h"
#include <climits>

HRESULT CFqListColumn::AttachTo(IFqElement *host, IJvData *metadata)
{
    atl::CComQIPtr<IFqListCtrl> list(host);
    // A list as host together with metadata means markup, and the base AttachTo is passed over;
    // any other case takes the base way.
    if (list && metadata) {
        m_list = list;
        return S_OK;
    }
    return CFqElement::AttachTo(host, metadata);
}

HRESULT CFqListColumn::Init()
{
    // An index past the end appends.
    atl::CComPtr<IFqListCtrl> list;
    // The reference moves out of the member, so a second Init inserts nothing.
    list.Attach(m_list.Detach());
    atl::CComQIPtr<IFqListColumn> self(GetSelfElement());
    if (list && self)
        list->InsertColumn(INT_MAX, self);
    return CFqElement::Init();
}

HRESULT CFqListColumn::ParseAttributes(IJvData *node)
{
    if (!node)
        return S_FALSE;
    CFqElement::ParseAttributes(node);
    FqAttributeReader read(node);
    read.UInt(L"style", [&](unsigned int v) { m_style = v; });
    read.Text(L"text", this, &CFqListColumn::put_text);
    read.Int(L"width", m_width);
    return S_OK;
}

HRESULT CFqListColumn::get_text(BSTR *value)
{
    if (!value)
        return E_FAIL;
    *value = ::SysAllocString(m_text.GetString());
    return S_OK;
}

HRESULT CFqListColumn::put_text(BSTR value)
{
    m_text = value ? value : L"";
    return S_OK;
}

HRESULT CFqListColumn::get_width(int *value)
{
    if (!value)
        return E_FAIL;
    *value = m_width;
    return S_OK;
}

HRESULT CFqListColumn::put_width(int value)
{
    // Only the field changes: a native column made earlier keeps its width.
    m_width = value;
    return S_OK;
}

HRESULT CFqListColumn::get_style(DWORD *value)
{
    if (!value)
        return E_FAIL;
    *value = m_style;
    return S_OK;
}

HRESULT CFqListColumn::put_style(DWORD value)
{
    m_style = value;
    return S_OK;
}
