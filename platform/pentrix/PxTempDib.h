// A scratch 32-bpp top-down DIB section with its own memory DC.
#pragma once

#include <windows.h>

#include "PxSurface.h"

namespace px {

class PxTempDib {
public:
    PxTempDib() = default;
    ~PxTempDib();
    PxTempDib(const PxTempDib&) = delete;
    PxTempDib& operator=(const PxTempDib&) = delete;

    // Pixels are zero after creation.
    bool Create(int width, int height);
    void Destroy();

    HDC Dc() const { return dc_; }
    HBITMAP Bitmap() const { return bmp_; }
    DWORD* Bits() const { return bits_; }
    int Width() const { return w_; }
    int Height() const { return h_; }
    // The pixels seen as the device rectangle whose top-left corner is (x, y).
    PxSurface SurfaceAt(int x, int y) const;

private:
    HDC dc_ = nullptr;
    HBITMAP bmp_ = nullptr;
    HGDIOBJ old_ = nullptr;
    DWORD* bits_ = nullptr;
    int w_ = 0, h_ = 0;
};

// A 32-bpp top-down DIB section (no DC); bits receives its pixels.
HBITMAP CreateDib32(int width, int height, DWORD** bits);

// Sizes Pentrix accepts for canvases and textures.
bool SizeAcceptable(int width, int height);

}  // namespace px
