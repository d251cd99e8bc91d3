// Image seeds made by the image classes' own encoders (BMP, GIF, PNG, JPEG), and icon files around
// their BMP and PNG forms; a run-length BMP written by hand, as the classes write none.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "mirrane/image/CxImage.h"
#include "mirrane/image/CxImageGIF.h"
#include "mirrane/image/CxMemFile.h"

namespace fuzzimages {

inline void Put16(std::string& b, unsigned v)
{
    b += char(v & 0xFF);
    b += char((v >> 8) & 0xFF);
}

inline void Put32(std::string& b, DWORD v)
{
    for (int i = 0; i < 4; ++i)
        b += char((v >> (8 * i)) & 0xFF);
}

// Small images of each kind the decoders give: 24 bits, 32 bits with alpha, 8 bits with a
// transparent index.
inline std::vector<CxImage*> SampleImages()
{
    std::vector<CxImage*> images;
    CxImage* rgb = new CxImage;
    rgb->Create(7, 5, 24);
    for (long y = 0; y < 5; ++y)
        for (long x = 0; x < 7; ++x)
            rgb->SetPixelColor(x, y, RGB(x * 36, y * 50, (x ^ y) * 20));
    images.push_back(rgb);
    CxImage* alpha = new CxImage;
    alpha->Create(4, 4, 32);
    for (long y = 0; y < 4; ++y)
        for (long x = 0; x < 4; ++x) {
            RGBQUAD c = {BYTE(x * 60), BYTE(y * 60), 200, BYTE(x * 80)};
            alpha->SetPixelColor(x, y, c, true);
        }
    images.push_back(alpha);
    CxImage* paletted = new CxImage;
    paletted->Create(3, 3, 8);
    for (BYTE i = 0; i < 4; ++i)
        paletted->SetPaletteColor(i, BYTE(i * 80), BYTE(255 - i * 60), BYTE(i * 30));
    for (long y = 0; y < 3; ++y)
        for (long x = 0; x < 3; ++x)
            paletted->SetPixelIndex(x, y, BYTE((x + y) % 4));
    paletted->SetTransIndex(2);
    images.push_back(paletted);
    return images;
}

inline std::string Encoded(CxImage& image, DWORD type)
{
    BYTE* buffer = nullptr;
    long size = 0;
    std::string out;
    if (image.Encode(buffer, size, type) && buffer)
        out.assign(reinterpret_cast<const char*>(buffer), size_t(size));
    if (buffer)
        CxImage::FreeMemory(buffer);
    return out;
}

// An icon file holding the given images (each a BMP file's info header onwards, or a PNG file).
inline std::string IconFile(const std::vector<std::string>& images, const std::vector<int>& sides)
{
    std::string b;
    Put16(b, 0);
    Put16(b, 1);
    Put16(b, unsigned(images.size()));
    DWORD offset = DWORD(6 + 16 * images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        b += char(sides[i] & 0xFF);
        b += char(sides[i] & 0xFF);
        b += char(0);
        b += char(0);
        Put16(b, 1);
        Put16(b, 32);
        Put32(b, DWORD(images[i].size()));
        Put32(b, offset);
        offset += DWORD(images[i].size());
    }
    for (const std::string& image : images)
        b += image;
    return b;
}

// A 32-bit icon image: info header with the doubled height, pixels, AND mask.
inline std::string IconBitmap(int side)
{
    std::string b;
    const int andStride = ((side + 31) / 32) * 4;
    Put32(b, 40);
    Put32(b, DWORD(side));
    Put32(b, DWORD(side * 2));
    Put16(b, 1);
    Put16(b, 32);
    Put32(b, 0);
    Put32(b, DWORD((side * 4 + andStride) * side));
    for (int i = 0; i < 4; ++i)
        Put32(b, 0);
    for (int p = 0; p < side * side; ++p)
        Put32(b, 0x80000000u | DWORD(p * 0x010203));
    b.append(size_t(andStride * side), '\0');
    return b;
}

// A 4 x 2 BMP of 8 bits compressed with run lengths (BI_RLE8).
inline std::string RleBmp()
{
    const unsigned char rle[] = {4, 1, 0, 0, 2, 2, 0, 2, 2, 3, 0, 1};
    std::string b = "BM";
    const DWORD headers = 14 + 40 + 4 * 4;
    Put32(b, headers + sizeof(rle));
    Put32(b, 0);
    Put32(b, headers);
    Put32(b, 40);
    Put32(b, 4);
    Put32(b, 2);
    Put16(b, 1);
    Put16(b, 8);
    Put32(b, BI_RLE8);
    Put32(b, sizeof(rle));
    Put32(b, 2835);
    Put32(b, 2835);
    Put32(b, 4);
    Put32(b, 0);
    for (DWORD c : {0x000000u, 0xFF0000u, 0x00FF00u, 0x0000FFu})
        Put32(b, c);
    b.append(reinterpret_cast<const char*>(rle), sizeof(rle));
    return b;
}

// Seeds of one format (CXIMAGE_FORMAT_*).
inline void Seeds(DWORD type, std::vector<std::string>& seeds)
{
    std::vector<CxImage*> images = SampleImages();
    if (type == CXIMAGE_FORMAT_ICO) {
        std::string png = Encoded(*images[1], CXIMAGE_FORMAT_PNG);
        seeds.push_back(IconFile({IconBitmap(2)}, {2}));
        seeds.push_back(IconFile({IconBitmap(3), png}, {3, 4}));
    } else {
        for (CxImage* image : images) {
            std::string bytes = Encoded(*image, type);
            if (!bytes.empty())
                seeds.push_back(bytes);
        }
        if (type == CXIMAGE_FORMAT_BMP)
            seeds.push_back(RleBmp());
        if (type == CXIMAGE_FORMAT_GIF) {
            // Two frames with their own palettes and delays.
            images[0]->SetFrameDelay(5);
            images[2]->SetFrameDelay(7);
            CxImage* frames[] = {images[2], images[0]};
            CxImageGIF gif;
            CxMemFile out;
            out.Open();
            if (gif.Encode(&out, frames, 2, true, true)) {
                long size = out.Size();
                BYTE* bytes = out.GetBuffer(true);
                seeds.push_back(std::string(reinterpret_cast<const char*>(bytes), size_t(size)));
                CxMemFile::FreeBuffer(bytes);
            }
        }
    }
    for (CxImage* image : images)
        delete image;
}

}  // namespace fuzzimages
