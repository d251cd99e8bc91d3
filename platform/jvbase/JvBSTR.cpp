/*
 * Implements an owning wrapper around one BSTR, together with ordinal comparison. Constructors and
 * assignments allocate a fresh string or take one over, and the destructor frees it. A null m_str
 * is a valid state that reads as an empty string through Length, GetString and the comparisons,
 * though Copy keeps it null. Lengths come from the BSTR prefix, so embedded zeros survive copying,
 * while plain LPCWSTR arguments end at their first zero.
 */
#include "jv/JvString.h"

#include <string.h>
#include <wchar.h>

namespace {

inline wchar_t LowerW(wchar_t c)
{
    if (c < 0x80) return (c >= L'A' && c <= L'Z') ? (wchar_t)(c + 32) : c;
    // CharLowerW takes a single character instead of a string when the pointer's high bits are
    // zero, hence the casts.
    return (wchar_t)(UINT_PTR)CharLowerW((LPWSTR)(UINT_PTR)c);
}

// Compares UTF-16 code units without regard to locale. If the shared prefix matches, the shorter
// string sorts first: "ab" against "abc" matches over 2 units and gives -1.
int Ordinal(const wchar_t* a, unsigned na, const wchar_t* b, unsigned nb, bool fold)
{
    unsigned n = na < nb ? na : nb;
    for (unsigned i = 0; i < n; ++i) {
        wchar_t x = fold ? LowerW(a[i]) : a[i];
        wchar_t y = fold ? LowerW(b[i]) : b[i];
        if (x != y) return x < y ? -1 : 1;
    }
    return na < nb ? -1 : (na > nb ? 1 : 0);
}

} // namespace

CJvBSTR::CJvBSTR() : m_str(nullptr) {}
CJvBSTR::CJvBSTR(const CJvBSTR& src) : m_str(src.Copy()) {}
CJvBSTR::CJvBSTR(CJvBSTR&& src) noexcept : m_str(src.m_str) { src.m_str = nullptr; }
CJvBSTR::CJvBSTR(LPCWSTR psz) : m_str(psz ? SysAllocString(psz) : nullptr) {}
CJvBSTR::CJvBSTR(LPCWSTR pch, int nLength) : m_str(nullptr)
{
    if (nLength < 0) nLength = 0;
    m_str = SysAllocStringLen(pch, (UINT)nLength); // null pch: that many zero characters
}
CJvBSTR::CJvBSTR(LPCSTR psz) : m_str(nullptr)
{
    if (psz) m_str = CJvStringW(psz).AllocSysString();
}
CJvBSTR::CJvBSTR(const CJvStringW& src) : m_str(src.AllocSysString()) {}
CJvBSTR::CJvBSTR(int nLength) : m_str(SysAllocStringLen(nullptr, nLength > 0 ? (UINT)nLength : 0))
{
    // SysAllocStringLen leaves the characters unset when it has no source. Length() still reports
    // nLength afterwards, not 0.
    if (m_str) memset(m_str, 0, (size_t)SysStringLen(m_str) * sizeof(wchar_t));
}
CJvBSTR::~CJvBSTR() { SysFreeString(m_str); }

CJvBSTR& CJvBSTR::operator=(const CJvBSTR& src)
{
    if (src.m_str != m_str) {
        BSTR n = src.Copy();
        SysFreeString(m_str);
        m_str = n;
    }
    return *this;
}

CJvBSTR& CJvBSTR::operator=(CJvBSTR&& src) noexcept
{
    if (src.m_str != m_str) {
        SysFreeString(m_str);
        m_str = src.m_str;
        src.m_str = nullptr;
    }
    return *this;
}

CJvBSTR& CJvBSTR::operator=(LPCWSTR psz)
{
    if (psz != m_str) {
        // Copied before the old string is freed, because psz may point into the middle of m_str.
        BSTR n = psz ? SysAllocString(psz) : nullptr;
        SysFreeString(m_str);
        m_str = n;
    }
    return *this;
}

CJvBSTR& CJvBSTR::operator=(const CJvStringW& src)
{
    BSTR n = src.AllocSysString();
    SysFreeString(m_str);
    m_str = n;
    return *this;
}

CJvBSTR& CJvBSTR::operator+=(const CJvBSTR& src)
{
    Append(src);
    return *this;
}

CJvBSTR& CJvBSTR::operator+=(LPCWSTR psz)
{
    Append(psz);
    return *this;
}

