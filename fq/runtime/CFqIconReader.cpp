/*
 * Turns the first image of an icon file into an HICON. Read loads the whole file into memory
 * through a virtual file system stream, has Parse check the directory and each image it lists,
 * then hands the first image's bytes to the system. Parse knows PNG images by their signature and
 * leaves the others to BitmapImageFits, which works out how many bytes the bitmap needs. One bad
 * image rejects the whole file, even though only the first is used.
 */
#include "CFqIconReader.h"

#include <memory>

#include "common/ByteIo.h"
#include "fq/FqFileApi.h"
#include "mirrane/JvFileSystem.h"
#include "mirrane/image/CxImage.h"

namespace {

const WORD kIconType = 1;
const size_t kHeaderSize = 6;
const size_t kEntrySize = 16;
const DWORD kIconVersion = 0x30000;
const BYTE kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Larger files are not icons anyone ships; the bound keeps a hostile size from being allocated.
const long kMaxIconFile = 16 * 1024 * 1024;

// The bitmap of one image: a header that describes itself, a colour table, colour bits and mask bits
// that all lie inside the image's bytes.
bool BitmapImageFits(const BYTE *image, size_t size)
{
    if (size < sizeof(BITMAPINFOHEADER))
        return false;
    BITMAPINFOHEADER h;
    memcpy(&h, image, sizeof(h));
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biSize > size || h.biPlanes != 1)
        return false;
    // An icon's bitmap header counts the colour rows and the mask rows together, so the real
    // height is half of biHeight.
    if (h.biWidth <= 0 || h.biHeight <= 0 || h.biWidth > CXIMAGE_MAX_SIDE || h.biHeight / 2 > CXIMAGE_MAX_SIDE)
        return false;
    const WORD bits = h.biBitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return false;
    unsigned long long colors = h.biClrUsed;
    if (!colors && bits <= 8)
        colors = 1ull << bits;
    if (bits > 8 && h.biClrUsed > 256)
        return false;
    if (colors > 256)
        return false;
    const unsigned long long height = static_cast<unsigned long long>(h.biHeight) / 2;
    const unsigned long long xorRow = ((static_cast<unsigned long long>(h.biWidth) * bits + 31) / 32) * 4;
    const unsigned long long andRow = ((static_cast<unsigned long long>(h.biWidth) + 31) / 32) * 4;
    // A 32 by 32 image at 32 bits has biHeight 64 and no colour table, so it needs 40 + 0 + (128 +
    // 4) * 32 = 4264 bytes. The 64-bit sum cannot wrap before it is compared.
    const unsigned long long need = h.biSize + colors * 4 + (xorRow + andRow) * height;
    return need <= size;
}

} // namespace

BOOL CFqIconReader::Parse(const std::vector<BYTE> &file, size_t *first, size_t *firstSize, int *width, int *height)
{
    if (file.size() < kHeaderSize)
        return FALSE;
    const BYTE *p = file.data();
    if (Le16(p) != 0 || Le16(p + 2) != kIconType)
        return FALSE;
    const size_t count = Le16(p + 4);
    if (count == 0 || kHeaderSize + count * kEntrySize > file.size())
        return FALSE;
    for (size_t i = 0; i < count; ++i) {
        const BYTE *entry = p + kHeaderSize + i * kEntrySize;
        const size_t size = Le32(entry + 8), offset = Le32(entry + 12);
        // The subtraction comes after the offset test, so it cannot wrap below zero.
        if (size == 0 || offset > file.size() || size > file.size() - offset)
            return FALSE;
        const BYTE *image = p + offset;
        const bool png = size >= sizeof(kPngSignature) && memcmp(image, kPngSignature, sizeof(kPngSignature)) == 0;
        if (!png && !BitmapImageFits(image, size))
            return FALSE;
        // A width or height byte of 0 stands for 256, which a byte cannot hold.
        if (i == 0) {
            *first = offset;
            *firstSize = size;
            *width = entry[0] ? entry[0] : 256;
            *height = entry[1] ? entry[1] : 256;
        }
    }
    return TRUE;
}

HICON CFqIconReader::Read(const CJvStringW &path)
{
    CxFile *raw = nullptr;
    Util::Fq::CreatexFile(&raw, path, JVFILE_READ);
    if (!raw)
        return nullptr;
    std::unique_ptr<CxFile> stream(raw);
    const long size = stream->Size();
    if (size <= 0 || size > kMaxIconFile)
        return nullptr;
    std::vector<BYTE> file(static_cast<size_t>(size));
    if (!stream->Seek(0, SEEK_SET) || stream->Read(file.data(), 1, file.size()) != file.size())
        return nullptr;
    stream->Close();
    size_t offset = 0, bytes = 0;
    int w = 0, h = 0;
    if (!Parse(file, &offset, &bytes, &w, &h))
        return nullptr;
    BITMAPINFOHEADER header = {};
    if (bytes >= sizeof(header))
        memcpy(&header, file.data() + offset, sizeof(header));
    HICON icon = CreateIconFromResourceEx(file.data() + offset, static_cast<DWORD>(bytes), TRUE, kIconVersion, w, h,
                                          LR_DEFAULTCOLOR);
    // The second try drops the wanted size. PNG images get it too: their bytes 14 and 15, where a
    // bitmap keeps its bit count, are the last two letters of IHDR and never read as 16.
    if (!icon && header.biBitCount != 16)
        icon = CreateIconFromResource(file.data() + offset, static_cast<DWORD>(bytes), TRUE, kIconVersion);
    return icon;
}
