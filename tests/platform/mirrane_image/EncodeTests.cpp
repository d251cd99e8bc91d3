// Encoding: BMP, PNG, JPEG and (multi-frame) GIF, read back by the library and by the imaging
// component itself.
#include "ImageTestUtil.h"
#include "mirrane/image/CxImageGIF.h"
#include "mirrane/image/CxImageHelper.h"
#include "mirrane/image/CxIOFile.h"

using namespace imgtest;

namespace {

// Encode allocates the buffer and CxImage::FreeMemory gives it back once the bytes are copied. A
// refused encode comes out as an empty vector, which is what the tests check for failure.
Bytes EncodeToBytes(CxImage& img, DWORD type) {
    BYTE* buf = nullptr;
    long size = 0;
    Bytes out;
    if (img.Encode(buf, size, type)) out.assign(buf, buf + size);
    CxImage::FreeMemory(buf);
    return out;
}

// Frame count, delays, disposal and raw indices of a GIF as the imaging component reads it.
struct WicGifInfo {
    UINT frames = 0;
    // GIF delays count hundredths of a second.
    std::vector<UINT> delays, disposals;
    // One byte per pixel, rows from the top, with no padding between rows.
    std::vector<Bytes> pixels;
    std::vector<UINT> widths;
};

// Reads one small number from a frame's metadata. The disposal is stored as a single byte and the
// delay as two, so both types are accepted; a missing entry or another type gives 0xFFFF.
UINT Meta(IWICMetadataQueryReader* q, const wchar_t* name) {
    PROPVARIANT v;
    PropVariantInit(&v);
    UINT r = 0xFFFF;
    if (SUCCEEDED(q->GetMetadataByName(name, &v))) r = v.vt == VT_UI1 ? v.bVal : v.vt == VT_UI2 ? v.uiVal : r;
    PropVariantClear(&v);
    return r;
}

// Decodes the GIF without the library's own reader, so that an encoder mistake cannot be hidden by
// a matching decoder mistake. If setup fails the frame count stays 0, so callers assert the count
// before they index the vectors.
WicGifInfo ReadWithWic(const Bytes& gif) {
    WicGifInfo info;
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IWICImagingFactory* f = nullptr;
    IWICStream* s = nullptr;
    IWICBitmapDecoder* d = nullptr;
    // The chain stops at the first failure and leaves the later pointers null, hence the tests
    // before each Release below. The stream reads straight from the caller's bytes, which must
    // stay alive until it is released.
    if (SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                   (void**)&f)) &&
        SUCCEEDED(f->CreateStream(&s)) && SUCCEEDED(s->InitializeFromMemory((BYTE*)gif.data(), (DWORD)gif.size())) &&
        SUCCEEDED(f->CreateDecoderFromStream(s, nullptr, WICDecodeMetadataCacheOnDemand, &d))) {
        d->GetFrameCount(&info.frames);
        for (UINT i = 0; i < info.frames; i++) {
            IWICBitmapFrameDecode* fr = nullptr;
            if (FAILED(d->GetFrame(i, &fr))) break;
            IWICMetadataQueryReader* q = nullptr;
            fr->GetMetadataQueryReader(&q);
            info.delays.push_back(q ? Meta(q, L"/grctlext/Delay") : 0);
            info.disposals.push_back(q ? Meta(q, L"/grctlext/Disposal") : 0);
            if (q) q->Release();
            UINT w, h;
            fr->GetSize(&w, &h);
            // GIF frames decode to 8-bit indices, so the stride passed to CopyPixels is simply the
            // width.
            Bytes px((size_t)w * h);
            fr->CopyPixels(nullptr, w, (UINT)px.size(), px.data());
            info.pixels.push_back(px);
            info.widths.push_back(w);
            fr->Release();
        }
    }
    // The interfaces must be released before CoUninitialize, which may unload the component behind
    // them.
    if (d) d->Release();
    if (s) s->Release();
    if (f) f->Release();
    CoUninitialize();
    return info;
}

}  // namespace

