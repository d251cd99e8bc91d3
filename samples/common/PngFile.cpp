/*
 * Builds a complete PNG in memory and writes it in one go. WritePng turns the pixels into filtered
 * rows, Stored wraps those in a zlib stream without compressing, and Chunk frames each part with
 * its length and CRC.
 */
#include "PngFile.h"

#include <stdio.h>

#include <string>

namespace {

const unsigned kMaxStoredBlock = 65535;
const unsigned char kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
const unsigned char kBitDepth = 8, kColourTypeRgba = 6;
const unsigned char kNoFilter = 0;

// Table-driven CRC-32 with the table built on the first call. It returns the running value: the
// final inversion is left to the caller, as Chunk does.
unsigned Crc32(const unsigned char *data, size_t size, unsigned crc = 0xFFFFFFFFu)
{
    static unsigned table[256];
    static bool built = false;
    if (!built) {
        for (unsigned n = 0; n < 256; ++n) {
            unsigned c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[n] = c;
        }
        built = true;
    }
    for (size_t i = 0; i < size; ++i)
        crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}

// PNG numbers are big-endian: a width of 320 goes out as 00 00 01 40.
void Put32(std::string &out, unsigned v)
{
    out.push_back(static_cast<char>(v >> 24));
    out.push_back(static_cast<char>(v >> 16));
    out.push_back(static_cast<char>(v >> 8));
    out.push_back(static_cast<char>(v));
}

// The length counts the data alone, while the CRC covers the type and the data.
void Chunk(std::string &out, const char *type, const std::string &data)
{
    Put32(out, static_cast<unsigned>(data.size()));
    std::string body = std::string(type, 4) + data;
    out += body;
    Put32(out, Crc32(reinterpret_cast<const unsigned char *>(body.data()), body.size()) ^ 0xFFFFFFFFu);
}

// A zlib stream of stored blocks.
std::string Stored(const std::string &raw)
{
    std::string out("\x78\x01", 2);
    size_t at = 0;
    // A stored block has a 16-bit length followed by its complement, so it holds at most 65535
    // bytes. A 320x200 image has 200 * 1281 = 256200 raw bytes: three full blocks and a last one
    // of 59595. The loop runs at least once, so empty input still gets its final block.
    do {
        size_t n = raw.size() - at < kMaxStoredBlock ? raw.size() - at : kMaxStoredBlock;
        bool last = at + n == raw.size();
        out.push_back(last ? 1 : 0);
        out.push_back(static_cast<char>(n & 0xFF));
        out.push_back(static_cast<char>(n >> 8));
        out.push_back(static_cast<char>(~n & 0xFF));
        out.push_back(static_cast<char>((~n >> 8) & 0xFF));
        out.append(raw, at, n);
        at += n;
    } while (at < raw.size());
    // Adler-32 of the uncompressed bytes, which ends a zlib stream.
    unsigned a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    Put32(out, (b << 16) | a);
    return out;
}

} // namespace

BOOL WritePng(const wchar_t *path, int width, int height, const DWORD *pixels)
{
    if (!path || width <= 0 || height <= 0 || !pixels)
        return FALSE;
    std::string header;
    Put32(header, static_cast<unsigned>(width));
    Put32(header, static_cast<unsigned>(height));
    header.push_back(static_cast<char>(kBitDepth));
    header.push_back(static_cast<char>(kColourTypeRgba));
    header.append(3, '\0'); // deflate, adaptive filtering, no interlace

    std::string raw;
    raw.reserve(static_cast<size_t>(height) * (1 + 4 * width));
    for (int y = 0; y < height; ++y) {
        raw.push_back(static_cast<char>(kNoFilter));
        for (int x = 0; x < width; ++x) {
            // 0xAARRGGBB is reordered to R, G, B, A: 0xFF2B5797 becomes 2B 57 97 FF.
            DWORD p = pixels[y * width + x];
            raw.push_back(static_cast<char>(p >> 16));
            raw.push_back(static_cast<char>(p >> 8));
            raw.push_back(static_cast<char>(p));
            raw.push_back(static_cast<char>(p >> 24));
        }
    }
    std::string file(reinterpret_cast<const char *>(kSignature), sizeof(kSignature));
    Chunk(file, "IHDR", header);
    Chunk(file, "IDAT", Stored(raw));
    Chunk(file, "IEND", std::string());

    FILE *out = _wfopen(path, L"wb");
    if (!out)
        return FALSE;
    bool ok = fwrite(file.data(), 1, file.size(), out) == file.size();
    // fclose is tested first so that the file is closed even after a short write.
    return fclose(out) == 0 && ok ? TRUE : FALSE;
}
