// Texture drawing: stretch, nine-grid, tile, centre, colour key, regions.
#include "PxTestUtil.h"
#include "mirrane/image/CxImage.h"

using namespace pxtest;

namespace {

// Every pixel distinct and opaque: 0xFF, x, y, tag.
std::vector<DWORD> Numbered(int w, int h, unsigned tag = 0) {
    std::vector<DWORD> px;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) px.push_back(Argb(255, x, y, tag));
    return px;
}

const DWORD kBack = 0xFF0A0B0C;

}  // namespace

TEST(PentrixTexture, StretchNearestAndSmooth) {
    TextureHolder t(MakeTexture(2, 2, {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004}));
    CanvasHolder c(CreateCanvas(6, 6, 0));
    RECT r = {1, 1, 5, 5};
    ASSERT_TRUE(DrawTexture(c, &r, t, nullptr, PX_DRAW_PLAIN));
    DWORD want[4] = {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004};
    for (int y = 1; y < 5; y++)
        for (int x = 1; x < 5; x++) EXPECT_EQ(want[((y - 1) / 2) * 2 + (x - 1) / 2], CanvasPixel(c, x, y));
    EXPECT_EQ(0u, CanvasPixel(c, 0, 0));
    EXPECT_EQ(0u, CanvasPixel(c, 5, 5));

    // Bilinear of one colour stays that colour; corners of a 2x2 stretched to 8x8 keep their colours.
    TextureHolder flat(MakeTexture(3, 3, std::vector<DWORD>(9, 0xFF336699)));
    RECT big = {0, 0, 6, 6};
    ASSERT_TRUE(DrawTexture(c, &big, flat, nullptr, PX_DRAW_SMOOTH));
    for (DWORD p : CanvasPixels(c)) EXPECT_EQ(0xFF336699u, p);
    TextureHolder two(MakeTexture(2, 1, {0xFF000000, 0xFF0000FF}));
    CanvasHolder line(CreateCanvas(8, 1, 0));
    RECT lr = {0, 0, 8, 1};
    ASSERT_TRUE(DrawTexture(line, &lr, two, nullptr, PX_DRAW_SMOOTH));
    EXPECT_EQ(0xFF000000u, CanvasPixel(line, 0, 0));
    EXPECT_EQ(0xFF0000FFu, CanvasPixel(line, 7, 0));
    for (int x = 1; x < 8; x++) EXPECT_GE(B(CanvasPixel(line, x, 0)), B(CanvasPixel(line, x - 1, 0)));

    // A source part: the right column only.
    RECT src = {1, 0, 2, 2};
    ASSERT_TRUE(DrawTexture(c, &r, t, &src, PX_DRAW_PLAIN));
    EXPECT_EQ(0xFF000002u, CanvasPixel(c, 1, 1));
    EXPECT_EQ(0xFF000004u, CanvasPixel(c, 4, 4));
    EXPECT_FALSE(DrawTexture(c, nullptr, t, nullptr, 0));
}

TEST(PentrixTexture, NineGridCornersStayUnscaled) {
    const int tw = 12, th = 10;
    RECT m = {3, 2, 4, 5};  // left, top, right, bottom widths
    TextureHolder t(MakeTexture(tw, th, Numbered(tw, th)));
    SIZE sizes[] = {{12, 10}, {7, 7}, {40, 23}, {100, 7}, {8, 60}};
    for (SIZE s : sizes) {
        for (DWORD flags : {(DWORD)PX_DRAW_PLAIN, (DWORD)PX_DRAW_SMOOTH}) {
            SCOPED_TRACE(testing::Message() << s.cx << "x" << s.cy << " flags " << flags);
            CanvasHolder c(CreateCanvas(s.cx + 4, s.cy + 4, 0));
            FillCanvasRaw(c, kBack);
            RECT r = {2, 2, 2 + s.cx, 2 + s.cy};
            ASSERT_TRUE(DrawTexture9Grid(c, &r, t, nullptr, &m, flags));
            // The four corners are the texture's corners, pixel for pixel.
            for (int y = 0; y < th; y++)
                for (int x = 0; x < tw; x++) {
                    bool left = x < m.left, right = x >= tw - m.right, top = y < m.top, bottom = y >= th - m.bottom;
                    if (!((left || right) && (top || bottom))) continue;
                    int dx = left ? 2 + x : 2 + s.cx - (tw - x);
                    int dy = top ? 2 + y : 2 + s.cy - (th - y);
                    ASSERT_EQ(Argb(255, x, y, 0), CanvasPixel(c, dx, dy)) << "corner pixel " << x << "," << y;
                }
            // Edges keep the source's position across their thickness: the top edge's rows are rows 0-1.
            for (int y = 0; y < m.top; y++) EXPECT_EQ((unsigned)y, G(CanvasPixel(c, 2 + s.cx / 2, 2 + y)));
            for (int x = 0; x < m.left; x++) EXPECT_EQ((unsigned)x, R(CanvasPixel(c, 2 + x, 2 + s.cy / 2)));
            // The centre (when the target has one) samples the source's centre only.
            if (s.cx > m.left + m.right && s.cy > m.top + m.bottom) {
                for (int y = 2 + m.top; y < 2 + s.cy - m.bottom; y++)
                    for (int x = 2 + m.left; x < 2 + s.cx - m.right; x++) {
                        DWORD p = CanvasPixel(c, x, y);
                        ASSERT_TRUE(R(p) >= (unsigned)m.left && R(p) < (unsigned)(tw - m.right) &&
                                    G(p) >= (unsigned)m.top && G(p) < (unsigned)(th - m.bottom))
                            << x << "," << y;
                    }
            }
            // Nothing outside the target.
            EXPECT_EQ(kBack, CanvasPixel(c, 1, 1));
            EXPECT_EQ(kBack, CanvasPixel(c, s.cx + 2, s.cy + 2));
        }
    }
}

