/*
 * Blends pixel sources, plain colours, gradients and text masks into a canvas target, one row
 * segment at a time. Each drawing function cuts its destination by the rectangles in t.clips,
 * which keeps writes inside the surface, and hands the remaining segments to the row kernels.
 * Filter word and constant alpha become one RowOp before the loops, and DrawScaled picks an
 * unscaled, nearest or bilinear routine, which DrawNineGrid reuses for its pieces. Positions are
 * computed from the full destination and source rectangles, not from the clipped part, so a
 * picture drawn through several clips joins without seams.
 */
#include "PxDraw.h"

#include <limits.h>

#include <utility>
#include <vector>

#include "pentrix/Pentrix.h"
#include "pentrix/PentrixColorMath.h"

namespace px {

namespace {

// Tests lo first, so lo must not exceed hi; callers pass ranges that hold at least one value.
inline int Clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// Centre of target pixel i (of n) mapped into a source span of length s: floor((i + 0.5) * s / n).
inline int NearestIndex(int i, int s, int n) { return (int)(((2LL * i + 1) * s) / (2LL * n)); }

// Same point in 16.16 fixed point, minus half a pixel (the bilinear sample position).
inline long long BilinearPos(int i, int s, int n) {
    // The position can be negative near the left or top edge. With s = 2 and n = 4, target pixel 0
    // gives 16384 - 32768 = -16384, a quarter pixel before source pixel 0, and pixel 1 gives
    // +16384, a quarter pixel after it.
    return (((2LL * i + 1) * s) << 16) / (2LL * n) - 32768;
}

// Blends two channels per multiplication by keeping them 16 bits apart. A channel reaches at most
// 255 * 256 + 128 = 65408, so nothing carries into its neighbour. 0x800080 adds the half that
// turns truncation into rounding.
inline DWORD Lerp(DWORD a, DWORD b, unsigned w) {  // w in 0..256
    unsigned iw = 256 - w;
    DWORD rb = (((a & 0xFF00FFu) * iw + (b & 0xFF00FFu) * w + 0x800080u) >> 8) & 0xFF00FFu;
    // Alpha and green are shifted down before the multiplication, so their results already lie in
    // the high byte of each half and need only the mask, not a shift.
    DWORD ag = ((((a >> 8) & 0xFF00FFu) * iw + ((b >> 8) & 0xFF00FFu) * w + 0x800080u)) & 0xFF00FF00u;
    return rb | ag;
}

// Leaves *r untouched when it returns false, so the caller must skip that clip. A null limit means
// no further restriction.
bool LimitRect(RECT* r, const RECT& dst, const RECT& clip, const RECT* limit) {
    RECT a;
    if (!Intersect(&a, dst, clip)) return false;
    if (limit) {
        RECT b;
        if (!Intersect(&b, a, *limit)) return false;
        a = b;
    }
    *r = a;
    return true;
}

void Draw1to1(PxTarget& t, const RECT& r, const RECT& dst, const PxSurface& src, const RECT& srcRect,
              const RECT& bounds, const RowOp& op) {
    // dx and dy lead from target to source coordinates. Moving bounds back by them gives the
    // target pixels that have a source pixel, and v is the part of those inside r.
    int dx = srcRect.left - dst.left, dy = srcRect.top - dst.top;
    RECT v;
    if (!Intersect(&v, r, OffsetRectBy(bounds, -dx, -dy))) return;
    int n = v.right - v.left;
    for (int y = v.top; y < v.bottom; y++) ApplyRow(op, t.surface.At(v.left, y), src.At(v.left + dx, y + dy), n);
}

// Looks up the source column of each target column once, then gathers source pixels into buf and
// applies the row operation to that.
void DrawNearest(PxTarget& t, const RECT& r, const RECT& dst, const PxSurface& src, const RECT& srcRect,
                 const RECT& bounds, const RowOp& op) {
    int dw = dst.right - dst.left, dh = dst.bottom - dst.top;
    int sw = srcRect.right - srcRect.left, sh = srcRect.bottom - srcRect.top;
    int n = r.right - r.left;
    std::vector<int> xs(n);
    // Columns never decrease from left to right, so the usable ones form one run, x0 up to but not
    // including x1. Columns outside bounds belong to the part of srcRect the surface lacks, and
    // their target pixels stay as they are.
    int x0 = -1, x1 = -1;
    for (int i = 0; i < n; i++) {
        // With two source and five target pixels, the columns come out as 0, 0, 1, 1, 1.
        int sx = srcRect.left + NearestIndex(r.left + i - dst.left, sw, dw);
        xs[i] = sx;
        if (sx >= bounds.left && sx < bounds.right) {
            if (x0 < 0) x0 = i;
            x1 = i + 1;
        }
    }
    if (x0 < 0) return;
    std::vector<DWORD> buf(n);
    int lastSy = INT_MIN;
    for (int y = r.top; y < r.bottom; y++) {
        int sy = srcRect.top + NearestIndex(y - dst.top, sh, dh);
        if (sy < bounds.top || sy >= bounds.bottom) continue;
        // When enlarging, neighbouring target rows often share a source row, and buf still holds
        // it because ApplyRow only reads its source.
        if (sy != lastSy) {
            const DWORD* row = src.Row(sy);
            for (int i = x0; i < x1; i++) buf[i] = row[xs[i]];
            lastSy = sy;
        }
        ApplyRow(op, t.surface.At(r.left + x0, y), &buf[x0], x1 - x0);
    }
}

// Interpolates horizontally into hA and hB, then vertically into buf. A target pixel is drawn only
// when its nearest source pixel exists, which gives the same coverage as DrawNearest; the second
// sample is clamped to bounds.
void DrawBilinear(PxTarget& t, const RECT& r, const RECT& dst, const PxSurface& src, const RECT& srcRect,
                  const RECT& bounds, DWORD filter, const RowOp& baseOp) {
    int dw = dst.right - dst.left, dh = dst.bottom - dst.top;
    int sw = srcRect.right - srcRect.left, sh = srcRect.bottom - srcRect.top;
    int n = r.right - r.left;
    bool keyed = (filter & PX_FILTER_KEY) != 0;
    DWORD key = filter & PX_FILTER_COLOR;
    DWORD opaque = (filter & PX_FILTER_ALPHA) ? 0 : 0xFF000000u;
    RowOp op = baseOp;
    // Colour keying is settled in read() before interpolation, so the row operation has to be a
    // blend: the key test would no longer match mixed colours. Without this the key colour would
    // bleed into the edges.
    if (keyed) op.kind = op.ca >= 255 ? RowOp::kOver : RowOp::kOverConst;

    std::vector<int> xa(n), xb(n);
    std::vector<unsigned> wx(n);
    int i0 = -1, i1 = -1;
    for (int i = 0; i < n; i++) {
        int xi = r.left + i - dst.left;
        int c = srcRect.left + NearestIndex(xi, sw, dw);
        if (c < bounds.left || c >= bounds.right) continue;
        if (i0 < 0) i0 = i;
        i1 = i + 1;
        long long p = ((long long)srcRect.left << 16) + BilinearPos(xi, sw, dw);
        int a = (int)(p >> 16);
        // The shift by 16 rounds down and these are the next eight fraction bits, so negative
        // positions work too: -16384 gives a = -1 and weight 192, which is -0.25.
        wx[i] = (unsigned)((p >> 8) & 255);
        xa[i] = Clamp(a, bounds.left, bounds.right - 1);
        xb[i] = Clamp(a + 1, bounds.left, bounds.right - 1);
    }
    if (i0 < 0) return;
    auto read = [&](const DWORD* row, int x) -> DWORD {
        DWORD p = row[x];
        // A keyed pixel becomes transparent black, which is valid premultiplied data. Halfway
        // between it and opaque red 0xFFFF0000, Lerp gives 0x80800000, a half-transparent red.
        if (keyed) return (p & 0xFFFFFFu) == key ? 0 : (p | opaque);
        return p;
    };
    // Source rows interpolated horizontally, kept while consecutive target rows reuse them.
    std::vector<DWORD> hA(n), hB(n), buf(n);
    // INT_MIN marks a row buffer as empty; no clamped source row has that value.
    int rowA = INT_MIN, rowB = INT_MIN;
    auto fill = [&](int sy, std::vector<DWORD>& h) {
        const DWORD* row = src.Row(sy);
        for (int i = i0; i < i1; i++) h[i] = Lerp(read(row, xa[i]), read(row, xb[i]), wx[i]);
    };
    for (int y = r.top; y < r.bottom; y++) {
        int yi = y - dst.top;
        int c = srcRect.top + NearestIndex(yi, sh, dh);
        if (c < bounds.top || c >= bounds.bottom) continue;
        long long p = ((long long)srcRect.top << 16) + BilinearPos(yi, sh, dh);
        int a = (int)(p >> 16);
        unsigned wy = (unsigned)((p >> 8) & 255);
        int ya = Clamp(a, bounds.top, bounds.bottom - 1), yb = Clamp(a + 1, bounds.top, bounds.bottom - 1);
        // ya has to be settled before yb. Going from source rows 0 and 1 to rows 1 and 2, the swap
        // turns the old lower row into the upper one and only row 2 is computed; filling hB first
        // would overwrite row 1.
        if (ya != rowA) {
            if (ya == rowB) {
                hA.swap(hB);
                std::swap(rowA, rowB);
            } else {
                fill(ya, hA);
                rowA = ya;
            }
        }
        if (yb != rowB) {
            fill(yb, hB);
            rowB = yb;
        }
        RowLerp(&buf[i0], &hA[i0], &hB[i0], i1 - i0, wy);
        ApplyRow(op, t.surface.At(r.left + i0, y), &buf[i0], i1 - i0);
    }
}

// Both ends are exact: step 0 gives from and step last gives to. A span of one pixel has last = 0
// and takes from. In between, each channel is rounded: from 0 to 255 with last = 4, step 1 gives
// (255 + 2) / 4 = 64.
inline DWORD LerpColor(DWORD from, DWORD to, int i, int last) {
    if (last <= 0 || i <= 0) return from;
    if (i >= last) return to;
    DWORD out = 0;
    for (int sh = 0; sh < 32; sh += 8) {
        unsigned f = (from >> sh) & 255, tt = (to >> sh) & 255;
        unsigned v = (unsigned)((f * (unsigned)(last - i) + tt * (unsigned)i + (unsigned)last / 2) / (unsigned)last);
        out |= (DWORD)v << sh;
    }
    return out;
}

}  // namespace

void DrawScaled(PxTarget& t, const RECT& dst, const PxSurface& src, const RECT& srcRect, DWORD filter,
                unsigned ca, bool smooth, const RECT* limit) {
    int dw = dst.right - dst.left, dh = dst.bottom - dst.top;
    int sw = srcRect.right - srcRect.left, sh = srcRect.bottom - srcRect.top;
    // Empty or reversed rectangles draw nothing, so mirroring is not available here. The size
    // checks also keep the divisors in the index functions above zero.
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0 || ca == 0) return;
    RECT bounds;
    // bounds limits which pixels may be read, while srcRect still sets the scale. A source hanging
    // over the surface edge is therefore cut off, not stretched.
    if (!Intersect(&bounds, srcRect, src.bounds)) return;
    RowOp op = MakeRowOp(filter, ca);
    bool scaled = dw != sw || dh != sh;
    for (const RECT& c : t.clips) {
        RECT r;
        if (!LimitRect(&r, dst, c, limit)) continue;
        if (!scaled)
            Draw1to1(t, r, dst, src, srcRect, bounds, op);
        else if (!smooth)
            DrawNearest(t, r, dst, src, srcRect, bounds, op);
        else
            DrawBilinear(t, r, dst, src, srcRect, bounds, filter, op);
    }
}

