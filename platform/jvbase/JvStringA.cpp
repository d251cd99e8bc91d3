/*
 * Builds the narrow string class by giving JvStringImpl.inl its macros for char, then adds case
 * changes that respect double-byte text and conversions from UTF-16. The wide constructors first
 * point the object at the shared empty string, since AssignFromWide works on a valid object; it
 * then measures, sizes and fills the buffer. Code page 936 applies where the caller names none.
 */
#include "jv/JvString.h"

#include <stdio.h>
#include <string.h>
#include <type_traits>

namespace {
char g_emptyA[1] = {0};

// ASCII letters only; MakeUpper/MakeLower below skip GBK trail bytes, which can look like letters.
inline char UpperA(char c) { return (c >= 'a' && c <= 'z') ? (char)(c - 32) : c; }
inline char LowerA(char c) { return (c >= 'A' && c <= 'Z') ? (char)(c + 32) : c; }
inline bool SpaceA(char c) { return c == ' ' || (c >= 9 && c <= 13); }

inline int CountA(const char* f, va_list a) { return _vscprintf(f, a); }
inline int PrintA(char* b, size_t n, const char* f, va_list a) { return _vsnprintf(b, n, f, a); }
} // namespace

#define JVS_CLASS CJvStringA
#define JVS_CHAR char
#define JVS_EMPTY g_emptyA
#define JVS_LEN(p) strlen(p)
#define JVS_ISSPACE(c) SpaceA(c)
#define JVS_UPPER(c) UpperA(c)
#define JVS_LOWER(c) LowerA(c)
#define JVS_VCOUNT(f, a) CountA(f, a)
#define JVS_VPRINT(b, n, f, a) PrintA(b, n, f, a)
#define JVS_CUSTOM_CASE
#include "JvStringImpl.inl"

// Case changes step over the trail byte of each GBK double-byte character.
CJvStringA& CJvStringA::MakeUpper()
{
    for (int i = 0; i < m_nLength; ++i) {
        // The bytes 0x81 0x61 form one character; without the skip, the trail byte would pass for
        // 'a', become 0x41 and change the character. A lead byte at the very end has no partner
        // and goes through UpperA unchanged.
        if (IsDBCSLeadByteEx(936, (BYTE)m_psz[i]) && i + 1 < m_nLength) {
            ++i;
            continue;
        }
        m_psz[i] = UpperA(m_psz[i]);
    }
    return *this;
}

CJvStringA& CJvStringA::MakeLower()
{
    for (int i = 0; i < m_nLength; ++i) {
        if (IsDBCSLeadByteEx(936, (BYTE)m_psz[i]) && i + 1 < m_nLength) {
            ++i;
            continue;
        }
        m_psz[i] = LowerA(m_psz[i]);
    }
    return *this;
}

namespace {
void AssignFromWide(CJvStringA& s, const wchar_t* p, int n, UINT cp)
{
    s.Empty();
    if (!p || n <= 0) return;
    // The first call only measures. As n is passed explicitly, w counts no terminator.
    int w = WideCharToMultiByte(cp, 0, p, n, nullptr, 0, nullptr, nullptr);
    if (w <= 0) return;
    LPSTR buf = s.GetBufferSetLength(w);
    // Another length means that the buffer did not get its size, and writing w bytes could overrun
    // it.
    if (s.GetLength() != w) return;
    int got = WideCharToMultiByte(cp, 0, p, n, buf, w, nullptr, nullptr);
    s.ReleaseBuffer(got > 0 ? got : 0);
}
} // namespace

CJvStringA::CJvStringA(LPCWSTR psz) : m_psz(g_emptyA), m_nLength(0), m_nCapacity(0)
{
    if (psz) AssignFromWide(*this, psz, (int)wcslen(psz), 936);
}

CJvStringA::CJvStringA(LPCWSTR psz, UINT codePage) : m_psz(g_emptyA), m_nLength(0), m_nCapacity(0)
{
    if (psz) AssignFromWide(*this, psz, (int)wcslen(psz), codePage);
}

CJvStringA::CJvStringA(LPCWSTR pch, int nLength, UINT codePage) : m_psz(g_emptyA), m_nLength(0), m_nCapacity(0)
{
    if (pch) AssignFromWide(*this, pch, nLength, codePage);
}

CJvStringA::CJvStringA(const CJvStringW& src) : m_psz(g_emptyA), m_nLength(0), m_nCapacity(0)
{
    AssignFromWide(*this, src.GetString(), src.GetLength(), 936);
}

CJvStringA& CJvStringA::operator=(LPCWSTR psz)
{
    // A null psz leaves t empty, so the assignment clears the string.
    CJvStringA t(psz);
    *this = static_cast<CJvStringA&&>(t);
    return *this;
}

CJvStringW CJvStringA::ToWide(UINT codePage) const { return CJvStringW(m_psz, m_nLength, codePage); }

BSTR CJvStringA::AllocSysString() const
{
    CJvStringW w(*this);
    return w.AllocSysString();
}
