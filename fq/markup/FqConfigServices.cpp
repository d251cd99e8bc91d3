/*
 * Wraps two service lookups so that a failure reaches the caller as a null pointer or E_FAIL.
 */
#include "FqConfigServices.h"

#include "fq/FqObjectApi.h"

const wchar_t kStructValueSlot[] = L"themeValue";

atl::CComPtr<IFqStructType> FqAsStructType(IUnknown *typeObject)
{
    atl::CComPtr<IFqStructType> structType;
    if (typeObject)
        structType.QueryFrom(typeObject);
    return structType;
}

HRESULT FqLoadConfigMetadata(BSTR file, BSTR coreName, IJvData **tree)
{
    atl::CComPtr<IFqMetadataMgr> metadata;
    if (FAILED(Util::Fq::GetService(coreName, metadata)) ||
        !metadata)
        return E_FAIL;
    // Held locally until the load has succeeded, so *tree is written only together with S_OK.
    atl::CComPtr<IJvData> loaded;
    if (FAILED(metadata->GetMetadata(file, &loaded)) || !loaded)
        return E_FAIL;
    *tree = loaded.Detach();
    return S_OK;
}
