// The markup rich static: a short content of text, links and images given as XML ("<text>",
// "<link>", "<image>" elements and the text between them, each element with an optional "config"
// list and "label"). The items flow left to right into rows that wrap at the control's width, each
// row as high as its tallest piece and its pieces aligned to its bottom, with an optional row limit and
// an end ellipsis on the last visible piece. Left and right clicks and presses on an item fire
// 704 to 707 with the item's index, label, content and the pointer's screen position.
//
// The content goes through the platform's XML loader (document type declarations refused); a
// document's text is only ever text. The rows are laid out again only when the items or the width
// changed; measures and repaints at an unchanged width reuse the last layout.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "atl/ComPtr.h"
#include "CFqRichStaticBase.h"
#include "FqRichStatic.h"
#include "CFqRSItem.h"

// One placed piece: the item, its characters first..end (end exclusive, -1 to the item's end) and its
// rectangle in the control's coordinates.
struct CFqRSPlacement {
    int item;
    int first;
    int end;
    RECT rect;
    CFqRSPaintCache paint;
};

class CFqRichStaticEx : public CFqRichStaticBase {
public:
    static const int kUnboundedRow = 65535;

    CFqRichStaticEx();
    ~CFqRichStaticEx();

    HRESULT CalcSize(int widthHint, int heightHint, SIZE *size) override;

    HRESULT HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                           BOOL *continueRoute);

    // IFqRichStaticEx.
    HRESULT get_content(BSTR *value);
    HRESULT put_content(BSTR value);
    HRESULT get_maxRows(int *value);
    HRESULT put_maxRows(int value);
    HRESULT get_defaultTextColor(DWORD *value);
    HRESULT put_defaultTextColor(DWORD value);
    HRESULT get_itemConfig(BSTR *value);
    HRESULT put_itemConfig(BSTR value);
    HRESULT AddTextItem(BSTR text, DWORD argb, IFqFont *font, BSTR label, BSTR cursor);
    HRESULT AddImageItem(BSTR file, BSTR label, BSTR cursor);
    HRESULT AddLinkItem(BSTR text, BSTR configs, BSTR label);
    HRESULT AddItem(BSTR type, IJvData *attributes);
    HRESULT get_rowCount(int *value);
    HRESULT ClearItems();

    // For tests.
    const std::vector<CFqRSPlacement> &Placements() const { return m_placements; }
    int GetLayoutCount() const { return m_layoutCount; }
    size_t ItemCount() const { return m_items.size(); }
    CFqRSItem *Item(size_t index) const { return index < m_items.size() ? m_items[index].get() : nullptr; }

protected:
    void ParseOwnAttributes(IJvData *node) override;

private:
    void ParseContent(const std::wstring &content);
    // Merges the named configs and lets the item read their "properties".
    HRESULT ApplyConfig(CFqRSItem &item, BSTR configs);
    // False when the control is full and the item was dropped; a text past the room left is cut.
    bool Append(std::unique_ptr<CFqRSItem> item);
    IFqFont *ItemFont(); // borrowed
    // Appends with the label and cursor (none for null); the rows are laid out again when next needed.
    HRESULT AddAndLayOut(std::unique_ptr<CFqRSItem> item, BSTR label, BSTR cursor);
    int FrameWidth();
    // The rows for width W (laid out again only when the items or W changed); the size they take.
    SIZE LayoutItems(int width);
    SIZE FlowItems(int width, HDC dc);
    // Content and size changes lay nothing out: the rows are made when a measure, a paint, a hit test
    // or the row count needs them (the last three at the frame's width).
    void EnsureRows();
    void EndRow(std::vector<CFqRSPlacement> &row, int y, int height);
    int HitTestItem(int screenX, int screenY);
    void Paint(UINT_PTR canvas);
    void FireItemEvent(int eventId, int index, int x, int y);

    std::vector<std::unique_ptr<CFqRSItem>> m_items;
    std::vector<CFqRSPlacement> m_placements;
    int m_hovered;
    int m_maxRows;
    int m_rowCount;
    DWORD m_defaultTextColor;
    std::wstring m_itemConfig;
    std::wstring m_content;
    // The last layout: its width and answer, and whether the items changed since.
    bool m_dirty;
    int m_laidOutWidth;
    SIZE m_laidOutSize;
    int m_layoutCount;
    atl::CComPtr<IFqFont> m_itemFont;
    // Characters the items hold, against the bound; whether this content's cut was logged.
    size_t m_heldChars;
    bool m_cutLogged;
};
