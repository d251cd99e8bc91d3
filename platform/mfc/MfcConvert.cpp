/*
 * Converts between UTF-16 and code-page strings in two passes, first measuring and then filling;
 * CW2A and CA2W hold such a result and remember whether the source was null, since null and empty
 * input both convert to an empty string.
 */
#include "mfc/MfcConvert.h"

#include <string.h>
#include <wchar.h>

CStringA AFXAPI MfcWideToNarrow(LPCWSTR psz, int n, UINT codePage)
{
    CStringA out;
    if (!psz)
        return out;
    if (n < 0)
        n = int(wcslen(psz));
    if (n == 0)
        return out;
    // wcslen leaves the terminator out of n, so b leaves it out too and serves as the string
    // length below.
    int b = WideCharToMultiByte(codePage, 0, psz, n, nullptr, 0, nullptr, nullptr);
    if (b <= 0)
        return out;
    WideCharToMultiByte(codePage, 0, psz, n, out.GetBufferSetLength(b), b, nullptr, nullptr);
    return out;
}

CStringW AFXAPI MfcNarrowToWide(LPCSTR psz, int n, UINT codePage)
{
    CStringW out;
    if (!psz)
        return out;
    if (n < 0)
        n = int(strlen(psz));
    if (n == 0)
        return out;
    int w = MultiByteToWideChar(codePage, 0, psz, n, nullptr, 0);
    if (w <= 0)
        return out;
    MultiByteToWideChar(codePage, 0, psz, n, out.GetBufferSetLength(w), w);
    return out;
}

CW2A::CW2A(LPCWSTR psz, UINT codePage) : m_s(MfcWideToNarrow(psz, -1, codePage)), m_null(psz == nullptr) {}

CA2W::CA2W(LPCSTR psz, UINT codePage) : m_s(MfcNarrowToWide(psz, -1, codePage)), m_null(psz == nullptr) {}
