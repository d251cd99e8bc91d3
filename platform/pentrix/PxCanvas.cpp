/*
 * Gives drawing code a canvas's pixels as a surface in device coordinates, whatever kind of DC
 * lies behind it. Own bitmaps and suitable 32-bit DIB sections are reached directly, while other
 * DCs go through a temporary bitmap. BeginTarget opens an area for writing and EndTarget must
 * follow to copy a temporary back; ReadSource does the reading side. The row order found for a
 * foreign bitmap and the clip region object are kept in the canvas between calls.
 */
#include "PxCanvas.h"

#include <string.h>

namespace px {

namespace {

PxSurface SubSurface(const PxSurface& s, const RECT& r) {
    PxSurface o;
    // r must lie inside the bounds of s. The sum also holds for a negative pitch: with pitch 400,
    // a rectangle at left 10 and top 2 starts 840 bytes further on.
    o.origin = s.origin + (r.top - s.bounds.top) * s.pitch + (r.left - s.bounds.left) * 4;
    o.pitch = s.pitch;
    o.bounds = r;
    return o;
}

}  // namespace

bool PxCanvas::DibOfDc(PxSurface* s, SIZE* size) const {
    HGDIOBJ bmp = GetCurrentObject(dc_, OBJ_BITMAP);
    if (!bmp) return false;
    DIBSECTION ds;
    memset(&ds, 0, sizeof ds);
    // GetObjectW fills a whole DIBSECTION just for a DIB section; for a plain bitmap it returns a
    // smaller size, and there is no pixel memory to use.
    if (GetObjectW(bmp, sizeof ds, &ds) != (int)sizeof ds) return false;
    if (!ds.dsBm.bmBits || ds.dsBm.bmBitsPixel != 32 || ds.dsBm.bmWidth <= 0 || ds.dsBm.bmHeight <= 0)
        return false;
    if (ds.dsBmih.biCompression == BI_BITFIELDS) {
        if (ds.dsBitfields[0] != 0xFF0000 || ds.dsBitfields[1] != 0xFF00 || ds.dsBitfields[2] != 0xFF)
            return false;
    } else if (ds.dsBmih.biCompression != BI_RGB) {
        return false;
    }
    int pitch = ds.dsBm.bmWidthBytes;
    int h = ds.dsBm.bmHeight;
    BYTE* base = (BYTE*)ds.dsBm.bmBits;
    // The probe writes to the bitmap and blits, so its answer is kept until the bitmap handle or
    // the bits address changes.
    if (bmp != probedBmp_ || base != probedBits_) {
        // The section's header does not tell its row order (the height comes back positive either
        // way), so ask GDI which memory row device row 0 is.
        bool topDown = false;
        // With a single row both orders are the same memory, so no probe is needed.
        if (h > 1) {
            PxTempDib probe;
            if (!probe.Create(1, 1)) return false;
            GdiFlush();
            DWORD* first = (DWORD*)base;
            DWORD* last = (DWORD*)(base + (size_t)(h - 1) * pitch);
            // Two marker colours go into the first and last memory rows, and the one GDI returns
            // for device row 0 tells the order. Both pixels are restored before the blit's result
            // is tested, so a failed probe leaves no marks.
            DWORD savedFirst = *first, savedLast = *last;
            *first = 0x00123456;
            *last = 0x00654321;
            POINT o = Offset();
            // BitBlt takes logical coordinates, and minus the offset is the logical point that
            // lands on device pixel 0,0.
            BOOL ok = BitBlt(probe.Dc(), 0, 0, 1, 1, dc_, -o.x, -o.y, SRCCOPY);
            GdiFlush();
            topDown = (probe.Bits()[0] & 0xFFFFFF) == 0x123456;
            *first = savedFirst;
            *last = savedLast;
            if (!ok) return false;
        }
        probedBmp_ = bmp;
        probedBits_ = base;
        probedTopDown_ = topDown;
    }
    if (probedTopDown_) {
        s->origin = base;
        s->pitch = pitch;
    } else {
        // Bottom-up: device row 0 is the last row in memory. With 50 rows of 400 bytes the origin
        // is base + 19600, and the pitch of -400 walks back from there.
        s->origin = base + (size_t)(h - 1) * pitch;
        s->pitch = -pitch;
    }
    s->bounds = RECT{0, 0, ds.dsBm.bmWidth, h};
    if (size) *size = SIZE{ds.dsBm.bmWidth, h};
    return true;
}

PxCanvas* PxCanvas::CreateOffscreen(int width, int height) {
    DWORD* bits = nullptr;
    HBITMAP bmp = CreateDib32(width, height, &bits);
    if (!bmp) return nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc) {
        DeleteObject(bmp);
        return nullptr;
    }
    PxCanvas* c = new PxCanvas;
    c->dc_ = dc;
    c->ownDc_ = true;
    c->bmp_ = bmp;
    // The DC's first bitmap is kept so that the destructor can select it back.
    c->oldBmp_ = SelectObject(dc, bmp);
    c->bits_ = bits;
    c->w_ = width;
    c->h_ = height;
    return c;
}

