/*
 * Draws a GDI rectangle or rounded rectangle and keeps the canvas's alpha channel usable. Where
 * the canvas pixels can be reached, the shape goes into two temporary bitmaps set up with the DC's
 * origins, clip and drawing modes, and their comparison tells which pixels to write back.
 * Otherwise GDI draws straight into the DC.
 */
#include "PxGdiShape.h"

#include <stddef.h>

#include <utility>
#include <vector>

namespace px {

namespace {

// No pen counts as 0, and a pen whose data cannot be read as 1.
int PenWidth(HPEN pen) {
    if (!pen) return 0;
    DWORD type = GetObjectType(pen);
    if (type == OBJ_PEN) {
        LOGPEN lp;
        if (GetObjectW(pen, sizeof lp, &lp)) return lp.lopnWidth.x;
    } else if (type == OBJ_EXTPEN) {
        // An extended pen's record varies in length with its style entries, so the size is asked
        // for first. The buffer is never smaller than the struct it is read through.
        int n = GetObjectW(pen, 0, nullptr);
        if (n >= (int)offsetof(EXTLOGPEN, elpNumEntries)) {
            std::vector<BYTE> buf(n < (int)sizeof(EXTLOGPEN) ? sizeof(EXTLOGPEN) : n);
            if (GetObjectW(pen, n, buf.data())) return (int)((EXTLOGPEN*)buf.data())->elpWidth;
        }
    }
    return 1;
}

// Puts the old pen and brush back, so the DC does not hold on to objects the caller owns.
void Draw(HDC dc, const RECT& r, const SIZE* corner, HGDIOBJ pen, HGDIOBJ brush) {
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    if (corner)
        RoundRect(dc, r.left, r.top, r.right, r.bottom, corner->cx, corner->cy);
    else
        Rectangle(dc, r.left, r.top, r.right, r.bottom);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
}

}  // namespace

// Returns false only when a temporary bitmap cannot be made; a shape that is empty or wholly
// clipped away counts as success.
bool DrawGdiShape(PxCanvas* canvas, const RECT& rect, const SIZE* corner, HPEN pen, HBRUSH brush) {
    if (!pen && !brush) return true;
    HGDIOBJ usePen = pen ? (HGDIOBJ)pen : GetStockObject(NULL_PEN);
    HGDIOBJ useBrush = brush ? (HGDIOBJ)brush : GetStockObject(NULL_BRUSH);
    HDC dc = canvas->Dc();
    PxSurface s;
    // Without pixels of our own to repair, or with a raster operation that mixes in the old pixels,
    // GDI draws directly.
    if (!canvas->Direct(&s) || GetROP2(dc) != R2_COPYPEN) {
        Draw(dc, rect, corner, usePen, useBrush);
        return true;
    }

    // GDI draws the shape twice, over black and over white; the pixels that come out equal are the
    // ones it drew, whatever their colour. Those are copied into the canvas as opaque pixels.
    RECT d = canvas->ToDevice(rect);
    if (d.left > d.right) std::swap(d.left, d.right);
    if (d.top > d.bottom) std::swap(d.top, d.bottom);
    // A pen centred on the outline reaches half its width outside. Growing by the full width plus
    // 2 leaves room to spare: a pen of 5 grows the box by 7.
    int grow = PenWidth(pen) + 2;
    InflateRect(&d, grow, grow);
    RECT box;
    if (!Intersect(&box, d, s.bounds)) return true;
    std::vector<RECT> clips;
    bool clipped = canvas->ClipRects(&clips);
    if (clipped) {
        // Shrinks the box to the visible part, so the temporary bitmaps stay small.
        RECT u = {0, 0, 0, 0};
        for (const RECT& c : clips) {
            RECT x;
            if (Intersect(&x, c, box)) UnionRect(&u, &u, &x);
        }
        if (IsEmptyRect(u)) return true;
        box = u;
    }
    int w = box.right - box.left, h = box.bottom - box.top;
    PxTempDib overBlack, overWhite;
    if (!overBlack.Create(w, h) || !overWhite.Create(w, h)) return false;
    for (int i = 0; i < w * h; i++) overWhite.Bits()[i] = 0x00FFFFFFu;

    HRGN clipRgn = nullptr;
    if (clipped) {
        clipRgn = CreateRectRgn(0, 0, 0, 0);
        if (clipRgn && GetClipRgn(dc, clipRgn) == 1) {
            // The clip region is in device coordinates, while the temporary bitmaps have box's
            // corner at 0, 0.
            OffsetRgn(clipRgn, -box.left, -box.top);
        } else if (clipRgn) {
            DeleteObject(clipRgn);
            clipRgn = nullptr;
        }
    }
    POINT vp = {0, 0}, wo = {0, 0}, bo = {0, 0};
    GetViewportOrgEx(dc, &vp);
    GetWindowOrgEx(dc, &wo);
    GetBrushOrgEx(dc, &bo);
    PxTempDib* temps[2] = {&overBlack, &overWhite};
    for (PxTempDib* t : temps) {
        HDC td = t->Dc();
        SetWindowOrgEx(td, wo.x, wo.y, nullptr);
        // Shifts the same logical shape so that box's corner lands at 0, 0. With viewport origin
        // 10, window origin 0 and box.left 30, logical x 25 is device 35 and temporary 25 + 10 -
        // 30 = 5. The brush origin moves equally to keep patterns aligned.
        SetViewportOrgEx(td, vp.x - box.left, vp.y - box.top, nullptr);
        SetBrushOrgEx(td, bo.x - box.left, bo.y - box.top, nullptr);
        SetBkMode(td, GetBkMode(dc));
        SetBkColor(td, GetBkColor(dc));
        SetPolyFillMode(td, GetPolyFillMode(dc));
        if (clipRgn) SelectClipRgn(td, clipRgn);
        Draw(td, rect, corner, usePen, useBrush);
    }
    // SelectClipRgn works with a copy, so the region can go now.
    if (clipRgn) DeleteObject(clipRgn);
    // GDI may batch drawing calls; the bitmap bits are complete only after the flush.
    GdiFlush();
    const DWORD* a = overBlack.Bits();
    const DWORD* b = overWhite.Bits();
    for (int y = 0; y < h; y++) {
        DWORD* out = s.At(box.left, box.top + y);
        for (int x = 0; x < w; x++) {
            DWORD p = a[y * w + x];
            // The top byte is left out of the comparison. Untouched pixels still differ, black
            // against white, and keep the canvas's old value.
            if (((p ^ b[y * w + x]) & 0xFFFFFFu) == 0) out[x] = p | 0xFF000000u;
        }
    }
    return true;
}

}  // namespace px
