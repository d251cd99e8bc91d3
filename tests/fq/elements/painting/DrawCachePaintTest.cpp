// Draw caches in the paint pass, with a stand-in cache manager served under the manager's service id:
// a frame with a valid cache is drawn from it without visiting its subtree; an invalid one has its
// subtree painted into the cache's canvas, merged, and drawn in paint order.
#include <gtest/gtest.h>

#include <map>

#include "PaintTestSupport.h"
#include "FqDrawCache.h"
#include "atl/ComCoClass.h"
#include "atl/ComObject.h"
#include "atl/ComObjectRoot.h"
#include "elements/base/CFqElement.h"
#include "elements/base/FqCoElementT.h"
#include "fq/FqFrameApi.h"
#include "fq/FqFrameMsg.h"
#include "fq/FqObjectApi.h"
#include "runtime/FqRegistry.h"

namespace {

// The steps of the caches in call order, shared by all of them. Paint() empties it, so each check
// sees one paint only.
std::vector<std::string> g_cacheLog;

// A cache with two states. While not valid, BeginUpdate hands out a canvas for the subtree;
// EndUpdate keeps that canvas as the image and makes the cache valid, and from then on it is only
// drawn. It stays valid for the rest of its life.
class TestDrawCache : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                      public IFqElementImpl<TestDrawCache, IFqDrawCache, &IID_IFqDrawCache> {
public:
    BEGIN_COM_MAP(TestDrawCache)
        COM_INTERFACE_ENTRY(IFqDrawCache)
        COM_INTERFACE_ENTRY2(IFqDraw, IFqDrawCache)
        COM_INTERFACE_ENTRY2(IFqElement, IFqDrawCache)
        COM_INTERFACE_ENTRY2(IDispatch, IFqDrawCache)
    END_COM_MAP()
    CFqElement &GetImpl() { return m_impl; }
    void FinalRelease()
    {
        // The image belongs to the cache once EndUpdate has taken it, so it goes with the last
        // reference.
        if (image)
            DeleteCanvas(image);
    }

    STDMETHOD(Draw)(UINT_PTR, const RECT *) override { return S_OK; }
    STDMETHOD(OnColorizeChanged)() override { return S_OK; }
    STDMETHOD(get_colorize)(BOOL *v) override { *v = FALSE; return S_OK; }
    STDMETHOD(put_colorize)(BOOL) override { return S_OK; }
    STDMETHOD(get_skinDraw)(BOOL *v) override { *v = FALSE; return S_OK; }
    STDMETHOD(put_skinDraw)(BOOL) override { return S_OK; }

    STDMETHOD(DrawForFrame)(IFqFrame *, UINT_PTR canvas, RECT rect) override
    {
        g_cacheLog.push_back("draw");
        drawnInto = canvas;
        // The same rectangle serves as target and source. That works because the image carries a
        // viewport origin shifted by the frame's position, so window coordinates address it too.
        if (image)
            BlendCanvas(canvas, &rect, image, &rect, 255);
        return S_OK;
    }
    STDMETHOD(BeginUpdate)(IFqFrame *frame, UINT_PTR templ, RECT *dirty, UINT_PTR *temporary) override
    {
        if (!frame || !templ || !dirty || !temporary)
            return E_FAIL;
        g_cacheLog.push_back(valid ? "begin:valid" : "begin:update");
        // S_OK tells the caller to draw what is there, and neither output is written. The 1
        // returned further down asks for the subtree to be painted into the temporary canvas
        // first.
        if (valid)
            return S_OK;
        RECT window = {0, 0, 0, 0};
        frame->GetWindowRect(&window);
        *dirty = window;
        // The canvas is only as large as the frame, and the shifted origin lets the subtree paint
        // in window coordinates. A frame at {20, 20, 60, 60} gets 40 by 40 pixels, and its point
        // (20, 20) lands on pixel (0, 0).
        HPCANVAS canvas = CreateCanvas(window.right - window.left, window.bottom - window.top, templ);
        SetViewportOrg(canvas, -window.left, -window.top, nullptr);
        *temporary = canvas;
        // Remembered so that a test can tell whether the subtree painted into this canvas or into
        // the window's.
        handedOut = canvas;
        return 1;
    }
    STDMETHOD(EndUpdate)(IFqFrame *, const RECT *, UINT_PTR temporary) override
    {
        g_cacheLog.push_back("end");
        // Keeps the painted canvas as the cached image.
        if (image)
            DeleteCanvas(image);
        // Takes over the canvas made in BeginUpdate; the previous image had to be deleted first or
        // it would be lost.
        image = temporary;
        valid = true;
        return S_OK;
    }
    STDMETHOD(SetPartialUpdate)(BOOL) override { return S_OK; }

