// One process-wide, text-keyed resource cache: GDI brushes and pens, fonts, GIF images and textures
// are shared between draw objects through caches of this kind (FqResourceCaches.h names them).
//
// An entry is in use (count above 0; in the key map only), released (count 0; in the key map and on
// the least-recently-released list) or destroyed. Entries in use are neither counted nor limited; the
// released list is bounded by the capacity (101 at start), oldest release evicted first. Capacity 0,
// or an entry that is not cacheable, destroys an entry as soon as its last holder lets it go.
//
// Holders do not call Acquire and Release directly: a description (CFqCachedBrush, CFqCachedPen, the
// texture's and the font's) holds its entry through CFqCacheEntryPtr, which does the counting.
//
// No lock: used on the thread that owns the framework's windows only.
#pragma once

#include <windows.h>

#include <map>

#include "jv/JvString.h"

#include "CFqCacheLru.h"

class CFqCacheEntry;

class CFqResourceCache {
public:
    // Makes the entry of a new key (the cache's entry kind); null when it cannot.
    typedef CFqCacheEntry *(*EntryFactory)(const CJvStringW &key);

    static const UINT kDefaultCapacity = 101;

    CFqResourceCache();
    // Process exit: released entries are destroyed; an entry still held gets one more reference and is
    // left alive, so that a late release by its holder never reaches the destroyed cache.
    ~CFqResourceCache();

    // The entry of the key, made with the factory when the key is new (*created = TRUE); an entry
    // waiting on the released list is taken off it. Adds no reference. Null when a new entry cannot be
    // made.
    CFqCacheEntry *Acquire(const CJvStringW &key, EntryFactory factory, BOOL *created);
    // Called when a held entry's count has fallen to 0: the entry waits on the released list (evicting
    // the oldest beyond the capacity), or is destroyed at once. Nothing for an unknown key or an entry
    // that is still held.
    void Release(const CJvStringW &key);

    void SetCapacity(UINT capacity);
    UINT GetCapacity() const { return m_capacity; }

    // For diagnostics and tests.
    CFqCacheEntry *Find(const CJvStringW &key) const;
    size_t GetEntryCount() const { return m_entries.size(); }
    size_t GetReleasedCount() const { return m_released.GetCount(); }
    bool IsReleased(const CJvStringW &key) const { return m_released.Contains(key); }

private:
    CFqResourceCache(const CFqResourceCache &) = delete;
    CFqResourceCache &operator=(const CFqResourceCache &) = delete;

    void EvictBeyondCapacity();

    std::map<CJvStringW, CFqCacheEntry *> m_entries; // owned
    CFqCacheLru m_released;
    UINT m_capacity;
};
