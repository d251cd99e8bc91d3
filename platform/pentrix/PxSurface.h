// A view on 32-bit pixels: a rectangle of some coordinate space (device pixels of a canvas, or
// texture pixels) and where its rows are.
#pragma once

#include <windows.h>

namespace px {

struct PxSurface {
    BYTE* origin = nullptr;  // pixel (bounds.left, bounds.top)
    int pitch = 0;           // bytes from one row to the next (negative for bottom-up memory)
    RECT bounds = {0, 0, 0, 0};

    DWORD* Row(int y) const { return (DWORD*)(origin + (y - bounds.top) * pitch) - bounds.left; }
    DWORD* At(int x, int y) const { return Row(y) + x; }
    bool Valid() const { return origin != nullptr && bounds.right > bounds.left && bounds.bottom > bounds.top; }
};

inline bool Intersect(RECT* out, const RECT& a, const RECT& b) {
    out->left = a.left > b.left ? a.left : b.left;
    out->top = a.top > b.top ? a.top : b.top;
    out->right = a.right < b.right ? a.right : b.right;
    out->bottom = a.bottom < b.bottom ? a.bottom : b.bottom;
    if (out->right <= out->left || out->bottom <= out->top) {
        *out = RECT{0, 0, 0, 0};
        return false;
    }
    return true;
}

inline bool IsEmptyRect(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

inline RECT OffsetRectBy(const RECT& r, int dx, int dy) {
    return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

}  // namespace px
