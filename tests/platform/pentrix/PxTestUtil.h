// Helpers for the Pentrix tests: reading and writing canvas and texture pixels, and the reference
// blend formulas the library must match byte for byte.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "pentrix/Pentrix.h"

namespace pxtest {

// Rounds to nearest, and a tie cannot occur because 255 is odd: 0xC0 * 127 = 24384, divided by 255
// is 95.6, giving 96 (0x60).
inline unsigned RoundDiv255(unsigned x) { return (unsigned)std::floor(x / 255.0 + 0.5); }

// Channels are not masked, so each must be at most 255 or it spills into its neighbour.
inline DWORD Argb(unsigned a, unsigned r, unsigned g, unsigned b) { return (a << 24) | (r << 16) | (g << 8) | b; }
inline unsigned A(DWORD p) { return p >> 24; }
inline unsigned R(DWORD p) { return (p >> 16) & 255; }
inline unsigned G(DWORD p) { return (p >> 8) & 255; }
inline unsigned B(DWORD p) { return p & 255; }

// Premultiplied source-over at constant alpha ca: s' = s * ca / 255; d = s' + d * (255 - s'a) / 255.
inline DWORD RefOver(DWORD d, DWORD s, unsigned ca) {
    unsigned sp[4], dp[4], out[4];
    for (int i = 0; i < 4; i++) {
        sp[i] = RoundDiv255(((s >> (8 * i)) & 255) * ca);
        dp[i] = (d >> (8 * i)) & 255;
    }
    // A second loop, because every channel needs sp[3], the scaled source alpha, which the first
    // loop computes last.
    for (int i = 0; i < 4; i++) {
        unsigned v = sp[i] + RoundDiv255(dp[i] * (255 - sp[3]));
        // A source colour above its own alpha can push the sum past 255; unclamped, it would carry
        // into the next channel when packed.
        out[i] = v > 255 ? 255 : v;
    }
    return out[0] | (out[1] << 8) | (out[2] << 16) | (out[3] << 24);
}

// Opaque source at constant alpha: d = (s * ca + d * (255 - ca)) / 255 with s alpha 255.
inline DWORD RefOpaque(DWORD d, DWORD s, unsigned ca) {
    // Alpha then blends like a colour: over target alpha 0 with ca 128 the result is 128.
    s |= 0xFF000000u;
    DWORD o = 0;
    for (int i = 0; i < 4; i++) {
        unsigned sv = (s >> (8 * i)) & 255, dv = (d >> (8 * i)) & 255;
        // Rounds once, on the whole sum, where RefOver rounds each term separately.
        o |= (DWORD)RoundDiv255(sv * ca + dv * (255 - ca)) << (8 * i);
    }
    return o;
}

// Canvas pixel at device coordinates.
inline DWORD CanvasPixel(HPCANVAS c, int x, int y) {
    PXLOCKBITS lk = {};
    // A failed lock shows up only as this marker value, which is also a possible pixel.
    if (!LockCanvasBits(c, &lk, 0)) return 0xDEADBEEF;
    DWORD v = *(DWORD*)(lk.bits + y * lk.pitch + x * 4);
    UnlockCanvasBits(c, 0);
    return v;
}

inline void SetCanvasPixel(HPCANVAS c, int x, int y, DWORD v) {
    PXLOCKBITS lk = {};
    // A fatal assertion leaves only this helper, so the calling test carries on after the failure.
    // It also requires a void return type.
    ASSERT_TRUE(LockCanvasBits(c, &lk, 0));
    *(DWORD*)(lk.bits + y * lk.pitch + x * 4) = v;
    UnlockCanvasBits(c, 0);
}

inline void FillCanvasRaw(HPCANVAS c, DWORD v) {
    PXLOCKBITS lk = {};
    ASSERT_TRUE(LockCanvasBits(c, &lk, 0));
    for (int y = 0; y < lk.height; y++)
        for (int x = 0; x < lk.width; x++) *(DWORD*)(lk.bits + y * lk.pitch + x * 4) = v;
    UnlockCanvasBits(c, 0);
}

inline std::vector<DWORD> CanvasPixels(HPCANVAS c) {
    PXLOCKBITS lk = {};
    std::vector<DWORD> out;
    if (!LockCanvasBits(c, &lk, 0)) return out;
    // Row by row from y = 0, so pixel (x, y) is at index y * width + x.
    for (int y = 0; y < lk.height; y++)
        for (int x = 0; x < lk.width; x++) out.push_back(*(DWORD*)(lk.bits + y * lk.pitch + x * 4));
    UnlockCanvasBits(c, 0);
    return out;
}

// A texture holding the given pixels (row-major, top row first).
inline HPTEXTURE MakeTexture(int w, int h, const std::vector<DWORD>& px, DWORD filter = 0) {
    HPTEXTURE t = CreateTexture(w, h);
    if (!t) return 0;
    PXLOCKBITS lk = {};
    if (!LockTextureBits(t, &lk, 0)) return 0;
    // px must hold at least w * h entries.
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) *(DWORD*)(lk.bits + y * lk.pitch + x * 4) = px[(size_t)y * w + x];
    UnlockTextureBits(t, 0);
    SetTextureFilter(t, filter);
    return t;
}

inline DWORD TexturePixel(HPTEXTURE t, int x, int y) {
    PXLOCKBITS lk = {};
    if (!LockTextureBits(t, &lk, 0)) return 0xDEADBEEF;
    DWORD v = *(DWORD*)(lk.bits + y * lk.pitch + x * 4);
    UnlockTextureBits(t, 0);
    return v;
}

// A deterministic pseudo-random premultiplied pixel.
inline DWORD PremulPixel(unsigned& seed) {
    // The seed is the caller's variable and advances three times per pixel, so equal starting
    // seeds repeat the same sequence.
    seed = seed * 1103515245u + 12345u;
    unsigned a = (seed >> 16) & 255;
    if ((seed >> 8) % 5 == 0) a = 255;
    // Tested last, so transparent wins when both conditions hold.
    if ((seed >> 9) % 7 == 0) a = 0;
    seed = seed * 1103515245u + 12345u;
    // Scaling by alpha and truncating keeps the colour no greater than alpha: 200 at alpha 128
    // becomes 100.
    unsigned r = ((seed >> 16) & 255) * a / 255;
    unsigned g = ((seed >> 8) & 255) * a / 255;
    seed = seed * 1103515245u + 12345u;
    unsigned b = ((seed >> 16) & 255) * a / 255;
    return Argb(a, r, g, b);
}

// Owns the handle and deletes it at scope end, skipping 0. Don't copy a holder: both copies would
// delete the same handle.
struct CanvasHolder {
    HPCANVAS h;
    explicit CanvasHolder(HPCANVAS c) : h(c) {}
    ~CanvasHolder() {
        if (h) DeleteCanvas(h);
    }
    operator HPCANVAS() const { return h; }
};

// The same ownership rule for textures; the conversion lets a holder be passed wherever a handle
// is expected.
struct TextureHolder {
    HPTEXTURE h;
    explicit TextureHolder(HPTEXTURE t) : h(t) {}
    ~TextureHolder() {
        if (h) DeleteTexture(h);
    }
    operator HPTEXTURE() const { return h; }
};

}  // namespace pxtest
