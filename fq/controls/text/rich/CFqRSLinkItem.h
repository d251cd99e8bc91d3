// A link of a rich static declared in markup: attached to the rich static, it hands its text (or a
// character range of the control's text), its colours and fonts of the three states and its id over.
// A colour never given answers S_FALSE, so the control keeps its own colour for that state.
#pragma once

#include <string>

#include "atl/ComPtr.h"
#include "elements/base/CFqElement.h"
#include "FqRichStatic.h"

class CFqRSLinkItem : public CFqElement {
public:
    // What its getters answer for a null out pointer.
    static const HRESULT kNullOutAnswer = E_INVALIDARG;

    CFqRSLinkItem();

    HRESULT ParseAttributes(IJvData *node) override;

    HRESULT get_text(BSTR *value);
    HRESULT put_text(BSTR value);
    HRESULT get_pos(int *first, int *last);
    HRESULT put_pos(int first, int last);
    HRESULT get_posMode(BOOL *value);
    HRESULT put_posMode(BOOL value);
    HRESULT get_color(DWORD *value);
    HRESULT put_color(DWORD value);
    HRESULT get_colorMouseOn(DWORD *value);
    HRESULT put_colorMouseOn(DWORD value);
    HRESULT get_colorLButtonDown(DWORD *value);
    HRESULT put_colorLButtonDown(DWORD value);
    HRESULT get_font(IFqFont **value);
    HRESULT put_font(IFqFont *value);
    HRESULT get_fontMouseOn(IFqFont **value);
    HRESULT put_fontMouseOn(IFqFont *value);
    HRESULT get_fontLButtonDown(IFqFont **value);
    HRESULT put_fontLButtonDown(IFqFont *value);
    HRESULT get_id(BSTR *value);
    HRESULT put_id(BSTR value);
    HRESULT get_sink(BOOL *value);
    HRESULT put_sink(BOOL value);

private:
    struct Color {
        DWORD argb = 0;
        bool given = false;
    };
    static HRESULT GetColor(const Color &color, DWORD *value);

    std::wstring m_text;
    std::wstring m_id;
    Color m_colors[3]; // normal, pointer over it, left button held
    atl::CComPtr<IFqFont> m_fonts[3];
    BOOL m_sink;
    BOOL m_posMode;
    POINT m_pos; // first and last character, both inclusive
};