// Frees the current string first, so a callee that writes through the pointer leaks nothing.
// Merely taking the address therefore loses the content.
BSTR* CJvBSTR::operator&()
{
    Empty();
    return &m_str;
}

unsigned int CJvBSTR::Length() const { return SysStringLen(m_str); }
unsigned int CJvBSTR::ByteLength() const { return SysStringByteLen(m_str); }
bool CJvBSTR::IsEmpty() const { return SysStringLen(m_str) == 0; }

void CJvBSTR::Empty()
{
    SysFreeString(m_str);
    m_str = nullptr;
}

BSTR CJvBSTR::Copy() const { return m_str ? SysAllocStringLen(m_str, SysStringLen(m_str)) : nullptr; }

HRESULT CJvBSTR::CopyTo(BSTR* pOut) const
{
    if (!pOut) return E_POINTER;
    *pOut = Copy();
    // A null source is a success with a null result; only a failed copy of a real string is an
    // error.
    return (m_str && !*pOut) ? E_OUTOFMEMORY : S_OK;
}

// Takes ownership of src without copying it, so the caller must not free it. Attaching the string
// already held does nothing.
void CJvBSTR::Attach(BSTR src)
{
    if (src != m_str) {
        SysFreeString(m_str);
        m_str = src;
    }
}

BSTR CJvBSTR::Detach()
{
    BSTR s = m_str;
    m_str = nullptr;
    return s;
}

HRESULT CJvBSTR::Append(LPCWSTR psz) { return Append(psz, psz ? (int)wcslen(psz) : 0); }
HRESULT CJvBSTR::Append(const CJvBSTR& src) { return Append(src.m_str, (int)src.Length()); }
HRESULT CJvBSTR::AppendBSTR(BSTR src) { return Append(src, (int)SysStringLen(src)); }

HRESULT CJvBSTR::Append(LPCWSTR pch, int nLength)
{
    if (!pch || nLength <= 0) return S_OK;
    unsigned old = Length();
    // Caps the total length; with old = 16, at most 0x3FFFFFE0 more characters are accepted.
    if ((unsigned)nLength > 0x3FFFFFF0u - old) return E_OUTOFMEMORY;
    BSTR n = SysAllocStringLen(nullptr, old + (unsigned)nLength);
    if (!n) return E_OUTOFMEMORY;
    if (old) memcpy(n, m_str, old * sizeof(wchar_t));
    memcpy(n + old, pch, (size_t)nLength * sizeof(wchar_t));
    n[old + nLength] = 0;
    // Freed only after both copies, since pch may be this very string, as when it is appended to
    // itself. An earlier failure leaves the old string in place.
    SysFreeString(m_str);
    m_str = n;
    return S_OK;
}

HRESULT CJvBSTR::ToLower()
{
    if (m_str) CharLowerBuffW(m_str, SysStringLen(m_str));
    return S_OK;
}

HRESULT CJvBSTR::ToUpper()
{
    if (m_str) CharUpperBuffW(m_str, SysStringLen(m_str));
    return S_OK;
}

LPCWSTR CJvBSTR::GetString() const { return m_str ? m_str : L""; }
CJvStringW CJvBSTR::ToStringW() const { return CJvStringW(GetString(), (int)Length()); }

int CJvBSTR::Compare(LPCWSTR psz) const
{
    // Null compares as empty. A held string of a, zero, b differs from L"a": the first unit
    // matches, then length 3 against 1 gives 1.
    return Ordinal(GetString(), Length(), psz ? psz : L"", psz ? (unsigned)wcslen(psz) : 0, false);
}

int CJvBSTR::CompareNoCase(LPCWSTR psz) const
{
    return Ordinal(GetString(), Length(), psz ? psz : L"", psz ? (unsigned)wcslen(psz) : 0, true);
}

bool CJvBSTR::operator==(const CJvBSTR& o) const
{
    return Ordinal(GetString(), Length(), o.GetString(), o.Length(), false) == 0;
}
bool CJvBSTR::operator==(LPCWSTR psz) const { return Compare(psz) == 0; }
bool CJvBSTR::operator!=(const CJvBSTR& o) const { return !(*this == o); }
bool CJvBSTR::operator!=(LPCWSTR psz) const { return Compare(psz) != 0; }
bool CJvBSTR::operator<(const CJvBSTR& o) const
{
    return Ordinal(GetString(), Length(), o.GetString(), o.Length(), false) < 0;
}
bool CJvBSTR::operator>(const CJvBSTR& o) const { return o < *this; }
