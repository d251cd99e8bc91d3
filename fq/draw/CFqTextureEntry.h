// A texture-cache entry: a graphics-library texture (0 until loaded) and the image's size. The texture
// is deleted with the entry.
#pragma once

#include "pentrix/Pentrix.h"

#include "CFqCacheEntry.h"

class CFqTextureEntry : public CFqCacheEntry {
public:
    explicit CFqTextureEntry(const CJvStringW &key);
    ~CFqTextureEntry() override;

    static CFqCacheEntry *Create(const CJvStringW &key);

    HPTEXTURE GetTexture() const { return m_texture; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    // Takes ownership; a different texture held before is deleted (a reload into the same entry).
    void SetTexture(HPTEXTURE texture, int width, int height);

private:
    HPTEXTURE m_texture;
    int m_width;
    int m_height;
};