    bool valid = false;
    HPCANVAS image = 0;
    HPCANVAS handedOut = 0;
    UINT_PTR drawnInto = 0;

private:
    CFqElement m_impl;
};

// Holds one reference to each cache, keyed by the frame's address. The frames themselves are not
// referenced, so an entry has to be removed while its frame is still alive.
class TestDrawCacheMgr : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                         public atl::IDispatchImpl<IFqDrawCacheMgr, &IID_IFqDrawCacheMgr, &LIBID_FqProxyLib> {
public:
    BEGIN_COM_MAP(TestDrawCacheMgr)
        COM_INTERFACE_ENTRY(IFqDrawCacheMgr)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()
    void FinalRelease()
    {
        for (auto &entry : caches)
            entry.second->Release();
    }
    // The caller gets a reference of its own. For a frame without a cache the output is left alone
    // and S_FALSE is returned.
    STDMETHOD(GetDrawCache)(IFqFrame *frame, IFqDrawCache **cache) override
    {
        auto it = caches.find(frame);
        if (it == caches.end())
            return S_FALSE;
        *cache = it->second;
        (*cache)->AddRef();
        return S_OK;
    }
    STDMETHOD(RemoveDrawCache)(IFqFrame *frame) override
    {
        auto it = caches.find(frame);
        if (it == caches.end())
            return S_FALSE;
        it->second->Release();
        caches.erase(it);
        // The flag on the frame goes together with the map entry: CreateDrawCache sets it and this
        // clears it.
        frame->put_drawCacheFlag(FALSE);
        return S_OK;
    }
    STDMETHOD(CreateDrawCache)(IFqFrame *frame) override
    {
        if (caches.count(frame))
            return S_FALSE;
        atl::CComObject<TestDrawCache> *cache = nullptr;
        atl::CComObject<TestDrawCache>::CreateInstance(&cache);
        // A new CComObject starts with a count of zero, so this is the reference that the map
        // keeps.
        cache->AddRef();
        cache->GetImpl().SetOwner(static_cast<IFqDrawCache *>(cache));
        caches[frame] = cache;
        frame->put_drawCacheFlag(TRUE);
        return S_OK;
    }
    std::map<IFqFrame *, TestDrawCache *> caches;
};

TestDrawCacheMgr *g_mgr = nullptr;

// The factory given to the service registry. The reference it adds goes to the caller through out,
// while g_mgr is a plain pointer through which the tests reach the caches.
HRESULT CreateTestMgr(void **out)
{
    atl::CComObject<TestDrawCacheMgr> *mgr = nullptr;
    if (FAILED(atl::CComObject<TestDrawCacheMgr>::CreateInstance(&mgr)) || !mgr)
        return E_FAIL;
    mgr->AddRef();
    g_mgr = mgr;
    *out = static_cast<IFqDrawCacheMgr *>(mgr);
    return S_OK;
}

class DrawCachePaintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        IUnknown *existing = nullptr;
        if (SUCCEEDED(Util::Fq::FindServiceInstance(IID_IFqDrawCacheMgr, nullptr, reinterpret_cast<void **>(&existing))) &&
            existing) {
            existing->Release();
            // An instance that exists while g_mgr is null did not come from CreateTestMgr. The
            // tests need their own manager, so they are skipped in that case; an instance left by
            // an earlier test here is used again.
            if (!g_mgr)
                GTEST_SKIP() << "the real draw-cache manager was made before this test";
        }
        Util::Fq::RegisterService(IID_IFqDrawCacheMgr, &CreateTestMgr);
        IFqDrawCacheMgr *mgr = nullptr;
        ASSERT_TRUE(SUCCEEDED(Util::Fq::GetService(IID_IFqDrawCacheMgr, nullptr, reinterpret_cast<void **>(&mgr))));
        ASSERT_TRUE(mgr);
        ASSERT_EQ(static_cast<IFqDrawCacheMgr *>(g_mgr), mgr);
        mgr->Release();
        g_cacheLog.clear();