void DrawTiled(PxTarget& t, const RECT& dst, const PxSurface& src, const RECT& srcRect, DWORD filter) {
    int sw = srcRect.right - srcRect.left, sh = srcRect.bottom - srcRect.top;
    if (sw <= 0 || sh <= 0 || IsEmptyRect(dst)) return;
    RowOp op = MakeRowOp(filter, 255);
    for (const RECT& c : t.clips) {
        RECT r;
        if (!Intersect(&r, dst, c)) continue;
        for (int y = r.top; y < r.bottom; y++) {
            // r lies inside dst, so the remainder is never negative, and the pattern starts at
            // dst's corner whatever the clip.
            int sy = srcRect.top + (y - dst.top) % sh;
            int x = r.left;
            while (x < r.right) {
                int ox = (x - dst.left) % sw;
                int n = r.right - x;
                // A run ends at the tile edge or the clip edge, whichever comes first. For a tile
                // 10 wide starting at 0 and a clip from 7 to 25, the runs are 3, 10 and 5 pixels.
                if (n > sw - ox) n = sw - ox;
                ApplyRow(op, t.surface.At(x, y), src.At(srcRect.left + ox, sy), n);
                x += n;
            }
        }
    }
}

void DrawNineGrid(PxTarget& t, const RECT& dst, const PxSurface& src, const RECT& srcRect,
                  const RECT& margins, DWORD filter, bool smooth) {
    int dw = dst.right - dst.left, dh = dst.bottom - dst.top;
    int sw = srcRect.right - srcRect.left, sh = srcRect.bottom - srcRect.top;
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
    // Left and top margins are clamped first and the opposite ones get what remains, so the source
    // cuts never cross.
    int ml = Clamp(margins.left, 0, sw), mr = Clamp(margins.right, 0, sw - ml);
    int mt = Clamp(margins.top, 0, sh), mb = Clamp(margins.bottom, 0, sh - mt);
    int dml = ml, dmr = mr, dmt = mt, dmb = mb;
    // When the target is narrower than both margins, they shrink in proportion and the middle
    // column vanishes. Margins 10 and 30 in a width of 20 become 5 and 15. Taking the second by
    // subtraction makes the two fill dw exactly despite rounding.
    if (ml + mr > dw) {
        dml = (int)((long long)ml * dw / (ml + mr));
        dmr = dw - dml;
    }
    if (mt + mb > dh) {
        dmt = (int)((long long)mt * dh / (mt + mb));
        dmb = dh - dmt;
    }
    int sx[4] = {srcRect.left, srcRect.left + ml, srcRect.right - mr, srcRect.right};
    int sy[4] = {srcRect.top, srcRect.top + mt, srcRect.bottom - mb, srcRect.bottom};
    int dx[4] = {dst.left, dst.left + dml, dst.right - dmr, dst.right};
    int dy[4] = {dst.top, dst.top + dmt, dst.bottom - dmb, dst.bottom};
    for (int j = 0; j < 3; j++) {
        for (int i = 0; i < 3; i++) {
            RECT s = {sx[i], sy[j], sx[i + 1], sy[j + 1]};
            RECT d = {dx[i], dy[j], dx[i + 1], dy[j + 1]};
            // Zero margins and a vanished middle give empty pieces. A piece with source pixels but
            // no target, or the reverse, is also skipped.
            if (IsEmptyRect(s) || IsEmptyRect(d)) continue;
            DrawScaled(t, d, src, s, filter, 255, smooth);
        }
    }
}

