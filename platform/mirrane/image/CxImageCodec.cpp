/*
 * Turns picture files into CxImage pixels and back. Decoding detects the format from the data,
 * checks the declared size before pixel memory is allocated, and then goes to the GIF, icon or
 * Windows Imaging Component decoder. Encoding writes BMP by hand, PNG and JPEG through the imaging
 * component, and GIF through CxImageGIF. Images are stored bottom row first while the imaging
 * component works top row first, so rows are flipped on the way in and out. A failed decode leaves
 * the image empty with an error text.
 */
#include "CxImageCodec.h"

#include <string.h>

#include <memory>
#include <new>

#include "CxWic.h"
#include "mirrane/image/CxFile.h"
#include "mirrane/image/CxImageGIF.h"
#include "mirrane/image/CxImageHelper.h"
#include "common/ByteIo.h"

namespace {

// The first byte is widened before the shift, since a set top bit would otherwise move into the
// sign of an int.
inline DWORD Be32(const BYTE* p) { return ((DWORD)p[0] << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; }

// Gives the bits per index of a paletted format; false means the pixels hold colours, and bits is
// left as it was.
bool IndexedBits(const WICPixelFormatGUID& pf, UINT* bits) {
    if (IsEqualGUID(pf, GUID_WICPixelFormat1bppIndexed)) *bits = 1;
    else if (IsEqualGUID(pf, GUID_WICPixelFormat2bppIndexed)) *bits = 2;
    else if (IsEqualGUID(pf, GUID_WICPixelFormat4bppIndexed)) *bits = 4;
    else if (IsEqualGUID(pf, GUID_WICPixelFormat8bppIndexed)) *bits = 8;
    else return false;
    return true;
}

bool PutAll(CxFile* stream, const void* data, size_t size) {
    return size == 0 || stream->Write(data, 1, size) == size;
}

}  // namespace

// Takes 64-bit values so that neither a header's 32-bit numbers nor their product can wrap before
// the comparison.
bool CxImageCodec::SizeAcceptable(unsigned long long width, unsigned long long height) {
    return width > 0 && height > 0 && width <= CXIMAGE_MAX_SIDE && height <= CXIMAGE_MAX_SIDE &&
           width * height <= CXIMAGE_MAX_PIXELS;
}

// Reads from the current position to the end, up to kMaxFileBytes. A short read is no failure: the
// buffer shrinks to what arrived, and later checks see the real length.
bool CxImageCodec::ReadRest(CxFile* stream, std::vector<BYTE>* out) {
    out->clear();
    if (!stream) return false;
    long size = stream->Size(), pos = stream->Tell();
    if (size >= 0 && pos >= 0 && pos <= size) {
        size_t n = (size_t)(size - pos);
        if (n > kMaxFileBytes) return false;
        out->resize(n);
        size_t got = n ? stream->Read(out->data(), 1, n) : 0;
        out->resize(got);
        return true;
    }
    // A stream that cannot tell its size: read until it ends.
    BYTE chunk[65536];
    for (;;) {
        size_t got = stream->Read(chunk, 1, sizeof chunk);
        if (got == 0) break;
        if (out->size() + got > kMaxFileBytes) return false;
        out->insert(out->end(), chunk, chunk + got);
    }
    return true;
}

// Checks the declared dimensions and lengths against the limits and the real size, before a
// decoder allocates for them. The signature is not tested here; the callers have already matched
// the format with FindFormat.
bool CxImageCodec::CheckHeader(const BYTE* data, size_t size, DWORD type, const char** error) {
    switch (type) {
    case CXIMAGE_FORMAT_BMP: {
        // 14 bytes of file header and the smallest info header of 12.
        if (size < 14 + 12) {
            *error = "truncated BMP header";
            return false;
        }
        DWORD offBits = Le32(data + 10), infoSize = Le32(data + 14);
        // Subtracting from size, known to be at least 26, avoids the wrap that adding 14 to a huge
        // infoSize could cause.
        if (infoSize < 12 || infoSize > size - 14) {
            *error = "bad BMP header size";
            return false;
        }
        long long width, height;
        unsigned bpp, compression = 0, colors = 0, entry = 4;
        // The 12-byte header has 16-bit sides and palette entries of three bytes instead of four.
        if (infoSize == 12) {
            width = Le16(data + 18);
            height = Le16(data + 20);
            bpp = Le16(data + 24);
            entry = 3;
        } else {
            // From 40 bytes on, the fields read below, the last ending at offset 50, are known to
            // be inside the data.
            if (infoSize < 40) {
                *error = "bad BMP header size";
                return false;
            }
            width = (LONG)Le32(data + 18);
            height = (LONG)Le32(data + 22);
            bpp = Le16(data + 28);
            compression = Le32(data + 30);
            colors = Le32(data + 46);
        }
        // A negative height marks rows stored top first. In 64 bits even the lowest 32-bit value
        // can be negated.
        if (height < 0) height = -height;
        // A negative width is passed as 0, which is refused; converted directly it would become a
        // huge number.
        if (!SizeAcceptable(width > 0 ? width : 0, height)) {
            *error = "BMP size out of range";
            return false;
        }
        if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) {
            *error = "bad BMP bit depth";
            return false;
        }
        if (bpp <= 8) {
            // Zero stands for the full table of the depth, so 8 bits mean 256 entries and, with a
            // 40-byte header, a palette ending at 14 + 40 + 1024 = 1078.
            if (colors == 0) colors = 1u << bpp;
            if (colors > 256) {
                *error = "bad BMP colour count";
                return false;
            }
            if (14 + (unsigned long long)infoSize + (unsigned long long)colors * entry > size) {
                *error = "truncated BMP palette";
                return false;
            }
        }
        if (offBits < 14 + infoSize || offBits >= size) {
            *error = "BMP pixel offset outside the file";
            return false;
        }
        // Only uncompressed pixels have a length that follows from the dimensions; other
        // compressions are left to the decoder.
        if (compression == BI_RGB || compression == BI_BITFIELDS) {
            unsigned long long row = ((unsigned long long)width * bpp + 31) / 32 * 4;
            if (row * (unsigned long long)height > size - offBits) {
                *error = "truncated BMP pixels";
                return false;
            }
        }
        return true;
    }
    case CXIMAGE_FORMAT_PNG: {
        // 33 bytes are the 8-byte signature and a whole IHDR chunk: length, name, 13 data bytes
        // and checksum. IHDR must come first, so its width and height are at fixed offsets 16 and
        // 20.
        if (size < 33 || Be32(data + 8) != 13 || memcmp(data + 12, "IHDR", 4) != 0) {
            *error = "truncated PNG header";
            return false;
        }
        if (!SizeAcceptable(Be32(data + 16), Be32(data + 20))) {
            *error = "PNG size out of range";
            return false;
        }
        return true;
    }
    case CXIMAGE_FORMAT_JPG: {
        // The frame header (SOF0 to SOF15 but for DHT, JPG and DAC) holds the size; it comes before
        // the first scan.
        size_t pos = 2;
        // Walks from segment to segment after the two-byte start marker. A byte other than 0xFF
        // where a marker is due ends the walk as a truncated header.
        while (pos + 4 <= size && data[pos] == 0xFF) {
            const BYTE marker = data[pos + 1];
            if (marker == 0xFF) {
                pos++;  // fill byte
                continue;
            }
            const size_t length = ((size_t)data[pos + 2] << 8) | data[pos + 3];
            // The length includes its own two bytes, so less than 2 is invalid; the second test
            // keeps the segment inside the data.
            if (length < 2 || pos + 2 + length > size) break;
            const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
            if (frame) {
                // Two length bytes, one for precision and two for each side make 7, which covers
                // the reads up to pos + 8.
                if (length < 7) break;
                const unsigned h = ((unsigned)data[pos + 5] << 8) | data[pos + 6];
                const unsigned w = ((unsigned)data[pos + 7] << 8) | data[pos + 8];
                if (!SizeAcceptable(w, h)) {
                    *error = "JPEG size out of range";
                    return false;
                }
                return true;
            }
            if (marker == 0xDA) break;  // a scan before any frame header
            // Two marker bytes plus the length lead to the next marker: from position 2, a length
            // of 16 leads to 20.
            pos += 2 + length;
        }
        *error = "truncated JPEG header";
        return false;
    }
    case CXIMAGE_FORMAT_GIF: {
        // Six bytes of signature and seven of screen descriptor. A zero side is let through here,
        // unlike in the other formats.
        if (size < 13) {
            *error = "truncated GIF header";
            return false;
        }
        unsigned w = Le16(data + 6), h = Le16(data + 8);
        if ((unsigned long long)w * h > CXIMAGE_MAX_PIXELS || w > CXIMAGE_MAX_SIDE || h > CXIMAGE_MAX_SIDE) {
            *error = "GIF size out of range";
            return false;
        }
        return true;
    }
    default:
        // Formats without a case here are not measured yet; DecodeWic checks the frame size itself
        // once the decoder reports it.
        return true;
    }
}

