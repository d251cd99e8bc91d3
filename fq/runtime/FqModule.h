// The module object and what the module entry does at process attach and detach.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include "atl/ComModule.h"
#include "atl/ComPtr.h"

extern atl::CComModule _Module;

// The type information of one coclass of the module's embedded type library (IProvideClassInfo).
inline HRESULT FqGetModuleClassInfo(REFCLSID clsid, ITypeInfo **info)
{
    if (!info)
        return E_POINTER;
    *info = nullptr;
    atl::CComPtr<ITypeLib> library;
    HRESULT hr = _Module.LoadTypeLib(&library);
    if (FAILED(hr) || !library)
        return FAILED(hr) ? hr : E_FAIL;
    return library->GetTypeInfoOfGuid(clsid, info);
}

// Process attach: hands the registry's create function and the service look-up to the platform core
// centre. When the module object could not be initialised the load is refused, and the two factories
// are withdrawn again first, so the platform never calls into a module that is not loaded.
BOOL FqProcessAttach(bool moduleInitFailed);

// Process detach: the stop step (which does nothing before the platform has stopped), then both
// factories are withdrawn.
void FqProcessDetach();
