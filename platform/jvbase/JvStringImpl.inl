// Body shared by CJvStringW and CJvStringA. Included by JvStringW.cpp and JvStringA.cpp with:
//   JVS_CLASS   the class (CJvStringW / CJvStringA)
//   JVS_CHAR    its character type
//   JVS_EMPTY   a writable one-element array holding 0 (never written: capacity 0 forces a real block)
//   JVS_LEN(p)  length of a zero-terminated text
//   JVS_ISSPACE(c), JVS_UPPER(c), JVS_LOWER(c) character classes and simple case mapping
//   JVS_VCOUNT(fmt, args) / JVS_VPRINT(buf, count, fmt, args) the printf pair of the width
// Allocation failures never throw: the operation leaves the string as it was (or stops short).

#include "JvHeap.h"

namespace {

typedef JVS_CHAR Ch;

const int kMaxChars = (0x3FFFFFF0 / (int)sizeof(Ch));

int SafeLen(const Ch* p) { return p ? (int)JVS_LEN(p) : 0; }

int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

bool InSet(Ch c, const Ch* set)
{
    if (!set) return false;
    for (; *set; ++set)
        if (*set == c) return true;
    return false;
}

int CompareOrdinal(const Ch* a, int na, const Ch* b, int nb)
{
    int n = na < nb ? na : nb;
    for (int i = 0; i < n; ++i) {
        if (a[i] != b[i]) return (typename std::make_unsigned<Ch>::type)a[i] < (typename std::make_unsigned<Ch>::type)b[i] ? -1 : 1;
    }
    return na < nb ? -1 : (na > nb ? 1 : 0);
}

int CompareFolded(const Ch* a, int na, const Ch* b, int nb)
{
    int n = na < nb ? na : nb;
    for (int i = 0; i < n; ++i) {
        Ch x = JVS_LOWER(a[i]), y = JVS_LOWER(b[i]);
        if (x != y) return (typename std::make_unsigned<Ch>::type)x < (typename std::make_unsigned<Ch>::type)y ? -1 : 1;
    }
    return na < nb ? -1 : (na > nb ? 1 : 0);
}

} // namespace

// ---- storage

void JVS_CLASS::Grow(int nMinCapacity, bool keep)
{
    if (nMinCapacity <= m_nCapacity && m_nCapacity > 0) return;
    if (nMinCapacity > kMaxChars) return;
    int cap = m_nCapacity > 0 ? m_nCapacity : 0;
    if (cap < 7) cap = 7;
    while (cap < nMinCapacity) cap = (cap > kMaxChars / 2) ? kMaxChars : cap * 2;
    Ch* p = (Ch*)JvHeap::Alloc((size_t)(cap + 1) * sizeof(Ch));
    if (!p) return;
    int keepLen = keep ? m_nLength : 0;
    if (keepLen) memcpy(p, m_psz, (size_t)keepLen * sizeof(Ch));
    p[keepLen] = 0;
    if (m_nCapacity > 0) JvHeap::Free(m_psz);
    m_psz = p;
    m_nCapacity = cap;
    m_nLength = keepLen;
}

void JVS_CLASS::SetLen(int nLength)
{
    if (m_nCapacity == 0) return; // shared empty text: length stays 0
    m_nLength = Clamp(nLength, 0, m_nCapacity);
    m_psz[m_nLength] = 0;
}

JVS_CLASS::JVS_CLASS() : m_psz(JVS_EMPTY), m_nLength(0), m_nCapacity(0) {}

JVS_CLASS::JVS_CLASS(const JVS_CLASS& src) : m_psz(JVS_EMPTY), m_nLength(0), m_nCapacity(0)
{
    SetString(src.m_psz, src.m_nLength);
}

JVS_CLASS::JVS_CLASS(JVS_CLASS&& src) noexcept : m_psz(src.m_psz), m_nLength(src.m_nLength), m_nCapacity(src.m_nCapacity)
{
    src.m_psz = JVS_EMPTY;
    src.m_nLength = 0;
    src.m_nCapacity = 0;
}

JVS_CLASS::JVS_CLASS(const Ch* psz) : m_psz(JVS_EMPTY), m_nLength(0), m_nCapacity(0)
{
    SetString(psz, SafeLen(psz));
}

JVS_CLASS::JVS_CLASS(const Ch* pch, int nLength) : m_psz(JVS_EMPTY), m_nLength(0), m_nCapacity(0)
{
    SetString(pch, pch ? nLength : 0);
}

