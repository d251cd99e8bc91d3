// The exported functions of Pentrix.dll: handle checks and argument normalisation around the
// canvas, texture and drawing classes.
#include "pentrix/Pentrix.h"

#include "PxCanvas.h"
#include "PxDraw.h"
#include "PxGdiShape.h"
#include "PxHandleTable.h"
#include "PxRegion.h"
#include "PxTexture.h"
#include "pentrix/PentrixColorMath.h"

using namespace px;

namespace {

// The table is a local static, so it is built on the first call and not at load time. Canvases and
// textures have separate tables, constructed with different numbers.
PxHandleTable<PxCanvas>& Canvases() {
    static PxHandleTable<PxCanvas> table(1);
    return table;
}

PxHandleTable<PxTexture>& Textures() {
    static PxHandleTable<PxTexture> table(2);
    return table;
}

// A zero handle gives null without a table lookup, so the exported functions need just one null
// test for their canvas.
PxCanvas* CanvasOf(HPCANVAS h) { return h ? Canvases().Get(h) : nullptr; }
PxTexture* TextureOf(HPTEXTURE h) { return h ? Textures().Get(h) : nullptr; }

// Brings a caller's alpha into 0 to 255: -5 becomes 0 and 300 becomes 255.
unsigned ClampAlpha(int a) { return a < 0 ? 0u : a > 255 ? 255u : (unsigned)a; }

// The whole canvas in logical coordinates.
bool WholeCanvas(PxCanvas* c, RECT* logical) {
    RECT ext;
    if (!c->Extent(&ext)) return false;
    // Extent is in device pixels, so the offset is taken off to get logical ones. An extent of
    // 0,0,100,50 with offset 10,5 becomes -10,-5,90,45.
    POINT o = c->Offset();
    *logical = OffsetRectBy(ext, -o.x, -o.y);
    return true;
}

RECT WholeTexture(PxTexture* t) { return RECT{0, 0, t->Width(), t->Height()}; }

// Takes ownership of c. When the table gives no handle, nobody could reach the canvas again, so it
// is deleted here.
HPCANVAS AddCanvas(PxCanvas* c) {
    if (!c) return 0;
    HPCANVAS h = Canvases().Add(c);
    if (!h) delete c;
    return h;
}

// Runs draw(target, deviceRect) on the canvas pixels under the logical rectangle.
template <class F>
BOOL OnTarget(PxCanvas* c, const RECT& logical, F draw) {
    // The offset is read once for both the mapping and BeginTarget. EndTarget reads it from the DC
    // again, so draw must not move the DC's origins in between.
    const POINT offset = c->Offset();
    RECT dev = OffsetRectBy(logical, offset.x, offset.y);
    // An empty rectangle is a success with nothing to do, and the exported drawing functions pass
    // that TRUE on to their callers.
    if (IsEmptyRect(dev)) return TRUE;
    PxTarget t;
    if (!c->BeginTarget(dev, &t, offset)) return TRUE;  // nothing visible to draw
    draw(t, dev);
    // Needed after each successful BeginTarget: when the canvas has no directly reachable pixels,
    // this is the step that copies the drawn ones back to the DC.
    c->EndTarget(&t);
    return TRUE;
}

}  // namespace

// ---- canvases ----

PENTRIX_API HPCANVAS PENTRIX_CALL CreateCanvas(int width, int height, HPCANVAS templ) {
    PxCanvas* c = PxCanvas::CreateOffscreen(width, height);
    if (!c) return 0;
    // The template lends its filter and nothing else. A zero or unknown template handle is
    // ignored, and the canvas is still created.
    if (PxCanvas* t = CanvasOf(templ)) c->SetFilter(t->Filter());
    return AddCanvas(c);
}

// The canvas borrows the DC: deleting the canvas leaves the DC alive, so the caller must keep it
// valid for as long as the canvas is used.
PENTRIX_API HPCANVAS PENTRIX_CALL CreateCanvasFromDC(HDC hdc) { return AddCanvas(PxCanvas::CreateOnDc(hdc)); }

PENTRIX_API BOOL PENTRIX_CALL DeleteCanvas(HPCANVAS canvas) {
    // The handle leaves the table before the object is deleted, so a second DeleteCanvas with the
    // same handle is meant to find nothing and return FALSE.
    PxCanvas* c = canvas ? Canvases().Remove(canvas) : nullptr;
    if (!c) return FALSE;
    delete c;
    return TRUE;
}

