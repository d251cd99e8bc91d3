// The canvas draw object: a composite that paints its "background" over the whole rectangle and then
// each attached draw object, placed inside the rectangle by the anchor, margin and size given in its
// attach parameters ("anchor", "margin", "size", "autoWidth", "autoHeight"). It measures itself by its
// background.
#pragma once

#include <vector>

#include "atl/ComPtr.h"

#include "CFqDraw.h"

class CFqCanvas : public CFqDraw {
public:
    CFqCanvas();
    ~CFqCanvas();

    HRESULT ParseAttributes(IJvData *node) override;
    // A draw object gets an item, placed by the attach parameters; any element is attached as usual.
    HRESULT AddAttached(IFqElement *element, IJvData *attachParam) override;
    HRESULT RemoveAttached(IFqElement *element) override;
    HRESULT Draw(HPCANVAS canvas, const RECT *rect) override;

    // The background's measurement; E_FAIL without a background that measures itself.
    HRESULT CalcSize(int widthHint, int heightHint, SIZE *size);

    HRESULT get_background(IFqDraw **value);
    HRESULT put_background(IFqDraw *value);

    struct Item {
        RECT margin;
        DWORD anchor;
        SIZE size;
        bool autoWidth;
        bool autoHeight;
        atl::CComPtr<IFqDraw> draw;
    };
    // For tests and diagnostics.
    size_t GetItemCount() const { return m_items.size(); }
    const Item &GetItem(size_t index) const { return m_items[index]; }

private:
    atl::CComPtr<IFqDraw> m_background; // or null
    std::vector<Item> m_items;
};
