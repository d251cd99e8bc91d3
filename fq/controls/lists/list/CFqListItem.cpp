/*
 * Holds the data of one list row in maps keyed by column, and adds itself to the list it was built
 * under. AttachTo remembers the list, ParseAttributes fills the row and Init inserts it, in that
 * order, so the row enters the list with its texts. Setters change just this object; a row already
 * shown needs a repaint to follow.
 */
#include "CFqListItem.h"

#include <climits>

#include "controls/lists/FqNativeListKit.h"
#include "elements/kit/FqAttributeReader.h"
#include "elements/kit/FqPropertyKit.h"

HRESULT CFqListItem::AttachTo(IFqElement *host, IJvData *metadata)
{
    atl::CComQIPtr<IFqListCtrl> list(host);
    // Under a list the base attach is skipped: the row is no child element to be laid out, and
    // Init finishes the work.
    if (list && metadata) {
        m_list = list;
        return S_OK;
    }
    return CFqElement::AttachTo(host, metadata);
}

HRESULT CFqListItem::Init()
{
    // An index past the end appends.
    atl::CComPtr<IFqListCtrl> list;
    // Detach moves the reference into a local, so the row stops holding the list. Otherwise list
    // and row would keep each other alive.
    list.Attach(m_list.Detach());
    atl::CComQIPtr<IFqListItem> self(GetSelfElement());
    if (list && self)
        list->InsertItem(INT_MAX, self);
    return CFqElement::Init();
}

HRESULT CFqListItem::ParseAttributes(IJvData *node)
{
    if (!node)
        return S_FALSE;
    CFqElement::ParseAttributes(node);
    FqAttributeReader read(node);
    read.Bool(L"enable", this, &CFqListItem::put_enable);
    read.UInt(L"style", [&](unsigned int v) { m_style = v; });
    read.Color(L"clrText", m_clrText);
    read.Color(L"clrHText", m_clrHText);
    read.Bool(L"applyTextColor", m_applyTextColor);
    read.Text(L"texts", [&](BSTR texts) {
        int column = 0;
        for (const std::wstring &cell : FqSplitCells(texts ? texts : L""))
            m_texts[column++] = CJvStringW(cell.c_str());
    });
    return S_OK;
}

HRESULT CFqListItem::SetSubItemText(int column, BSTR text)
{
    m_texts[column] = text ? text : L"";
    return S_OK;
}

HRESULT CFqListItem::GetSubItemText(int column, BSTR *text)
{
    if (!text)
        return E_FAIL;
    // A column without a text fails and leaves the out pointer untouched, so callers must set it
    // to null first.
    auto it = m_texts.find(column);
    if (it == m_texts.end())
        return E_FAIL;
    *text = ::SysAllocString(it->second.GetString());
    return S_OK;
}

HRESULT CFqListItem::SetData(IJvData *data)
{
    m_data = data;
    return S_OK;
}

HRESULT CFqListItem::GetData(IJvData **data)
{
    if (!data)
        return E_FAIL;
    *data = m_data;
    if (!*data)
        return E_FAIL;
    (*data)->AddRef();
    return S_OK;
}

HRESULT CFqListItem::SetSubItemElement(int column, IFqElement *element)
{
    m_elements[column] = element;
    return S_OK;
}

HRESULT CFqListItem::GetSubItemElement(int column, IFqElement **element)
{
    if (!element)
        return E_FAIL;
    *element = nullptr;
    auto it = m_elements.find(column);
    if (it == m_elements.end())
        return E_FAIL;
    *element = it->second;
    if (*element)
        (*element)->AddRef();
    return S_OK;
}

// Counts stored entries: texts in columns 0 to 2 give 3, the bound up to which the list's
// InsertItem copies cells.
HRESULT CFqListItem::GetSubItemTextCount(int *count)
{
    if (!count)
        return E_FAIL;
    *count = static_cast<int>(m_texts.size());
    return S_OK;
}

HRESULT CFqListItem::GetSubItemCheck(int column, int *state)
{
    if (!state)
        return E_FAIL;
    // 0 means the cell has no check box; the list draws 1 as unchecked and 2 as checked.
    auto it = m_checks.find(column);
    *state = it == m_checks.end() ? 0 : it->second;
    return S_OK;
}

HRESULT CFqListItem::SetSubItemCheck(int column, int state)
{
    m_checks[column] = state;
    return S_OK;
}

FQ_FIELD_PROPERTY(CFqListItem, style, DWORD, m_style)
FQ_FIELD_PROPERTY(CFqListItem, enable, BOOL, m_enable)
FQ_FIELD_PROPERTY(CFqListItem, clrText, DWORD, m_clrText)
FQ_FIELD_PROPERTY(CFqListItem, clrHText, DWORD, m_clrHText)
FQ_FIELD_PROPERTY(CFqListItem, applyTextColor, BOOL, m_applyTextColor)
