// The draw cache: what BeginUpdate answers, what EndUpdate merges, what the cache paints, and the
// manager's map from frames to caches with the frames' draw-cache flag.
#include <gtest/gtest.h>

#include "CachesTestSupport.h"
#include "draw/CCoFqDrawCache.h"
#include "draw/FqDrawCacheApi.h"
#include "fq/FqObjectApi.h"

namespace {

// Checks the cycle of the draw cache: BeginUpdate answers S_OK when the cache already covers the
// area, or 1 with a temporary canvas in window coordinates; the test paints that canvas, and
// EndUpdate merges it into the cache's own canvas, which has the frame's size. What was merged
// decides later answers, so the tests paint first and then ask again. The cache tests share a
// fixture with one frame and one new cache. The manager tests work on a single shared service, so
// they remove the caches they create.
const DWORD kRed = 0xFFFF0000;
const DWORD kBlue = 0xFF0000FF;
const DWORD kWhite = 0xFFFFFFFF;

// Detach passes the one reference to the caller, who must release it. Null means the object could
// not be created.
IFqDrawCache *NewCache()
{
    atl::CComPtr<IFqDrawCache> cache;
    if (FAILED(Util::Fq::CreateObject(IID_IFqDrawCache, cache)))
        return nullptr;
    return cache.Detach();
}

// Reaches GetCanvas and GetValidRect of the class behind the interface. The cast is unchecked, so
// it holds only for caches of exactly this class.
CCoFqDrawCache *Impl(IFqDrawCache *cache) { return static_cast<CCoFqDrawCache *>(cache); }

bool Same(const RECT &a, const RECT &b) { return EqualRect(&a, &b) != FALSE; }

// Release returns the count that remains, so an AddRef and Release pair reads the current count
// without changing it.
ULONG Refs(IUnknown *object)
{
    object->AddRef();
    return object->Release();
}

class DrawCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A frame at window position (30, 40), 100 x 50.
        frame = NewTestFrame({30, 40, 130, 90});
        cache = NewCache();
        ASSERT_NE(frame, nullptr);
        ASSERT_NE(cache, nullptr);
    }
    void TearDown() override
    {
        if (cache)
            cache->Release();
        if (frame)
            frame->Release();
    }

    // Paints rect (window coordinates) through BeginUpdate / EndUpdate: left half red, right half blue
    // of the whole frame. Returns BeginUpdate's answer.
    HRESULT PaintThrough(RECT dirty, RECT *answered = nullptr)
    {
        HPCANVAS temp = 0;
        // The rectangle goes in and out: with partial updates off it comes back as the whole
        // frame, and EndUpdate below gets that rewritten value.
        HRESULT hr = cache->BeginUpdate(frame, templ.Handle(), &dirty, &temp);
        if (answered)
            *answered = dirty;
        // Only the answer 1 comes with a canvas to paint. On S_OK there is nothing to merge.
        if (hr == 1) {
            // The halves meet at window x 80, which is 50 in the frame (80 - 30). Both fills
            // ignore the dirty rectangle; EndUpdate takes over only the dirty part.
            RECT left = {30, 40, 80, 90}, right = {80, 40, 130, 90};
            FillSolidRect(temp, kRed, &left);
            FillSolidRect(temp, kBlue, &right);
            EXPECT_EQ(cache->EndUpdate(frame, &dirty, temp), S_OK);
        }
        return hr;
    }

    IFqFrame *frame = nullptr;
    IFqDrawCache *cache = nullptr;
    // Serves only as a template: its 4 x 4 size does not limit the canvases made from it, such as
    // the 130 x 90 one below.
    TestCanvas templ{4, 4};
};

TEST_F(DrawCacheTest, BeginUpdateRefusesMissingArguments)
{
    RECT dirty = {30, 40, 130, 90};
    HPCANVAS temp = 0;
    struct Case {
        const char *what;
        IFqFrame *frame;
        HPCANVAS templ;
        RECT *dirty;
        HPCANVAS *out;
    } cases[] = {
        {"no frame", nullptr, templ.Handle(), &dirty, &temp},
        {"no template", frame, 0, &dirty, &temp},
        {"no dirty rectangle", frame, templ.Handle(), nullptr, &temp},
        {"no out pointer", frame, templ.Handle(), &dirty, nullptr},
    };
    // Each case leaves out exactly one argument, so every check is tried on its own.
    for (const Case &c : cases) {
        EXPECT_EQ(cache->BeginUpdate(c.frame, c.templ, c.dirty, c.out), E_FAIL) << c.what;
        EXPECT_EQ(temp, 0u) << c.what;
        EXPECT_EQ(Impl(cache)->GetCanvas(), 0u) << c.what << ": nothing is made";
    }
    // A temporary canvas handed back without its frame is still freed.
    ASSERT_EQ(cache->BeginUpdate(frame, templ.Handle(), &dirty, &temp), 1);
    // EndUpdate takes the canvas over even when it fails, so the caller must not delete it
    // afterwards.
    EXPECT_EQ(cache->EndUpdate(nullptr, &dirty, temp), E_INVALIDARG);
    SIZE size;
    // A failing size query shows that the handle no longer names a canvas.
    EXPECT_FALSE(GetCanvasSize(temp, &size));
    EXPECT_TRUE(IsRectEmpty(&Impl(cache)->GetValidRect()));
}

