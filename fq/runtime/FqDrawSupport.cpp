/*
 * Draws COM view objects onto a canvas, clips device contexts for a limited scope, and turns
 * setting text into colors and numbers. A view goes straight to the canvas DC unless the canvas
 * has the alpha filter; then it is drawn into two textures, which are combined into one with alpha
 * and put back on the canvas. The painting flag and rectangle are plain globals shared by the
 * whole module.
 */
#include "FqDrawSupport.h"

#include <cstdio>
#include <cstdlib>

namespace {

BOOL g_painting = FALSE;
RECT g_paintRect = {0, 0, 0, 0};

// Offset from logical to device coordinates of a device context.
POINT LogicalToDeviceOffset(HDC hdc)
{
    // Clip regions use device coordinates while callers pass logical ones. Only origins are
    // considered, so this holds for a 1:1 mapping: with window origin 10 and viewport origin 0 the
    // offset is -10, and logical 10 becomes device 0.
    POINT viewport = {0, 0}, window = {0, 0};
    GetViewportOrgEx(hdc, &viewport);
    GetWindowOrgEx(hdc, &window);
    POINT offset = {viewport.x - window.x, viewport.y - window.y};
    return offset;
}

void DrawView(IViewObject *view, HDC hdc, const RECT &bounds)
{
    RECTL rc = {bounds.left, bounds.top, bounds.right, bounds.bottom};
    view->Draw(DVASPECT_CONTENT, 1, nullptr, nullptr, nullptr, hdc, &rc, nullptr, nullptr, 0);
}

// Draws the view into a texture whose pixel (0, 0) shows the logical point clip.left/top of the canvas.
void DrawViewIntoTexture(IViewObject *view, HDC canvasDC, HPTEXTURE texture, const POINT &windowOrg,
                         const RECT &clip, const RECT &bounds)
{
    HDC dc = CreateCompatibleDC(canvasDC);
    if (!dc)
        return;
    HGDIOBJ old = SelectObject(dc, GetTextureHandle(texture));
    SetWindowOrgEx(dc, windowOrg.x, windowOrg.y, nullptr);
    // Device x is x - windowOrg.x + viewport x, which leaves x - clip.left. With windowOrg.x 10
    // and clip.left 30 the viewport is -20, so logical 30 lands on pixel 0.
    SetViewportOrgEx(dc, windowOrg.x - clip.left, windowOrg.y - clip.top, nullptr);
    DrawView(view, dc, bounds);
    // A bitmap still selected into a DC cannot be deleted, and the caller deletes the texture soon
    // after.
    SelectObject(dc, old);
    DeleteDC(dc);
}

} // namespace

