/*
 * Holds plain state only: the count changes without locking, and reaching 0 triggers nothing here,
 * so whoever calls Release must act on the returned value.
 */
#include "CFqCacheEntry.h"

CFqCacheEntry::CFqCacheEntry(const CJvStringW &key) : m_key(key), m_ref(0), m_cacheable(true) {}

CFqCacheEntry::~CFqCacheEntry() = default;

long CFqCacheEntry::AddRef() { return ++m_ref; }

long CFqCacheEntry::Release() { return --m_ref; }

long CFqCacheEntry::GetRefCount() const { return m_ref; }

const CJvStringW &CFqCacheEntry::GetKey() const { return m_key; }

void CFqCacheEntry::SetCacheable(bool cacheable) { m_cacheable = cacheable; }

bool CFqCacheEntry::IsCacheable() const { return m_cacheable; }
