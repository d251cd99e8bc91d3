// Idle notification, call stacks, loading modules by full path, opening web addresses.
#include "mirrane/JvSysUtil.h"

#include <shellapi.h>

#include <vector>

#include "../jvcore/CJvLock.h"

namespace {

// A handler belongs to the thread that added it: thread, function and context together identify an
// entry, and NotifyIdle runs it on that thread.
struct IdleHandler {
    DWORD thread;
    PFN_JvIdleHandler handler;
    void* ctx;
};

// A function-local static is built on first use, so the lock is ready even when another file's
// static constructor adds a handler.
CJvLock& IdleLock()
{
    static CJvLock lock;
    return lock;
}

std::vector<IdleHandler>& IdleHandlers()
{
    static std::vector<IdleHandler> handlers;
    return handlers;
}

bool IsFullPath(LPCWSTR path)
{
    if (!path) return false;
    if (path[0] == L'\\' && path[1] == L'\\') return path[2] != L'?' && path[2] != L'.' && path[2] != 0;
    wchar_t d = path[0];
    bool letter = (d >= L'A' && d <= L'Z') || (d >= L'a' && d <= L'z');
    return letter && path[1] == L':' && (path[2] == L'\\' || path[2] == L'/');
}

// The length is tested first because the comparison reads n characters of text whatever its real
// length.
bool StartsWithNoCase(LPCWSTR text, LPCWSTR prefix)
{
    size_t n = wcslen(prefix);
    return wcslen(text) >= n && CompareStringOrdinal(text, (int)n, prefix, (int)n, TRUE) == CSTR_EQUAL;
}

} // namespace

namespace Util {

namespace Window {

// Copies the calling thread's handlers under the lock and runs them after releasing it, so a
// handler may add or remove handlers. Such changes count from the next call: one removed by an
// earlier handler of this round still runs.
int NotifyIdle()
{
    DWORD self = GetCurrentThreadId();
    std::vector<IdleHandler> mine;
    {
        CJvLock::Holder hold(IdleLock());
        for (const IdleHandler& h : IdleHandlers())
            if (h.thread == self) mine.push_back(h);
    }
    for (const IdleHandler& h : mine) h.handler(h.ctx);
    return 0;
}

// Returns FALSE for a null handler and for a function and context this thread has already added.
BOOL AddIdleHandler(PFN_JvIdleHandler handler, void* ctx)
{
    if (!handler) return FALSE;
    DWORD self = GetCurrentThreadId();
    CJvLock::Holder hold(IdleLock());
    for (const IdleHandler& h : IdleHandlers())
        if (h.thread == self && h.handler == handler && h.ctx == ctx) return FALSE;
    IdleHandlers().push_back(IdleHandler{self, handler, ctx});
    return TRUE;
}

// Must be called on the thread that added the handler; from another thread nothing matches and the
// result is FALSE.
BOOL RemoveIdleHandler(PFN_JvIdleHandler handler, void* ctx)
{
    DWORD self = GetCurrentThreadId();
    CJvLock::Holder hold(IdleLock());
    std::vector<IdleHandler>& list = IdleHandlers();
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->thread == self && it->handler == handler && it->ctx == ctx) {
            list.erase(it);
            return TRUE;
        }
    }
    return FALSE;
}

} // namespace Window

namespace Sys {

// Built with frame pointers (see the build file) so that the walk starts at the caller.
CJvStringW GetCurrentCallStack(LPCWSTR separator, int depth, int skip)
{
    // Keeps skip and depth together within the 62 entries of the array: depth 60 with skip 5 ends
    // as depth 60 with skip 2.
    if (depth < 1) depth = 1;
    if (depth > 62) depth = 62;
    if (skip < 0) skip = 0;
    if (skip > 62 - depth) skip = 62 - depth;
    void* frames[62] = {};
    // The extra frame skipped is this function's own.
    USHORT count = RtlCaptureStackBackTrace((DWORD)(skip + 1), (DWORD)depth, frames, nullptr);
    CJvStringW text;
    for (USHORT i = 0; i < count; ++i) {
        if (i && separator) text += separator;
        HMODULE module = nullptr;
        wchar_t path[MAX_PATH];
        DWORD n = 0;
        // The module's reference count is left alone, so there is nothing to free afterwards.
        if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                               static_cast<LPCWSTR>(frames[i]), &module))
            n = GetModuleFileNameW(module, path, MAX_PATH);
        // A length of MAX_PATH means the path was cut off; such a frame is written as a bare
        // address, like one outside any module.
        if (n && n < MAX_PATH) {
            LPCWSTR name = path;
            for (LPCWSTR p = path; *p; ++p)
                if (*p == L'\\' || *p == L'/') name = p + 1;
            // The offset from the module's base stays the same wherever the module is loaded: base
            // 0x10000000 and frame 0x10001234 give +0x00001234.
            text.AppendFormat(L"%s+0x%08X", name, (unsigned)((BYTE*)frames[i] - (BYTE*)module));
        } else {
            text.AppendFormat(L"0x%08X", (unsigned)(UINT_PTR)frames[i]);
        }
    }
    return text;
}

HMODULE SafeLoadLibrary(LPCWSTR fullPath)
{
    if (!IsFullPath(fullPath)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    DWORD oldMode = 0;
    // Keeps Windows from showing an error box when the load fails; the change covers this thread
    // alone and is undone below.
    BOOL changed = SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &oldMode);
    // With this flag the module's own dependencies are searched for in its folder instead of the
    // program's.
    HMODULE module = LoadLibraryExW(fullPath, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    // Restoring the error mode could overwrite the load's error, so it is saved first and set
    // again for the caller.
    DWORD err = GetLastError();
    if (changed) SetThreadErrorMode(oldMode, nullptr);
    SetLastError(err);
    return module;
}

} // namespace Sys

namespace UrlBase {

BOOL OpenUrlWithDefault(LPCWSTR url)
{
    if (!url || !*url) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The shell's open verb would also start programs and documents, so just these three schemes
    // pass.
    bool allowed = StartsWithNoCase(url, L"http://") || StartsWithNoCase(url, L"https://") ||
                   StartsWithNoCase(url, L"ftp://");
    for (LPCWSTR p = url; allowed && *p; ++p)
        if (*p < 0x20 || *p == 0x7F) allowed = false;
    LPCWSTR host = allowed ? wcsstr(url, L"://") + 3 : nullptr;
    if (!allowed || !*host || *host == L'/' || *host == L'\\') {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    HINSTANCE result = ShellExecuteW(nullptr, L"open", url, nullptr, nullptr, SW_SHOWNORMAL);
    return (INT_PTR)result > 32 ? TRUE : FALSE;
}

} // namespace UrlBase

} // namespace Util
