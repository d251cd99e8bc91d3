/*
 * Connects the font cache to its entry type; the downcast in the acquire function holds only while
 * Create makes that cache's entries.
 */
#include "CFqFontEntry.h"

#include <new>

#include "FqResourceCaches.h"

CFqFontEntry::CFqFontEntry(const CJvStringW &key) : CFqCacheEntry(key) {}

CFqFontEntry::~CFqFontEntry() {}

// Null when memory runs out.
CFqCacheEntry *CFqFontEntry::Create(const CJvStringW &key) { return new (std::nothrow) CFqFontEntry(key); }

CFqFontEntry *AcquireCachedFont(const CJvStringW &key, BOOL *created)
{
    return static_cast<CFqFontEntry *>(FqFontCache().Acquire(key, &CFqFontEntry::Create, created));
}

void ReleaseCachedFont(const CJvStringW &key) { FqFontCache().Release(key); }
