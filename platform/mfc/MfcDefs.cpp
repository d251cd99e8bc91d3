/*
 * Formats assertion failures for the debugger and tests memory before it is used.
 * AfxIsValidAddress asks the system about the pages under a range without touching them. Both
 * AfxIsValidString overloads build on it, with one call for a known length and one call per
 * character while they look for the terminator.
 */
#include "mfc/MfcDefs.h"

#include <stdio.h>
#include <string.h>
#include <wchar.h>

void AFXAPI AfxAssertFailed(const char* file, int line, const char* expr)
{
    char buf[512];
    _snprintf(buf, sizeof(buf) - 1, "ASSERT failed: %s (%s:%d)\n", expr ? expr : "", file ? file : "", line);
    // _snprintf writes no terminator when the text is cut off.
    buf[sizeof(buf) - 1] = 0;
    OutputDebugStringA(buf);
}

BOOL AFXAPI AfxIsValidAddress(const void* p, UINT_PTR n, BOOL bReadWrite)
{
    if (n == 0)
        return TRUE;
    if (!p)
        return FALSE;
    const char* cur = static_cast<const char*>(p);
    const char* end = cur + n;
    // An end that wraps round would skip the loop and pass as valid.
    if (end < cur)
        return FALSE;
    const DWORD readable = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                           PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
    const DWORD writable = PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
    // Each step jumps to the end of the region holding cur. With 4 KB regions, 0x1000 bytes from
    // 0x10800 take two queries: cur moves to 0x11000, then to 0x12000, past end at 0x11800.
    while (cur < end)
    {
        MEMORY_BASIC_INFORMATION mbi;
        if (VirtualQuery(cur, &mbi, sizeof(mbi)) != sizeof(mbi))
            return FALSE;
        if (mbi.State != MEM_COMMIT)
            return FALSE;
        if (mbi.Protect & (PAGE_GUARD | PAGE_NOACCESS))
            return FALSE;
        if (!(mbi.Protect & (bReadWrite ? writable : readable)))
            return FALSE;
        const char* regionEnd = static_cast<const char*>(mbi.BaseAddress) + mbi.RegionSize;
        if (regionEnd <= cur)
            return FALSE;
        cur = regionEnd;
    }
    return TRUE;
}

BOOL AFXAPI AfxIsValidString(LPCWSTR psz, int nLength)
{
    if (!psz)
        return FALSE;
    if (nLength >= 0)
        return AfxIsValidAddress(psz, UINT_PTR(nLength) * sizeof(wchar_t), FALSE);
    for (const wchar_t* p = psz;; ++p)
    {
        // Tested before *p is read, as the string may run into an unreadable page before its
        // terminator.
        if (!AfxIsValidAddress(p, sizeof(wchar_t), FALSE))
            return FALSE;
        if (!*p)
            return TRUE;
    }
}

BOOL AFXAPI AfxIsValidString(LPCSTR psz, int nLength)
{
    if (!psz)
        return FALSE;
    if (nLength >= 0)
        return AfxIsValidAddress(psz, UINT_PTR(nLength), FALSE);
    for (const char* p = psz;; ++p)
    {
        if (!AfxIsValidAddress(p, 1, FALSE))
            return FALSE;
        if (!*p)
            return TRUE;
    }
}
