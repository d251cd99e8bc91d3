// The image decoders (BMP, GIF, ICO, PNG, JPEG): every frame a file offers, GIF animation
// composition, and a BMP round trip of what decoded.
#include <windows.h>

#include <string.h>

#include <algorithm>

#include "FuzzImages.h"
#include "FuzzTarget.h"
#include "mirrane/image/CxImageHelper.h"

namespace {

const size_t kImageMaxLen = 256 * 1024;
const long kFramesTried = 3;          // frames decoded per input at most
const DWORD kComparedPixels = 4096;   // pixels compared by the round trip at most

// What decoded is sound, and what it encodes to as BMP decodes to the same pixels.
void CheckDecoded(const CxImage& image)
{
    FUZZ_CHECK(image.GetWidth() >= 1 && image.GetWidth() <= CXIMAGE_MAX_SIDE);
    FUZZ_CHECK(image.GetHeight() >= 1 && image.GetHeight() <= CXIMAGE_MAX_SIDE);
    FUZZ_CHECK(image.GetSize() == image.GetEffWidth() * image.GetHeight());
    FUZZ_CHECK(image.GetBits(0) != nullptr && image.GetBits(image.GetHeight() - 1) != nullptr);
    // Touch the last byte of the pixels: a buffer shorter than the header says faults here.
    volatile BYTE last = image.GetBits(image.GetHeight() - 1)[image.GetEffWidth() - 1];
    (void)last;
    if (image.GetWidth() * image.GetHeight() > kComparedPixels)
        return;
    CxImage copy(image);
    BYTE* bmp = nullptr;
    long size = 0;
    FUZZ_CHECK(copy.Encode(bmp, size, CXIMAGE_FORMAT_BMP) && bmp);
    CxImage again;
    bool decoded = again.Decode(bmp, DWORD(size), CXIMAGE_FORMAT_BMP);
    CxImage::FreeMemory(bmp);
    FUZZ_CHECK(decoded);
    FUZZ_CHECK(again.GetWidth() == image.GetWidth() && again.GetHeight() == image.GetHeight());
    for (long y = 0; y < long(image.GetHeight()); ++y)
        for (long x = 0; x < long(image.GetWidth()); ++x) {
            RGBQUAD a = image.GetPixelColor(x, y, true), b = again.GetPixelColor(x, y, true);
            // A fully transparent pixel's colour is not kept, nor is a transparent index (BMP has none).
            if (a.rgbReserved == 0)
                continue;
            FUZZ_CHECK(a.rgbRed == b.rgbRed && a.rgbGreen == b.rgbGreen && a.rgbBlue == b.rgbBlue);
            FUZZ_CHECK(!image.AlphaIsValid() || a.rgbReserved == b.rgbReserved);
        }
}

void DecodeFrames(const uint8_t* data, size_t size, DWORD type)
{
    CxImage first;
    if (!first.Decode(data, DWORD(size), type))
        return;
    CheckDecoded(first);
    long frames = std::min(first.GetNumFrames(), kFramesTried);
    for (long f = 1; f < frames; ++f) {
        CxImage frame;
        frame.SetFrame(f);
        if (frame.Decode(data, DWORD(size), type))
            CheckDecoded(frame);
    }
}

int Bmp(const uint8_t* data, size_t size)
{
    DecodeFrames(data, size, CXIMAGE_FORMAT_BMP);
    return 0;
}

int Gif(const uint8_t* data, size_t size)
{
    DecodeFrames(data, size, CXIMAGE_FORMAT_GIF);
    // The composed animation; the stream only reads the bytes.
    CxMemFile stream(const_cast<BYTE*>(data), DWORD(size));
    int count = 0;
    CxImage* frames = CxImageHelper::LoadGif(&stream, count);
    FUZZ_CHECK((frames == nullptr) == (count == 0));
    for (int i = 0; i < count; ++i)
        FUZZ_CHECK(frames[i].IsValid() && frames[i].GetWidth() == frames[0].GetWidth());
    CxImageHelper::FreeGif(frames);
    return 0;
}

int Ico(const uint8_t* data, size_t size)
{
    DecodeFrames(data, size, CXIMAGE_FORMAT_ICO);
    return 0;
}

int Png(const uint8_t* data, size_t size)
{
    DecodeFrames(data, size, CXIMAGE_FORMAT_PNG);
    return 0;
}

int Jpeg(const uint8_t* data, size_t size)
{
    DecodeFrames(data, size, CXIMAGE_FORMAT_JPG);
    return 0;
}

// Detection picks the decoder the way a file of unknown kind is read.
int Detect(const uint8_t* data, size_t size)
{
    DWORD type = CxImageHelper::FindFormat(data, DWORD(size));
    CxImage image;
    if (image.Decode(data, DWORD(size), CXIMAGE_FORMAT_UNKNOWN)) {
        FUZZ_CHECK(type != CXIMAGE_FORMAT_UNKNOWN);
        CheckDecoded(image);
    }
    return 0;
}

void BmpSeeds(std::vector<std::string>& s) { fuzzimages::Seeds(CXIMAGE_FORMAT_BMP, s); }
void GifSeeds(std::vector<std::string>& s) { fuzzimages::Seeds(CXIMAGE_FORMAT_GIF, s); }
void IcoSeeds(std::vector<std::string>& s) { fuzzimages::Seeds(CXIMAGE_FORMAT_ICO, s); }
void PngSeeds(std::vector<std::string>& s) { fuzzimages::Seeds(CXIMAGE_FORMAT_PNG, s); }
void JpegSeeds(std::vector<std::string>& s) { fuzzimages::Seeds(CXIMAGE_FORMAT_JPG, s); }
void AnySeeds(std::vector<std::string>& s)
{
    for (DWORD type : {CXIMAGE_FORMAT_BMP, CXIMAGE_FORMAT_GIF, CXIMAGE_FORMAT_ICO, CXIMAGE_FORMAT_PNG, CXIMAGE_FORMAT_JPG})
        fuzzimages::Seeds(type, s);
}

// Huge declared sizes make the decoders throw std::bad_alloc today; another change is mending it.
FUZZ_TARGET("bmp", Bmp, BmpSeeds,
            {"BM", FuzzWord("\x28\x00\x00\x00"), FuzzWord("\x01\x00"), FuzzWord("\x08\x00"), FuzzWord("\x20\x00"),
             FuzzWord("\x01\x00\x00\x00"), FuzzWord("\x02\x00\x00\x00"), FuzzWord("\x03\x00\x00\x00"), FuzzWord("\x00\x00"),
             FuzzWord("\x00\x01"), FuzzWord("\x00\x02"), FuzzWord("\xFF\xFF\xFF\xFF"), FuzzWord("\x7C\x00\x00\x00")},
            kImageMaxLen, FUZZ_KNOWN_NONE);
FUZZ_TARGET("gif", Gif, GifSeeds,
            {"GIF89a", "GIF87a", "NETSCAPE2.0", FuzzWord("\x21\xF9\x04"), FuzzWord("\x21\xFF\x0B"), FuzzWord("\x21\xFE"),
             FuzzWord("\x2C\x00\x00\x00\x00"), ";", FuzzWord("\x00"), FuzzWord("\x08"), FuzzWord("\x80"), FuzzWord("\xF7")},
            kImageMaxLen, FUZZ_KNOWN_NONE);
FUZZ_TARGET("ico", Ico, IcoSeeds,
            {FuzzWord("\x00\x00\x01\x00"), FuzzWord("\x00\x00\x02\x00"), FuzzWord("\x28\x00\x00\x00"), FuzzWord("\x89PNG\r\n\x1A\n"),
             FuzzWord("\x01\x00\x20\x00"), FuzzWord("\x00\x01"), FuzzWord("\xFF\xFF")},
            kImageMaxLen, FUZZ_KNOWN_NONE);
FUZZ_TARGET("png", Png, PngSeeds,
            {FuzzWord("\x89PNG\r\n\x1A\n"), "IHDR", "IDAT", "IEND", "PLTE", "tRNS", "acTL", "fcTL", "gAMA", "iCCP",
             FuzzWord("\x00\x00\x00\x0D"), FuzzWord("\x00\x00\x7F\xFF"), FuzzWord("\x08\x06"), FuzzWord("\x08\x03")},
            kImageMaxLen, FUZZ_KNOWN_NONE);
FUZZ_TARGET("jpeg", Jpeg, JpegSeeds,
            {FuzzWord("\xFF\xD8"), FuzzWord("\xFF\xD9"), FuzzWord("\xFF\xC0"), FuzzWord("\xFF\xC2"), FuzzWord("\xFF\xC4"),
             FuzzWord("\xFF\xDB"), FuzzWord("\xFF\xDA"), FuzzWord("\xFF\xE0"), FuzzWord("\xFF\xE1"), FuzzWord("\xFF\xDD"), "JFIF", "Exif"},
            kImageMaxLen, FUZZ_KNOWN_NONE);
FUZZ_TARGET("image-detect", Detect, AnySeeds, {"BM", "GIF89a", FuzzWord("\x89PNG"), FuzzWord("\xFF\xD8\xFF"), FuzzWord("\x00\x00\x01\x00")},
            kImageMaxLen, FUZZ_KNOWN_NONE);

}  // namespace
