// GUID constants written as text in source and turned into values at compile time, so tables of class
// ids and keys read like the registry and still need no code at load.
#pragma once

#include <windows.h>

namespace FqGuidDetail {

constexpr unsigned Hex(char c)
{
    return (c >= '0' && c <= '9') ? unsigned(c - '0')
         : (c >= 'a' && c <= 'f') ? unsigned(c - 'a' + 10)
         : (c >= 'A' && c <= 'F') ? unsigned(c - 'A' + 10)
         : throw "not a hexadecimal digit";
}

constexpr unsigned long Field(const char *s, int digits)
{
    unsigned long v = 0;
    for (int i = 0; i < digits; ++i)
        v = (v << 4) | Hex(s[i]);
    return v;
}

} // namespace FqGuidDetail

// "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX" without braces.
constexpr GUID FqGuid(const char (&s)[37])
{
    using namespace FqGuidDetail;
    if (s[8] != '-' || s[13] != '-' || s[18] != '-' || s[23] != '-')
        throw "malformed GUID text";
    return GUID{Field(s, 8),
                (unsigned short)Field(s + 9, 4),
                (unsigned short)Field(s + 14, 4),
                {(unsigned char)Field(s + 19, 2), (unsigned char)Field(s + 21, 2), (unsigned char)Field(s + 24, 2),
                 (unsigned char)Field(s + 26, 2), (unsigned char)Field(s + 28, 2), (unsigned char)Field(s + 30, 2),
                 (unsigned char)Field(s + 32, 2), (unsigned char)Field(s + 34, 2)}};
}
