// The colorize and skin exports: the user's and the skin's colorize triples, colour shifting by them,
// the colorize and skin-change listener registrations (kept by the colorize supporter and the skin
// manager services) and the skin switch.
//
// Colours here are COLORREF values (0x00BBGGRR); the graphics library works on 0xAARRGGBB.
#pragma once

#include <windows.h>

#include "fq/FqApi.h"
#include "FqSkin.h"

namespace Util {
namespace Fq {

// Each value is clamped to [-1, 1]; every colorize listener is told, then every window repainted.
FQ_API void SetColorizeInfo(double hue, double saturation, double lightness);
FQ_API void GetColorizeInfo(double &hue, double &saturation, double &lightness);
FQ_API void SetSkinColorizeInfo(double hue, double saturation, double lightness);
FQ_API void GetSkinColorizeInfo(double &hue, double &saturation, double &lightness);

// The colour shifted by one triple (xARGBColorize on the colour made opaque ARGB).
FQ_API COLORREF Colorize(COLORREF color, double hue, double saturation, double lightness);
// userOnly: the user triple alone (colours that already belong to the skin); else the skin triple and
// then the user triple.
FQ_API COLORREF Colorize(COLORREF color, BOOL userOnly);

// E_FAIL for NULL or without the service. A listener added twice is told twice and needs two removals.
FQ_API HRESULT AddColorizeListener(IFqColorizeListener *listener);
FQ_API HRESULT DelColorizeListener(IFqColorizeListener *listener);
// The colorize supporter tells every listener; its HRESULT, E_FAIL without it.
FQ_API HRESULT OnColorizeChanged();

FQ_API HRESULT AddSkinChangeListener(IFqSkinChangeListener *listener);
FQ_API HRESULT DelSkinChangeListener(IFqSkinChangeListener *listener);
// Loads the skin folder (an empty path removes the skin). TRUE when the skin manager loaded it; FALSE
// when there is no skin manager or the skin cannot be loaded.
FQ_API BOOL ChangeSkin(LPCWSTR path);
// The colour the skin manager last read from a skin's "colorinfo" (kept when a later skin gives none
// and when the skin is removed); FALSE, nothing written, before any skin gave one.
FQ_API BOOL GetSkinColor(COLORREF *color);

// The services, with a reference; TRUE when obtained.
FQ_API BOOL GetColorizeSupporter(IFqColorizeSupporter **out);
FQ_API BOOL GetSkinMgr(IFqSkinMgr **out);

} // namespace Fq
} // namespace Util
