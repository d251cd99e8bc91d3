// Canvases: handles, origins shared with the DC, clipping, canvases over foreign DCs, copies to DCs.
#include "PxTestUtil.h"

using namespace pxtest;

TEST(PentrixCanvas, HandlesAreCheckedAndSizesBounded) {
    EXPECT_EQ(0u, CreateCanvas(0, 10, 0));
    EXPECT_EQ(0u, CreateCanvas(10, -1, 0));
    EXPECT_EQ(0u, CreateCanvas(100000, 100000, 0));
    EXPECT_EQ(0u, CreateCanvasFromDC(nullptr));

    HPCANVAS c = CreateCanvas(8, 4, 0);
    ASSERT_NE(0u, c);
    SIZE sz = {};
    EXPECT_TRUE(GetCanvasSize(c, &sz));
    EXPECT_EQ(8, sz.cx);
    EXPECT_EQ(4, sz.cy);
    EXPECT_NE(nullptr, GetCanvasHandle(c));
    EXPECT_EQ(0u, CanvasPixel(c, 7, 3));  // cleared to transparent black

    HPTEXTURE t = CreateTexture(2, 2);
    ASSERT_NE(0u, t);
    EXPECT_EQ(nullptr, GetCanvasHandle((HPCANVAS)t));  // a texture is not a canvas
    EXPECT_EQ(nullptr, GetTextureHandle((HPTEXTURE)c));
    EXPECT_TRUE(DeleteTexture(t));

    EXPECT_TRUE(DeleteCanvas(c));
    EXPECT_FALSE(DeleteCanvas(c));  // stale handle
    EXPECT_EQ(nullptr, GetCanvasHandle(c));
    RECT r = {0, 0, 1, 1};
    EXPECT_FALSE(FillSolidRect(c, 0xFFFFFFFF, &r));
    HPCANVAS again = CreateCanvas(8, 4, 0);  // may reuse the slot, never the handle
    EXPECT_NE(c, again);
    DeleteCanvas(again);
}

TEST(PentrixCanvas, TemplateGivesFilterAndWindowIsKept) {
    CanvasHolder base(CreateCanvas(4, 4, 0));
    EXPECT_TRUE(SetCanvasFilter(base, PX_FILTER_ALPHA));
    EXPECT_EQ(PX_FILTER_ALPHA, GetCanvasFilter(base));
    CanvasHolder child(CreateCanvas(2, 2, base));
    EXPECT_EQ(PX_FILTER_ALPHA, GetCanvasFilter(child));
    EXPECT_EQ(nullptr, GetCanvasWindow(child));
    HWND w = GetDesktopWindow();
    EXPECT_TRUE(SetCanvasWindow(child, w));
    EXPECT_EQ(w, GetCanvasWindow(child));
}

TEST(PentrixCanvas, OriginsAreTheDcsOrigins) {
    CanvasHolder c(CreateCanvas(10, 10, 0));
    HDC dc = GetCanvasHandle(c);
    POINT old = {99, 99};
    EXPECT_TRUE(SetViewportOrg(c, -3, 2, &old));
    EXPECT_EQ(0, old.x);
    POINT vp;
    GetViewportOrgEx(dc, &vp);
    EXPECT_EQ(-3, vp.x);
    EXPECT_EQ(2, vp.y);
    SetWindowOrgEx(dc, 1, 1, nullptr);  // set through GDI, seen by Pentrix
    POINT wo = {};
    EXPECT_TRUE(GetWindowOrg(c, &wo));
    EXPECT_EQ(1, wo.x);
    EXPECT_EQ(1, wo.y);

    // device = logical - window origin + viewport origin = (5 - 1 - 3, 5 - 1 + 2) = (1, 6)
    RECT r = {5, 5, 6, 6};
    EXPECT_TRUE(FillSolidRect(c, 0xFF112233, &r));
    EXPECT_EQ(0xFF112233u, CanvasPixel(c, 1, 6));
    int painted = 0;
    for (DWORD p : CanvasPixels(c)) painted += p != 0;
    EXPECT_EQ(1, painted);
}

