// Pentrix against GDI on the same 1024x1024 pixels: BlendCanvas vs AlphaBlend/BitBlt and
// DrawTexture9Grid vs nine StretchBlt/AlphaBlend calls. Prints milliseconds per call and the ratio
// GDI time / Pentrix time (above 1: Pentrix is faster).
#include <windows.h>

#include <stdio.h>

#include <functional>

#include "BenchTiming.h"
#include "pentrix/Pentrix.h"

namespace {

const int kSize = 1024;

// Milliseconds per call: repeats for at least 0.4 s after a warm-up call.
double Time(const std::function<void()>& f) {
    f();
    // GDI may batch calls. Flushing after each one makes the clock cover the drawing itself and
    // keeps the warm-up's work out of the first timed call.
    GdiFlush();
    // Both limits have to be met: a 0.1 ms call repeats about 4000 times, while a 200 ms call
    // still gets five runs.
    int n = 0;
    double start = BenchNow(), t;
    do {
        f();
        GdiFlush();
        n++;
        t = BenchNow() - start;
    } while (t < 0.4 || n < 5);
    return t * 1000.0 / n;
}

void FillPixels(HPCANVAS c, bool translucent) {
    PXLOCKBITS lk;
    LockCanvasBits(c, &lk, 0);
    // A fixed seed gives the same pixels each time, so separate runs of the program compare like
    // with like.
    unsigned seed = 1;
    for (int y = 0; y < lk.height; y++) {
        DWORD* row = (DWORD*)(lk.bits + y * lk.pitch);
        for (int x = 0; x < lk.width; x++) {
            // Unsigned arithmetic wraps on overflow, which the generator relies on.
            seed = seed * 1103515245u + 12345u;
            unsigned a = translucent ? (seed >> 24) : 255;
            unsigned v = (seed >> 8) & 0xFF;
            // Colours are premultiplied, as AC_SRC_ALPHA expects, so no channel exceeds its alpha.
            // With v = 200 and a = 128, c8 is 100 and the pixel holds 100, 50 and 33.
            unsigned c8 = v * a / 255;
            row[x] = (a << 24) | (c8 << 16) | ((c8 / 2) << 8) | (c8 / 3);
        }
    }
    UnlockCanvasBits(c, 0);
}

void Report(const char* what, double px, double gdi) {
    printf("%-52s Pentrix %7.3f ms   GDI %7.3f ms   GDI/Pentrix %5.2f\n", what, px, gdi, gdi / px);
}

}  // namespace

