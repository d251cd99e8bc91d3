#include "FqResourceCaches.h"

#include "CFqTextureEntry.h"

namespace {

// One process-wide cache per kind, made on first use.
template <int Kind>
CFqResourceCache &CacheOfKind()
{
    static CFqResourceCache cache;
    return cache;
}

} // namespace

CFqResourceCache &FqBrushCache() { return CacheOfKind<0>(); }
CFqResourceCache &FqPenCache() { return CacheOfKind<1>(); }
CFqResourceCache &FqFontCache() { return CacheOfKind<2>(); }
CFqResourceCache &FqGifImageCache() { return CacheOfKind<3>(); }
CFqResourceCache &FqTextureCache() { return CacheOfKind<4>(); }
CFqResourceCache &FqImageCache() { return CacheOfKind<5>(); }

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