TEST(PentrixCanvas, DrawingObeysTheDcClipRegion) {
    CanvasHolder c(CreateCanvas(10, 10, 0));
    HDC dc = GetCanvasHandle(c);
    SetViewportOrg(c, 2, 0, nullptr);
    // A round-ish clip: two rectangles, selected in device coordinates.
    HRGN a = CreateRectRgn(0, 0, 4, 4);
    HRGN b = CreateRectRgn(6, 6, 10, 10);
    CombineRgn(a, a, b, RGN_OR);
    ExtSelectClipRgn(dc, a, RGN_COPY);
    DeleteObject(a);
    DeleteObject(b);
    RECT all = {-2, 0, 8, 10};  // the whole canvas in logical coordinates
    EXPECT_TRUE(FillSolidRect(c, 0xFFFFFFFF, &all));
    for (int y = 0; y < 10; y++)
        for (int x = 0; x < 10; x++) {
            bool inside = (x < 4 && y < 4) || (x >= 6 && y >= 6);
            EXPECT_EQ(inside ? 0xFFFFFFFFu : 0u, CanvasPixel(c, x, y)) << x << "," << y;
        }
    SelectClipRgn(dc, nullptr);
}

// A canvas over a caller's DC draws into whatever bitmap it holds: a top-down or bottom-up DIB section
// directly, a device-dependent bitmap through a copy.
TEST(PentrixCanvas, CanvasOverForeignDcs) {
    struct Case {
        const char* name;
        int kind;  // 0 top-down DIB, 1 bottom-up DIB, 2 compatible bitmap
    } cases[] = {{"top-down DIB", 0}, {"bottom-up DIB", 1}, {"compatible bitmap", 2}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        HDC screen = GetDC(nullptr);
        HDC mem = CreateCompatibleDC(screen);
        HBITMAP bmp;
        void* bits = nullptr;
        if (k.kind == 2) {
            bmp = CreateCompatibleBitmap(screen, 6, 5);
        } else {
            BITMAPINFO bi = {};
            bi.bmiHeader.biSize = sizeof bi.bmiHeader;
            bi.bmiHeader.biWidth = 6;
            bi.bmiHeader.biHeight = k.kind == 0 ? -5 : 5;
            bi.bmiHeader.biPlanes = 1;
            bi.bmiHeader.biBitCount = 32;
            bmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        }
        ReleaseDC(nullptr, screen);
        HGDIOBJ old = SelectObject(mem, bmp);
        RECT whole = {0, 0, 6, 5};
        FillRect(mem, &whole, (HBRUSH)GetStockObject(BLACK_BRUSH));

        HPCANVAS c = CreateCanvasFromDC(mem);
        ASSERT_NE(0u, c);
        EXPECT_EQ(mem, GetCanvasHandle(c));
        SetViewportOrg(c, -1, -1, nullptr);
        RECT r = {2, 2, 4, 3};  // device (1, 1)-(3, 2)
        EXPECT_TRUE(FillSolidRect(c, 0xFF0000FF, &r));
        EXPECT_TRUE(DeleteCanvas(c));
        SetViewportOrgEx(mem, 0, 0, nullptr);

        // Read back through GDI: blue where filled, black elsewhere.
        BITMAPINFO bi = {};
        bi.bmiHeader.biSize = sizeof bi.bmiHeader;
        bi.bmiHeader.biWidth = 6;
        bi.bmiHeader.biHeight = -5;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        DWORD px[30] = {};
        SelectObject(mem, old);
        ASSERT_EQ(5, GetDIBits(mem, bmp, 0, 5, px, &bi, DIB_RGB_COLORS));
        for (int y = 0; y < 5; y++)
            for (int x = 0; x < 6; x++) {
                bool in = x >= 1 && x < 3 && y == 1;
                EXPECT_EQ(in ? 0x0000FFu : 0u, px[y * 6 + x] & 0xFFFFFF) << x << "," << y;
            }
        DeleteDC(mem);
        DeleteObject(bmp);
    }
}

