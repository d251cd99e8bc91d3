/*
 * Keeps the extras of each item in maps keyed by its handle, where a missing entry means unset.
 * The object maps hold a reference to what they store; gray and text colour share one record with
 * a set flag for each. Erase or Clear must run when items go, or a reused handle would find the
 * old values.
 */
#include "CFqTreeStores.h"

HRESULT CFqTreeStores::PutDraw(Store store, DWORD item, IFqDraw *draw)
{
    if (!item)
        return S_FALSE;
    if (draw)
        m_draws[store][item] = draw;
    else
        m_draws[store].erase(item);
    return S_OK;
}

HRESULT CFqTreeStores::GetDraw(Store store, DWORD item, IFqDraw **draw) const
{
    if (!draw)
        return E_INVALIDARG;
    *draw = nullptr;
    IFqDraw *found = PeekDraw(store, item);
    if (!found)
        return S_FALSE;
    found->AddRef();
    *draw = found;
    return S_OK;
}

// The pointer carries no reference and is good only until the entry is replaced or erased.
IFqDraw *CFqTreeStores::PeekDraw(Store store, DWORD item) const
{
    auto it = m_draws[store].find(item);
    return it == m_draws[store].end() ? nullptr : it->second.p;
}

HRESULT CFqTreeStores::PutData(DWORD item, IJvData *data)
{
    if (!item)
        return S_FALSE;
    if (data)
        m_data[item] = data;
    else
        m_data.erase(item);
    return S_OK;
}

HRESULT CFqTreeStores::GetData(DWORD item, IJvData **data) const
{
    if (!data)
        return E_INVALIDARG;
    *data = nullptr;
    auto it = m_data.find(item);
    if (it == m_data.end())
        return S_FALSE;
    *data = it->second;
    (*data)->AddRef();
    return S_OK;
}

HRESULT CFqTreeStores::PutGray(DWORD item, BOOL gray)
{
    if (!item)
        return S_FALSE;
    Props &props = m_props[item];
    // FALSE counts as a set value too, so GetGray then answers S_OK rather than S_FALSE.
    props.hasGray = true;
    props.gray = gray;
    return S_OK;
}

HRESULT CFqTreeStores::GetGray(DWORD item, BOOL *gray) const
{
    if (!gray)
        return E_INVALIDARG;
    *gray = FALSE;
    auto it = m_props.find(item);
    if (it == m_props.end() || !it->second.hasGray)
        return S_FALSE;
    *gray = it->second.gray;
    return S_OK;
}

HRESULT CFqTreeStores::PutTextColor(DWORD item, DWORD argb)
{
    if (!item)
        return S_FALSE;
    Props &props = m_props[item];
    props.hasColor = true;
    // Forces the colour opaque: 0x00FF0000 is kept as 0xFFFF0000.
    props.color = argb | 0xFF000000u;
    return S_OK;
}

HRESULT CFqTreeStores::GetTextColor(DWORD item, DWORD *argb) const
{
    if (!argb)
        return E_INVALIDARG;
    auto it = m_props.find(item);
    // On failure *argb stays unwritten, and the painter keeps the colour it had chosen.
    if (it == m_props.end() || !it->second.hasColor)
        return E_FAIL;
    *argb = it->second.color;
    return S_OK;
}

void CFqTreeStores::Erase(DWORD item)
{
    m_draws[kImage].erase(item);
    m_draws[kSelImage].erase(item);
    m_data.erase(item);
    m_props.erase(item);
}

void CFqTreeStores::Clear()
{
    m_draws[kImage].clear();
    m_draws[kSelImage].clear();
    m_data.clear();
    m_props.clear();
}
