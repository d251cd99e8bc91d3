/*
 * Shares GDI brushes by a text key: Realize gets the entry for the key and creates the brush only
 * when that entry is new.
 */
#include "CFqCachedBrush.h"

#include "CFqGdiCacheEntry.h"
#include "FqResourceCaches.h"

CFqCachedBrush::CFqCachedBrush() : m_color(0), m_style(0), m_hatch(0) {}

CJvStringW CFqCachedBrush::BuildKey() const
{
    // A solid brush of colour 0xFF with hatch 5 has the key "Brush:ff:0:0", the same as with any
    // other hatch.
    COLORREF color = (m_style == BS_NULL || m_style == BS_PATTERN) ? 0 : m_color;
    ULONG_PTR hatch = (m_style == BS_SOLID || m_style == BS_NULL) ? 0 : m_hatch;
    CJvStringW key;
    key.Format(L"Brush:%x:%x:%x", static_cast<unsigned>(color), m_style, static_cast<unsigned>(hatch));
    return key;
}

BOOL CFqCachedBrush::Realize()
{
    BOOL created = FALSE;
    CFqCacheEntry *entry = m_entry.Realize(FqBrushCache(), BuildKey(), &CFqGdiCacheEntry::Create, &created);
    if (!entry)
        return FALSE;
    // An entry that already existed is not given a new brush, even if its first creation failed.
    if (!created)
        return TRUE;
    LOGBRUSH description = {m_style, m_color, m_hatch};
    HBRUSH brush = CreateBrushIndirect(&description);
    static_cast<CFqGdiCacheEntry *>(entry)->SetHandle(brush);
    return brush ? TRUE : FALSE;
}

HBRUSH CFqCachedBrush::GetBrush() const
{
    CFqGdiCacheEntry *entry = m_entry.GetAs<CFqGdiCacheEntry>();
    return entry ? static_cast<HBRUSH>(entry->GetHandle()) : nullptr;
}
