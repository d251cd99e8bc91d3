// The machine identity record read by the tests on their own, to check the engine's HASH_CODE.
#pragma once

#include "TestDigest.h"

#include <windows.h>

#include <stdio.h>

#include <string>

namespace identity {

inline std::wstring PaddedTo(std::wstring text, size_t chars)
{
    text.resize(chars, L'\0');
    return text;
}

// The identity record read here on its own: the drive serials, the program path, the computer and
// user names, each padded to its fixed length.
inline std::string IndependentRecord(const BYTE address[8], const std::wstring& extra)
{
    std::wstring drives;
    const DWORD mask = GetLogicalDrives();
    for (int i = 0; i < 26; ++i)
    {
        DWORD serial = 0;
        const wchar_t root[] = {wchar_t(L'A' + i), L':', L'\\', 0};
        if ((mask & (1u << i)) && GetDriveTypeW(root) == DRIVE_FIXED &&
            !GetVolumeInformationW(root, nullptr, 0, &serial, nullptr, nullptr, nullptr, 0))
            serial = 0xFFFFFFFF;
        wchar_t part[9];
        swprintf(part, 9, L"%.8X", serial);
        drives += part;
    }
    wchar_t path[MAX_PATH + 1] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    wchar_t computer[MAX_COMPUTERNAME_LENGTH + 2] = {};
    DWORD computerSize = MAX_COMPUTERNAME_LENGTH + 1;
    GetComputerNameW(computer, &computerSize);
    wchar_t user[300] = {};
    DWORD userSize = 300;
    GetUserNameW(user, &userSize);

    std::string record(reinterpret_cast<const char*>(address), 8);
    record += testdigest::WideBytes(PaddedTo(path, 260));
    record += testdigest::WideBytes(drives);
    record += testdigest::WideBytes(PaddedTo(computer, 15));
    record += testdigest::WideBytes(PaddedTo(user, 256));
    record += testdigest::WideBytes(extra);
    return record;
}

// The HASH_CODE of this program with the given extra string.
inline std::string HashCode(const BYTE address[8], const std::wstring& extra)
{
    return testdigest::Hex(testdigest::Md5(IndependentRecord(address, extra)));
}

}  // namespace identity
