// CString: the layer's string class, one template for wide (CStringW, also CString) and narrow
// (CStringA) text.
//
// - Narrow text is in the ANSI code page; constructing one width from the other converts with
//   CP_ACP (CW2A/CA2W in MfcConvert.h take an explicit code page).
// - Positions and counts are in characters. Out-of-range arguments are clamped: Mid(10) of a short
//   string is empty, Left(-1) is empty.
// - Format follows the Windows printf rules of the string's width: in CStringW "%s" takes a wide
//   string and "%hs" a narrow one; in CStringA "%s" takes a narrow one. Pass strings to Format as
//   pointers (GetString() or a cast), never as CString objects: a class object cannot travel through
//   "..." safely.
// - Tokenize(delimiters, start): skips delimiter characters from start, returns the text up to the next
//   delimiter and sets start just past it; when nothing but delimiters remains it returns an empty
//   string and sets start to -1.
// - Comparison operators are ordinal; CompareNoCase ignores case (C runtime rules).
#pragma once

#include "mfc/MfcDefs.h"
#include <oleauto.h>
#include <stdarg.h>
#include <stdlib.h>
#include <type_traits>

// Holds text in a heap buffer of its own, never shared between objects, with a length and a
// capacity. While m_p is null both are 0 and readers get a static empty text; otherwise the buffer
// has m_cap + 1 characters and m_p[m_len] is zero. Growing operations call Reserve, which may move
// the buffer, then copy, then finish with SetLen to restore the terminator. Pointers taken earlier
// can therefore go stale when the string changes. Members that depend on the character width are
// only declared in the template and specialised per width at the end.
template <typename T> class CMfcStringT
{
public:
    typedef T XCHAR;
    // The other width's character type, used by the converting constructors and assignments.
    typedef typename std::conditional<sizeof(T) == 1, wchar_t, char>::type YCHAR;
    typedef const T* PCXSTR;
    typedef T* PXSTR;
    typedef const YCHAR* PCYSTR;

    CMfcStringT() : m_p(nullptr), m_len(0), m_cap(0) {}
    // Copies by stored length, so zero characters inside the text are kept.
    CMfcStringT(const CMfcStringT& s) : CMfcStringT() { SetString(s.GetString(), s.m_len); }
    // Takes over the buffer and leaves the source empty but still usable, so its destructor frees
    // nothing.
    CMfcStringT(CMfcStringT&& s) noexcept : m_p(s.m_p), m_len(s.m_len), m_cap(s.m_cap)
    {
        s.m_p = nullptr;
        s.m_len = s.m_cap = 0;
    }
    CMfcStringT(PCXSTR psz) : CMfcStringT()
    {
        if (psz)
            SetString(psz, StrLen(psz));
    }
    CMfcStringT(PCXSTR pch, int n) : CMfcStringT()
    {
        if (pch && n > 0)
            SetString(pch, n);
    }
    // The characters are written before SetLen because only SetLen places the terminator; a count
    // of 0 or less gives an empty string without a buffer.
    CMfcStringT(T ch, int nRepeat = 1) : CMfcStringT()
    {
        if (nRepeat > 0)
        {
            Reserve(nRepeat);
            for (int i = 0; i < nRepeat; ++i)
                m_p[i] = ch;
            SetLen(nRepeat);
        }
    }
    CMfcStringT(PCYSTR psz) : CMfcStringT() { AssignOther(psz, -1); }
    CMfcStringT(PCYSTR psz, int n) : CMfcStringT() { AssignOther(psz, n); }
    CMfcStringT(const CMfcStringT<YCHAR>& s) : CMfcStringT() { AssignOther(s.GetString(), s.GetLength()); }
    ~CMfcStringT() { Free(); }

    CMfcStringT& operator=(const CMfcStringT& s)
    {
        if (this != &s)
            SetString(s.GetString(), s.m_len);
        return *this;
    }
    CMfcStringT& operator=(CMfcStringT&& s) noexcept
    {
        // Moving a string onto itself must do nothing, because Free would destroy the text about
        // to be taken.
        if (this != &s)
        {
            Free();
            m_p = s.m_p;
            m_len = s.m_len;
            m_cap = s.m_cap;
            s.m_p = nullptr;
            s.m_len = s.m_cap = 0;
        }
        return *this;
    }
    // Null empties the string. psz may point into this string's own text, as SetString handles the
    // overlap.
    CMfcStringT& operator=(PCXSTR psz)
    {
        SetString(psz, psz ? StrLen(psz) : 0);
        return *this;
    }
    CMfcStringT& operator=(T ch)
    {
        SetString(&ch, 1);
        return *this;
    }
    CMfcStringT& operator=(PCYSTR psz)
    {
        Empty();
        AssignOther(psz, -1);
        return *this;
    }
    CMfcStringT& operator=(const CMfcStringT<YCHAR>& s)
    {
        Empty();
        AssignOther(s.GetString(), s.GetLength());
        return *this;
    }

    CMfcStringT& operator+=(const CMfcStringT& s) { return Append(s.GetString(), s.m_len); }
    CMfcStringT& operator+=(PCXSTR psz) { return Append(psz); }
    CMfcStringT& operator+=(T ch) { return AppendChar(ch); }
    // Text of the other width is converted into a temporary first and then appended in this width.
    CMfcStringT& operator+=(PCYSTR psz) { return Append(CMfcStringT(psz)); }

    // Access
    int GetLength() const { return m_len; }
    bool IsEmpty() const { return m_len == 0; }
    // Keeps the buffer and its capacity for reuse; only Free gives the memory back.
    void Empty()
    {
        if (m_p)
        {
            m_len = 0;
            m_p[0] = 0;
        }
    }
    // The result is never null, so callers can pass it on without a check. It belongs to the
    // string and must not be freed.
    PCXSTR GetString() const { return m_p ? m_p : EmptyText(); }
    operator PCXSTR() const { return GetString(); }
    // An index outside the text answers 0 instead of reading past the buffer; SetAt ignores such
    // an index.
    T GetAt(int i) const { return (i >= 0 && i < m_len) ? m_p[i] : T(0); }
    T operator[](int i) const { return GetAt(i); }
    void SetAt(int i, T ch)
    {
        if (i >= 0 && i < m_len)
            m_p[i] = ch;
    }

    // Raw buffer: GetBuffer(n) has room for n characters plus the terminator and keeps the text;
    // ReleaseBuffer(-1) takes the length up to the first zero.
    PXSTR GetBuffer(int nMin = 0)
    {
        // Asking for at least m_len keeps the existing text in range, and Reserve allocates even
        // for 0, so the result is not null. After writing, the caller needs ReleaseBuffer to bring
        // m_len up to date.
        Reserve(nMin > m_len ? nMin : m_len);
        return m_p;
    }
    // Sets the length at once, so no release call is needed, but characters beyond the old text
    // are uninitialised until the caller fills them.
    PXSTR GetBufferSetLength(int n)
    {
        if (n < 0)
            n = 0;
        Reserve(n);
        m_p[n] = 0;
        m_len = n;
        return m_p;
    }
    void ReleaseBuffer(int n = -1)
    {
        if (!m_p)
            return;
        // A length larger than the capacity is not believed and is measured instead. The scan
        // stops at m_cap, where SetLen still has the extra slot for the terminator.
        if (n < 0 || n > m_cap)
        {
            n = 0;
            while (n < m_cap && m_p[n])
                ++n;
        }
        SetLen(n);
    }
    void ReleaseBufferSetLength(int n) { ReleaseBuffer(n); }
    void Preallocate(int n) { Reserve(n); }
    void FreeExtra() {}

    // Building
    CMfcStringT& Append(PCXSTR psz) { return psz ? Append(psz, StrLen(psz)) : *this; }
    CMfcStringT& Append(PCXSTR pch, int n)
    {
        if (!pch || n <= 0)
            return *this;
        // The source lies in our own buffer, as in s += s, and Reserve could free it before the
        // copy. The temporary has its own buffer, so the repeated call does not come back here.
        if (m_p && pch >= m_p && pch < m_p + m_cap + 1)
        {
            CMfcStringT tmp(pch, n);
            return Append(tmp.GetString(), n);
        }
        // Reserve must run before m_p + m_len is computed, since it may replace m_p.
        Reserve(m_len + n);
        Copy(m_p + m_len, pch, n);
        SetLen(m_len + n);
        return *this;
    }
    CMfcStringT& Append(const CMfcStringT& s) { return Append(s.GetString(), s.m_len); }
    CMfcStringT& AppendChar(T ch)
    {
        Reserve(m_len + 1);
        m_p[m_len] = ch;
        SetLen(m_len + 1);
        return *this;
    }
    void SetString(PCXSTR pch, int n)
    {
        if (!pch || n <= 0)
        {
            Empty();
            return;
        }
        // Assigning part of the string to itself, such as s = s.GetString() + 3, goes through a
        // temporary so that the source outlives a change of buffer.
        if (m_p && pch >= m_p && pch < m_p + m_cap + 1)
        {
            CMfcStringT tmp(pch, n);
            *this = static_cast<CMfcStringT&&>(tmp);
            return;
        }
        Reserve(n);
        Copy(m_p, pch, n);
        SetLen(n);
    }
    void SetString(PCXSTR psz) { SetString(psz, psz ? StrLen(psz) : 0); }
    int Insert(int i, T ch) { return Insert(i, CMfcStringT(ch).GetString()); }
    // Returns the new length, or the unchanged one when there is nothing to insert. Positions
    // outside the text are moved to the nearest end.
    int Insert(int i, PCXSTR psz)
    {
        int n = psz ? StrLen(psz) : 0;
        if (n == 0)
            return m_len;
        // The inserted text is copied first because it may point into this string, whose buffer is
        // about to move and shift.
        CMfcStringT ins(psz, n);
        if (i < 0)
            i = 0;
        if (i > m_len)
            i = m_len;
        Reserve(m_len + n);
        // Inserting "cd" at 2 in "abef" moves "ef" from 2 to 4, then fills 2 and 3, giving
        // "abcdef".
        Move(m_p + i + n, m_p + i, m_len - i);
        Copy(m_p + i, ins.GetString(), n);
        SetLen(m_len + n);
        return m_len;
    }
    // Returns the length left. A negative position becomes 0 without shortening n, so Delete(-2,
    // 3) removes the first three characters.
    int Delete(int i, int n = 1)
    {
        if (i < 0)
            i = 0;
        if (n <= 0 || i >= m_len)
            return m_len;
        // Limiting n by subtraction also copes with a huge count, where i + n could overflow.
        if (n > m_len - i)
            n = m_len - i;
        // Delete(1, 2) on "abcdef" moves the 3 characters from index 3 down to 1, leaving "adef".
        Move(m_p + i, m_p + i + n, m_len - i - n);
        SetLen(m_len - n);
        return m_len;
    }
    int Replace(T chOld, T chNew)
    {
        int c = 0;
        for (int i = 0; i < m_len; ++i)
            if (m_p[i] == chOld)
            {
                m_p[i] = chNew;
                ++c;
            }
        return c;
    }
    // Replaces matches from left to right and returns their number; a null or empty pNew deletes
    // them. The result is built apart, so this string stays intact until the end and both
    // arguments may point into it.
    int Replace(PCXSTR pOld, PCXSTR pNew)
    {
        int nOld = pOld ? StrLen(pOld) : 0;
        if (nOld == 0 || m_len == 0)
            return 0;
        int nNew = pNew ? StrLen(pNew) : 0;
        CMfcStringT out;
        int c = 0, i = 0;
        for (;;)
        {
            int f = Find(pOld, i);
            if (f < 0)
                break;
            out.Append(m_p + i, f - i);
            out.Append(pNew, nNew);
            // Continuing after the match means replaced text is not searched again and matches do
            // not overlap: "aa" to "b" in "aaa" gives "ba" with a count of 1.
            i = f + nOld;
            ++c;
        }
        if (c)
        {
            out.Append(m_p + i, m_len - i);
            *this = static_cast<CMfcStringT&&>(out);
        }
        return c;
    }
    // Compacts in place: j counts the characters kept and never passes i. Removing 'a' from
    // "banana" leaves "bnn" and returns 3.
    int Remove(T ch)
    {
        int j = 0;
        for (int i = 0; i < m_len; ++i)
            if (m_p[i] != ch)
                m_p[j++] = m_p[i];
        int c = m_len - j;
        // SetLen writes the terminator, so it must be skipped for a string that has no buffer yet.
        if (m_p)
            SetLen(j);
        return c;
    }

    // Searching
    int Find(T ch, int start = 0) const
    {
        if (start < 0)
            start = 0;
        for (int i = start; i < m_len; ++i)
            if (m_p[i] == ch)
                return i;
        return -1;
    }
    int Find(PCXSTR psz, int start = 0) const
    {
        if (!psz)
            return -1;
        int n = StrLen(psz);
        if (start < 0)
            start = 0;
        // Empty text is found at the start position itself, as long as that lies within the text
        // or at its end.
        if (n == 0)
            return start <= m_len ? start : -1;
        // The bound keeps the whole comparison inside the text: with length 5 and n of 2, the last
        // start tried is 3.
        for (int i = start; i + n <= m_len; ++i)
            if (Equal(m_p + i, psz, n))
                return i;
        return -1;
    }
    int ReverseFind(T ch) const
    {
        for (int i = m_len - 1; i >= 0; --i)
            if (m_p[i] == ch)
                return i;
        return -1;
    }
    int FindOneOf(PCXSTR chars) const
    {
        if (!chars)
            return -1;
        for (int i = 0; i < m_len; ++i)
            if (Contains(chars, m_p[i]))
                return i;
        return -1;
    }

    // Extraction
    CMfcStringT Left(int n) const
    {
        if (n < 0)
            n = 0;
        if (n > m_len)
            n = m_len;
        return CMfcStringT(GetString(), n);
    }
    CMfcStringT Right(int n) const
    {
        if (n < 0)
            n = 0;
        if (n > m_len)
            n = m_len;
        // GetString rather than m_p gives a valid pointer even when the string has no buffer.
        return CMfcStringT(GetString() + m_len - n, n);
    }
    // m_len as the count is too large for any first above 0, and the two-argument form trims it:
    // Mid(4) of "abcdef" asks for 6 and gets "ef".
    CMfcStringT Mid(int first) const { return Mid(first, m_len); }
    CMfcStringT Mid(int first, int n) const
    {
        if (first < 0)
            first = 0;
        if (first >= m_len || n <= 0)
            return CMfcStringT();
        if (n > m_len - first)
            n = m_len - first;
        return CMfcStringT(m_p + first, n);
    }
    CMfcStringT SpanIncluding(PCXSTR chars) const
    {
        int i = 0;
        while (i < m_len && chars && Contains(chars, m_p[i]))
            ++i;
        return Left(i);
    }
    CMfcStringT SpanExcluding(PCXSTR chars) const
    {
        int i = 0;
        while (i < m_len && !(chars && Contains(chars, m_p[i])))
            ++i;
        return Left(i);
    }
    // For "a,,b" with "," the calls return "a" (start 2), then "b" (start 4), then empty with
    // start -1. A loop should end on start -1. Null delimiters give the whole rest as one token.
    CMfcStringT Tokenize(PCXSTR delims, int& start) const
    {
        if (start < 0)
        {
            start = -1;
            return CMfcStringT();
        }
        int i = start;
        while (i < m_len && delims && Contains(delims, m_p[i]))
            ++i;
        if (i >= m_len)
        {
            start = -1;
            return CMfcStringT();
        }
        int j = i;
        while (j < m_len && !(delims && Contains(delims, m_p[j])))
            ++j;
        // At the end of the text start stays at m_len, not -1, so the last token is still reported
        // as found and only the next call signals the end.
        start = j < m_len ? j + 1 : j;
        return CMfcStringT(m_p + i, j - i);
    }

    // Case and trimming
    CMfcStringT& MakeUpper()
    {
        if (m_len)
            CaseBuf(m_p, m_len, true);
        return *this;
    }
    CMfcStringT& MakeLower()
    {
        if (m_len)
            CaseBuf(m_p, m_len, false);
        return *this;
    }
    CMfcStringT& MakeReverse()
    {
        for (int i = 0, j = m_len - 1; i < j; ++i, --j)
        {
            T t = m_p[i];
            m_p[i] = m_p[j];
            m_p[j] = t;
        }
        return *this;
    }
    CMfcStringT& TrimLeft()
    {
        int i = 0;
        while (i < m_len && IsSpace(m_p[i]))
            ++i;
        // With no leading space i is 0 and Delete returns without touching the buffer.
        return Delete(0, i), *this;
    }
    CMfcStringT& TrimRight()
    {
        int n = m_len;
        while (n > 0 && IsSpace(m_p[n - 1]))
            --n;
        if (m_p)
            SetLen(n);
        return *this;
    }
    CMfcStringT& Trim()
    {
        // Trimming the right end first leaves fewer characters for TrimLeft to move.
        TrimRight();
        return TrimLeft();
    }
    CMfcStringT& TrimLeft(T ch)
    {
        int i = 0;
        while (i < m_len && m_p[i] == ch)
            ++i;
        Delete(0, i);
        return *this;
    }
    CMfcStringT& TrimRight(T ch)
    {
        int n = m_len;
        while (n > 0 && m_p[n - 1] == ch)
            --n;
        if (m_p)
            SetLen(n);
        return *this;
    }
    CMfcStringT& Trim(T ch)
    {
        TrimRight(ch);
        return TrimLeft(ch);
    }
    CMfcStringT& TrimLeft(PCXSTR chars)
    {
        int i = 0;
        // A null character set matches nothing, so the string stays as it is.
        while (i < m_len && chars && Contains(chars, m_p[i]))
            ++i;
        Delete(0, i);
        return *this;
    }
    CMfcStringT& TrimRight(PCXSTR chars)
    {
        int n = m_len;
        while (n > 0 && chars && Contains(chars, m_p[n - 1]))
            --n;
        if (m_p)
            SetLen(n);
        return *this;
    }
    CMfcStringT& Trim(PCXSTR chars)
    {
        TrimRight(chars);
        return TrimLeft(chars);
    }

    // Comparison
    int Compare(PCXSTR psz) const { return CompareOrdinal(GetString(), psz ? psz : EmptyText()); }
    int CompareNoCase(PCXSTR psz) const { return CompareIgnoreCase(GetString(), psz ? psz : EmptyText()); }
    // Runs the same comparison as Compare, so it gives no locale-dependent order; CollateNoCase
    // matches CompareNoCase in the same way.
    int Collate(PCXSTR psz) const { return CompareOrdinal(GetString(), psz ? psz : EmptyText()); }
    int CollateNoCase(PCXSTR psz) const { return CompareIgnoreCase(GetString(), psz ? psz : EmptyText()); }

    // Formatting (printf rules of the string's width, see the header comment)
    void Format(PCXSTR fmt, ...)
    {
        va_list a;
        va_start(a, fmt);
        FormatV(fmt, a);
        va_end(a);
    }
    void AppendFormat(PCXSTR fmt, ...)
    {
        va_list a;
        va_start(a, fmt);
        AppendFormatV(fmt, a);
        va_end(a);
    }
    void FormatV(PCXSTR fmt, va_list a)
    {
        // The old text is cleared before the arguments are read, so none of them may point into
        // this string; pass a copy instead.
        Empty();
        AppendFormatV(fmt, a);
    }
    void AppendFormatV(PCXSTR fmt, va_list a);

    // Resources and BSTR
    BOOL LoadString(UINT nID);
    BOOL LoadString(HINSTANCE hInst, UINT nID);
    BSTR AllocSysString() const;
    // Replaces the caller's BSTR: *pbstr must be null or a valid BSTR, and the caller must free
    // the new one.
    BSTR SetSysString(BSTR* pbstr) const
    {
        if (!pbstr)
            return nullptr;
        SysFreeString(*pbstr);
        *pbstr = AllocSysString();
        return *pbstr;
    }

    friend CMfcStringT operator+(const CMfcStringT& a, const CMfcStringT& b)
    {
        CMfcStringT r(a);
        r += b;
        return r;
    }
    friend CMfcStringT operator+(const CMfcStringT& a, PCXSTR b)
    {
        CMfcStringT r(a);
        r += b;
        return r;
    }
    friend CMfcStringT operator+(PCXSTR a, const CMfcStringT& b)
    {
        CMfcStringT r(a);
        r += b;
        return r;
    }
    friend CMfcStringT operator+(const CMfcStringT& a, T b)
    {
        CMfcStringT r(a);
        r += b;
        return r;
    }
    friend CMfcStringT operator+(T a, const CMfcStringT& b)
    {
        CMfcStringT r(a);
        r += b;
        return r;
    }
    friend bool operator==(const CMfcStringT& a, const CMfcStringT& b)
    {
        // Comparing lengths first settles most mismatches cheaply and keeps strings of different
        // length unequal whatever Compare finds.
        return a.m_len == b.m_len && a.Compare(b.GetString()) == 0;
    }
    // Compare reads a null pointer as empty text, so an empty string equals a null PCXSTR.
    friend bool operator==(const CMfcStringT& a, PCXSTR b) { return a.Compare(b) == 0; }
    friend bool operator==(PCXSTR a, const CMfcStringT& b) { return b.Compare(a) == 0; }
    friend bool operator!=(const CMfcStringT& a, const CMfcStringT& b) { return !(a == b); }
    friend bool operator!=(const CMfcStringT& a, PCXSTR b) { return !(a == b); }
    friend bool operator!=(PCXSTR a, const CMfcStringT& b) { return !(a == b); }
    friend bool operator<(const CMfcStringT& a, const CMfcStringT& b) { return a.Compare(b.GetString()) < 0; }
    friend bool operator>(const CMfcStringT& a, const CMfcStringT& b) { return a.Compare(b.GetString()) > 0; }
    friend bool operator<=(const CMfcStringT& a, const CMfcStringT& b)
    {
        return a.Compare(b.GetString()) <= 0;
    }
    friend bool operator>=(const CMfcStringT& a, const CMfcStringT& b)
    {
        return a.Compare(b.GetString()) >= 0;
    }

    // Character helpers shared with the collections and conversions.
    static int StrLen(PCXSTR p)
    {
        int n = 0;
        if (p)
            while (p[n])
                ++n;
        return n;
    }
    static int CompareOrdinal(PCXSTR a, PCXSTR b);
    static int CompareIgnoreCase(PCXSTR a, PCXSTR b);

private:
    static PCXSTR EmptyText()
    {
        static const T z = 0;
        return &z;
    }
    static void Copy(T* d, const T* s, int n)
    {
        for (int i = 0; i < n; ++i)
            d[i] = s[i];
    }
    static void Move(T* d, const T* s, int n)
    {
        // The ranges may overlap, so the copy runs in the direction that reads each character
        // before overwriting it. Delete moves text down and copies forwards; Insert moves it up
        // and copies from the end.
        if (d < s)
        {
            for (int i = 0; i < n; ++i)
                d[i] = s[i];
        }
        else
        {
            for (int i = n - 1; i >= 0; --i)
                d[i] = s[i];
        }
    }
    static bool Equal(const T* a, const T* b, int n)
    {
        for (int i = 0; i < n; ++i)
            if (a[i] != b[i])
                return false;
        return true;
    }
    // set must not be null, so callers test it first. The terminator ends the loop and is never
    // matched.
    static bool Contains(PCXSTR set, T ch)
    {
        for (; *set; ++set)
            if (*set == ch)
                return true;
        return false;
    }
    // Codes 9 to 13 are tab, line feed, vertical tab, form feed and carriage return.
    static bool IsSpace(T ch) { return ch == ' ' || (ch >= 9 && ch <= 13); }
    static void CaseBuf(T* p, int n, bool upper); // DBCS-aware for narrow text

    // Ensures room for n characters plus the terminator and keeps the current text; the length
    // does not change.
    void Reserve(int n)
    {
        if (n < 0)
            n = 0;
        // The test of m_p makes even Reserve(0) allocate the first buffer, which GetBuffer and
        // GetBufferSetLength depend on.
        if (m_p && n <= m_cap)
            return;
        int cap = m_cap ? m_cap : 15;
        // Capacities run 15, 31, 63 and so on, so a request for 40 on a new string gets 63. This
        // spares repeated appends a new allocation each time.
        while (cap < n)
            cap = cap * 2 + 1;
        T* p = static_cast<T*>(::malloc(sizeof(T) * (size_t(cap) + 1)));
        // Callers do not check for failure: the exception leaves here before m_p is touched, so
        // the old text remains.
        if (!p)
            ::RaiseException(STATUS_NO_MEMORY, EXCEPTION_NONCONTINUABLE, 0, nullptr);
        // m_len + 1 includes the terminator. The old buffer may be freed only after this copy.
        if (m_p)
            Copy(p, m_p, m_len + 1);
        else
            p[0] = 0;
        ::free(m_p);
        m_p = p;
        m_cap = cap;
    }
    // Needs an allocated buffer and n no larger than m_cap, because it writes the terminator at
    // m_p[n].
    void SetLen(int n)
    {
        m_len = n;
        m_p[n] = 0;
    }
    // Returns the object to its newly constructed state, so it can be used again or destroyed.
    void Free()
    {
        ::free(m_p);
        m_p = nullptr;
        m_len = m_cap = 0;
    }
    void AssignOther(PCYSTR psz, int n);

    T* m_p;
    int m_len;
    int m_cap;
};

