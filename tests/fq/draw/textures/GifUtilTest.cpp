// The GIF utilities for host code: scaling, overlapping and merging animations, palette helpers.
#include <gtest/gtest.h>

#include "TextureTestSupport.h"
#include "fq/FqGifApi.h"
#include "mirrane/image/CxImageHelper.h"
#include "mirrane/image/CxIOFile.h"
#include "mirrane/image/CxImageGIF.h"

namespace {

const DWORD kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF, kBlack = 0;

// The count is the one reported by the loader, and the frames are copies. A file that cannot be
// opened leaves zero and an empty list, which the tests read as nothing decodable.
struct Decoded {
    int count = 0;
    std::vector<CxImage> frames;
};

Decoded Decode(const std::wstring &path)
{
    Decoded d;
    CxIOFile file;
    if (!file.Open(path.c_str(), L"rb"))
        return d;
    CxImage *frames = CxImageHelper::LoadGif(&file, d.count);
    for (int i = 0; i < d.count; ++i)
        d.frames.push_back(frames[i]);
    // The loader's array is released only after its frames have been copied out above.
    CxImageHelper::FreeGif(frames);
    return d;
}

// The colour at (x, y), y from the top, as 0x00RRGGBB.
DWORD At(const CxImage &image, long x, long y)
{
    // CxImage counts rows from the bottom, so y is turned over: in an 80-row image, y = 0 reads
    // row 79.
    RGBQUAD q = image.GetPixelColor(x, static_cast<long>(image.GetHeight()) - 1 - y, false);
    return (DWORD(q.rgbRed) << 16) | (DWORD(q.rgbGreen) << 8) | q.rgbBlue;
}

// Compares blue, green and red, each allowed to differ by up to 40, to leave room for palette
// reduction and scaling. 0x00FF00 and 0x10E000 differ by 16 and 31 and are near; a difference of
// 41 is not. The top byte is ignored.
bool Near(DWORD a, DWORD b)
{
    for (int shift = 0; shift < 24; shift += 8) {
        int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        if (d < -40 || d > 40)
            return false;
    }
    return true;
}

// Deleting what an earlier run left means that a file decoded from this path later was written by
// the call under test.
std::wstring Out(const wchar_t *name)
{
    std::wstring path = FixtureDir() + L"\\" + name;
    DeleteFileW(path.c_str());
    return path;
}


// 100 x 80 frames: a red 10-pixel strip at the left, blue at the right, green between.
std::wstring Striped()
{
    // The vector gets its two elements at once and does not grow, so the pointers collected in
    // list stay valid until Encode.
    std::vector<CxImage> frames(2);
    std::vector<CxImage *> list;
    for (auto &f : frames) {
        f.Create(100, 80, 24, CXIMAGE_FORMAT_GIF);
        // The colour depends on x alone, so the bottom-up row order of CxImage makes no difference
        // here.
        for (long y = 0; y < 80; ++y)
            for (long x = 0; x < 100; ++x)
                f.SetPixelColor(x, y, x < 10 ? RGB(255, 0, 0) : x >= 90 ? RGB(0, 0, 255) : RGB(0, 255, 0));
        f.SetFrameDelay(10);
        list.push_back(&f);
    }
    std::wstring path = Out(L"striped.gif");
    CxIOFile file;
    file.Open(path.c_str(), L"wb");
    CxImageGIF gif;
    gif.Encode(&file, list.data(), 2, false);
    // Closed before the path is returned, so that the utilities can open a complete file.
    file.Close();
    return path;
}

} // namespace

TEST(GifScale, WithoutAspectTheCentredSquareIsScaled)
{
    std::wstring in = Striped(), out = Out(L"scaled.gif");
    // The source is 100x80, so the centred square has a side of 80 and starts at x = (100 - 80) /
    // 2 = 10. That cuts off exactly the two 10-pixel strips; had the whole width been scaled, x =
    // 0 would be red and x = 49 blue.
    ASSERT_EQ(0u, Util::GIF::GIFScale(in.c_str(), out.c_str(), 50, 50, 0));
    Decoded d = Decode(out);
    ASSERT_EQ(2, d.count);
    EXPECT_EQ(50u, d.frames[0].GetWidth());
    EXPECT_EQ(50u, d.frames[0].GetHeight());
    // The crop (10, 0)-(90, 80) leaves only green.
    for (long x : {0L, 25L, 49L})
        EXPECT_TRUE(Near(kGreen, At(d.frames[1], x, 25))) << x << ": " << std::hex << At(d.frames[1], x, 25);
}

