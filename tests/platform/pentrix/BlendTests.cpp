// Blending: premultiplied source-over at constant alpha 0, 128 and 255, byte for byte against the
// reference formulas; widths that are not a multiple of four exercise the vector loops' tails.
#include "PxTestUtil.h"

using namespace pxtest;

namespace {

const int kW = 7, kH = 3;

void FillRandom(HPCANVAS c, unsigned seed) {
    PXLOCKBITS lk = {};
    ASSERT_TRUE(LockCanvasBits(c, &lk, 0));
    for (int y = 0; y < lk.height; y++)
        for (int x = 0; x < lk.width; x++) *(DWORD*)(lk.bits + y * lk.pitch + x * 4) = PremulPixel(seed);
    UnlockCanvasBits(c, 0);
}

}  // namespace

TEST(PentrixBlend, BlendCanvasMatchesReference) {
    struct Case {
        DWORD srcFilter;
        int alpha;
    } cases[] = {
        {0, 0}, {0, 128}, {0, 255}, {PX_FILTER_ALPHA, 0}, {PX_FILTER_ALPHA, 128}, {PX_FILTER_ALPHA, 255},
        {PX_FILTER_ALPHA, 1}, {0, 254},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "filter " << std::hex << k.srcFilter << std::dec << " alpha " << k.alpha);
        CanvasHolder dst(CreateCanvas(kW, kH, 0)), src(CreateCanvas(kW, kH, 0));
        FillRandom(dst, 7);
        FillRandom(src, 11);
        SetCanvasFilter(src, k.srcFilter);
        std::vector<DWORD> before = CanvasPixels(dst), s = CanvasPixels(src);
        ASSERT_TRUE(BlendCanvas(dst, nullptr, src, nullptr, k.alpha));
        std::vector<DWORD> after = CanvasPixels(dst);
        for (size_t i = 0; i < after.size(); i++) {
            DWORD want;
            if (k.alpha == 0)
                want = before[i];
            else if (k.srcFilter & PX_FILTER_ALPHA)
                want = RefOver(before[i], s[i], k.alpha);
            else if (k.alpha == 255)
                want = s[i];  // an opaque source at 255 is a copy
            else
                want = RefOpaque(before[i], s[i], k.alpha);
            ASSERT_EQ(want, after[i]) << "pixel " << i;
        }
    }
}

TEST(PentrixBlend, EdgeAlphasOfPerPixelSources) {
    // Fully transparent source pixels leave the target; opaque ones replace it at alpha 255.
    CanvasHolder dst(CreateCanvas(5, 1, 0)), src(CreateCanvas(5, 1, 0));
    SetCanvasFilter(src, PX_FILTER_ALPHA);
    DWORD s[5] = {0x00000000, 0xFF102030, 0x80404040, 0x80000000, 0x01010101};
    for (int x = 0; x < 5; x++) {
        SetCanvasPixel(src, x, 0, s[x]);
        SetCanvasPixel(dst, x, 0, 0xFFC0C0C0);
    }
    ASSERT_TRUE(BlendCanvas(dst, nullptr, src, nullptr, 255));
    EXPECT_EQ(0xFFC0C0C0u, CanvasPixel(dst, 0, 0));
    EXPECT_EQ(0xFF102030u, CanvasPixel(dst, 1, 0));
    EXPECT_EQ(0xFFA0A0A0u, CanvasPixel(dst, 2, 0));  // 0x40 + 0xC0 * 127 / 255 = 0x40 + 0x60
    EXPECT_EQ(0xFF606060u, CanvasPixel(dst, 3, 0));
    EXPECT_EQ(RefOver(0xFFC0C0C0, 0x01010101, 255), CanvasPixel(dst, 4, 0));
}

TEST(PentrixBlend, RectanglesOriginsOverlapAndScaling) {
    // Copy within one canvas, shifted right by one: the source is read before it is overwritten.
    CanvasHolder c(CreateCanvas(6, 1, 0));
    for (int x = 0; x < 6; x++) SetCanvasPixel(c, x, 0, 0xFF000000 | x);
    RECT s = {0, 0, 5, 1}, d = {1, 0, 6, 1};
    ASSERT_TRUE(BlendCanvas(c, &d, c, &s, 255));
    for (int x = 1; x < 6; x++) EXPECT_EQ(0xFF000000u | (x - 1), CanvasPixel(c, x, 0));

    // Source rectangles are logical coordinates of the source canvas.
    CanvasHolder src(CreateCanvas(4, 4, 0)), dst(CreateCanvas(4, 4, 0));
    SetCanvasPixel(src, 2, 3, 0xFFABCDEF);
    SetWindowOrg(src, -2, -3, nullptr);  // logical (0, 0) is device (2, 3)
    RECT one = {0, 0, 1, 1};
    ASSERT_TRUE(BlendCanvas(dst, &one, src, &one, 255));
    EXPECT_EQ(0xFFABCDEFu, CanvasPixel(dst, 0, 0));

    // Different sizes scale by nearest pixel: 2x2 -> 4x4 doubles each pixel.
    CanvasHolder small(CreateCanvas(2, 2, 0)), big(CreateCanvas(4, 4, 0));
    DWORD q[4] = {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004};
    for (int i = 0; i < 4; i++) SetCanvasPixel(small, i % 2, i / 2, q[i]);
    ASSERT_TRUE(BlendCanvas(big, nullptr, small, nullptr, 255));
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 4; x++) EXPECT_EQ(q[(y / 2) * 2 + x / 2], CanvasPixel(big, x, y));

    // A source rectangle partly outside the source draws only what exists.
    CanvasHolder t(CreateCanvas(4, 1, 0));
    FillCanvasRaw(t, 0xFF111111);
    RECT out = {-2, 0, 2, 1}, to = {0, 0, 4, 1};
    ASSERT_TRUE(BlendCanvas(t, &to, small, &out, 255));
    EXPECT_EQ(0xFF111111u, CanvasPixel(t, 0, 0));
    EXPECT_EQ(0xFF111111u, CanvasPixel(t, 1, 0));
    EXPECT_EQ(q[0], CanvasPixel(t, 2, 0));
    EXPECT_EQ(q[1], CanvasPixel(t, 3, 0));
}