int main() {
    HPCANVAS dst = CreateCanvas(kSize, kSize, 0);
    HPCANVAS opaque = CreateCanvas(kSize, kSize, 0);
    HPCANVAS translucent = CreateCanvas(kSize, kSize, 0);
    if (!dst || !opaque || !translucent) {
        printf("cannot create canvases\n");
        return 1;
    }
    FillPixels(dst, false);
    FillPixels(opaque, false);
    FillPixels(translucent, true);
    SetCanvasFilter(translucent, PX_FILTER_ALPHA);
    HDC dstDc = GetCanvasHandle(dst);
    RECT all = {0, 0, kSize, kSize};

    printf("1024x1024, one run under the same process\n");
    {
        double px = Time([&] { BlendCanvas(dst, &all, opaque, &all, 128); });
        // The alpha format is 0, so GDI ignores the pixels' alpha byte and applies only the
        // constant 128, about half.
        BLENDFUNCTION bf = {AC_SRC_OVER, 0, 128, 0};
        double gdi = Time([&] {
            AlphaBlend(dstDc, 0, 0, kSize, kSize, GetCanvasHandle(opaque), 0, 0, kSize, kSize, bf);
        });
        Report("constant alpha 128, opaque source (AlphaBlend)", px, gdi);
    }
    {
        double px = Time([&] { BlendCanvas(dst, &all, translucent, &all, 255); });
        // The constant 255 leaves the pixels' own alpha as the only weight.
        BLENDFUNCTION bf = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        double gdi = Time([&] {
            AlphaBlend(dstDc, 0, 0, kSize, kSize, GetCanvasHandle(translucent), 0, 0, kSize, kSize, bf);
        });
        Report("per-pixel alpha (AlphaBlend AC_SRC_ALPHA)", px, gdi);
    }
    {
        double px = Time([&] { BlendCanvas(dst, &all, translucent, &all, 128); });
        // Both weights multiply here: a pixel alpha of 200 at constant 128 counts as about 100.
        BLENDFUNCTION bf = {AC_SRC_OVER, 0, 128, AC_SRC_ALPHA};
        double gdi = Time([&] {
            AlphaBlend(dstDc, 0, 0, kSize, kSize, GetCanvasHandle(translucent), 0, 0, kSize, kSize, bf);
        });
        Report("per-pixel alpha at constant 128 (AlphaBlend)", px, gdi);
    }
    {
        // An opaque source at full constant alpha simply replaces the target, so BitBlt is the
        // matching GDI call.
        double px = Time([&] { BlendCanvas(dst, &all, opaque, &all, 255); });
        double gdi = Time([&] { BitBlt(dstDc, 0, 0, kSize, kSize, GetCanvasHandle(opaque), 0, 0, SRCCOPY); });
        Report("copy at 255 (BitBlt)", px, gdi);
    }

    // Nine-grid of a 64x64 texture with 16-pixel margins stretched to the whole canvas.
    const int tw = 64, m = 16;
    // The first pass uses an opaque texture and StretchBlt, the second a translucent one and
    // AlphaBlend.
    for (int pass = 0; pass < 2; pass++) {
        bool alpha = pass == 1;
        HPTEXTURE tex = CreateTexture(tw, tw);
        PXLOCKBITS lk;
        LockTextureBits(tex, &lk, 0);
        for (int i = 0; i < tw * tw; i++) {
            // The alpha cycles with the pixel index and blue is premultiplied by it: i = 100 gives
            // alpha 188 and blue 73.
            unsigned a = alpha ? (i * 7) & 255 : 255;
            ((DWORD*)lk.bits)[i] = (a << 24) | ((i & 255) * a / 255);
        }
        UnlockTextureBits(tex, 0);
        SetTextureFilter(tex, alpha ? PX_FILTER_ALPHA : 0);
        RECT margins = {m, m, m, m};
        HDC texDc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(texDc, GetTextureHandle(tex));
        // Cell edges in the texture and on the canvas: 0, 16, 48, 64 against 0, 16, 1008, 1024.
        // Corners keep their 16 pixels, while the middle cell grows from 32 to 992 both ways.
        int sx[4] = {0, m, tw - m, tw}, dx[4] = {0, m, kSize - m, kSize};
        BLENDFUNCTION bf = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        auto gdiNine = [&] {
            for (int j = 0; j < 3; j++)
                for (int i = 0; i < 3; i++) {
                    int w = dx[i + 1] - dx[i], h = dx[j + 1] - dx[j];
                    int swd = sx[i + 1] - sx[i], sh = sx[j + 1] - sx[j];
                    if (alpha)
                        AlphaBlend(dstDc, dx[i], dx[j], w, h, texDc, sx[i], sx[j], swd, sh, bf);
                    else
                        StretchBlt(dstDc, dx[i], dx[j], w, h, texDc, sx[i], sx[j], swd, sh, SRCCOPY);
                }
        };
        // Has to precede the timing because it selects how StretchBlt scales. COLORONCOLOR does no
        // averaging, which makes it the counterpart of the plain nine-grid.
        SetStretchBltMode(dstDc, COLORONCOLOR);
        double gdi = Time(gdiNine);
        SelectObject(texDc, old);  // the texture's bitmap may be in one DC at a time
        double px = Time([&] { DrawTexture9Grid(dst, &all, tex, nullptr, &margins, PX_DRAW_PLAIN); });
        // There is no separate GDI run for smooth drawing; its report line reuses the gdi time
        // measured above.
        double smooth = Time([&] { DrawTexture9Grid(dst, &all, tex, nullptr, &margins, PX_DRAW_SMOOTH); });
        Report(alpha ? "nine-grid, per-pixel alpha (9 x AlphaBlend)" : "nine-grid, opaque (9 x StretchBlt)", px, gdi);
        Report(alpha ? "nine-grid smooth, per-pixel alpha (vs the same)" : "nine-grid smooth, opaque (vs the same)",
               smooth, gdi);
        // The texture's bitmap was already selected out, so the DC can go first and the texture
        // after it.
        DeleteDC(texDc);
        DeleteTexture(tex);
    }
    DeleteCanvas(dst);
    DeleteCanvas(opaque);
    DeleteCanvas(translucent);
    return 0;
}
