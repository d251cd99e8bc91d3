/*
 * Reads ZIP archives: Open loads and checks the central directory, and Extract then copies or
 * inflates one entry to a handle the caller opened. The directory is the authority for sizes,
 * checksum and method; the local header must agree in name and method and otherwise serves to find
 * the data. ReadDirectory leaves m_cdOffset as the upper limit for entry data. Close empties the
 * entry list, so references into it end there. Calls share one file position and must not overlap
 * on one reader.
 */
#include "ZipReader.h"

#include "zip/NqZip.h"
#include "common/ByteIo.h"

#include <zlib.h>

#include <string.h>
#include <memory>

namespace
{

const uint32_t kSigLocal = 0x04034b50;
const uint32_t kSigCentral = 0x02014b50;
const uint32_t kSigEnd = 0x06054b50;
const DWORD kEndSize = 22;
const DWORD kCentralSize = 46;
const DWORD kLocalSize = 30;
const DWORD kChunk = 256 * 1024;
// Entries from this size on are read and written in large blocks: fewer calls per byte.
const uint32_t kLargeEntry = 8u * 1024 * 1024;
const DWORD kLargeInChunk = 1024 * 1024;
const DWORD kLargeOutChunk = 4 * 1024 * 1024;
const uint32_t kMaxDirectory = 64u * 1024 * 1024;

bool DecodeName(const std::string& raw, bool utf8, std::wstring* out)
{
    if (raw.empty())
    {
        out->clear();
        return true;
    }
    UINT cp = utf8 ? CP_UTF8 : CP_OEMCP;
    // Broken UTF-8 is refused, while the OEM code page is converted leniently. The length is
    // passed explicitly, so a null character stays in the name and CZipEntryName::Check refuses it
    // as a control character.
    DWORD flags = utf8 ? MB_ERR_INVALID_CHARS : 0;
    int n = MultiByteToWideChar(cp, flags, raw.data(), int(raw.size()), nullptr, 0);
    if (n <= 0)
        return false;
    out->resize(size_t(n));
    MultiByteToWideChar(cp, flags, raw.data(), int(raw.size()), &(*out)[0], n);
    return true;
}

} // namespace

CZipReader::CZipReader() : m_h(INVALID_HANDLE_VALUE), m_size(0), m_cdOffset(0) {}

CZipReader::~CZipReader()
{
    Close();
}

void CZipReader::Close()
{
    if (m_h != INVALID_HANDLE_VALUE)
        CloseHandle(m_h);
    m_h = INVALID_HANDLE_VALUE;
    m_entries.clear();
}

bool CZipReader::ReadAt(uint64_t offset, void* buf, DWORD n)
{
    // Subtracting instead of adding keeps the test free of overflow: size 100 and offset 90 allow
    // n up to 10.
    if (offset > m_size || n > m_size - offset)
        return false;
    LARGE_INTEGER li;
    li.QuadPart = LONGLONG(offset);
    if (!SetFilePointerEx(m_h, li, nullptr, FILE_BEGIN))
        return false;
    uint8_t* p = static_cast<uint8_t*>(buf);
    while (n)
    {
        DWORD got = 0;
        if (!ReadFile(m_h, p, n, &got, nullptr) || got == 0)
            return false;
        p += got;
        n -= got;
    }
    return true;
}

int CZipReader::Open(const wchar_t* path)
{
    Close();
    // Others may read the archive while it is open but not write or delete it, so offsets checked
    // here still hold in Extract.
    m_h = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN,
                      nullptr);
    if (m_h == INVALID_HANDLE_VALUE)
        return NQZIP_E_OPEN;
    LARGE_INTEGER sz;
    if (!GetFileSizeEx(m_h, &sz))
        return NQZIP_E_OPEN;
    m_size = uint64_t(sz.QuadPart);
    int r = ReadDirectory();
    if (r != NQZIP_E_NONE)
        Close();
    return r;
}

