// A texture: a 32-bpp top-down DIB section and its filter word.
#pragma once

#include <windows.h>

#include "PxSurface.h"

namespace px {

class PxTexture {
public:
    static PxTexture* Create(int width, int height);
    ~PxTexture();
    PxTexture(const PxTexture&) = delete;
    PxTexture& operator=(const PxTexture&) = delete;

    HBITMAP Bitmap() const { return bmp_; }
    int Width() const { return w_; }
    int Height() const { return h_; }
    DWORD* Bits() const { return bits_; }
    DWORD Filter() const { return filter_; }
    void SetFilter(DWORD f) { filter_ = f; }
    // The pixels, after any pending GDI drawing into the bitmap has landed.
    PxSurface Surface() const;

    void Lock() { locks_++; }
    bool Unlock();

private:
    PxTexture() = default;
    HBITMAP bmp_ = nullptr;
    DWORD* bits_ = nullptr;
    int w_ = 0, h_ = 0;
    DWORD filter_ = 0;
    int locks_ = 0;
};

}  // namespace px
