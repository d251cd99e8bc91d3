// Image operations: pixels and orientation, grey, colorize, resample, crop, colour reduction, mixing,
// thumbnails and the colour conversions.
#include "ImageTestUtil.h"

using namespace imgtest;

namespace {

// w x h, 24 bits, pixel (x, y from the top) = (x * 16, y * 16, 0x40).
void Gradient(CxImage* img, long w, long h) {
    // In a helper this assertion returns from the helper only; the calling test goes on.
    ASSERT_NE(nullptr, img->Create((DWORD)w, (DWORD)h, 24));
    // The row is flipped because SetPixelColor counts from the bottom. RGB keeps the low byte of
    // each value, so from x = 16 on red starts again at 0.
    for (long y = 0; y < h; y++)
        for (long x = 0; x < w; x++) img->SetPixelColor(x, h - 1 - y, RGB(x * 16, y * 16, 0x40));
}

}  // namespace

TEST(ImageOps, PixelsCountFromTheBottomLikeTheRows) {
    CxImage img;
    ASSERT_NE(nullptr, img.Create(3, 2, 24));
    img.SetPixelColor(0, 0, RGB(1, 2, 3));
    EXPECT_EQ(3, img.GetBits(0)[0]);  // bottom row, blue first
    EXPECT_EQ(1, img.GetBits(0)[2]);
    // Rows 0 and 1 exist; asking for one past the last gives null.
    EXPECT_EQ(nullptr, img.GetBits(2));
    // Three pixels take 9 bytes, and rows are padded to a multiple of four: 12.
    EXPECT_EQ(12u, img.GetEffWidth());
    RGBQUAD c = img.GetPixelColor(0, 0, true);
    EXPECT_EQ(255, c.rgbReserved);
    EXPECT_EQ(0, img.GetPixelColor(0, 0, false).rgbReserved);
    // Reading outside the image gives black instead of failing.
    EXPECT_EQ(0u, Rgb(img.GetPixelColor(-1, 0)));
    img.SetPixelColor(5, 5, RGB(9, 9, 9));  // outside: ignored

    // A translucent colour with alpha makes a 24-bit image 32 bits.
    img.SetPixelColor(1, 1, RGBQUAD{10, 20, 30, 128}, true);
    EXPECT_EQ(32u, img.GetBpp());
    EXPECT_EQ(128, img.AlphaGet(1, 1));
    // Pixels that were there before the alpha channel came in count as opaque, and their colours
    // stay.
    EXPECT_EQ(255, img.AlphaGet(0, 0));
    EXPECT_EQ(0x010203u, Rgb(img.GetPixelColor(0, 0)));
    img.AlphaDelete();
    EXPECT_EQ(24u, img.GetBpp());
    EXPECT_EQ(nullptr, img.Create(0, 5, 24));
    // This would need 40000 * 40000 * 3 = 4.8 billion bytes, more than a 32-bit size can hold.
    EXPECT_EQ(nullptr, img.Create(40000, 40000, 24));
    EXPECT_EQ(nullptr, img.Create(2, 2, 7));
    // A refused Create does not bring the earlier 3x2 picture back: the image ends up without
    // pixels.
    EXPECT_FALSE(img.IsValid());
}

