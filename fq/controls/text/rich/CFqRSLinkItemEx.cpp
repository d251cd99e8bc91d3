/*
 * Turns pointer messages into a link state and derives the colour and the underline from it.
 * Entering highlights, pressing pushes, releasing goes back to highlight, and leaving resets to
 * normal even while the button is held.
 */
#include "CFqRSLinkItemEx.h"

#include "elements/kit/FqAttributeReader.h"

CFqRSLinkItemEx::CFqRSLinkItemEx(IFqFrame *owner, IFqFont *font)
    : CFqRSTextItem(owner, font), m_highlightColor(m_color), m_pushedColor(m_color), m_normalColor(m_color), m_state(kNormal)
{
}

void CFqRSLinkItemEx::ParseAttributes(IJvData *node)
{
    CFqRSTextItem::ParseAttributes(node);
    FqAttributeReader read(node);
    // m_color is set too, so the declared colour applies before the first message arrives.
    read.Color(L"normalColor", [this](DWORD argb) { m_normalColor = m_color = argb; });
    read.Color(L"pushedColor", m_pushedColor);
    read.Color(L"highlightColor", m_highlightColor);
}

void CFqRSLinkItemEx::HandleMsg(tagBaseArg *record, LRESULT *result)
{
    switch (record->dwMsgId) {
    case FQMSG_MOUSEENTER:
        if (m_state == kNormal)
            m_state = kHighlight;
        break;
    case FQMSG_MOUSELEAVE:
        m_state = kNormal;
        break;
    case FQMSG_LBUTTONDOWN:
        // A press counts only after an enter; in the normal state it changes nothing.
        if (m_state == kHighlight)
            m_state = kPushed;
        break;
    case FQMSG_LBUTTONUP:
        if (m_state == kPushed)
            m_state = kHighlight;
        break;
    default:
        break;
    }
    // The colour is chosen again on each message, before the base class handles it, so the base
    // already works with the new one.
    m_color = m_state == kPushed ? m_pushedColor : m_state == kHighlight ? m_highlightColor : m_normalColor;
    CFqRSTextItem::HandleMsg(record, result);
}

BOOL CFqRSLinkItemEx::DrawnUnderline(BOOL fontUnderline) const
{
    return m_state != kNormal || m_alwaysUnderline ? TRUE : fontUnderline;
}