PxCanvas* PxCanvas::CreateOnDc(HDC hdc) {
    if (!hdc || GetObjectType(hdc) == 0) return nullptr;
    PxCanvas* c = new PxCanvas;
    c->dc_ = hdc;
    return c;
}

PxCanvas::~PxCanvas() {
    if (ownDc_) {
        // Our bitmap must be out of the DC before it is deleted, as GDI does not delete a selected
        // one. A borrowed DC is left untouched.
        if (oldBmp_) SelectObject(dc_, oldBmp_);
        DeleteDC(dc_);
        if (bmp_) DeleteObject(bmp_);
    }
    if (clipRgn_) DeleteObject(clipRgn_);
}

SIZE PxCanvas::Size() const {
    if (ownDc_) return SIZE{w_, h_};
    PxSurface s;
    SIZE sz = {0, 0};
    if (DibOfDc(&s, &sz)) return sz;
    RECT r;
    if (Extent(&r)) return SIZE{r.right - r.left, r.bottom - r.top};
    return sz;
}

POINT PxCanvas::Offset() const {
    POINT vp = {0, 0}, wo = {0, 0};
    GetViewportOrgEx(dc_, &vp);
    GetWindowOrgEx(dc_, &wo);
    // Logical plus offset is device: viewport 10 and window origin 3 give 7, so logical 5 is
    // device 12. This counts origins alone, not scaling or world transforms.
    return POINT{vp.x - wo.x, vp.y - wo.y};
}

RECT PxCanvas::ToDevice(const RECT& logical) const {
    POINT o = Offset();
    return OffsetRectBy(logical, o.x, o.y);
}

bool PxCanvas::Direct(PxSurface* s) const {
    if (ownDc_) {
        s->origin = (BYTE*)bits_;
        s->pitch = w_ * 4;
        s->bounds = RECT{0, 0, w_, h_};
        return true;
    }
    return DibOfDc(s, nullptr);
}

bool PxCanvas::Extent(RECT* r) const {
    PxSurface s;
    if (Direct(&s)) {
        *r = s.bounds;
        return true;
    }
    return ExtentWithoutPixels(r);
}

bool PxCanvas::ExtentWithoutPixels(RECT* r) const {
    // A memory DC is as large as its bitmap. For other DCs the clip box stands in, and it comes
    // back in logical units, so it is mapped to device ones.
    if (GetObjectType(dc_) == OBJ_MEMDC) {
        BITMAP bm;
        HGDIOBJ bmp = GetCurrentObject(dc_, OBJ_BITMAP);
        if (bmp && GetObjectW(bmp, sizeof bm, &bm) && bm.bmWidth > 0 && bm.bmHeight > 0) {
            *r = RECT{0, 0, bm.bmWidth, bm.bmHeight};
            return true;
        }
        return false;
    }
    RECT box;
    int k = GetClipBox(dc_, &box);
    if (k == ERROR || k == NULLREGION) return false;
    *r = ToDevice(box);
    return !IsEmptyRect(*r);
}

HRGN PxCanvas::ClipRegion() const {
    if (!clipRgn_) clipRgn_ = CreateRectRgn(0, 0, 0, 0);
    // GetClipRgn returns 1 just when a clip region is set, so null means no clip or an error. The
    // region stays the canvas's own and is overwritten by the next call, so callers must not
    // delete it.
    return clipRgn_ && GetClipRgn(dc_, clipRgn_) == 1 ? clipRgn_ : nullptr;
}

bool PxCanvas::ClipRects(std::vector<RECT>* out) const {
    out->clear();
    HRGN rgn = ClipRegion();
    if (!rgn) return false;
    RegionRects(rgn, out);
    return true;
}

void PxCanvas::RegionRects(HRGN rgn, std::vector<RECT>* out) {
    // The first call asks for the size and the second fills the buffer. On failure out is left as
    // it was, which is why ClipRects clears it beforehand.
    DWORD size = GetRegionData(rgn, 0, nullptr);
    if (size < sizeof(RGNDATAHEADER)) return;
    std::vector<BYTE> buf(size);
    RGNDATA* data = (RGNDATA*)buf.data();
    if (GetRegionData(rgn, size, data) != size) return;
    const RECT* rc = (const RECT*)data->Buffer;
    DWORD n = data->rdh.nCount;
    if (sizeof(RGNDATAHEADER) + (size_t)n * sizeof(RECT) <= size) out->assign(rc, rc + n);
}