TEST(ImageEncode, BmpRoundTripsAtEveryDepth) {
    for (DWORD bpp : {8u, 24u, 32u}) {
        SCOPED_TRACE(testing::Message() << bpp << " bits");
        CxImage img;
        ASSERT_NE(nullptr, img.Create(5, 3, bpp));
        for (long y = 0; y < 3; y++)
            for (long x = 0; x < 5; x++) {
                // RGBQUAD lists blue, green, red, then alpha. The pixel at (4, 2) gets blue 200,
                // green 200, red 160 and, at 32 bits, alpha 240, so no product overflows a byte.
                RGBQUAD c = {(BYTE)(x * 50), (BYTE)(y * 100), (BYTE)(x * y * 20), (BYTE)(bpp == 32 ? x * 60 : 255)};
                // The indices x * 3 + y run from 0 to 14 without a repeat, one for each of the 15
                // pixels.
                if (bpp == 8)
                    img.SetPixelIndex(x, y, (BYTE)(x * 3 + y));
                else
                    img.SetPixelColor(x, y, c, true);
            }
        Bytes b = EncodeToBytes(img, CXIMAGE_FORMAT_BMP);
        ASSERT_FALSE(b.empty());
        CxImage back;
        ASSERT_TRUE(Load(&back, b)) << back.GetLastError();
        EXPECT_EQ(bpp == 32, back.AlphaIsValid());
        for (long y = 0; y < 3; y++)
            for (long x = 0; x < 5; x++) {
                RGBQUAD a = img.GetPixelColor(x, y), r = back.GetPixelColor(x, y);
                // Colours are compared in column 0 too, where alpha is 0 at 32 bits: BMP has to
                // keep the colour under a transparent pixel.
                EXPECT_EQ(Rgb(a), Rgb(r)) << x << "," << y;
                EXPECT_EQ(a.rgbReserved, r.rgbReserved) << x << "," << y;
            }
    }
}

TEST(ImageEncode, PngAndJpegThroughTheImagingComponent) {
    CxImage img;
    ASSERT_NE(nullptr, img.Create(6, 4, 32));
    for (long y = 0; y < 4; y++)
        for (long x = 0; x < 6; x++) img.SetPixelColor(x, y, RGBQUAD{(BYTE)(x * 40), 90, (BYTE)(y * 60), (BYTE)(x * 51)}, true);
    Bytes png = EncodeToBytes(img, CXIMAGE_FORMAT_PNG);
    CxImage back;
    ASSERT_TRUE(Load(&back, png)) << back.GetLastError();
    EXPECT_EQ((DWORD)CXIMAGE_FORMAT_PNG, CxImageHelper::FindFormat(png.data(), (DWORD)png.size()));
    // Column 0 is left out because its alpha is 0 (x * 51), and the colour under a fully
    // transparent pixel is not checked here.
    for (long y = 0; y < 4; y++)
        for (long x = 1; x < 6; x++) {
            EXPECT_EQ(Rgb(img.GetPixelColor(x, y)), Rgb(back.GetPixelColor(x, y)));
            EXPECT_EQ(img.AlphaGet(x, y), back.AlphaGet(x, y));
        }

    // JPEG is lossy, so the picture is one flat colour and the channels are compared with a
    // tolerance of 6.
    CxImage flat;
    ASSERT_NE(nullptr, flat.Create(16, 16, 24));
    for (long y = 0; y < 16; y++)
        for (long x = 0; x < 16; x++) flat.SetPixelColor(x, y, RGB(200, 90, 30));
    flat.SetJpegQuality(95);
    Bytes jpg = EncodeToBytes(flat, CXIMAGE_FORMAT_JPG);
    ASSERT_TRUE(Load(&back, jpg)) << back.GetLastError();
    EXPECT_EQ((DWORD)CXIMAGE_FORMAT_JPG, back.GetType());
    EXPECT_EQ(16u, back.GetWidth());
    RGBQUAD c = back.GetPixelColor(7, 9);
    EXPECT_NEAR(200, c.rgbRed, 6);
    EXPECT_NEAR(90, c.rgbGreen, 6);
    EXPECT_NEAR(30, c.rgbBlue, 6);

    EXPECT_TRUE(EncodeToBytes(img, CXIMAGE_FORMAT_ICO).empty());  // not an encoder format
    CxImage empty;
    // An image that was never created has nothing to encode.
    EXPECT_TRUE(EncodeToBytes(empty, CXIMAGE_FORMAT_BMP).empty());
}

