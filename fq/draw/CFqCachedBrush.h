// The description of a cached GDI brush: colour (COLORREF), style and hatch. Equal descriptions share
// one HBRUSH through the brush cache.
#pragma once

#include <windows.h>

#include "CFqCacheEntryPtr.h"

class CFqCachedBrush {
public:
    CFqCachedBrush();

    void SetColor(COLORREF color) { m_color = color; }
    COLORREF GetColor() const { return m_color; }
    void SetStyle(UINT style) { m_style = style; }
    UINT GetStyle() const { return m_style; }
    void SetHatch(ULONG_PTR hatch) { m_hatch = hatch; }
    ULONG_PTR GetHatch() const { return m_hatch; }

    // Parameters that do not change the brush are written as 0, so such descriptions share an entry.
    CJvStringW BuildKey() const;
    // FALSE only when no entry could be had; a brush whose creation failed stays an empty handle.
    BOOL Realize();
    void Reset() { m_entry.Release(); }

    // 0 before Realize or when creation failed; owned by the cache.
    HBRUSH GetBrush() const;

private:
    COLORREF m_color;
    UINT m_style;
    ULONG_PTR m_hatch;
    CFqCacheEntryPtr m_entry;
};
