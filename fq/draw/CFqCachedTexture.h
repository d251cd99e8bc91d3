// The description of a cached image texture: what to load (path, the skin's replacement) and how
// (colour key, grey, colorize). Descriptions with equal keys share one decoded, colorized texture.
//
// Key: "Ig:%s:%d:%d:%d:%d:%x:%s" = path, replaced, trans, gray, mask colour (0 unless trans or gray),
// cache, colorize suffix.
#pragma once

#include <windows.h>

#include "CFqCacheEntryPtr.h"
#include "CFqColorizedResource.h"

class CFqTextureEntry;

class CFqCachedTexture : public CFqColorizedResource {
public:
    CFqCachedTexture();

    void SetPath(LPCWSTR path) { m_path = path ? path : L""; }
    const CJvStringW &GetPath() const { return m_path; }
    // COLORREF.
    void SetMask(COLORREF mask) { m_mask = mask; }
    COLORREF GetMask() const { return m_mask; }
    void SetTrans(BOOL value) { m_trans = value ? 1 : 0; }
    BOOL GetTrans() const { return m_trans ? TRUE : FALSE; }
    void SetGray(BOOL value) { m_gray = value ? 1 : 0; }
    BOOL GetGray() const { return m_gray ? TRUE : FALSE; }
    // Set: the entry may wait on the cache's released list once nobody holds it.
    void SetCache(BOOL value) { m_cache = value ? 1 : 0; }
    BOOL GetCache() const { return m_cache ? TRUE : FALSE; }
    void SetReplaced(BOOL value) { m_replaced = value ? 1 : 0; }
    BOOL GetReplaced() const { return m_replaced ? TRUE : FALSE; }

    CJvStringW BuildKey() const;
    // Holds the entry of the key, loading the image when the entry is new. FALSE only when no entry
    // could be had (a failed load leaves an entry without texture, shared by the key).
    BOOL Realize();
    // Loads the image again into the held entry (realising first when nothing is held). TRUE when a
    // texture was made; a failed reload keeps the texture the entry had.
    BOOL Reload();
    void Reset() { m_entry.Release(); }

    CFqTextureEntry *GetEntry() const;

private:
    BOOL Load(CFqTextureEntry *entry);

    COLORREF m_mask;
    BYTE m_trans;
    BYTE m_gray;
    BYTE m_cache;
    BYTE m_replaced;
    CJvStringW m_path;
    CFqCacheEntryPtr m_entry;
};
