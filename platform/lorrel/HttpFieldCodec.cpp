/*
 * Converts text, numbers and raw bytes to field values and back. Text travels as percent-encoded
 * UTF-8, numbers as decimal digits and bytes as hex pairs, so each decoder accepts what its
 * encoder writes. The decoders trim spaces and tabs, then refuse the whole value at the first
 * malformed character. They keep no state between calls, and their output counts only when they
 * return true.
 */
#include "HttpFieldCodec.h"

#include <ctype.h>
#include <wchar.h>

namespace
{

const char kHex[] = "0123456789ABCDEF";

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string Trim(const std::string& s)
{
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t'))
        ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t'))
        --e;
    return s.substr(b, e - b);
}

} // namespace

bool CHttpFieldCodec::IsValidName(LPCWSTR name)
{
    if (!name || !*name)
        return false;
    size_t n = 0;
    // n counts the characters already accepted, so 64 pass and the 65th is refused.
    for (const wchar_t* p = name; *p; ++p, ++n)
    {
        wchar_t c = *p;
        bool ok = (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9') ||
                  c == L'_' || c == L'-' || c == L'.';
        if (!ok || n >= 64)
            return false;
    }
    return true;
}

std::string CHttpFieldCodec::EncodeText(LPCWSTR text)
{
    std::string utf8;
    int len = int(wcslen(text));
    if (len)
    {
        // Sized first, then converted. The explicit length keeps the terminator out of the result.
        int n = WideCharToMultiByte(CP_UTF8, 0, text, len, nullptr, 0, nullptr, nullptr);
        utf8.resize(size_t(n > 0 ? n : 0));
        if (n > 0)
            WideCharToMultiByte(CP_UTF8, 0, text, len, &utf8[0], n, nullptr, nullptr);
    }
    std::string out;
    out.reserve(utf8.size() * 3);
    // The unsigned type matters: isalnum must not get a negative value, and c >> 4 must stay
    // within 0 to 15 to index kHex. U+00E9 is C3 A9 in UTF-8 and becomes "%C3%A9".
    for (unsigned char c : utf8)
    {
        if (isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~')
        {
            out += char(c);
        }
        else
        {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string CHttpFieldCodec::EncodeNumber(DWORD value)
{
    return std::to_string(value);
}

std::string CHttpFieldCodec::EncodeBytes(const BYTE* p, DWORD cb)
{
    std::string out;
    out.reserve(size_t(cb) * 2);
    for (DWORD i = 0; i < cb; ++i)
    {
        out += kHex[p[i] >> 4];
        out += kHex[p[i] & 15];
    }
    return out;
}

bool CHttpFieldCodec::DecodeText(const std::string& wireIn, std::wstring* text)
{
    std::string wire = Trim(wireIn);
    std::string bytes;
    bytes.reserve(wire.size());
    for (size_t i = 0; i < wire.size(); ++i)
    {
        char c = wire[i];
        if (c == '%')
        {
            // Both hex digits must exist: "%4" has size 2 and fails at i = 0, while "%41" has size
            // 3 and gives 'A'.
            if (i + 2 >= wire.size())
                return false;
            int h = HexValue(wire[i + 1]), l = HexValue(wire[i + 2]);
            if (h < 0 || l < 0)
                return false;
            bytes += char((h << 4) | l);
            i += 2;
        }
        else
        {
            bytes += c;
        }
    }
    text->clear();
    if (bytes.empty())
        return true;
    // Invalid UTF-8 is refused rather than replaced; text is then already cleared.
    int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), int(bytes.size()), nullptr, 0);
    if (n <= 0)
        return false;
    text->resize(size_t(n));
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), int(bytes.size()), &(*text)[0], n);
    return true;
}

bool CHttpFieldCodec::DecodeNumber(const std::string& wireIn, DWORD* value)
{
    std::string wire = Trim(wireIn);
    size_t i = 0;
    bool neg = false;
    if (i < wire.size() && (wire[i] == '-' || wire[i] == '+'))
    {
        neg = wire[i] == '-';
        ++i;
    }
    if (i >= wire.size())
        return false;
    unsigned long long v = 0;
    for (; i < wire.size(); ++i)
    {
        if (wire[i] < '0' || wire[i] > '9')
            return false;
        v = v * 10 + unsigned(wire[i] - '0');
        // Checking after each digit keeps v within 32 bits, so the next v * 10 cannot overflow 64
        // bits.
        if (v > 0xFFFFFFFFull)
            return false;
    }
    // A negative value may go down to -2147483648 and is returned as its two's complement: "-1"
    // gives 0xFFFFFFFF.
    if (neg && v > 0x80000000ull)
        return false;
    *value = neg ? DWORD(0u - DWORD(v)) : DWORD(v);
    return true;
}

bool CHttpFieldCodec::DecodeBytes(const std::string& wireIn, std::string* bytes)
{
    std::string wire = Trim(wireIn);
    if (wire.size() % 2)
        return false;
    // A bad digit further on leaves the pairs decoded so far in bytes.
    bytes->clear();
    for (size_t i = 0; i < wire.size(); i += 2)
    {
        int h = HexValue(wire[i]), l = HexValue(wire[i + 1]);
        if (h < 0 || l < 0)
            return false;
        *bytes += char((h << 4) | l);
    }
    return true;
}
