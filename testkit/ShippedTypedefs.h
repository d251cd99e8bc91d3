// A new type-definition service (FqTypedefs.dll) that has read the typedef documents copied beside the
// running program (typedefs\Fq.typedefs.xml); null when either fails.
#pragma once

#include <windows.h>

#include <string>

#include "atl/ComPtr.h"
#include "jv/JvString.h"
#include "typedefs/FqTypedefs.h"

inline atl::CComPtr<IFqTypedefMgr> LoadShippedTypedefs()
{
    wchar_t program[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    std::wstring path = program;
    path = path.substr(0, path.find_last_of(L"\\/") + 1) + L"typedefs\\Fq.typedefs.xml";
    atl::CComPtr<IUnknown> object;
    atl::CComPtr<IFqTypedefMgr> typedefs;
    atl::CComPtr<IFqTypedefLoader> loader;
    if (FAILED(FqCreateTypedefMgr(&object)) ||
        FAILED(typedefs.QueryFrom(object)) ||
        FAILED(loader.QueryFrom(object)) ||
        FAILED(loader->LoadTypedefs(CJvBSTR(path.c_str()))))
        return nullptr;
    return typedefs;
}