TEST(ImageEncode, GifFramesDelaysDisposalAndLoops) {
    // Three 8-bit frames of one palette, with transparency on the second.
    CxImage frames[3];
    for (int i = 0; i < 3; i++) {
        ASSERT_NE(nullptr, frames[i].Create(7, 5, 8));
        for (int k = 0; k < 8; k++) frames[i].SetPaletteColor((BYTE)k, (BYTE)(k * 30), (BYTE)(255 - k * 30), (BYTE)(k * 10));
        for (long y = 0; y < 5; y++)
            for (long x = 0; x < 7; x++) frames[i].SetPixelIndex(x, y, (BYTE)((x + y + i) % 8));
        frames[i].SetFrameDelay(10 + i * 5);
        // The frames' own disposals are 0, 1 and 2, while the encoder is set to 2 below, so the
        // two encodes can be told apart.
        frames[i].SetDisposalMethod((BYTE)i);
    }
    frames[1].SetTransIndex(4);
    CxImage* list[3] = {&frames[0], &frames[1], &frames[2]};
    CxImageGIF gif;
    gif.SetLoops(-1);
    gif.SetDisposalMethod(2);
    CxMemFile out;
    out.Open();
    ASSERT_TRUE(gif.Encode(&out, list, 3));
    Bytes bytes(out.GetBuffer(false), out.GetBuffer(false) + out.Size());

    WicGifInfo info = ReadWithWic(bytes);
    ASSERT_EQ(3u, info.frames);
    // Image rows count from the bottom and the decoded ones from the top, hence 4 - y. In frame 1
    // the top left pixel is image row 4, with index (0 + 4 + 1) % 8 = 5.
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(10u + i * 5, info.delays[i]);
        EXPECT_EQ(2u, info.disposals[i]);  // the encoder's disposal for every frame
        // Raw indices, top row first.
        for (long y = 0; y < 5; y++)
            for (long x = 0; x < 7; x++)
                EXPECT_EQ((x + (4 - y) + i) % 8, info.pixels[i][y * 7 + x]) << i << ":" << x << "," << y;
    }
    // With each frame's own disposal.
    CxMemFile out2;
    out2.Open();
    ASSERT_TRUE(gif.Encode(&out2, list, 3, false, true));
    Bytes b2(out2.GetBuffer(false), out2.GetBuffer(false) + out2.Size());
    info = ReadWithWic(b2);
    ASSERT_EQ(3u, info.frames);
    // Frame 2 is not checked, since its own disposal equals the encoder's and would prove nothing.
    EXPECT_EQ(0u, info.disposals[0]);
    EXPECT_EQ(1u, info.disposals[1]);

    // The library reads its own output back with transparency and delays.
    int count = 0;
    CxMemFile in(bytes.data(), (DWORD)bytes.size());
    CxImage* back = CxImageHelper::LoadGif(&in, count);
    ASSERT_EQ(3, count);
    EXPECT_EQ(15u, back[1].GetFrameDelay());
    // Pixel (3, 3) of frame 2 has index (3 + 3 + 2) % 8 = 0, which is pure green in the palette.
    EXPECT_EQ(Rgb(frames[2].GetPixelColor(3, 3)), Rgb(back[2].GetPixelColor(3, 3)));
    delete[] back;
    EXPECT_FALSE(gif.Encode(&out, list, 0));
}

