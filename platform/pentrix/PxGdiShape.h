// Outlines and fills drawn by GDI into a canvas, with the alpha of every pixel GDI drew made opaque.
#pragma once

#include <windows.h>

#include "PxCanvas.h"

namespace px {

// GDI Rectangle (corner null) or RoundRect with the pen and brush (null: none) at rect (logical).
bool DrawGdiShape(PxCanvas* canvas, const RECT& rect, const SIZE* corner, HPEN pen, HBRUSH brush);

}  // namespace px
