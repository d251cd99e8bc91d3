// String classes of the platform library: CJvStringW (UTF-16), CJvStringA (narrow text in code page
// 936, GBK) and CJvBSTR (an owned BSTR).
//
// Memory: the characters of CJvStringW/CJvStringA live in one block of the process heap, allocated and
// freed only by the library's own functions, so a string may be destroyed by any module. CJvBSTR uses
// the OLE allocator (SysAllocString/SysFreeString). Every member is out of line, except accessors that
// only read a member.
//
// Conventions shared by both string classes:
// - Positions and counts are in characters (wide characters or bytes). Out-of-range arguments are
//   clamped, never an error: Mid(10) of a 3-character string is empty, Left(-1) is empty.
// - Find gives the position of the first match at or after the start, or -1.
// - Comparison operators are ordinal (case-sensitive, by code unit); CompareNoCase ignores case.
// - Format/AppendFormat follow the Windows printf rules of the string's own width: in CJvStringW "%s"
//   takes a wide string (as does "%ls"), "%hs" a narrow one; in CJvStringA "%s" takes a narrow string.
// - Tokenize(delimiters, start): skips any run of delimiter characters from start, returns the text up to
//   the next delimiter and sets start just past that delimiter; when only delimiters (or nothing) remain
//   it returns an empty string and sets start to -1. So runs of delimiters count as one separator,
//   empty tokens never appear, and a loop ends at the first empty token.
// - Narrow <-> wide conversions use code page 936 unless a code page is given (CP_UTF8 = 65001 for UTF-8).
#pragma once

#include <windows.h>
#include <oleauto.h>
#include <stdarg.h>

#include "jv/JvApi.h"

class CJvStringA;

class JV_API CJvStringW {
public:
    CJvStringW();
    CJvStringW(const CJvStringW& src);
    CJvStringW(CJvStringW&& src) noexcept;
    CJvStringW(LPCWSTR psz);                          // null gives the empty string
    CJvStringW(LPCWSTR pch, int nLength);             // exactly nLength characters (embedded zeros kept)
    CJvStringW(wchar_t ch, int nRepeat = 1);
    CJvStringW(LPCSTR psz);                           // narrow text in code page 936
    CJvStringW(LPCSTR psz, UINT codePage);            // narrow text in the given code page (CP_UTF8 ...)
    CJvStringW(LPCSTR pch, int nLength, UINT codePage);
    CJvStringW(const CJvStringA& src);                // code page 936
    ~CJvStringW();

    CJvStringW& operator=(const CJvStringW& src);
    CJvStringW& operator=(CJvStringW&& src) noexcept;
    CJvStringW& operator=(LPCWSTR psz);
    CJvStringW& operator=(wchar_t ch);
    CJvStringW& operator=(LPCSTR psz);                // code page 936
    CJvStringW& operator+=(const CJvStringW& src);
    CJvStringW& operator+=(LPCWSTR psz);
    CJvStringW& operator+=(wchar_t ch);

    // Access
    int GetLength() const { return m_nLength; }
    bool IsEmpty() const { return m_nLength == 0; }
    LPCWSTR GetString() const { return m_psz; }
    operator LPCWSTR() const { return m_psz; }
    wchar_t GetAt(int index) const;                   // 0 outside the string
    wchar_t operator[](int index) const;
    void SetAt(int index, wchar_t ch);                // ignored outside the string
    void Empty();

    // Raw buffer for APIs that write text: GetBuffer(n) gives room for n characters plus the terminator
    // and keeps the current text; ReleaseBuffer(-1) takes the length up to the first zero. They give
    // null when the memory cannot be had.
    LPWSTR GetBuffer(int nMinLength = 0);
    LPWSTR GetBufferSetLength(int nLength);
    void ReleaseBuffer(int nNewLength = -1);
    void Preallocate(int nLength);