void CxImageCodec::SetFrameInfo(CxImage* img, long frames, long frame, DWORD delay, BYTE disposal, DWORD type) {
    img->m_numFrames = frames;
    img->m_frame = frame;
    img->m_frameDelay = delay;
    img->m_disposal = disposal;
    img->m_type = type;
}

// Expects tightly packed rows, top row first, in a buffer that is not the image's own, as Create
// frees that. Alpha is stored only if it is wanted and some pixel is not opaque; otherwise 24 bits
// are enough.
bool CxImageCodec::FromBgra(CxImage* img, const BYTE* bgra, UINT width, UINT height, bool keepAlpha) {
    bool opaque = true;
    if (keepAlpha) {
        size_t n = (size_t)width * height;
        for (size_t i = 0; i < n && opaque; i++) opaque = bgra[i * 4 + 3] == 255;
    }
    DWORD bpp = keepAlpha && !opaque ? 32 : 24;
    if (!img->Create(width, height, bpp, img->m_type)) return false;
    for (UINT y = 0; y < height; y++) {
        const BYTE* s = bgra + (size_t)y * width * 4;
        BYTE* d = img->GetBits(height - 1 - y);
        if (bpp == 32) {
            memcpy(d, s, (size_t)width * 4);
        } else {
            for (UINT x = 0; x < width; x++) {
                d[x * 3] = s[x * 4];
                d[x * 3 + 1] = s[x * 4 + 1];
                d[x * 3 + 2] = s[x * 4 + 2];
            }
        }
    }
    return true;
}

