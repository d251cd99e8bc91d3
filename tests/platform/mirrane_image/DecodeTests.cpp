// Decoding PNG, JPEG, BMP, ICO and animated GIF fixtures made in the tests, and hostile files.
#include "ImageTestUtil.h"
#include "mirrane/image/CxImageHelper.h"

using namespace imgtest;

namespace {

const std::vector<std::array<BYTE, 3>> kPalette = {
    {{0, 0, 0}}, {{255, 0, 0}}, {{0, 255, 0}}, {{0, 0, 255}}, {{255, 255, 255}}};

// 8x6 screen: red background frame, a 3x2 patch with transparent holes disposed to background, a
// white 2x2 corner restored to the previous picture, and one green pixel.
std::vector<GifFrame> FourFrames(bool firstTransparent) {
    std::vector<GifFrame> f;
    f.push_back({0, 0, 8, 6, 1, 15, firstTransparent ? 3 : -1, std::vector<BYTE>(48, 1), {}});
    f.push_back({2, 1, 3, 2, 2, 7, 3, {2, 3, 2, 3, 2, 3}, {}});
    f.push_back({0, 0, 2, 2, 3, 0, 3, {4, 4, 4, 4}, {}});
    f.push_back({7, 5, 1, 1, 0, 20, 3, {2}, {}});
    return f;
}

// What the four frames show: 'R' red, 'G' green, 'W' white, '.' transparent.
const char* kShown[4][6] = {
    {"RRRRRRRR", "RRRRRRRR", "RRRRRRRR", "RRRRRRRR", "RRRRRRRR", "RRRRRRRR"},
    {"RRRRRRRR", "RRGRGRRR", "RRRGRRRR", "RRRRRRRR", "RRRRRRRR", "RRRRRRRR"},
    {"WWRRRRRR", "WW...RRR", "RR...RRR", "RRRRRRRR", "RRRRRRRR", "RRRRRRRR"},
    {"RRRRRRRR", "RR...RRR", "RR...RRR", "RRRRRRRR", "RRRRRRRR", "RRRRRRRG"},
};

void ExpectShown(const CxImage& img, int frame) {
    ASSERT_EQ(8u, img.GetWidth());
    ASSERT_EQ(6u, img.GetHeight());
    for (int y = 0; y < 6; y++)
        for (int x = 0; x < 8; x++) {
            RGBQUAD c = TopPixel(img, x, y);
            char want = kShown[frame][y][x];
            if (want == '.') {
                EXPECT_EQ(0, c.rgbReserved) << "frame " << frame << " at " << x << "," << y;
                continue;
            }
            DWORD rgb = want == 'R' ? 0xFF0000 : want == 'G' ? 0x00FF00 : 0xFFFFFF;
            EXPECT_EQ(255, c.rgbReserved) << "frame " << frame << " at " << x << "," << y;
            EXPECT_EQ(rgb, Rgb(c)) << "frame " << frame << " at " << x << "," << y;
        }
}

}  // namespace

