// Framework-internal skin state: the skin-change-in-progress flag and the path-alias map of the skin
// roots. No lock: used on the thread that owns the framework's windows only.
#pragma once

#include <windows.h>

#include "jv/JvString.h"

namespace Util {
namespace Fq {

// Set by the skin manager while it applies a skin; an element re-applies an unchanged config name
// only while it is set. Stores the value; returns the one it replaces (0 on the first call).
BOOL SetSkinChanging(BOOL value);
BOOL IsSkinChanging();

// The skin colour, one per process as the skin manager is: set from each usable "colorinfo" colour
// of a skin; Util::Fq::GetSkinColor reads it.
void SetSkinColor(COLORREF color);

} // namespace Fq
} // namespace Util

// The folder a root is an alias of (roots compared without regard to case). Adding again replaces.
void AddPathAlias(LPCWSTR root, LPCWSTR folder);
void RemovePathAlias(LPCWSTR root);
// The folder of the root, empty when it has none.
CJvStringW FindPathAlias(LPCWSTR root);
