// The font string draw object: paints a text (and an optional postfix kept visible after a "...") in a
// colour with a font object, through its own text layout engine, and measures itself for auto-sizing.
//
// Every font string starts on one process-wide default font; the first font attribute change (or the
// first get_font) gives it a private font object, so no change ever reaches another font string.
#pragma once

#include "atl/ComPtr.h"
#include "FqFontString.h"

#include "CFqDraw.h"
#include "CFqTextLayout.h"

class CFqFontString : public CFqDraw {
public:
    static const UINT kDefaultFormat = DT_SINGLELINE | DT_NOPREFIX;
    static const int kDefaultLineSpace = 2;
    static const DWORD kDefaultColor = 0xFF000000;

    CFqFontString();
    ~CFqFontString();

    // Font, colour, text and layout attributes; the draw base's own ("colorize", "skinDraw") are not
    // read. 1 without a node.
    HRESULT ParseAttributes(IJvData *node) override;
    HRESULT Draw(HPCANVAS canvas, const RECT *rect) override;
    HRESULT CalcSize(int widthHint, int heightHint, SIZE *size);

    HRESULT get_height(double *value);
    HRESULT put_height(double value);
    HRESULT get_width(double *value);
    HRESULT put_width(double value);
    HRESULT get_orientation(int *value);
    HRESULT put_orientation(int value);
    HRESULT get_weight(int *value);
    HRESULT put_weight(int value);
    HRESULT get_italic(BOOL *value);
    HRESULT put_italic(BOOL value);
    HRESULT get_underline(BOOL *value);
    HRESULT put_underline(BOOL value);
    HRESULT get_charSet(BYTE *value);
    HRESULT put_charSet(BYTE value);
    HRESULT get_facename(BSTR *value);
    HRESULT put_facename(BSTR value);
    HRESULT get_color(DWORD *value);
    HRESULT put_color(DWORD value);
    HRESULT get_text(BSTR *value);
    HRESULT put_text(BSTR value);
    HRESULT get_postFix(BSTR *value);
    HRESULT put_postFix(BSTR value);
    HRESULT get_format(UINT *value);
    HRESULT put_format(UINT value);
    HRESULT get_font(IFqFont **value);
    HRESULT put_font(IFqFont *value);
    HRESULT get_maxRow(int *value);
    HRESULT put_maxRow(int value);
    HRESULT get_lineSpace(int *value);
    HRESULT put_lineSpace(int value);
    HRESULT get_singleLine(BOOL *value);
    HRESULT put_singleLine(BOOL value);
    HRESULT get_endEllipsis(BOOL *value);
    HRESULT put_endEllipsis(BOOL value);
    HRESULT get_indent(int *value);
    HRESULT put_indent(int value);

    CFqTextLayout &GetLayout() { return m_layout; }
    // The process-wide default font (for tests); null when it could not be made.
    static IFqFont *SharedFont(); // borrowed

private:
    // Makes the font private when it is the shared one; the font afterwards (borrowed, may be null).
    IFqFont *OwnFont();
    void UseFont(IFqFont *font);
    template <class T, class Setter> HRESULT SetFontValue(Setter setter, T value);

    CJvStringW m_text;
    CJvStringW m_postFix;
    DWORD m_color;
    UINT m_format;
    int m_maxRow;
    int m_lineSpace;
    int m_indent;
    atl::CComPtr<IFqFont> m_font;
    CFqTextLayout m_layout;
};

// A COLORREF 0x00BBGGRR as the opaque ARGB 0xFFRRGGBB.
DWORD ColorRefToARGB(COLORREF color);
