// Pentrix: the graphics library. Canvases, textures, blending, fills, nine-grid drawing, text masks,
// colorize.
//
// Handles are nonzero integers; 0 means none or failure. Every function checks its handles and
// answers FALSE / 0 for a handle that is not (or no longer) valid.
//
// Pixels: 32 bits, premultiplied, bytes B, G, R, A in memory (a DWORD reads 0xAARRGGBB), rows
// top-down. Colours passed to the functions use the same order (0xAARRGGBB, premultiplied where
// the name says so). xARGBColorize and ColorizeTexture share one colour order, so a key colour
// colorized with xARGBColorize matches its pixels colorized with ColorizeTexture. A COLORREF
// (0x00BBGGRR) must have its red and blue bytes exchanged before it is passed.
//
// Filter word (canvas and texture): the top byte holds flags, the low 24 bits a key colour 0xRRGGBB.
//   PX_FILTER_ALPHA (0x01000000): the pixels carry per-pixel alpha (drawn source-over);
//   PX_FILTER_KEY   (0x02000000): pixels whose colour equals the key are never drawn.
//   Without PX_FILTER_ALPHA a source is opaque: its alpha bytes are not consulted.
//
// Coordinates: rectangles on a canvas are logical coordinates of the canvas: device = logical -
// window origin + viewport origin. The origins live in the canvas's device context, so GDI calls on
// GetCanvasHandle() and Pentrix calls see the same origins, and Pentrix drawing obeys the clip region
// selected into that device context. Texture rectangles are texture pixels.
//
// Threads: the handle tables are locked; a canvas or texture itself is used by one thread at a time.
#pragma once

#include <windows.h>

#if defined(PENTRIX_EXPORTS)
#define PENTRIX_API extern "C" __declspec(dllexport)
#else
#define PENTRIX_API extern "C" __declspec(dllimport)
#endif
#define PENTRIX_CALL __cdecl

typedef UINT_PTR HPCANVAS;
typedef UINT_PTR HPTEXTURE;

#define PX_FILTER_ALPHA 0x01000000u
#define PX_FILTER_KEY 0x02000000u
#define PX_FILTER_FLAGS 0xFF000000u
#define PX_FILTER_COLOR 0x00FFFFFFu

// Draw flags of the texture functions.
#define PX_DRAW_PLAIN 0
#define PX_DRAW_SMOOTH 2  // bilinear when scaling

// FillGradualRect directions.
#define PX_GRADIENT_VERTICAL 1    // top to bottom
#define PX_GRADIENT_HORIZONTAL 2  // left to right

// The lock record: six 32-bit fields.
typedef struct tagPXLOCKBITS {
    DWORD flags;   // the flags given to the lock call
    LONG width;
    LONG height;
    LONG pitch;    // bytes per row
    DWORD bpp;     // always 32
    BYTE* bits;    // the top row
} PXLOCKBITS;

// ---- canvases ----
// A new offscreen canvas (a 32-bpp DIB section with its own memory DC), cleared to transparent
// black. A template canvas gives its filter word to the new one.
PENTRIX_API HPCANVAS PENTRIX_CALL CreateCanvas(int width, int height, HPCANVAS templ);
// A canvas that draws into hdc (not owned; the DC stays the caller's). Pixels are reached directly
// when a 32-bpp DIB section is selected into it, else through a temporary copy per call.
PENTRIX_API HPCANVAS PENTRIX_CALL CreateCanvasFromDC(HDC hdc);
PENTRIX_API BOOL PENTRIX_CALL DeleteCanvas(HPCANVAS canvas);
PENTRIX_API HDC PENTRIX_CALL GetCanvasHandle(HPCANVAS canvas);
PENTRIX_API BOOL PENTRIX_CALL GetCanvasSize(HPCANVAS canvas, SIZE* size);
PENTRIX_API BOOL PENTRIX_CALL SetCanvasWindow(HPCANVAS canvas, HWND hwnd);
PENTRIX_API HWND PENTRIX_CALL GetCanvasWindow(HPCANVAS canvas);
PENTRIX_API BOOL PENTRIX_CALL SetViewportOrg(HPCANVAS canvas, int x, int y, POINT* old);
PENTRIX_API BOOL PENTRIX_CALL GetViewportOrg(HPCANVAS canvas, POINT* pt);
PENTRIX_API BOOL PENTRIX_CALL SetWindowOrg(HPCANVAS canvas, int x, int y, POINT* old);
PENTRIX_API BOOL PENTRIX_CALL GetWindowOrg(HPCANVAS canvas, POINT* pt);
PENTRIX_API DWORD PENTRIX_CALL GetCanvasFilter(HPCANVAS canvas);
PENTRIX_API BOOL PENTRIX_CALL SetCanvasFilter(HPCANVAS canvas, DWORD filter);
// Direct access to an offscreen canvas's pixels (device coordinates). Fails for a canvas over a DC
// without a 32-bpp DIB section.
PENTRIX_API BOOL PENTRIX_CALL LockCanvasBits(HPCANVAS canvas, PXLOCKBITS* lock, DWORD flags);
PENTRIX_API BOOL PENTRIX_CALL UnlockCanvasBits(HPCANVAS canvas, DWORD flags);

// ---- compositing ----
// Source-over of src (premultiplied) onto dst with a constant alpha 0-255; with 255 and an opaque
// source it is a copy, with 0 nothing changes. Rectangles of different sizes scale (nearest pixel).
// NULL rectangles mean the whole canvas. dst and src may be the same canvas.
PENTRIX_API BOOL PENTRIX_CALL BlendCanvas(HPCANVAS dst, const RECT* dstRect, HPCANVAS src,
                                          const RECT* srcRect, int alpha);