JVS_CLASS::JVS_CLASS(Ch ch, int nRepeat) : m_psz(JVS_EMPTY), m_nLength(0), m_nCapacity(0)
{
    if (nRepeat <= 0) return;
    Grow(nRepeat, false);
    if (m_nCapacity < nRepeat) return;
    for (int i = 0; i < nRepeat; ++i) m_psz[i] = ch;
    SetLen(nRepeat);
}

JVS_CLASS::~JVS_CLASS()
{
    if (m_nCapacity > 0) JvHeap::Free(m_psz);
}

JVS_CLASS& JVS_CLASS::operator=(const JVS_CLASS& src)
{
    if (this != &src) SetString(src.m_psz, src.m_nLength);
    return *this;
}

JVS_CLASS& JVS_CLASS::operator=(JVS_CLASS&& src) noexcept
{
    if (this != &src) {
        if (m_nCapacity > 0) JvHeap::Free(m_psz);
        m_psz = src.m_psz;
        m_nLength = src.m_nLength;
        m_nCapacity = src.m_nCapacity;
        src.m_psz = JVS_EMPTY;
        src.m_nLength = 0;
        src.m_nCapacity = 0;
    }
    return *this;
}

JVS_CLASS& JVS_CLASS::operator=(const Ch* psz)
{
    SetString(psz, SafeLen(psz));
    return *this;
}

JVS_CLASS& JVS_CLASS::operator=(Ch ch)
{
    SetString(&ch, 1);
    return *this;
}

JVS_CLASS& JVS_CLASS::operator+=(const JVS_CLASS& src) { return Append(src.m_psz, src.m_nLength); }
JVS_CLASS& JVS_CLASS::operator+=(const Ch* psz) { return Append(psz, SafeLen(psz)); }
JVS_CLASS& JVS_CLASS::operator+=(Ch ch) { return AppendChar(ch); }

Ch JVS_CLASS::GetAt(int index) const { return (index >= 0 && index < m_nLength) ? m_psz[index] : 0; }
Ch JVS_CLASS::operator[](int index) const { return GetAt(index); }

void JVS_CLASS::SetAt(int index, Ch ch)
{
    if (index >= 0 && index < m_nLength) m_psz[index] = ch;
}

void JVS_CLASS::Empty()
{
    if (m_nCapacity > 0) JvHeap::Free(m_psz);
    m_psz = JVS_EMPTY;
    m_nLength = 0;
    m_nCapacity = 0;
}

Ch* JVS_CLASS::GetBuffer(int nMinLength)
{
    int need = nMinLength > m_nLength ? nMinLength : m_nLength;
    if (need < 1) need = 1;
    Grow(need, true);
    if (m_nCapacity < need) return nullptr; // out of memory: no room is better than too little room
    return m_psz;
}

Ch* JVS_CLASS::GetBufferSetLength(int nLength)
{
    Ch* p = GetBuffer(nLength);
    if (p && nLength >= 0) SetLen(nLength);
    return p;
}

void JVS_CLASS::ReleaseBuffer(int nNewLength)
{
    if (m_nCapacity == 0) return;
    if (nNewLength < 0) {
        int n = 0;
        while (n < m_nCapacity && m_psz[n]) ++n;
        nNewLength = n;
    }
    SetLen(nNewLength);
}

void JVS_CLASS::Preallocate(int nLength)
{
    if (nLength > 0) Grow(nLength, true);
}

// ---- building

void JVS_CLASS::SetString(const Ch* pch, int nLength)
{
    if (!pch || nLength <= 0) {
        if (m_nCapacity > 0) SetLen(0);
        return;
    }
    if (m_nCapacity > 0 && pch >= m_psz && pch <= m_psz + m_nLength) {
        // a part of our own text
        int off = (int)(pch - m_psz);
        if (nLength > m_nLength - off) nLength = m_nLength - off;
        memmove(m_psz, pch, (size_t)nLength * sizeof(Ch));
        SetLen(nLength);
        return;
    }
    if (nLength > m_nCapacity) {
        Grow(nLength, false);
        if (nLength > m_nCapacity) return;
    }
    memcpy(m_psz, pch, (size_t)nLength * sizeof(Ch));
    SetLen(nLength);
}

JVS_CLASS& JVS_CLASS::Append(const Ch* psz) { return Append(psz, SafeLen(psz)); }
JVS_CLASS& JVS_CLASS::Append(const JVS_CLASS& src) { return Append(src.m_psz, src.m_nLength); }