int CZipReader::ReadDirectory()
{
    if (m_size < kEndSize)
        return NQZIP_E_FORMAT;
    if (m_size >= 0xFFFFFFFFull)
        return NQZIP_E_UNSUPPORTED; // ZIP64 territory
    // The end record sits in the last 22 bytes plus at most a 65535-byte comment.
    DWORD tail = DWORD(m_size < kEndSize + 0xFFFF ? m_size : kEndSize + 0xFFFF);
    std::vector<uint8_t> buf(tail);
    if (!ReadAt(m_size - tail, buf.data(), tail))
        return NQZIP_E_FORMAT;
    int64_t found = -1;
    // Searches backwards and accepts a signature only if its comment length reaches exactly to the
    // end of the file. With a tail of 100 bytes and a 10-byte comment the record is found at 68,
    // as 68 + 22 + 10 is 100.
    for (int64_t i = int64_t(tail) - kEndSize; i >= 0; --i)
    {
        const uint8_t* p = &buf[size_t(i)];
        if (Le32(p) == kSigEnd && uint64_t(i) + kEndSize + Le16(p + 20) == tail)
        {
            found = i;
            break;
        }
    }
    if (found < 0)
        return NQZIP_E_FORMAT;
    const uint8_t* e = &buf[size_t(found)];
    uint64_t endOffset = m_size - tail + uint64_t(found);
    uint16_t disk = Le16(e + 4), cdDisk = Le16(e + 6), onDisk = Le16(e + 8), total = Le16(e + 10);
    uint32_t cdSize = Le32(e + 12), cdOffset = Le32(e + 16);
    // All-ones fields are the ZIP64 marks for a value that is kept elsewhere.
    if (onDisk == 0xFFFF || total == 0xFFFF || cdSize == 0xFFFFFFFF || cdOffset == 0xFFFFFFFF)
        return NQZIP_E_UNSUPPORTED;
    if (disk != 0 || cdDisk != 0 || onDisk != total)
        return NQZIP_E_UNSUPPORTED;
    if (uint64_t(cdOffset) + cdSize > endOffset)
        return NQZIP_E_FORMAT;
    if (cdSize > kMaxDirectory)
        return NQZIP_E_FORMAT;
    // A record takes at least 46 bytes, so 3 entries need a directory of 138. This ties the
    // reserve below to bytes the file really has.
    if (uint64_t(total) * kCentralSize > cdSize)
        return NQZIP_E_FORMAT;
    m_cdOffset = cdOffset;

    std::vector<uint8_t> cd(cdSize ? cdSize : 1);
    if (cdSize && !ReadAt(cdOffset, cd.data(), cdSize))
        return NQZIP_E_FORMAT;
    size_t pos = 0;
    m_entries.reserve(total);
    for (uint32_t i = 0; i < total; ++i)
    {
        // pos never passes cdSize, because a record is tested against the remainder before pos
        // moves on, so the unsigned subtraction cannot wrap.
        if (cdSize - pos < kCentralSize)
            return NQZIP_E_FORMAT;
        const uint8_t* c = &cd[pos];
        if (Le32(c) != kSigCentral)
            return NQZIP_E_FORMAT;
        ZipEntryInfo info;
        info.flags = Le16(c + 8);
        info.method = Le16(c + 10);
        info.dosTime = Le16(c + 12);
        info.dosDate = Le16(c + 14);
        info.crc = Le32(c + 16);
        info.compressedSize = Le32(c + 20);
        info.size = Le32(c + 24);
        uint16_t nameLen = Le16(c + 28), extraLen = Le16(c + 30), commentLen = Le16(c + 32);
        uint16_t diskStart = Le16(c + 34);
        info.localOffset = Le32(c + 42);
        size_t recLen = size_t(kCentralSize) + nameLen + extraLen + commentLen;
        if (cdSize - pos < recLen)
            return NQZIP_E_FORMAT;
        if (info.compressedSize == 0xFFFFFFFF || info.size == 0xFFFFFFFF || info.localOffset == 0xFFFFFFFF ||
            diskStart == 0xFFFF)
            return NQZIP_E_UNSUPPORTED;
        if (diskStart != 0)
            return NQZIP_E_UNSUPPORTED;
        if (info.flags & 0x0041)
            return NQZIP_E_UNSUPPORTED; // encrypted (traditional or strong)
        if (info.method != 0 && info.method != 8)
            return NQZIP_E_UNSUPPORTED;
        // Stored data is its own output, so both sizes must match; the copy loop in Extract counts
        // compressed bytes only.
        if (info.method == 0 && info.compressedSize != info.size)
            return NQZIP_E_FORMAT;
        // A first test with the smallest local header. Its name and extra lengths are known only
        // in Extract, which tests again.
        if (uint64_t(info.localOffset) + kLocalSize + info.compressedSize > cdOffset)
            return NQZIP_E_FORMAT;
        info.rawName.assign(reinterpret_cast<const char*>(c + kCentralSize), nameLen);
        if (!DecodeName(info.rawName, (info.flags & 0x0800) != 0, &info.name))
            return NQZIP_E_FORMAT;
        m_entries.push_back(std::move(info));
        pos += recLen;
    }
    return NQZIP_E_NONE;
}

