// user32's eight scroll-bar functions patched so that a window the scroll-bar kit has taken over
// (it carries the kit's property) is answered by the kit; every other window, and any bar kind the kit
// does not serve, goes to the real function. Process-wide while installed.
//
// Counted per user: the first Install patches, the last Remove takes the patches out; users that come
// after a removal find the trampolines spent (one installation per process) and get 0.
#pragma once

#include <windows.h>

// 1 when the hooks are in place for this user (all eight patched), 0 on Windows 9x or when they could
// not be put in place (nothing is left patched then).
int InstallScrollBarApiHooks();
// 0 on Windows 9x, else 1; the patches go with the last user.
int RemoveScrollBarApiHooks();
// The number of users holding the hooks.
int ScrollBarApiHookUsers();
