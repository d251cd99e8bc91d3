// The system functions Fq.dll calls only for some controls and actions (the common controls of the
// tree, the list and the hot key; a dropped file's name; starting Velkin; the packaged-file protocol's
// session) are looked up on first call: loading comctl32, shell32 and urlmon with the module, and what
// they load in turn, cost a host more than a megabyte of memory before any window needs them. This file
// sees none of their headers: its stubs carry the names the callers link against.
#include <windows.h>

#include "common/LazySystemCall.h"

struct _IMAGELIST;
struct tagINITCOMMONCONTROLSEX;
struct _SHELLEXECUTEINFOW;
struct IInternetSession;

namespace {

const wchar_t kCommonControls[] = L"comctl32.dll";
const wchar_t kShell[] = L"shell32.dll";
const wchar_t kUrlMonikers[] = L"urlmon.dll";

} // namespace

extern "C" {

BOOL WINAPI LazyInitCommonControlsEx(const tagINITCOMMONCONTROLSEX *controls)
{
    static const auto call =
        LazySystemCall<BOOL(WINAPI *)(const tagINITCOMMONCONTROLSEX *)>(kCommonControls, "InitCommonControlsEx");
    return call ? call(controls) : FALSE;
}

_IMAGELIST *WINAPI LazyImageList_Create(int cx, int cy, UINT flags, int initial, int grow)
{
    static const auto call =
        LazySystemCall<_IMAGELIST *(WINAPI *)(int, int, UINT, int, int)>(kCommonControls, "ImageList_Create");
    return call ? call(cx, cy, flags, initial, grow) : nullptr;
}

BOOL WINAPI LazyImageList_Destroy(_IMAGELIST *list)
{
    static const auto call = LazySystemCall<BOOL(WINAPI *)(_IMAGELIST *)>(kCommonControls, "ImageList_Destroy");
    return call ? call(list) : FALSE;
}

UINT WINAPI LazyDragQueryFileW(HANDLE drop, UINT index, LPWSTR name, UINT size)
{
    static const auto call = LazySystemCall<UINT(WINAPI *)(HANDLE, UINT, LPWSTR, UINT)>(kShell, "DragQueryFileW");
    return call ? call(drop, index, name, size) : 0;
}

BOOL WINAPI LazyShellExecuteExW(_SHELLEXECUTEINFOW *info)
{
    static const auto call = LazySystemCall<BOOL(WINAPI *)(_SHELLEXECUTEINFOW *)>(kShell, "ShellExecuteExW");
    return call ? call(info) : FALSE;
}

// Declared without dllimport by the system's header: the callers call this name itself.
HRESULT WINAPI LazyCoInternetGetSession(DWORD mode, IInternetSession **session, DWORD reserved)
    __asm__("_CoInternetGetSession@12");
HRESULT WINAPI LazyCoInternetGetSession(DWORD mode, IInternetSession **session, DWORD reserved)
{
    static const auto call =
        LazySystemCall<HRESULT(WINAPI *)(DWORD, IInternetSession **, DWORD)>(kUrlMonikers, "CoInternetGetSession");
    if (!call) {
        if (session)
            *session = nullptr;
        return HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
    }
    return call(mode, session, reserved);
}

} // extern "C"

FQ_LAZY_IMPORT_SLOT(LazyInitCommonControlsEx, "__imp__InitCommonControlsEx@4");
FQ_LAZY_IMPORT_SLOT(LazyImageList_Create, "__imp__ImageList_Create@20");
FQ_LAZY_IMPORT_SLOT(LazyImageList_Destroy, "__imp__ImageList_Destroy@4");
FQ_LAZY_IMPORT_SLOT(LazyDragQueryFileW, "__imp__DragQueryFileW@16");
FQ_LAZY_IMPORT_SLOT(LazyShellExecuteExW, "__imp__ShellExecuteExW@4");
