/*
 * Keeps a list in release order and a map of positions in step, so each change must touch both.
 * Stored positions stay valid because std::list iterators survive changes to other elements.
 */
#include "CFqCacheLru.h"

#include "CFqCacheEntry.h"

CFqCacheLru::CFqCacheLru() = default;

CFqCacheLru::~CFqCacheLru() = default;

void CFqCacheLru::Push(CFqCacheEntry *entry)
{
    if (!entry)
        return;
    const CJvStringW &key = entry->GetKey();
    // Without this, a second push would leave the older list node with no position leading to it.
    Remove(key);
    m_entries.push_back(entry);
    EntryList::iterator last = m_entries.end();
    --last;
    m_positions[key] = last;
}

bool CFqCacheLru::Remove(const CJvStringW &key)
{
    auto found = m_positions.find(key);
    if (found == m_positions.end())
        return false;
    m_entries.erase(found->second);
    m_positions.erase(found);
    return true;
}

CFqCacheEntry *CFqCacheLru::PopHead()
{
    if (m_entries.empty())
        return nullptr;
    CFqCacheEntry *entry = m_entries.front();
    m_positions.erase(entry->GetKey());
    m_entries.pop_front();
    return entry;
}

bool CFqCacheLru::Contains(const CJvStringW &key) const { return m_positions.find(key) != m_positions.end(); }

void CFqCacheLru::Clear()
{
    m_entries.clear();
    m_positions.clear();
}
