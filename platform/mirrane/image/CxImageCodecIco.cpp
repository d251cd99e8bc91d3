// Icon files: a 6-byte header, 16-byte directory entries, then per image either a PNG stream or a
// BITMAPINFOHEADER with its colour table, colour (XOR) rows and mask (AND) rows, the header's height
// being twice the icon's. Every size, offset and count is checked against the file before use.
#include <string.h>

#include <vector>

#include "CxImageCodec.h"
#include "common/ByteIo.h"

// Decodes the icon image selected by img->GetFrame() into img. The directory entry locates the
// image's bytes; a PNG stream goes through DecodeWic, while a bitmap is unpacked here into 32-bit
// pixels, whatever its own depth. Transparency comes from the alpha bytes if any of them is set,
// otherwise from the mask. Both paths finish by recording the icon's own image count and index.
bool CxImageCodec::DecodeIco(CxImage* img, const BYTE* data, size_t size, const char** error) {
    if (size < 6 || Le16(data) != 0 || Le16(data + 2) != 1) {
        *error = "not an icon file";
        return false;
    }
    UINT count = Le16(data + 4);
    if (count == 0 || 6 + (size_t)count * 16 > size) {
        *error = "icon directory outside the file";
        return false;
    }
    long want = img->GetFrame();
    // The cast turns a negative index into a huge one, so this single test rejects both ends.
    if ((UINT)want >= count) {
        *error = "no such icon image";
        return false;
    }
    const BYTE* entry = data + 6 + (size_t)want * 16;
    DWORD bytes = Le32(entry + 8), offset = Le32(entry + 12);
    // Testing offset first keeps size - offset from wrapping. At least 8 bytes are needed for the
    // PNG signature comparison below.
    if (offset >= size || bytes > size - offset || bytes < 8) {
        *error = "icon image outside the file";
        return false;
    }
    const BYTE* p = data + offset;
    static const BYTE kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (memcmp(p, kPng, 8) == 0) {
        // The PNG stream has one frame, whichever icon image this is.
        img->m_frame = 0;
        bool ok = CheckHeader(p, bytes, CXIMAGE_FORMAT_PNG, error) && DecodeWic(img, p, bytes, error);
        // Put back before ok is tested, so a failed decode also leaves img with the index it came
        // with.
        img->m_frame = want;
        if (!ok) return false;
        SetFrameInfo(img, (long)count, want, 0, 0, CXIMAGE_FORMAT_ICO);
        return true;
    }
    if (bytes < 40) {
        *error = "truncated icon image";
        return false;
    }
    DWORD hdrSize = Le32(p);
    long width = (LONG)Le32(p + 4), height2 = (LONG)Le32(p + 8);
    UINT bpp = Le16(p + 14);
    DWORD compression = Le32(p + 16), clrUsed = Le32(p + 32);
    long height = height2 / 2;
    if (hdrSize < 40 || hdrSize > bytes || compression != BI_RGB) {
        *error = "bad icon image header";
        return false;
    }
    if (width <= 0 || height <= 0 || !SizeAcceptable((unsigned long long)width, (unsigned long long)height)) {
        *error = "icon size out of range";
        return false;
    }
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) {
        *error = "bad icon bit depth";
        return false;
    }
    // A zero count means a full table for paletted depths. A 24-bit or 32-bit image may also carry
    // a table, which has to be skipped to find the pixels.
    unsigned long long colors = clrUsed ? clrUsed : (bpp <= 8 ? (1u << bpp) : 0);
    if (colors > 256) {
        *error = "bad icon colour count";
        return false;
    }
    // Rows are padded to 4 bytes. A 16 x 16 icon with 4 bits, 16 colours and a 40-byte header has
    // 8-byte colour rows from offset 104 and 4-byte mask rows from 232, ending at 296.
    unsigned long long xorStride = ((unsigned long long)width * bpp + 31) / 32 * 4;
    unsigned long long andStride = ((unsigned long long)width + 31) / 32 * 4;
    unsigned long long xorAt = hdrSize + colors * 4;
    unsigned long long andAt = xorAt + xorStride * height;
    if (andAt > bytes) {
        *error = "truncated icon image";
        return false;
    }
    // The mask may be missing only at 32 bits, where alpha can take its place.
    bool hasMask = andAt + andStride * height <= bytes;
    if (!hasMask && bpp != 32) {
        *error = "truncated icon mask";
        return false;
    }
    const RGBQUAD* palette = (const RGBQUAD*)(p + hdrSize);
    const BYTE* xorBits = p + xorAt;
    const BYTE* andBits = p + andAt;
    bool useAlpha = false;
    if (bpp == 32) {
        // Alpha that is zero throughout is taken as unused, since it would make the whole icon
        // invisible; the mask then decides.
        for (long y = 0; y < height && !useAlpha; y++)
            for (long x = 0; x < width; x++)
                if (xorBits[y * xorStride + x * 4 + 3]) {
                    useAlpha = true;
                    break;
                }
    }
    if (!img->Create((DWORD)width, (DWORD)height, 32, CXIMAGE_FORMAT_ICO)) {
        *error = "out of memory";
        return false;
    }
    for (long y = 0; y < height; y++) {  // both are bottom-up
        const BYTE* s = xorBits + y * xorStride;
        const BYTE* m = andBits + y * andStride;
        BYTE* d = img->GetBits((DWORD)y);
        for (long x = 0; x < width; x++) {
            BYTE b, g, r, a = 255;
            if (bpp <= 8) {
                UINT bit = (UINT)x * bpp;
                // The leftmost pixel sits in the highest bits. At 4 bits, x = 3 gives bit 12, so
                // byte 1 is shifted by 0 and its low half is the index.
                UINT idx = (s[bit / 8] >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
                // An index beyond a shortened table gives black instead of reading pixel data as a
                // colour.
                RGBQUAD c = idx < colors ? palette[idx] : RGBQUAD();
                b = c.rgbBlue;
                g = c.rgbGreen;
                r = c.rgbRed;
            } else {
                const BYTE* q = s + x * (bpp / 8);
                b = q[0];
                g = q[1];
                r = q[2];
                if (useAlpha) a = q[3];
            }
            // A set mask bit means transparent. Without alpha or a mask the pixel stays opaque.
            if (!useAlpha && hasMask && ((m[x / 8] >> (7 - x % 8)) & 1)) a = 0;
            d[x * 4] = b;
            d[x * 4 + 1] = g;
            d[x * 4 + 2] = r;
            d[x * 4 + 3] = a;
        }
    }
    SetFrameInfo(img, (long)count, want, 0, 0, CXIMAGE_FORMAT_ICO);
    return true;
}
