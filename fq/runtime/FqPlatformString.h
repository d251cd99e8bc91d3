// Localized texts of the platform's "platform" string bundle.
#pragma once

#include <windows.h>

// The text of "platform:" + key, owned by the bundle; null when the bundle has none.
LPCWSTR LoadPlatformString(LPCWSTR key);