TEST(PentrixCanvas, GdiTransCanvasCopiesAndBlends) {
    CanvasHolder c(CreateCanvas(4, 4, 0));
    FillCanvasRaw(c, 0xFF804020);
    SetCanvasPixel(c, 1, 1, 0xFF00FF00);

    CanvasHolder target(CreateCanvas(6, 6, 0));
    FillCanvasRaw(target, 0xFF000000);
    HDC dc = GetCanvasHandle(target);
    RECT src = {1, 1, 3, 3}, dst = {2, 3, 4, 5};
    EXPECT_TRUE(GdiTransCanvas(dc, &dst, c, &src, 255));
    EXPECT_EQ(0x00FF00u, CanvasPixel(target, 2, 3) & 0xFFFFFF);
    EXPECT_EQ(0x804020u, CanvasPixel(target, 3, 4) & 0xFFFFFF);
    EXPECT_EQ(0u, CanvasPixel(target, 1, 3) & 0xFFFFFF);

    // Half alpha over black halves every channel (within GDI's rounding).
    FillCanvasRaw(target, 0xFF000000);
    RECT d2 = {0, 0, 4, 4};
    EXPECT_TRUE(GdiTransCanvas(dc, &d2, c, nullptr, 128));
    DWORD p = CanvasPixel(target, 0, 0);
    EXPECT_NEAR(0x40, (int)R(p), 1);
    EXPECT_NEAR(0x20, (int)G(p), 1);
    EXPECT_NEAR(0x10, (int)B(p), 1);
    EXPECT_FALSE(GdiTransCanvas(nullptr, &d2, c, nullptr, 255));
    EXPECT_TRUE(GdiTransCanvas(dc, &d2, c, nullptr, 0));  // nothing to do
}

TEST(PentrixCanvas, LockRecordHasSixFields) {
    static_assert(sizeof(PXLOCKBITS) == 24, "six 32-bit fields");
    TextureHolder t(CreateTexture(5, 3));
    PXLOCKBITS lk = {};
    ASSERT_TRUE(LockTextureBits(t, &lk, 0));
    const DWORD* f = (const DWORD*)&lk;
    EXPECT_EQ(5u, f[1]);
    EXPECT_EQ(3u, f[2]);
    EXPECT_EQ(20u, f[3]);
    EXPECT_EQ((DWORD)(UINT_PTR)lk.bits, f[5]);
    EXPECT_TRUE(UnlockTextureBits(t, 0));
    EXPECT_FALSE(UnlockTextureBits(t, 0));  // not locked any more
    EXPECT_FALSE(LockTextureBits(t, nullptr, 0));
}

// Each draw follows the clip region selected at that moment (device coordinates, whatever the origins),
// also when it changed since the last draw on the canvas: none, one rectangle, an empty region, two
// rectangles, and none again.
TEST(PentrixCanvas, EachDrawFollowsTheClipSelectedSinceTheLastOne) {
    CanvasHolder c(CreateCanvas(10, 10, 0));
    HDC dc = GetCanvasHandle(c);
    SetViewportOrg(c, 2, 1, nullptr);
    const RECT all = {-2, -1, 8, 9};  // the whole canvas in logical coordinates
    const struct {
        const char* name;
        std::vector<RECT> clip;  // device rectangles; empty for no clip region
        bool emptyRegion;
    } cases[] = {
        {"one rectangle", {{1, 2, 5, 7}}, false},
        {"no clip", {}, false},
        {"an empty region", {}, true},
        {"two rectangles", {{0, 0, 3, 3}, {6, 5, 10, 10}}, false},
        {"another rectangle", {{4, 0, 10, 2}}, false},
        {"no clip again", {}, false},
    };
    DWORD colour = 0xFF000010;
    for (const auto& k : cases) {
        if (k.clip.empty() && !k.emptyRegion) {
            SelectClipRgn(dc, nullptr);
        } else {
            HRGN region = CreateRectRgn(0, 0, 0, 0);
            for (const RECT& r : k.clip) {
                HRGN part = CreateRectRgnIndirect(&r);
                CombineRgn(region, region, part, RGN_OR);
                DeleteObject(part);
            }
            SelectClipRgn(dc, region);
            DeleteObject(region);
        }
        const std::vector<DWORD> before = CanvasPixels(c);
        colour += 0x10;
        EXPECT_TRUE(FillSolidRect(c, colour, &all)) << k.name;
        for (int y = 0; y < 10; y++)
            for (int x = 0; x < 10; x++) {
                bool inside = k.clip.empty() && !k.emptyRegion;
                for (const RECT& r : k.clip) inside = inside || (x >= r.left && x < r.right && y >= r.top && y < r.bottom);
                EXPECT_EQ(inside ? colour : before[y * 10 + x], CanvasPixel(c, x, y)) << k.name << ": " << x << "," << y;
            }
    }
    SelectClipRgn(dc, nullptr);
}
