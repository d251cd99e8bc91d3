// The rich static's drawers over font strings: the text drawer paints each piece with its font,
// colour and DT_ format; the sink drawer paints a pressed link one pixel right and down.
#pragma once

#include <string>
#include <unordered_map>

#include "atl/ComPtr.h"
#include "FqFontString.h"
#include "CFqRSDrawer.h"

class CFqRSTextDrawer : public CFqRSDrawer {
public:
    CFqRSTextDrawer();

    void Draw(POINT origin, CFqRSRun &run, UINT_PTR canvas) override;
    void CalcTextSize(const std::wstring &text, SIZE *size, UINT_PTR canvas) override;
    void SetFont(IFqFont *font) override;
    void SetColor(DWORD argb) override;
    void SetFormat(UINT format) override;

    void SetName(const std::wstring &name) { m_name = name; }
    const std::wstring &Name() const { return m_name; }
    DWORD Color() const { return m_color; }
    IFqFont *Font() const { return m_font; } // borrowed; null until a font is set
    // For tests: characters handed to the font string to be measured so far, and those the size cache
    // holds as keys now.
    size_t MeasuredChars() const { return m_measuredChars; }
    size_t KeptChars() const { return m_keptChars; }

protected:
    // Paints one piece into rect (canvas coordinates).
    void DrawPiece(struct CFqRSPiece &piece, const RECT &rect, UINT_PTR canvas);
    POINT m_offset;

private:
    // A new look: pieces painted before are painted again with a new font string.
    void Restamp();

    std::wstring m_name; // the link text for a link's normal-state drawer; informational
    atl::CComPtr<IFqFontString> m_measure;
    atl::CComPtr<IFqFont> m_font;
    DWORD m_color;
    UINT m_format;
    unsigned m_stamp;
    // Widths of the tokens measured with the current font and format (a text repeats its words).
    std::unordered_map<std::wstring, SIZE> m_sizes;
    size_t m_keptChars = 0;
    size_t m_measuredChars = 0;
};

class CFqRSSinkDrawer : public CFqRSTextDrawer {
public:
    CFqRSSinkDrawer() { m_offset = POINT{1, 1}; }
};
