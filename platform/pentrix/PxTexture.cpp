/*
 * Wraps a bitmap from CreateDib32 as a texture, gives its pixels out as a surface starting at (0,
 * 0), and counts locks.
 */
#include "PxTexture.h"

#include "PxTempDib.h"

namespace px {

PxTexture* PxTexture::Create(int width, int height) {
    DWORD* bits = nullptr;
    HBITMAP bmp = CreateDib32(width, height, &bits);
    if (!bmp) return nullptr;
    PxTexture* t = new PxTexture;
    t->bmp_ = bmp;
    t->bits_ = bits;
    t->w_ = width;
    t->h_ = height;
    return t;
}

PxTexture::~PxTexture() {
    if (bmp_) DeleteObject(bmp_);
}

PxSurface PxTexture::Surface() const {
    GdiFlush();
    PxSurface s;
    s.origin = (BYTE*)bits_;
    s.pitch = w_ * 4;
    s.bounds = RECT{0, 0, w_, h_};
    return s;
}

bool PxTexture::Unlock() {
    // An Unlock without a matching Lock is refused, so the count never goes below zero.
    if (locks_ <= 0) return false;
    locks_--;
    return true;
}

}  // namespace px
