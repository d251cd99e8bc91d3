// CxImage and GDI: drawing into device contexts, bitmaps in and out.
#include <string.h>

#include <vector>

#include "mirrane/image/CxImage.h"
#include "pentrix/PentrixColorMath.h"

namespace {

// A top-down 32-bpp DIB section holding premultiplied pixels.
class PremultipliedDib {
public:
    // A bitmap cannot be deleted while it is selected into a DC, so the old object goes back
    // first. Members still NULL after a failed Create are skipped.
    ~PremultipliedDib() {
        if (dc_) {
            SelectObject(dc_, old_);
            DeleteDC(dc_);
        }
        if (bmp_) DeleteObject(bmp_);
    }
    // Call it once per object, as a second call would overwrite handles that the destructor has to
    // free.
    bool Create(int w, int h) {
        BITMAPINFO bi = {};
        bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bi.bmiHeader.biWidth = w;
        // A negative height makes the section top-down, so Bits() starts with the top row. At 32
        // bits a row has no padding, which lets Draw step by the width alone.
        bi.bmiHeader.biHeight = -h;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        void* p = NULL;
        bmp_ = CreateDIBSection(NULL, &bi, DIB_RGB_COLORS, &p, NULL, 0);
        if (!bmp_ || !p) return false;
        bits_ = (DWORD*)p;
        dc_ = CreateCompatibleDC(NULL);
        if (!dc_) return false;
        old_ = SelectObject(dc_, bmp_);
        return true;
    }
    HDC Dc() const { return dc_; }
    DWORD* Bits() const { return bits_; }

private:
    HBITMAP bmp_ = NULL;
    HDC dc_ = NULL;
    HGDIOBJ old_ = NULL;
    DWORD* bits_ = NULL;
};

}  // namespace

// Returns 1 when something was drawn, else 0. The drawn rectangle is emptied first, so it stays
// empty on each failure.
long CxImage::Draw(HDC hdc, const RECT& rect, RECT* clip, RECT* drawn, bool smooth) {
    if (drawn) SetRectEmpty(drawn);
    if (!m_bits || !hdc) return 0;
    long w = rect.right - rect.left, h = rect.bottom - rect.top;
    if (w <= 0 || h <= 0) return 0;
    RECT area = rect;
    // A clip rectangle that misses the target ends the call before any pixel work. Otherwise area
    // keeps the overlap, reported through drawn.
    if (clip && !IntersectRect(&area, &rect, clip)) return 0;

    // Smooth scaling is done here; GDI then copies one to one.
    const CxImage* src = this;
    CxImage scaled;
    if (smooth && ((DWORD)w != m_width || (DWORD)h != m_height)) {
        // The result goes to a local image, so drawing does not change the size of this one.
        if (!Resample(w, h, CXIMAGE_RESAMPLE_BILINEAR, &scaled)) return 0;
        src = &scaled;
    }
    int sw = (int)src->m_width, sh = (int)src->m_height;
    PremultipliedDib dib;
    if (!dib.Create(sw, sh)) return 0;
    std::vector<RGBQUAD> row((size_t)sw);
    for (int y = 0; y < sh; y++) {
        src->GetRowBGRA((DWORD)(sh - 1 - y), row.data());
        DWORD* d = dib.Bits() + (size_t)y * sw;
        for (int x = 0; x < sw; x++) {
            const RGBQUAD& c = row[x];
            unsigned a = c.rgbReserved;
            // AlphaBlend with AC_SRC_ALPHA expects colours already multiplied by their alpha: red
            // 255 at alpha 128 is stored as 128.
            d[x] = (a << 24) | (pxcolor::Div255(c.rgbRed * a) << 16) | (pxcolor::Div255(c.rgbGreen * a) << 8) |
                   pxcolor::Div255(c.rgbBlue * a);
        }
    }
    GdiFlush();
    int saved = 0;
    if (clip) {
        // IntersectClipRect narrows the caller's own clip region, so the DC state is saved before
        // it and restored even if AlphaBlend fails.
        saved = SaveDC(hdc);
        IntersectClipRect(hdc, clip->left, clip->top, clip->right, clip->bottom);
    }
    BLENDFUNCTION bf = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    BOOL ok = AlphaBlend(hdc, rect.left, rect.top, w, h, dib.Dc(), 0, 0, sw, sh, bf);
    if (clip) RestoreDC(hdc, saved);
    if (!ok) return 0;
    if (drawn) *drawn = area;
    return 1;
}

long CxImage::Draw(HDC hdc, long x, long y, long cx, long cy, RECT* clip, bool smooth) {
    // A negative size means the image's own size, while zero gives an empty rectangle that draws
    // nothing.
    if (cx < 0) cx = (long)m_width;
    if (cy < 0) cy = (long)m_height;
    RECT r = {x, y, x + cx, y + cy};
    return Draw(hdc, r, clip, NULL, smooth);
}

// The caller owns the returned bitmap and frees it with DeleteObject. hdc decides the bitmap's
// colour format, with the screen DC standing in when it is NULL.
HBITMAP CxImage::MakeBitmap(HDC hdc) {
    if (!m_bits) return NULL;
    HDC dc = hdc ? hdc : GetDC(NULL);
    if (!dc) return NULL;
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = (LONG)m_width;
    bi.bmiHeader.biHeight = (LONG)m_height;  // bottom-up, as stored
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    std::vector<RGBQUAD> px((size_t)m_width * m_height);
    for (DWORD y = 0; y < m_height; y++) {
        GetRowBGRA(y, &px[(size_t)y * m_width]);
        // Alpha is dropped, not blended: a translucent pixel keeps its full colour.
        for (DWORD x = 0; x < m_width; x++) px[(size_t)y * m_width + x].rgbReserved = 0;
    }
    HBITMAP bmp = CreateDIBitmap(dc, &bi.bmiHeader, CBM_INIT, px.data(), &bi, DIB_RGB_COLORS);
    if (!hdc) ReleaseDC(NULL, dc);
    return bmp;
}

bool CxImage::CreateFromHBITMAP(HBITMAP hbmp, HPALETTE hpal) {
    BITMAP bm;
    if (!hbmp || !GetObjectW(hbmp, sizeof bm, &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0) {
        SetLastError("not a bitmap");
        return false;
    }
    if (!Create((DWORD)bm.bmWidth, (DWORD)bm.bmHeight, 24, CXIMAGE_FORMAT_BMP)) return false;
    HDC dc = GetDC(NULL);
    HPALETTE oldPal = NULL;
    if (hpal) {
        oldPal = SelectPalette(dc, hpal, FALSE);
        RealizePalette(dc);
    }
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = bm.bmWidth;
    // A positive height asks for bottom-up rows, the order of m_bits, so GetDIBits can write
    // straight into the image.
    bi.bmiHeader.biHeight = bm.bmHeight;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;
    int lines = GetDIBits(dc, hbmp, 0, (UINT)bm.bmHeight, m_bits, &bi, DIB_RGB_COLORS);
    // The old palette is selected back before the DC is released.
    if (hpal) SelectPalette(dc, oldPal, FALSE);
    ReleaseDC(NULL, dc);
    // A partial read counts as failure, and the half-filled image is destroyed.
    if (lines != bm.bmHeight) {
        Destroy();
        SetLastError("cannot read the bitmap");
        return false;
    }
    return true;
}