TEST(ImageOps, PaletteTransparencyAndNearestIndex) {
    CxImage img;
    ASSERT_NE(nullptr, img.Create(4, 1, 8));
    img.SetPaletteColor(0, 0, 0, 0);
    img.SetPaletteColor(1, 255, 0, 0);
    img.SetPaletteColor(2, 0, 0, 250);
    // The source is the image's own palette, so SetPalette must cope with being handed its own
    // memory while it cuts the count to 3.
    img.SetPalette(img.GetPalette(), 3);
    EXPECT_EQ(3u, img.GetNumColors());
    // Three entries of four bytes each.
    EXPECT_EQ(12u, img.GetPaletteSize());
    EXPECT_EQ(2, img.GetNearestIndex(RGBQUAD{255, 0, 0, 0}));  // blue 255 -> the blue entry
    img.SetTransIndex(2);
    img.SetPixelIndex(1, 0, 2);
    EXPECT_EQ(0, img.GetPixelColor(1, 0).rgbReserved);
    EXPECT_TRUE(img.IsTransparent());
    img.SetPixelColor(2, 0, RGBQUAD{0, 0, 0, 0}, true);  // alpha 0 goes to the transparent index
    EXPECT_EQ(2, img.GetPixelIndex(2, 0));
    img.SetPixelColor(3, 0, RGB(250, 10, 10));
    // The palette has no exact match for (250, 10, 10); the red entry at 1 is the nearest.
    EXPECT_EQ(1, img.GetPixelIndex(3, 0));
    img.SetTransIndex(-5);
    // Negative values are stored as -1, the one value that stands for no transparent index.
    EXPECT_EQ(-1, img.GetTransIndex());
}

TEST(ImageOps, GrayAndColorize) {
    CxImage img;
    Gradient(&img, 4, 4);
    CxImage copy(img);
    // Zero shifts must return the exact colours, with no rounding loss on the way.
    ASSERT_TRUE(copy.Colorize(0, 0, 0));
    for (long y = 0; y < 4; y++)
        for (long x = 0; x < 4; x++) EXPECT_EQ(Rgb(img.GetPixelColor(x, y)), Rgb(copy.GetPixelColor(x, y)));

    CxImage red;
    ASSERT_NE(nullptr, red.Create(2, 1, 24));
    red.SetPixelColor(0, 0, RGB(255, 0, 0));
    red.SetPixelColor(1, 0, RGB(128, 128, 128));
    // A full turn of hue is 2.0 in these units, so 2.0 / 3 takes red to green.
    ASSERT_TRUE(red.Colorize(2.0 / 3, 0, 0));  // a third of a turn, as Pentrix does it
    EXPECT_EQ(0x00FF00u, Rgb(red.GetPixelColor(0, 0)));
    // Grey has no saturation, so turning the hue cannot change it.
    EXPECT_EQ(0x808080u, Rgb(red.GetPixelColor(1, 0)));

    // Paletted images shift and grey their palette; indices and transparency stay.
    CxImage pal;
    ASSERT_NE(nullptr, pal.Create(2, 1, 8));
    pal.SetPaletteColor(1, 255, 0, 0);
    pal.SetPixelIndex(1, 0, 1);
    pal.SetTransIndex(0);
    // Two thirds of a turn takes red to blue.
    ASSERT_TRUE(pal.Colorize(4.0 / 3, 0, 0));
    EXPECT_EQ(0x0000FFu, Rgb(pal.GetPaletteColor(1)));
    ASSERT_TRUE(pal.GrayScale());
    EXPECT_EQ(1, pal.GetPixelIndex(1, 0));
    EXPECT_EQ(0, pal.GetTransIndex());
    RGBQUAD g = pal.GetPaletteColor(1);
    EXPECT_EQ(g.rgbRed, g.rgbGreen);
    EXPECT_EQ(29, g.rgbBlue);  // (255 * 29 + 128) >> 8

    ASSERT_TRUE(img.GrayScale());
    for (long x = 0; x < 4; x++) {
        // Reading through GetPixelColor makes the check independent of the pixel format GrayScale
        // leaves behind.
        RGBQUAD c = img.GetPixelColor(x, 2);
        EXPECT_EQ(c.rgbRed, c.rgbBlue);
    }
}

