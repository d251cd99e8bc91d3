// Small drawing and value helpers shared by frames, windows, draw objects and markup readers: the
// process-wide painting state, texture pixel utilities, drawing an ActiveX view into a canvas with
// per-pixel alpha, colour and number texts, an empty data node, the red-blue swap,
// premultiplied alpha and rectangle equality.
#pragma once

#include <windows.h>
#include <ole2.h>

#include "jv/JvData.h"
#include "pentrix/Pentrix.h"

namespace Util {
namespace Fq {

// Set while a framework window is between BeginPaint and EndPaint; one state for the whole process.
// A null rectangle leaves the stored paint rectangle as it was.
void SetPaintingState(BOOL painting, const RECT *paintRect);
BOOL IsPainting();
void GetPaintingRect(RECT *out);

// Every pixel of the texture set to value; nothing when the texture cannot be locked.
void FillTexture(HPTEXTURE texture, DWORD value);

// overBlack and overWhite hold the same drawing over transparent black and opaque white; the alpha of
// each pixel of overBlack becomes 255 minus the brightening the white caused. Nothing when the sizes
// differ or a lock fails.
void DeriveAlphaFromPair(HPTEXTURE overBlack, HPTEXTURE overWhite);

// Draws the control's view over bounds (canvas logical coordinates); a canvas with per-pixel alpha gets
// the view drawn twice and its alpha recovered from the pair. Returns 1.
int DrawViewObjectToCanvas(HPCANVAS canvas, IViewObject *view, const RECT *bounds);

// "RRGGBB" hexadecimal (up to the first non-digit) or "rgb(r,g,b)"; E_FAIL and *out untouched otherwise.
HRESULT ParseColorValue(LPCWSTR text, COLORREF *out);

// A non-empty text converted with _wtof; an empty one leaves *out untouched. S_OK either way.
HRESULT ParseDoubleValue(LPCWSTR text, double *out);

HRESULT CreateDataNode(IJvData **out);

// A colour with red and blue traded: 0xAARRGGBB to 0xAABBGGRR (COLORREF order) and back.
inline DWORD SwapRedBlue(DWORD value)
{
    return (value & 0xFF00FF00u) | ((value & 0xFFu) << 16) | ((value >> 16) & 0xFFu);
}

// A straight 0xAARRGGBB colour with each colour channel scaled by its alpha, c * (alpha + 1) / 256.
inline DWORD Premultiply(DWORD argb)
{
    DWORD alpha = argb >> 24;
    DWORD r = (((argb >> 16) & 0xFF) * (alpha + 1)) >> 8;
    DWORD g = (((argb >> 8) & 0xFF) * (alpha + 1)) >> 8;
    DWORD b = ((argb & 0xFF) * (alpha + 1)) >> 8;
    return (alpha << 24) | (r << 16) | (g << 8) | b;
}

inline bool SameRect(const RECT &a, const RECT &b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

} // namespace Fq
} // namespace Util

// Clips a device context to a rectangle or region (logical coordinates) for one scope; the destructor
// restores the context as it was.
class CFqDCClipGuard {
public:
    CFqDCClipGuard(HDC hdc, const RECT &rect);
    // The region is moved to device coordinates in place and stays the caller's.
    CFqDCClipGuard(HDC hdc, HRGN region);
    ~CFqDCClipGuard();

    CFqDCClipGuard(const CFqDCClipGuard &) = delete;
    CFqDCClipGuard &operator=(const CFqDCClipGuard &) = delete;

private:
    HDC m_hdc;
    int m_saved;
};
