/*
 * Keeps shared entries by key and decides when they die. Acquire finds or makes an entry without
 * counting a reference; once its holder's count is back at 0, Release parks it on the released
 * list or destroys it. The key map holds parked entries as well, so a later Acquire of the same
 * key revives one instead of making it anew.
 */
#include "CFqResourceCache.h"

#include "CFqCacheEntry.h"

CFqResourceCache::CFqResourceCache() : m_capacity(kDefaultCapacity) {}

CFqResourceCache::~CFqResourceCache()
{
    // The list refers to entries that the loop deletes, so it is emptied first.
    m_released.Clear();
    for (auto &item : m_entries) {
        CFqCacheEntry *entry = item.second;
        if (entry->GetRefCount() <= 0)
            delete entry;
        else
            entry->AddRef(); // its holder outlives the cache: its last release must stay above 0
    }
    m_entries.clear();
}

CFqCacheEntry *CFqResourceCache::Acquire(const CJvStringW &key, EntryFactory factory, BOOL *created)
{
    if (created)
        *created = FALSE;
    auto found = m_entries.find(key);
    if (found != m_entries.end()) {
        if (found->second->GetRefCount() <= 0)
            m_released.Remove(key);
        return found->second;
    }
    if (!factory)
        return nullptr;
    CFqCacheEntry *entry = factory(key);
    if (!entry)
        return nullptr;
    m_entries[key] = entry;
    if (created)
        *created = TRUE;
    return entry;
}

void CFqResourceCache::Release(const CJvStringW &key)
{
    auto found = m_entries.find(key);
    if (found == m_entries.end())
        return;
    CFqCacheEntry *entry = found->second;
    // A stray call for an entry that another holder still uses must not free it under that holder.
    if (entry->GetRefCount() > 0)
        return;
    if (m_capacity > 0 && entry->IsCacheable()) {
        m_released.Push(entry);
        EvictBeyondCapacity();
        return;
    }
    // The entry may still be parked from an earlier release; the list must not keep a pointer to
    // it.
    m_released.Remove(key);
    m_entries.erase(found);
    delete entry;
}

void CFqResourceCache::SetCapacity(UINT capacity)
{
    m_capacity = capacity;
    EvictBeyondCapacity();
}

CFqCacheEntry *CFqResourceCache::Find(const CJvStringW &key) const
{
    auto found = m_entries.find(key);
    return found == m_entries.end() ? nullptr : found->second;
}

void CFqResourceCache::EvictBeyondCapacity()
{
    while (m_released.GetCount() > m_capacity) {
        CFqCacheEntry *oldest = m_released.PopHead();
        if (!oldest)
            break;
        // The key is read from the entry, so the map is updated before the delete.
        m_entries.erase(oldest->GetKey());
        delete oldest;
    }
}
