// Writes a zip archive of a file or a folder tree (see NqZip.h, Zip).
#pragma once

#include <windows.h>

#include <stdint.h>
#include <string>
#include <vector>

class CZipWriter
{
public:
    CZipWriter();
    ~CZipWriter();

    // Returns an NQZIP_E_* code. The archive is written beside its target and moved over it at the end.
    int Zip(const std::wstring& source, const std::wstring& archive);

private:
    struct Central
    {
        std::string name; // UTF-8
        uint16_t method;
        uint16_t dosTime;
        uint16_t dosDate;
        uint32_t crc;
        uint32_t csize;
        uint32_t size;
        uint32_t offset;
        uint32_t extAttr;
    };
    int Collect(const std::wstring& folder, const std::wstring& rel);
    int AddFile(const std::wstring& path, const std::wstring& name);
    int AddFolder(const std::wstring& name);
    int WriteLocalHeader(Central& c);
    int Finish();
    bool Write(const void* p, DWORD n);
    uint64_t Tell();

    HANDLE m_h;
    std::wstring m_archiveFull;
    std::vector<Central> m_central;
    std::vector<std::pair<std::wstring, std::wstring>> m_items; // (path, name); empty path: folder
};
