#include "FqPropertyKit.h"

HRESULT CopyText(LPCWSTR text, BSTR *out)
{
    if (!out)
        return E_POINTER;
    *out = SysAllocString(text ? text : L"");
    return *out ? S_OK : E_OUTOFMEMORY;
}
