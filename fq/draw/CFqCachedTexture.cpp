/*
 * Turns an image path and its drawing options into a texture shared through the texture cache.
 * Realize looks up the key and runs Load only for an entry that was just created, while Reload
 * runs Load on the held entry in any case. Load decodes the image, hands the texture to the entry
 * and then recolours, keys and greys it in place.
 */
#include "CFqCachedTexture.h"

#include "CFqTextureEntry.h"
#include "fq/FqSkinApi.h"
#include "FqResourceCaches.h"
#include "FqSkinTextureApi.h"
#include "FqTextureImage.h"
#include "runtime/FqDrawSupport.h"

CFqCachedTexture::CFqCachedTexture() : m_mask(0xFF00FF), m_trans(0), m_gray(0), m_cache(0), m_replaced(0) {}

CJvStringW CFqCachedTexture::BuildKey() const
{
    CJvStringW suffix = BuildColorizeKey();
    CJvStringW key;
    unsigned mask = (m_trans || m_gray) ? static_cast<unsigned>(m_mask) : 0u;
    key.Format(L"Ig:%s:%d:%d:%d:%d:%x:%s", m_path.GetString(), m_replaced, m_trans, m_gray, mask,
               static_cast<unsigned>(m_cache), suffix.GetString());
    return key;
}

CFqTextureEntry *CFqCachedTexture::GetEntry() const { return m_entry.GetAs<CFqTextureEntry>(); }

BOOL CFqCachedTexture::Realize()
{
    BOOL created = FALSE;
    CFqCacheEntry *entry = m_entry.Realize(FqTextureCache(), BuildKey(), &CFqTextureEntry::Create, &created);
    if (!entry)
        return FALSE;
    if (!created)
        return TRUE;
    Load(static_cast<CFqTextureEntry *>(entry));
    return TRUE;
}

BOOL CFqCachedTexture::Reload()
{
    if (!GetEntry() && !Realize())
        return FALSE;
    CFqTextureEntry *entry = GetEntry();
    return entry ? Load(entry) : FALSE;
}

BOOL CFqCachedTexture::Load(CFqTextureEntry *entry)
{
    entry->SetCacheable(m_cache != 0);
    if (m_path.IsEmpty())
        return FALSE;

    CJvStringW file = m_path;
    CJvStringW replacement;
    BOOL replaced = FqGetReplaceTexture(m_path, &replacement);
    if (replaced)
        file = replacement;

    CxImage image;
    if (!FqDecodeImageFile(file, image))
        return FALSE;
    FqMapTransparentToMask(image, m_mask);
    HPTEXTURE texture = FqMakeTextureFromImage(image);
    if (!texture)
        return FALSE;
    // The failure returns all come before this line, so a load that fails leaves the entry's
    // texture as it was.
    entry->SetTexture(texture, static_cast<int>(image.GetWidth()), static_cast<int>(image.GetHeight()));

    if (m_colorize) {
        double h = 0, s = 0, l = 0;
        // An image that is neither marked m_skin nor replaced gets two passes, first with the
        // skin's values and then with the colorize values; the others get only the second.
        if (!m_skin && !replaced) {
            Util::Fq::GetSkinColorizeInfo(h, s, l);
            ColorizeTexture(texture, h, s, l);
        }
        Util::Fq::GetColorizeInfo(h, s, l);
        ColorizeTexture(texture, h, s, l);
    }
    if (m_trans) {
        // The colorize passes also change pixels in the mask colour, so the key goes through
        // Colorize too. The swap then turns a COLORREF of 0x00332211 into 0x112233 for the filter.
        COLORREF key = m_colorize ? Util::Fq::Colorize(m_mask, m_skin ? TRUE : FALSE) : m_mask;
        DWORD rgb = Util::Fq::SwapRedBlue(key) & 0x00FFFFFFu;
        DWORD filter = GetTextureFilter(texture);
        SetTextureFilter(texture, (filter & PX_FILTER_FLAGS) | PX_FILTER_KEY | rgb);
    }
    if (m_gray)
        GrayTexture(texture);
    return TRUE;
}
