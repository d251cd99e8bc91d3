// Drawing of pixel sources into canvas targets: scaled, tiled, nine-grid, fills, text masks.
// All rectangles here are in the coordinates of the surface they refer to (device pixels for targets).
#pragma once

#include <windows.h>

#include "PxCanvas.h"
#include "PxKernels.h"
#include "PxSurface.h"

namespace px {

// Draws srcRect of src into dst, scaled when the sizes differ (nearest pixel, or bilinear when smooth;
// bilinear samples stay inside srcRect). Target pixels outside limit (when given) are not touched.
// filter is the source's filter word; ca the constant alpha.
void DrawScaled(PxTarget& t, const RECT& dst, const PxSurface& src, const RECT& srcRect, DWORD filter,
                unsigned ca, bool smooth, const RECT* limit = nullptr);

// srcRect repeated unscaled from dst's top-left corner, clipped to dst. srcRect must lie inside src.
void DrawTiled(PxTarget& t, const RECT& dst, const PxSurface& src, const RECT& srcRect, DWORD filter);

// Nine-grid: margins are widths (left, top, right, bottom) in source pixels.
void DrawNineGrid(PxTarget& t, const RECT& dst, const PxSurface& src, const RECT& srcRect,
                  const RECT& margins, DWORD filter, bool smooth);

void FillSolid(PxTarget& t, const RECT& dst, DWORD color);
// direction 1: top to bottom, 2: left to right.
void FillGradient(PxTarget& t, const RECT& dst, DWORD from, DWORD to, int direction);

// color (premultiplied) through the coverage of the mask's pixels: mask pixel (sx, sy) of srcRect
// lands on target pixel dst.left + sx - srcRect.left, dst.top + sy - srcRect.top.
void DrawMasked(PxTarget& t, const RECT& dst, const PxSurface& mask, const RECT& srcRect, DWORD color);

}  // namespace px
