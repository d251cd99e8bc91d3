// The registry-open hooks installed at load: opening the browser's navigation sound setting under
// HKEY_CURRENT_USER fails, so starting a navigation plays no sound; every other open is untouched.
#pragma once

#include <windows.h>

// The sub-key refused (any letter case) and the answer given for it.
extern const wchar_t kFqNavigatingSoundKey[];
const LONG kFqRefusedOpenResult = ERROR_NO_SYSTEM_RESOURCES;

// What the replacements answer when they refuse; nonzero when the open may go ahead.
bool FqRegistryOpenAllowed(HKEY root, LPCWSTR subKey);
bool FqRegistryOpenAllowedA(HKEY root, LPCSTR subKey);

// 1 when each hook was installed at load (0 on Windows 9x, or where the entry code could not be moved).
int FqRegistryOpenHooksInstalled(int wide);
