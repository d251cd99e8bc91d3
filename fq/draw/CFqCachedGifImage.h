// The description of a cached GIF image: which file, greyed or not, colorized or not. Descriptions with
// equal keys share one decode; greying and colorizing happen once, at decode.
//
// Key: "Igg:%s,%d" = path, gray, then the colorize suffix.
#pragma once

#include <windows.h>

#include "CFqCacheEntryPtr.h"
#include "CFqColorizedResource.h"

class CFqGifImageEntry;

class CFqCachedGifImage : public CFqColorizedResource {
public:
    CFqCachedGifImage();

    void SetPath(LPCWSTR path) { m_path = path ? path : L""; }
    const CJvStringW &GetPath() const { return m_path; }
    void SetGray(int value) { m_gray = value; }
    int GetGray() const { return m_gray; }
    // Set: the entry may wait on the cache's released list once nobody holds it.
    void SetCache(BOOL value) { m_cache = value ? 1 : 0; }
    BOOL GetCache() const { return m_cache ? TRUE : FALSE; }

    CJvStringW BuildKey() const;
    // Holds the entry of the key, decoding the file when the entry is new. FALSE only when no entry
    // could be had (a failed decode leaves an entry without frames, shared by the key).
    BOOL Realize();
    // Decodes the file again into the held entry (realising first when nothing is held): every holder
    // of the key sees the new frames. TRUE when the decode gave frames.
    BOOL Reload();
    void Reset() { m_entry.Release(); }

    CFqGifImageEntry *GetEntry() const;

private:
    BOOL Decode(CFqGifImageEntry *entry);

    int m_gray;
    BYTE m_cache;
    CJvStringW m_path;
    CFqCacheEntryPtr m_entry;
};

// The GIF image cache's pair, for the GIF animation control that shares it: the entry of the key (made
// when new, *created TRUE; no reference added) and the release of a key whose last holder let it go.
CFqGifImageEntry *AcquireCachedGifImage(const CJvStringW &key, BOOL *created);
void ReleaseCachedGifImage(const CJvStringW &key);
