// A link item of the markup rich static: a text item with a normal, a highlight (pointer over it) and
// a pushed colour, underlined while the pointer is over it or it is pushed.
#pragma once

#include "CFqRSTextItem.h"

class CFqRSLinkItemEx : public CFqRSTextItem {
public:
    enum State { kNormal = 0, kPushed = 1, kHighlight = 2 };

    CFqRSLinkItemEx(IFqFrame *owner, IFqFont *font);

    // The text item's values and "normalColor", "pushedColor", "highlightColor".
    void ParseAttributes(IJvData *node) override;
    void HandleMsg(tagBaseArg *record, LRESULT *result) override;

    int GetState() const { return m_state; }

protected:
    BOOL DrawnUnderline(BOOL fontUnderline) const override;

private:
    DWORD m_highlightColor;
    DWORD m_pushedColor;
    DWORD m_normalColor;
    int m_state;
};
