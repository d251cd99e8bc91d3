/*
 * A single file-local BOOL holds the flag, and the setter's result lets a caller restore it.
 */
#include "FqSkinChanging.h"

namespace {
BOOL g_skinChanging = FALSE;
}

namespace Util {
namespace Fq {

BOOL SetSkinChanging(BOOL value)
{
    BOOL previous = g_skinChanging;
    g_skinChanging = value;
    return previous;
}

BOOL IsSkinChanging() { return g_skinChanging; }

} // namespace Fq
} // namespace Util