    // Building
    CJvStringW& Append(LPCWSTR psz);
    CJvStringW& Append(LPCWSTR pch, int nLength);
    CJvStringW& Append(const CJvStringW& src);
    CJvStringW& AppendChar(wchar_t ch);
    void SetString(LPCWSTR pch, int nLength);
    int Insert(int index, wchar_t ch);                // gives the new length
    int Insert(int index, LPCWSTR psz);
    int Delete(int index, int nCount = 1);            // gives the new length
    int Replace(wchar_t chOld, wchar_t chNew);        // gives the number of replacements
    int Replace(LPCWSTR pszOld, LPCWSTR pszNew);      // every non-overlapping occurrence, left to right
    int Remove(wchar_t ch);                           // removes every occurrence; gives the count
    void Format(LPCWSTR pszFormat, ...);
    void FormatV(LPCWSTR pszFormat, va_list args);
    void AppendFormat(LPCWSTR pszFormat, ...);
    void AppendFormatV(LPCWSTR pszFormat, va_list args);

    // Searching
    int Find(wchar_t ch, int nStart = 0) const;
    int Find(LPCWSTR pszSub, int nStart = 0) const;
    int ReverseFind(wchar_t ch) const;
    int FindOneOf(LPCWSTR pszCharSet) const;

    // Substrings
    CJvStringW Left(int nCount) const;
    CJvStringW Right(int nCount) const;
    CJvStringW Mid(int nFirst) const;
    CJvStringW Mid(int nFirst, int nCount) const;
    CJvStringW SpanIncluding(LPCWSTR pszCharSet) const;
    CJvStringW SpanExcluding(LPCWSTR pszCharSet) const;
    CJvStringW Tokenize(LPCWSTR pszTokens, int& iStart) const;

    // Case and white space (in place; each returns *this)
    CJvStringW& MakeUpper();
    CJvStringW& MakeLower();
    CJvStringW& MakeReverse();
    CJvStringW& Trim();
    CJvStringW& Trim(wchar_t ch);
    CJvStringW& Trim(LPCWSTR pszChars);
    CJvStringW& TrimLeft();
    CJvStringW& TrimLeft(wchar_t ch);
    CJvStringW& TrimLeft(LPCWSTR pszChars);
    CJvStringW& TrimRight();
    CJvStringW& TrimRight(wchar_t ch);
    CJvStringW& TrimRight(LPCWSTR pszChars);

    // Comparison: <0, 0, >0
    int Compare(LPCWSTR psz) const;
    int CompareNoCase(LPCWSTR psz) const;

    // Conversions
    CJvStringA ToAnsi(UINT codePage = 936) const;     // CJvStringA(*this) for 936, UTF-8 with CP_UTF8
    CJvStringA ToUtf8() const;
    BSTR AllocSysString() const;                      // caller frees with SysFreeString

private:
    void Grow(int nMinCapacity, bool keep);
    void SetLen(int nLength);

    wchar_t* m_psz;     // never null; points at the library's shared empty text when nothing is allocated
    int m_nLength;
    int m_nCapacity;    // characters that fit without the terminator; 0 for the shared empty text
};

JV_API CJvStringW operator+(const CJvStringW& a, const CJvStringW& b);
JV_API CJvStringW operator+(const CJvStringW& a, LPCWSTR b);
JV_API CJvStringW operator+(LPCWSTR a, const CJvStringW& b);
JV_API CJvStringW operator+(const CJvStringW& a, wchar_t b);
JV_API CJvStringW operator+(wchar_t a, const CJvStringW& b);
JV_API bool operator==(const CJvStringW& a, const CJvStringW& b);
JV_API bool operator==(const CJvStringW& a, LPCWSTR b);
JV_API bool operator==(LPCWSTR a, const CJvStringW& b);
JV_API bool operator!=(const CJvStringW& a, const CJvStringW& b);
JV_API bool operator!=(const CJvStringW& a, LPCWSTR b);
JV_API bool operator!=(LPCWSTR a, const CJvStringW& b);
JV_API bool operator<(const CJvStringW& a, const CJvStringW& b);
JV_API bool operator>(const CJvStringW& a, const CJvStringW& b);
JV_API bool operator<=(const CJvStringW& a, const CJvStringW& b);
JV_API bool operator>=(const CJvStringW& a, const CJvStringW& b);

