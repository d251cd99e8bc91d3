// The colorize exports: the user's and the skin's colorize triples, colour shifting by them, and the
// registration of colorize listeners (CFqColorizeRegistry).
//
// Colours here are COLORREF values (0x00BBGGRR); the graphics library works on 0xAARRGGBB.
#pragma once

#include <windows.h>

#include "fq/FqApi.h"
#include "FqDraw.h"

namespace Util {
namespace Fq {

// Each value is clamped to [-1, 1]; every colorize listener is told.
FQ_API void SetColorizeInfo(double hue, double saturation, double lightness);
FQ_API void GetColorizeInfo(double &hue, double &saturation, double &lightness);
FQ_API void SetSkinColorizeInfo(double hue, double saturation, double lightness);
FQ_API void GetSkinColorizeInfo(double &hue, double &saturation, double &lightness);

// The colour shifted by one triple (xARGBColorize on the colour made opaque ARGB).
FQ_API COLORREF Colorize(COLORREF color, double hue, double saturation, double lightness);
// userOnly: the user triple alone (colours that already belong to the skin); else the skin triple and
// then the user triple.
FQ_API COLORREF Colorize(COLORREF color, BOOL userOnly);

// E_FAIL for NULL. A listener added twice is told twice and needs two removals.
FQ_API HRESULT AddColorizeListener(IFqColorizeListener *listener);
FQ_API HRESULT DelColorizeListener(IFqColorizeListener *listener);
// Tells every listener; S_OK.
FQ_API HRESULT OnColorizeChanged();

} // namespace Fq
} // namespace Util
