// Reads a zip archive: its central directory, and one entry's data into a file handle, checked.
// Every offset and length read from the archive is checked against the file before it is used.
#pragma once

#include <windows.h>

#include <stdint.h>
#include <string>
#include <vector>

struct ZipEntryInfo
{
    std::wstring name;   // decoded name as stored
    std::string rawName; // the stored bytes, compared with the local header
    uint16_t flags = 0;
    uint16_t method = 0;
    uint32_t crc = 0;
    uint32_t compressedSize = 0;
    uint32_t size = 0;
    uint32_t localOffset = 0;
    uint16_t dosTime = 0;
    uint16_t dosDate = 0;
};

class CZipReader
{
public:
    CZipReader();
    ~CZipReader();

    // Opens and reads the directory. Returns an NQZIP_E_* code.
    int Open(const wchar_t* path);
    void Close();
    const std::vector<ZipEntryInfo>& Entries() const { return m_entries; }

    // Writes the entry's data to hOut (at its current position), checking sizes, the deflate stream and
    // the CRC. Returns an NQZIP_E_* code.
    int Extract(const ZipEntryInfo& e, HANDLE hOut);

private:
    bool ReadAt(uint64_t offset, void* buf, DWORD n);
    int ReadDirectory();

    HANDLE m_h;
    uint64_t m_size;
    uint32_t m_cdOffset;
    std::vector<ZipEntryInfo> m_entries;
};
