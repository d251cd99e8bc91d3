/*
 * Hooks the narrow and the wide RegOpenKeyEx, refuses one sub-key and passes other calls on
 * through trampolines. The decision lies in the two Allowed functions; the Hooked functions only
 * act on it. A static object installs the hooks in its constructor and removes them in its
 * destructor.
 */
#include "FqRegistryOpenHooks.h"

#include <cstring>
#include <cwchar>

#include "CodeHook.h"

const wchar_t kFqNavigatingSoundKey[] = L"AppEvents\\Schemes\\Apps\\Explorer\\Navigating\\.Current";

// Only the whole path opened directly from HKEY_CURRENT_USER matches; an open relative to an
// intermediate key goes ahead.
bool FqRegistryOpenAllowed(HKEY root, LPCWSTR subKey)
{
    return root != HKEY_CURRENT_USER || !subKey || _wcsicmp(subKey, kFqNavigatingSoundKey) != 0;
}

bool FqRegistryOpenAllowedA(HKEY root, LPCSTR subKey)
{
    if (root != HKEY_CURRENT_USER || !subKey)
        return true;
    const wchar_t *expected = kFqNavigatingSoundKey;
    // Compares without converting the narrow string: the refused path is pure ASCII, so a byte of
    // 0x80 or more already proves a difference.
    for (; *subKey && *expected; ++subKey, ++expected) {
        unsigned char c = static_cast<unsigned char>(*subKey);
        if (c >= 0x80 || towlower(c) != towlower(*expected))
            return true;
    }
    // Both strings must end together to be refused. For "AppEvents" the sub-key ends while the
    // expected text still has a backslash, so the open is allowed.
    return *subKey != 0 || *expected != 0;
}

extern "C" __attribute__((used)) void *FqRegOpenKeyExATarget() { return reinterpret_cast<void *>(&RegOpenKeyExA); }
extern "C" __attribute__((used)) void *FqRegOpenKeyExWTarget() { return reinterpret_cast<void *>(&RegOpenKeyExW); }

FQ_CODEHOOK_TRAMPOLINE(FqRegOpenKeyExATrampoline, FqRegOpenKeyExATarget);
FQ_CODEHOOK_TRAMPOLINE(FqRegOpenKeyExWTrampoline, FqRegOpenKeyExWTarget);

namespace {

LONG WINAPI HookedRegOpenKeyExA(HKEY root, LPCSTR subKey, DWORD options, REGSAM access, PHKEY result)
{
    if (!FqRegistryOpenAllowedA(root, subKey))
        return kFqRefusedOpenResult;
    // The call has to go through the trampoline; calling RegOpenKeyExA by name would enter this
    // hook again.
    return reinterpret_cast<decltype(&RegOpenKeyExA)>(&FqRegOpenKeyExATrampoline)(root, subKey, options, access,
                                                                                  result);
}

LONG WINAPI HookedRegOpenKeyExW(HKEY root, LPCWSTR subKey, DWORD options, REGSAM access, PHKEY result)
{
    if (!FqRegistryOpenAllowed(root, subKey))
        return kFqRefusedOpenResult;
    return reinterpret_cast<decltype(&RegOpenKeyExW)>(&FqRegOpenKeyExWTrampoline)(root, subKey, options, access,
                                                                                  result);
}

// Installed by its constructor at load, removed by its destructor at exit.
struct RegistryOpenHooks {
    // Zero means not installed; the destructor removes a hook only when its value is nonzero.
    int narrow = 0;
    int wide = 0;

    RegistryOpenHooks()
    {
        if (!CodeHook::IsNtFamily())
            return;
        narrow = CodeHook::Install(reinterpret_cast<void *>(&FqRegOpenKeyExATrampoline),
                                   reinterpret_cast<void *>(&HookedRegOpenKeyExA));
        wide = CodeHook::Install(reinterpret_cast<void *>(&FqRegOpenKeyExWTrampoline),
                                 reinterpret_cast<void *>(&HookedRegOpenKeyExW));
    }
    ~RegistryOpenHooks()
    {
        if (!CodeHook::IsNtFamily())
            return;
        if (narrow)
            CodeHook::Remove(reinterpret_cast<void *>(&FqRegOpenKeyExATrampoline),
                             reinterpret_cast<void *>(&HookedRegOpenKeyExA));
        if (wide)
            CodeHook::Remove(reinterpret_cast<void *>(&FqRegOpenKeyExWTrampoline),
                             reinterpret_cast<void *>(&HookedRegOpenKeyExW));
    }
};

RegistryOpenHooks s_registryOpenHooks;

} // namespace

int FqRegistryOpenHooksInstalled(int wide) { return wide ? s_registryOpenHooks.wide : s_registryOpenHooks.narrow; }