PENTRIX_API HDC PENTRIX_CALL GetCanvasHandle(HPCANVAS canvas) {
    PxCanvas* c = CanvasOf(canvas);
    return c ? c->Dc() : nullptr;
}

PENTRIX_API BOOL PENTRIX_CALL GetCanvasSize(HPCANVAS canvas, SIZE* size) {
    PxCanvas* c = CanvasOf(canvas);
    if (!c || !size) return FALSE;
    *size = c->Size();
    return TRUE;
}

PENTRIX_API BOOL PENTRIX_CALL SetCanvasWindow(HPCANVAS canvas, HWND hwnd) {
    PxCanvas* c = CanvasOf(canvas);
    if (!c) return FALSE;
    c->SetWindow(hwnd);
    return TRUE;
}

PENTRIX_API HWND PENTRIX_CALL GetCanvasWindow(HPCANVAS canvas) {
    PxCanvas* c = CanvasOf(canvas);
    return c ? c->Window() : nullptr;
}

PENTRIX_API BOOL PENTRIX_CALL SetViewportOrg(HPCANVAS canvas, int x, int y, POINT* old) {
    PxCanvas* c = CanvasOf(canvas);
    // The origin is kept in the DC itself, and PxCanvas::Offset reads it from there, so this
    // shifts later Pentrix drawing as well as plain GDI drawing. old may be null.
    return c && SetViewportOrgEx(c->Dc(), x, y, old);
}

PENTRIX_API BOOL PENTRIX_CALL GetViewportOrg(HPCANVAS canvas, POINT* pt) {
    PxCanvas* c = CanvasOf(canvas);
    return c && pt && GetViewportOrgEx(c->Dc(), pt);
}

PENTRIX_API BOOL PENTRIX_CALL SetWindowOrg(HPCANVAS canvas, int x, int y, POINT* old) {
    PxCanvas* c = CanvasOf(canvas);
    // Moving the window origin works against the viewport origin: Offset subtracts it, so a larger
    // x here moves later drawing to the left.
    return c && SetWindowOrgEx(c->Dc(), x, y, old);
}

PENTRIX_API BOOL PENTRIX_CALL GetWindowOrg(HPCANVAS canvas, POINT* pt) {
    PxCanvas* c = CanvasOf(canvas);
    return c && pt && GetWindowOrgEx(c->Dc(), pt);
}

PENTRIX_API DWORD PENTRIX_CALL GetCanvasFilter(HPCANVAS canvas) {
    PxCanvas* c = CanvasOf(canvas);
    return c ? c->Filter() : 0;
}

PENTRIX_API BOOL PENTRIX_CALL SetCanvasFilter(HPCANVAS canvas, DWORD filter) {
    PxCanvas* c = CanvasOf(canvas);
    if (!c) return FALSE;
    c->SetFilter(filter);
    return TRUE;
}

PENTRIX_API BOOL PENTRIX_CALL LockCanvasBits(HPCANVAS canvas, PXLOCKBITS* lock, DWORD flags) {
    PxCanvas* c = CanvasOf(canvas);
    PxSurface s;
    // Works just for a canvas whose 32-bit pixels are directly reachable; a window's DC, for
    // example, has none and gives FALSE.
    if (!c || !lock || !c->Direct(&s)) return FALSE;
    // GDI may still hold batched drawing calls; they must reach the bitmap before the caller reads
    // or writes its memory.
    GdiFlush();
    lock->flags = flags;
    // The bounds from Direct start at 0,0, so right and bottom are the width and height.
    lock->width = s.bounds.right;
    lock->height = s.bounds.bottom;
    // The pitch is negative for a bottom-up bitmap, with bits at the top row. Callers must step
    // rows by pitch: a bottom-up canvas 100 pixels wide gives -400.
    lock->pitch = s.pitch;
    lock->bpp = 32;
    lock->bits = s.origin;
    return TRUE;
}

// Locking a canvas holds no state, so there is nothing to release and this just checks the handle.
PENTRIX_API BOOL PENTRIX_CALL UnlockCanvasBits(HPCANVAS canvas, DWORD) { return CanvasOf(canvas) != nullptr; }

// ---- compositing ----