TEST(ImageDecode, PngWithAlphaAndPalette) {
    // 3x2 BGRA with a translucent pixel.
    DWORD px[6] = {0xFFFF0000, 0x8000FF00, 0x00000000, 0xFF0000FF, 0xFFFFFFFF, 0xFF123456};
    Bytes png = WicEncode(GUID_ContainerFormatPng, 3, 2, GUID_WICPixelFormat32bppBGRA, px, 12);
    ASSERT_FALSE(png.empty());
    CxImage img;
    ASSERT_TRUE(Load(&img, png)) << img.GetLastError();
    EXPECT_EQ((DWORD)CXIMAGE_FORMAT_PNG, img.GetType());
    EXPECT_EQ(32u, img.GetBpp());
    EXPECT_TRUE(img.AlphaIsValid());
    for (int i = 0; i < 6; i++) {
        RGBQUAD c = TopPixel(img, i % 3, i / 3);
        EXPECT_EQ(px[i] >> 24, c.rgbReserved) << i;
        if (px[i] >> 24) {
            EXPECT_EQ(px[i] & 0xFFFFFF, Rgb(c)) << i;
        }
    }
    // Rows are bottom-up: GetBits(0) is the bottom row.
    EXPECT_EQ(0xFF, img.GetBits(0)[0]);  // blue of pixel (0, 1) 0xFF0000FF

    // An opaque PNG becomes 24 bits; a paletted one keeps its palette and transparent entry.
    DWORD opaque[4] = {0xFF010203, 0xFF040506, 0xFF070809, 0xFF0A0B0C};
    Bytes png24 = WicEncode(GUID_ContainerFormatPng, 2, 2, GUID_WICPixelFormat32bppBGRA, opaque, 8);
    ASSERT_TRUE(Load(&img, png24));
    EXPECT_EQ(24u, img.GetBpp());
    EXPECT_EQ(0x040506u, Rgb(TopPixel(img, 1, 0)));

    WICColor pal[4] = {0xFF000000, 0xFFFF0000, 0x00FFFFFF, 0xFF00FF00};
    BYTE idx[8] = {0, 1, 2, 3, 3, 2, 1, 0};  // 4x2, one byte per pixel
    Bytes png8 = WicEncode(GUID_ContainerFormatPng, 4, 2, GUID_WICPixelFormat8bppIndexed, idx, 4, pal, 4);
    ASSERT_FALSE(png8.empty());
    ASSERT_TRUE(Load(&img, png8)) << img.GetLastError();
    EXPECT_EQ(8u, img.GetBpp());
    EXPECT_EQ(2, img.GetTransIndex());
    EXPECT_EQ(3, img.GetPixelIndex(3, 1));  // top row, y from the bottom
    EXPECT_EQ(0xFF0000u, Rgb(img.GetPaletteColor(1)));
    EXPECT_EQ(0, TopPixel(img, 2, 0).rgbReserved);
}

TEST(ImageDecode, JpegAndBmp) {
    std::vector<BYTE> rgb(16 * 8 * 3);
    for (int i = 0; i < 16 * 8; i++) {
        rgb[i * 3] = 0x20;  // B
        rgb[i * 3 + 1] = 0x80;
        rgb[i * 3 + 2] = 0xE0;  // R
    }
    Bytes jpg = WicEncode(GUID_ContainerFormatJpeg, 16, 8, GUID_WICPixelFormat24bppBGR, rgb.data(), 48);
    ASSERT_FALSE(jpg.empty());
    CxImage img;
    ASSERT_TRUE(Load(&img, jpg)) << img.GetLastError();
    EXPECT_EQ((DWORD)CXIMAGE_FORMAT_JPG, img.GetType());
    EXPECT_EQ(16u, img.GetWidth());
    EXPECT_EQ(24u, img.GetBpp());
    RGBQUAD c = TopPixel(img, 5, 5);
    EXPECT_NEAR(0xE0, c.rgbRed, 6);
    EXPECT_NEAR(0x80, c.rgbGreen, 6);
    EXPECT_NEAR(0x20, c.rgbBlue, 6);

    Bytes bmp = MakeBmp24(5, 3, [](int x, int y) { return (DWORD)((x * 40) << 16 | (y * 80) << 8 | 7); });
    ASSERT_TRUE(Load(&img, bmp)) << img.GetLastError();
    EXPECT_EQ((DWORD)CXIMAGE_FORMAT_BMP, img.GetType());
    EXPECT_EQ(5u, img.GetWidth());
    EXPECT_EQ(3u, img.GetHeight());
    for (int y = 0; y < 3; y++)
        for (int x = 0; x < 5; x++) EXPECT_EQ((DWORD)((x * 40) << 16 | (y * 80) << 8 | 7), Rgb(TopPixel(img, x, y)));
    // A type given that does not match the data fails.
    EXPECT_FALSE(Load(&img, bmp, CXIMAGE_FORMAT_PNG));
    EXPECT_FALSE(img.IsValid());
}

