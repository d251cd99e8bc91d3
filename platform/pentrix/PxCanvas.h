// A canvas: a device context plus the filter word and window that Pentrix keeps for it.
// Offscreen canvases own a 32-bpp DIB section and a memory DC; canvases over a caller's DC draw
// into whatever that DC holds. Origins and clipping are always read from the DC, so they are the
// ones GDI uses too.
#pragma once

#include <windows.h>

#include <vector>

#include "PxSurface.h"
#include "PxTempDib.h"

namespace px {

// The pixels a draw call may write, in device coordinates, and the parts of them it may touch.
class PxTarget {
public:
    PxSurface surface;
    std::vector<RECT> clips;  // device rectangles, each inside surface.bounds

private:
    friend class PxCanvas;
    PxTempDib temp_;  // used when the DC has no DIB section we can reach
    bool usesTemp_ = false;
};

// Pixels read from a canvas, in device coordinates.
class PxSource {
public:
    PxSurface surface;

private:
    friend class PxCanvas;
    PxTempDib temp_;
    std::vector<DWORD> copy_;
};

class PxCanvas {
public:
    static PxCanvas* CreateOffscreen(int width, int height);
    static PxCanvas* CreateOnDc(HDC hdc);
    ~PxCanvas();
    PxCanvas(const PxCanvas&) = delete;
    PxCanvas& operator=(const PxCanvas&) = delete;

    HDC Dc() const { return dc_; }
    DWORD Filter() const { return filter_; }
    void SetFilter(DWORD f) { filter_ = f; }
    HWND Window() const { return hwnd_; }
    void SetWindow(HWND h) { hwnd_ = h; }
    bool Offscreen() const { return ownDc_; }
    SIZE Size() const;

    // device = logical + Offset().
    POINT Offset() const;
    RECT ToDevice(const RECT& logical) const;

    // The 32-bpp pixels of the DC, when there are any (offscreen canvases always).
    bool Direct(PxSurface* s) const;
    // Device rectangle where pixels exist: the bitmap, or the DC's clip box.
    bool Extent(RECT* r) const;

    // Prepares writing to the device rectangle dev; false when nothing of it can be drawn. offset is
    // Offset(), which the caller has just read.
    bool BeginTarget(const RECT& dev, PxTarget* t, const POINT& offset);
    void EndTarget(PxTarget* t);
    // Reads the device rectangle dev (clipped to the pixels that exist). With copy set the pixels are
    // copied even when they could be read in place (the source and target are the same pixels).
    bool ReadSource(const RECT& dev, PxSource* s, bool copy);

    // The DC's clip rectangles in device coordinates; false when no clip region is selected.
    bool ClipRects(std::vector<RECT>* out) const;

private:
    PxCanvas() = default;
    bool DibOfDc(PxSurface* s, SIZE* size) const;
    // Extent() of a DC whose pixels Direct() cannot reach.
    bool ExtentWithoutPixels(RECT* r) const;
    // The DC's clip region (device coordinates) in a region the canvas keeps; null when none is selected.
    HRGN ClipRegion() const;
    static void RegionRects(HRGN rgn, std::vector<RECT>* out);

    HDC dc_ = nullptr;
    bool ownDc_ = false;
    HBITMAP bmp_ = nullptr;
    HGDIOBJ oldBmp_ = nullptr;
    DWORD* bits_ = nullptr;
    int w_ = 0, h_ = 0;
    DWORD filter_ = 0;
    HWND hwnd_ = nullptr;
    // Row order of the DIB section last found in a foreign DC.
    mutable HGDIOBJ probedBmp_ = nullptr;
    mutable BYTE* probedBits_ = nullptr;
    mutable bool probedTopDown_ = false;
    mutable HRGN clipRgn_ = nullptr;  // made on the first clip read
};

}  // namespace px
