/*
 * Keeps one module-wide cache setting, 1 until it is set; reading through a null pointer changes
 * nothing.
 */
#include "fq/FqCacheApi.h"

namespace {

const int kCacheOnAtStartUp = 1;
int g_cacheMetaData = kCacheOnAtStartUp;

} // namespace

namespace Util {
namespace Fq {

void SetCacheMetaData(int cache) { g_cacheMetaData = cache; }

void GetCacheMetaData(int *cache)
{
    if (cache)
        *cache = g_cacheMetaData;
}

} // namespace Fq
} // namespace Util