TEST_F(DrawCacheTest, WholeFrameUpdateFillsTheCacheOnce)
{
    cache->SetPartialUpdate(FALSE);
    RECT dirty = {40, 50, 45, 55}; // rewritten to the whole frame
    HPCANVAS temp = 0;
    ASSERT_EQ(cache->BeginUpdate(frame, templ.Handle(), &dirty, &temp), 1);
    EXPECT_TRUE(Same(dirty, RECT{30, 40, 130, 90}));
    ASSERT_NE(temp, 0u);
    // From the window origin to the frame's far corner, fresh and opaque white.
    SIZE size = CanvasSize(temp);
    // 30 + 100 = 130 and 40 + 50 = 90: the canvas includes the empty strip left of and above the
    // frame, so painting code can use window coordinates unchanged.
    EXPECT_EQ(size.cx, 130);
    EXPECT_EQ(size.cy, 90);
    EXPECT_EQ(CanvasPixel(temp, 0, 0), kWhite);
    EXPECT_EQ(CanvasPixel(temp, 129, 89), kWhite);
    // The cache's own canvas has the frame's size.
    SIZE own = CanvasSize(Impl(cache)->GetCanvas());
    // Only the frame itself is stored: window point (30, 40) is pixel (0, 0) here.
    EXPECT_EQ(own.cx, 100);
    EXPECT_EQ(own.cy, 50);

    RECT left = {30, 40, 80, 90}, right = {80, 40, 130, 90};
    FillSolidRect(temp, kRed, &left);
    FillSolidRect(temp, kBlue, &right);
    ASSERT_EQ(cache->EndUpdate(frame, &dirty, temp), S_OK);

    const RECT &valid = Impl(cache)->GetValidRect();
    // The valid rectangle is relative to the frame: (30, 40, 130, 90) less the corner (30, 40).
    EXPECT_TRUE(Same(valid, RECT{0, 0, 100, 50}));
    // Any later request is answered from the cache.
    RECT again[] = {{30, 40, 130, 90}, {0, 0, 10, 10}, {200, 200, 300, 300}};
    // Even the rectangle at (200, 200), wholly outside the frame, gets S_OK: in this mode a filled
    // cache answers without comparing rectangles.
    for (RECT r : again) {
        HPCANVAS none = 0;
        EXPECT_EQ(cache->BeginUpdate(frame, templ.Handle(), &r, &none), S_OK);
        EXPECT_EQ(none, 0u);
    }
}

TEST_F(DrawCacheTest, PartialUpdatesAnswerByWhatWasMerged)
{
    // Partial updates are the default, as nothing switches them here. The merged area is (0, 0,
    // 50, 50) in the frame; the third case below becomes (40, 0, 60, 20) and crosses its right
    // edge at 50.
    ASSERT_EQ(PaintThrough({30, 40, 80, 90}), 1); // the left half
    struct Case {
        RECT dirty;
        HRESULT expected;
    } cases[] = {
        {{30, 40, 80, 90}, S_OK}, // the same area
        {{35, 45, 60, 70}, S_OK}, // inside it
        {{70, 40, 90, 60}, 1},    // reaches into the right half
        {{0, 0, 31, 41}, 1},      // reaches outside the frame
    };
    for (const Case &c : cases) {
        RECT dirty = c.dirty;
        HPCANVAS temp = 0;
        HRESULT hr = cache->BeginUpdate(frame, templ.Handle(), &dirty, &temp);
        EXPECT_EQ(hr, c.expected) << c.dirty.left << "," << c.dirty.top;
        EXPECT_TRUE(EqualRect(&dirty, &c.dirty)) << "partial updates keep the caller's rectangle";
        // Deleted instead of passed to EndUpdate, so nothing is merged and the next case meets the
        // same valid area.
        if (temp)
            DeleteCanvas(temp);
    }
}

