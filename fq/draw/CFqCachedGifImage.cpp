/*
 * Decodes an image file into frames that all descriptions with the same key share. Realize decodes
 * only for a new entry, while Reload decodes again into the held one; both go through Decode,
 * which loads the frames, applies grey and colour changes and then hands the array to the entry.
 */
#include "CFqCachedGifImage.h"

#include "fq/FqFileApi.h"
#include "mirrane/JvFileSystem.h"
#include "mirrane/image/CxImageHelper.h"

#include "CFqGifImageEntry.h"
#include "fq/FqSkinApi.h"
#include "FqResourceCaches.h"

CFqCachedGifImage::CFqCachedGifImage() : m_gray(0), m_cache(0) {}

CJvStringW CFqCachedGifImage::BuildKey() const
{
    CJvStringW key;
    key.Format(L"Igg:%s,%d", m_path.GetString(), m_gray);
    return key + BuildColorizeKey();
}

CFqGifImageEntry *CFqCachedGifImage::GetEntry() const { return m_entry.GetAs<CFqGifImageEntry>(); }

BOOL CFqCachedGifImage::Realize()
{
    BOOL created = FALSE;
    CFqCacheEntry *entry = m_entry.Realize(FqGifImageCache(), BuildKey(), &CFqGifImageEntry::Create, &created);
    if (!entry)
        return FALSE;
    if (created)
        Decode(static_cast<CFqGifImageEntry *>(entry));
    return TRUE;
}

BOOL CFqCachedGifImage::Reload()
{
    // When nothing is held, Realize decodes the new entry once and the Decode below then runs
    // again, as its result is the one to return.
    if (!GetEntry() && !Realize())
        return FALSE;
    CFqGifImageEntry *entry = GetEntry();
    return entry ? Decode(entry) : FALSE;
}

BOOL CFqCachedGifImage::Decode(CFqGifImageEntry *entry)
{
    // Set before the first early return, so that an entry whose decode fails still follows this
    // description's cache setting.
    entry->SetCacheable(m_cache != 0);
    if (m_path.IsEmpty())
        return FALSE;
    // The old frames go before the file is opened, so a reload that fails after this point leaves
    // the entry without frames for each of its holders.
    entry->FreeFrames();

    CxFile *stream = nullptr;
    Util::Fq::CreatexFile(&stream, m_path, JVFILE_SHARE_ALL);
    if (!stream)
        return FALSE;
    CxImage *frames = nullptr;
    int count = 0;
    const DWORD format = CxImageHelper::FindFormat(stream);
    // A GIF can give many frames; another known format is loaded as a single frame, so the steps
    // below treat both alike.
    if (format == CXIMAGE_FORMAT_GIF) {
        frames = CxImageHelper::LoadGif(stream, count);
    } else if (format != CXIMAGE_FORMAT_UNKNOWN) {
        // The image library's own allocator; the entry frees the array the way LoadGif's are freed.
        try {
            frames = new CxImage[1];
        } catch (...) {
            frames = nullptr;
        }
        if (frames && frames[0].Load(stream, format) && frames[0].IsValid()) {
            count = 1;
        } else {
            CxImageHelper::FreeGif(frames);
            frames = nullptr;
        }
    }
    stream->Close();
    delete stream;
    if (!frames || count <= 0) {
        if (frames)
            CxImageHelper::FreeGif(frames);
        return FALSE;
    }

    // Greying has to come before colorizing, since the other way round it would remove the colours
    // just applied.
    if (m_gray) {
        for (int i = 0; i < count; ++i)
            frames[i].GrayScale();
    }
    if (m_colorize) {
        double h = 0, s = 0, l = 0;
        // With m_skin 0 the frames are changed twice, first by the skin's values and then by the
        // general ones; otherwise only the second pass runs.
        if (!m_skin) {
            Util::Fq::GetSkinColorizeInfo(h, s, l);
            for (int i = 0; i < count; ++i)
                frames[i].Colorize(h, s, l);
        }
        Util::Fq::GetColorizeInfo(h, s, l);
        for (int i = 0; i < count; ++i)
            frames[i].Colorize(h, s, l);
    }
    // From here the entry owns the array, so it must not be freed in this method.
    entry->AdoptFrames(frames, count);
    return TRUE;
}

CFqGifImageEntry *AcquireCachedGifImage(const CJvStringW &key, BOOL *created)
{
    return static_cast<CFqGifImageEntry *>(FqGifImageCache().Acquire(key, &CFqGifImageEntry::Create, created));
}

void ReleaseCachedGifImage(const CJvStringW &key) { FqGifImageCache().Release(key); }