TEST(ImageEncode, LzwSurvivesFullCodeTablesAndOddPalettes) {
    // Noise with 256 colours fills the 4096-entry table several times over; two colours use the
    // smallest code size.
    struct Case {
        int colors;
        int w, h;
    } cases[] = {{256, 211, 97}, {2, 64, 33}, {5, 300, 20}, {256, 1, 1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.colors << " colours " << k.w << "x" << k.h);
        CxImage img;
        ASSERT_NE(nullptr, img.Create(k.w, k.h, 8));
        // The first channel equals the index, so all 256 entries differ.
        for (int i = 0; i < 256; i++) img.SetPaletteColor((BYTE)i, (BYTE)i, (BYTE)(i * 7), (BYTE)(i * 13));
        // Cuts the palette to the case's colour count. GIF tables hold a power of two entries, so
        // 5 colours do not fill theirs exactly.
        img.SetPalette(img.GetPalette(), k.colors);
        // A fixed seed gives the same noise in every run. The upper bits are used because the low
        // bits of such a generator repeat quickly.
        unsigned seed = 99;
        for (long y = 0; y < k.h; y++)
            for (long x = 0; x < k.w; x++) {
                seed = seed * 1103515245u + 12345u;
                img.SetPixelIndex(x, y, (BYTE)((seed >> 16) % k.colors));
            }
        Bytes b = EncodeToBytes(img, CXIMAGE_FORMAT_GIF);
        WicGifInfo info = ReadWithWic(b);
        ASSERT_EQ(1u, info.frames);
        // ASSERT ends the test at the first wrong pixel instead of reporting up to 20467 of them.
        for (long y = 0; y < k.h; y++)
            for (long x = 0; x < k.w; x++)
                ASSERT_EQ(img.GetPixelIndex(x, k.h - 1 - y), info.pixels[0][y * k.w + x]) << x << "," << y;
    }
}

TEST(ImageEncode, GifFramesWithOwnPalettesKeepTheirColours) {
    // Frames of 24 bits are reduced on the way (copies), and differing palettes get local tables.
    CxImage a, b;
    ASSERT_NE(nullptr, a.Create(4, 4, 24));
    ASSERT_NE(nullptr, b.Create(4, 4, 8));
    for (long y = 0; y < 4; y++)
        for (long x = 0; x < 4; x++) a.SetPixelColor(x, y, RGBQUAD{0, 0, 255, 0});  // red
    // The pixels of b are not written: the check for blue below relies on Create leaving them at
    // index 0.
    b.SetPaletteColor(0, 0, 0, 255);                                                // blue at index 0
    CxImage* list[2] = {&a, &b};
    CxImageGIF gif;
    CxMemFile out;
    out.Open();
    ASSERT_TRUE(gif.Encode(&out, list, 2));
    EXPECT_EQ(24u, a.GetBpp());  // the caller's frame is left alone
    Bytes bytes(out.GetBuffer(false), out.GetBuffer(false) + out.Size());
    CxMemFile in(bytes.data(), (DWORD)bytes.size());
    int count = 0;
    CxImage* back = CxImageHelper::LoadGif(&in, count);
    ASSERT_EQ(2, count);
    EXPECT_EQ(0xFF0000u, Rgb(back[0].GetPixelColor(1, 1)));
    EXPECT_EQ(0x0000FFu, Rgb(back[1].GetPixelColor(1, 1)));
    delete[] back;
}

TEST(ImageEncode, SaveAndLoadFiles) {
    wchar_t dir[MAX_PATH], path[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    // With 0 as the number, Windows picks a unique name and creates an empty file, which Save then
    // overwrites.
    GetTempFileNameW(dir, L"cxi", 0, path);
    CxImage img;
    ASSERT_NE(nullptr, img.Create(3, 3, 24));
    // The centre of a 3x3 image is the same pixel whether rows count from the top or the bottom.
    img.SetPixelColor(1, 1, RGB(10, 20, 30));
    ASSERT_TRUE(img.Save(path, CXIMAGE_FORMAT_BMP));
    CxImage back;
    ASSERT_TRUE(back.Load(path));
    EXPECT_EQ(0x0A141Eu, Rgb(back.GetPixelColor(1, 1)));
    DeleteFileW(path);
    // The object still holds the picture from the first Load, so this also checks that a failed
    // Load drops it.
    EXPECT_FALSE(back.Load(path));
    EXPECT_FALSE(back.IsValid());
}