        m_hwnd = NewPaintWindow(760, 560, 100, 80);
        m_root = NewPaintTestWin(m_hwnd, {0, 0, 100, 80});
        SetPaintRoot(m_hwnd, m_root);
        ShowWindow(m_hwnd, SW_SHOWNA);
        // Handles the messages caused by showing the window before the test adds its frames.
        PumpMessages();
    }
    void TearDown() override
    {
        // TearDown also runs after a skipped or failed SetUp, hence the null checks. The root is
        // taken off the window before either is destroyed, so messages sent while it closes no
        // longer reach the frame.
        if (m_hwnd) {
            SetPaintRoot(m_hwnd, nullptr);
            DestroyWindow(m_hwnd);
        }
        for (auto it = m_frames.rbegin(); it != m_frames.rend(); ++it) {
            // Comes before the Release because RemoveDrawCache still calls the frame to clear its
            // flag.
            if (g_mgr)
                g_mgr->RemoveDrawCache(*it);
            (*it)->Detach();
            (*it)->Release();
        }
        if (m_root) {
            m_root->Detach();
            m_root->Release();
        }
        PumpMessages();
    }
    IFqFrame *Add(IFqFrame *parent, RECT rect, const std::string &name, DWORD argb)
    {
        IFqFrame *frame = NewPaintFrame(parent, rect, name, &m_log, argb);
        m_frames.push_back(frame);
        return frame;
    }
    void Paint()
    {
        m_log.clear();
        g_cacheLog.clear();
        // Emptied so that the width of 100 checked later proves that the probe copied the pixels
        // in this very paint.
        m_pixels = CanvasPixels();
        PaintNow(m_hwnd);
    }

    HWND m_hwnd = nullptr;
    IFqPopupWin *m_root = nullptr;
    std::vector<IFqFrame *> m_frames;
    std::vector<PaintSeen> m_log;
    CanvasPixels m_pixels;
};

TEST_F(DrawCachePaintTest, CachedSubtreePaintsOnceThenDrawsFromTheCacheInPaintOrder)
{
    HookPaint(m_root, "root", &m_log, 0xFFFFFFFF);
    IFqFrame *cached = Add(m_root, {20, 20, 60, 60}, "cached", 0xFFFF0000);
    // Lies at 30..40 in the window, 20 + 10 to 20 + 20. So (25, 25) shows the cached frame, (35,
    // 35) this one and (55, 55) the overlap with the later sibling.
    Add(cached, {10, 10, 20, 20}, "inner", 0xFF0000FF);
    Add(m_root, {50, 50, 70, 70}, "above", 0xFF00FF00); // painted after the cached frame, over it
    // A single pixel in the corner, added last so that it paints after the others: the canvas it
    // copies then holds the whole picture.
    IFqFrame *probe = Add(m_root, {99, 79, 100, 80}, "probe", 0);
    HookPaint(probe, "probe", &m_log, 0, &m_pixels);
    ASSERT_EQ(S_OK, g_mgr->CreateDrawCache(cached));
    TestDrawCache *cache = g_mgr->caches[cached];

    // First paint: the subtree paints into the cache's canvas, then the cache is merged and drawn
    // into the window canvas before the later sibling paints.
    Paint();
    EXPECT_EQ((std::vector<std::string>{"begin:update", "end", "draw"}), g_cacheLog);
    HPCANVAS window = 0;
    // The root paints first, so the window canvas is known by the time the later sibling is
    // compared with it.
    for (const PaintSeen &s : m_log) {
        if (s.id != FQMSG_PAINT)
            continue;
        if (s.frame == "root")
            window = s.canvas;
        if (s.frame == "cached" || s.frame == "inner") {
            EXPECT_EQ(cache->handedOut, s.canvas) << s.frame;
        }
        if (s.frame == "above") {
            EXPECT_EQ(window, s.canvas);
        }
    }
    EXPECT_EQ(window, cache->drawnInto);
    ASSERT_EQ(100, m_pixels.width);
    EXPECT_EQ(0xFF0000u, m_pixels.At(25, 25) & 0xFFFFFF);
    EXPECT_EQ(0x0000FFu, m_pixels.At(35, 35) & 0xFFFFFF);
    EXPECT_EQ(0x00FF00u, m_pixels.At(55, 55) & 0xFFFFFF) << "the later sibling stays on top of the cache";

    // Second paint: drawn from the cache; neither the frame nor its subtree paints.
    Paint();
    EXPECT_EQ((std::vector<std::string>{"begin:valid", "draw"}), g_cacheLog);
    // The pre-paint message still reaches both frames; what is missing from the list is the paint
    // message.
    EXPECT_TRUE(SeenIds(m_log, "cached") == std::vector<DWORD>{FQMSG_PREPAINT});
    EXPECT_TRUE(SeenIds(m_log, "inner") == std::vector<DWORD>{FQMSG_PREPAINT});
    EXPECT_EQ(0xFF0000u, m_pixels.At(25, 25) & 0xFFFFFF);
    EXPECT_EQ(0x0000FFu, m_pixels.At(35, 35) & 0xFFFFFF);
    EXPECT_EQ(0x00FF00u, m_pixels.At(55, 55) & 0xFFFFFF);
}

