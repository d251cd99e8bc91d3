// Small system helpers of the platform library: idle notification of modal loops, call stacks, loading
// modules by full path, opening web addresses.
#pragma once

#include <windows.h>

#include "jv/JvApi.h"
#include "jv/JvString.h"

// An idle handler; ctx is the value given at registration.
typedef void (*PFN_JvIdleHandler)(void* ctx);

namespace Util {

namespace Window {

// Called by modal loops after each message. Runs the idle handlers the calling thread registered, in
// the order of registration. Returns 0.
JV_API int NotifyIdle();
// Registers a handler for the calling thread (the pair once). Nonzero when added.
JV_API BOOL AddIdleHandler(PFN_JvIdleHandler handler, void* ctx);
JV_API BOOL RemoveIdleHandler(PFN_JvIdleHandler handler, void* ctx);

} // namespace Window

namespace Sys {

// The calling thread's call stack as text: one entry per frame, "Module.dll+0x0001A2B3" (or the bare
// address when no module holds it), joined with separator, at most depth frames (1 to 62), after
// skipping skip frames above the caller. Frames of code built without frame pointers may end the walk
// early; the walk never faults.
JV_API CJvStringW GetCurrentCallStack(LPCWSTR separator, int depth, int skip);

// Loads a module by its full path only: a relative or bare name (which the system would look for along
// its search path) answers null with ERROR_INVALID_PARAMETER, as do device-namespace paths. The module's
// own folder is searched first for its dependencies, and no system error box is shown.
JV_API HMODULE SafeLoadLibrary(LPCWSTR fullPath);

} // namespace Sys

namespace UrlBase {

// Opens a web address in the user's default browser. Only http, https and ftp addresses are opened;
// anything else (local files, "file:", other schemes, which the shell would run as programs or
// documents) answers FALSE with ERROR_ACCESS_DENIED. Nonzero when the shell accepted it.
JV_API BOOL OpenUrlWithDefault(LPCWSTR url);

} // namespace UrlBase

} // namespace Util