PENTRIX_API BOOL PENTRIX_CALL BlendCanvas(HPCANVAS dst, const RECT* dstRect, HPCANVAS src, const RECT* srcRect,
                                          int alpha) {
    PxCanvas* d = CanvasOf(dst);
    PxCanvas* s = CanvasOf(src);
    if (!d || !s) return FALSE;
    unsigned ca = ClampAlpha(alpha);
    RECT dl, sl;
    // A null rectangle stands for the whole canvas, in that canvas's own logical coordinates.
    // Source and destination are resolved separately because their origins can differ.
    if (dstRect)
        dl = *dstRect;
    else if (!WholeCanvas(d, &dl))
        return TRUE;
    if (srcRect)
        sl = *srcRect;
    else if (!WholeCanvas(s, &sl))
        return TRUE;
    if (ca == 0 || IsEmptyRect(dl) || IsEmptyRect(sl)) return TRUE;
    // The source is mapped with its own offset here, while OnTarget maps the destination with the
    // offset of d.
    RECT sdev = s->ToDevice(sl);
    PxSource source;
    // When a canvas is blended onto itself the source is copied first; otherwise pixels already
    // written could be read again as source where the two rectangles overlap.
    if (!s->ReadSource(sdev, &source, d == s)) return TRUE;
    // The source's filter decides how its pixels are read; the destination's filter plays no part.
    DWORD filter = s->Filter() & (PX_FILTER_ALPHA | PX_FILTER_KEY | PX_FILTER_COLOR);
    return OnTarget(d, dl, [&](PxTarget& t, const RECT& dev) {
        DrawScaled(t, dev, source.surface, sdev, filter, ca, false);
    });
}

PENTRIX_API BOOL PENTRIX_CALL GdiTransCanvas(HDC hdc, const RECT* dstRect, HPCANVAS canvas, const RECT* srcRect,
                                             int alpha) {
    PxCanvas* c = CanvasOf(canvas);
    if (!c || !hdc) return FALSE;
    RECT s;
    if (srcRect)
        s = *srcRect;
    else if (!WholeCanvas(c, &s))
        return TRUE;
    // Without a destination the source rectangle is used for both, so the image lands at the same
    // coordinates and at its own size.
    RECT d = dstRect ? *dstRect : s;
    unsigned ca = ClampAlpha(alpha);
    if (ca == 0 || IsEmptyRect(s) || IsEmptyRect(d)) return TRUE;
    int sw = s.right - s.left, sh = s.bottom - s.top, dw = d.right - d.left, dh = d.bottom - d.top;
    DWORD filter = c->Filter();
    GdiFlush();
    // At full opacity and without per-pixel alpha a plain blit is enough: TransparentBlt for a
    // colour key, BitBlt for equal sizes and StretchBlt for the rest. Other cases need AlphaBlend.
    if (ca == 255 && !(filter & PX_FILTER_ALPHA)) {
        if (filter & PX_FILTER_KEY) {
            DWORD k = filter & PX_FILTER_COLOR;
            // The key holds red in its high byte, but a COLORREF holds it in the low one, so the
            // channels are taken apart and rebuilt: 0xFF8000 becomes RGB(255, 128, 0).
            return TransparentBlt(hdc, d.left, d.top, dw, dh, c->Dc(), s.left, s.top, sw, sh,
                                  RGB((k >> 16) & 255, (k >> 8) & 255, k & 255));
        }
        if (sw == dw && sh == dh) return BitBlt(hdc, d.left, d.top, dw, dh, c->Dc(), s.left, s.top, SRCCOPY);
        // COLORONCOLOR drops surplus rows and columns instead of combining them. The DC belongs to
        // the caller, so its old mode is put back after the blit.
        int old = SetStretchBltMode(hdc, COLORONCOLOR);
        BOOL ok = StretchBlt(hdc, d.left, d.top, dw, dh, c->Dc(), s.left, s.top, sw, sh, SRCCOPY);
        SetStretchBltMode(hdc, old);
        return ok;
    }
    // The constant alpha applies on top of any per-pixel alpha. With AC_SRC_ALPHA, GDI expects
    // colour channels already multiplied by their alpha.
    BLENDFUNCTION bf = {AC_SRC_OVER, 0, (BYTE)ca, (BYTE)((filter & PX_FILTER_ALPHA) ? AC_SRC_ALPHA : 0)};
    return AlphaBlend(hdc, d.left, d.top, dw, dh, c->Dc(), s.left, s.top, sw, sh, bf);
}

// ---- fills and outlines ----

PENTRIX_API BOOL PENTRIX_CALL FillSolidRect(HPCANVAS canvas, DWORD color, const RECT* rect) {
    PxCanvas* c = CanvasOf(canvas);
    if (!c || !rect) return FALSE;
    return OnTarget(c, *rect, [&](PxTarget& t, const RECT& dev) { FillSolid(t, dev, color); });
}