// Width-specific members, defined in CString.cpp.
template <> void CMfcStringT<wchar_t>::AssignOther(const char* psz, int n);
template <> void CMfcStringT<char>::AssignOther(const wchar_t* psz, int n);
// These declarations must come before any use that would instantiate the members, because the
// generic template has no body for them.
template <> int CMfcStringT<wchar_t>::CompareOrdinal(const wchar_t* a, const wchar_t* b);
template <> int CMfcStringT<char>::CompareOrdinal(const char* a, const char* b);
template <> int CMfcStringT<wchar_t>::CompareIgnoreCase(const wchar_t* a, const wchar_t* b);
template <> int CMfcStringT<char>::CompareIgnoreCase(const char* a, const char* b);
template <> void CMfcStringT<wchar_t>::CaseBuf(wchar_t* p, int n, bool upper);
template <> void CMfcStringT<char>::CaseBuf(char* p, int n, bool upper);
template <> BSTR CMfcStringT<wchar_t>::AllocSysString() const;
template <> BSTR CMfcStringT<char>::AllocSysString() const;
template <> BOOL CMfcStringT<wchar_t>::LoadString(HINSTANCE hInst, UINT nID);
template <> BOOL CMfcStringT<char>::LoadString(HINSTANCE hInst, UINT nID);

typedef CMfcStringT<wchar_t> CStringW;
typedef CMfcStringT<char> CStringA;
// CString is always the wide string, whatever the project's character set setting.
typedef CStringW CString;

// Stops each including source file from instantiating the class itself; the program must contain
// one explicit instantiation per width.
extern template class CMfcStringT<wchar_t>;
extern template class CMfcStringT<char>;