TEST(GifScale, AspectRulesAndRefusalsWriteNothing)
{
    std::wstring in = Striped();
    // With keep set, 50x40 has the ratio of the 100x80 source and 50x50 has not. Without it the
    // target must be square, so 50x40 is refused. The last pair has the right ratio but is refused
    // for its size.
    struct {
        int w, h, keep;
        DWORD result;
    } cases[] = {
        {50, 40, 1, 0}, {50, 50, 1, 1}, {50, 40, 0, 1}, {0, 0, 0, 1}, {-5, -5, 0, 1}, {100000, 80000, 1, 1},
    };
    for (auto &c : cases) {
        std::wstring out = Out(L"aspect.gif");
        EXPECT_EQ(c.result, Util::GIF::GIFScale(in.c_str(), out.c_str(), c.w, c.h, c.keep)) << c.w << "x" << c.h;
        if (c.result == 0) {
            Decoded d = Decode(out);
            ASSERT_EQ(2, d.count);
            EXPECT_EQ(unsigned(c.w), d.frames[0].GetWidth());
            // At half size, column 1 stems from source columns 2 and 3, well inside the red strip.
            EXPECT_TRUE(Near(kRed, At(d.frames[0], 1, 20))) << "the whole image, strips included";
        } else {
            // A file that does not exist decodes to zero frames as well, so this holds whether or
            // not an output was created.
            Decoded d = Decode(out);
            EXPECT_EQ(0, d.count) << "nothing decodable written";
        }
    }
    // Source and target are both square here, so the size rules give no reason to refuse; the
    // number of frames does.
    std::vector<DWORD> colors(41, kRed);
    std::wstring many = WriteAnimatedGif(L"many.gif", 4, 4, colors, {});
    EXPECT_EQ(1u, Util::GIF::GIFScale(many.c_str(), Out(L"many-out.gif").c_str(), 2, 2, 0)) << "41 frames";
    std::wstring png = WritePngAlpha(L"scale.png", 2, 2, {0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000});
    EXPECT_EQ(1u, Util::GIF::GIFScale(png.c_str(), Out(L"png-out.gif").c_str(), 2, 2, 0)) << "PNG is not scaled";
}

TEST(GifScale, BitmapsAreScaledInTheirOwnFormat)
{
    // The middle two columns are green in both rows, and they form the 2x2 square that is enlarged
    // to 8x8.
    std::wstring in = WriteBmp(L"scale.bmp", 4, 2, {kRed, kGreen, kGreen, kBlue, kRed, kGreen, kGreen, kBlue});
    std::wstring out = Out(L"scaled.bmp");
    ASSERT_EQ(0u, Util::GIF::GIFScale(in.c_str(), out.c_str(), 8, 8, 0));
    CxImage image;
    // Loading with the bitmap format named explicitly fails if the output was written as a GIF.
    ASSERT_TRUE(image.Load(out.c_str(), CXIMAGE_FORMAT_BMP));
    EXPECT_EQ(8u, image.GetWidth());
    EXPECT_TRUE(Near(kGreen, At(image, 4, 4))) << "the centre square (1, 0)-(3, 2) is green";
}

TEST(GifOverlap, FramesRunToTheLeastCommonMultipleAndFrontMustCoverBack)
{
    std::wstring front = WriteAnimatedGif(L"front.gif", 6, 6, {kRed, kGreen, kBlue}, {});
    std::wstring back = WriteAnimatedGif(L"back.gif", 2, 2, {kWhite, kBlack}, {});
    std::wstring out = Out(L"overlap.gif");
    // An existing output is replaced, not appended to.
    WriteAnimatedGif(L"overlap.gif", 1, 1, {kBlack}, {});
    ASSERT_EQ(S_OK, Util::GIF::Overlap(front.c_str(), back.c_str(), out.c_str(), 7));
    Decoded d = Decode(out);
    // Three front frames and two back frames meet again after six. The file that stood here before
    // had one frame, so the count also shows that it was replaced.
    ASSERT_EQ(6, d.count);
    // The delay is the one passed in, not one taken from the inputs.
    EXPECT_EQ(7u, d.frames[0].GetFrameDelay());
    EXPECT_EQ(2u, d.frames[0].GetWidth()) << "the back's size";
    std::wstring none = Out(L"overlap-none.gif");
    EXPECT_EQ(E_FAIL, Util::GIF::Overlap(back.c_str(), front.c_str(), none.c_str(), 7)) << "front smaller";
    EXPECT_EQ(0, Decode(none).count);
    EXPECT_EQ(E_FAIL, Util::GIF::Overlap(nullptr, back.c_str(), none.c_str(), 7));
    // The cast selects the overload taking CxFile pointers; a bare nullptr would fit the path
    // version too.
    EXPECT_EQ(E_FAIL, Util::GIF::Overlap((CxFile *)nullptr, nullptr, nullptr, 7));
}

