// GIF decoding: the Windows Imaging Component gives the raw frames (each its own rectangle, palette,
// transparency and disposal); they are composed here into full-size frames the way a viewer shows
// them. Frames stay 8-bit paletted when every frame shares one palette and one transparent index;
// otherwise they are composed in 32-bit colour with alpha.
#include <string.h>

#include <vector>

#include "CxImageCodec.h"
#include "CxWic.h"
#include "common/ByteIo.h"

namespace {

// Plays a GIF's frames in order onto one canvas the size of the logical screen and hands out
// copies of it, for one wanted frame or for the whole animation. The first pass collects each
// frame's rectangle, disposal and palette, which decide between an 8-bit and a 32-bit canvas; the
// second draws, emits and disposes. A frame builds on those before it, so asking for frame 5 still
// composes frames 0 to 4. Metadata is optional: a value that is missing or of an unexpected type
// leaves the caller's default in place.
bool MetaUInt(IWICMetadataQueryReader* q, const wchar_t* name, UINT* out) {
    if (!q) return false;
    PROPVARIANT v;
    PropVariantInit(&v);
    bool ok = true;
    if (FAILED(q->GetMetadataByName(name, &v))) return false;
    switch (v.vt) {
    case VT_UI1: *out = v.bVal; break;
    case VT_UI2: *out = v.uiVal; break;
    case VT_UI4: *out = v.ulVal; break;
    case VT_I4: *out = (UINT)v.lVal; break;
    case VT_BOOL: *out = v.boolVal ? 1 : 0; break;
    default: ok = false; break;
    }
    PropVariantClear(&v);
    return ok;
}

// What pass 1 learns about one frame. The defaults serve a frame without metadata: placed at 0,0,
// opaque, left on the canvas. Only the first numColors entries of colors count.
struct RawFrame {
    atl::CComPtr<IWICBitmapFrameDecode> decode;
    UINT left = 0, top = 0, width = 0, height = 0;
    UINT disposal = 0, delay = 0;
    bool transparent = false;
    UINT transIndex = 0;
    bool indexed = false;
    WICColor colors[256];
    UINT numColors = 0;
};

struct RawFrames {
    std::vector<RawFrame> frames;
};

}  // namespace