TEST(ImageOps, ResampleNearestKeepsPaletteBilinearBlends) {
    CxImage pal;
    ASSERT_NE(nullptr, pal.Create(2, 2, 8));
    pal.SetPaletteColor(3, 1, 2, 3);
    pal.SetPixelIndex(0, 0, 1);
    pal.SetPixelIndex(1, 0, 2);
    pal.SetPixelIndex(0, 1, 3);
    pal.SetPixelIndex(1, 1, 4);
    pal.SetTransIndex(4);
    CxImage big;
    // Width grows by 2 and height by 3, so target (3, 5) must repeat source (3 / 2, 5 / 3) = (1,
    // 1), index 4. Indices are copied, not colours, which is why the palette and transparent index
    // carry over.
    ASSERT_TRUE(pal.Resample(4, 6, CXIMAGE_RESAMPLE_NEAREST, &big));
    EXPECT_EQ(8u, big.GetBpp());
    EXPECT_EQ(4, big.GetTransIndex());
    EXPECT_EQ(0x010203u, Rgb(big.GetPaletteColor(3)));
    for (long y = 0; y < 6; y++)
        for (long x = 0; x < 4; x++) EXPECT_EQ(pal.GetPixelIndex(x / 2, y / 3), big.GetPixelIndex(x, y));

    CxImage smooth;
    ASSERT_TRUE(pal.Resample(8, 8, CXIMAGE_RESAMPLE_BILINEAR, &smooth));
    EXPECT_EQ(32u, smooth.GetBpp());  // the transparent index became alpha
    // The outermost target pixels take their corner source pixel unmixed: (1, 1) is transparent,
    // (0, 0) is opaque.
    EXPECT_EQ(0, smooth.AlphaGet(7, 7));
    EXPECT_EQ(255, smooth.AlphaGet(0, 0));

    CxImage g;
    Gradient(&g, 2, 1);
    // Without a target image the result replaces the image itself.
    ASSERT_TRUE(g.Resample(8, 1, CXIMAGE_RESAMPLE_BILINEAR));
    EXPECT_EQ(24u, g.GetBpp());
    EXPECT_EQ(0u, g.GetPixelColor(0, 0).rgbRed);
    EXPECT_EQ(16u, g.GetPixelColor(7, 0).rgbRed);
    // The source reds are 0 and 16; blending between them may repeat a value but must not step
    // back.
    for (long x = 1; x < 8; x++) EXPECT_GE(g.GetPixelColor(x, 0).rgbRed, g.GetPixelColor(x - 1, 0).rgbRed);
    EXPECT_FALSE(g.Resample(0, 3));
}

TEST(ImageOps, CropTakesTopDownRectangles) {
    CxImage img;
    Gradient(&img, 10, 8);
    CxImage part;
    // Right and bottom are exclusive: 9 - 1 = 8 columns.
    ASSERT_TRUE(img.Crop(1, 0, 9, 8, &part));  // the centred 8x8 square of a 10x8 image
    EXPECT_EQ(8u, part.GetWidth());
    EXPECT_EQ(8u, part.GetHeight());
    EXPECT_EQ(0x100040u, Rgb(TopPixel(part, 0, 0)));
    ASSERT_TRUE(img.Crop(2, 3, 5, 5));
    EXPECT_EQ(3u, img.GetWidth());
    EXPECT_EQ(2u, img.GetHeight());
    EXPECT_EQ(0x203040u, Rgb(TopPixel(img, 0, 0)));
    // Pixel (2, 1) of the part is (2 + 2, 3 + 1) = (4, 4) of the source, hence 4 * 16 = 0x40 in
    // red and green.
    EXPECT_EQ(0x404040u, Rgb(TopPixel(img, 2, 1)));
    // An empty rectangle is refused, and the image keeps its 3x2 pixels, as the width check below
    // shows.
    EXPECT_FALSE(img.Crop(2, 2, 2, 5));
    EXPECT_TRUE(img.Crop(-5, -5, 100, 100));  // clamped to the image
    EXPECT_EQ(3u, img.GetWidth());
}