// Decodes the frame the image has been set to. Indexed pictures with simple transparency stay
// paletted; the others, and those whose palette cannot be read, are converted to colour pixels.
bool CxImageCodec::DecodeWic(CxImage* img, const BYTE* data, size_t size, const char** error) {
    CxWic wic;
    if (!wic.Factory()) {
        *error = "imaging component unavailable";
        return false;
    }
    atl::CComPtr<IWICBitmapDecoder> decoder;
    if (FAILED(wic.OpenDecoder(data, size, &decoder))) {
        *error = "cannot decode";
        return false;
    }
    UINT count = 0;
    if (FAILED(decoder->GetFrameCount(&count)) || count == 0) {
        *error = "no frames";
        return false;
    }
    long want = img->GetFrame();
    // As an unsigned number a negative frame becomes huge, so one comparison refuses both ends.
    if ((UINT)want >= count) {
        *error = "no such frame";
        return false;
    }
    atl::CComPtr<IWICBitmapFrameDecode> frame;
    UINT w = 0, h = 0;
    if (FAILED(decoder->GetFrame((UINT)want, &frame)) || FAILED(frame->GetSize(&w, &h))) {
        *error = "cannot decode";
        return false;
    }
    // Checked again on the decoder's own answer, since the buffers below are sized from it.
    if (!SizeAcceptable(w, h)) {
        *error = "size out of range";
        return false;
    }
    WICPixelFormatGUID pf;
    UINT bits = 0;
    if (SUCCEEDED(frame->GetPixelFormat(&pf)) && IndexedBits(pf, &bits)) {
        // Paletted: keep the indices when the palette's alpha is all opaque but at most one entry.
        atl::CComPtr<IWICPalette> palette;
        WICColor colors[256];
        UINT n = 0;
        if (SUCCEEDED(wic.Factory()->CreatePalette(&palette)) &&
            (SUCCEEDED(frame->CopyPalette(palette)) || SUCCEEDED(decoder->CopyPalette(palette))) &&
            SUCCEEDED(palette->GetColors(256, colors, &n)) && n > 0) {
            long trans = -1;
            bool simple = true;
            // Alphas 255, 0, 255 give transparent index 1. A second zero, or a value such as 128,
            // cannot be expressed by one index, so the picture goes the colour way.
            for (UINT i = 0; i < n; i++) {
                BYTE a = (BYTE)(colors[i] >> 24);
                if (a == 255) continue;
                if (a == 0 && trans < 0)
                    trans = (long)i;
                else
                    simple = false;
            }
            if (simple) {
                // These rows are padded to whole bytes only: 10 pixels at 4 bits take 5 bytes.
                UINT stride = (w * bits + 7) / 8;
                std::vector<BYTE> raw((size_t)stride * h);
                if (FAILED(frame->CopyPixels(nullptr, stride, (UINT)raw.size(), raw.data()))) {
                    *error = "cannot decode the pixels";
                    return false;
                }
                // Stored with 8 bits whatever the source has, because CxImage has no 2-bit depth;
                // the indices are unpacked below.
                if (!img->Create(w, h, 8, img->m_type)) {
                    *error = "out of memory";
                    return false;
                }
                for (UINT i = 0; i < 256; i++) {
                    // A WICColor holds alpha, red, green and blue from the highest byte down.
                    // Entries beyond the file's palette become black.
                    WICColor c = i < n ? colors[i] : 0;
                    img->m_palette[i].rgbBlue = (BYTE)c;
                    img->m_palette[i].rgbGreen = (BYTE)(c >> 8);
                    img->m_palette[i].rgbRed = (BYTE)(c >> 16);
                    img->m_palette[i].rgbReserved = 0;
                }
                // Create counted 256 colours; only the n from the file are really used.
                img->m_numColors = n;
                UINT mask = (1u << bits) - 1;
                for (UINT y = 0; y < h; y++) {
                    const BYTE* s = raw.data() + (size_t)y * stride;
                    BYTE* d = img->GetBits(h - 1 - y);
                    for (UINT x = 0; x < w; x++) {
                        UINT bitPos = x * bits;
                        // Cuts one index out of the packed row. At 2 bits, x = 5 starts at bit 10,
                        // so byte 1 is shifted right by 8 - 2 - 2 = 4 and masked with 3.
                        UINT v = (s[bitPos / 8] >> (8 - bits - bitPos % 8)) & mask;
                        // An index beyond the palette is replaced by entry 0.
                        d[x] = (BYTE)(v < n ? v : 0);
                    }
                }
                // Has to follow Create, which resets the index, and the palette loop, from which
                // it takes the transparent colour.
                img->SetTransIndex(trans);
                SetFrameInfo(img, (long)count, want, 0, 0, img->m_type);
                return true;
            }
        }
    }
    atl::CComPtr<IWICBitmapSource> bgra;
    if (FAILED(WICConvertBitmapSource(GUID_WICPixelFormat32bppBGRA, frame, &bgra))) {
        *error = "cannot convert the pixels";
        return false;
    }
    if (!CopyBgraInStrips(img, bgra, w, h, error)) return false;
    SetFrameInfo(img, (long)count, want, 0, 0, img->m_type);
    return true;
}

