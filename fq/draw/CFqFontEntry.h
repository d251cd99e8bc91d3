// A font-cache entry: the fallback fonts (CFqFontLink) of one font description. Every font object with
// the same description and the same font map shares it, and so shares its HFONTs.
#pragma once

#include "CFqCacheEntry.h"
#include "CFqFontLink.h"

class CFqFontEntry : public CFqCacheEntry {
public:
    explicit CFqFontEntry(const CJvStringW &key);
    ~CFqFontEntry() override;

    static CFqCacheEntry *Create(const CJvStringW &key);

    CFqFontLink &GetFontLink() { return m_link; }

private:
    CFqFontLink m_link;
};

// The font cache's pair: the entry of the key (made when new, *created TRUE; no reference added) and
// the release of a key whose last holder let it go.
CFqFontEntry *AcquireCachedFont(const CJvStringW &key, BOOL *created);
void ReleaseCachedFont(const CJvStringW &key);