JVS_CLASS& JVS_CLASS::Append(const Ch* pch, int nLength)
{
    if (!pch || nLength <= 0) return *this;
    if (nLength > kMaxChars - m_nLength) return *this;
    int total = m_nLength + nLength;
    if (total > m_nCapacity) {
        if (m_nCapacity > 0 && pch >= m_psz && pch <= m_psz + m_nLength) {
            JVS_CLASS copy(pch, nLength);
            return Append(copy.m_psz, copy.m_nLength);
        }
        Grow(total, true);
        if (total > m_nCapacity) return *this;
    }
    memmove(m_psz + m_nLength, pch, (size_t)nLength * sizeof(Ch));
    SetLen(total);
    return *this;
}

JVS_CLASS& JVS_CLASS::AppendChar(Ch ch) { return Append(&ch, 1); }

int JVS_CLASS::Insert(int index, Ch ch)
{
    JVS_CLASS one(&ch, 1);
    return Insert(index, one.m_psz);
}

int JVS_CLASS::Insert(int index, const Ch* psz)
{
    int n = SafeLen(psz);
    if (n == 0) return m_nLength;
    index = Clamp(index, 0, m_nLength);
    JVS_CLASS ins(psz, n); // our own text may be the source
    if (n > kMaxChars - m_nLength) return m_nLength;
    int total = m_nLength + n;
    Grow(total, true);
    if (total > m_nCapacity) return m_nLength;
    memmove(m_psz + index + n, m_psz + index, (size_t)(m_nLength - index) * sizeof(Ch));
    memcpy(m_psz + index, ins.m_psz, (size_t)n * sizeof(Ch));
    SetLen(total);
    return m_nLength;
}

int JVS_CLASS::Delete(int index, int nCount)
{
    if (index < 0) { nCount += index; index = 0; }
    if (nCount <= 0 || index >= m_nLength) return m_nLength;
    if (nCount > m_nLength - index) nCount = m_nLength - index;
    memmove(m_psz + index, m_psz + index + nCount, (size_t)(m_nLength - index - nCount) * sizeof(Ch));
    SetLen(m_nLength - nCount);
    return m_nLength;
}

int JVS_CLASS::Replace(Ch chOld, Ch chNew)
{
    int count = 0;
    for (int i = 0; i < m_nLength; ++i) {
        if (m_psz[i] == chOld) { m_psz[i] = chNew; ++count; }
    }
    return count;
}

int JVS_CLASS::Replace(const Ch* pszOld, const Ch* pszNew)
{
    int nOld = SafeLen(pszOld);
    if (nOld == 0 || m_nLength == 0) return 0;
    JVS_CLASS oldText(pszOld, nOld), newText(pszNew); // either may point into our own text
    int count = 0;
    for (int pos = Find(oldText.m_psz, 0); pos >= 0; pos = Find(oldText.m_psz, pos + nOld)) ++count;
    if (count == 0) return 0;
    JVS_CLASS out;
    long long total = (long long)m_nLength + (long long)count * (newText.m_nLength - nOld);
    if (total > kMaxChars) return 0;
    out.Preallocate((int)total);
    int from = 0;
    for (int pos = Find(oldText.m_psz, 0); pos >= 0; pos = Find(oldText.m_psz, pos + nOld)) {
        out.Append(m_psz + from, pos - from);
        out.Append(newText.m_psz, newText.m_nLength);
        from = pos + nOld;
    }
    out.Append(m_psz + from, m_nLength - from);
    if (out.m_nLength != (int)total) return 0; // out of memory on the way: keep the old text
    *this = static_cast<JVS_CLASS&&>(out);
    return count;
}

int JVS_CLASS::Remove(Ch ch)
{
    int w = 0;
    for (int r = 0; r < m_nLength; ++r) {
        if (m_psz[r] != ch) m_psz[w++] = m_psz[r];
    }
    int removed = m_nLength - w;
    if (removed) SetLen(w);
    return removed;
}

void JVS_CLASS::Format(const Ch* pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    FormatV(pszFormat, args);
    va_end(args);
}

void JVS_CLASS::FormatV(const Ch* pszFormat, va_list args)
{
    // an argument may be our own text: build apart, then take it over
    JVS_CLASS out;
    out.AppendFormatV(pszFormat, args);
    *this = static_cast<JVS_CLASS&&>(out);
}