bool PxCanvas::BeginTarget(const RECT& dev, PxTarget* t, const POINT& offset) {
    t->clips.clear();
    t->usesTemp_ = false;
    // The pixels are looked up once: for a foreign DC that is two GDI queries.
    PxSurface s;
    const bool direct = Direct(&s);
    RECT ext, r;
    if (direct)
        ext = s.bounds;
    else if (!ExtentWithoutPixels(&ext))
        return false;
    if (!Intersect(&r, dev, ext)) return false;
    if (direct) {
        GdiFlush();
        t->surface = s;
        // The clip region is read in device coordinates (the pixels are a memory DC's bitmap, so
        // nothing but the clip limits them); one rectangle (a frame clipped to its box) is its box, only
        // a complex clip is read out rectangle by rectangle. GetClipBox would answer the same box in
        // logical coordinates at three times the cost under Wine.
        HRGN clip = ClipRegion();
        if (!clip) {
            t->clips.push_back(r);
            return true;
        }
        RECT box;
        const int kind = GetRgnBox(clip, &box);
        if (kind == NULLREGION || kind == ERROR) return false;
        if (kind == SIMPLEREGION) {
            RECT x;
            if (Intersect(&x, box, r)) t->clips.push_back(x);
            return !t->clips.empty();
        }
        std::vector<RECT> rects;
        RegionRects(clip, &rects);
        for (const RECT& c : rects) {
            RECT x;
            if (Intersect(&x, c, r)) t->clips.push_back(x);
        }
        return !t->clips.empty();
    }
    int w = r.right - r.left, h = r.bottom - r.top;
    if (!t->temp_.Create(w, h)) return false;
    const POINT o = offset;
    // The present pixels are fetched first, because drawing may blend with them and EndTarget
    // writes the whole rectangle back.
    if (!BitBlt(t->temp_.Dc(), 0, 0, w, h, dc_, r.left - o.x, r.top - o.y, SRCCOPY)) {
        t->temp_.Destroy();
        return false;
    }
    GdiFlush();
    t->usesTemp_ = true;
    t->surface = t->temp_.SurfaceAt(r.left, r.top);
    // One rectangle is enough here, since the DC's own clip still applies when EndTarget blits
    // back.
    t->clips.push_back(r);
    return true;
}

void PxCanvas::EndTarget(PxTarget* t) {
    if (t->usesTemp_) {
        POINT o = Offset();
        const RECT& r = t->surface.bounds;
        BitBlt(dc_, r.left - o.x, r.top - o.y, r.right - r.left, r.bottom - r.top, t->temp_.Dc(), 0, 0,
               SRCCOPY);
        t->temp_.Destroy();
        t->usesTemp_ = false;
    }
}

bool PxCanvas::ReadSource(const RECT& dev, PxSource* src, bool copy) {
    PxSurface s;
    const bool direct = Direct(&s);
    RECT ext, r;
    if (direct)
        ext = s.bounds;
    else if (!ExtentWithoutPixels(&ext))
        return false;
    if (!Intersect(&r, dev, ext)) return false;
    int w = r.right - r.left, h = r.bottom - r.top;
    if (direct) {
        GdiFlush();
        PxSurface sub = SubSurface(s, r);
        if (!copy) {
            // Without a copy the surface points into the canvas's live pixels, so it is valid only
            // while the bitmap lives and changes with it.
            src->surface = sub;
            return true;
        }
        src->copy_.resize((size_t)w * h);
        // Rows are copied one at a time because the source pitch may be negative or padded, while
        // the copy is packed from the top down.
        for (int y = 0; y < h; y++)
            memcpy(&src->copy_[(size_t)y * w], sub.origin + y * sub.pitch, (size_t)w * 4);
        src->surface.origin = (BYTE*)src->copy_.data();
        src->surface.pitch = w * 4;
        src->surface.bounds = r;
        return true;
    }
    if (!src->temp_.Create(w, h)) return false;
    POINT o = Offset();
    if (!BitBlt(src->temp_.Dc(), 0, 0, w, h, dc_, r.left - o.x, r.top - o.y, SRCCOPY)) return false;
    GdiFlush();
    // The surface is placed at the device position of r, so the caller's source coordinates hold
    // for the temporary too.
    src->surface = src->temp_.SurfaceAt(r.left, r.top);
    return true;
}

}  // namespace px
