// Colorize and grey: the identity, known shifts, and one colour order for colours and textures.
#include "PxTestUtil.h"

using namespace pxtest;

TEST(PentrixColor, ZeroShiftIsTheIdentity) {
    for (unsigned r = 0; r < 256; r += 17)
        for (unsigned g = 0; g < 256; g += 51)
            for (unsigned b = 0; b < 256; b += 15) {
                DWORD c = Argb(0x7F, r, g, b);
                ASSERT_EQ(c, xARGBColorize(c, 0, 0, 0));
            }
    TextureHolder t(MakeTexture(2, 1, {0x80402010, 0xFF123456}, PX_FILTER_ALPHA));
    ASSERT_TRUE(ColorizeTexture(t, 0, 0, 0));
    EXPECT_EQ(0x80402010u, TexturePixel(t, 0, 0));
    EXPECT_EQ(0xFF123456u, TexturePixel(t, 1, 0));
}

TEST(PentrixColor, KnownShifts) {
    struct Case {
        DWORD in;
        double h, s, l;
        DWORD out;
    } cases[] = {
        {0xFFFF0000, 2.0 / 3, 0, 0, 0xFF00FF00},   // red turned a third of a turn: green
        {0xFFFF0000, 4.0 / 3, 0, 0, 0xFF0000FF},   // two thirds: blue
        {0xFFFF0000, -2.0 / 3, 0, 0, 0xFF0000FF},  // backwards a third: blue
        {0xFF00FF00, 1.0, 0, 0, 0xFFFF00FF},       // half a turn: the complement
        {0xFFFF0000, 0, -1, 0, 0xFF808080},        // no saturation: grey of the same lightness
        {0xFF336699, 0, 0, 1, 0xFFFFFFFF},         // full lightness: white
        {0xFF336699, 0, 0, -1, 0xFF000000},        // none: black
        {0x40FF0000, 2.0 / 3, 0, 0, 0x4000FF00},   // alpha is kept
        {0xFF808080, 0.5, 0, 0, 0xFF808080},       // grey has no hue to turn
    };
    for (const Case& k : cases)
        EXPECT_EQ(k.out, xARGBColorize(k.in, k.h, k.s, k.l))
            << std::hex << k.in << " " << k.h << "," << k.s << "," << k.l;
    // Lightness +0.25 on 128 grey: (128 / 255 + 0.25) * 255 = 191.75 -> 192.
    EXPECT_EQ(0xFFC0C0C0u, xARGBColorize(0xFF808080, 0, 0, 0.25));
}

TEST(PentrixColor, TextureAndColourShareOneChannelOrder) {
    // Opaque texture pixels come out exactly as the same values through xARGBColorize.
    std::vector<DWORD> px = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF336699, 0xFFFF00FF, 0xFF102030};
    const double h = 0.3, s = -0.2, l = 0.1;
    TextureHolder t(MakeTexture(6, 1, px, 0));
    ASSERT_TRUE(ColorizeTexture(t, h, s, l));
    for (int i = 0; i < 6; i++) EXPECT_EQ(xARGBColorize(px[i], h, s, l), TexturePixel(t, i, 0)) << i;

    // Premultiplied pixels are shifted as their straight colour: a half-transparent red turned to green.
    TextureHolder a(MakeTexture(2, 1, {0x80800000, 0x00000000}, PX_FILTER_ALPHA));
    ASSERT_TRUE(ColorizeTexture(a, 2.0 / 3, 0, 0));
    EXPECT_EQ(0x80008000u, TexturePixel(a, 0, 0));
    EXPECT_EQ(0u, TexturePixel(a, 1, 0));
}

TEST(PentrixColor, ColourKeyMovesWithItsPixels) {
    const DWORD key = 0xFF00FF;
    TextureHolder t(MakeTexture(2, 1, {0xFFFF00FF, 0xFF2080C0}, PX_FILTER_KEY | key));
    const double h = 0.4, s = 0.1, l = -0.1;
    ASSERT_TRUE(ColorizeTexture(t, h, s, l));
    DWORD newKey = xARGBColorize(0xFF000000 | key, h, s, l) & 0xFFFFFF;
    EXPECT_EQ(PX_FILTER_KEY | newKey, GetTextureFilter(t));
    EXPECT_EQ(0xFF000000u | newKey, TexturePixel(t, 0, 0));
    // Still keyed out when drawn.
    CanvasHolder c(CreateCanvas(2, 1, 0));
    FillCanvasRaw(c, 0xFF000000);
    RECT r = {0, 0, 2, 1};
    DrawTexture(c, &r, t, nullptr, 0);
    EXPECT_EQ(0xFF000000u, CanvasPixel(c, 0, 0));
    EXPECT_EQ(TexturePixel(t, 1, 0), CanvasPixel(c, 1, 0));
}

TEST(PentrixColor, GrayKeepsAlphaAndKeyPixels) {
    TextureHolder t(MakeTexture(4, 1, {0xFFFF0000, 0xFFFFFFFF, 0x80404040, 0xFFFF00FF}, PX_FILTER_KEY | 0xFF00FF));
    ASSERT_TRUE(GrayTexture(t));
    EXPECT_EQ(0xFF4D4D4Du, TexturePixel(t, 0, 0));  // 255 * 77 / 256 rounded
    EXPECT_EQ(0xFFFFFFFFu, TexturePixel(t, 1, 0));
    EXPECT_EQ(0x80404040u, TexturePixel(t, 2, 0));
    EXPECT_EQ(0xFFFF00FFu, TexturePixel(t, 3, 0));  // the key stays keyed
    for (int i = 0; i < 3; i++) {
        DWORD p = TexturePixel(t, i, 0);
        EXPECT_EQ(R(p), G(p));
        EXPECT_EQ(G(p), B(p));
    }
    EXPECT_FALSE(GrayTexture(0));
    EXPECT_FALSE(ColorizeTexture(0, 1, 0, 0));
}
