// Images and GDI: drawing with alpha into a DC, bitmaps in and out.
#include "ImageTestUtil.h"

using namespace imgtest;

namespace {

// A top-down 32-bit bitmap selected into its own memory DC: what is drawn through dc can be read
// straight from px.
struct Dib {
    HDC dc = nullptr;
    HBITMAP bmp = nullptr;
    HGDIOBJ old = nullptr;
    DWORD* px = nullptr;
    int w = 0, h = 0;
    Dib(int width, int height, DWORD fill) : w(width), h(height) {
        BITMAPINFO bi = {};
        bi.bmiHeader.biSize = sizeof bi.bmiHeader;
        bi.bmiHeader.biWidth = w;
        // The negative height puts the top row first, and 32-bit rows need no padding, so px[y * w
        // + x] counts y from the top.
        bi.bmiHeader.biHeight = -h;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        bmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, (void**)&px, nullptr, 0);
        dc = CreateCompatibleDC(nullptr);
        old = SelectObject(dc, bmp);
        for (int i = 0; i < w * h; i++) px[i] = fill;
    }
    ~Dib() {
        // A bitmap still selected into a DC cannot be deleted, so the old one goes back first.
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bmp);
    }
    DWORD At(int x, int y) {
        // GDI may still hold batched drawing calls; without the flush px could show the state
        // before them.
        GdiFlush();
        return px[y * w + x];
    }
};

}  // namespace

TEST(ImageGdi, DrawBlendsAlphaAndSkipsTheTransparentIndex) {
    CxImage img;
    ASSERT_NE(nullptr, img.Create(2, 2, 8));
    img.SetPaletteColor(1, 255, 0, 0);
    img.SetPaletteColor(2, 0, 255, 0);
    img.SetPixelIndex(0, 1, 1);  // top-left red
    img.SetPixelIndex(1, 1, 2);  // top-right green
    img.SetPixelIndex(0, 0, 3);  // bottom-left: transparent
    img.SetPixelIndex(1, 0, 1);
    img.SetTransIndex(3);
    Dib d(6, 6, 0xFF0000FF);
    RECT r = {1, 1, 5, 5};  // doubled
    RECT drawn;
    ASSERT_NE(0, img.Draw(d.dc, r, nullptr, &drawn, false));
    EXPECT_TRUE(EqualRect(&r, &drawn));
    EXPECT_EQ(0xFFFF0000u, d.At(1, 1));
    // Each source pixel covers 2x2 here: (4, 2) is column (4 - 1) / 2 = 1, row (2 - 1) / 2 = 0,
    // the green one.
    EXPECT_EQ(0xFF00FF00u, d.At(4, 2));
    EXPECT_EQ(0xFF0000FFu, d.At(1, 4));  // transparent: the background shows
    EXPECT_EQ(0xFFFF0000u, d.At(4, 4));
    EXPECT_EQ(0xFF0000FFu, d.At(0, 0));

    // Straight alpha 128 over blue, and a clip rectangle.
    CxImage half;
    ASSERT_NE(nullptr, half.Create(1, 1, 32));
    // RGBQUAD lists blue, green, red, so this is red.
    half.SetPixelColor(0, 0, RGBQUAD{0, 0, 255, 128}, true);
    Dib e(4, 4, 0xFF0000FF);
    RECT all = {0, 0, 4, 4}, clip = {0, 0, 2, 4};
    ASSERT_NE(0, half.Draw(e.dc, all, &clip, &drawn, true));
    // The reported rectangle is the target cut down to the clip.
    EXPECT_TRUE(EqualRect(&clip, &drawn));
    DWORD p = e.At(1, 1);
    // Red gives 255 * 128 / 255 = 128 and the blue background keeps 127; the tolerance allows for
    // rounding.
    EXPECT_NEAR(128, (int)((p >> 16) & 255), 2);
    EXPECT_NEAR(127, (int)(p & 255), 2);
    EXPECT_EQ(0xFF0000FFu, e.At(3, 1));  // clipped away
    RECT empty = {2, 2, 2, 2};
    EXPECT_EQ(0, half.Draw(e.dc, empty));
}

TEST(ImageGdi, BitmapsInAndOut) {
    CxImage img;
    ASSERT_NE(nullptr, img.Create(3, 2, 24));
    img.SetPixelColor(0, 1, RGB(1, 2, 3));  // top-left
    img.SetPixelColor(2, 0, RGB(200, 100, 50));
    HBITMAP bmp = img.MakeBitmap(nullptr);
    ASSERT_NE(nullptr, bmp);
    BITMAP bm;
    ASSERT_TRUE(GetObjectW(bmp, sizeof bm, &bm));
    EXPECT_EQ(3, bm.bmWidth);
    EXPECT_EQ(2, bm.bmHeight);
    CxImage back;
    ASSERT_TRUE(back.CreateFromHBITMAP(bmp));
    EXPECT_EQ(24u, back.GetBpp());
    EXPECT_EQ(0x010203u, Rgb(TopPixel(back, 0, 0)));
    // Pixel (2, 0) from the bottom is (2, 1) from the top; 200, 100, 50 is C8 64 32 in hex.
    EXPECT_EQ(0xC86432u, Rgb(TopPixel(back, 2, 1)));
    DeleteObject(bmp);
    EXPECT_FALSE(back.CreateFromHBITMAP(nullptr));
    CxImage none;
    EXPECT_EQ(nullptr, none.MakeBitmap());
}