bool CxImageCodec::CopyBgraInStrips(CxImage* img, IWICBitmapSource* bgra, UINT w, UINT h, const char** error) {
    // Strips of rows, never the whole picture at once: the first pass looks for transparency, the
    // second fills the image, whose depth the first pass chose.
    const UINT stride = w * 4;
    // At least one row, even when a single row is larger than kStripBytes.
    const UINT rows = kStripBytes / stride > 0 ? kStripBytes / stride : 1;
    std::vector<BYTE> strip((size_t)stride * (rows < h ? rows : h));
    bool opaque = true;
    // Stops at the first pixel that is not opaque, since that already settles the depth.
    for (UINT y = 0; y < h && opaque; y += rows) {
        // The last strip may be shorter: 250 rows in strips of 100 end with one of 50.
        const UINT n = h - y < rows ? h - y : rows;
        WICRect rc = {0, (INT)y, (INT)w, (INT)n};
        if (FAILED(bgra->CopyPixels(&rc, stride, stride * n, strip.data()))) {
            *error = "cannot decode the pixels";
            return false;
        }
        for (size_t i = 3; i < (size_t)stride * n && opaque; i += 4) opaque = strip[i] == 255;
    }
    const DWORD bpp = opaque ? 24 : 32;
    if (!img->Create(w, h, bpp, img->m_type)) {
        *error = "out of memory";
        return false;
    }
    // Starts again from the top because the buffer holds just the last strip read. The pixels are
    // fetched twice in exchange for the small buffer.
    for (UINT y = 0; y < h; y += rows) {
        const UINT n = h - y < rows ? h - y : rows;
        WICRect rc = {0, (INT)y, (INT)w, (INT)n};
        if (FAILED(bgra->CopyPixels(&rc, stride, stride * n, strip.data()))) {
            *error = "cannot decode the pixels";
            return false;
        }
        for (UINT r = 0; r < n; r++) {
            const BYTE* src = strip.data() + (size_t)r * stride;
            // The top row of the picture goes to the highest stored row: with h = 100, row 0 lands
            // in row 99.
            BYTE* d = img->GetBits(h - 1 - (y + r));
            if (bpp == 32) {
                memcpy(d, src, stride);
            } else {
                for (UINT x = 0; x < w; x++) {
                    d[x * 3] = src[x * 4];
                    d[x * 3 + 1] = src[x * 4 + 1];
                    d[x * 3 + 2] = src[x * 4 + 2];
                }
            }
        }
    }
    return true;
}

