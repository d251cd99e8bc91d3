/*
 * Packs one file or a folder tree into a zip archive. Zip resolves the paths, lists what to pack
 * in m_items, with Collect walking a folder, and passes each item to AddFile or AddFolder. These
 * write at the current position of m_h and push a Central record, which Finish later turns into
 * the central directory. Offsets come from Tell, so each step must leave the position at the end
 * of the file for the next. Zip64 is not written: offsets, sizes or counts too big for the classic
 * fields end in NQZIP_E_TOO_LARGE.
 */
#include "ZipWriter.h"

#include "zip/NqZip.h"
#include "common/ByteIo.h"

#include <zlib.h>

#include <string.h>
#include <memory>

namespace
{

const DWORD kChunk = 256 * 1024;

// Zip fields are little-endian: 0x0800 goes out as 00 08.
void Put16(std::vector<uint8_t>& b, uint16_t v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(v >> (8 * i)));
}

std::string ToUtf8(const std::wstring& w)
{
    // WideCharToMultiByte treats a length of 0 as an error, so an empty name is answered here.
    if (w.empty())
        return std::string();
    int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), int(w.size()), nullptr, 0, nullptr, nullptr);
    std::string s(size_t(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, w.data(), int(w.size()), &s[0], n, nullptr, nullptr);
    return s;
}

std::wstring FullPath(const std::wstring& p)
{
    wchar_t buf[32768];
    // The result is the length without the null, or the size needed when the buffer is too small.
    // That case and 0 both give an empty string, which Zip reports as a bad argument.
    DWORD n = GetFullPathNameW(p.c_str(), 32768, buf, nullptr);
    return n && n < 32768 ? std::wstring(buf, n) : std::wstring();
}

std::wstring Lower(std::wstring s)
{
    if (!s.empty())
        CharLowerBuffW(&s[0], DWORD(s.size()));
    return s;
}

void DosTime(const FILETIME& ft, uint16_t* t, uint16_t* d)
{
    FILETIME local;
    // The day is in bits 0-4 and the month in bits 5-8, so 0x21 is day 1 of month 1, with year 0
    // meaning 1980. These values stand when the local time cannot be had.
    WORD dd = 0x21, tt = 0; // 1980-01-01 00:00
    if (FileTimeToLocalFileTime(&ft, &local))
        FileTimeToDosDateTime(&local, &dd, &tt);
    *t = tt;
    *d = dd;
}

} // namespace

CZipWriter::CZipWriter() : m_h(INVALID_HANDLE_VALUE) {}

CZipWriter::~CZipWriter()
{
    if (m_h != INVALID_HANDLE_VALUE)
        CloseHandle(m_h);
}

bool CZipWriter::Write(const void* p, DWORD n)
{
    return WriteAll(m_h, static_cast<const uint8_t*>(p), n);
}

// A failed query gives the largest value, so a test against 0xFFFFFFFF catches it together with a
// file grown too long.
uint64_t CZipWriter::Tell()
{
    LARGE_INTEGER zero, pos;
    zero.QuadPart = 0;
    if (!SetFilePointerEx(m_h, zero, &pos, FILE_CURRENT))
        return ~0ull;
    return uint64_t(pos.QuadPart);
}

// Walks the tree depth first. rel is the folder's name inside the archive, empty for the top one;
// with rel "a" the file b.txt is named "a/b.txt". The first error ends the walk at every level.
int CZipWriter::Collect(const std::wstring& folder, const std::wstring& rel)
{
    WIN32_FIND_DATAW fd;
    HANDLE f = FindFirstFileW((folder + L"\\*").c_str(), &fd);
    if (f == INVALID_HANDLE_VALUE)
        return NQZIP_E_OPEN;
    bool empty = true;
    int r = NQZIP_E_NONE;
    do
    {
        std::wstring n = fd.cFileName;
        if (n == L"." || n == L"..")
            continue;
        // Set before the tests below, so a folder that holds just a skipped link or the archive
        // itself gets no entry.
        empty = false;
        std::wstring path = folder + L"\\" + n;
        std::wstring name = rel.empty() ? n : rel + L"/" + n;
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        {
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
                continue; // never follow links out
            r = Collect(path, name);
        }
        else if (Lower(FullPath(path)) != Lower(m_archiveFull))
        {
            m_items.emplace_back(path, name);
        }
    } while (r == NQZIP_E_NONE && FindNextFileW(f, &fd));
    FindClose(f);
    // A filled folder is implied by the names of its files; an empty one needs an entry, whose
    // empty path sends it to AddFolder and whose trailing '/' marks a folder to zip readers. An
    // empty top folder adds nothing.
    if (r == NQZIP_E_NONE && empty && !rel.empty())
        m_items.emplace_back(std::wstring(), rel + L"/");
    return r;
}

