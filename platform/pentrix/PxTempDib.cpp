/*
 * Allocates 32-bit DIB sections within a size limit and pairs one with a memory DC, so the same
 * pixels can be drawn by GDI and reached through a pointer. Create begins with Destroy, so an
 * object can be reused, and a failed Create leaves it empty.
 */
#include "PxTempDib.h"

#include "pentrix/PentrixLimits.h"

namespace px {

namespace {
const int kMaxSide = PENTRIX_MAX_SIDE;
const long long kMaxPixels = 64LL * 1024 * 1024;
}  // namespace

bool SizeAcceptable(int width, int height) {
    // The product is widened to long long first, so it cannot overflow int.
    return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide &&
           (long long)width * height <= kMaxPixels;
}

HBITMAP CreateDib32(int width, int height, DWORD** bits) {
    *bits = nullptr;
    if (!SizeAcceptable(width, height)) return nullptr;
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = width;
    // A negative height puts row 0 first in memory, which is why SurfaceAt can use a positive
    // pitch.
    bi.bmiHeader.biHeight = -height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* p = nullptr;
    HBITMAP bmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
    if (!bmp || !p) {
        if (bmp) DeleteObject(bmp);
        return nullptr;
    }
    *bits = (DWORD*)p;
    return bmp;
}

PxTempDib::~PxTempDib() { Destroy(); }

bool PxTempDib::Create(int width, int height) {
    Destroy();
    bmp_ = CreateDib32(width, height, &bits_);
    if (!bmp_) return false;
    dc_ = CreateCompatibleDC(nullptr);
    if (!dc_) {
        Destroy();
        return false;
    }
    old_ = SelectObject(dc_, bmp_);
    w_ = width;
    h_ = height;
    return true;
}

void PxTempDib::Destroy() {
    // GDI does not delete a bitmap that is still selected into a DC, so the old one goes back
    // first.
    if (dc_) {
        if (old_) SelectObject(dc_, old_);
        DeleteDC(dc_);
    }
    if (bmp_) DeleteObject(bmp_);
    dc_ = nullptr;
    bmp_ = nullptr;
    old_ = nullptr;
    bits_ = nullptr;
    w_ = h_ = 0;
}

PxSurface PxTempDib::SurfaceAt(int x, int y) const {
    PxSurface s;
    if (!bits_) return s;
    s.origin = (BYTE*)bits_;
    s.pitch = w_ * 4;
    s.bounds = RECT{x, y, x + w_, y + h_};
    return s;
}

}  // namespace px
