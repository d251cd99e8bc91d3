// Regions made from texture pixels.
#pragma once

#include <windows.h>

#include "PxSurface.h"

namespace px {

// The opaque pixels of src inside rect (not the key colour; alpha of at least 128 under the alpha flag), as a region in the surface's
// coordinates (an empty region when none do); null when GDI cannot make it.
HRGN RegionOfPixels(const PxSurface& src, const RECT& rect, DWORD filter);

}  // namespace px