TEST(ImageOps, DecreaseBppWithAndWithoutAPalette) {
    CxImage img;
    ASSERT_NE(nullptr, img.Create(4, 2, 32));
    img.SetPixelColor(0, 0, RGBQUAD{0, 0, 255, 255}, true);    // red
    img.SetPixelColor(1, 0, RGBQUAD{250, 0, 0, 255}, true);    // nearly blue
    img.SetPixelColor(2, 0, RGBQUAD{0, 0, 0, 10}, true);       // transparent
    img.SetPixelColor(3, 0, RGBQUAD{128, 128, 128, 255}, true);

    // A given palette: nearest entries, the image's transparent index for clear pixels.
    RGBQUAD pal[4] = {{0, 0, 0, 0}, {0, 0, 255, 0}, {255, 0, 0, 0}, {200, 200, 200, 0}};
    CxImage a(img);
    // A 32-bit image has no indices of its own; the value set here tells DecreaseBpp which entry
    // clear pixels get.
    a.SetTransIndex(0);
    ASSERT_TRUE(a.DecreaseBpp(8, false, pal, 4));
    EXPECT_EQ(8u, a.GetBpp());
    EXPECT_EQ(4u, a.GetNumColors());
    EXPECT_EQ(1, a.GetPixelIndex(0, 0));
    EXPECT_EQ(2, a.GetPixelIndex(1, 0));
    // Alpha 10 is not zero, yet it already counts as clear: the reduced image has no partial
    // alpha.
    EXPECT_EQ(0, a.GetPixelIndex(2, 0));
    // Grey 128 is 72 away from 200 in each channel but 128 away from black, so it goes to the
    // light grey.
    EXPECT_EQ(3, a.GetPixelIndex(3, 0));
    // Create leaves alpha 0, so the untouched row is transparent too.
    EXPECT_EQ(0, a.GetPixelIndex(0, 1));
    EXPECT_EQ(0, a.GetPixelColor(0, 1).rgbReserved);

    // The fixed palette: exact cube colours, and entry 255 for transparency.
    CxImage b(img);
    // This starts from a fresh copy of the 32-bit image, which has no transparent index set.
    ASSERT_TRUE(b.DecreaseBpp(8, true));
    EXPECT_EQ(255, b.GetTransIndex());
    EXPECT_EQ(0xFF0000u, Rgb(b.GetPixelColor(0, 0)));
    EXPECT_EQ(255, b.GetPixelIndex(2, 0));
    EXPECT_EQ(0, b.GetPixelColor(2, 0).rgbReserved);
    EXPECT_FALSE(b.DecreaseBpp(3, false));
}

TEST(ImageOps, MixFromSkipsClearPixelsAndBlends) {
    CxImage back;
    ASSERT_NE(nullptr, back.Create(4, 4, 8));
    // Fresh pixels hold index 0, so this one entry makes the whole background blue.
    back.SetPaletteColor(0, 0, 0, 255);
    CxImage front;
    ASSERT_NE(nullptr, front.Create(2, 2, 32));
    front.SetPixelColor(0, 1, RGBQUAD{0, 0, 255, 255}, true);  // top-left: red
    front.SetPixelColor(1, 1, RGBQUAD{0, 255, 0, 0}, true);    // top-right: clear
    front.SetPixelColor(0, 0, RGBQUAD{0, 255, 0, 128}, true);  // bottom-left: half green
    front.SetPixelColor(1, 0, RGBQUAD{255, 255, 255, 255}, true);
    ASSERT_TRUE(back.MixFrom(front, 1, 2));  // (x, y) from the top
    // The blended colours are not in the palette, so the 8-bit target has to become a 24-bit
    // image.
    EXPECT_EQ(24u, back.GetBpp());
    EXPECT_EQ(0xFF0000u, Rgb(TopPixel(back, 1, 2)));
    EXPECT_EQ(0x0000FFu, Rgb(TopPixel(back, 2, 2)));
    RGBQUAD half = TopPixel(back, 1, 3);
    // Green is 255 * 128 / 255 = 128, and 127 of the blue remains.
    EXPECT_NEAR(128, half.rgbGreen, 1);
    EXPECT_NEAR(127, half.rgbBlue, 1);
    EXPECT_EQ(0xFFFFFFu, Rgb(TopPixel(back, 2, 3)));
    EXPECT_EQ(0x0000FFu, Rgb(TopPixel(back, 0, 0)));
    // Having nothing to mix still counts as success.
    EXPECT_TRUE(back.MixFrom(front, 10, 10));  // entirely outside: nothing
}

