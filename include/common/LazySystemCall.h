// A function of a system DLL looked up when it is first called, so that a module that calls it now
// and then does not load the DLL (and whatever that DLL loads) when the module itself loads. The
// module defines, under the name its callers link against, a stub that finds the function on first
// use and forwards to it:
//
//   HIMAGELIST WINAPI LazyImageList_Create(int cx, int cy, UINT flags, int initial, int grow)
//   {
//       static const auto call = LazySystemCall<decltype(&ImageList_Create)>(L"comctl32.dll", "ImageList_Create");
//       return call ? call(cx, cy, flags, initial, grow) : nullptr;
//   }
//   FQ_LAZY_IMPORT_SLOT(LazyImageList_Create, "__imp__ImageList_Create@20");
//
// A caller declared with dllimport calls through the slot "__imp__Name@bytes"; one declared without it
// calls "_Name@bytes" itself, which the stub then takes as its own assembler name (in a file that does
// not see the system's declaration). The stub answers the function's failure value when the DLL or
// the function is missing. Linked so, the module's import table no longer names the DLL.
#pragma once

#include <windows.h>

// The address of name in the system DLL dll, the DLL loaded from the system folder on first need;
// null (the last error set) when either is missing.
inline FARPROC LazySystemFunction(const wchar_t *dll, const char *name)
{
    HMODULE module = GetModuleHandleW(dll);
    if (!module)
        module = LoadLibraryExW(dll, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!module && GetLastError() == ERROR_INVALID_PARAMETER) // a system without the search flags
        module = LoadLibraryW(dll);
    return module ? GetProcAddress(module, name) : nullptr;
}

template <typename Fn>
Fn LazySystemCall(const wchar_t *dll, const char *name)
{
    return reinterpret_cast<Fn>(reinterpret_cast<void *>(LazySystemFunction(dll, name)));
}

// The import slot that callers declared with dllimport read the function's address from.
#define FQ_LAZY_IMPORT_SLOT(stub, symbol)                                                                           \
    extern "C" const void *const stub##_slot __asm__(symbol);                                                        \
    extern "C" const void *const stub##_slot = reinterpret_cast<const void *>(&stub)
