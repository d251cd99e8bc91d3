#include "FqConfigServices.h"

#include "atl/ComBSTR.h"

const wchar_t kStructValueSlot[] = L"themeValue";

HRESULT FqGetType(IFqTypedefMgr *typedefs, BSTR typeName, IUnknown **typeObject)
{
    return typedefs->GetTypeDef(typeName, typeObject);
}

atl::CComPtr<IFqTypeDef> FqAsStructType(IUnknown *typeObject)
{
    atl::CComPtr<IFqTypeDef> structType;
    if (typeObject)
        typeObject->QueryInterface(IID_IFqTypeDef, reinterpret_cast<void **>(&structType));
    return structType;
}

HRESULT FqConvertValue(IFqTypedefMgr *typedefs, BSTR name, BSTR text, BSTR typeName, IJvData *dest)
{
    return typedefs->ExplainValue(name, text, typeName, dest);
}

HRESULT FqResolveType(IFqTypedefMgr *typedefs, BSTR text, BSTR *typeName)
{
    // The service's two-operation form has no resolution step: the text is the type name.
    if (!typedefs || !typeName)
        return E_FAIL;
    *typeName = SysAllocString(text ? text : L"");
    return S_OK;
}

HRESULT FqLoadConfigMetadata(BSTR, BSTR, IJvData **)
{
    // No metadata manager serves this build yet: every load fails and the stores stay as they are.
    return E_FAIL;
}
