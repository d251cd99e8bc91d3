#include "typedefs/FqTypedefs.h"

#include "CTypedefService.h"

extern "C" HRESULT FqCreateTypedefMgr(IUnknown **out)
{
    if (!out)
        return E_POINTER;
    *out = static_cast<IFqTypedefMgr *>(new CTypedefService());
    return S_OK;
}