TEST(ImageDecode, IconImages) {
    // 32-bit with alpha: the alpha channel rules.
    Bytes ico32 = MakeIco(4, 4, 32, {}, [](int x, int y) { return (DWORD)((x * 60) << 24 | 0x00336699 | y); },
                          [](int, int) { return false; });
    CxImage img;
    ASSERT_TRUE(Load(&img, ico32)) << img.GetLastError();
    EXPECT_EQ((DWORD)CXIMAGE_FORMAT_ICO, img.GetType());
    EXPECT_EQ(1, img.GetNumFrames());
    EXPECT_EQ(4u, img.GetWidth());
    EXPECT_EQ(4u, img.GetHeight());
    EXPECT_EQ(32u, img.GetBpp());
    EXPECT_EQ(120, TopPixel(img, 2, 1).rgbReserved);
    EXPECT_EQ(0x336699u | 3, Rgb(TopPixel(img, 0, 3)));

    // 8-bit with a mask: masked pixels are transparent.
    Bytes ico8 = MakeIco(6, 3, 8, {0x000000, 0xFF0000, 0x00FF00}, [](int x, int) { return (DWORD)(x % 3); },
                         [](int x, int y) { return x == 5 && y == 0; });
    ASSERT_TRUE(Load(&img, ico8)) << img.GetLastError();
    EXPECT_EQ(0xFF0000u, Rgb(TopPixel(img, 1, 0)));
    EXPECT_EQ(255, TopPixel(img, 1, 0).rgbReserved);
    EXPECT_EQ(0, TopPixel(img, 5, 0).rgbReserved);
    EXPECT_EQ(255, TopPixel(img, 5, 1).rgbReserved);

    // A PNG stream inside the icon.
    DWORD px[4] = {0xFFFF0000, 0x00000000, 0x80008000, 0xFF0000FF};
    Bytes ico = MakePngIco(WicEncode(GUID_ContainerFormatPng, 2, 2, GUID_WICPixelFormat32bppBGRA, px, 8), 2, 2);
    ASSERT_TRUE(Load(&img, ico)) << img.GetLastError();
    EXPECT_EQ((DWORD)CXIMAGE_FORMAT_ICO, img.GetType());
    EXPECT_EQ(0, TopPixel(img, 1, 0).rgbReserved);
    EXPECT_EQ(0x0000FFu, Rgb(TopPixel(img, 1, 1)));

    // Several images: the frame picks one; the first by default.
    Bytes three = JoinIcons({ico8, ico, ico32});
    CxImage pick;
    ASSERT_TRUE(Load(&pick, three)) << pick.GetLastError();
    EXPECT_EQ(3, pick.GetNumFrames());
    EXPECT_EQ(6u, pick.GetWidth());
    pick.SetFrame(1);
    ASSERT_TRUE(Load(&pick, three)) << pick.GetLastError();
    EXPECT_EQ(1, pick.GetFrame());
    EXPECT_EQ(2u, pick.GetWidth());
    EXPECT_EQ(0x0000FFu, Rgb(TopPixel(pick, 1, 1)));
    pick.SetFrame(2);
    ASSERT_TRUE(Load(&pick, three));
    EXPECT_EQ(4u, pick.GetWidth());
    pick.SetFrame(3);
    EXPECT_FALSE(Load(&pick, three));
}

