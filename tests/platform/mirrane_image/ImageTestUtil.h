// Fixtures for the image tests, made here: PNG and JPEG through the imaging component directly, BMP,
// ICO and GIF files written byte by byte (the GIF data uses a plain LZW stream that never lets the
// code width grow, so it does not depend on the library's own encoder).
#pragma once

#include <windows.h>
#include <wincodec.h>

#include <gtest/gtest.h>

#include <string.h>

#include <array>
#include <vector>

#include "mirrane/image/CxImage.h"
#include "mirrane/image/CxMemFile.h"

namespace imgtest {

using Bytes = std::vector<BYTE>;

inline void Put16(Bytes* b, unsigned v) {
    b->push_back((BYTE)v);
    b->push_back((BYTE)(v >> 8));
}
inline void Put32(Bytes* b, DWORD v) {
    for (int i = 0; i < 4; i++) b->push_back((BYTE)(v >> (8 * i)));
}
inline void PutBe32(Bytes* b, DWORD v) {
    for (int i = 3; i >= 0; i--) b->push_back((BYTE)(v >> (8 * i)));
}

// Encodes top-down pixels of the given WIC format with the imaging component.
inline Bytes WicEncode(const GUID& container, UINT w, UINT h, const GUID& format, const void* pixels, UINT stride,
                       const WICColor* palette = nullptr, UINT paletteCount = 0) {
    Bytes out;
    HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IWICImagingFactory* f = nullptr;
    IStream* mem = nullptr;
    IWICBitmapEncoder* enc = nullptr;
    IWICBitmapFrameEncode* frame = nullptr;
    IPropertyBag2* props = nullptr;
    IWICPalette* pal = nullptr;
    WICPixelFormatGUID pf = format;
    bool ok = SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                         IID_IWICImagingFactory, (void**)&f)) &&
              SUCCEEDED(CreateStreamOnHGlobal(nullptr, TRUE, &mem)) &&
              SUCCEEDED(f->CreateEncoder(container, nullptr, &enc)) &&
              SUCCEEDED(enc->Initialize(mem, WICBitmapEncoderNoCache)) &&
              SUCCEEDED(enc->CreateNewFrame(&frame, &props)) && SUCCEEDED(frame->Initialize(props)) &&
              SUCCEEDED(frame->SetSize(w, h)) && SUCCEEDED(frame->SetPixelFormat(&pf)) && IsEqualGUID(pf, format);
    if (ok && palette) {
        ok = SUCCEEDED(f->CreatePalette(&pal)) && SUCCEEDED(pal->InitializeCustom((WICColor*)palette, paletteCount)) &&
             SUCCEEDED(frame->SetPalette(pal));
    }
    ok = ok && SUCCEEDED(frame->WritePixels(h, stride, stride * h, (BYTE*)pixels)) && SUCCEEDED(frame->Commit()) &&
         SUCCEEDED(enc->Commit());
    if (ok) {
        STATSTG st;
        HGLOBAL hg;
        if (SUCCEEDED(mem->Stat(&st, STATFLAG_NONAME)) && SUCCEEDED(GetHGlobalFromStream(mem, &hg))) {
            const BYTE* p = (const BYTE*)GlobalLock(hg);
            out.assign(p, p + st.cbSize.QuadPart);
            GlobalUnlock(hg);
        }
    }
    if (pal) pal->Release();
    if (props) props->Release();
    if (frame) frame->Release();
    if (enc) enc->Release();
    if (mem) mem->Release();
    if (f) f->Release();
    if (SUCCEEDED(init)) CoUninitialize();
    return out;
}

// A 24-bit bottom-up BMP of w x h; colour(x, y) with y from the top gives 0x00RRGGBB.
template <class F>
Bytes MakeBmp24(int w, int h, F colour) {
    int stride = (w * 3 + 3) & ~3;
    Bytes b = {'B', 'M'};
    Put32(&b, 54 + stride * h);
    Put32(&b, 0);
    Put32(&b, 54);
    Put32(&b, 40);
    Put32(&b, (DWORD)w);
    Put32(&b, (DWORD)h);
    Put16(&b, 1);
    Put16(&b, 24);
    Put32(&b, 0);
    Put32(&b, stride * h);
    Put32(&b, 2835);
    Put32(&b, 2835);
    Put32(&b, 0);
    Put32(&b, 0);
    for (int y = h - 1; y >= 0; y--) {
        for (int x = 0; x < w; x++) {
            DWORD c = colour(x, y);
            b.push_back((BYTE)c);
            b.push_back((BYTE)(c >> 8));
            b.push_back((BYTE)(c >> 16));
        }
        for (int p = w * 3; p < stride; p++) b.push_back(0);
    }
    return b;
}

