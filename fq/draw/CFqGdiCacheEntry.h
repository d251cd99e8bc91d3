// A cache entry holding one GDI object (brush, pen); 0 until created, deleted with the entry.
#pragma once

#include "CFqCacheEntry.h"

class CFqGdiCacheEntry : public CFqCacheEntry {
public:
    explicit CFqGdiCacheEntry(const CJvStringW &key);
    ~CFqGdiCacheEntry() override;

    static CFqCacheEntry *Create(const CJvStringW &key);

    HGDIOBJ GetHandle() const { return m_handle; }
    // Takes ownership; a handle held before is deleted.
    void SetHandle(HGDIOBJ handle);

private:
    HGDIOBJ m_handle;
};