PENTRIX_API BOOL PENTRIX_CALL FillGradualRect(HPCANVAS canvas, DWORD colorFrom, DWORD colorTo, const RECT* rect,
                                              int direction) {
    PxCanvas* c = CanvasOf(canvas);
    if (!c || !rect) return FALSE;
    // Checked before any target is opened, so an unknown direction gives FALSE even when the
    // rectangle is empty or out of view.
    if (direction != PX_GRADIENT_VERTICAL && direction != PX_GRADIENT_HORIZONTAL) return FALSE;
    return OnTarget(c, *rect,
                    [&](PxTarget& t, const RECT& dev) { FillGradient(t, dev, colorFrom, colorTo, direction); });
}

PENTRIX_API BOOL PENTRIX_CALL GeoRectangle(HPCANVAS canvas, const RECT* rect, HPEN pen, HBRUSH brush) {
    PxCanvas* c = CanvasOf(canvas);
    if (!c || !rect) return FALSE;
    return DrawGdiShape(c, *rect, nullptr, pen, brush);
}

PENTRIX_API BOOL PENTRIX_CALL GeoRoundRect(HPCANVAS canvas, const RECT* rect, const SIZE* corner, HPEN pen,
                                           HBRUSH brush) {
    PxCanvas* c = CanvasOf(canvas);
    if (!c || !rect) return FALSE;
    // A missing corner becomes 0 by 0 but is still passed as a pointer, unlike the null that
    // GeoRectangle passes.
    SIZE k = corner ? *corner : SIZE{0, 0};
    return DrawGdiShape(c, *rect, &k, pen, brush);
}

// ---- textures ----

PENTRIX_API HPTEXTURE PENTRIX_CALL CreateTexture(int width, int height) {
    PxTexture* t = PxTexture::Create(width, height);
    if (!t) return 0;
    HPTEXTURE h = Textures().Add(t);
    // The table owns the texture once it has given a handle; without one the texture is freed
    // here.
    if (!h) delete t;
    return h;
}

PENTRIX_API BOOL PENTRIX_CALL DeleteTexture(HPTEXTURE texture) {
    PxTexture* t = texture ? Textures().Remove(texture) : nullptr;
    if (!t) return FALSE;
    delete t;
    return TRUE;
}

PENTRIX_API HBITMAP PENTRIX_CALL GetTextureHandle(HPTEXTURE texture) {
    PxTexture* t = TextureOf(texture);
    return t ? t->Bitmap() : nullptr;
}

PENTRIX_API BOOL PENTRIX_CALL GetTextureSize(HPTEXTURE texture, SIZE* size) {
    PxTexture* t = TextureOf(texture);
    if (!t || !size) return FALSE;
    *size = SIZE{t->Width(), t->Height()};
    return TRUE;
}

PENTRIX_API BOOL PENTRIX_CALL LockTextureBits(HPTEXTURE texture, PXLOCKBITS* lock, DWORD flags) {
    PxTexture* t = TextureOf(texture);
    if (!t || !lock) return FALSE;
    GdiFlush();
    // Each successful call is to be paired with UnlockTextureBits, which returns what the
    // texture's Unlock reports.
    t->Lock();
    lock->flags = flags;
    lock->width = t->Width();
    lock->height = t->Height();
    // Rows of 32-bit pixels need no padding, so the pitch is simply four bytes a pixel: 400 for a
    // width of 100. Unlike a canvas's, it is never negative for a real width.
    lock->pitch = t->Width() * 4;
    lock->bpp = 32;
    lock->bits = (BYTE*)t->Bits();
    return TRUE;
}

PENTRIX_API BOOL PENTRIX_CALL UnlockTextureBits(HPTEXTURE texture, DWORD) {
    PxTexture* t = TextureOf(texture);
    return t && t->Unlock();
}

PENTRIX_API DWORD PENTRIX_CALL GetTextureFilter(HPTEXTURE texture) {
    PxTexture* t = TextureOf(texture);
    return t ? t->Filter() : 0;
}

PENTRIX_API BOOL PENTRIX_CALL SetTextureFilter(HPTEXTURE texture, DWORD filter) {
    PxTexture* t = TextureOf(texture);
    if (!t) return FALSE;
    t->SetFilter(filter);
    return TRUE;
}