namespace Util {
namespace Fq {

void SetPaintingState(BOOL painting, const RECT *paintRect)
{
    g_painting = painting;
    // A null rectangle keeps the previous one, so ending a paint need not supply it.
    if (paintRect)
        g_paintRect = *paintRect;
}

BOOL IsPainting() { return g_painting; }

void GetPaintingRect(RECT *out)
{
    if (out)
        *out = g_paintRect;
}

void FillTexture(HPTEXTURE texture, DWORD value)
{
    PXLOCKBITS lock = {};
    if (!LockTextureBits(texture, &lock, 0))
        return;
    for (LONG y = 0; y < lock.height; ++y) {
        // The pitch counts bytes, so the row address is computed before the cast to DWORD.
        DWORD *row = reinterpret_cast<DWORD *>(lock.bits + y * lock.pitch);
        for (LONG x = 0; x < lock.width; ++x)
            row[x] = value;
    }
    UnlockTextureBits(texture, 0);
}

// Over black, red is c*a; over white it is c*a + 255 - a. The difference minus 1 is a - 256, which
// the BYTE cast wraps to a. Untouched pixels give 0 - 255 - 1, hence 0; equal reds give 255; 100
// and 227 give 128. Both draws must therefore show the same picture.
void DeriveAlphaFromPair(HPTEXTURE overBlack, HPTEXTURE overWhite)
{
    PXLOCKBITS black = {}, white = {};
    BOOL blackLocked = LockTextureBits(overBlack, &black, 0);
    BOOL whiteLocked = LockTextureBits(overWhite, &white, 0);
    if (blackLocked && whiteLocked && black.width == white.width && black.height == white.height) {
        for (LONG y = 0; y < black.height; ++y) {
            BYTE *b = black.bits + y * black.pitch;
            const BYTE *w = white.bits + y * white.pitch;
            // Bytes B, G, R, A: red is byte 2, alpha byte 3.
            for (LONG x = 0; x < black.width; ++x)
                b[x * 4 + 3] = (BYTE)(b[x * 4 + 2] - w[x * 4 + 2] - 1);
        }
    }
    if (whiteLocked)
        UnlockTextureBits(overWhite, 0);
    if (blackLocked)
        UnlockTextureBits(overBlack, 0);
}

// Returns 1 on every path, so the result does not tell whether anything was drawn.
int DrawViewObjectToCanvas(HPCANVAS canvas, IViewObject *view, const RECT *bounds)
{
    HDC canvasDC = GetCanvasHandle(canvas);
    if (!view || !bounds)
        return 1;
    RECT rc = *bounds;

    if (!(GetCanvasFilter(canvas) & PX_FILTER_ALPHA)) {
        DrawView(view, canvasDC, rc);
        return 1;
    }

    // GDI drawing leaves alpha at 0, so draw over black and over white and read alpha off the pair.
    RECT clip = {0, 0, 0, 0};
    GetClipBox(canvasDC, &clip);
    POINT windowOrg = {0, 0};
    GetWindowOrg(canvas, &windowOrg);
    int width = clip.right - clip.left;
    int height = clip.bottom - clip.top;

    HPTEXTURE overBlack = CreateTexture(width, height);
    HPTEXTURE overWhite = CreateTexture(width, height);
    if (overBlack && overWhite) {
        FillTexture(overBlack, 0);
        FillTexture(overWhite, 0xFFFFFFFF);
        DrawViewIntoTexture(view, canvasDC, overBlack, windowOrg, clip, rc);
        DrawViewIntoTexture(view, canvasDC, overWhite, windowOrg, clip, rc);
        DeriveAlphaFromPair(overBlack, overWhite);
        SetTextureFilter(overBlack, PX_FILTER_ALPHA);
        // The textures cover the clip box, so that is where they go back.
        RECT dst = {clip.left, clip.top, clip.left + width, clip.top + height};
        DrawTexture(canvas, &dst, overBlack, nullptr, PX_DRAW_PLAIN);
    }
    if (overBlack)
        DeleteTexture(overBlack);
    if (overWhite)
        DeleteTexture(overWhite);
    return 1;
}

HRESULT ParseColorValue(LPCWSTR text, COLORREF *out)
{
    if (!text || !*text || !out)
        return E_FAIL;
    unsigned int value = 0;
    // Plain hex is tried first; "rgb(" fails here because r is no hex digit. "FF8000" gives red
    // 255, green 128, blue 0.
    if (swscanf(text, L"%x", &value) == 1) {
        *out = RGB((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
        return S_OK;
    }
    int r = 0, g = 0, b = 0;
    if (swscanf(text, L"rgb(%d,%d,%d)", &r, &g, &b) == 3) {
        *out = RGB(r & 0xFF, g & 0xFF, b & 0xFF);
        return S_OK;
    }
    return E_FAIL;
}

HRESULT ParseDoubleValue(LPCWSTR text, double *out)
{
    // Empty text leaves *out as it was and still returns S_OK, so callers can preset a default.
    if (text && *text && out)
        *out = _wtof(text);
    return S_OK;
}

HRESULT CreateDataNode(IJvData **out)
{
    if (!out)
        return E_FAIL;
    return SUCCEEDED(Util::Data::CreateJvData(out)) ? S_OK : E_FAIL;
}

} // namespace Fq
} // namespace Util

// The DC state is saved before clipping, and RGN_AND can only narrow the clip already in force.
CFqDCClipGuard::CFqDCClipGuard(HDC hdc, const RECT &rect) : m_hdc(hdc), m_saved(SaveDC(hdc))
{
    POINT offset = LogicalToDeviceOffset(hdc);
    HRGN region = CreateRectRgn(rect.left + offset.x, rect.top + offset.y, rect.right + offset.x,
                                rect.bottom + offset.y);
    if (region) {
        ExtSelectClipRgn(hdc, region, RGN_AND);
        DeleteObject(region);
    }
}

CFqDCClipGuard::CFqDCClipGuard(HDC hdc, HRGN region) : m_hdc(hdc), m_saved(SaveDC(hdc))
{
    if (region) {
        POINT offset = LogicalToDeviceOffset(hdc);
        // This moves the caller's own region; ExtSelectClipRgn then works from a copy, so the
        // handle stays with the caller.
        OffsetRgn(region, offset.x, offset.y);
        ExtSelectClipRgn(hdc, region, RGN_AND);
    }
}

CFqDCClipGuard::~CFqDCClipGuard()
{
    // SaveDC returns 0 on failure, and then there is no state to restore.
    if (m_saved)
        RestoreDC(m_hdc, m_saved);
}