TEST_F(DrawCacheTest, GapBetweenTwoMergedAreasIsNotValid)
{
    // The two corners are (0, 0, 10, 10) and (90, 40, 100, 50) in the frame. Their bounding
    // rectangle is the full 100 x 50, so a cache that kept only bounds would wrongly count the
    // middle, (30, 15, 40, 25), as painted.
    ASSERT_EQ(PaintThrough({30, 40, 40, 50}), 1);
    ASSERT_EQ(PaintThrough({120, 80, 130, 90}), 1);
    // The bounding rectangle spans the whole frame, but the middle was never painted.
    RECT middle = {60, 55, 70, 65};
    HPCANVAS temp = 0;
    EXPECT_EQ(cache->BeginUpdate(frame, templ.Handle(), &middle, &temp), 1);
    if (temp)
        DeleteCanvas(temp);
    // Each painted corner still is.
    RECT corner = {32, 42, 38, 48};
    EXPECT_EQ(cache->BeginUpdate(frame, templ.Handle(), &corner, &temp), S_OK);
}

TEST_F(DrawCacheTest, NegativeDirtyCornerExtendsTheTemporaryCanvas)
{
    RECT dirty = {-10, -5, 20, 20};
    HPCANVAS temp = 0;
    // The canvas starts at the negative corner instead of the window origin: 20 - (-10) = 30 wide
    // and 20 - (-5) = 25 high.
    ASSERT_EQ(cache->BeginUpdate(frame, templ.Handle(), &dirty, &temp), 1);
    SIZE size = CanvasSize(temp);
    EXPECT_EQ(size.cx, 30);
    EXPECT_EQ(size.cy, 25);
    // Window coordinate (-10, -5) is the canvas's first pixel.
    RECT mark = {-10, -5, -9, -4};
    FillSolidRect(temp, kRed, &mark);
    EXPECT_EQ(CanvasPixel(temp, 0, 0), kRed);
    // Right and bottom edges are exclusive, so the mark covers one pixel and its neighbour keeps
    // the white ground.
    EXPECT_EQ(CanvasPixel(temp, 1, 1), kWhite);
    DeleteCanvas(temp);
}

TEST_F(DrawCacheTest, CachedImageIsPaintedBack)
{
    cache->SetPartialUpdate(FALSE);
    ASSERT_EQ(PaintThrough({30, 40, 130, 90}), 1);

    // As a draw object: frame-relative.
    TestCanvas target(100, 50);
    RECT all = {0, 0, 100, 50};
    ASSERT_EQ(cache->Draw(target.Handle(), &all), S_OK);
    EXPECT_EQ(target.At(0, 0), kRed);
    EXPECT_EQ(target.At(49, 49), kRed);
    // The colours change at window x 80, which is 80 - 30 = 50 relative to the frame.
    EXPECT_EQ(target.At(50, 0), kBlue);
    EXPECT_EQ(target.At(99, 49), kBlue);

    // For the frame: at its place in the window.
    TestCanvas window(200, 120);
    RECT part = {70, 50, 100, 60};
    ASSERT_EQ(cache->DrawForFrame(frame, window.Handle(), part), S_OK);
    // DrawForFrame takes window coordinates on both sides, so the change of colour stays at x 80
    // and is not shifted by the frame's corner.
    EXPECT_EQ(window.At(70, 50), kRed);
    EXPECT_EQ(window.At(79, 59), kRed);
    EXPECT_EQ(window.At(80, 50), kBlue);
    EXPECT_EQ(window.At(99, 59), kBlue);
    EXPECT_EQ(window.At(69, 50), 0u) << "outside the requested area";
    EXPECT_EQ(window.At(100, 50), 0u);
}

TEST_F(DrawCacheTest, EndUpdateWithoutRectangleMergesTheWholeFrame)
{
    RECT dirty = {30, 40, 130, 90};
    HPCANVAS temp = 0;
    ASSERT_EQ(cache->BeginUpdate(frame, templ.Handle(), &dirty, &temp), 1);
    FillSolidRect(temp, kBlue, &dirty);
    // Null stands for the whole frame here, whereas BeginUpdate refuses a null rectangle.
    ASSERT_EQ(cache->EndUpdate(frame, nullptr, temp), S_OK);
    const RECT &valid = Impl(cache)->GetValidRect();
    EXPECT_TRUE(Same(valid, RECT{0, 0, 100, 50}));
    EXPECT_EQ(CanvasPixel(Impl(cache)->GetCanvas(), 99, 49), kBlue);
}

// ---- the manager ----