PENTRIX_API BOOL PENTRIX_CALL ColorizeTexture(HPTEXTURE texture, double hue, double saturation, double lightness) {
    PxTexture* t = TextureOf(texture);
    if (!t) return FALSE;
    // Leaves before touching the pixels or the key, so a neutral setting cannot bring in rounding
    // changes.
    if (pxcolor::IsIdentity(hue, saturation, lightness)) return TRUE;
    t->Surface();  // flushes GDI
    DWORD filter = t->Filter();
    bool alpha = (filter & PX_FILTER_ALPHA) != 0;
    bool keyed = (filter & PX_FILTER_KEY) != 0;
    DWORD key = filter & PX_FILTER_COLOR;
    // The key moves with its pixels, so keyed-out pixels stay keyed out.
    DWORD newKey = pxcolor::ColorizeArgb(0xFF000000u | key, hue, saturation, lightness) & PX_FILTER_COLOR;
    DWORD lastIn = 0, lastOut = 0;
    // Runs of equal pixels are converted once and then reused. The flag is needed because 0, the
    // starting value of lastIn, is itself a possible pixel.
    bool haveLast = false;
    DWORD* p = t->Bits();
    size_t n = (size_t)t->Width() * t->Height();
    for (size_t i = 0; i < n; i++) {
        DWORD v = p[i];
        // The key is compared without the top byte, and a matching pixel keeps its own top byte
        // while its colour becomes the new key.
        if (keyed && (v & PX_FILTER_COLOR) == key) {
            p[i] = (v & 0xFF000000u) | newKey;
            continue;
        }
        if (haveLast && v == lastIn) {
            p[i] = lastOut;
            continue;
        }
        // With the alpha filter set, the colour channels are taken as already multiplied by alpha,
        // so they need the premultiplied conversion.
        DWORD out = alpha ? pxcolor::ColorizePremultiplied(v, hue, saturation, lightness)
                          : pxcolor::ColorizeArgb(v, hue, saturation, lightness);
        lastIn = v;
        lastOut = out;
        haveLast = true;
        p[i] = out;
    }
    // The stored key changes after the loop, which compares against the old one. Without this the
    // recoloured key pixels would no longer match and would show up.
    if (keyed) t->SetFilter((filter & ~PX_FILTER_COLOR) | newKey);
    return TRUE;
}

PENTRIX_API BOOL PENTRIX_CALL GrayTexture(HPTEXTURE texture) {
    PxTexture* t = TextureOf(texture);
    if (!t) return FALSE;
    t->Surface();  // flushes GDI
    DWORD filter = t->Filter();
    bool keyed = (filter & PX_FILTER_KEY) != 0;
    DWORD key = filter & PX_FILTER_COLOR;
    DWORD* p = t->Bits();
    size_t n = (size_t)t->Width() * t->Height();
    for (size_t i = 0; i < n; i++) {
        DWORD v = p[i];
        // Key pixels are left alone, so the filter's key stays valid and needs no update as in
        // ColorizeTexture.
        if (keyed && (v & PX_FILTER_COLOR) == key) continue;
        DWORD g = pxcolor::Luma((v >> 16) & 255, (v >> 8) & 255, v & 255);
        // The top byte survives and the luma goes into all three channels: alpha 0x80 with luma
        // 0x40 gives 0x80404040.
        p[i] = (v & 0xFF000000u) | (g << 16) | (g << 8) | g;
    }
    return TRUE;
}

PENTRIX_API BOOL PENTRIX_CALL DrawTexture(HPCANVAS canvas, const RECT* dstRect, HPTEXTURE texture,
                                          const RECT* srcRect, DWORD flags) {
    PxCanvas* c = CanvasOf(canvas);
    PxTexture* tex = TextureOf(texture);
    if (!c || !tex || !dstRect) return FALSE;
    RECT src = srcRect ? *srcRect : WholeTexture(tex);
    // Surface and filter are read before the target is opened. The lambda may capture them by
    // reference because OnTarget runs it before returning.
    PxSurface surface = tex->Surface();
    DWORD filter = tex->Filter();
    bool smooth = (flags & PX_DRAW_SMOOTH) != 0;
    return OnTarget(c, *dstRect, [&](PxTarget& t, const RECT& dev) {
        DrawScaled(t, dev, surface, src, filter, 255, smooth);
    });
}