void JVS_CLASS::AppendFormat(const Ch* pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    AppendFormatV(pszFormat, args);
    va_end(args);
}

void JVS_CLASS::AppendFormatV(const Ch* pszFormat, va_list args)
{
    if (!pszFormat) return;
    va_list count;
    va_copy(count, args);
    int n = JVS_VCOUNT(pszFormat, count);
    va_end(count);
    if (n <= 0 || n > kMaxChars - m_nLength) return;
    // printed into a block of its own first, as an argument may point into our text
    Ch* tmp = (Ch*)JvHeap::Alloc((size_t)(n + 1) * sizeof(Ch));
    if (!tmp) return;
    va_list print;
    va_copy(print, args);
    int w = JVS_VPRINT(tmp, (size_t)n + 1, pszFormat, print);
    va_end(print);
    if (w < 0) w = 0;
    if (w > n) w = n;
    Append(tmp, w);
    JvHeap::Free(tmp);
}

// ---- searching

int JVS_CLASS::Find(Ch ch, int nStart) const
{
    if (nStart < 0) nStart = 0;
    for (int i = nStart; i < m_nLength; ++i)
        if (m_psz[i] == ch) return i;
    return -1;
}

int JVS_CLASS::Find(const Ch* pszSub, int nStart) const
{
    int n = SafeLen(pszSub);
    if (nStart < 0) nStart = 0;
    if (nStart > m_nLength) return -1;
    if (n == 0) return nStart < m_nLength ? nStart : -1;
    for (int i = nStart; i + n <= m_nLength; ++i) {
        if (m_psz[i] == pszSub[0] && memcmp(m_psz + i, pszSub, (size_t)n * sizeof(Ch)) == 0) return i;
    }
    return -1;
}

int JVS_CLASS::ReverseFind(Ch ch) const
{
    for (int i = m_nLength - 1; i >= 0; --i)
        if (m_psz[i] == ch) return i;
    return -1;
}

int JVS_CLASS::FindOneOf(const Ch* pszCharSet) const
{
    for (int i = 0; i < m_nLength; ++i)
        if (InSet(m_psz[i], pszCharSet)) return i;
    return -1;
}

// ---- substrings

JVS_CLASS JVS_CLASS::Left(int nCount) const
{
    nCount = Clamp(nCount, 0, m_nLength);
    return JVS_CLASS(m_psz, nCount);
}

JVS_CLASS JVS_CLASS::Right(int nCount) const
{
    nCount = Clamp(nCount, 0, m_nLength);
    return JVS_CLASS(m_psz + m_nLength - nCount, nCount);
}

JVS_CLASS JVS_CLASS::Mid(int nFirst) const { return Mid(nFirst, m_nLength); }

JVS_CLASS JVS_CLASS::Mid(int nFirst, int nCount) const
{
    if (nFirst < 0) nFirst = 0;
    if (nCount < 0) nCount = 0;
    if (nFirst >= m_nLength) return JVS_CLASS();
    if (nCount > m_nLength - nFirst) nCount = m_nLength - nFirst;
    return JVS_CLASS(m_psz + nFirst, nCount);
}

JVS_CLASS JVS_CLASS::SpanIncluding(const Ch* pszCharSet) const
{
    int i = 0;
    while (i < m_nLength && InSet(m_psz[i], pszCharSet)) ++i;
    return Left(i);
}

JVS_CLASS JVS_CLASS::SpanExcluding(const Ch* pszCharSet) const
{
    int i = 0;
    while (i < m_nLength && !InSet(m_psz[i], pszCharSet)) ++i;
    return Left(i);
}

JVS_CLASS JVS_CLASS::Tokenize(const Ch* pszTokens, int& iStart) const
{
    if (iStart < 0 || iStart >= m_nLength) {
        iStart = -1;
        return JVS_CLASS();
    }
    int b = iStart;
    while (b < m_nLength && InSet(m_psz[b], pszTokens)) ++b;
    if (b >= m_nLength) {
        iStart = -1;
        return JVS_CLASS();
    }
    int e = b;
    while (e < m_nLength && !InSet(m_psz[e], pszTokens)) ++e;
    iStart = e + 1;
    return JVS_CLASS(m_psz + b, e - b);
}

// ---- case and white space

#ifndef JVS_CUSTOM_CASE
JVS_CLASS& JVS_CLASS::MakeUpper()
{
    for (int i = 0; i < m_nLength; ++i) m_psz[i] = JVS_UPPER(m_psz[i]);
    return *this;
}