// Replaces the image by the decoded picture. The frame number set beforehand selects the frame and
// survives both outcomes; on failure the pixels are gone and GetLastError tells why.
bool CxImageCodec::Decode(CxImage* img, const BYTE* data, size_t size, DWORD type) {
    const char* error = "";
    long frame = img->GetFrame();
    img->FreeData();
    img->m_transIndex = -1;
    img->m_frame = frame;
    // The length is capped rather than cut, as cutting 4 GB plus 10 bytes to 32 bits would leave
    // 10.
    DWORD detected = CxImageHelper::FindFormat(data, (DWORD)(size > 0xFFFFFFFF ? 0xFFFFFFFF : size));
    if (type == CXIMAGE_FORMAT_UNKNOWN) type = detected;
    bool ok = false;
    if (!data || size == 0) {
        error = "no data";
    } else if (detected == CXIMAGE_FORMAT_UNKNOWN) {
        error = "unknown format";
    } else if (type != detected) {
        // A caller who names a format gets an error if the data is something else; the unknown
        // type accepts whatever was detected.
        error = "the data is of another format";
    } else if (CheckHeader(data, size, type, &error)) {
        // Set before decoding because the decoders pass img->m_type on to Create.
        img->m_type = type;
        try {
            switch (type) {
            case CXIMAGE_FORMAT_GIF: ok = DecodeGif(data, size, frame, img, nullptr, &error); break;
            case CXIMAGE_FORMAT_ICO: ok = DecodeIco(img, data, size, &error); break;
            default: ok = DecodeWic(img, data, size, &error); break;
            }
        } catch (const std::bad_alloc&) {
            // The declared size was within the limits, the memory was not there.
            error = "out of memory";
            ok = false;
        }
    }
    if (!ok) {
        // A decoder may fail after Create, so a half-filled image is thrown away here.
        img->FreeData();
        img->m_transIndex = -1;
        img->SetLastError(error);
        return false;
    }
    img->m_type = type;
    img->m_frame = frame;
    img->SetLastError("");
    return true;
}

