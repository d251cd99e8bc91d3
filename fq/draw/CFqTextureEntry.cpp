/*
 * Owns one graphics texture with its size, and deletes it on replacement or destruction.
 */
#include "CFqTextureEntry.h"

#include <new>

CFqTextureEntry::CFqTextureEntry(const CJvStringW &key) : CFqCacheEntry(key), m_texture(0), m_width(0), m_height(0) {}

CFqTextureEntry::~CFqTextureEntry()
{
    if (m_texture)
        DeleteTexture(m_texture);
    m_texture = 0;
}

CFqCacheEntry *CFqTextureEntry::Create(const CJvStringW &key) { return new (std::nothrow) CFqTextureEntry(key); }

void CFqTextureEntry::SetTexture(HPTEXTURE texture, int width, int height)
{
    // Passing the handle already held only updates the size; deleting it would leave the entry
    // with a dead texture.
    if (m_texture && m_texture != texture)
        DeleteTexture(m_texture);
    m_texture = texture;
    m_width = width;
    m_height = height;
}