TEST(PentrixBlend, FillsArePremultipliedSourceOver) {
    CanvasHolder c(CreateCanvas(9, 2, 0));
    RECT r = {0, 0, 9, 1};
    ASSERT_TRUE(FillSolidRect(c, 0x80808080, &r));  // onto transparent black: the colour itself
    for (int x = 0; x < 9; x++) EXPECT_EQ(0x80808080u, CanvasPixel(c, x, 0));
    ASSERT_TRUE(FillSolidRect(c, 0x80808080, &r));  // again: over itself
    EXPECT_EQ(RefOver(0x80808080, 0x80808080, 255), CanvasPixel(c, 8, 0));
    RECT r2 = {0, 1, 9, 2};
    FillSolidRect(c, 0xFF123456, &r2);
    ASSERT_TRUE(FillSolidRect(c, 0x00000000, &r2));  // transparent: nothing
    EXPECT_EQ(0xFF123456u, CanvasPixel(c, 4, 1));
    ASSERT_TRUE(FillSolidRect(c, 0xFF654321, &r2));  // opaque: replaces
    EXPECT_EQ(0xFF654321u, CanvasPixel(c, 4, 1));
    EXPECT_FALSE(FillSolidRect(c, 0xFF654321, nullptr));
}

TEST(PentrixBlend, GradientEndRowsAreExact) {
    struct Case {
        int direction;
        int w, h;
    } cases[] = {{PX_GRADIENT_VERTICAL, 3, 10}, {PX_GRADIENT_HORIZONTAL, 10, 3}, {PX_GRADIENT_VERTICAL, 2, 1},
                 {PX_GRADIENT_HORIZONTAL, 2, 2}};
    const DWORD from = 0xFF0000FF, to = 0x80800000;
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "direction " << k.direction << " " << k.w << "x" << k.h);
        CanvasHolder c(CreateCanvas(k.w + 2, k.h + 2, 0));
        RECT r = {1, 1, 1 + k.w, 1 + k.h};
        ASSERT_TRUE(FillGradualRect(c, from, to, &r, k.direction));
        int n = k.direction == PX_GRADIENT_VERTICAL ? k.h : k.w;
        for (int i = 0; i < n; i++) {
            int x = k.direction == PX_GRADIENT_VERTICAL ? 1 : 1 + i;
            int y = k.direction == PX_GRADIENT_VERTICAL ? 1 + i : 1;
            DWORD p = CanvasPixel(c, x, y);
            if (i == 0) {
                EXPECT_EQ(from, p);
            }
            if (i == n - 1 && n > 1) {
                EXPECT_EQ(to, p);  // onto transparent black the colour itself
            }
            if (i > 0 && i < n - 1) {
                EXPECT_LE(B(p), B(CanvasPixel(c, k.direction == 1 ? x : x - 1, k.direction == 1 ? y - 1 : y)));
            }
        }
        EXPECT_EQ(0u, CanvasPixel(c, 0, 0));  // outside untouched
        EXPECT_EQ(0u, CanvasPixel(c, k.w + 1, k.h + 1));
    }
    CanvasHolder c(CreateCanvas(2, 2, 0));
    RECT r = {0, 0, 2, 2};
    EXPECT_FALSE(FillGradualRect(c, from, to, &r, 3));
}

TEST(PentrixBlend, DrawTextureAtAlphaFlagAndPlainCopy) {
    CanvasHolder c(CreateCanvas(6, 1, 0));
    FillCanvasRaw(c, 0xFF204060);
    std::vector<DWORD> px = {0x00000000, 0x80400000, 0xFFFFFFFF, 0x40102030, 0x12345678, 0x00000000};
    TextureHolder t(MakeTexture(6, 1, px, PX_FILTER_ALPHA));
    RECT r = {0, 0, 6, 1};
    ASSERT_TRUE(DrawTexture(c, &r, t, nullptr, 0));
    for (int x = 0; x < 6; x++) EXPECT_EQ(RefOver(0xFF204060, px[x], 255), CanvasPixel(c, x, 0)) << x;
    // Without the alpha flag the texture's pixels are copied as they are.
    SetTextureFilter(t, 0);
    ASSERT_TRUE(DrawTexture(c, &r, t, nullptr, 0));
    for (int x = 0; x < 6; x++) EXPECT_EQ(px[x], CanvasPixel(c, x, 0));
}
