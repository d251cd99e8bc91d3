/*
 * Ties a GDI object's lifetime to its cache entry, so destroying the entry deletes the object.
 */
#include "CFqGdiCacheEntry.h"

#include <new>

CFqGdiCacheEntry::CFqGdiCacheEntry(const CJvStringW &key) : CFqCacheEntry(key), m_handle(nullptr) {}

CFqGdiCacheEntry::~CFqGdiCacheEntry()
{
    if (m_handle && DeleteObject(m_handle))
        m_handle = nullptr;
}

CFqCacheEntry *CFqGdiCacheEntry::Create(const CJvStringW &key) { return new (std::nothrow) CFqGdiCacheEntry(key); }

void CFqGdiCacheEntry::SetHandle(HGDIOBJ handle)
{
    // Setting the handle already held must not delete it.
    if (m_handle && m_handle != handle)
        DeleteObject(m_handle);
    m_handle = handle;
}