TEST(PentrixTexture, NineGridSmallerThanMarginsShrinksThem) {
    TextureHolder t(MakeTexture(10, 10, Numbered(10, 10)));
    RECT m = {4, 4, 4, 4};
    CanvasHolder c(CreateCanvas(4, 4, 0));
    RECT r = {0, 0, 4, 4};
    ASSERT_TRUE(DrawTexture9Grid(c, &r, t, nullptr, &m, 0));
    // Each quarter of the target comes from its own corner of the source.
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 4; x++) {
            DWORD p = CanvasPixel(c, x, y);
            EXPECT_EQ(x < 2, R(p) < 4) << x << "," << y;
            EXPECT_EQ(y < 2, G(p) < 4) << x << "," << y;
        }
    for (DWORD p : CanvasPixels(c)) EXPECT_EQ(255u, A(p));  // every target pixel drawn
}

TEST(PentrixTexture, TileRepeatsFromTheTopLeftAndClips) {
    TextureHolder t(MakeTexture(3, 2, Numbered(3, 2, 7)));
    CanvasHolder c(CreateCanvas(12, 8, 0));
    FillCanvasRaw(c, kBack);
    SetViewportOrg(c, 1, 0, nullptr);
    RECT r = {1, 2, 9, 7};  // device columns 2..9, rows 2..6
    ASSERT_TRUE(DrawTextureTile(c, &r, t, nullptr, 0));
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 12; x++) {
            bool in = x >= 2 && x < 10 && y >= 2 && y < 7;
            DWORD want = in ? Argb(255, (x - 2) % 3, (y - 2) % 2, 7) : kBack;
            ASSERT_EQ(want, CanvasPixel(c, x, y)) << x << "," << y;
        }
    // A source part tiles that part only.
    RECT part = {1, 0, 3, 1};
    FillCanvasRaw(c, kBack);
    ASSERT_TRUE(DrawTextureTile(c, &r, t, &part, 0));
    EXPECT_EQ(Argb(255, 1, 0, 7), CanvasPixel(c, 2, 2));
    EXPECT_EQ(Argb(255, 2, 0, 7), CanvasPixel(c, 3, 3));
    EXPECT_EQ(Argb(255, 1, 0, 7), CanvasPixel(c, 4, 6));
}

TEST(PentrixTexture, CenterCentresAndClips) {
    TextureHolder t(MakeTexture(4, 4, Numbered(4, 4, 9)));
    struct Case {
        RECT target;
    } cases[] = {{{0, 0, 10, 8}}, {{1, 1, 3, 4}}, {{2, 2, 7, 7}}};
    for (const Case& k : cases) {
        CanvasHolder c(CreateCanvas(12, 12, 0));
        FillCanvasRaw(c, kBack);
        ASSERT_TRUE(DrawTextureCenter(c, &k.target, t, nullptr, 0));
        int w = k.target.right - k.target.left, h = k.target.bottom - k.target.top;
        int ox = k.target.left + (w - 4) / 2, oy = k.target.top + (h - 4) / 2;
        for (int y = 0; y < 12; y++)
            for (int x = 0; x < 12; x++) {
                bool inTarget = x >= k.target.left && x < k.target.right && y >= k.target.top && y < k.target.bottom;
                bool inImage = x >= ox && x < ox + 4 && y >= oy && y < oy + 4;
                DWORD want = inTarget && inImage ? Argb(255, x - ox, y - oy, 9) : kBack;
                ASSERT_EQ(want, CanvasPixel(c, x, y)) << x << "," << y;
            }
    }
}