TEST(GifMerge, FrameCountsOffsetsAndRefusals)
{
    std::wstring two = WriteAnimatedGif(L"m2.gif", 2, 2, {kRed, kGreen}, {});
    std::wstring four = WriteAnimatedGif(L"m4.gif", 3, 2, {kRed, kGreen, kBlue, kWhite}, {});
    std::wstring one = WriteAnimatedGif(L"m1.gif", 1, 2, {kBlue}, {});
    std::wstring three = WriteAnimatedGif(L"m3.gif", 2, 2, {kRed, kGreen, kBlue}, {});
    std::wstring tall = WriteAnimatedGif(L"tall.gif", 2, 3, {kRed, kGreen}, {});
    std::wstring out = Out(L"merged.gif");

    // The longest input has 4 frames, and the shorter counts 2 and 1 both divide it, so they
    // repeat. The inputs stand side by side: 2 + 3 + 1 = 6 pixels, with the second one starting at
    // x = 2.
    ASSERT_EQ(S_OK, Util::GIF::Merge({two.c_str(), four.c_str(), one.c_str()}, {0, 0, 0}, out.c_str(), 5));
    Decoded d = Decode(out);
    ASSERT_EQ(4, d.count);
    EXPECT_EQ(6u, d.frames[0].GetWidth());
    // Output frame 2 takes frame 2 of the four-frame input, but frame 2 mod 2 = 0 of the first.
    EXPECT_TRUE(Near(kBlue, At(d.frames[2], 3, 0))) << "the 4-frame input shows its third frame";
    EXPECT_TRUE(Near(kRed, At(d.frames[2], 0, 0))) << "the 2-frame input is back at its first";

    // Offsets (0, 1), and -1 taken modulo the count: (0, 1) then (1, 0).
    for (int offset : {1, -1, 3}) {
        // For two frames 1, -1 and 3 all mean a shift of one. In C++ -1 % 2 is -1, so a negative
        // remainder has to be brought back into range before it can serve as an index.
        ASSERT_EQ(S_OK, Util::GIF::Merge({two.c_str(), two.c_str()}, {0, offset}, out.c_str(), 5));
        Decoded m = Decode(out);
        ASSERT_EQ(2, m.count);
        EXPECT_TRUE(Near(kRed, At(m.frames[0], 0, 0)));
        EXPECT_TRUE(Near(kGreen, At(m.frames[0], 2, 0))) << "offset " << offset;
        EXPECT_TRUE(Near(kGreen, At(m.frames[1], 0, 0)));
        EXPECT_TRUE(Near(kRed, At(m.frames[1], 2, 0))) << "offset " << offset;
    }

    // Two does not divide three. Merging refuses this with its own error code, where Overlap would
    // run on to the common multiple.
    EXPECT_EQ(E_INVALIDARG, Util::GIF::Merge({two.c_str(), three.c_str()}, {0, 0}, out.c_str(), 5));
    EXPECT_EQ(E_FAIL, Util::GIF::Merge({two.c_str(), tall.c_str()}, {0, 0}, out.c_str(), 5)) << "heights";
    EXPECT_EQ(E_FAIL, Util::GIF::Merge({two.c_str()}, {0, 0}, out.c_str(), 5)) << "list lengths";
    EXPECT_EQ(E_FAIL, Util::GIF::Merge({two.c_str(), L""}, {0, 0}, out.c_str(), 5)) << "missing path";
    EXPECT_EQ(E_FAIL, Util::GIF::Merge({two.c_str()}, {0}, nullptr, 5));
}

TEST(GifPalette, IndexLookupAndCompatibleImages)
{
    CxImage rgb;
    rgb.Create(2, 2, 24);
    // The 9 shows that a failed lookup still writes the output, setting it to zero.
    BYTE index = 9;
    EXPECT_FALSE(Util::GIF::GetPaletteIndex(rgb, 1, 2, 3, index));
    EXPECT_EQ(0, index);

    CxImage paletted;
    paletted.Create(2, 2, 8);
    paletted.SetPaletteColor(7, 10, 20, 30);
    paletted.SetTransIndex(7);
    EXPECT_TRUE(Util::GIF::GetPaletteIndex(paletted, 10, 20, 30, index));
    EXPECT_EQ(7, index);
    // One channel off by one is enough to miss: the lookup wants an exact match.
    EXPECT_FALSE(Util::GIF::GetPaletteIndex(paletted, 11, 20, 30, index));

    CxImage target;
    EXPECT_EQ(1u, Util::GIF::CreateCompatibleImage(paletted, 0, 4, &target));
    EXPECT_EQ(1u, Util::GIF::CreateCompatibleImage(paletted, 4, 4, nullptr));
    // Zero means success here. The size is the one asked for, while the palette and the
    // transparent index come from the source image.
    ASSERT_EQ(0u, Util::GIF::CreateCompatibleImage(paletted, 4, 3, &target));
    EXPECT_EQ(4u, target.GetWidth());
    EXPECT_EQ(3u, target.GetHeight());
    EXPECT_EQ(7, target.GetTransIndex());
    RGBQUAD c = target.GetPaletteColor(7);
    EXPECT_EQ(30, c.rgbBlue);
}
