// The process-wide resource caches, each built on first use (before any draw object needs it) and
// emptied at process exit. All start with a released-list capacity of 101.
//
//   cache           key                                  entry
//   FqBrushCache    "Brush:%x:%x:%x"                     CFqGdiCacheEntry (HBRUSH)   CFqCachedBrush
//   FqPenCache      "Pen:%x:%x:%x:%s"                    CFqGdiCacheEntry (HPEN)     CFqCachedPen
//   FqFontCache     "Font%f%f%x%x%x%x%x%s%x"             the font entry
//   FqGifImageCache "Igg:%s,%d" + colorize suffix        the GIF image entry
//   FqTextureCache  "Ig:%s:%d:%d:%d:%d:%x:%s"            CFqTextureEntry
//   FqImageCache    nothing adds entries; only its capacity is set (SetImageCacheCount)
//
// A cache of another entry kind is used the same way: the entry derives CFqCacheEntry and has a static
// factory (CFqCacheEntry *Create(const CJvStringW &key)); its description holds a CFqCacheEntryPtr and
// realises with
//     BOOL created;
//     CFqCacheEntry *entry = m_entry.Realize(FqFontCache(), BuildKey(), &CFqFontEntry::Create, &created);
//     if (!entry) return FALSE;            // no entry could be had
//     if (!created) return TRUE;           // shared, or its creation already failed once for this key
//     ... create the resource into the entry and return that result ...
// and lets it go with m_entry.Release() (also done by CFqCacheEntryPtr's destructor).
#pragma once

#include <windows.h>

#include "fq/FqApi.h"

#include "CFqResourceCache.h"

class CFqTextureEntry;

CFqResourceCache &FqBrushCache();
CFqResourceCache &FqPenCache();
CFqResourceCache &FqFontCache();
CFqResourceCache &FqGifImageCache();
CFqResourceCache &FqTextureCache();
CFqResourceCache &FqImageCache();

// The texture cache's pair: the entry of the key (made when new, *created TRUE; no reference added) and
// the release of a key whose last holder let it go.
CFqTextureEntry *AcquireCachedTexture(const CJvStringW &key, BOOL *created);
void ReleaseCachedTexture(const CJvStringW &key);

// Capacity of the image cache's released list.
extern "C" FQ_API void SetImageCacheCount(unsigned int count);
