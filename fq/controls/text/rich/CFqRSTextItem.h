// A text item of the markup rich static: its text broken into row pieces by the text layout engine,
// drawn in its font and colour.
#pragma once

#include <memory>

#include "draw/CFqTextLayout.h"
#include "draw/CFqTextRowBreaker.h"
#include "CFqRSItem.h"

// The font a text item starts with: the "font" config.
atl::CComPtr<IFqFont> NewItemFont();

class CFqRSTextItem : public CFqRSItem {
public:
    // font: the control's shared default font (an item replaces it, never changes it), or null for
    // a font of the item's own.
    CFqRSTextItem(IFqFrame *owner, IFqFont *font);

    std::wstring GetContent() const override { return m_text; }
    void Draw(int first, int end, UINT_PTR canvas, const RECT &rect, bool ellipsis, CFqRSPaintCache &cache) override;
    void Fit(int first, HDC dc, const RECT &rect, int rowWidth, int *next, bool *newline) override;
    SIZE Measure(int first, int end, HDC dc) override;
    void SetContent(const std::wstring &content) override;
    // The item's own values and "font", "color", "label", "content".
    void ParseAttributes(IJvData *node) override;

    // A null font keeps the one the item has.
    void SetFont(IFqFont *font);
    void SetColor(DWORD argb) { m_color = argb; }

protected:
    // The underline the piece is drawn with (text items: the always-underline flag).
    virtual BOOL DrawnUnderline(BOOL fontUnderline) const;

    std::wstring m_text;
    atl::CComPtr<IFqFont> m_font;
    DWORD m_color;
    BOOL m_alwaysUnderline;

private:
    std::wstring Piece(int first, int end) const;
    // Where a piece drawn from first to end (-1: the rest) into rect stops.
    int DrawnEnd(int first, int end, const RECT &rect) const;
    // Shapes the text for its rows once per text and font.
    void Prepare(HDC dc);

    // The text shaped once; every row and piece is measured from it, each row from where the last ended.
    CFqTextRowBreaker m_rows;
    // Measures the stand-in of an empty line.
    CFqTextLayout m_measureLayout;
};
