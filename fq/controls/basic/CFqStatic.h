// The text static: a clickable label whose font string holds every text attribute and paints it into
// the client rectangle. Optional: a width cap on its measure, a tooltip only over the text.
#pragma once

#include "atl/ComPtr.h"
#include "elements/controls/CFqControl.h"
#include "FqFontString.h"
#include "FqStatic.h"

// Fired by a static on a click and on its default action (no bag).
enum FQ_STATIC_EVENT {
    FQEVT_STATICCLICK = 1,
};

class CFqStatic : public CFqControl {
public:
    CFqStatic();
    ~CFqStatic();

    HRESULT ParseAttributes(IJvData *node) override;
    HRESULT CalcSize(int widthHint, int heightHint, SIZE *size) override;

    HRESULT HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                           BOOL *continueRoute);

    // The text draw object, borrowed (null when it could not be made).
    IFqFontString *Text() const { return m_text; }
    HRESULT get_maxAutoWidth(int *value);
    HRESULT put_maxAutoWidth(int value);
    HRESULT get_onlyShowTipOnText(BOOL *value);
    HRESULT put_onlyShowTipOnText(BOOL value);
    HRESULT put_singleLine(BOOL value);
    HRESULT put_endEllipsis(BOOL value);
    // Whether the screen point lies over the drawn text.
    bool IsOverText(POINT screen);

private:
    void FireClick();

    atl::CComPtr<IFqFontString> m_text;
    int m_maxAutoWidth;
    BOOL m_onlyShowTipOnText;
};
