// The framework-wide metadata cache setting: while it is non-zero the metadata manager keeps every
// markup tree it loads, by file path. It is 1 at start-up.
#pragma once

#include <windows.h>

#include "fq/FqApi.h"

namespace Util {
namespace Fq {

FQ_API void SetCacheMetaData(int cache);
// *cache untouched for a null pointer.
FQ_API void GetCacheMetaData(int *cache);

} // namespace Fq
} // namespace Util
