/*
 * Holds the string template's parts that differ between char and wchar_t or that call Windows and
 * the C runtime. Overloads and specialisations give both widths the same names, so shared template
 * code needs no branches. Formatted and converted text is added in one pattern: measure, Reserve,
 * write at m_len, SetLen.
 */
#include "mfc/CString.h"

#include <stdio.h>
#include <wchar.h>
#include <string.h>

namespace
{

int FormatLength(const wchar_t* fmt, va_list a)
{
    return _vscwprintf(fmt, a);
}
int FormatLength(const char* fmt, va_list a)
{
    return _vscprintf(fmt, a);
}
int FormatInto(wchar_t* d, size_t n, const wchar_t* fmt, va_list a)
{
    return _vsnwprintf(d, n, fmt, a);
}
int FormatInto(char* d, size_t n, const char* fmt, va_list a)
{
    return _vsnprintf(d, n, fmt, a);
}

} // namespace

template <typename T> void CMfcStringT<T>::AppendFormatV(PCXSTR fmt, va_list a)
{
    if (!fmt)
        return;
    va_list c;
    // Measuring uses up a va_list, so each pass works on its own copy of a. Appending %d with 150
    // to "x=" measures 3, reserves 5, writes from index 2 and ends with length 5.
    va_copy(c, a);
    int n = FormatLength(fmt, c);
    va_end(c);
    if (n <= 0)
        return;
    Reserve(m_len + n);
    va_copy(c, a);
    // The size is one more than n, for the terminator; Reserve must leave room for it beyond the
    // length it is given.
    FormatInto(m_p + m_len, size_t(n) + 1, fmt, c);
    va_end(c);
    SetLen(m_len + n);
}

// Despite its name, appends the converted text at m_len, so it amounts to an assignment only for
// an empty string. A negative n means that psz ends with a null.
template <> void CMfcStringT<wchar_t>::AssignOther(PCYSTR psz, int n)
{
    if (!psz)
        return;
    if (n < 0)
        n = int(strlen(psz));
    if (n == 0)
        return;
    int w = MultiByteToWideChar(CP_ACP, 0, psz, n, nullptr, 0);
    if (w <= 0)
        return;
    Reserve(m_len + w);
    MultiByteToWideChar(CP_ACP, 0, psz, n, m_p + m_len, w);
    SetLen(m_len + w);
}

template <> void CMfcStringT<char>::AssignOther(PCYSTR psz, int n)
{
    if (!psz)
        return;
    if (n < 0)
        n = int(wcslen(psz));
    if (n == 0)
        return;
    int b = WideCharToMultiByte(CP_ACP, 0, psz, n, nullptr, 0, nullptr, nullptr);
    if (b <= 0)
        return;
    Reserve(m_len + b);
    WideCharToMultiByte(CP_ACP, 0, psz, n, m_p + m_len, b, nullptr, nullptr);
    SetLen(m_len + b);
}

template <> int CMfcStringT<wchar_t>::CompareOrdinal(PCXSTR a, PCXSTR b)
{
    int r = wcscmp(a, b);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

template <> int CMfcStringT<char>::CompareOrdinal(PCXSTR a, PCXSTR b)
{
    int r = strcmp(a, b);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

template <> int CMfcStringT<wchar_t>::CompareIgnoreCase(PCXSTR a, PCXSTR b)
{
    int r = _wcsicmp(a, b);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

template <> int CMfcStringT<char>::CompareIgnoreCase(PCXSTR a, PCXSTR b)
{
    int r = _stricmp(a, b);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

template <> void CMfcStringT<wchar_t>::CaseBuf(wchar_t* p, int n, bool upper)
{
    if (upper)
        CharUpperBuffW(p, DWORD(n));
    else
        CharLowerBuffW(p, DWORD(n));
}

template <> void CMfcStringT<char>::CaseBuf(char* p, int n, bool upper)
{
    if (upper)
        CharUpperBuffA(p, DWORD(n));
    else
        CharLowerBuffA(p, DWORD(n));
}

template <> BSTR CMfcStringT<wchar_t>::AllocSysString() const
{
    // The explicit length keeps embedded nulls. The caller must free the result with
    // SysFreeString.
    return SysAllocStringLen(GetString(), UINT(m_len));
}

template <> BSTR CMfcStringT<char>::AllocSysString() const
{
    CMfcStringT<wchar_t> w(*this);
    return SysAllocStringLen(w.GetString(), UINT(w.GetLength()));
}

template <typename T> BOOL CMfcStringT<T>::LoadString(UINT nID)
{
    return LoadString(GetModuleHandleW(nullptr), nID);
}

template <> BOOL CMfcStringT<wchar_t>::LoadString(HINSTANCE hInst, UINT nID)
{
    const wchar_t* p = nullptr;
    // A buffer size of 0 makes LoadStringW store a pointer to the resource text itself in p. That
    // text need not end with a null, hence the length passed to SetString.
    int n = ::LoadStringW(hInst, nID, reinterpret_cast<LPWSTR>(&p), 0);
    if (n <= 0 || !p)
    {
        Empty();
        return FALSE;
    }
    SetString(p, n);
    return TRUE;
}

template <> BOOL CMfcStringT<char>::LoadString(HINSTANCE hInst, UINT nID)
{
    CMfcStringT<wchar_t> w;
    if (!w.LoadString(hInst, nID))
    {
        Empty();
        return FALSE;
    }
    *this = w;
    return TRUE;
}

// The template bodies live here, so other source files can link only to the widths instantiated
// here.
template class CMfcStringT<wchar_t>;
template class CMfcStringT<char>;
