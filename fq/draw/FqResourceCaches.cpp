#include "FqResourceCaches.h"

#include "CFqTextureEntry.h"

CFqResourceCache &FqBrushCache()
{
    static CFqResourceCache cache;
    return cache;
}

CFqResourceCache &FqPenCache()
{
    static CFqResourceCache cache;
    return cache;
}

CFqResourceCache &FqFontCache()
{
    static CFqResourceCache cache;
    return cache;
}

CFqResourceCache &FqGifImageCache()
{
    static CFqResourceCache cache;
    return cache;
}

CFqResourceCache &FqTextureCache()
{
    static CFqResourceCache cache;
    return cache;
}

CFqResourceCache &FqImageCache()
{
    static CFqResourceCache cache;
    return cache;
}

namespace {

// Built at load, before any draw object exists: a cache first made by a late user would be destroyed
// before statics made earlier that still hold entries.
struct FqCachesAtLoad {
    FqCachesAtLoad()
    {
        FqBrushCache();
        FqPenCache();
        FqFontCache();
        FqGifImageCache();
        FqTextureCache();
        FqImageCache();
    }
} s_cachesAtLoad;

} // namespace

CFqTextureEntry *AcquireCachedTexture(const CJvStringW &key, BOOL *created)
{
    return static_cast<CFqTextureEntry *>(FqTextureCache().Acquire(key, &CFqTextureEntry::Create, created));
}

void ReleaseCachedTexture(const CJvStringW &key) { FqTextureCache().Release(key); }

extern "C" void SetImageCacheCount(unsigned int count) { FqImageCache().SetCapacity(count); }