// The cover fills the whole window but paints only into the cache's canvas. If it counted as
// hiding what lies below it in the window, the cached frame would be left out, the cache would not
// be drawn and blue would not arrive.
TEST_F(DrawCachePaintTest, CoverInsideACachedSubtreeDoesNotDropTheCachedFrame)
{
    HookPaint(m_root, "root", &m_log, 0xFFFFFFFF);
    IFqFrame *cached = Add(m_root, {0, 0, 100, 80}, "cached", 0xFFFF0000);
    IFqFrame *cover = Add(cached, {0, 0, 100, 80}, "cover", 0xFF0000FF);
    cover->put_clipChild(0);
    IFqFrame *probe = Add(m_root, {99, 79, 100, 80}, "probe", 0);
    HookPaint(probe, "probe", &m_log, 0, &m_pixels);
    ASSERT_EQ(S_OK, g_mgr->CreateDrawCache(cached));

    Paint();
    EXPECT_EQ((std::vector<std::string>{"begin:update", "end", "draw"}), g_cacheLog);
    ASSERT_EQ(100, m_pixels.width);
    EXPECT_EQ(0x0000FFu, m_pixels.At(50, 40) & 0xFFFFFF) << "the cover painted into the cache reaches the window";
}

// A cache is drawn between frames, outside any frame's scope: neither the clip nor the origin of the
// sibling painted just before it (a small frame far from it) limits or moves it, on the paint that
// fills the cache and on the one drawn from it.
TEST_F(DrawCachePaintTest, ACacheDrawnAfterASmallerSiblingIsNeitherClippedNorMovedByIt)
{
    HookPaint(m_root, "root", &m_log, 0xFFFFFFFF);
    // Shares no pixel with the cached frame, so a clip left over from it would cut the cache away
    // entirely, and its origin would shift the cache by 70 to the right.
    Add(m_root, {70, 0, 80, 10}, "before", 0xFF00FF00);
    IFqFrame *cached = Add(m_root, {20, 20, 60, 60}, "cached", 0xFFFF0000);
    Add(cached, {10, 10, 20, 20}, "inner", 0xFF0000FF);
    IFqFrame *probe = Add(m_root, {99, 79, 100, 80}, "probe", 0);
    HookPaint(probe, "probe", &m_log, 0, &m_pixels);
    ASSERT_EQ(S_OK, g_mgr->CreateDrawCache(cached));

    // The first round fills the cache and the second finds it valid, so both ways of drawing meet
    // the same checks.
    for (const char *paint : {"filling the cache", "from the cache"}) {
        Paint();
        ASSERT_EQ(100, m_pixels.width) << paint;
        EXPECT_EQ(0x00FF00u, m_pixels.At(75, 5) & 0xFFFFFF) << paint;
        EXPECT_EQ(0xFF0000u, m_pixels.At(25, 25) & 0xFFFFFF) << paint;
        EXPECT_EQ(0x0000FFu, m_pixels.At(35, 35) & 0xFFFFFF) << paint;
        // Near the far corner of the cached frame, which ends at 60, to catch a cut or a shift;
        // (65, 65) lies just outside and must keep the root's white.
        EXPECT_EQ(0xFF0000u, m_pixels.At(58, 58) & 0xFFFFFF) << paint;
        EXPECT_EQ(0xFFFFFFu, m_pixels.At(65, 65) & 0xFFFFFF) << paint;
    }
}

} // namespace