TEST(ImageDecode, AnimatedGifFramesAreComposed) {
    for (bool firstTransparent : {true, false}) {
        SCOPED_TRACE(firstTransparent ? "one transparent index: paletted frames" : "mixed: 32-bit frames");
        Bytes gif = MakeGif(8, 6, kPalette, FourFrames(firstTransparent));
        CxMemFile mem(gif.data(), (DWORD)gif.size());
        EXPECT_EQ((DWORD)CXIMAGE_FORMAT_GIF, CxImageHelper::FindFormat(&mem));
        int count = 0;
        CxImage* frames = CxImageHelper::LoadGif(&mem, count);
        ASSERT_NE(nullptr, frames);
        ASSERT_EQ(4, count);
        const DWORD delays[4] = {15, 7, 0, 20};
        for (int i = 0; i < 4; i++) {
            EXPECT_EQ(delays[i], frames[i].GetFrameDelay());
            EXPECT_EQ(4, frames[i].GetNumFrames());
            EXPECT_EQ((DWORD)CXIMAGE_FORMAT_GIF, frames[i].GetType());
            if (firstTransparent) {
                EXPECT_EQ(8u, frames[i].GetBpp());
                EXPECT_EQ(3, frames[i].GetTransIndex());
            }
            ExpectShown(frames[i], i);
        }
        delete[] frames;  // allocated by the library; any module may free them this way

        // One frame at a time through Load.
        CxImage one;
        one.SetFrame(2);
        ASSERT_TRUE(Load(&one, gif)) << one.GetLastError();
        EXPECT_EQ(4, one.GetNumFrames());
        EXPECT_EQ(2, one.GetFrame());
        ExpectShown(one, 2);
        one.SetFrame(4);
        EXPECT_FALSE(Load(&one, gif));
    }
}

TEST(ImageDecode, GifLocalPalettesAndOtherFormatsInLoadGif) {
    std::vector<GifFrame> f = FourFrames(true);
    f[3].localPalette = {{{0, 0, 0}}, {{0, 0, 0}}, {{10, 20, 30}}, {{0, 0, 0}}};  // index 2 means (10,20,30) here
    Bytes gif = MakeGif(8, 6, kPalette, f);
    CxMemFile mem(gif.data(), (DWORD)gif.size());
    int count = 0;
    CxImage* frames = CxImageHelper::LoadGif(&mem, count);
    ASSERT_EQ(4, count);
    EXPECT_EQ(0x0A141Eu, Rgb(TopPixel(frames[3], 7, 5)));
    EXPECT_EQ(0xFF0000u, Rgb(TopPixel(frames[3], 0, 0)));
    EXPECT_EQ(0x00FF00u, Rgb(TopPixel(frames[1], 2, 1)));
    CxImageHelper::FreeGif(frames);

    Bytes bmp = MakeBmp24(2, 2, [](int, int) { return 0x010203u; });
    CxMemFile bm(bmp.data(), (DWORD)bmp.size());
    frames = CxImageHelper::LoadGif(&bm, count);
    ASSERT_EQ(1, count);
    EXPECT_EQ(0x010203u, Rgb(TopPixel(frames[0], 1, 1)));
    delete[] frames;
    CxMemFile junk((BYTE*)"not an image at all", 19);
    EXPECT_EQ(nullptr, CxImageHelper::LoadGif(&junk, count));
    EXPECT_EQ(0, count);
}