int CZipWriter::AddFolder(const std::wstring& name)
{
    // Method, CRC and sizes start at 0, which is already final for a folder, so its local header
    // is not revisited.
    Central c = {};
    c.name = ToUtf8(name);
    c.dosDate = 0x21;
    c.extAttr = FILE_ATTRIBUTE_DIRECTORY;
    int rc = WriteLocalHeader(c);
    if (rc != NQZIP_E_NONE)
        return rc;
    m_central.push_back(c);
    return NQZIP_E_NONE;
}

// Writes the local header of c at the current end and records its offset. Sizes and CRC are 0 here;
// a file's are patched once its data is written.
int CZipWriter::WriteLocalHeader(Central& c)
{
    if (c.name.size() > 0xFFFF)
        return NQZIP_E_TOO_LARGE;
    uint64_t off = Tell();
    // 0xFFFFFFFF itself is refused, since Zip64 reserves it to say that the real value is stored
    // elsewhere.
    if (off >= 0xFFFFFFFFull)
        return NQZIP_E_TOO_LARGE;
    c.offset = uint32_t(off);
    std::vector<uint8_t> h;
    Put32(h, 0x04034b50);
    Put16(h, 20);
    // Bit 11 tells readers that the name is UTF-8.
    Put16(h, 0x0800);
    Put16(h, c.method);
    Put16(h, c.dosTime);
    Put16(h, c.dosDate);
    Put32(h, 0);
    Put32(h, 0);
    Put32(h, 0);
    Put16(h, uint16_t(c.name.size()));
    Put16(h, 0);
    h.insert(h.end(), c.name.begin(), c.name.end());
    return Write(h.data(), DWORD(h.size())) ? NQZIP_E_NONE : NQZIP_E_WRITE;
}

