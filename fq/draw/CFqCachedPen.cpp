/*
 * Describes a GDI pen and fetches it through the shared pen cache. The setters only change the
 * description; Realize turns it into a key and creates a pen just when the cache had to add an
 * entry for that key. GetPen reads the handle from the held entry, so a changed setting shows only
 * after another Realize.
 */
#include "CFqCachedPen.h"

#include "CFqGdiCacheEntry.h"
#include "fq/FqSkinApi.h"
#include "FqResourceCaches.h"
#include "runtime/FqDrawSupport.h"

using Util::Fq::SwapRedBlue;

CFqCachedPen::CFqCachedPen() : m_color(0), m_style(PS_INSIDEFRAME), m_width(1) {}

void CFqCachedPen::SetColor(DWORD argb) { m_color = SwapRedBlue(argb) & 0x00FFFFFFu; }

DWORD CFqCachedPen::GetColor() const { return SwapRedBlue(m_color) | 0xFF000000u; }

CJvStringW CFqCachedPen::BuildKey() const
{
    CJvStringW suffix = BuildColorizeKey();
    CJvStringW key;
    // With the default settings the key starts with "Pen:6:1:0:", since PS_INSIDEFRAME is 6.
    key.Format(L"Pen:%x:%x:%x:%s", static_cast<unsigned>(m_style), static_cast<unsigned>(m_width),
               static_cast<unsigned>(m_color), suffix.GetString());
    return key;
}

BOOL CFqCachedPen::Realize()
{
    BOOL created = FALSE;
    CFqCacheEntry *entry = m_entry.Realize(FqPenCache(), BuildKey(), &CFqGdiCacheEntry::Create, &created);
    if (!entry)
        return FALSE;
    if (!created)
        return TRUE;
    COLORREF color = m_colorize ? Util::Fq::Colorize(m_color, m_skin ? TRUE : FALSE) : m_color;
    HPEN pen = CreatePen(m_style, m_width, color);
    static_cast<CFqGdiCacheEntry *>(entry)->SetHandle(pen);
    return pen ? TRUE : FALSE;
}

HPEN CFqCachedPen::GetPen() const
{
    CFqGdiCacheEntry *entry = m_entry.GetAs<CFqGdiCacheEntry>();
    return entry ? static_cast<HPEN>(entry->GetHandle()) : nullptr;
}