// Every fixture cut short must fail (or, for a GIF cut inside a later frame, give only whole frames),
// never crash.
TEST(ImageDecode, TruncatedFilesFailCleanly) {
    DWORD px[64];
    for (int i = 0; i < 64; i++) px[i] = 0xFF000000 | (i * 0x030507);
    std::vector<BYTE> rgb(8 * 8 * 3, 0x55);
    struct Fixture {
        const char* name;
        Bytes bytes;
    } fixtures[] = {
        {"png", WicEncode(GUID_ContainerFormatPng, 8, 8, GUID_WICPixelFormat32bppBGRA, px, 32)},
        {"jpeg", WicEncode(GUID_ContainerFormatJpeg, 8, 8, GUID_WICPixelFormat24bppBGR, rgb.data(), 24)},
        {"bmp", MakeBmp24(7, 5, [](int x, int y) { return (DWORD)(x * y); })},
        {"ico", MakeIco(8, 8, 8, {0, 0xFFFFFF}, [](int x, int) { return (DWORD)(x & 1); }, [](int, int) { return false; })},
        {"gif", MakeGif(8, 6, kPalette, FourFrames(true))},
    };
    for (const Fixture& f : fixtures) {
        SCOPED_TRACE(f.name);
        ASSERT_GT(f.bytes.size(), 40u);
        CxImage full;
        ASSERT_TRUE(Load(&full, f.bytes)) << full.GetLastError();
        size_t cuts[] = {0, 1, 5, 13, 20, f.bytes.size() / 3, f.bytes.size() / 2, f.bytes.size() - 30};
        for (size_t cut : cuts) {
            Bytes part(f.bytes.begin(), f.bytes.begin() + cut);
            CxImage img;
            bool ok = Load(&img, part);
            if (std::string(f.name) != "gif" || cut < f.bytes.size() / 2) {
                EXPECT_FALSE(ok) << "cut at " << cut;
                EXPECT_FALSE(img.IsValid());
                EXPECT_STRNE("", img.GetLastError());
            }
            if (!part.empty()) {
                CxMemFile mem(part.data(), (DWORD)part.size());
                int count = -1;
                CxImage* frames = CxImageHelper::LoadGif(&mem, count);
                EXPECT_TRUE(frames == nullptr || count < 4 || cut >= f.bytes.size() - 30);
                delete[] frames;
            }
        }
    }
}

TEST(ImageDecode, OversizedHeadersAreRefused) {
    // PNG whose header claims 100000 x 100000 (a valid chunk with its checksum).
    Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    Bytes ihdr = {'I', 'H', 'D', 'R'};
    PutBe32(&ihdr, 100000);
    PutBe32(&ihdr, 100000);
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    PutBe32(&png, 13);
    png.insert(png.end(), ihdr.begin(), ihdr.end());
    PutBe32(&png, Crc32(ihdr.data(), ihdr.size()));
    png.insert(png.end(), 64, 0);
    CxImage img;
    EXPECT_FALSE(Load(&img, png));
    EXPECT_STREQ("PNG size out of range", img.GetLastError());

    // BMP claiming 60000 x 60000, and one whose pixel offset lies beyond the file.
    Bytes bmp = MakeBmp24(2, 2, [](int, int) { return 0u; });
    Bytes huge = bmp;
    DWORD big = 60000;
    memcpy(&huge[18], &big, 4);
    memcpy(&huge[22], &big, 4);
    EXPECT_FALSE(Load(&img, huge));
    Bytes farOff = bmp;
    DWORD off = 0x7FFFFFF0;
    memcpy(&farOff[10], &off, 4);
    EXPECT_FALSE(Load(&img, farOff));
    Bytes wideRows = bmp;
    DWORD w = 5000;  // rows no longer fit in the file
    memcpy(&wideRows[18], &w, 4);
    EXPECT_FALSE(Load(&img, wideRows));
    EXPECT_STREQ("truncated BMP pixels", img.GetLastError());

    // Icons: an image count far beyond the file, an image offset beyond it, a colour count of 2^31.
    Bytes ico = MakeIco(4, 4, 8, {0, 0xFFFFFF}, [](int, int) { return 1u; }, [](int, int) { return false; });
    Bytes many = ico;
    many[4] = 0xFF;
    many[5] = 0xFF;
    EXPECT_FALSE(Load(&img, many));
    Bytes offIco = ico;
    DWORD o = 0xFFFFFF00;
    memcpy(&offIco[18], &o, 4);
    EXPECT_FALSE(Load(&img, offIco));
    Bytes colours = ico;
    DWORD c = 0x80000000;
    memcpy(&colours[22 + 32], &c, 4);
    EXPECT_FALSE(Load(&img, colours));
    Bytes tall = ico;
    DWORD h = 0x7FFFFFFE;
    memcpy(&tall[22 + 8], &h, 4);
    EXPECT_FALSE(Load(&img, tall));

    // A GIF whose screen is larger than any image may be.
    std::vector<GifFrame> one = {{0, 0, 1, 1, 0, 0, -1, {1}, {}}};
    Bytes gif = MakeGif(65535, 65535, kPalette, one);
    EXPECT_FALSE(Load(&img, gif));
    EXPECT_STREQ("GIF size out of range", img.GetLastError());
    // A screen that one frame fits but whose animation would not: LoadGif refuses, Load still works.
    std::vector<GifFrame> frames(20, GifFrame{0, 0, 1, 1, 1, 0, -1, {1}, {}});
    Bytes anim = MakeGif(4096, 4096, kPalette, frames);
    CxMemFile mem(anim.data(), (DWORD)anim.size());
    int count = -1;
    EXPECT_EQ(nullptr, CxImageHelper::LoadGif(&mem, count));
    EXPECT_EQ(0, count);
    CxImage first;
    EXPECT_TRUE(Load(&first, anim)) << first.GetLastError();
    EXPECT_EQ(20, first.GetNumFrames());
}

