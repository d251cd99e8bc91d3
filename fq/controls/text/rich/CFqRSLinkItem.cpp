/*
 * Stores what a markup link declares and gives it back through property getters. ParseAttributes
 * fills the fields, sending texts and colours through the setters and reading fonts, flags and the
 * position straight into the members. Colours and fonts sit in arrays indexed by state, and the
 * accessor macros bind each property name to one index. Setters only store: they neither validate
 * nor notify.
 */
#include "CFqRSLinkItem.h"

#include "elements/kit/FqAttributeReader.h"
#include "elements/kit/FqPropertyKit.h"

namespace {
// These values index m_colors and m_fonts. CFqRSLinkItemEx numbers its states differently (pushed
// is 1, highlight 2), so the two sets must not be mixed.
enum { kNormal, kMouseOn, kLButtonDown };
}

CFqRSLinkItem::CFqRSLinkItem() : m_sink(TRUE), m_posMode(FALSE), m_pos{0, 0} {}

HRESULT CFqRSLinkItem::ParseAttributes(IJvData *node)
{
    HRESULT hr = CFqElement::ParseAttributes(node);
    // Without a node the base class's answer is returned; with one, the answer is S_OK whatever
    // the base said.
    if (!node)
        return hr;
    FqAttributeReader read(node);
    read.Text(L"text", [this](BSTR v) { put_text(v); });
    // Going through the setter marks the colour as given, so even a declared value of 0 counts as
    // a colour.
    read.Color(L"color", [this](DWORD v) { put_color(v); });
    read.Color(L"colorLButtonDown", [this](DWORD v) { put_colorLButtonDown(v); });
    read.Color(L"colorMouseOn", [this](DWORD v) { put_colorMouseOn(v); });
    read.Font(L"font", m_fonts[kNormal]);
    read.Font(L"fontMouseOn", m_fonts[kMouseOn]);
    read.Font(L"fontLButtonDown", m_fonts[kLButtonDown]);
    read.Text(L"id", [this](BSTR v) { put_id(v); });
    read.Bool(L"sink", m_sink);
    read.Bool(L"posMode", m_posMode);
    read.Point(L"pos", m_pos);
    return S_OK;
}

HRESULT CFqRSLinkItem::GetColor(const Color &color, DWORD *value)
{
    if (!value)
        return E_INVALIDARG;
    *value = color.argb;
    // S_FALSE passes the SUCCEEDED test, so a caller has to compare with S_OK to tell a given
    // colour from the default 0. If only colorMouseOn was declared, get_color writes 0 and returns
    // S_FALSE.
    return color.given ? S_OK : S_FALSE;
}

HRESULT CFqRSLinkItem::get_text(BSTR *value) { return CopyText(m_text.c_str(), value, kNullOutAnswer); }
HRESULT CFqRSLinkItem::put_text(BSTR value)
{
    // Null becomes an empty text, and the copy stops at the first null character because a plain
    // pointer is assigned.
    m_text = value ? value : L"";
    return S_OK;
}
HRESULT CFqRSLinkItem::get_id(BSTR *value) { return CopyText(m_id.c_str(), value, kNullOutAnswer); }
HRESULT CFqRSLinkItem::put_id(BSTR value)
{
    m_id = value ? value : L"";
    return S_OK;
}
HRESULT CFqRSLinkItem::get_pos(int *first, int *last) { return FqGetPair(m_pos, first, last, kNullOutAnswer); }
HRESULT CFqRSLinkItem::put_pos(int first, int last)
{
    // The pair is kept as it comes, even with last below first. Positions 9 and 14 mean six
    // characters, the same counting CFqRSLayout::AddLinkRange uses.
    m_pos = POINT{first, last};
    return S_OK;
}
FQ_FIELD_PROPERTY(CFqRSLinkItem, posMode, BOOL, m_posMode)
FQ_FIELD_PROPERTY(CFqRSLinkItem, sink, BOOL, m_sink)

#define FQ_RS_LINK_COLOR(name, state)                                                                         \
    HRESULT CFqRSLinkItem::get_##name(DWORD *value) { return GetColor(m_colors[state], value); }             \
    HRESULT CFqRSLinkItem::put_##name(DWORD value)                                                            \
    {                                                                                                         \
        m_colors[state] = Color{value, true};                                                                 \
        return S_OK;                                                                                          \
    }
FQ_RS_LINK_COLOR(color, kNormal)
FQ_RS_LINK_COLOR(colorMouseOn, kMouseOn)
FQ_RS_LINK_COLOR(colorLButtonDown, kLButtonDown)
#undef FQ_RS_LINK_COLOR

#define FQ_RS_LINK_FONT(name, state)                                                                          \
    HRESULT CFqRSLinkItem::get_##name(IFqFont **value) { return FqGetObject(m_fonts[state], value, kNullOutAnswer); }        \
    HRESULT CFqRSLinkItem::put_##name(IFqFont *value)                                                         \
    {                                                                                                         \
        m_fonts[state] = value;                                                                               \
        return S_OK;                                                                                          \
    }
FQ_RS_LINK_FONT(font, kNormal)
FQ_RS_LINK_FONT(fontMouseOn, kMouseOn)
FQ_RS_LINK_FONT(fontLButtonDown, kLButtonDown)
#undef FQ_RS_LINK_FONT