int CZipWriter::AddFile(const std::wstring& path, const std::wstring& name)
{
    HANDLE in = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (in == INVALID_HANDLE_VALUE)
        return NQZIP_E_OPEN;
    // Closes the input on every return from here on.
    struct Closer
    {
        HANDLE h;
        ~Closer() { CloseHandle(h); }
    } closer{in};
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(in, &info))
        return NQZIP_E_OPEN;
    if (info.nFileSizeHigh != 0 || info.nFileSizeLow == 0xFFFFFFFF)
        return NQZIP_E_TOO_LARGE;

    Central c = {};
    c.name = ToUtf8(name);
    c.method = 8;
    DosTime(info.ftLastWriteTime, &c.dosTime, &c.dosDate);
    c.extAttr = info.dwFileAttributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);
    int rc = WriteLocalHeader(c);
    if (rc != NQZIP_E_NONE)
        return rc;
    uint64_t dataStart = Tell();

    std::unique_ptr<uint8_t[]> ibuf(new (std::nothrow) uint8_t[kChunk]);
    std::unique_ptr<uint8_t[]> obuf(new (std::nothrow) uint8_t[kChunk]);
    if (!ibuf || !obuf)
        return NQZIP_E_MEMORY;
    z_stream zs;
    memset(&zs, 0, sizeof(zs));
    // Negative window bits give raw deflate data without the zlib header and checksum, as a zip
    // entry requires.
    if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return NQZIP_E_MEMORY;
    uLong crc = crc32(0L, Z_NULL, 0);
    uint64_t total = 0, out = 0;
    int result = NQZIP_E_NONE;
    bool eof = false;
    // Input is refilled only once deflate has used it up, while each round offers an empty output
    // buffer. A read of 0 bytes switches to Z_FINISH, repeated until Z_STREAM_END because the tail
    // may need more than one buffer.
    while (result == NQZIP_E_NONE)
    {
        if (zs.avail_in == 0 && !eof)
        {
            DWORD got = 0;
            if (!ReadFile(in, ibuf.get(), kChunk, &got, nullptr))
            {
                result = NQZIP_E_OPEN;
                break;
            }
            if (got == 0)
                eof = true;
            crc = crc32(crc, ibuf.get(), got);
            total += got;
            zs.next_in = ibuf.get();
            zs.avail_in = got;
        }
        zs.next_out = obuf.get();
        zs.avail_out = kChunk;
        int zr = deflate(&zs, eof ? Z_FINISH : Z_NO_FLUSH);
        if (zr == Z_STREAM_ERROR)
        {
            result = NQZIP_E_MEMORY;
            break;
        }
        DWORD produced = kChunk - zs.avail_out;
        if (produced && !Write(obuf.get(), produced))
            result = NQZIP_E_WRITE;
        out += produced;
        if (zr == Z_STREAM_END)
            break;
    }
    deflateEnd(&zs);
    if (result != NQZIP_E_NONE)
        return result;
    if (total != info.nFileSizeLow || out >= 0xFFFFFFFFull)
        return NQZIP_E_TOO_LARGE; // changed while read
    c.crc = uint32_t(crc);
    c.size = uint32_t(total);
    c.csize = uint32_t(out);

    // A tie is stored too. An empty file also comes here: deflate makes 2 bytes of it, 2 >= 0, and
    // it ends with csize 0.
    if (c.csize >= c.size)
    {
        // Deflate did not help: store the bytes instead.
        LARGE_INTEGER li;
        // Cut the file back to the first data byte: the stored copy can be shorter than the
        // deflated one, whose last bytes would otherwise stay behind it.
        li.QuadPart = LONGLONG(dataStart);
        SetFilePointerEx(m_h, li, nullptr, FILE_BEGIN);
        SetEndOfFile(m_h);
        li.QuadPart = 0;
        SetFilePointerEx(in, li, nullptr, FILE_BEGIN);
        uint64_t copied = 0;
        for (;;)
        {
            DWORD got = 0;
            if (!ReadFile(in, ibuf.get(), kChunk, &got, nullptr))
                return NQZIP_E_OPEN;
            if (got == 0)
                break;
            if (!Write(ibuf.get(), got))
                return NQZIP_E_WRITE;
            copied += got;
        }
        // The CRC of the first pass is kept, so the second must give the same number of bytes.
        if (copied != c.size)
            return NQZIP_E_TOO_LARGE;
        c.method = 0;
        c.csize = c.size;
    }
    // Taken before seeking back to the header; the position must return here, or the next entry
    // would overwrite this one's data.
    uint64_t end = Tell();
    // Patch method, CRC and sizes into the local header.
    uint8_t patch[16];
    std::vector<uint8_t> p;
    Put16(p, c.method);
    Put16(p, c.dosTime);
    Put16(p, c.dosDate);
    Put32(p, c.crc);
    Put32(p, c.csize);
    Put32(p, c.size);
    memcpy(patch, p.data(), 16);
    LARGE_INTEGER li;
    li.QuadPart = LONGLONG(c.offset) + 8;
    if (!SetFilePointerEx(m_h, li, nullptr, FILE_BEGIN) || !Write(patch, 16))
        return NQZIP_E_WRITE;
    li.QuadPart = LONGLONG(end);
    if (!SetFilePointerEx(m_h, li, nullptr, FILE_BEGIN))
        return NQZIP_E_WRITE;
    m_central.push_back(c);
    return NQZIP_E_NONE;
}

