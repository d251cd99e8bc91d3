// Checks an entry name of an archive and turns it into a relative Windows path that stays below the
// target folder. See NqZip.h for what is refused.
#pragma once

#include <string>

class CZipEntryName
{
public:
    // name: the decoded entry name. On success *relPath is the path with '\' separators and no
    // trailing separator, *isDir whether the name ends with a separator. Returns an NQZIP_E_* code.
    static int Check(const std::wstring& name, std::wstring* relPath, bool* isDir);

    // Whether one path component is a Windows device name (CON, NUL, COM1 ..., COM¹ ..., with or without an
    // extension, ignoring case and trailing dots and spaces).
    static bool IsDeviceName(const std::wstring& component);
};
