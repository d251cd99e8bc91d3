// An image item of the markup rich static: a texture placed whole, moved to the next row when the row
// has no room for it (or placed alone on a row narrower than itself).
#pragma once

#include "atl/ComPtr.h"
#include "FqDraw.h"
#include "CFqRSItem.h"

class CFqRSImageItem : public CFqRSItem {
public:
    explicit CFqRSImageItem(IFqFrame *owner);

    std::wstring GetContent() const override;
    void Draw(int first, int end, UINT_PTR canvas, const RECT &rect, bool ellipsis, CFqRSPaintCache &cache) override;
    void Fit(int first, HDC dc, const RECT &rect, int rowWidth, int *next, bool *newline) override;
    SIZE Measure(int first, int end, HDC dc) override;
    void SetContent(const std::wstring &file) override;

private:
    SIZE ImageSize() const;

    atl::CComPtr<IFqTexture> m_texture;
};
