#include "typedefs/FqTypedefs.h"

#include "CTypedefService.h"

// The module's operator new: converting markup makes several strings per attribute and element.
#include "common/SmallBlocksOperatorNew.h"

extern "C" HRESULT FqCreateTypedefMgr(IUnknown **out)
{
    if (!out)
        return E_POINTER;
    *out = static_cast<IFqTypedefMgr *>(new CTypedefService());
    return S_OK;
}