// With want below zero, one must be null: an image is then allocated for each frame and appended
// to all, where it belongs to the caller. Images appended before a failure stay in all, so the
// caller has to free them in that case too. With want at zero or above, the frame is written into
// one.
bool CxImageCodec::DecodeGif(const BYTE* data, size_t size, long want, CxImage* one, std::vector<CxImage*>* all,
                             const char** error) {
    CxWic wic;
    if (!wic.Factory()) {
        *error = "imaging component unavailable";
        return false;
    }
    atl::CComPtr<IWICBitmapDecoder> decoder;
    if (FAILED(wic.OpenDecoder(data, size, &decoder))) {
        *error = "cannot decode the GIF";
        return false;
    }
    UINT count = 0;
    if (FAILED(decoder->GetFrameCount(&count)) || count == 0) {
        *error = "no frames";
        return false;
    }
    if (want >= (long)count) {
        *error = "no such frame";
        return false;
    }
    // Frames after last are not examined, so the 8-bit or 32-bit choice for a single frame ignores
    // whatever follows it.
    UINT last = want < 0 ? count - 1 : (UINT)want;

    // Pass 1: where each frame goes, how it is disposed of, its palette.
    RawFrames raw;
    raw.frames.resize(last + 1);
    for (UINT i = 0; i <= last; i++) {
        RawFrame& f = raw.frames[i];
        if (FAILED(decoder->GetFrame(i, &f.decode)) || FAILED(f.decode->GetSize(&f.width, &f.height))) {
            *error = "cannot decode a GIF frame";
            return false;
        }
        if (!SizeAcceptable(f.width, f.height)) {
            *error = "GIF frame size out of range";
            return false;
        }
        atl::CComPtr<IWICMetadataQueryReader> q;
        f.decode->GetMetadataQueryReader(&q);
        UINT v = 0;
        if (MetaUInt(q, L"/imgdesc/Left", &v)) f.left = v;
        if (MetaUInt(q, L"/imgdesc/Top", &v)) f.top = v;
        if (MetaUInt(q, L"/grctlext/Disposal", &v)) f.disposal = v;
        if (MetaUInt(q, L"/grctlext/Delay", &v)) f.delay = v;
        if (MetaUInt(q, L"/grctlext/TransparencyFlag", &v)) f.transparent = v != 0;
        if (MetaUInt(q, L"/grctlext/TransparentColorIndex", &v)) f.transIndex = v & 255;
        WICPixelFormatGUID pf;
        f.indexed = SUCCEEDED(f.decode->GetPixelFormat(&pf)) && IsEqualGUID(pf, GUID_WICPixelFormat8bppIndexed);
        atl::CComPtr<IWICPalette> pal;
        if (SUCCEEDED(wic.Factory()->CreatePalette(&pal)) && SUCCEEDED(f.decode->CopyPalette(pal)))
            pal->GetColors(256, f.colors, &f.numColors);
        // Pixel indices mean nothing without colours, so such a frame forces the 32-bit path.
        if (f.numColors == 0) f.indexed = false;
    }

    // The logical screen; a file that gives none takes the first frame's extent.
    unsigned long long sw = Le16(data + 6), sh = Le16(data + 8);
    if (sw == 0 || sh == 0) {
        sw = (unsigned long long)raw.frames[0].left + raw.frames[0].width;
        sh = (unsigned long long)raw.frames[0].top + raw.frames[0].height;
    }
    if (!SizeAcceptable(sw, sh)) {
        *error = "GIF size out of range";
        return false;
    }
    UINT W = (UINT)sw, H = (UINT)sh;
    // The top bit of the flags byte tells whether a global palette exists. The background index
    // refers to that palette, so it counts as 0 without one.
    BYTE background = (data[10] & 0x80) ? data[11] : 0;

    // Paletted composition needs one palette and one transparent index (or none) for all frames.
    const RawFrame& f0 = raw.frames[0];
    bool indexed = true;
    long trans = f0.transparent ? (long)f0.transIndex : -1;
    for (const RawFrame& f : raw.frames) {
        if (!f.indexed || f.numColors != f0.numColors) indexed = false;
        // The top byte of a WICColor is alpha, which can differ for a transparent entry, so only
        // the RGB part is compared.
        for (UINT k = 0; indexed && k < f.numColors; k++)
            if ((f.colors[k] & 0xFFFFFF) != (f0.colors[k] & 0xFFFFFF)) indexed = false;
        long t = f.transparent ? (long)f.transIndex : -1;
        if (t != trans) indexed = false;
    }
    size_t bpp = indexed ? 1 : 4;
    // Checked before any canvas or image is allocated. A 1000 x 1000 animation in 32 bits takes
    // 4,000,000 bytes a frame, so 67 frames fit under the limit and 68 are refused.
    if (want < 0 && (unsigned long long)W * H * bpp * count > kMaxAnimationBytes) {
        *error = "GIF animation too large";
        return false;
    }
    // An empty 8-bit canvas holds the transparent index if there is one, else the background
    // index, else 0 when that index lies outside the palette. The 32-bit canvas starts as zeros,
    // which is fully transparent.
    BYTE fill = indexed ? (BYTE)(trans >= 0 ? trans : (background < f0.numColors ? background : 0)) : 0;
    std::vector<BYTE> canvas((size_t)W * H * bpp, indexed ? fill : 0), saved, px;

    // Pass 2: compose.
    for (UINT i = 0; i <= last; i++) {
        const RawFrame& f = raw.frames[i];
        HRESULT hr;
        if (indexed) {
            px.resize((size_t)f.width * f.height);
            hr = f.decode->CopyPixels(nullptr, f.width, (UINT)px.size(), px.data());
        } else {
            atl::CComPtr<IWICBitmapSource> bgra;
            px.resize((size_t)f.width * f.height * 4);
            hr = WICConvertBitmapSource(GUID_WICPixelFormat32bppBGRA, f.decode, &bgra);
            if (SUCCEEDED(hr)) hr = bgra->CopyPixels(nullptr, f.width * 4, (UINT)px.size(), px.data());
        }
        if (FAILED(hr)) {
            // A damaged frame ends the animation; a damaged first (or wanted) frame fails it.
            if (want < 0 && i > 0) break;
            *error = "cannot decode the GIF pixels";
            return false;
        }
        // Disposal 3 restores what was there before this frame, so the copy has to be taken before
        // drawing.
        if (f.disposal == 3) saved = canvas;
        for (UINT fy = 0; fy < f.height; fy++) {
            unsigned long long y = (unsigned long long)f.top + fy;
            if (y >= H) break;
            for (UINT fx = 0; fx < f.width; fx++) {
                // A frame may reach past the screen and is clipped. The 64-bit sum cannot wrap:
                // with W 100, left 90 and width 20, columns 0 to 9 are drawn and x = 100 ends the
                // row.
                unsigned long long x = (unsigned long long)f.left + fx;
                if (x >= W) break;
                size_t at = (size_t)y * W + (size_t)x;
                if (indexed) {
                    BYTE v = px[(size_t)fy * f.width + fx];
                    if (f.transparent && v == f.transIndex) continue;
                    canvas[at] = v;
                } else {
                    const BYTE* p = &px[((size_t)fy * f.width + fx) * 4];
                    // A transparent pixel lets the earlier frames show through, as the skipped
                    // index does in the 8-bit branch.
                    if (p[3] == 0) continue;
                    memcpy(&canvas[at * 4], p, 4);
                    canvas[at * 4 + 3] = 255;
                }
            }
        }
        // The image is taken after drawing and before disposal, since disposal only prepares the
        // canvas for the next frame.
        if (want < 0 || (UINT)want == i) {
            CxImage* img = one ? one : new CxImage(CXIMAGE_FORMAT_GIF);
            bool made;
            if (indexed) {
                made = img->Create(W, H, 8, CXIMAGE_FORMAT_GIF) != nullptr;
                if (made) {
                    for (UINT k = 0; k < 256; k++) {
                        WICColor c = k < f0.numColors ? f0.colors[k] : 0;
                        img->m_palette[k].rgbBlue = (BYTE)c;
                        img->m_palette[k].rgbGreen = (BYTE)(c >> 8);
                        img->m_palette[k].rgbRed = (BYTE)(c >> 16);
                        img->m_palette[k].rgbReserved = 0;
                    }
                    img->m_numColors = f0.numColors;
                    // The canvas is top-down and the image bottom-up, so with H 100 canvas row 0
                    // goes to image row 99.
                    for (UINT y = 0; y < H; y++) memcpy(img->GetBits(H - 1 - y), &canvas[(size_t)y * W], W);
                    img->SetTransIndex(trans);
                }
            } else {
                img->m_type = CXIMAGE_FORMAT_GIF;
                made = FromBgra(img, canvas.data(), W, H, true);
            }
            if (!made) {
                if (!one) delete img;
                *error = "out of memory";
                return false;
            }
            SetFrameInfo(img, (long)count, (long)i, f.delay, (BYTE)f.disposal, CXIMAGE_FORMAT_GIF);
            if (all) all->push_back(img);
        }
        // Dispose of the frame before the next one is drawn.
        if (f.disposal == 2) {
            // Disposal 2 clears just this frame's rectangle, clipped to the screen, back to the
            // empty canvas value. The other disposal values, apart from 3, leave the drawing in
            // place.
            for (UINT fy = 0; fy < f.height && f.top + fy < H; fy++) {
                size_t y = f.top + fy;
                for (UINT fx = 0; fx < f.width && f.left + fx < W; fx++) {
                    size_t at = y * W + f.left + fx;
                    if (indexed)
                        canvas[at] = fill;
                    else
                        memset(&canvas[at * 4], 0, 4);
                }
            }
        } else if (f.disposal == 3 && !saved.empty()) {
            // Swapping avoids a second copy. The drawn canvas left in saved is overwritten by the
            // next frame with disposal 3.
            canvas.swap(saved);
        }
    }
    if (all && !all->empty()) {
        // Every frame reports how many frames were actually decoded.
        for (CxImage* img : *all) img->m_numFrames = (long)all->size();
    }
    return true;
}
