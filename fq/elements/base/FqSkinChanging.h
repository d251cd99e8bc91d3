// The skin-change-in-progress flag: set by the skin manager while it applies a skin; an element
// re-applies an unchanged config name only while it is set.
#pragma once

#include <windows.h>

namespace Util {
namespace Fq {

// Stores the value; returns the one it replaces (0 on the first call).
BOOL SetSkinChanging(BOOL value);
BOOL IsSkinChanging();

} // namespace Fq
} // namespace Util
