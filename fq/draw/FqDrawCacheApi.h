// Reaching the draw-cache manager service.
#pragma once

#include <windows.h>

#include "FqDrawCache.h"

namespace Util {
namespace Fq {

// The process-wide draw-cache manager; TRUE with one reference in *out when it was obtained.
BOOL GetDrawCacheMgr(IFqDrawCacheMgr **out);

} // namespace Fq
} // namespace Util