// RowFill blends a translucent colour, so clip rectangles that overlapped would darken or tint the
// shared pixels twice.
void FillSolid(PxTarget& t, const RECT& dst, DWORD color) {
    for (const RECT& c : t.clips) {
        RECT r;
        if (!Intersect(&r, dst, c)) continue;
        for (int y = r.top; y < r.bottom; y++) RowFill(t.surface.At(r.left, y), r.right - r.left, color);
    }
}

void FillGradient(PxTarget& t, const RECT& dst, DWORD from, DWORD to, int direction) {
    if (IsEmptyRect(dst)) return;
    if (direction == PX_GRADIENT_HORIZONTAL) {
        int w = dst.right - dst.left;
        std::vector<DWORD> row(w);
        // The row spans the whole of dst, and each clip starts reading at its own distance from
        // dst.left.
        for (int i = 0; i < w; i++) row[i] = LerpColor(from, to, i, w - 1);
        RowOp op = MakeRowOp(PX_FILTER_ALPHA, 255);
        for (const RECT& c : t.clips) {
            RECT r;
            if (!Intersect(&r, dst, c)) continue;
            for (int y = r.top; y < r.bottom; y++)
                ApplyRow(op, t.surface.At(r.left, y), &row[r.left - dst.left], r.right - r.left);
        }
        return;
    }
    // Any direction other than horizontal is drawn top to bottom, where each row has a single
    // colour.
    int h = dst.bottom - dst.top;
    for (const RECT& c : t.clips) {
        RECT r;
        if (!Intersect(&r, dst, c)) continue;
        for (int y = r.top; y < r.bottom; y++)
            RowFill(t.surface.At(r.left, y), r.right - r.left, LerpColor(from, to, y - dst.top, h - 1));
    }
}

