/*
 * Owns the decoded frames of a cache entry: adopting another array frees the old one, and
 * destruction frees the last.
 */
#include "CFqGifImageEntry.h"

#include <new>

#include "mirrane/image/CxImageHelper.h"

CFqGifImageEntry::CFqGifImageEntry(const CJvStringW &key) : CFqCacheEntry(key), m_frames(nullptr), m_count(0) {}

CFqGifImageEntry::~CFqGifImageEntry() { FreeFrames(); }

CFqCacheEntry *CFqGifImageEntry::Create(const CJvStringW &key) { return new (std::nothrow) CFqGifImageEntry(key); }

void CFqGifImageEntry::AdoptFrames(CxImage *frames, int count)
{
    // Adopting the array already held must not free it; the count stays too.
    if (frames == m_frames)
        return;
    FreeFrames();
    m_frames = frames;
    m_count = frames ? count : 0;
}

void CFqGifImageEntry::FreeFrames()
{
    if (m_frames)
        CxImageHelper::FreeGif(m_frames);
    m_frames = nullptr;
    m_count = 0;
}
