// Writes "vi.dat" version files of the three key types, with the key of types 2 and 3 derived here
// from the client executable on its own (system MD5), and the plain record of the version.
#pragma once

#include "Tea.h"

#include "TestDigest.h"
#include "TestFolder.h"

#include <windows.h>

#include <string>

namespace versionfile {

inline void PutWordBE(std::string& out, unsigned value)
{
    out += char((value >> 8) & 0xFF);
    out += char(value & 0xFF);
}

inline void PutWordLE(std::string& out, unsigned value)
{
    out += char(value & 0xFF);
    out += char((value >> 8) & 0xFF);
}

inline std::string Text16(const std::wstring& text)
{
    std::string out;
    PutWordLE(out, unsigned(text.size() * 2));
    out += testdigest::WideBytes(text);
    return out;
}

// The plain body: major, minor, SP, five unused bytes, KB (little-endian), two texts.
inline std::string Plain(int major, int minor, int sp, unsigned kb, const std::wstring& text1 = L"build",
                         const std::wstring& text2 = L"")
{
    std::string out;
    out += char(major);
    out += char(minor);
    out += char(sp);
    out += std::string(5, '\x7');
    for (int i = 0; i < 4; ++i)
        out += char((kb >> (8 * i)) & 0xFF);
    return out + Text16(text1) + Text16(text2);
}

// The key of types 2 and 3: MD5 of the file (and, type 3, of its code section as loaded), then 20
// more rounds of MD5 over the digest.
inline std::string KeyFromExecutable(const std::wstring& exe, int keyType)
{
    std::string material = TestFolder::ReadFile(exe);
    if (keyType == 3)
    {
        HMODULE module = LoadLibraryW(exe.c_str());
        if (!module)
            return std::string();
        const BYTE* base = reinterpret_cast<const BYTE*>(module);
        const IMAGE_NT_HEADERS* nt =
            reinterpret_cast<const IMAGE_NT_HEADERS*>(base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
        material += std::string(reinterpret_cast<const char*>(base + nt->OptionalHeader.BaseOfCode),
                                nt->OptionalHeader.SizeOfCode);
        FreeLibrary(module);
    }
    std::string key = testdigest::Md5(material);
    for (int i = 0; i < 20; ++i)
        key = testdigest::Md5(key);
    return key;
}

// The whole file; firstBlock is skipped by readers.
inline std::string File(int keyType, const std::string& key, const std::string& plain,
                        const std::string& firstBlock = "first")
{
    std::string cipher(plain.size() + 32, '\0');
    int length = 0;
    TeaStreamEncrypt(reinterpret_cast<const BYTE*>(plain.data()), int(plain.size()),
                     reinterpret_cast<const BYTE*>(key.data()), reinterpret_cast<BYTE*>(&cipher[0]), &length);
    cipher.resize(size_t(length));
    std::string out;
    PutWordBE(out, 0);
    out += char(keyType);
    if (keyType == 1)
        out += key;
    PutWordBE(out, unsigned(firstBlock.size()));
    out += firstBlock;
    PutWordBE(out, unsigned(cipher.size()));
    return out + cipher;
}

}  // namespace versionfile