int CZipWriter::Finish()
{
    uint64_t cdStart = Tell();
    if (cdStart >= 0xFFFFFFFFull)
        return NQZIP_E_TOO_LARGE;
    std::vector<uint8_t> b;
    for (const Central& c : m_central)
    {
        b.clear();
        Put32(b, 0x02014b50);
        Put16(b, 20); // made by: FAT / MS-DOS, version 2.0
        Put16(b, 20);
        Put16(b, 0x0800);
        Put16(b, c.method);
        Put16(b, c.dosTime);
        Put16(b, c.dosDate);
        Put32(b, c.crc);
        Put32(b, c.csize);
        Put32(b, c.size);
        Put16(b, uint16_t(c.name.size()));
        Put16(b, 0);
        Put16(b, 0);
        Put16(b, 0);
        Put16(b, 0);
        // The high byte of "made by" is 0, so readers take this field as DOS attributes.
        Put32(b, c.extAttr);
        Put32(b, c.offset);
        b.insert(b.end(), c.name.begin(), c.name.end());
        if (!Write(b.data(), DWORD(b.size())))
            return NQZIP_E_WRITE;
    }
    uint64_t cdEnd = Tell();
    if (cdEnd >= 0xFFFFFFFFull)
        return NQZIP_E_TOO_LARGE;
    b.clear();
    Put32(b, 0x06054b50);
    Put16(b, 0);
    Put16(b, 0);
    Put16(b, uint16_t(m_central.size()));
    Put16(b, uint16_t(m_central.size()));
    // Size and start of the directory, by which readers find it. If the entries end at 1000 and
    // two records have 5-byte names, each takes 46 + 5 bytes, so the size is 102 and the start
    // 1000.
    Put32(b, uint32_t(cdEnd - cdStart));
    Put32(b, uint32_t(cdStart));
    Put16(b, 0);
    if (!Write(b.data(), DWORD(b.size())))
        return NQZIP_E_WRITE;
    return NQZIP_E_NONE;
}

int CZipWriter::Zip(const std::wstring& source, const std::wstring& archive)
{
    if (source.empty() || archive.empty())
        return NQZIP_E_ARGUMENT;
    std::wstring src = FullPath(source);
    m_archiveFull = FullPath(archive);
    if (src.empty() || m_archiveFull.empty())
        return NQZIP_E_ARGUMENT;
    // Collect adds its own backslash, so "C:\data\" becomes "C:\data". The limit of 3 keeps the
    // root "C:\" whole, since "C:" alone means the current folder of that drive.
    while (src.size() > 3 && (src.back() == L'\\' || src.back() == L'/'))
        src.pop_back();
    DWORD attrs = GetFileAttributesW(src.c_str());
    if (attrs == INVALID_FILE_ATTRIBUTES)
        return NQZIP_E_OPEN;
    m_items.clear();
    m_central.clear();
    if (attrs & FILE_ATTRIBUTE_DIRECTORY)
    {
        int r = Collect(src, std::wstring());
        if (r != NQZIP_E_NONE)
            return r;
    }
    else
    {
        size_t k = src.find_last_of(L"\\/");
        m_items.emplace_back(src, k == std::wstring::npos ? src : src.substr(k + 1));
    }
    if (m_items.size() > 0xFFFF)
        return NQZIP_E_TOO_LARGE;

    // Being in the target's folder, the temporary file can be renamed over it, and an old archive
    // stays until the new one is complete.
    std::wstring temp = m_archiveFull + L".nqz~";
    m_h = CreateFileW(temp.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (m_h == INVALID_HANDLE_VALUE)
        return NQZIP_E_WRITE;
    int r = NQZIP_E_NONE;
    for (const auto& it : m_items)
    {
        r = it.first.empty() ? AddFolder(it.second) : AddFile(it.first, it.second);
        if (r != NQZIP_E_NONE)
            break;
    }
    if (r == NQZIP_E_NONE)
        r = Finish();
    // The close must come before the move, as the handle was opened without sharing. A failed
    // close counts as a failed write, and resetting m_h keeps the destructor from closing it
    // twice.
    if (!CloseHandle(m_h) && r == NQZIP_E_NONE)
        r = NQZIP_E_WRITE;
    m_h = INVALID_HANDLE_VALUE;
    if (r == NQZIP_E_NONE && !MoveFileExW(temp.c_str(), m_archiveFull.c_str(), MOVEFILE_REPLACE_EXISTING))
        r = NQZIP_E_WRITE;
    if (r != NQZIP_E_NONE)
        DeleteFileW(temp.c_str());
    return r;
}
