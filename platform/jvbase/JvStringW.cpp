/*
 * Builds the wide string class CJvStringW by setting the JVS_ macros for wchar_t and including
 * JvStringImpl.inl, then adds the members that convert between wide and narrow text. The narrow
 * constructors start from the shared empty buffer and go through AssignFromNarrow; assignment from
 * narrow text converts into a temporary and moves it in. Conversions out hand pointer and length
 * to CJvStringA, so the length and not a terminator sets where they end.
 */
#include "jv/JvString.h"

#include <string.h>
#include <wchar.h>
#include <wctype.h>
#include <type_traits>

namespace {
wchar_t g_emptyW[1] = {0};

// Simple (one to one) case mapping of the system, as the Windows API does it.
inline wchar_t UpperW(wchar_t c)
{
    if (c < 0x80) return (c >= L'a' && c <= L'z') ? (wchar_t)(c - 32) : c;
    // CharUpperW takes a pointer whose high part is zero as a single character and returns the
    // result the same way, hence the casts.
    return (wchar_t)(UINT_PTR)CharUpperW((LPWSTR)(UINT_PTR)c);
}
inline wchar_t LowerW(wchar_t c)
{
    if (c < 0x80) return (c >= L'A' && c <= L'Z') ? (wchar_t)(c + 32) : c;
    return (wchar_t)(UINT_PTR)CharLowerW((LPWSTR)(UINT_PTR)c);
}
inline bool SpaceW(wchar_t c) { return c == L' ' || (c >= 9 && c <= 13) || c == 0x3000 || c == 0xA0; }

// msvcrt's wide printf: "%s" takes a wide string, as Windows callers expect.
inline int CountW(const wchar_t* f, va_list a) { return _vscwprintf(f, a); }
inline int PrintW(wchar_t* b, size_t n, const wchar_t* f, va_list a) { return _vsnwprintf(b, n, f, a); }
} // namespace

#define JVS_CLASS CJvStringW
#define JVS_CHAR wchar_t
#define JVS_EMPTY g_emptyW
#define JVS_LEN(p) wcslen(p)
#define JVS_ISSPACE(c) SpaceW(c)
#define JVS_UPPER(c) UpperW(c)
#define JVS_LOWER(c) LowerW(c)
#define JVS_VCOUNT(f, a) CountW(f, a)
#define JVS_VPRINT(b, n, f, a) PrintW(b, n, f, a)
#include "JvStringImpl.inl"

// ---- narrow conversions

namespace {
void AssignFromNarrow(CJvStringW& s, const char* p, int n, UINT cp)
{
    s.Empty();
    if (!p || n <= 0) return;
    // This first call only measures. With an explicit n no terminator is needed or counted, and
    // zeros inside the text are converted like other characters.
    int w = MultiByteToWideChar(cp, 0, p, n, nullptr, 0);
    if (w <= 0) return;
    LPWSTR buf = s.GetBufferSetLength(w);
    // A length other than w means the buffer was not set up for w characters, so nothing may be
    // written to it.
    if (s.GetLength() != w) return;
    int got = MultiByteToWideChar(cp, 0, p, n, buf, w);
    s.ReleaseBuffer(got > 0 ? got : 0);
}
} // namespace

CJvStringW::CJvStringW(LPCSTR psz) : m_psz(g_emptyW), m_nLength(0), m_nCapacity(0)
{
    if (psz) AssignFromNarrow(*this, psz, (int)strlen(psz), 936);
}

CJvStringW::CJvStringW(LPCSTR psz, UINT codePage) : m_psz(g_emptyW), m_nLength(0), m_nCapacity(0)
{
    if (psz) AssignFromNarrow(*this, psz, (int)strlen(psz), codePage);
}

CJvStringW::CJvStringW(LPCSTR pch, int nLength, UINT codePage) : m_psz(g_emptyW), m_nLength(0), m_nCapacity(0)
{
    if (pch) AssignFromNarrow(*this, pch, nLength, codePage);
}

CJvStringW::CJvStringW(const CJvStringA& src) : m_psz(g_emptyW), m_nLength(0), m_nCapacity(0)
{
    AssignFromNarrow(*this, src.GetString(), src.GetLength(), 936);
}

CJvStringW& CJvStringW::operator=(LPCSTR psz)
{
    CJvStringW t(psz);
    *this = static_cast<CJvStringW&&>(t);
    return *this;
}

CJvStringA CJvStringW::ToAnsi(UINT codePage) const { return CJvStringA(m_psz, m_nLength, codePage); }
CJvStringA CJvStringW::ToUtf8() const { return CJvStringA(m_psz, m_nLength, CP_UTF8); }

// The counted form keeps zeros inside the text. The caller owns the BSTR and frees it with
// SysFreeString.
BSTR CJvStringW::AllocSysString() const { return SysAllocStringLen(m_psz, (UINT)m_nLength); }

CJvStringW operator+(wchar_t a, const CJvStringW& b)
{
    CJvStringW r(a);
    r.Append(b);
    return r;
}
bool operator>(const CJvStringW& a, const CJvStringW& b) { return b < a; }
bool operator<=(const CJvStringW& a, const CJvStringW& b) { return !(b < a); }
bool operator>=(const CJvStringW& a, const CJvStringW& b) { return !(a < b); }