TEST(DrawCacheMgrTest, ServiceIsOneInstance)
{
    // Both calls give the same object but a reference each, so each needs its own Release.
    IFqDrawCacheMgr *a = nullptr, *b = nullptr;
    ASSERT_TRUE(Util::Fq::GetDrawCacheMgr(&a));
    ASSERT_TRUE(Util::Fq::GetDrawCacheMgr(&b));
    EXPECT_EQ(a, b);
    a->Release();
    b->Release();
    EXPECT_FALSE(Util::Fq::GetDrawCacheMgr(nullptr));
}

TEST(DrawCacheMgrTest, CreateGetRemoveFollowTheFrame)
{
    IFqDrawCacheMgr *mgr = GetManager();
    ASSERT_NE(mgr, nullptr);
    IFqFrame *frame = NewTestFrame({0, 0, 10, 10});
    ULONG frameRefs = Refs(frame);
    BOOL flag = TRUE;

    // A made-up pointer that is only compared, never used. A lookup that finds nothing leaves the
    // output as it was, so callers have to set it to null themselves before they test it.
    IFqDrawCache *sentinel = reinterpret_cast<IFqDrawCache *>(0x1234);
    IFqDrawCache *got = sentinel;
    EXPECT_EQ(mgr->GetDrawCache(frame, &got), S_FALSE);
    EXPECT_EQ(got, sentinel) << "output untouched";
    EXPECT_EQ(mgr->RemoveDrawCache(frame), S_FALSE);
    frame->get_drawCacheFlag(&flag);
    EXPECT_FALSE(flag);

    ASSERT_EQ(mgr->CreateDrawCache(frame), S_OK);
    frame->get_drawCacheFlag(&flag);
    EXPECT_TRUE(flag);
    // An entry does not keep its frame alive, so the cache is removed below before the frame's
    // last Release.
    EXPECT_EQ(Refs(frame), frameRefs) << "the manager does not hold the frame";
    IFqDrawCache *first = nullptr;
    ASSERT_EQ(mgr->GetDrawCache(frame, &first), S_OK);
    ASSERT_NE(first, nullptr);

    // S_FALSE reports that a cache was already there; it is not a failure, and FAILED would not
    // catch it.
    EXPECT_EQ(mgr->CreateDrawCache(frame), S_FALSE);
    IFqDrawCache *second = nullptr;
    ASSERT_EQ(mgr->GetDrawCache(frame, &second), S_OK);
    EXPECT_EQ(second, first) << "the first cache is kept";
    second->Release();

    // The count covers the manager's reference and the one in first. Removal drops only the
    // manager's, so first stays usable until it is released.
    ULONG cacheRefs = Refs(first);
    EXPECT_EQ(mgr->RemoveDrawCache(frame), S_OK);
    EXPECT_EQ(Refs(first), cacheRefs - 1) << "the manager let its reference go";
    frame->get_drawCacheFlag(&flag);
    EXPECT_FALSE(flag);
    EXPECT_EQ(mgr->RemoveDrawCache(frame), S_FALSE);
    got = sentinel;
    EXPECT_EQ(mgr->GetDrawCache(frame, &got), S_FALSE);
    EXPECT_EQ(got, sentinel);

    first->Release();
    frame->Release();
    EXPECT_EQ(mgr->CreateDrawCache(nullptr), E_INVALIDARG);
    mgr->Release();
}

TEST(DrawCacheMgrTest, CachesAreKeptPerFrame)
{
    IFqDrawCacheMgr *mgr = GetManager();
    ASSERT_NE(mgr, nullptr);
    // Both frames have the same rectangle, so only the frame's identity can tell their caches
    // apart.
    IFqFrame *a = NewTestFrame({0, 0, 10, 10});
    IFqFrame *b = NewTestFrame({0, 0, 10, 10});
    ASSERT_EQ(mgr->CreateDrawCache(a), S_OK);
    ASSERT_EQ(mgr->CreateDrawCache(b), S_OK);
    IFqDrawCache *ca = nullptr, *cb = nullptr;
    mgr->GetDrawCache(a, &ca);
    mgr->GetDrawCache(b, &cb);
    ASSERT_NE(ca, nullptr);
    ASSERT_NE(cb, nullptr);
    EXPECT_NE(ca, cb);
    EXPECT_EQ(mgr->RemoveDrawCache(a), S_OK);
    BOOL flag = FALSE;
    b->get_drawCacheFlag(&flag);
    EXPECT_TRUE(flag) << "removing one frame's cache leaves the other";
    EXPECT_EQ(mgr->RemoveDrawCache(b), S_OK);
    ca->Release();
    cb->Release();
    a->Release();
    b->Release();
    mgr->Release();
}

} // namespace