// An icon file with one image: a BITMAPINFOHEADER image of bpp bits (4/8 with the palette, 32 with
// alpha) and its AND mask; mask(x, y) with y from the top tells a transparent pixel.
template <class C, class M>
Bytes MakeIco(int w, int h, int bpp, const std::vector<DWORD>& palette, C pixel, M mask) {
    Bytes img;
    int xorStride = ((w * bpp + 31) / 32) * 4, andStride = ((w + 31) / 32) * 4;
    Put32(&img, 40);
    Put32(&img, (DWORD)w);
    Put32(&img, (DWORD)(h * 2));
    Put16(&img, 1);
    Put16(&img, (unsigned)bpp);
    Put32(&img, 0);
    Put32(&img, (DWORD)((xorStride + andStride) * h));
    Put32(&img, 0);
    Put32(&img, 0);
    Put32(&img, bpp <= 8 ? (DWORD)palette.size() : 0);
    Put32(&img, 0);
    if (bpp <= 8)
        for (DWORD c : palette) Put32(&img, c & 0xFFFFFF);
    for (int y = h - 1; y >= 0; y--) {
        Bytes row((size_t)xorStride, 0);
        for (int x = 0; x < w; x++) {
            DWORD v = pixel(x, y);
            if (bpp == 32)
                memcpy(&row[x * 4], &v, 4);
            else if (bpp == 8)
                row[x] = (BYTE)v;
            else
                row[x / 2] |= (BYTE)((v & 15) << ((x & 1) ? 0 : 4));
        }
        img.insert(img.end(), row.begin(), row.end());
    }
    for (int y = h - 1; y >= 0; y--) {
        Bytes row((size_t)andStride, 0);
        for (int x = 0; x < w; x++)
            if (mask(x, y)) row[x / 8] |= (BYTE)(0x80 >> (x % 8));
        img.insert(img.end(), row.begin(), row.end());
    }
    Bytes b;
    Put16(&b, 0);
    Put16(&b, 1);
    Put16(&b, 1);
    b.push_back((BYTE)w);
    b.push_back((BYTE)h);
    b.push_back(bpp <= 8 ? (BYTE)palette.size() : 0);
    b.push_back(0);
    Put16(&b, 1);
    Put16(&b, (unsigned)bpp);
    Put32(&b, (DWORD)img.size());
    Put32(&b, 22);
    b.insert(b.end(), img.begin(), img.end());
    return b;
}

// An icon file whose one image is the given PNG stream.
inline Bytes MakePngIco(const Bytes& png, int w, int h) {
    Bytes b;
    Put16(&b, 0);
    Put16(&b, 1);
    Put16(&b, 1);
    b.push_back((BYTE)w);
    b.push_back((BYTE)h);
    b.push_back(0);
    b.push_back(0);
    Put16(&b, 1);
    Put16(&b, 32);
    Put32(&b, (DWORD)png.size());
    Put32(&b, 22);
    b.insert(b.end(), png.begin(), png.end());
    return b;
}

// One icon file with the images of several one-image icon files, in order.
inline Bytes JoinIcons(const std::vector<Bytes>& icons) {
    Bytes b;
    Put16(&b, 0);
    Put16(&b, 1);
    Put16(&b, (unsigned)icons.size());
    DWORD offset = 6 + 16 * (DWORD)icons.size();
    for (const Bytes& i : icons) {
        b.insert(b.end(), i.begin() + 6, i.begin() + 18);  // entry up to its size field
        Put32(&b, offset);
        offset += (DWORD)(i.size() - 22);
    }
    for (const Bytes& i : icons) b.insert(b.end(), i.begin() + 22, i.end());
    return b;
}

struct GifFrame {
    int left, top, w, h;
    int disposal;
    int delay;
    int trans;  // -1: none
    std::vector<BYTE> pixels;
    std::vector<std::array<BYTE, 3>> localPalette;  // empty: the global one
};

