/*
 * Copies text into a new BSTR, which the caller must free with SysFreeString.
 */
#include "FqPropertyKit.h"

HRESULT CopyText(LPCWSTR text, BSTR *out, HRESULT ifNull)
{
    if (!out)
        return ifNull;
    *out = SysAllocString(text ? text : L"");
    return *out ? S_OK : E_OUTOFMEMORY;
}
