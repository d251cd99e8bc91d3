// A GIF-image-cache entry: the decoded frames of one description (any image format the platform
// decodes gives one frame). The frames are freed with the entry.
#pragma once

#include "mirrane/image/CxImage.h"

#include "CFqCacheEntry.h"

class CFqGifImageEntry : public CFqCacheEntry {
public:
    explicit CFqGifImageEntry(const CJvStringW &key);
    ~CFqGifImageEntry() override;

    static CFqCacheEntry *Create(const CJvStringW &key);

    // Takes over an array made by the image library (CxImageHelper::LoadGif or new CxImage[n]); frames
    // held before are freed.
    void AdoptFrames(CxImage *frames, int count);
    void FreeFrames();

    CxImage *GetFrames() const { return m_frames; }
    int GetFrameCount() const { return m_count; }
    CxImage *GetFrame(int index) const { return index >= 0 && index < m_count ? &m_frames[index] : nullptr; }

private:
    CxImage *m_frames; // owned array
    int m_count;
};
