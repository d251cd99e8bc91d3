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
    // The text properties live in the font string (E_FAIL without it); a change that alters the
    // measure drops the cached auto size, and every change repaints.
#define FQ_STATIC_TEXT_PROPERTY(name, type, measures)                                                         \
    HRESULT get_##name(type *value) { return m_text ? m_text->get_##name(value) : E_FAIL; }                  \
    HRESULT put_##name(type value)                                                                            \
    {                                                                                                         \
        if (!m_text)                                                                                          \
            return E_FAIL;                                                                                    \
        if (measures)                                                                                         \
            InvalidateAutoSize();                                                                             \
        HRESULT hr = m_text->put_##name(value);                                                               \
        Invalidate(nullptr);                                                                                  \
        return hr;                                                                                            \
    }
    FQ_STATIC_TEXT_PROPERTY(color, DWORD, false)
    FQ_STATIC_TEXT_PROPERTY(format, UINT, true)
    FQ_STATIC_TEXT_PROPERTY(font, IFqFont *, true)
    FQ_STATIC_TEXT_PROPERTY(maxRow, int, true)
    FQ_STATIC_TEXT_PROPERTY(lineSpace, int, true)
    FQ_STATIC_TEXT_PROPERTY(skinDraw, BOOL, false)
    FQ_STATIC_TEXT_PROPERTY(colorize, BOOL, false)
    FQ_STATIC_TEXT_PROPERTY(postFix, BSTR, true)
    FQ_STATIC_TEXT_PROPERTY(indent, int, true)
#undef FQ_STATIC_TEXT_PROPERTY
    HRESULT get_text(BSTR *value) { return m_text ? m_text->get_text(value) : E_FAIL; }
    // The text is set first, then the measure dropped.
    HRESULT put_text(BSTR value)
    {
        if (!m_text)
            return E_FAIL;
        HRESULT hr = m_text->put_text(value);
        InvalidateAutoSize();
        Invalidate(nullptr);
        return hr;
    }
    HRESULT get_singleLine(BOOL *value) { return m_text ? m_text->get_singleLine(value) : E_FAIL; }
    HRESULT get_endEllipsis(BOOL *value) { return m_text ? m_text->get_endEllipsis(value) : E_FAIL; }
    // Whether the screen point lies over the drawn text.
    bool IsOverText(POINT screen);

private:
    void FireClick();

    atl::CComPtr<IFqFontString> m_text;
    int m_maxAutoWidth;
    BOOL m_onlyShowTipOnText;
};