namespace {

// An 8-bit run-length BMP of w x h: a 256-colour palette, then the given runs.
Bytes MakeRle8Bmp(DWORD w, DWORD h, const Bytes& runs) {
    const DWORD offBits = 14 + 40 + 256 * 4;
    Bytes b = {'B', 'M'};
    Put32(&b, offBits + (DWORD)runs.size());
    Put32(&b, 0);
    Put32(&b, offBits);
    Put32(&b, 40);
    Put32(&b, w);
    Put32(&b, h);
    Put16(&b, 1);
    Put16(&b, 8);
    Put32(&b, BI_RLE8);
    Put32(&b, (DWORD)runs.size());
    Put32(&b, 2835);
    Put32(&b, 2835);
    Put32(&b, 256);
    Put32(&b, 0);
    for (int i = 0; i < 256; i++) Put32(&b, (DWORD)i * 0x010101);
    b.insert(b.end(), runs.begin(), runs.end());
    return b;
}

// A PNG of w x h whose rows are all zero (filter 0, black opaque RGB), deflated as stored blocks.
Bytes MakePlainPng(DWORD w, DWORD h) {
    Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    auto chunk = [&](const char* type, const Bytes& data) {
        Bytes c(type, type + 4);
        c.insert(c.end(), data.begin(), data.end());
        PutBe32(&png, (DWORD)data.size());
        png.insert(png.end(), c.begin(), c.end());
        PutBe32(&png, Crc32(c.data(), c.size()));
    };
    Bytes ihdr;
    PutBe32(&ihdr, w);
    PutBe32(&ihdr, h);
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
    chunk("IHDR", ihdr);
    const size_t raw = (size_t)h * (1 + (size_t)w * 3);
    Bytes z = {0x78, 0x01};
    DWORD a = 1, bsum = 0;
    for (size_t done = 0; done < raw;) {
        const size_t n = raw - done < 65535 ? raw - done : 65535;
        z.push_back(done + n == raw ? 1 : 0);
        Put16(&z, (unsigned)n);
        Put16(&z, (unsigned)(~n & 0xFFFF));
        z.insert(z.end(), n, 0);
        for (size_t i = 0; i < n; i++) bsum = (bsum + a) % 65521;  // the bytes are all zero: a stays 1
        done += n;
    }
    PutBe32(&z, (bsum << 16) | a);
    chunk("IDAT", z);
    chunk("IEND", Bytes());
    return png;
}

}  // namespace

