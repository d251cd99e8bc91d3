// What config agents and their manager ask of the services outside this layer's own, in one place.
// Of the type-definition service: the type object of a type name, whether it is a structured type (its
// fields have types), the conversion of a value text into a destination node, and the type name of a
// "configType" text. Of the metadata manager: a configuration file's tree.
#pragma once

#include <windows.h>

#include "atl/ComPtr.h"
#include "FqMarkupServices.h"

// The nested node a structured value is converted into before it becomes an element.
extern const wchar_t kStructValueSlot[];

HRESULT FqGetType(IFqTypedefMgr *typedefs, BSTR typeName, IUnknown **typeObject);
// The structured view of a type object; null when it has none.
atl::CComPtr<IFqTypeDef> FqAsStructType(IUnknown *typeObject);
HRESULT FqConvertValue(IFqTypedefMgr *typedefs, BSTR name, BSTR text, BSTR typeName, IJvData *dest);
HRESULT FqResolveType(IFqTypedefMgr *typedefs, BSTR text, BSTR *typeName);

// The tree of a configuration metadata file, through the metadata manager of the core; E_FAIL when that
// service cannot be had or the file does not load.
HRESULT FqLoadConfigMetadata(BSTR file, BSTR coreName, IJvData **tree);
