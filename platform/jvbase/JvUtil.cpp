/*
 * Converts GUIDs to and from text, and text between UTF-8 and UTF-16. GuidFromString checks
 * length, braces and hyphens before Hex reads the digit groups, and it fills a local GUID first,
 * so the caller gets either the whole value or GUID_NULL. The UTF-8 helpers settle null input and
 * a negative length, which stands for zero-terminated text, before they build a string.
 */
#include "jv/JvUtil.h"

#include <string.h>
#include <wchar.h>

namespace Util {
namespace Com {

CJvStringW GuidToString(REFGUID g, DWORD flags)
{
    const wchar_t* fmt = (flags & JV_GUID_LOWERCASE)
        ? L"%08lx-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x"
        : L"%08lX-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X";
    wchar_t body[40];
    _snwprintf(body, 40, fmt, (unsigned long)g.Data1, g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2],
               g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    // 32 digits and four hyphens make 36 characters, so the terminator belongs at index 36.
    body[36] = 0;
    if (flags & JV_GUID_NOBRACES) return CJvStringW(body);
    CJvStringW s(L'{');
    s += body;
    s += L'}';
    return s;
}

// The value of each hexadecimal digit below 128, -1 for every other code unit.
struct HexTable {
    signed char value[128];
    constexpr HexTable() : value()
    {
        for (int c = 0; c < 128; ++c)
            value[c] = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    }
};
constexpr HexTable kHex;

static inline int HexDigit(wchar_t c) { return (unsigned)c < 128 ? kHex.value[c] : -1; }

// At most eight digits: the value fits 32 bits, which a 32-bit build shifts in one step.
static bool Hex(const wchar_t* p, int n, unsigned* out)
{
    unsigned v = 0;
    int bad = 0;
    for (int i = 0; i < n; ++i) {
        int d = HexDigit(p[i]);
        // -1 has the sign bit set and the digits 0 to 15 do not, so a single bad digit keeps bad
        // negative whatever follows it.
        bad |= d;
        v = (v << 4) | (unsigned)(d & 0xF);
    }
    *out = v;
    return bad >= 0;
}

HRESULT GuidFromString(LPCWSTR text, GUID* pGuid)
{
    if (!pGuid) return E_POINTER;
    *pGuid = GUID_NULL;
    if (!text) return E_INVALIDARG;
    while (*text == L' ' || *text == L'\t') ++text;
    // The usual form, 36 characters and nothing after them, without measuring the text first.
    size_t n = 0;
    while (n < 39 && text[n]) ++n;
    // Longer text can still be valid if the excess is trailing blanks, so the trimming below needs
    // the full length.
    if (n == 39) n += wcslen(text + n);
    while (n && (text[n - 1] == L' ' || text[n - 1] == L'\t' || text[n - 1] == L'\r' || text[n - 1] == L'\n')) --n;
    if (n == 38) {
        if (text[0] != L'{' || text[37] != L'}') return E_INVALIDARG;
        ++text;
        n = 36;
    }
    if (n != 36) return E_INVALIDARG;
    if (text[8] != L'-' || text[13] != L'-' || text[18] != L'-' || text[23] != L'-') return E_INVALIDARG;
    unsigned a, b, c, d, e1, e2;
    if (!Hex(text, 8, &a) || !Hex(text + 9, 4, &b) || !Hex(text + 14, 4, &c) || !Hex(text + 19, 4, &d) ||
        !Hex(text + 24, 4, &e1) || !Hex(text + 28, 8, &e2))
        return E_INVALIDARG;
    GUID g;
    g.Data1 = (DWORD)a;
    g.Data2 = (WORD)b;
    g.Data3 = (WORD)c;
    // The fourth group fills two bytes, high one first: 0xA65F gives Data4[0] = 0xA6 and Data4[1]
    // = 0x5F.
    g.Data4[0] = (BYTE)(d >> 8);
    g.Data4[1] = (BYTE)d;
    g.Data4[2] = (BYTE)(e1 >> 8);
    g.Data4[3] = (BYTE)e1;
    for (int i = 0; i < 4; ++i) g.Data4[4 + i] = (BYTE)(e2 >> (24 - 8 * i));
    *pGuid = g;
    return S_OK;
}

} // namespace Com

namespace Convert {

CJvStringW Utf8ToWS(const void* data, int cb)
{
    const char* p = (const char*)data;
    if (!p) return CJvStringW();
    if (cb < 0) cb = (int)strlen(p);
    // The UTF-8 byte order mark is dropped; it would otherwise become the character U+FEFF at the
    // start of the result.
    if (cb >= 3 && (BYTE)p[0] == 0xEF && (BYTE)p[1] == 0xBB && (BYTE)p[2] == 0xBF) {
        p += 3;
        cb -= 3;
    }
    return CJvStringW(p, cb, CP_UTF8);
}

CJvStringW Utf8ToWS(LPCSTR text) { return Utf8ToWS(text, -1); }

CJvStringA WSToUtf8(LPCWSTR text, int cch)
{
    if (!text) return CJvStringA();
    if (cch < 0) cch = (int)wcslen(text);
    return CJvStringA(text, cch, CP_UTF8);
}

} // namespace Convert
} // namespace Util