// A JPEG of 8 x 8 whose frame header then claims w x h.
Bytes JpegClaiming(UINT w, UINT h) {
    std::vector<BYTE> rgb(8 * 8 * 3, 0x55);
    Bytes jpeg = WicEncode(GUID_ContainerFormatJpeg, 8, 8, GUID_WICPixelFormat24bppBGR, rgb.data(), 24);
    for (size_t i = 2; i + 9 < jpeg.size(); i++)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            jpeg[i + 5] = (BYTE)(h >> 8);
            jpeg[i + 6] = (BYTE)h;
            jpeg[i + 7] = (BYTE)(w >> 8);
            jpeg[i + 8] = (BYTE)w;
            break;
        }
    return jpeg;
}

TEST(ImageDecode, DeclaredSizesBeyondTheLimitsAreRefusedForEveryFormat) {
    const DWORD over = CXIMAGE_MAX_SIDE + 1;
    std::vector<GifFrame> one = {{0, 0, 1, 1, 0, 0, -1, {1}, {}}};
    struct Case {
        const char* what;
        Bytes bytes;
        const char* error;
    } cases[] = {
        // A run-length BMP says nothing about its size through its data length.
        {"run-length BMP", MakeRle8Bmp(255, over, {0, 1}), "BMP size out of range"},
        {"PNG", MakePlainPng(over, 1), "PNG size out of range"},
        {"JPEG", JpegClaiming(over, 1), "JPEG size out of range"},
        {"GIF", MakeGif((int)over, 1, kPalette, one), "GIF size out of range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CxImage img;
        bool ok = true;
        EXPECT_NO_THROW(ok = Load(&img, c.bytes));
        EXPECT_FALSE(ok);
        EXPECT_FALSE(img.IsValid());
        EXPECT_STREQ(c.error, img.GetLastError());
    }
    // At the limit they decode.
    CxImage wide;
    ASSERT_TRUE(Load(&wide, MakePlainPng(CXIMAGE_MAX_SIDE, 1))) << wide.GetLastError();
    EXPECT_EQ((DWORD)CXIMAGE_MAX_SIDE, wide.GetWidth());
    CxImage tall;
    ASSERT_TRUE(Load(&tall, MakeRle8Bmp(255, CXIMAGE_MAX_SIDE, {0, 1}))) << tall.GetLastError();
    EXPECT_EQ((DWORD)CXIMAGE_MAX_SIDE, tall.GetHeight());
}

// Takes the process's free address space, all but one block of the given size, and gives it back at
// the end: allocations larger than what is left then fail.
class AddressSpaceSqueeze {
public:
    explicit AddressSpaceSqueeze(size_t leftBytes) {
        void* left = VirtualAlloc(nullptr, leftBytes, MEM_RESERVE, PAGE_NOACCESS);
        for (size_t block = (size_t)1 << 30; block >= ((size_t)1 << 16); block /= 2)
            for (void* p; (p = VirtualAlloc(nullptr, block, MEM_RESERVE, PAGE_NOACCESS)) != nullptr;)
                taken_.push_back(p);
        if (left) VirtualFree(left, 0, MEM_RELEASE);
    }
    ~AddressSpaceSqueeze() {
        for (void* p : taken_) VirtualFree(p, 0, MEM_RELEASE);
    }

private:
    std::vector<void*> taken_;
};

TEST(ImageDecode, AllocationFailureInsideTheDecoderIsAnErrorNotAThrow) {
    // A few bytes that declare 8192 x 4096 pixels (the most an image may have), decoded with room
    // for less than the decoder needs: it must answer, never throw.
    const Bytes rle = MakeRle8Bmp(8192, 4096, {0, 1});
    const size_t rooms[] = {40u << 20, 100u << 20, 160u << 20, 260u << 20};
    for (size_t room : rooms) {
        SCOPED_TRACE(room >> 20);
        CxImage img;
        bool ok = true, threw = false;
        {
            AddressSpaceSqueeze squeeze(room);
            try {
                ok = Load(&img, rle);
            } catch (...) {
                threw = true;
            }
        }
        EXPECT_FALSE(threw);
        EXPECT_EQ(ok, img.IsValid());
        if (!ok) { EXPECT_STRNE("", img.GetLastError()); }
    }
}