// Fills out with new images that the caller must delete. A GIF yields its frames; other formats
// yield one image, the first frame.
bool CxImageCodec::DecodeAll(const BYTE* data, size_t size, std::vector<CxImage*>* out, const char** error) {
    out->clear();
    DWORD type = CxImageHelper::FindFormat(data, (DWORD)(size > 0xFFFFFFFF ? 0xFFFFFFFF : size));
    if (type == CXIMAGE_FORMAT_UNKNOWN) {
        *error = "unknown format";
        return false;
    }
    try {
        if (type == CXIMAGE_FORMAT_GIF) {
            // The GIF way does not pass through Decode, so the header is checked here.
            if (!CheckHeader(data, size, type, error)) return false;
            return DecodeGif(data, size, -1, nullptr, out, error);
        }
        std::unique_ptr<CxImage> one(new CxImage(type));
        if (!Decode(one.get(), data, size, type)) {
            *error = "cannot decode";
            return false;
        }
        out->push_back(one.release());
        return true;
    } catch (const std::bad_alloc&) {
        // Images already handed to the list have no other owner at this point.
        for (CxImage* img : *out) delete img;
        out->clear();
        *error = "out of memory";
        return false;
    }
}

bool CxImageCodec::EncodeBmp(const CxImage* img, CxFile* stream) {
    DWORD bpp = img->m_bpp;
    bool v5 = bpp == 32;  // a version 5 header carries the alpha mask
    DWORD infoSize = v5 ? sizeof(BITMAPV5HEADER) : sizeof(BITMAPINFOHEADER);
    DWORD colors = bpp <= 8 ? (img->m_numColors ? img->m_numColors : (1u << bpp)) : 0;
    // With 256 colours and the 40-byte header the pixels begin at 14 + 40 + 1024 = 1078.
    DWORD offBits = 14 + infoSize + colors * 4;
    DWORD imageSize = img->m_effWidth * img->m_height;
    BYTE file[14] = {'B', 'M'};
    DWORD total = offBits + imageSize;
    memcpy(file + 2, &total, 4);
    memcpy(file + 10, &offBits, 4);
    // The version 5 header begins with the fields of the older one, so one structure serves both
    // and only its first infoSize bytes are written.
    BITMAPV5HEADER h;
    memset(&h, 0, sizeof h);
    h.bV5Size = infoSize;
    h.bV5Width = (LONG)img->m_width;
    // A positive height means bottom row first, which is how the image is stored, so the pixel
    // block can be written unchanged, padding included.
    h.bV5Height = (LONG)img->m_height;
    h.bV5Planes = 1;
    h.bV5BitCount = (WORD)bpp;
    h.bV5Compression = v5 ? BI_BITFIELDS : BI_RGB;
    h.bV5SizeImage = imageSize;
    h.bV5XPelsPerMeter = h.bV5YPelsPerMeter = 2835;
    h.bV5ClrUsed = colors;
    if (v5) {
        h.bV5RedMask = 0x00FF0000;
        h.bV5GreenMask = 0x0000FF00;
        h.bV5BlueMask = 0x000000FF;
        h.bV5AlphaMask = 0xFF000000;
        h.bV5CSType = 0x73524742;  // LCS_sRGB
        h.bV5Intent = LCS_GM_IMAGES;
    }
    if (!PutAll(stream, file, sizeof file) || !PutAll(stream, &h, infoSize)) return false;
    if (colors) {
        // Works on a copy, because the reserved bytes must be zero in the file while the image's
        // palette stays as it is.
        std::vector<RGBQUAD> pal(img->m_palette, img->m_palette + colors);
        for (RGBQUAD& q : pal) q.rgbReserved = 0;
        if (!PutAll(stream, pal.data(), colors * 4)) return false;
    }
    return PutAll(stream, img->m_bits, imageSize);
}