class JV_API CJvStringA {
public:
    CJvStringA();
    CJvStringA(const CJvStringA& src);
    CJvStringA(CJvStringA&& src) noexcept;
    CJvStringA(LPCSTR psz);
    CJvStringA(LPCSTR pch, int nLength);
    CJvStringA(char ch, int nRepeat = 1);
    CJvStringA(LPCWSTR psz);                          // to code page 936
    CJvStringA(LPCWSTR psz, UINT codePage);
    CJvStringA(LPCWSTR pch, int nLength, UINT codePage);
    CJvStringA(const CJvStringW& src);                // to code page 936
    ~CJvStringA();

    CJvStringA& operator=(const CJvStringA& src);
    CJvStringA& operator=(CJvStringA&& src) noexcept;
    CJvStringA& operator=(LPCSTR psz);
    CJvStringA& operator=(char ch);
    CJvStringA& operator=(LPCWSTR psz);               // to code page 936
    CJvStringA& operator+=(const CJvStringA& src);
    CJvStringA& operator+=(LPCSTR psz);
    CJvStringA& operator+=(char ch);

    int GetLength() const { return m_nLength; }
    bool IsEmpty() const { return m_nLength == 0; }
    LPCSTR GetString() const { return m_psz; }
    operator LPCSTR() const { return m_psz; }
    char GetAt(int index) const;
    char operator[](int index) const;
    void SetAt(int index, char ch);
    void Empty();

    LPSTR GetBuffer(int nMinLength = 0);
    LPSTR GetBufferSetLength(int nLength);
    void ReleaseBuffer(int nNewLength = -1);
    void Preallocate(int nLength);

    CJvStringA& Append(LPCSTR psz);
    CJvStringA& Append(LPCSTR pch, int nLength);
    CJvStringA& Append(const CJvStringA& src);
    CJvStringA& AppendChar(char ch);
    void SetString(LPCSTR pch, int nLength);
    int Insert(int index, char ch);
    int Insert(int index, LPCSTR psz);
    int Delete(int index, int nCount = 1);
    int Replace(char chOld, char chNew);
    int Replace(LPCSTR pszOld, LPCSTR pszNew);
    int Remove(char ch);
    void Format(LPCSTR pszFormat, ...);
    void FormatV(LPCSTR pszFormat, va_list args);
    void AppendFormat(LPCSTR pszFormat, ...);
    void AppendFormatV(LPCSTR pszFormat, va_list args);

    int Find(char ch, int nStart = 0) const;
    int Find(LPCSTR pszSub, int nStart = 0) const;
    int ReverseFind(char ch) const;
    int FindOneOf(LPCSTR pszCharSet) const;

    CJvStringA Left(int nCount) const;
    CJvStringA Right(int nCount) const;
    CJvStringA Mid(int nFirst) const;
    CJvStringA Mid(int nFirst, int nCount) const;
    CJvStringA SpanIncluding(LPCSTR pszCharSet) const;
    CJvStringA SpanExcluding(LPCSTR pszCharSet) const;
    CJvStringA Tokenize(LPCSTR pszTokens, int& iStart) const;

    // Case changes touch ASCII letters only and skip GBK double-byte characters (whose trail byte may
    // look like a letter). Searching, replacing and tokenizing work on bytes.
    CJvStringA& MakeUpper();
    CJvStringA& MakeLower();
    CJvStringA& MakeReverse();                        // byte order; meant for ASCII text
    CJvStringA& Trim();
    CJvStringA& Trim(char ch);
    CJvStringA& Trim(LPCSTR pszChars);
    CJvStringA& TrimLeft();
    CJvStringA& TrimLeft(char ch);
    CJvStringA& TrimLeft(LPCSTR pszChars);
    CJvStringA& TrimRight();
    CJvStringA& TrimRight(char ch);
    CJvStringA& TrimRight(LPCSTR pszChars);

