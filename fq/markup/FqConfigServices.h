// What config agents and their manager ask of services outside their own files: the structured view of
// a type object of the type-definition service, the name under which a structured value is converted,
// and a configuration file's tree from the metadata manager.
#pragma once

#include <windows.h>

#include "atl/ComPtr.h"
#include "FqMarkupServices.h"

// The nested node a structured value is converted into before it becomes an element.
extern const wchar_t kStructValueSlot[];

// The structured view of a type object; null when it has none.
atl::CComPtr<IFqStructType> FqAsStructType(IUnknown *typeObject);

// The tree of a configuration metadata file, through the metadata manager of the core; E_FAIL when that
// service cannot be had or the file does not load.
HRESULT FqLoadConfigMetadata(BSTR file, BSTR coreName, IJvData **tree);