TEST(PentrixTexture, KeyColourIsNeverDrawn) {
    const DWORD key = 0xFF00FF;
    std::vector<DWORD> px = {0xFFFF00FF, 0xFF112233, 0x00FF00FF, 0xFFFF00FE, 0xFFFF00FF, 0xFF445566};
    for (DWORD extra : {(DWORD)0, (DWORD)PX_FILTER_ALPHA}) {
        TextureHolder t(MakeTexture(3, 2, px, PX_FILTER_KEY | key | extra));
        // Unscaled and nearest: key pixels (alpha aside) leave the target as it was.
        CanvasHolder c(CreateCanvas(3, 2, 0));
        FillCanvasRaw(c, kBack);
        RECT r = {0, 0, 3, 2};
        ASSERT_TRUE(DrawTexture(c, &r, t, nullptr, 0));
        EXPECT_EQ(kBack, CanvasPixel(c, 0, 0));
        EXPECT_EQ(0xFF112233u, CanvasPixel(c, 1, 0));
        EXPECT_EQ(kBack, CanvasPixel(c, 2, 0));
        EXPECT_EQ(0xFFFF00FEu, CanvasPixel(c, 0, 1));
        EXPECT_EQ(kBack, CanvasPixel(c, 1, 1));
        // Scaled smoothly: no target pixel takes on the key colour.
        CanvasHolder big(CreateCanvas(17, 9, 0));
        FillCanvasRaw(big, kBack);
        RECT br = {0, 0, 17, 9};
        ASSERT_TRUE(DrawTexture(big, &br, t, nullptr, PX_DRAW_SMOOTH));
        for (DWORD p : CanvasPixels(big)) EXPECT_NE(0xFF00FFu, p & 0xFFFFFF);
        // Tiles and nine-grids skip them too.
        FillCanvasRaw(big, kBack);
        ASSERT_TRUE(DrawTextureTile(big, &br, t, nullptr, 0));
        EXPECT_EQ(kBack, CanvasPixel(big, 3, 0));
        EXPECT_EQ(0xFF112233u, CanvasPixel(big, 4, 0));
    }
}

TEST(PentrixTexture, RegionOfDrawnPixelsWithHoles) {
    // 6x5 texture with per-pixel alpha: a transparent 2x2 hole at (2,1) and a transparent right column.
    std::vector<DWORD> px(30, 0xFF808080);
    for (int y = 0; y < 5; y++) px[y * 6 + 5] = 0;
    px[1 * 6 + 2] = px[1 * 6 + 3] = px[2 * 6 + 2] = px[2 * 6 + 3] = 0;
    px[4 * 6 + 0] = 0x7F7F7F7F;  // less than half opaque: outside
    px[4 * 6 + 1] = 0x80808080;  // half: inside
    TextureHolder t(MakeTexture(6, 5, px, PX_FILTER_ALPHA));
    HRGN rgn = CreateTextureRgn(t, nullptr);
    ASSERT_NE(nullptr, rgn);
    for (int y = 0; y < 5; y++)
        for (int x = 0; x < 6; x++) EXPECT_EQ((px[y * 6 + x] >> 24) >= 128, PtInRegion(rgn, x, y) != 0) << x << "," << y;
    RECT box;
    GetRgnBox(rgn, &box);
    EXPECT_EQ(0, box.left);
    EXPECT_EQ(5, box.right);
    DeleteObject(rgn);

    // A source part keeps texture coordinates.
    RECT part = {2, 1, 5, 3};
    rgn = CreateTextureRgn(t, &part);
    EXPECT_FALSE(PtInRegion(rgn, 2, 1));
    EXPECT_TRUE(PtInRegion(rgn, 4, 1));
    EXPECT_FALSE(PtInRegion(rgn, 0, 0));  // outside the part
    DeleteObject(rgn);

    // Colour key: the key pixels are the holes; without flags every pixel counts.
    SetTextureFilter(t, PX_FILTER_KEY | 0x808080);
    rgn = CreateTextureRgn(t, nullptr);
    EXPECT_FALSE(PtInRegion(rgn, 0, 0));
    EXPECT_TRUE(PtInRegion(rgn, 2, 1));
    DeleteObject(rgn);
    SetTextureFilter(t, 0);
    rgn = CreateTextureRgn(t, nullptr);
    GetRgnBox(rgn, &box);
    EXPECT_EQ(6, box.right);
    EXPECT_EQ(5, box.bottom);
    DeleteObject(rgn);

    // Nothing drawn gives an empty region, not a failure.
    TextureHolder empty(MakeTexture(3, 3, std::vector<DWORD>(9, 0), PX_FILTER_ALPHA));
    rgn = CreateTextureRgn(empty, nullptr);
    ASSERT_NE(nullptr, rgn);
    EXPECT_EQ(NULLREGION, GetRgnBox(rgn, &box));
    DeleteObject(rgn);
    EXPECT_EQ(nullptr, CreateTextureRgn(0, nullptr));
}

TEST(PentrixTexture, EveryImageTheImageClassesAcceptGetsATexture) {
    const int side = CXIMAGE_MAX_SIDE;
    for (SIZE s : {SIZE{side, 1}, SIZE{1, side}}) {
        TextureHolder t(CreateTexture(s.cx, s.cy));
        EXPECT_TRUE(t.h != 0) << s.cx << " x " << s.cy;
    }
    TextureHolder over(CreateTexture(side + 1, 1));
    EXPECT_TRUE(over.h == 0);
}
