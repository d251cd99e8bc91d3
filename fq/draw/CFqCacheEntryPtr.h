// The reference a description holds to its cache entry. Realize does the shared part of realising a
// description: acquire the key, and when that gives another entry than the one held, let the held one
// go and hold the new one. Release (also run by the destructor) drops the held entry; when nobody holds
// it any more the cache keeps it on its released list or destroys it.
#pragma once

#include <windows.h>

#include "CFqResourceCache.h"

class CFqCacheEntryPtr {
public:
    CFqCacheEntryPtr();
    ~CFqCacheEntryPtr();

    // The held entry after the step (null when the cache gave none); *created tells whether the entry
    // is new, so that the caller creates its resource.
    CFqCacheEntry *Realize(CFqResourceCache &cache, const CJvStringW &key, CFqResourceCache::EntryFactory factory,
                           BOOL *created);
    void Release();

    CFqCacheEntry *Get() const { return m_entry; }
    template <class E> E *GetAs() const { return static_cast<E *>(m_entry); }

private:
    CFqCacheEntryPtr(const CFqCacheEntryPtr &) = delete;
    CFqCacheEntryPtr &operator=(const CFqCacheEntryPtr &) = delete;

    CFqResourceCache *m_cache; // borrowed: caches live for the whole process
    CFqCacheEntry *m_entry; // one count of the entry
};