// Encodes PNG or JPEG into a memory stream first, since the encoder needs an IStream; the CxFile
// receives bytes only after everything has succeeded.
bool CxImageCodec::EncodeWic(const CxImage* img, CxFile* stream, DWORD type) {
    CxWic wic;
    if (!wic.Factory()) return false;
    atl::CComPtr<IStream> mem;
    // TRUE ties the memory block to the stream, so it is freed with the last reference.
    if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &mem))) return false;
    atl::CComPtr<IWICBitmapEncoder> encoder;
    const GUID& container = type == CXIMAGE_FORMAT_PNG ? GUID_ContainerFormatPng : GUID_ContainerFormatJpeg;
    if (FAILED(wic.Factory()->CreateEncoder(container, nullptr, &encoder)) ||
        FAILED(encoder->Initialize(mem, WICBitmapEncoderNoCache)))
        return false;
    atl::CComPtr<IWICBitmapFrameEncode> frame;
    atl::CComPtr<IPropertyBag2> props;
    if (FAILED(encoder->CreateNewFrame(&frame, &props))) return false;
    // The option must be in the bag before frame->Initialize reads it. The scale is 0 to 1, so
    // quality 90 is passed as 0.9; if the write fails, the encoder's default applies.
    if (type == CXIMAGE_FORMAT_JPG && props) {
        PROPBAG2 opt;
        memset(&opt, 0, sizeof opt);
        opt.pstrName = (LPOLESTR)L"ImageQuality";
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_R4;
        v.fltVal = img->m_jpegQuality / 100.0f;
        props->Write(1, &opt, &v);
    }
    UINT w = img->m_width, h = img->m_height;
    if (FAILED(frame->Initialize(props)) || FAILED(frame->SetSize(w, h))) return false;
    // JPEG has no alpha, so transparent pixels are written there with their plain colour.
    bool alpha = type == CXIMAGE_FORMAT_PNG && img->IsTransparent();
    WICPixelFormatGUID pf = alpha ? GUID_WICPixelFormat32bppBGRA : GUID_WICPixelFormat24bppBGR;
    if (FAILED(frame->SetPixelFormat(&pf))) return false;
    UINT bytes;
    // SetPixelFormat may put another format into pf, the nearest one the encoder supports. The
    // bytes per pixel therefore follow its answer, and an unexpected format ends the call.
    if (IsEqualGUID(pf, GUID_WICPixelFormat32bppBGRA))
        bytes = 4;
    else if (IsEqualGUID(pf, GUID_WICPixelFormat24bppBGR))
        bytes = 3;
    else
        return false;
    // Rounds the row up to four bytes: 5 pixels of 3 bytes give 15, so 16.
    UINT stride = (w * bytes + 3) & ~3u;
    std::vector<BYTE> px((size_t)stride * h);
    std::vector<RGBQUAD> row(w);
    for (UINT y = 0; y < h; y++) {
        // Fetches rows from the top of the picture down, and expands every depth to one form, so
        // the loop below needs no palette.
        img->GetRowBGRA(h - 1 - y, row.data());
        BYTE* d = px.data() + (size_t)y * stride;
        for (UINT x = 0; x < w; x++) {
            d[x * bytes] = row[x].rgbBlue;
            d[x * bytes + 1] = row[x].rgbGreen;
            d[x * bytes + 2] = row[x].rgbRed;
            if (bytes == 4) d[x * 4 + 3] = row[x].rgbReserved;
        }
    }
    // The frame must be committed before the encoder, and the encoder before the stream is read,
    // or the file would be incomplete.
    if (FAILED(frame->WritePixels(h, stride, (UINT)px.size(), px.data())) || FAILED(frame->Commit()) ||
        FAILED(encoder->Commit()))
        return false;
    STATSTG st;
    HGLOBAL hg = nullptr;
    if (FAILED(mem->Stat(&st, STATFLAG_NONAME)) || FAILED(GetHGlobalFromStream(mem, &hg))) return false;
    const void* p = GlobalLock(hg);
    if (!p) return false;
    // The length comes from Stat because the memory block can be larger than the data written to
    // it.
    bool ok = PutAll(stream, p, (size_t)st.cbSize.QuadPart);
    GlobalUnlock(hg);
    return ok;
}

// Writes BMP, PNG, JPEG or a GIF of one frame; other types, an empty image or a null stream give
// false. A failure midway can leave part of the output in the stream.
bool CxImageCodec::Encode(const CxImage* img, CxFile* stream, DWORD type) {
    if (!img->IsValid() || !stream) return false;
    switch (type) {
    case CXIMAGE_FORMAT_BMP: return EncodeBmp(img, stream);
    case CXIMAGE_FORMAT_PNG:
    case CXIMAGE_FORMAT_JPG: return EncodeWic(img, stream, type);
    case CXIMAGE_FORMAT_GIF: {
        CxImageGIF gif;
        CxImage* frames[1] = {const_cast<CxImage*>(img)};
        gif.SetDisposalMethod(img->GetDisposalMethod());
        return gif.Encode(stream, frames, 1, false, false);
    }
    default: return false;
    }
}
