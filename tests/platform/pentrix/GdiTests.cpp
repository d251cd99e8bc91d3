// Pentrix over GDI: outlines drawn by GDI pens with their alpha repaired, and text through a
// GDI-rendered white mask.
#include "PxTestUtil.h"

using namespace pxtest;

TEST(PentrixGdi, RectangleOutlineIsOpaqueWhereGdiDrew) {
    CanvasHolder c(CreateCanvas(10, 8, 0));
    SetCanvasFilter(c, PX_FILTER_ALPHA);
    HPEN pen = CreatePen(PS_INSIDEFRAME, 1, RGB(255, 0, 0));
    RECT r = {1, 1, 9, 7};
    ASSERT_TRUE(GeoRectangle(c, &r, pen, nullptr));
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 10; x++) {
            bool border = (x >= 1 && x <= 8 && (y == 1 || y == 6)) || (y >= 1 && y <= 6 && (x == 1 || x == 8));
            EXPECT_EQ(border ? 0xFFFF0000u : 0u, CanvasPixel(c, x, y)) << x << "," << y;
        }

    // A black pen is found just as well (the pixels, not their colour, tell what GDI drew), and
    // the canvas origins and clip region apply.
    CanvasHolder d(CreateCanvas(10, 8, 0));
    FillCanvasRaw(d, 0x40404040);
    HPEN black = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    SetViewportOrg(d, 1, 0, nullptr);
    HRGN clip = CreateRectRgn(0, 0, 5, 8);  // device coordinates
    SelectClipRgn(GetCanvasHandle(d), clip);
    DeleteObject(clip);
    RECT q = {0, 0, 8, 5};  // device (1,0)-(9,5)
    ASSERT_TRUE(GeoRectangle(d, &q, black, nullptr));
    EXPECT_EQ(0xFF000000u, CanvasPixel(d, 1, 0));
    EXPECT_EQ(0xFF000000u, CanvasPixel(d, 4, 4));
    EXPECT_EQ(0x40404040u, CanvasPixel(d, 5, 0));  // clipped away
    EXPECT_EQ(0x40404040u, CanvasPixel(d, 8, 2));  // clipped away (right edge)
    EXPECT_EQ(0x40404040u, CanvasPixel(d, 2, 2));  // inside: not filled
    DeleteObject(pen);
    DeleteObject(black);
}

TEST(PentrixGdi, RoundRectAndStyledPens) {
    // The focus rectangle style: a cosmetic PS_ALTERNATE pen draws every other pixel.
    CanvasHolder c(CreateCanvas(12, 6, 0));
    LOGBRUSH lb = {BS_SOLID, RGB(0x37, 0x37, 0x37), 0};
    HPEN dotted = ExtCreatePen(PS_COSMETIC | PS_ALTERNATE, 1, &lb, 0, nullptr);
    ASSERT_NE(nullptr, dotted);
    RECT r = {0, 0, 12, 6};
    ASSERT_TRUE(GeoRectangle(c, &r, dotted, nullptr));
    int on = 0, off = 0;
    for (int x = 0; x < 12; x++) {
        DWORD p = CanvasPixel(c, x, 0);
        if (p == 0xFF373737u)
            on++;
        else if (p == 0)
            off++;
    }
    EXPECT_EQ(12, on + off);  // only opaque grey or untouched
    EXPECT_GE(on, 5);
    EXPECT_GE(off, 5);
    DeleteObject(dotted);

    // Round corners leave the corner pixel untouched; the edges' middles are drawn and opaque.
    CanvasHolder d(CreateCanvas(20, 20, 0));
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 255));
    HBRUSH brush = CreateSolidBrush(RGB(0, 255, 0));
    RECT rr = {0, 0, 20, 20};
    SIZE corner = {8, 8};
    ASSERT_TRUE(GeoRoundRect(d, &rr, &corner, pen, brush));
    EXPECT_EQ(0u, CanvasPixel(d, 0, 0));
    EXPECT_EQ(0xFF0000FFu, CanvasPixel(d, 10, 0));
    EXPECT_EQ(0xFF0000FFu, CanvasPixel(d, 0, 10));
    EXPECT_EQ(0xFF00FF00u, CanvasPixel(d, 10, 10));  // the brush filled, opaque too
    for (DWORD p : CanvasPixels(d)) EXPECT_TRUE(p == 0 || A(p) == 255);
    EXPECT_TRUE(GeoRoundRect(d, &rr, &corner, nullptr, nullptr));  // nothing to draw
    EXPECT_FALSE(GeoRectangle(d, nullptr, pen, nullptr));
    DeleteObject(pen);
    DeleteObject(brush);
}

TEST(PentrixGdi, TextMaskCoverageCarriesTheColour) {
    const int w = 40, h = 24;
    TextureHolder mask(CreateTexture(w, h));
    HDC mem = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(mem, GetTextureHandle(mask));
    HFONT font = CreateFontW(-20, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, ANTIALIASED_QUALITY, 0, L"Tahoma");
    HGDIOBJ oldFont = SelectObject(mem, font);
    SetTextColor(mem, RGB(255, 255, 255));
    SetBkMode(mem, TRANSPARENT);
    TextOutW(mem, 1, 0, L"Wg", 2);
    SelectObject(mem, oldFont);
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(font);

    CanvasHolder c(CreateCanvas(w + 10, h + 10, 0));
    SetCanvasFilter(c, PX_FILTER_ALPHA);
    const DWORD back = 0x20102030;
    FillCanvasRaw(c, back);
    const DWORD color = 0xC0600030;  // premultiplied
    RECT src = {0, 0, w, h};
    ASSERT_TRUE(TextureTextOut(c, 5, 7, mask, &src, color));
    int full = 0, partial = 0;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            DWORD m = TexturePixel(mask, x, y);
            unsigned cov = (R(m) + 2 * G(m) + B(m) + 2) / 4;
            DWORD s = Argb(RoundDiv255(A(color) * cov), RoundDiv255(R(color) * cov), RoundDiv255(G(color) * cov),
                           RoundDiv255(B(color) * cov));
            DWORD want = cov == 0 ? back : RefOver(back, s, 255);
            ASSERT_EQ(want, CanvasPixel(c, x + 5, y + 7)) << x << "," << y;
            full += cov == 255;
            partial += cov > 0 && cov < 255;
        }
    EXPECT_GT(full + partial, 30);  // the text did render
    EXPECT_EQ(back, CanvasPixel(c, 0, 0));
    EXPECT_EQ(back, CanvasPixel(c, w + 9, h + 9));
}