int CZipReader::Extract(const ZipEntryInfo& e, HANDLE hOut)
{
    uint8_t lh[kLocalSize];
    if (!ReadAt(e.localOffset, lh, kLocalSize) || Le32(lh) != kSigLocal)
        return NQZIP_E_FORMAT;
    // The extra field may differ in length from the one in the directory, so the data offset has
    // to come from here: a header at 100 with a 5-byte name and 28 extra bytes puts the data at
    // 163.
    uint16_t nameLen = Le16(lh + 26), extraLen = Le16(lh + 28);
    uint64_t dataOffset = uint64_t(e.localOffset) + kLocalSize + nameLen + extraLen;
    if (dataOffset + e.compressedSize > m_cdOffset)
        return NQZIP_E_FORMAT;
    // The sizes and checksum of the local header are not compared: writers that stream leave them
    // zero and put the values after the data.
    if (Le16(lh + 8) != e.method)
        return NQZIP_E_FORMAT;
    if (nameLen != e.rawName.size())
        return NQZIP_E_FORMAT;
    std::string localName(nameLen, '\0');
    if (nameLen && !ReadAt(e.localOffset + kLocalSize, &localName[0], nameLen))
        return NQZIP_E_FORMAT;
    if (localName != e.rawName)
        return NQZIP_E_FORMAT;

    // The reads below go on from this position, so nothing may move the file pointer of m_h until
    // the entry is done.
    LARGE_INTEGER li;
    li.QuadPart = LONGLONG(dataOffset);
    if (!SetFilePointerEx(m_h, li, nullptr, FILE_BEGIN))
        return NQZIP_E_FORMAT;

    // Either size selects the large buffers, so a small input that inflates to 8 MiB or more also
    // gets them.
    const bool large = e.size >= kLargeEntry || e.compressedSize >= kLargeEntry;
    const DWORD inChunk = large ? kLargeInChunk : kChunk;
    const DWORD outChunk = large ? kLargeOutChunk : kChunk;
    std::unique_ptr<uint8_t[]> in(new (std::nothrow) uint8_t[inChunk]);
    std::unique_ptr<uint8_t[]> out(e.method == 8 ? new (std::nothrow) uint8_t[outChunk] : nullptr);
    if (!in || (e.method == 8 && !out))
        return NQZIP_E_MEMORY;

    uint32_t remainingIn = e.compressedSize;
    uint64_t written = 0;
    uLong crc = crc32(0L, Z_NULL, 0);

    // ReadDirectory lets only methods 0 and 8 through, so the else branch is deflate.
    if (e.method == 0)
    {
        while (remainingIn)
        {
            DWORD want = remainingIn < inChunk ? remainingIn : inChunk, got = 0;
            if (!ReadFile(m_h, in.get(), want, &got, nullptr) || got != want)
                return NQZIP_E_DATA;
            crc = crc32(crc, in.get(), got);
            if (!WriteAll(hOut, in.get(), got))
                return NQZIP_E_WRITE;
            remainingIn -= got;
            written += got;
        }
    }
    else
    {
        z_stream zs;
        memset(&zs, 0, sizeof(zs));
        // Negative window bits select raw deflate data, which ZIP stores without the zlib header
        // and checksum.
        if (inflateInit2(&zs, -MAX_WBITS) != Z_OK)
            return NQZIP_E_MEMORY;
        // Failures in the loop set result and break instead of returning, so that inflateEnd is
        // reached on each path.
        int result = NQZIP_E_NONE;
        int zr = Z_OK;
        while (zr != Z_STREAM_END)
        {
            if (zs.avail_in == 0)
            {
                if (remainingIn == 0)
                {
                    result = NQZIP_E_DATA; // the stream ended before its end marker
                    break;
                }
                DWORD want = remainingIn < inChunk ? remainingIn : inChunk, got = 0;
                if (!ReadFile(m_h, in.get(), want, &got, nullptr) || got != want)
                {
                    result = NQZIP_E_DATA;
                    break;
                }
                remainingIn -= got;
                zs.next_in = in.get();
                zs.avail_in = got;
            }
            zs.next_out = out.get();
            zs.avail_out = outChunk;
            zr = inflate(&zs, Z_NO_FLUSH);
            if (zr != Z_OK && zr != Z_STREAM_END)
            {
                result = zr == Z_MEM_ERROR ? NQZIP_E_MEMORY : NQZIP_E_DATA;
                break;
            }
            DWORD produced = outChunk - zs.avail_out;
            // Tested before writing: an entry that declares 100 bytes but inflates to 262144 in
            // the first round fails with nothing written.
            if (written + produced > e.size)
            {
                result = NQZIP_E_DATA; // more than declared: never write past the stated size
                break;
            }
            crc = crc32(crc, out.get(), produced);
            if (produced && !WriteAll(hOut, out.get(), produced))
            {
                result = NQZIP_E_WRITE;
                break;
            }
            written += produced;
        }
        // Input left over after the end marker means the sizes do not match the stream.
        if (result == NQZIP_E_NONE && (zs.avail_in != 0 || remainingIn != 0))
            result = NQZIP_E_DATA;
        inflateEnd(&zs);
        if (result != NQZIP_E_NONE)
            return result;
    }
    // The data is already written by now, so on a mismatch the caller has to discard the output;
    // ExtractOne leaves it under its temporary name for Rollback.
    if (written != e.size || crc != e.crc)
        return NQZIP_E_DATA;
    return NQZIP_E_NONE;
}