TEST(ImageOps, ThumbnailFitsAndCentres) {
    CxImage img;
    Gradient(&img, 20, 10);
    CxImage t;
    // The scale is 8 / 20, giving 8x4 with (8 - 4) / 2 = 2 border rows above and below. The border
    // colour has alpha 0, so the result needs an alpha channel.
    ASSERT_TRUE(img.Thumbnail(8, 8, RGBQUAD(), &t));
    EXPECT_EQ(8u, t.GetWidth());
    EXPECT_EQ(8u, t.GetHeight());
    EXPECT_TRUE(t.AlphaIsValid());
    EXPECT_EQ(0, TopPixel(t, 4, 0).rgbReserved);  // border above the 8x4 picture
    EXPECT_EQ(255, TopPixel(t, 4, 4).rgbReserved);
    CxImage same;
    ASSERT_TRUE(img.Thumbnail(40, 10, RGBQUAD{1, 2, 3, 255}, &same));  // never enlarged: centred
    // An opaque border over an opaque picture needs no alpha, so the result stays at 24 bits.
    EXPECT_EQ(24u, same.GetBpp());
    EXPECT_EQ(0x030201u, Rgb(TopPixel(same, 0, 0)));
    // The picture keeps its 20 columns in a width of 40, so it starts at (40 - 20) / 2 = 10.
    EXPECT_EQ(Rgb(TopPixel(img, 0, 0)), Rgb(TopPixel(same, 10, 0)));
    // A size of zero succeeds and leaves the image as it was.
    ASSERT_TRUE(img.Thumbnail(0, 0));
    EXPECT_EQ(20u, img.GetWidth());
}

TEST(ImageOps, ColourConversions) {
    RGBQUAD q = CxImage::RGBtoRGBQUAD(RGB(10, 20, 30));
    EXPECT_EQ(10, q.rgbRed);
    EXPECT_EQ(30, q.rgbBlue);
    EXPECT_EQ(RGB(10, 20, 30), CxImage::RGBQUADtoRGB(q));
    RGBQUAD red = CxImage::RGBtoHSL(RGBQUAD{0, 0, 255, 0});
    EXPECT_EQ(0, red.rgbRed);      // hue
    EXPECT_EQ(255, red.rgbGreen);  // saturation
    // Lightness is (255 + 0) / 2 = 127.5, rounded up.
    EXPECT_EQ(128, red.rgbBlue);   // lightness
    RGBQUAD green = CxImage::RGBtoHSL(RGBQUAD{0, 255, 0, 0});
    EXPECT_EQ(85, green.rgbRed);  // a third of 255
    RGBQUAD back = CxImage::HSLtoRGB(green);
    // The rounded lightness of 128 lies just above the middle, so the way back may leave 1 in red:
    // 2 * 128 - 255 = 1.
    EXPECT_LE(back.rgbRed, 1);
    EXPECT_EQ(255, back.rgbGreen);
}

TEST(ImageOps, CopyTransferAndAssignment) {
    CxImage img;
    Gradient(&img, 3, 3);
    img.SetFrameDelay(12);
    CxImage noAlpha;
    img.AlphaCreate();
    // The last flag leaves the alpha out, so the copy has 24 bits although img now has 32; the
    // frame delay still comes along.
    noAlpha.Copy(img, true, true, false);
    EXPECT_EQ(24u, noAlpha.GetBpp());
    EXPECT_EQ(12u, noAlpha.GetFrameDelay());
    CxImage assigned;
    assigned = img;
    EXPECT_EQ(32u, assigned.GetBpp());
    EXPECT_EQ(Rgb(img.GetPixelColor(2, 1)), Rgb(assigned.GetPixelColor(2, 1)));
    CxImage moved;
    moved.Transfer(assigned);
    // Transfer moves the pixels instead of copying them, so the source is left empty.
    EXPECT_FALSE(assigned.IsValid());
    EXPECT_TRUE(moved.IsValid());
    CxImage* heap = new CxImage(img);  // class allocator
    EXPECT_EQ(3u, heap->GetWidth());
    delete heap;
}
