// The description of a cached GDI pen: style (PS_INSIDEFRAME by default), width (1) and colour, with
// the colorize flags. A colorized pen gets a new entry whenever the colorize triples change, since its
// key carries them.
#pragma once

#include <windows.h>

#include "CFqCacheEntryPtr.h"
#include "CFqColorizedResource.h"

class CFqCachedPen : public CFqColorizedResource {
public:
    CFqCachedPen();

    // Colours are 0xAARRGGBB here; the pen keeps them as COLORREF (alpha dropped) and gives them back
    // opaque.
    void SetColor(DWORD argb);
    DWORD GetColor() const;
    COLORREF GetStoredColor() const { return m_color; }
    void SetStyle(int style) { m_style = style; }
    int GetStyle() const { return m_style; }
    void SetWidth(int width) { m_width = width; }
    int GetWidth() const { return m_width; }

    CJvStringW BuildKey() const;
    // FALSE only when no entry could be had.
    BOOL Realize();
    void Reset() { m_entry.Release(); }

    // 0 before Realize or when creation failed; owned by the cache.
    HPEN GetPen() const;

private:
    COLORREF m_color;
    int m_style;
    int m_width;
    CFqCacheEntryPtr m_entry;
};
