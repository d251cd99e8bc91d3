// The abstract entry of a resource cache: its key text, a reference count that starts at 0 and a
// cacheable flag that starts true. The count never frees the entry: the cache destroys it once it is
// released and evicted (or at once when it is not cacheable). Derived entries own the resource and
// free it in their destructor.
#pragma once

#include <windows.h>

#include "jv/JvString.h"

class CFqCacheEntry {
public:
    explicit CFqCacheEntry(const CJvStringW &key);
    virtual ~CFqCacheEntry();

    // Each returns the new count.
    virtual long AddRef();
    virtual long Release();
    virtual long GetRefCount() const;
    virtual const CJvStringW &GetKey() const;
    // A non-cacheable entry skips the released list: it is destroyed as soon as its count falls to 0.
    virtual void SetCacheable(bool cacheable);
    virtual bool IsCacheable() const;

private:
    CFqCacheEntry(const CFqCacheEntry &) = delete;
    CFqCacheEntry &operator=(const CFqCacheEntry &) = delete;

    CJvStringW m_key;
    long m_ref;
    bool m_cacheable;
};