    int Compare(LPCSTR psz) const;
    int CompareNoCase(LPCSTR psz) const;              // ASCII letters only

    CJvStringW ToWide(UINT codePage = 936) const;
    BSTR AllocSysString() const;                      // from code page 936

private:
    void Grow(int nMinCapacity, bool keep);
    void SetLen(int nLength);

    char* m_psz;
    int m_nLength;
    int m_nCapacity;
};

JV_API CJvStringA operator+(const CJvStringA& a, const CJvStringA& b);
JV_API CJvStringA operator+(const CJvStringA& a, LPCSTR b);
JV_API CJvStringA operator+(LPCSTR a, const CJvStringA& b);
JV_API CJvStringA operator+(const CJvStringA& a, char b);
JV_API bool operator==(const CJvStringA& a, const CJvStringA& b);
JV_API bool operator==(const CJvStringA& a, LPCSTR b);
JV_API bool operator==(LPCSTR a, const CJvStringA& b);
JV_API bool operator!=(const CJvStringA& a, const CJvStringA& b);
JV_API bool operator!=(const CJvStringA& a, LPCSTR b);
JV_API bool operator!=(LPCSTR a, const CJvStringA& b);
JV_API bool operator<(const CJvStringA& a, const CJvStringA& b);

// An owned BSTR. A null BSTR and an empty one are the same value (length 0) for every comparison.
// Ordering (operator<) is ordinal by UTF-16 code unit, shorter prefix first, so it is a strict weak
// order usable as a map key.
class JV_API CJvBSTR {
public:
    CJvBSTR();
    CJvBSTR(const CJvBSTR& src);
    CJvBSTR(CJvBSTR&& src) noexcept;
    CJvBSTR(LPCWSTR psz);                             // copy up to the terminator; null stays null
    CJvBSTR(LPCWSTR pch, int nLength);
    CJvBSTR(LPCSTR psz);                              // code page 936
    CJvBSTR(const CJvStringW& src);
    explicit CJvBSTR(int nLength);                    // nLength zero characters
    ~CJvBSTR();

    CJvBSTR& operator=(const CJvBSTR& src);
    CJvBSTR& operator=(CJvBSTR&& src) noexcept;
    CJvBSTR& operator=(LPCWSTR psz);
    CJvBSTR& operator=(const CJvStringW& src);
    CJvBSTR& operator+=(const CJvBSTR& src);
    CJvBSTR& operator+=(LPCWSTR psz);

    operator BSTR() const { return m_str; }
    BSTR* operator&();                                // frees the current value, for out parameters
    BSTR m_str;

    unsigned int Length() const;                      // characters; 0 for null
    unsigned int ByteLength() const;
    bool IsEmpty() const;                             // null or length 0
    void Empty();
    BSTR Copy() const;                                // a new BSTR (null for null); caller frees
    HRESULT CopyTo(BSTR* pOut) const;
    void Attach(BSTR src);                            // takes ownership; frees the current value
    BSTR Detach();                                    // gives ownership away; leaves null
    HRESULT Append(LPCWSTR psz);
    HRESULT Append(LPCWSTR pch, int nLength);
    HRESULT Append(const CJvBSTR& src);
    HRESULT AppendBSTR(BSTR src);
    HRESULT ToLower();
    HRESULT ToUpper();
    LPCWSTR GetString() const;                        // never null ("" for null)
    CJvStringW ToStringW() const;

    int Compare(LPCWSTR psz) const;                   // ordinal; null counts as ""
    int CompareNoCase(LPCWSTR psz) const;
    bool operator==(const CJvBSTR& other) const;
    bool operator==(LPCWSTR psz) const;
    bool operator!=(const CJvBSTR& other) const;
    bool operator!=(LPCWSTR psz) const;
    bool operator<(const CJvBSTR& other) const;
    bool operator>(const CJvBSTR& other) const;
};
