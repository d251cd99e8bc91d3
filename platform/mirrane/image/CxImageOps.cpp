// CxImage: grey, colorize, resample, crop, colour reduction, mixing.
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "mirrane/image/CxImage.h"
#include "pentrix/PentrixColorMath.h"

namespace {

RGBQUAD Quad(BYTE r, BYTE g, BYTE b, BYTE a) {
    RGBQUAD q;
    q.rgbRed = r;
    q.rgbGreen = g;
    q.rgbBlue = b;
    q.rgbReserved = a;
    return q;
}

// Packs alpha, red, green and blue from the high byte down. Red 200 at alpha 128 becomes 100.
inline DWORD Premultiply(RGBQUAD c) {
    unsigned a = c.rgbReserved;
    if (a == 255) return 0xFF000000u | ((DWORD)c.rgbRed << 16) | ((DWORD)c.rgbGreen << 8) | c.rgbBlue;
    return (a << 24) | (pxcolor::Div255(c.rgbRed * a) << 16) | (pxcolor::Div255(c.rgbGreen * a) << 8) |
           pxcolor::Div255(c.rgbBlue * a);
}

// Divides the alpha back out with rounding down after adding half: 100 at alpha 128 gives (25500 +
// 64) / 128 = 199, so a round trip can lose one step. Alpha 0 is handled first, as it would divide
// by zero.
inline RGBQUAD Unpremultiply(DWORD p) {
    unsigned a = p >> 24;
    if (a == 0) return Quad(0, 0, 0, 0);
    unsigned r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
    if (a == 255) return Quad((BYTE)r, (BYTE)g, (BYTE)b, 255);
    // Interpolation may leave a channel above its alpha. Without the cap the quotient would pass
    // 255 and wrap in the BYTE.
    auto un = [a](unsigned v) { return (BYTE)(v >= a ? 255 : (v * 255 + a / 2) / a); };
    return Quad(un(r), un(g), un(b), (BYTE)a);
}

// Blends two channels per multiplication, each in its own 16-bit lane. The weights sum to 256, so
// a lane reaches at most 255 * 256 + 128 = 65408 and cannot carry into its neighbour. From 0 to
// 255 with w 128 the result is 32768 >> 8 = 128.
inline DWORD Lerp(DWORD a, DWORD b, unsigned w) {  // w in 0..256
    unsigned iw = 256 - w;
    DWORD rb = (((a & 0xFF00FFu) * iw + (b & 0xFF00FFu) * w + 0x800080u) >> 8) & 0xFF00FFu;
    DWORD ag = ((((a >> 8) & 0xFF00FFu) * iw + ((b >> 8) & 0xFF00FFu) * w + 0x800080u)) & 0xFF00FF00u;
    return rb | ag;
}

// Maps the centre of target pixel i back to the source. Shrinking 4 pixels to 2 picks 1 and 3. For
// i below n the result stays below s, so callers need no clamp.
inline int NearestIndex(long i, long s, long n) { return (int)(((2LL * i + 1) * s) / (2LL * n)); }

// Source position in 16.16 fixed point, less half a pixel so that it counts from pixel centres.
// Shrinking 4 to 2, pixel 0 lands at 0.5, halfway between sources 0 and 1. Enlarging 2 to 4, it
// lands at -0.25, so callers have to clamp.
inline long long BilinearPos(long i, long s, long n) { return (((2LL * i + 1) * s) << 16) / (2LL * n) - 32768; }

inline int Clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// The fixed 8-bit palette: a 6x6x6 cube, 39 greys between its black and white, entry 255 spare.
void FixedPalette8(RGBQUAD* pal) {
    // The cube fills entries 0 to 215, with index 36r + 6g + b, and the greys fill 216 to 254.
    int n = 0;
    for (int r = 0; r < 6; r++)
        for (int g = 0; g < 6; g++)
            for (int b = 0; b < 6; b++) pal[n++] = Quad((BYTE)(r * 51), (BYTE)(g * 51), (BYTE)(b * 51), 0);
    for (int k = 1; k <= 39; k++) {
        // Rounded steps of 255 / 40, from 6 for k = 1 to 249 for k = 39.
        BYTE v = (BYTE)((k * 255 + 20) / 40);
        pal[n++] = Quad(v, v, v, 0);
    }
    pal[255] = Quad(0, 0, 0, 0);
}

void FixedPalette4(RGBQUAD* pal) {
    static const BYTE vga[16][3] = {{0, 0, 0},     {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                                    {0, 0, 128},   {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                                    {128, 128, 128}, {255, 0, 0}, {0, 255, 0},   {255, 255, 0},
                                    {0, 0, 255},   {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
    for (int i = 0; i < 16; i++) pal[i] = Quad(vga[i][0], vga[i][1], vga[i][2], 0);
}

// Nearest palette entry with a small cache of exact colours.
class NearestFinder {
public:
    // The palette is referenced, not copied, so it must outlive the finder and stay unchanged, or
    // cached answers go stale. Entry skip is left out of the search, which keeps opaque colours
    // off the transparent index; -1 skips nothing.
    NearestFinder(const RGBQUAD* pal, int n, int skip) : pal_(pal), n_(n), skip_(skip) {
        // This makes each key 0xFFFFFFFF, which no 24-bit colour can equal, so an unused slot does
        // not match.
        memset(keys_, 0xFF, sizeof keys_);
    }
    BYTE Find(int r, int g, int b) {
        // Dithering can push a channel outside 0..255, so it is clamped before it goes into the
        // key.
        r = Clamp(r, 0, 255);
        g = Clamp(g, 0, 255);
        b = Clamp(b, 0, 255);
        DWORD key = ((DWORD)r << 16) | ((DWORD)g << 8) | (DWORD)b;
        unsigned slot = (key * 2654435761u) >> 20;  // 4096 slots
        // One colour per slot: a different colour with the same hash just replaces the old entry,
        // so the cache affects speed, not results.
        if (keys_[slot] == key) return values_[slot];
        long best = 0x7FFFFFFF;
        BYTE bi = 0;
        for (int i = 0; i < n_; i++) {
            if (i == skip_) continue;
            long dr = (long)pal_[i].rgbRed - r, dg = (long)pal_[i].rgbGreen - g, db = (long)pal_[i].rgbBlue - b;
            long d = dr * dr + dg * dg + db * db;
            // The strict comparison gives ties to the lowest index. In the 8-bit palette, grey 51
            // exists in the cube and in the grey ramp, and the cube entry wins.
            if (d < best) {
                best = d;
                bi = (BYTE)i;
                if (d == 0) break;
            }
        }
        keys_[slot] = key;
        values_[slot] = bi;
        return bi;
    }

private:
    const RGBQUAD* pal_;
    int n_;
    int skip_;
    DWORD keys_[4096];
    BYTE values_[4096];
};

}  // namespace

// Up to 8 bits only the palette is recoloured and the pixel indices stay as they are. Deeper
// images change pixel by pixel, and the alpha byte of a 32-bit pixel is not touched.
bool CxImage::GrayScale() {
    if (!m_bits) return false;
    if (m_bpp <= 8) {
        for (DWORD i = 0; i < 256; i++) {
            BYTE v = pxcolor::Luma(m_palette[i].rgbRed, m_palette[i].rgbGreen, m_palette[i].rgbBlue);
            m_palette[i].rgbRed = m_palette[i].rgbGreen = m_palette[i].rgbBlue = v;
        }
        return true;
    }
    DWORD step = m_bpp / 8;
    for (DWORD y = 0; y < m_height; y++) {
        BYTE* p = m_bits + (size_t)y * m_effWidth;
        for (DWORD x = 0; x < m_width; x++, p += step) p[0] = p[1] = p[2] = pxcolor::Luma(p[2], p[1], p[0]);
    }
    return true;
}

bool CxImage::Colorize(double hue, double saturation, double lightness) {
    if (!m_bits) return false;
    if (pxcolor::IsIdentity(hue, saturation, lightness)) return true;
    if (m_bpp <= 8) {
        for (DWORD i = 0; i < 256; i++)
            pxcolor::Colorize(&m_palette[i].rgbRed, &m_palette[i].rgbGreen, &m_palette[i].rgbBlue, hue, saturation,
                              lightness);
        return true;
    }
    DWORD step = m_bpp / 8;
    // Remembers the last colour, so a run of equal pixels is converted once. The start value has
    // its high byte set and cannot match a 24-bit colour, which forces the first conversion.
    DWORD lastIn = 0xFFFFFFFF, lastOut = 0;
    for (DWORD y = 0; y < m_height; y++) {
        BYTE* p = m_bits + (size_t)y * m_effWidth;
        for (DWORD x = 0; x < m_width; x++, p += step) {
            DWORD in = ((DWORD)p[2] << 16) | ((DWORD)p[1] << 8) | p[0];
            if (in != lastIn) {
                lastOut = pxcolor::ColorizeArgb(in, hue, saturation, lightness);
                lastIn = in;
            }
            p[0] = (BYTE)lastOut;
            p[1] = (BYTE)(lastOut >> 8);
            p[2] = (BYTE)(lastOut >> 16);
        }
    }
    return true;
}

// Nearest mode keeps the depth and the palette; any other mode is bilinear and yields 24 or 32
// bits. The result is built in dst and moved at the end, into out or over this image, so a failure
// before that leaves the source as it was.
bool CxImage::Resample(long newx, long newy, int mode, CxImage* out) {
    if (!m_bits || newx <= 0 || newy <= 0) {
        SetLastError("nothing to resample");
        return false;
    }
    CxImage dst;
    if (mode == CXIMAGE_RESAMPLE_NEAREST) {
        if (!dst.Create((DWORD)newx, (DWORD)newy, m_bpp, m_type)) {
            SetLastError(dst.GetLastError());
            return false;
        }
        if (m_palette) {
            memcpy(dst.m_palette, m_palette, 256 * sizeof(RGBQUAD));
            dst.m_numColors = m_numColors;
        }
        std::vector<int> xs((size_t)newx);
        for (long x = 0; x < newx; x++) xs[x] = NearestIndex(x, m_width, newx);
        for (long y = 0; y < newy; y++) {
            int sy = NearestIndex(y, m_height, newy);
            // From 8 bits up a pixel is whole bytes and can be copied directly. Smaller pixels
            // share a byte and go through the index accessors.
            if (m_bpp >= 8) {
                const BYTE* s = m_bits + (size_t)sy * m_effWidth;
                BYTE* d = dst.m_bits + (size_t)y * dst.m_effWidth;
                DWORD step = m_bpp / 8;
                for (long x = 0; x < newx; x++) memcpy(d + x * step, s + (size_t)xs[x] * step, step);
            } else {
                for (long x = 0; x < newx; x++) dst.SetPixelIndex(x, y, GetPixelIndex(xs[x], sy));
            }
        }
    } else {
        bool alpha = m_bpp == 32 || (m_palette && m_transIndex >= 0);
        if (!dst.Create((DWORD)newx, (DWORD)newy, alpha ? 32 : 24, m_type)) {
            SetLastError(dst.GetLastError());
            return false;
        }
        std::vector<DWORD> src((size_t)m_width * m_height);
        std::vector<RGBQUAD> row(m_width);
        for (DWORD y = 0; y < m_height; y++) {
            GetRowBGRA(y, row.data());
            // Blending works on premultiplied colours, so a fully transparent neighbour adds no
            // colour of its own to an edge.
            for (DWORD x = 0; x < m_width; x++) src[(size_t)y * m_width + x] = Premultiply(row[x]);
        }
        std::vector<int> xa((size_t)newx), xb((size_t)newx);
        std::vector<unsigned> wx((size_t)newx);
        // Source columns and weights are the same for each row, so they are worked out once.
        for (long x = 0; x < newx; x++) {
            long long p = BilinearPos(x, m_width, newx);
            int a = (int)(p >> 16);
            wx[x] = (unsigned)((p >> 8) & 255);
            // At the borders both samples may fall on the edge pixel. Position -0.25 gives a = -1
            // with neighbour 0, and both clamp to 0, so the weight no longer matters.
            xa[x] = Clamp(a, 0, (int)m_width - 1);
            xb[x] = Clamp(a + 1, 0, (int)m_width - 1);
        }
        for (long y = 0; y < newy; y++) {
            long long p = BilinearPos(y, m_height, newy);
            int a = (int)(p >> 16);
            unsigned wy = (unsigned)((p >> 8) & 255);
            const DWORD* r0 = &src[(size_t)Clamp(a, 0, (int)m_height - 1) * m_width];
            const DWORD* r1 = &src[(size_t)Clamp(a + 1, 0, (int)m_height - 1) * m_width];
            BYTE* d = dst.m_bits + (size_t)y * dst.m_effWidth;
            for (long x = 0; x < newx; x++) {
                // Blends along x in the two source rows, then between them along y.
                DWORD v = Lerp(Lerp(r0[xa[x]], r0[xb[x]], wx[x]), Lerp(r1[xa[x]], r1[xb[x]], wx[x]), wy);
                RGBQUAD c = Unpremultiply(v);
                if (alpha) {
                    *(RGBQUAD*)(d + x * 4) = c;
                } else {
                    d[x * 3] = (BYTE)v;
                    d[x * 3 + 1] = (BYTE)(v >> 8);
                    d[x * 3 + 2] = (BYTE)(v >> 16);
                }
            }
        }
    }
    dst.m_transIndex = m_transIndex;  // kept for a later DecreaseBpp even when the result has alpha
    dst.m_transColor = GetTransColor();
    CopyFrameInfo(dst);
    if (out)
        out->Transfer(dst);
    else
        Transfer(dst);
    return true;
}

// Fits the image into newx by newy, keeping its proportions and centring it on the canvas colour.
// It shrinks but does not enlarge: a smaller image just gets a wider border. Without a positive
// target size the image is left alone, or copied to out.
bool CxImage::Thumbnail(long newx, long newy, RGBQUAD canvasColor, CxImage* out) {
    if (!m_bits) return false;
    if (newx <= 0 || newy <= 0) {
        if (out) out->Copy(*this);
        return true;
    }
    long w = (long)m_width, h = (long)m_height, tw = w, th = h;
    if (w > newx || h > newy) {
        // Compares newx / w with newy / h by cross-multiplying in 64 bits, and the tighter side
        // sets the scale. For 400x200 into 100x100, 20000 < 40000, so the width becomes 100 and
        // the height 200 * 100 / 400 = 50.
        if ((long long)newx * h < (long long)newy * w) {
            tw = newx;
            th = (long)((long long)h * newx / w);
        } else {
            th = newy;
            tw = (long)((long long)w * newy / h);
        }
        // A very flat image could round down to nothing, which Resample rejects: 1000x1 into
        // 100x100 gives height 0, raised to 1.
        if (tw < 1) tw = 1;
        if (th < 1) th = 1;
    }
    CxImage scaled;
    if (tw != w || th != h) {
        if (!Resample(tw, th, CXIMAGE_RESAMPLE_BILINEAR, &scaled)) return false;
    } else {
        scaled.Copy(*this);
    }
    // The picture fills the canvas exactly, so there is no border to paint.
    if (tw == newx && th == newy) {
        if (out)
            out->Transfer(scaled);
        else
            Transfer(scaled);
        return true;
    }
    // The result needs an alpha channel if either the border or the picture is not fully opaque.
    bool alpha = canvasColor.rgbReserved != 255 || scaled.IsTransparent();
    CxImage dst;
    if (!dst.Create((DWORD)newx, (DWORD)newy, alpha ? 32 : 24, m_type)) {
        SetLastError(dst.GetLastError());
        return false;
    }
    // With an odd remainder the extra pixel goes to the right and the bottom: 5 spare columns
    // split into 2 and 3.
    long ox = (newx - tw) / 2, oy = (newy - th) / 2;
    std::vector<RGBQUAD> row((size_t)tw);
    for (long y = 0; y < newy; y++) {
        BYTE* d = dst.m_bits + (size_t)(newy - 1 - y) * dst.m_effWidth;  // y counts from the top here
        long sy = y - oy;
        bool inRow = sy >= 0 && sy < th;
        if (inRow) scaled.GetRowBGRA((DWORD)(th - 1 - sy), row.data());
        for (long x = 0; x < newx; x++) {
            long sx = x - ox;
            // Picture pixels replace the canvas colour and are not blended with it, so a
            // transparent pixel stays transparent. row holds valid data only when inRow is true,
            // hence the order of the tests.
            RGBQUAD c = inRow && sx >= 0 && sx < tw ? row[sx] : canvasColor;
            if (alpha) {
                *(RGBQUAD*)(d + x * 4) = c;
            } else {
                d[x * 3] = c.rgbBlue;
                d[x * 3 + 1] = c.rgbGreen;
                d[x * 3 + 2] = c.rgbRed;
            }
        }
    }
    dst.m_numFrames = m_numFrames;
    dst.m_frame = m_frame;
    dst.m_frameDelay = m_frameDelay;
    dst.m_disposal = m_disposal;
    if (out)
        out->Transfer(dst);
    else
        Transfer(dst);
    return true;
}

// Coordinates count from the top left, with right and bottom exclusive. Parts outside the image
// are cut off, and a rectangle with nothing left is an error.
bool CxImage::Crop(long left, long top, long right, long bottom, CxImage* out) {
    if (!m_bits) return false;
    left = Clamp(left, 0, (int)m_width);
    right = Clamp(right, 0, (int)m_width);
    top = Clamp(top, 0, (int)m_height);
    bottom = Clamp(bottom, 0, (int)m_height);
    if (right <= left || bottom <= top) {
        SetLastError("empty crop rectangle");
        return false;
    }
    CxImage dst;
    DWORD nw = (DWORD)(right - left), nh = (DWORD)(bottom - top);
    if (!dst.Create(nw, nh, m_bpp, m_type)) return false;
    if (m_palette) {
        memcpy(dst.m_palette, m_palette, 256 * sizeof(RGBQUAD));
        dst.m_numColors = m_numColors;
    }
    // With height 100, top 10 and bottom 30, this is stored row 70, and the 20 rows copied are 70
    // to 89.
    DWORD firstRow = m_height - (DWORD)bottom;  // bottom-up index of the crop's bottom row
    for (DWORD j = 0; j < nh; j++) {
        if (m_bpp >= 8) {
            DWORD step = m_bpp / 8;
            memcpy(dst.m_bits + (size_t)j * dst.m_effWidth, m_bits + (size_t)(firstRow + j) * m_effWidth + left * step,
                   (size_t)nw * step);
        } else {
            for (DWORD x = 0; x < nw; x++) dst.SetPixelIndex((long)x, (long)j, GetPixelIndex(left + (long)x, (long)(firstRow + j)));
        }
    }
    dst.m_transIndex = m_transIndex;
    dst.m_transColor = m_transColor;
    CopyFrameInfo(dst);
    if (out)
        out->Transfer(dst);
    else
        Transfer(dst);
    return true;
}

bool CxImage::Crop(const RECT& rect, CxImage* out) { return Crop(rect.left, rect.top, rect.right, rect.bottom, out); }

// Maps each pixel to the nearest entry of the caller's palette or of a fixed one. An image already
// at or below the depth is left alone unless a palette is given, in which case it is mapped again.
// ppal must hold clrimportant entries, or 1 << nbit when that is 0 or too large.
bool CxImage::DecreaseBpp(DWORD nbit, bool errordiffusion, const RGBQUAD* ppal, DWORD clrimportant) {
    if (!m_bits) return false;
    if (nbit != 1 && nbit != 4 && nbit != 8) {
        SetLastError("unsupported bit depth");
        return false;
    }
    if (m_bpp <= nbit && !ppal) return true;
    DWORD n = 1u << nbit;
    RGBQUAD pal[256];
    memset(pal, 0, sizeof pal);
    bool fixed = ppal == NULL;
    if (ppal) {
        DWORD count = clrimportant && clrimportant < n ? clrimportant : n;
        memcpy(pal, ppal, count * sizeof(RGBQUAD));
        n = count;
    } else if (nbit == 8) {
        FixedPalette8(pal);
    } else if (nbit == 4) {
        FixedPalette4(pal);
    } else {
        // Entry 0 is already black from the memset, so one bit gives black and white.
        pal[1] = Quad(255, 255, 255, 0);
    }
    // Transparency: the image's own index, else (fixed 8-bit palette) the spare entry 255.
    bool hasAlpha = m_bpp == 32 || (m_palette && m_transIndex >= 0);
    long trans = m_transIndex >= 0 && (DWORD)m_transIndex < n ? m_transIndex : -1;
    if (trans < 0 && hasAlpha && fixed && nbit == 8) {
        // The spare entry is claimed only if some pixel is less than half opaque. An image with an
        // alpha channel but no such pixel gets no transparent index.
        bool any = false;
        std::vector<RGBQUAD> row(m_width);
        for (DWORD y = 0; y < m_height && !any; y++) {
            GetRowBGRA(y, row.data());
            for (DWORD x = 0; x < m_width; x++)
                if (row[x].rgbReserved < 128) {
                    any = true;
                    break;
                }
        }
        if (any) trans = 255;
    }
    NearestFinder finder(pal, (int)n, (int)trans);

    CxImage dst;
    if (!dst.Create(m_width, m_height, nbit, m_type)) return false;
    memcpy(dst.m_palette, pal, sizeof pal);
    dst.m_numColors = n;
    std::vector<RGBQUAD> row(m_width);
    // Floyd-Steinberg errors of this row and the next, per channel, with a pixel of margin each side.
    std::vector<int> errCur(((size_t)m_width + 2) * 3, 0), errNext(((size_t)m_width + 2) * 3, 0);
    for (long yy = (long)m_height - 1; yy >= 0; yy--) {  // top row first
        DWORD y = (DWORD)yy;
        GetRowBGRA(y, row.data());
        // After the swap this buffer still holds the errors of the row just finished.
        std::fill(errNext.begin(), errNext.end(), 0);
        for (DWORD x = 0; x < m_width; x++) {
            const RGBQUAD& c = row[x];
            // A transparent pixel takes the reserved index and neither uses nor passes on error.
            // If no index is available, alpha is ignored and the pixel is matched by its colour.
            if (trans >= 0 && hasAlpha && c.rgbReserved < 128) {
                dst.SetPixelIndex((long)x, (long)y, (BYTE)trans);
                continue;
            }
            int* e = &errCur[(x + 1) * 3];
            int r = c.rgbRed, g = c.rgbGreen, b = c.rgbBlue;
            if (errordiffusion) {
                r += e[0] / 16;
                g += e[1] / 16;
                b += e[2] / 16;
            }
            BYTE idx = finder.Find(r, g, b);
            dst.SetPixelIndex((long)x, (long)y, idx);
            if (errordiffusion) {
                // The error is measured from the clamped value, so an amount that no palette entry
                // could show is not carried along.
                int er = Clamp(r, 0, 255) - pal[idx].rgbRed;
                int eg = Clamp(g, 0, 255) - pal[idx].rgbGreen;
                int eb = Clamp(b, 0, 255) - pal[idx].rgbBlue;
                int ev[3] = {er, eg, eb};
                for (int k = 0; k < 3; k++) {
                    // The shares 7, 3, 5 and 1 add up to 16. With black and white, grey 100 turns
                    // black and passes on 700 sixteenths; a grey 100 to its right becomes 100 + 43
                    // = 143 and turns white.
                    errCur[(x + 2) * 3 + k] += ev[k] * 7;
                    errNext[x * 3 + k] += ev[k] * 3;
                    errNext[(x + 1) * 3 + k] += ev[k] * 5;
                    errNext[(x + 2) * 3 + k] += ev[k];
                }
            }
        }
        errCur.swap(errNext);
    }
    // CopyFrameInfo does not carry transparency, so both fields are set here, to match the new
    // palette.
    dst.m_transIndex = trans;
    dst.m_transColor = trans >= 0 ? pal[trans] : m_transColor;
    CopyFrameInfo(dst);
    Transfer(dst);
    return true;
}

// Besides widening, this allows 32 to 24 bits, which drops the alpha channel.
bool CxImage::IncreaseBpp(DWORD nbit) {
    if (!m_bits) return false;
    if (nbit != 24 && nbit != 32) {
        SetLastError("unsupported bit depth");
        return false;
    }
    if (nbit == m_bpp) return true;
    if (nbit < m_bpp && !(nbit == 24 && m_bpp == 32)) return false;
    CxImage dst;
    if (!dst.Create(m_width, m_height, nbit, m_type)) return false;
    std::vector<RGBQUAD> row(m_width);
    for (DWORD y = 0; y < m_height; y++) {
        GetRowBGRA(y, row.data());
        BYTE* d = dst.m_bits + (size_t)y * dst.m_effWidth;
        if (nbit == 32) {
            // RGBQUAD is stored as blue, green, red, alpha, the same byte order as a 32-bit pixel,
            // so the row can be copied whole.
            memcpy(d, row.data(), (size_t)m_width * 4);
        } else {
            for (DWORD x = 0; x < m_width; x++) {
                d[x * 3] = row[x].rgbBlue;
                d[x * 3 + 1] = row[x].rgbGreen;
                d[x * 3 + 2] = row[x].rgbRed;
            }
        }
    }
    dst.m_transColor = GetTransColor();
    CopyFrameInfo(dst);
    // The result has no palette for an index to refer to.
    dst.m_transIndex = -1;
    Transfer(dst);
    return true;
}

// Draws src over this image with its top left corner at x, y, counted from the top left. Offsets
// may be negative, and whatever falls outside is skipped.
bool CxImage::MixFrom(CxImage& src, long x, long y) {
    if (!m_bits || !src.m_bits) return false;
    // Blended colours need not exist in a palette, so a palette image is converted first, through
    // AlphaCreate if it has a transparent index. step must be read after this, because the depth
    // changes.
    if (m_bpp <= 8) {
        bool ok = m_transIndex >= 0 ? AlphaCreate() : IncreaseBpp(24);
        if (!ok) return false;
        m_transIndex = -1;
    }
    std::vector<RGBQUAD> row(src.m_width);
    DWORD step = m_bpp / 8;
    for (long sy = 0; sy < (long)src.m_height; sy++) {
        long dy = sy + y;
        if (dy < 0 || dy >= (long)m_height) continue;
        src.GetRowBGRA(src.m_height - 1 - (DWORD)sy, row.data());
        // Both images are stored bottom-up, so source and target rows are each turned round.
        BYTE* d = m_bits + (size_t)(m_height - 1 - (DWORD)dy) * m_effWidth;
        for (long sx = 0; sx < (long)src.m_width; sx++) {
            long dx = sx + x;
            if (dx < 0 || dx >= (long)m_width) continue;
            const RGBQUAD& c = row[sx];
            unsigned a = c.rgbReserved;
            if (a == 0) continue;
            BYTE* p = d + (size_t)dx * step;
            if (a == 255) {
                p[0] = c.rgbBlue;
                p[1] = c.rgbGreen;
                p[2] = c.rgbRed;
                if (step == 4) p[3] = 255;
                continue;
            }
            unsigned ia = 255 - a;
            // The weights a and 255 - a add up to 255, so the sum fits a byte after the division.
            // Blue 200 at alpha 128 over 100 gives (25600 + 12700) / 255 = 150.
            p[0] = (BYTE)pxcolor::Div255(c.rgbBlue * a + p[0] * ia);
            p[1] = (BYTE)pxcolor::Div255(c.rgbGreen * a + p[1] * ia);
            p[2] = (BYTE)pxcolor::Div255(c.rgbRed * a + p[2] * ia);
            // Coverage adds up without passing 255: alpha 128 over an opaque pixel gives 128 +
            // 127.
            if (step == 4) p[3] = (BYTE)(a + pxcolor::Div255(p[3] * ia));
        }
    }
    return true;
}

// Swaps whole rows including their padding, so it works at any depth. With an odd height the
// middle row stays: of 5 rows, 0 swaps with 4 and 1 with 3.
bool CxImage::Flip() {
    if (!m_bits) return false;
    std::vector<BYTE> tmp(m_effWidth);
    for (DWORD y = 0; y < m_height / 2; y++) {
        BYTE* a = m_bits + (size_t)y * m_effWidth;
        BYTE* b = m_bits + (size_t)(m_height - 1 - y) * m_effWidth;
        memcpy(tmp.data(), a, m_effWidth);
        memcpy(a, b, m_effWidth);
        memcpy(b, tmp.data(), m_effWidth);
    }
    return true;
}

bool CxImage::Mirror() {
    if (!m_bits) return false;
    for (DWORD y = 0; y < m_height; y++) {
        for (DWORD x = 0; x < m_width / 2; x++) {
            DWORD o = m_width - 1 - x;
            // Pixels of 1 or 4 bits share a byte, so palette images swap through the index
            // accessors instead of by bytes.
            if (m_bpp <= 8) {
                BYTE i = GetPixelIndex((long)x, (long)y);
                SetPixelIndex((long)x, (long)y, GetPixelIndex((long)o, (long)y));
                SetPixelIndex((long)o, (long)y, i);
            } else {
                DWORD step = m_bpp / 8;
                BYTE* a = m_bits + (size_t)y * m_effWidth + x * step;
                BYTE* b = m_bits + (size_t)y * m_effWidth + o * step;
                for (DWORD k = 0; k < step; k++) {
                    BYTE t = a[k];
                    a[k] = b[k];
                    b[k] = t;
                }
            }
        }
    }
    return true;
}

// Copies frame data and JPEG quality only. Transparent index and colour are left to the caller,
// since their meaning depends on the new depth and palette.
void CxImage::CopyFrameInfo(CxImage& dst) const {
    dst.m_numFrames = m_numFrames;
    dst.m_frame = m_frame;
    dst.m_frameDelay = m_frameDelay;
    dst.m_disposal = m_disposal;
    dst.m_jpegQuality = m_jpegQuality;
}
