// The least-recently-released list of one resource cache: entries whose count fell to 0, oldest release
// at the head, with a map from key to list position so that an entry taken back into use leaves the
// list in one look-up. The list does not own the entries.
#pragma once

#include <list>
#include <map>

#include "jv/JvString.h"

class CFqCacheEntry;

class CFqCacheLru {
public:
    CFqCacheLru();
    ~CFqCacheLru();

    // Appends at the tail; an older position of the same key is dropped first.
    void Push(CFqCacheEntry *entry);
    // False when the key is not on the list.
    bool Remove(const CJvStringW &key);
    // Takes the oldest entry off the list; null when it is empty.
    CFqCacheEntry *PopHead();
    bool Contains(const CJvStringW &key) const;
    size_t GetCount() const { return m_entries.size(); }
    void Clear();

private:
    CFqCacheLru(const CFqCacheLru &) = delete;
    CFqCacheLru &operator=(const CFqCacheLru &) = delete;

    typedef std::list<CFqCacheEntry *> EntryList;
    EntryList m_entries;
    std::map<CJvStringW, EntryList::iterator> m_positions;
};
