/*
 * Owns at most one count on a cache entry and gives the key back to the entry's own cache when
 * that count was the last. Realizing the same entry again adds no second count.
 */
#include "CFqCacheEntryPtr.h"

#include "CFqCacheEntry.h"

CFqCacheEntryPtr::CFqCacheEntryPtr() : m_cache(nullptr), m_entry(nullptr) {}

CFqCacheEntryPtr::~CFqCacheEntryPtr() { Release(); }

CFqCacheEntry *CFqCacheEntryPtr::Realize(CFqResourceCache &cache, const CJvStringW &key,
                                         CFqResourceCache::EntryFactory factory, BOOL *created)
{
    BOOL isNew = FALSE;
    CFqCacheEntry *entry = cache.Acquire(key, factory, &isNew);
    if (entry != m_entry || &cache != m_cache) {
        Release();
        if (entry) {
            entry->AddRef();
            m_entry = entry;
            m_cache = &cache;
        }
    }
    if (created)
        *created = entry ? isNew : FALSE;
    return m_entry;
}

void CFqCacheEntryPtr::Release()
{
    CFqCacheEntry *entry = m_entry;
    CFqResourceCache *cache = m_cache;
    // Cleared before the cache is told, because the cache may destroy the entry during that call.
    m_entry = nullptr;
    m_cache = nullptr;
    if (!entry)
        return;
    if (entry->Release() <= 0 && cache)
        cache->Release(entry->GetKey());
}