void DrawMasked(PxTarget& t, const RECT& dst, const PxSurface& mask, const RECT& srcRect, DWORD color) {
    RECT s;
    if (!Intersect(&s, srcRect, mask.bounds)) return;
    int dx = dst.left - srcRect.left, dy = dst.top - srcRect.top;
    RECT area;
    // area is the target region with mask pixels behind it. Nothing is scaled, so a dst larger
    // than srcRect is only partly covered.
    if (!Intersect(&area, dst, OffsetRectBy(s, dx, dy))) return;
    unsigned ca = color >> 24, cr = (color >> 16) & 255, cg = (color >> 8) & 255, cb = color & 255;
    std::vector<DWORD> buf(area.right - area.left);
    for (const RECT& c : t.clips) {
        RECT r;
        if (!Intersect(&r, area, c)) continue;
        int n = r.right - r.left;
        for (int y = r.top; y < r.bottom; y++) {
            const DWORD* m = mask.At(r.left - dx, y - dy);
            for (int i = 0; i < n; i++) {
                DWORD p = m[i];
                // Reduces the three colour channels to one coverage value, with green counted
                // twice and 2 added for rounding. Red 255, green 128, blue 0 gives 513 >> 2 = 128.
                unsigned cov = (((p >> 16) & 255) + 2 * ((p >> 8) & 255) + (p & 255) + 2) >> 2;
                if (cov == 0) {
                    buf[i] = 0;
                } else if (cov == 255) {
                    buf[i] = color;
                } else {
                    // Alpha is scaled along with the colours, which keeps the pixel premultiplied
                    // as RowOver expects.
                    buf[i] = (pxcolor::Div255(ca * cov) << 24) | (pxcolor::Div255(cr * cov) << 16) |
                             (pxcolor::Div255(cg * cov) << 8) | pxcolor::Div255(cb * cov);
                }
            }
            RowOver(t.surface.At(r.left, y), buf.data(), n);
        }
    }
}

}  // namespace px