JVS_CLASS& JVS_CLASS::MakeLower()
{
    for (int i = 0; i < m_nLength; ++i) m_psz[i] = JVS_LOWER(m_psz[i]);
    return *this;
}

#endif

JVS_CLASS& JVS_CLASS::MakeReverse()
{
    for (int i = 0, j = m_nLength - 1; i < j; ++i, --j) {
        Ch t = m_psz[i];
        m_psz[i] = m_psz[j];
        m_psz[j] = t;
    }
    return *this;
}

JVS_CLASS& JVS_CLASS::TrimLeft()
{
    int i = 0;
    while (i < m_nLength && JVS_ISSPACE(m_psz[i])) ++i;
    Delete(0, i);
    return *this;
}

JVS_CLASS& JVS_CLASS::TrimLeft(Ch ch)
{
    Ch set[2] = {ch, 0};
    return TrimLeft(set);
}

JVS_CLASS& JVS_CLASS::TrimLeft(const Ch* pszChars)
{
    int i = 0;
    while (i < m_nLength && InSet(m_psz[i], pszChars)) ++i;
    Delete(0, i);
    return *this;
}

JVS_CLASS& JVS_CLASS::TrimRight()
{
    int n = m_nLength;
    while (n > 0 && JVS_ISSPACE(m_psz[n - 1])) --n;
    if (n != m_nLength) SetLen(n);
    return *this;
}

JVS_CLASS& JVS_CLASS::TrimRight(Ch ch)
{
    Ch set[2] = {ch, 0};
    return TrimRight(set);
}

JVS_CLASS& JVS_CLASS::TrimRight(const Ch* pszChars)
{
    int n = m_nLength;
    while (n > 0 && InSet(m_psz[n - 1], pszChars)) --n;
    if (n != m_nLength) SetLen(n);
    return *this;
}

JVS_CLASS& JVS_CLASS::Trim() { return TrimRight().TrimLeft(); }
JVS_CLASS& JVS_CLASS::Trim(Ch ch) { return TrimRight(ch).TrimLeft(ch); }
JVS_CLASS& JVS_CLASS::Trim(const Ch* pszChars) { return TrimRight(pszChars).TrimLeft(pszChars); }

// ---- comparison

int JVS_CLASS::Compare(const Ch* psz) const { return CompareOrdinal(m_psz, m_nLength, psz ? psz : JVS_EMPTY, SafeLen(psz)); }
int JVS_CLASS::CompareNoCase(const Ch* psz) const { return CompareFolded(m_psz, m_nLength, psz ? psz : JVS_EMPTY, SafeLen(psz)); }

JVS_CLASS operator+(const JVS_CLASS& a, const JVS_CLASS& b)
{
    JVS_CLASS r;
    r.Preallocate(a.GetLength() + b.GetLength());
    r.Append(a);
    r.Append(b);
    return r;
}

JVS_CLASS operator+(const JVS_CLASS& a, const Ch* b)
{
    JVS_CLASS r(a);
    r.Append(b);
    return r;
}

JVS_CLASS operator+(const Ch* a, const JVS_CLASS& b)
{
    JVS_CLASS r(a);
    r.Append(b);
    return r;
}

JVS_CLASS operator+(const JVS_CLASS& a, Ch b)
{
    JVS_CLASS r(a);
    r.AppendChar(b);
    return r;
}

bool operator==(const JVS_CLASS& a, const JVS_CLASS& b)
{
    return a.GetLength() == b.GetLength() && memcmp(a.GetString(), b.GetString(), (size_t)a.GetLength() * sizeof(Ch)) == 0;
}
bool operator==(const JVS_CLASS& a, const Ch* b) { return a.Compare(b) == 0; }
bool operator==(const Ch* a, const JVS_CLASS& b) { return b.Compare(a) == 0; }
bool operator!=(const JVS_CLASS& a, const JVS_CLASS& b) { return !(a == b); }
bool operator!=(const JVS_CLASS& a, const Ch* b) { return a.Compare(b) != 0; }
bool operator!=(const Ch* a, const JVS_CLASS& b) { return b.Compare(a) != 0; }
bool operator<(const JVS_CLASS& a, const JVS_CLASS& b)
{
    return CompareOrdinal(a.GetString(), a.GetLength(), b.GetString(), b.GetLength()) < 0;
}
