// Zips a file (one entry named after it) or a folder (every file below it) with the zip library
// beside the tests.
#pragma once

#include "EngineTestPaths.h"

#include <windows.h>

#include <string>

inline bool MakeZip(const std::wstring& source, const std::wstring& archive)
{
    typedef int(WINAPI * PFNZIPW)(const wchar_t*, const wchar_t*);
    HMODULE zip = LoadLibraryW(BinFile(L"NqZip.dll").c_str());
    if (!zip)
        return false;
    PFNZIPW zipW = reinterpret_cast<PFNZIPW>(GetProcAddress(zip, "ZipW"));
    const bool ok = zipW && zipW(source.c_str(), archive.c_str()) == 1;
    FreeLibrary(zip);
    return ok;
}
