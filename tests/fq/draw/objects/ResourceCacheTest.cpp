/*
 * Exercises the keyed cache that shares drawing resources, first with probe entries whose
 * destructor logs their key, then through the process-wide caches, cached brushes and cached pens.
 * A CFqCacheEntryPtr realizes an entry by key, the cache creates or reuses it, and letting the
 * holder go moves an unreferenced entry to a released list bounded by the capacity. The probe log
 * is global, so the fixture clears it before each test. Tests that resize a process-wide cache set
 * it back to 101 before they end.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "draw/CFqCacheEntry.h"
#include "draw/CFqCacheEntryPtr.h"
#include "draw/CFqCachedBrush.h"
#include "draw/CFqCachedPen.h"
#include "draw/CFqResourceCache.h"
#include "draw/CFqTextureEntry.h"
#include "fq/FqSkinApi.h"
#include "draw/FqResourceCaches.h"

#include "DrawTestSupport.h"

namespace {

// Keys in order of destruction, which lets a test check both which entries went and which went
// first.
std::vector<std::wstring> g_destroyed;

// An entry that records its destruction.
class ProbeEntry : public CFqCacheEntry {
public:
    explicit ProbeEntry(const CJvStringW &key) : CFqCacheEntry(key) {}
    // The key is copied into the log here, while the base part that holds it still exists.
    ~ProbeEntry() override { g_destroyed.push_back(GetKey().GetString()); }
    static CFqCacheEntry *Create(const CJvStringW &key) { return new ProbeEntry(key); }
};

std::wstring Key(int i) { return L"key" + std::to_wstring(i); }

class ResourceCache : public ::testing::Test {
protected:
    void SetUp() override { g_destroyed.clear(); }

    // Acquires and lets go at once: the entry lands on the released list (or is destroyed).
    void UseOnce(CFqResourceCache &cache, const std::wstring &key, bool cacheable = true)
    {
        // The local holder gives its reference back when this function returns, which is the
        // release the tests are after.
        CFqCacheEntryPtr holder;
        BOOL created = FALSE;
        CFqCacheEntry *entry = holder.Realize(cache, key.c_str(), &ProbeEntry::Create, &created);
        // A failed ASSERT leaves only this helper; the calling test carries on.
        ASSERT_NE(nullptr, entry);
        // Set while the holder still has its reference, because the flag decides at release
        // whether the entry is parked or destroyed.
        entry->SetCacheable(cacheable);
    }
};

TEST_F(ResourceCache, EqualKeysShareOneEntry)
{
    CFqResourceCache cache;
    CFqCacheEntryPtr first, second;
    BOOL created = FALSE;
    CFqCacheEntry *a = first.Realize(cache, L"same", &ProbeEntry::Create, &created);
    EXPECT_TRUE(created);
    CFqCacheEntry *b = second.Realize(cache, L"same", &ProbeEntry::Create, &created);
    EXPECT_FALSE(created) << "made once";
    EXPECT_EQ(a, b);
    // One reference for each holder; the cache's own record of the entry adds none.
    EXPECT_EQ(2, a->GetRefCount());
    EXPECT_EQ(1u, cache.GetEntryCount());

    // Realising the same key again changes nothing.
    first.Realize(cache, L"same", &ProbeEntry::Create, &created);
    EXPECT_EQ(2, a->GetRefCount());
}

TEST_F(ResourceCache, ReleasedEntryWaitsAndIsTakenBack)
{
    CFqResourceCache cache;
    CFqCacheEntry *kept = nullptr;
    {
        CFqCacheEntryPtr holder;
        // This raw pointer carries no reference. It stays valid after the block because the cache
        // parks the entry at count 0 instead of deleting it.
        kept = holder.Realize(cache, L"k", &ProbeEntry::Create, nullptr);
    }
    EXPECT_TRUE(g_destroyed.empty());
    EXPECT_TRUE(cache.IsReleased(L"k"));
    EXPECT_EQ(0, kept->GetRefCount());

    CFqCacheEntryPtr again;
    // Starts as TRUE so that the check below proves Realize writes FALSE for a reused entry.
    BOOL created = TRUE;
    EXPECT_EQ(kept, again.Realize(cache, L"k", &ProbeEntry::Create, &created));
    EXPECT_FALSE(created);
    EXPECT_FALSE(cache.IsReleased(L"k"));
    EXPECT_EQ(0u, cache.GetReleasedCount());
}

TEST_F(ResourceCache, OldestReleaseIsEvictedBeyondCapacity)
{
    CFqResourceCache cache;
    ASSERT_EQ(101u, cache.GetCapacity());
    // key0 to key100 make 101 released entries, exactly the capacity, so nothing is evicted yet.
    for (int i = 0; i < 101; ++i)
        UseOnce(cache, Key(i));
    EXPECT_TRUE(g_destroyed.empty()) << "101 released entries fit";

    // The 102nd released entry is one too many, and key0 has waited longest.
    UseOnce(cache, Key(101));
    ASSERT_EQ(1u, g_destroyed.size());
    EXPECT_EQ(L"key0", g_destroyed[0]);
    EXPECT_EQ(101u, cache.GetEntryCount());
    EXPECT_EQ(nullptr, cache.Find(L"key0"));

    // Taking key1 back and releasing it again makes it the newest: key2 goes next.
    UseOnce(cache, Key(1));
    // The released list now runs from key2 to key101 and then key1, so adding key102 pushes out
    // key2.
    UseOnce(cache, Key(102));
    ASSERT_EQ(2u, g_destroyed.size());
    EXPECT_EQ(L"key2", g_destroyed[1]);
    EXPECT_NE(nullptr, cache.Find(L"key1"));
}

TEST_F(ResourceCache, ReleaseDestroysAtOnceWithoutRoomOrWhenNotCacheable)
{
    // Either condition alone is enough to destroy the entry on release; the third case combines
    // them.
    struct Case {
        UINT capacity;
        bool cacheable;
    } cases[] = {{0, true}, {101, false}, {0, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "capacity " << c.capacity << " cacheable " << c.cacheable);
        // SetUp runs once for the whole test, so each case has to empty the log itself.
        g_destroyed.clear();
        CFqResourceCache cache;
        cache.SetCapacity(c.capacity);
        UseOnce(cache, L"gone", c.cacheable);
        ASSERT_EQ(1u, g_destroyed.size());
        EXPECT_EQ(0u, cache.GetEntryCount());
        EXPECT_EQ(0u, cache.GetReleasedCount());
    }
}

TEST_F(ResourceCache, ShrinkingEvictsOldestFirst)
{
    CFqResourceCache cache;
    for (int i = 0; i < 5; ++i)
        UseOnce(cache, Key(i));
    CFqCacheEntryPtr inUse;
    inUse.Realize(cache, L"held", &ProbeEntry::Create, nullptr);

    // Five entries are parked and two may stay, so key0 to key2 go. key3, key4 and the held entry
    // are the three that remain.
    cache.SetCapacity(2);
    EXPECT_EQ((std::vector<std::wstring>{L"key0", L"key1", L"key2"}), g_destroyed);
    EXPECT_EQ(3u, cache.GetEntryCount()) << "entries in use are not counted against the capacity";
    // key3 and key4 go too, while the held entry survives a capacity of 0 because it is still
    // referenced.
    cache.SetCapacity(0);
    EXPECT_EQ(5u, g_destroyed.size());
    EXPECT_NE(nullptr, cache.Find(L"held"));
}

TEST_F(ResourceCache, AStrayReleaseNeverFreesAnEntryInUse)
{
    CFqResourceCache cache;
    CFqCacheEntryPtr holder;
    holder.Realize(cache, L"busy", &ProbeEntry::Create, nullptr);
    // Neither call may destroy anything: the holder still references the first entry, and the
    // second key has no entry at all.
    cache.Release(L"busy");
    cache.Release(L"unknown");
    EXPECT_TRUE(g_destroyed.empty());
    EXPECT_FALSE(cache.IsReleased(L"busy"));
}

TEST_F(ResourceCache, DestroyedCacheLeavesHeldEntriesAlive)
{
    // Declared outside the block so that the holder outlives the cache.
    CFqCacheEntryPtr outlives;
    CFqCacheEntry *held = nullptr;
    {
        std::unique_ptr<CFqResourceCache> cache(new CFqResourceCache);
        held = outlives.Realize(*cache, L"held", &ProbeEntry::Create, nullptr);
        UseOnce(*cache, L"released");
    }
    EXPECT_EQ((std::vector<std::wstring>{L"released"}), g_destroyed);
    // One reference belongs to the holder and one was added when the cache was destroyed. Without
    // it the holder's release would bring the count to 0 with no cache left to take the entry.
    EXPECT_EQ(2, held->GetRefCount()) << "one more reference keeps the late release above 0";
    outlives.Release(); // must not reach the destroyed cache
    EXPECT_EQ(1, held->GetRefCount());
    // The extra reference keeps the count at 1, so no release deletes the entry and the test has
    // to.
    delete held;
}

TEST(ResourceCaches, ProcessCachesStartAt101AndTheImageCacheIsSizedByTheExport)
{
    CFqResourceCache *caches[] = {&FqBrushCache(),     &FqPenCache(),     &FqFontCache(),
                                  &FqGifImageCache(), &FqTextureCache(), &FqImageCache()};
    for (CFqResourceCache *cache : caches)
        EXPECT_EQ(101u, cache->GetCapacity());
    SetImageCacheCount(7);
    EXPECT_EQ(7u, FqImageCache().GetCapacity());
    EXPECT_EQ(101u, FqTextureCache().GetCapacity()) << "only the image cache";
    SetImageCacheCount(0);
    EXPECT_EQ(0u, FqImageCache().GetCapacity());
    // The cache lasts as long as the process, and the loop above expects 101 at the start.
    SetImageCacheCount(101);
}

TEST(ResourceCaches, TextureCachePairKeepsTheEntry)
{
    BOOL created = FALSE;
    CFqTextureEntry *entry = AcquireCachedTexture(L"Ig:test-pair", &created);
    ASSERT_NE(nullptr, entry);
    EXPECT_TRUE(created);
    HPTEXTURE texture = CreateTexture(2, 2);
    // From here the entry owns the texture, so the test never deletes it directly.
    entry->SetTexture(texture, 2, 2);
    ReleaseCachedTexture(L"Ig:test-pair");
    EXPECT_TRUE(FqTextureCache().IsReleased(L"Ig:test-pair"));
    // This takes a second reference on the parked entry, texture included; the release further
    // down balances it.
    EXPECT_EQ(entry, AcquireCachedTexture(L"Ig:test-pair", &created));
    EXPECT_FALSE(created);
    EXPECT_EQ(texture, entry->GetTexture());
    EXPECT_EQ(2, entry->GetWidth());
    // Gone for good: the entry deletes its texture.
    FqTextureCache().SetCapacity(0);
    // With capacity 0 there is no room to park the entry, so its last release destroys it.
    ReleaseCachedTexture(L"Ig:test-pair");
    EXPECT_EQ(nullptr, FqTextureCache().Find(L"Ig:test-pair"));
    SIZE size = {};
    // The handle is stale by now, and the failing size query shows that the texture went with its
    // entry.
    EXPECT_FALSE(GetTextureSize(texture, &size));
    FqTextureCache().SetCapacity(101);
}

TEST(CachedBrush, KeyLeavesOutWhatTheStyleIgnores)
{
    // The key lists colour, style and hatch, with 0 for a part the style does not use. From colour
    // 0x123456 and hatch 5, a solid brush drops the hatch, a pattern brush drops the colour and a
    // null brush drops both.
    struct Case {
        UINT style;
        LPCWSTR key;
    } cases[] = {
        {BS_SOLID, L"Brush:123456:0:0"},
        {BS_NULL, L"Brush:0:1:0"},
        {BS_HATCHED, L"Brush:123456:2:5"},
        {BS_PATTERN, L"Brush:0:3:5"},
    };
    for (const Case &c : cases) {
        CFqCachedBrush brush;
        brush.SetColor(0x123456);
        brush.SetStyle(c.style);
        brush.SetHatch(5);
        EXPECT_STREQ(c.key, brush.BuildKey().GetString());
    }
}

TEST(CachedBrush, EqualBrushesShareOneHandle)
{
    CFqCachedBrush a, b;
    a.SetColor(RGB(1, 2, 3));
    b.SetColor(RGB(1, 2, 3));
    b.SetHatch(9); // ignored by a solid brush
    // Setting a colour makes no GDI object; the handle appears with Realize.
    EXPECT_EQ(nullptr, a.GetBrush());
    ASSERT_TRUE(a.Realize());
    ASSERT_TRUE(b.Realize());
    EXPECT_NE(nullptr, a.GetBrush());
    EXPECT_EQ(a.GetBrush(), b.GetBrush());
    EXPECT_EQ(2, FqBrushCache().Find(a.BuildKey())->GetRefCount());
    LOGBRUSH info = {};
    ASSERT_NE(0, GetObjectW(a.GetBrush(), sizeof(info), &info));
    EXPECT_EQ(static_cast<COLORREF>(RGB(1, 2, 3)), info.lbColor);
}

// Takes over the teardown that zeroes the triples, because one of these tests changes the
// process-wide user triple.
class CachedPen : public ColorizeTest {};

TEST_F(CachedPen, ColourIsKeptAsCOLORREFAndKeyed)
{
    CFqCachedPen pen;
    // Red and blue swap places and alpha is dropped: 0x80112233 is stored as 0x332211 and reads
    // back as the opaque 0xFF112233.
    pen.SetColor(0x80112233);
    EXPECT_EQ(0x332211u, pen.GetStoredColor());
    EXPECT_EQ(0xFF112233u, pen.GetColor());
    // The parts are style, width and stored colour, here PS_INSIDEFRAME (6) and width 1 as
    // defaults. The part after the last colon stays empty while the pen is not colorized.
    EXPECT_STREQ(L"Pen:6:1:332211:", pen.BuildKey().GetString());
    pen.SetStyle(PS_DOT);
    pen.SetWidth(3);
    EXPECT_STREQ(L"Pen:2:3:332211:", pen.BuildKey().GetString());
}

TEST_F(CachedPen, EqualPensShareAndAColorizedPenFollowsTheTriples)
{
    CFqCachedPen a, b;
    a.SetColor(0xFF0000FF);
    b.SetColor(0xFF0000FF);
    ASSERT_TRUE(a.Realize());
    ASSERT_TRUE(b.Realize());
    EXPECT_EQ(a.GetPen(), b.GetPen());
    EXPECT_EQ(2, FqPenCache().Find(a.BuildKey())->GetRefCount());

    b.SetColorize(TRUE);
    CJvStringW before = b.BuildKey();
    EXPECT_NE(a.BuildKey(), before) << "a colorized pen carries the triples in its key";
    ASSERT_TRUE(b.Realize());
    Util::Fq::SetColorizeInfo(0.5, 0, 0);
    CJvStringW after = b.BuildKey();
    EXPECT_NE(before, after);
    // The triples have changed, but the pen keeps its earlier handle until it is realized again.
    HPEN old = b.GetPen();
    ASSERT_TRUE(b.Realize());
    EXPECT_NE(old, b.GetPen()) << "a new entry for the new setting";
    LOGPEN info = {};
    ASSERT_NE(0, GetObjectW(b.GetPen(), sizeof(info), &info));
    EXPECT_EQ(Util::Fq::Colorize(RGB(0, 0, 255), FALSE), info.lopnColor);
    EXPECT_NE(static_cast<COLORREF>(RGB(0, 0, 255)), info.lopnColor);
}

} // namespace