// A canvas rectangle onto a device context: a copy at alpha 255 for a canvas without the alpha
// flag, otherwise GDI's AlphaBlend (per-pixel alpha when the canvas has the alpha flag).
PENTRIX_API BOOL PENTRIX_CALL GdiTransCanvas(HDC hdc, const RECT* dstRect, HPCANVAS canvas,
                                             const RECT* srcRect, int alpha);

// ---- fills and outlines ----
// Premultiplied colour 0xAARRGGBB drawn source-over (an opaque colour replaces the pixels).
PENTRIX_API BOOL PENTRIX_CALL FillSolidRect(HPCANVAS canvas, DWORD color, const RECT* rect);
// A linear gradient: the first row (column) is exactly colorFrom, the last exactly colorTo.
PENTRIX_API BOOL PENTRIX_CALL FillGradualRect(HPCANVAS canvas, DWORD colorFrom, DWORD colorTo,
                                              const RECT* rect, int direction);
// GDI Rectangle / RoundRect with the given pen and brush (either may be 0: no outline / no fill).
// Every pixel GDI draws ends up opaque (GDI itself leaves alpha 0).
PENTRIX_API BOOL PENTRIX_CALL GeoRectangle(HPCANVAS canvas, const RECT* rect, HPEN pen, HBRUSH brush);
PENTRIX_API BOOL PENTRIX_CALL GeoRoundRect(HPCANVAS canvas, const RECT* rect, const SIZE* corner,
                                           HPEN pen, HBRUSH brush);

// ---- textures ----
// A texture is a 32-bpp top-down DIB section, cleared to transparent black, filter 0.
PENTRIX_API HPTEXTURE PENTRIX_CALL CreateTexture(int width, int height);
PENTRIX_API BOOL PENTRIX_CALL DeleteTexture(HPTEXTURE texture);
// The DIB section on the texture's pixels; it may be selected into a DC (one at a time).
PENTRIX_API HBITMAP PENTRIX_CALL GetTextureHandle(HPTEXTURE texture);
PENTRIX_API BOOL PENTRIX_CALL GetTextureSize(HPTEXTURE texture, SIZE* size);
// Nonzero when locked; the record then describes the pixels. Locks nest; each needs its unlock.
PENTRIX_API BOOL PENTRIX_CALL LockTextureBits(HPTEXTURE texture, PXLOCKBITS* lock, DWORD flags);
PENTRIX_API BOOL PENTRIX_CALL UnlockTextureBits(HPTEXTURE texture, DWORD flags);
PENTRIX_API DWORD PENTRIX_CALL GetTextureFilter(HPTEXTURE texture);
PENTRIX_API BOOL PENTRIX_CALL SetTextureFilter(HPTEXTURE texture, DWORD filter);
// Shifts every pixel by the hue, saturation and lightness triple (see xARGBColorize); a colour key
// in the filter word is shifted with its pixels.
PENTRIX_API BOOL PENTRIX_CALL ColorizeTexture(HPTEXTURE texture, double hue, double saturation,
                                              double lightness);
// Grey scale (luma); alpha kept; key-colour pixels are left as they are.
PENTRIX_API BOOL PENTRIX_CALL GrayTexture(HPTEXTURE texture);

// src NULL: the whole texture. flags: PX_DRAW_SMOOTH or PX_DRAW_PLAIN.
PENTRIX_API BOOL PENTRIX_CALL DrawTexture(HPCANVAS canvas, const RECT* dstRect, HPTEXTURE texture,
                                          const RECT* srcRect, DWORD flags);
// margins: left, top, right and bottom widths in source pixels. Corners are drawn unscaled, the edges
// stretched along their length, the centre both ways. A target smaller than two margins shrinks those
// margins in proportion.
PENTRIX_API BOOL PENTRIX_CALL DrawTexture9Grid(HPCANVAS canvas, const RECT* dstRect, HPTEXTURE texture,
                                               const RECT* srcRect, const RECT* margins, DWORD flags);
// The source repeated unscaled from the target's top-left corner, clipped to the target.
PENTRIX_API BOOL PENTRIX_CALL DrawTextureTile(HPCANVAS canvas, const RECT* dstRect, HPTEXTURE texture,
                                              const RECT* srcRect, DWORD flags);
// The source unscaled, centred in the target, clipped to it.
PENTRIX_API BOOL PENTRIX_CALL DrawTextureCenter(HPCANVAS canvas, const RECT* dstRect, HPTEXTURE texture,
                                                const RECT* srcRect, DWORD flags);
// A region (texture coordinates) of the opaque pixels: not the key colour under PX_FILTER_KEY, alpha of
// at least 128 (half covered) under PX_FILTER_ALPHA, every pixel otherwise. src NULL: the whole texture. An empty
// region when no pixel qualifies; NULL on failure. The caller owns the region.
PENTRIX_API HRGN PENTRIX_CALL CreateTextureRgn(HPTEXTURE texture, const RECT* srcRect);
// Draws the premultiplied colour at (x, y) through the coverage of a mask texture holding white
// GDI text on black: coverage = the mask pixel's brightness.
PENTRIX_API BOOL PENTRIX_CALL TextureTextOut(HPCANVAS canvas, int x, int y, HPTEXTURE mask,
                                             const RECT* srcRect, DWORD color);

// ---- colours ----
// The colour 0xAARRGGBB (not premultiplied; alpha kept) shifted in HSL: hue by hue/2 of a full turn
// (1.0 = 180 degrees), saturation and lightness by the given amounts (1.0 = the full range), each
// clamped. (0, 0, 0) returns the colour unchanged.
PENTRIX_API DWORD PENTRIX_CALL xARGBColorize(DWORD argb, double hue, double saturation, double lightness);