PENTRIX_API BOOL PENTRIX_CALL DrawTexture9Grid(HPCANVAS canvas, const RECT* dstRect, HPTEXTURE texture,
                                               const RECT* srcRect, const RECT* margins, DWORD flags) {
    PxCanvas* c = CanvasOf(canvas);
    PxTexture* tex = TextureOf(texture);
    if (!c || !tex || !dstRect) return FALSE;
    RECT src = srcRect ? *srcRect : WholeTexture(tex);
    // Missing margins count as zero on all four sides.
    RECT m = margins ? *margins : RECT{0, 0, 0, 0};
    PxSurface surface = tex->Surface();
    DWORD filter = tex->Filter();
    bool smooth = (flags & PX_DRAW_SMOOTH) != 0;
    return OnTarget(c, *dstRect, [&](PxTarget& t, const RECT& dev) {
        DrawNineGrid(t, dev, surface, src, m, filter, smooth);
    });
}

PENTRIX_API BOOL PENTRIX_CALL DrawTextureTile(HPCANVAS canvas, const RECT* dstRect, HPTEXTURE texture,
                                              const RECT* srcRect, DWORD) {
    PxCanvas* c = CanvasOf(canvas);
    PxTexture* tex = TextureOf(texture);
    if (!c || !tex || !dstRect) return FALSE;
    RECT src = srcRect ? *srcRect : WholeTexture(tex);
    // The source is cut to the texture before tiling, so 0 to 80 on a texture 64 wide becomes 0 to
    // 64. A source wholly outside draws nothing and still succeeds.
    if (!Intersect(&src, src, WholeTexture(tex))) return TRUE;
    PxSurface surface = tex->Surface();
    DWORD filter = tex->Filter();
    return OnTarget(c, *dstRect, [&](PxTarget& t, const RECT& dev) { DrawTiled(t, dev, surface, src, filter); });
}

PENTRIX_API BOOL PENTRIX_CALL DrawTextureCenter(HPCANVAS canvas, const RECT* dstRect, HPTEXTURE texture,
                                                const RECT* srcRect, DWORD) {
    PxCanvas* c = CanvasOf(canvas);
    PxTexture* tex = TextureOf(texture);
    if (!c || !tex || !dstRect) return FALSE;
    RECT src = srcRect ? *srcRect : WholeTexture(tex);
    if (!Intersect(&src, src, WholeTexture(tex))) return TRUE;
    PxSurface surface = tex->Surface();
    DWORD filter = tex->Filter();
    return OnTarget(c, *dstRect, [&](PxTarget& t, const RECT& dev) {
        int w = src.right - src.left, h = src.bottom - src.top;
        // The image keeps its size and is centred. In a target from 0 to 100, a width of 40 starts
        // at 30 and a width of 140 at -20, so dev is passed along with the placed rectangle.
        int x = dev.left + (dev.right - dev.left - w) / 2;
        int y = dev.top + (dev.bottom - dev.top - h) / 2;
        RECT placed = {x, y, x + w, y + h};
        DrawScaled(t, placed, surface, src, filter, 255, false, &dev);
    });
}

PENTRIX_API HRGN PENTRIX_CALL CreateTextureRgn(HPTEXTURE texture, const RECT* srcRect) {
    PxTexture* tex = TextureOf(texture);
    if (!tex) return nullptr;
    RECT src = srcRect ? *srcRect : WholeTexture(tex);
    return RegionOfPixels(tex->Surface(), src, tex->Filter());
}

PENTRIX_API BOOL PENTRIX_CALL TextureTextOut(HPCANVAS canvas, int x, int y, HPTEXTURE mask, const RECT* srcRect,
                                             DWORD color) {
    PxCanvas* c = CanvasOf(canvas);
    PxTexture* tex = TextureOf(mask);
    if (!c || !tex) return FALSE;
    RECT src = srcRect ? *srcRect : WholeTexture(tex);
    if (IsEmptyRect(src)) return TRUE;
    // The target takes its size from the source, so the mask is drawn unscaled: a 20 by 8 source
    // at 10,5 covers 10,5,30,13.
    RECT logical = {x, y, x + (src.right - src.left), y + (src.bottom - src.top)};
    PxSurface surface = tex->Surface();
    return OnTarget(c, logical, [&](PxTarget& t, const RECT& dev) { DrawMasked(t, dev, surface, src, color); });
}

// ---- colours ----

PENTRIX_API DWORD PENTRIX_CALL xARGBColorize(DWORD argb, double hue, double saturation, double lightness) {
    return pxcolor::ColorizeArgb(argb, hue, saturation, lightness);
}
