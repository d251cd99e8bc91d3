/*
 * Holds what the markup items share: a cursor, a tooltip and the colorize flag, read from markup
 * and applied to the owner frame as pointer messages arrive.
 */
#include "CFqRSItem.h"

#include "elements/frames/CFqFrame.h"
#include "elements/kit/FqAttributeReader.h"
#include "jv/JvString.h"

CFqRSItem::CFqRSItem(IFqFrame *owner, BOOL colorize) : m_colorize(colorize), m_cursor(nullptr), m_owner(owner) {}

CFqRSItem::~CFqRSItem() {}

bool CFqRSItem::SetCursorName(LPCWSTR name)
{
    // An unknown or empty name leaves the earlier cursor in place, and ParseAttributes ignores the
    // false.
    HCURSOR cursor = name && *name ? FqNamedCursor(name) : nullptr;
    if (!cursor)
        return false;
    m_cursor = cursor;
    return true;
}

void CFqRSItem::ParseAttributes(IJvData *node)
{
    FqAttributeReader read(node);
    read.Text(L"cursor", [this](BSTR name) { SetCursorName(name); });
    read.Text(L"toolTip", [this](BSTR tip) { m_toolTip = tip ? tip : L""; });
    read.Bool(L"colorize", m_colorize);
}

void CFqRSItem::HandleMsg(tagBaseArg *record, LRESULT *result)
{
    switch (record->dwMsgId) {
    case FQMSG_SETCURSOR:
        if (m_cursor) {
            ::SetCursor(m_cursor);
            // The result is written only when a cursor was set, so otherwise the caller's value
            // stands.
            if (result)
                *result = 1;
        }
        break;
    case FQMSG_MOUSEENTER:
        if (!m_toolTip.empty() && m_owner)
            m_owner->put_toolTip(CJvBSTR(m_toolTip.c_str()));
        break;
    case FQMSG_MOUSELEAVE:
        // An item without a tip leaves the frame's tooltip untouched on both entering and leaving.
        if (!m_toolTip.empty() && m_owner)
            m_owner->put_toolTip(CJvBSTR(L""));
        break;
    default:
        break;
    }
}
