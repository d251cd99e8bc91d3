// The shell's open call, used only to open a web address, is looked up on first use: loading
// shell32.dll with Mirrane.dll, and what it loads in turn, cost every host about a megabyte of memory.
// This file sees no shell header: its stub carries the name the callers link against.
#include <windows.h>

#include "common/LazySystemCall.h"

namespace {

const INT_PTR kDllNotFound = 32; // the call's own error for a missing DLL (SE_ERR_DLLNOTFOUND)

} // namespace

extern "C" HINSTANCE WINAPI LazyShellExecuteW(HWND window, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters,
                                              LPCWSTR folder, INT show)
{
    static const auto call = LazySystemCall<HINSTANCE(WINAPI *)(HWND, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, INT)>(
        L"shell32.dll", "ShellExecuteW");
    // Values up to 32 are the call's errors.
    return call ? call(window, verb, file, parameters, folder, show) : reinterpret_cast<HINSTANCE>(kDllNotFound);
}

FQ_LAZY_IMPORT_SLOT(LazyShellExecuteW, "__imp__ShellExecuteW@24");