// LZW data with minimum code size 8 and a clear code before every 254 literals: the code width stays 9.
inline void PutPlainLzw(Bytes* b, const std::vector<BYTE>& idx) {
    const int clear = 256, eoi = 257, width = 9, run = 254;
    std::vector<int> codes;
    for (size_t i = 0; i < idx.size(); i += run) {
        codes.push_back(clear);
        for (size_t k = i; k < idx.size() && k < i + run; k++) codes.push_back(idx[k]);
    }
    codes.push_back(eoi);
    Bytes packed;
    unsigned long bits = 0;
    int n = 0;
    for (int c : codes) {
        bits |= (unsigned long)c << n;
        n += width;
        while (n >= 8) {
            packed.push_back((BYTE)bits);
            bits >>= 8;
            n -= 8;
        }
    }
    if (n) packed.push_back((BYTE)bits);
    b->push_back(8);
    for (size_t i = 0; i < packed.size(); i += 255) {
        size_t len = packed.size() - i < 255 ? packed.size() - i : 255;
        b->push_back((BYTE)len);
        b->insert(b->end(), packed.begin() + i, packed.begin() + i + len);
    }
    b->push_back(0);
}

inline Bytes MakeGif(int W, int H, const std::vector<std::array<BYTE, 3>>& palette, const std::vector<GifFrame>& frames) {
    Bytes b = {'G', 'I', 'F', '8', '9', 'a'};
    Put16(&b, (unsigned)W);
    Put16(&b, (unsigned)H);
    b.push_back(0xF7);  // global table of 256 entries
    b.push_back(0);
    b.push_back(0);
    for (int i = 0; i < 256; i++) {
        std::array<BYTE, 3> c = i < (int)palette.size() ? palette[i] : std::array<BYTE, 3>{{0, 0, 0}};
        b.insert(b.end(), c.begin(), c.end());
    }
    if (frames.size() > 1) {
        const char* app = "NETSCAPE2.0";
        b.push_back(0x21);
        b.push_back(0xFF);
        b.push_back(11);
        b.insert(b.end(), app, app + 11);
        b.push_back(3);
        b.push_back(1);
        Put16(&b, 0);
        b.push_back(0);
    }
    for (const GifFrame& f : frames) {
        b.push_back(0x21);
        b.push_back(0xF9);
        b.push_back(4);
        b.push_back((BYTE)((f.disposal << 2) | (f.trans >= 0 ? 1 : 0)));
        Put16(&b, (unsigned)f.delay);
        b.push_back((BYTE)(f.trans >= 0 ? f.trans : 0));
        b.push_back(0);
        b.push_back(0x2C);
        Put16(&b, (unsigned)f.left);
        Put16(&b, (unsigned)f.top);
        Put16(&b, (unsigned)f.w);
        Put16(&b, (unsigned)f.h);
        if (!f.localPalette.empty()) {
            b.push_back(0x87);
            for (int i = 0; i < 256; i++) {
                std::array<BYTE, 3> c = i < (int)f.localPalette.size() ? f.localPalette[i] : std::array<BYTE, 3>{{0, 0, 0}};
                b.insert(b.end(), c.begin(), c.end());
            }
        } else {
            b.push_back(0);
        }
        PutPlainLzw(&b, f.pixels);
    }
    b.push_back(0x3B);
    return b;
}

inline DWORD Crc32(const BYTE* p, size_t n) {
    DWORD c = 0xFFFFFFFF;
    for (size_t i = 0; i < n; i++) {
        c ^= p[i];
        for (int k = 0; k < 8; k++) c = (c >> 1) ^ (0xEDB88320 & (0 - (c & 1)));
    }
    return ~c;
}

// Decodes bytes through a memory stream.
inline bool Load(CxImage* img, const Bytes& b, DWORD type = CXIMAGE_FORMAT_UNKNOWN) {
    CxMemFile mem((BYTE*)b.data(), (DWORD)b.size());
    return img->Load(&mem, type);
}

// Colour with y from the top (the library counts from the bottom).
inline RGBQUAD TopPixel(const CxImage& img, long x, long y) {
    return img.GetPixelColor(x, (long)img.GetHeight() - 1 - y, true);
}

inline DWORD Rgb(const RGBQUAD& q) { return ((DWORD)q.rgbRed << 16) | ((DWORD)q.rgbGreen << 8) | q.rgbBlue; }

}  // namespace imgtest
