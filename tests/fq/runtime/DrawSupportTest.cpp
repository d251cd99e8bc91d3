/*
 * Draws through the helpers under test and reads the results back as raw pixels, so each
 * expectation is an exact 32-bit value or an exact edge. The pixel and texel helpers lock a
 * surface for one access and unlock it again. A stub view fills its bounds and records how it was
 * called, which lets the view tests tell a direct draw from one that goes through another DC. The
 * remaining tests check the painting state, the clip guard, text parsing and node creation by
 * return values and untouched outputs.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "runtime/FqDrawSupport.h"

namespace {

// Answers a marker value when the lock fails, so the caller's comparison fails instead of reading
// through a null pointer. The row offset is added before the cast to DWORD because the pitch is
// not counted in pixels. Nothing checks x and y, so they must lie on the canvas.
DWORD PixelAt(HPCANVAS canvas, int x, int y)
{
    PXLOCKBITS lock = {};
    if (!LockCanvasBits(canvas, &lock, 0))
        return 0xDEADBEEF;
    DWORD value = reinterpret_cast<DWORD *>(lock.bits + y * lock.pitch)[x];
    UnlockCanvasBits(canvas, 0);
    return value;
}

DWORD TexelAt(HPTEXTURE texture, int x, int y)
{
    PXLOCKBITS lock = {};
    if (!LockTextureBits(texture, &lock, 0))
        return 0xDEADBEEF;
    DWORD value = reinterpret_cast<DWORD *>(lock.bits + y * lock.pitch)[x];
    UnlockTextureBits(texture, 0);
    return value;
}

// A failed lock ends only this helper, since a fatal assertion returns from the function it stands
// in; the calling test is marked failed but runs on.
void SetTexel(HPTEXTURE texture, int x, int y, DWORD value)
{
    PXLOCKBITS lock = {};
    ASSERT_TRUE(LockTextureBits(texture, &lock, 0));
    reinterpret_cast<DWORD *>(lock.bits + y * lock.pitch)[x] = value;
    UnlockTextureBits(texture, 0);
}

// A control view that paints its bounds with an opaque GDI brush (GDI leaves alpha at 0).
class TestView : public IViewObject {
public:
    explicit TestView(COLORREF color) : m_color(color) {}
    // The reference counts are fixed because the views are locals of the tests: no Release may
    // ever destroy one.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void **out) override
    {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    HRESULT STDMETHODCALLTYPE Draw(DWORD aspect, LONG index, void *, DVTARGETDEVICE *, HDC, HDC hdc,
                                   LPCRECTL bounds, LPCRECTL, BOOL(STDMETHODCALLTYPE *)(ULONG_PTR), ULONG_PTR) override
    {
        // The count tells how many passes the helper made; the other fields keep just the latest
        // call, so with two passes they describe the second.
        ++draws;
        lastAspect = aspect;
        lastIndex = index;
        lastDC = hdc;
        RECT rc = {bounds->left, bounds->top, bounds->right, bounds->bottom};
        HBRUSH brush = CreateSolidBrush(m_color);
        FillRect(hdc, &rc, brush);
        DeleteObject(brush);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetColorSet(DWORD, LONG, void *, DVTARGETDEVICE *, HDC, LOGPALETTE **) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Freeze(DWORD, LONG, void *, DWORD *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Unfreeze(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetAdvise(DWORD, DWORD, IAdviseSink *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetAdvise(DWORD *, DWORD *, IAdviseSink **) override { return E_NOTIMPL; }

    int draws = 0;
    DWORD lastAspect = 0;
    LONG lastIndex = 0;
    HDC lastDC = nullptr;

private:
    COLORREF m_color;
};

// Owns the canvas for the length of a test, so it is deleted even when a fatal assertion leaves
// the test early.
class Canvas {
public:
    Canvas(int w, int h) : handle(CreateCanvas(w, h, 0)) {}
    ~Canvas() { DeleteCanvas(handle); }
    HPCANVAS handle;
};

} // namespace

TEST(PaintingState, ProcessWideFlagAndRectangle)
{
    RECT paint = {1, 2, 30, 40};
    Util::Fq::SetPaintingState(TRUE, &paint);
    EXPECT_TRUE(Util::Fq::IsPainting());

    // Another thread (another window's code) sees the same state.
    BOOL seenPainting = FALSE;
    RECT seenRect = {};
    // The thread writes to locals captured by reference; join comes before they are read, so they
    // are complete and still alive.
    std::thread([&] {
        seenPainting = Util::Fq::IsPainting();
        Util::Fq::GetPaintingRect(&seenRect);
    }).join();
    EXPECT_TRUE(seenPainting);
    EXPECT_TRUE(EqualRect(&paint, &seenRect));

    // Ending the paint without a rectangle keeps the last one.
    Util::Fq::SetPaintingState(FALSE, nullptr);
    EXPECT_FALSE(Util::Fq::IsPainting());
    RECT after = {};
    Util::Fq::GetPaintingRect(&after);
    EXPECT_TRUE(EqualRect(&paint, &after));
}

TEST(TexturePixels, FillSetsEveryPixel)
{
    // Unequal sides make a mix-up of width and height show.
    HPTEXTURE texture = CreateTexture(5, 3);
    ASSERT_NE(0u, texture);
    // All four bytes differ, so a swapped channel or a lost alpha would be noticed.
    Util::Fq::FillTexture(texture, 0x80402010);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(0x80402010u, TexelAt(texture, x, y)) << x << "," << y;
    DeleteTexture(texture);
    Util::Fq::FillTexture(texture, 0); // a dead handle is ignored
}

TEST(TexturePixels, AlphaFromBlackAndWhitePair)
{
    HPTEXTURE black = CreateTexture(3, 1), white = CreateTexture(3, 1);
    // Opaque red, nothing at all, and half-covering grey: over black / over white.
    SetTexel(black, 0, 0, 0x00FF0000);
    // The expected alpha is 255 minus the difference between white and black. Red is the same on
    // both, giving 255; the empty texel differs by 255, giving 0; the grey differs by 0xBF - 0x40
    // = 127, giving 128, or 0x80. The colour stays as it was over black.
    SetTexel(white, 0, 0, 0x00FF0000);
    SetTexel(black, 1, 0, 0x00000000);
    SetTexel(white, 1, 0, 0x00FFFFFF);
    SetTexel(black, 2, 0, 0x00404040);
    SetTexel(white, 2, 0, 0x00BFBFBF);
    Util::Fq::DeriveAlphaFromPair(black, white);
    EXPECT_EQ(0xFFFF0000u, TexelAt(black, 0, 0));
    EXPECT_EQ(0x00000000u, TexelAt(black, 1, 0));
    EXPECT_EQ(0x80404040u, TexelAt(black, 2, 0));
    // The white texture is only an input: the result is written to the black one alone.
    EXPECT_EQ(0x00BFBFBFu, TexelAt(white, 2, 0));

    HPTEXTURE other = CreateTexture(2, 1);
    SetTexel(black, 0, 0, 0x00123456);
    Util::Fq::DeriveAlphaFromPair(black, other);
    EXPECT_EQ(0x00123456u, TexelAt(black, 0, 0)) << "sizes differ: nothing changes";
    DeleteTexture(black);
    DeleteTexture(white);
    DeleteTexture(other);
}

TEST(ViewObjectToCanvas, CanvasWithoutAlphaDrawsOnceDirectly)
{
    Canvas canvas(40, 30);
    TestView view(RGB(0, 0, 255));
    RECT bounds = {10, 5, 20, 15};
    EXPECT_EQ(1, Util::Fq::DrawViewObjectToCanvas(canvas.handle, &view, &bounds));
    EXPECT_EQ(1, view.draws);
    EXPECT_EQ((DWORD)DVASPECT_CONTENT, view.lastAspect);
    EXPECT_EQ(GetCanvasHandle(canvas.handle), view.lastDC);
    // The top byte is masked off because a GDI fill does not set alpha. The view's blue sits in
    // the high byte of a COLORREF but in the low byte of a pixel.
    EXPECT_EQ(0x0000FFu, PixelAt(canvas.handle, 12, 7) & 0xFFFFFF);
}

TEST(ViewObjectToCanvas, CanvasWithAlphaGetsOpaquePixelsWhereTheViewDrew)
{
    Canvas canvas(40, 30);
    SetCanvasFilter(canvas.handle, PX_FILTER_ALPHA);
    TestView view(RGB(255, 0, 0));
    RECT bounds = {10, 5, 20, 15};
    EXPECT_EQ(1, Util::Fq::DrawViewObjectToCanvas(canvas.handle, &view, &bounds));
    EXPECT_EQ(2, view.draws);
    // The last draw went to a DC other than the canvas's own, unlike the case without alpha.
    EXPECT_NE(GetCanvasHandle(canvas.handle), view.lastDC);

    // Inside the bounds: opaque red; outside: still transparent.
    EXPECT_EQ(0xFFFF0000u, PixelAt(canvas.handle, 10, 5));
    // Right and bottom are exclusive: 19,14 is the last pixel inside the bounds, and 20,14 is
    // already outside.
    EXPECT_EQ(0xFFFF0000u, PixelAt(canvas.handle, 19, 14));
    EXPECT_EQ(0u, PixelAt(canvas.handle, 9, 5));
    EXPECT_EQ(0u, PixelAt(canvas.handle, 20, 14));
    EXPECT_EQ(0u, PixelAt(canvas.handle, 25, 20)) << "the drawing stays at its bounds";
}

TEST(ViewObjectToCanvas, AlphaPathHonoursOriginsAndClip)
{
    Canvas canvas(40, 30);
    SetCanvasFilter(canvas.handle, PX_FILTER_ALPHA);
    HDC dc = GetCanvasHandle(canvas.handle);
    // Logical (100, 100) is device (0, 0); only device (5, 5)-(25, 25) may be painted.
    SetWindowOrg(canvas.handle, 100, 100, nullptr);
    // A clip region is in device coordinates, so the window origin does not shift it. The bounds
    // map to device 0 to 30, and the clip cuts them to 5 to 25.
    HRGN clip = CreateRectRgn(5, 5, 25, 25);
    SelectClipRgn(dc, clip);
    // SelectClipRgn works on a copy, so the region can be deleted at once.
    DeleteObject(clip);

    TestView view(RGB(0, 255, 0));
    RECT bounds = {100, 100, 130, 130};
    Util::Fq::DrawViewObjectToCanvas(canvas.handle, &view, &bounds);
    SelectClipRgn(dc, nullptr);
    EXPECT_EQ(0xFF00FF00u, PixelAt(canvas.handle, 5, 5));
    EXPECT_EQ(0xFF00FF00u, PixelAt(canvas.handle, 24, 24));
    EXPECT_EQ(0u, PixelAt(canvas.handle, 4, 4));
    EXPECT_EQ(0u, PixelAt(canvas.handle, 25, 25));
}

TEST(ClipGuard, RectangleInLogicalCoordinatesAndRestore)
{
    Canvas canvas(40, 30);
    HDC dc = GetCanvasHandle(canvas.handle);
    SetViewportOrg(canvas.handle, 10, 0, nullptr); // logical x = device x - 10
    RECT all = {-10, 0, 30, 30};
    {
        // The inner scope ends the guard before the pixels are checked. Its logical rectangle
        // covers device x 10 to 15, which is why 14 is painted and 9 and 15 are not.
        CFqDCClipGuard guard(dc, RECT{0, 0, 5, 5});
        FillSolidRect(canvas.handle, 0xFF112233, &all);
    }
    EXPECT_EQ(0xFF112233u, PixelAt(canvas.handle, 10, 0));
    EXPECT_EQ(0xFF112233u, PixelAt(canvas.handle, 14, 4));
    EXPECT_EQ(0u, PixelAt(canvas.handle, 9, 0));
    EXPECT_EQ(0u, PixelAt(canvas.handle, 15, 4));
    // After the scope the whole surface can be painted again, and the origin is unchanged.
    FillSolidRect(canvas.handle, 0xFF445566, &all);
    // This pixel lies outside the guarded rectangle, so it changes only if the clip has been
    // lifted.
    EXPECT_EQ(0xFF445566u, PixelAt(canvas.handle, 0, 29));
    POINT org = {};
    GetViewportOrg(canvas.handle, &org);
    EXPECT_EQ(10, org.x);
}

TEST(ClipGuard, RegionIsMovedInPlaceAndStaysTheCallers)
{
    Canvas canvas(40, 30);
    HDC dc = GetCanvasHandle(canvas.handle);
    SetWindowOrg(canvas.handle, 0, 10, nullptr); // logical y = device y + 10
    // Given in logical coordinates: y 10 to 14 becomes device 0 to 4 once the guard has taken the
    // origin into account.
    HRGN region = CreateRectRgn(0, 10, 4, 14);
    RECT all = {0, 10, 40, 40};
    {
        CFqDCClipGuard guard(dc, region);
        FillSolidRect(canvas.handle, 0xFF0000FF, &all);
    }
    RECT box = {};
    // Asked after the guard is gone: an error here would mean that the guard had deleted a region
    // which the caller still owns and deletes below.
    ASSERT_NE(ERROR, GetRgnBox(region, &box));
    EXPECT_EQ(0, box.top) << "moved to device coordinates";
    EXPECT_EQ(0xFF0000FFu, PixelAt(canvas.handle, 3, 3));
    EXPECT_EQ(0u, PixelAt(canvas.handle, 4, 3));
    EXPECT_EQ(0u, PixelAt(canvas.handle, 0, 4));
    DeleteObject(region);
}

TEST(ValueTexts, ColourForms)
{
    const struct {
        const wchar_t *text;
        HRESULT hr;
        COLORREF color;
    } cases[] = {
        {L"FF0000", S_OK, 0x0000FF},     // red lands in the low byte
        {L"00ff00", S_OK, 0x00FF00},
        {L"0000FF", S_OK, 0xFF0000},
        {L"rgb(0,128,255)", S_OK, 0xFF8000},
        {L"rgb(300,0,0)", S_OK, 44},     // low byte of red
        {L"12zz", S_OK, 0x120000},       // hexadecimal up to the first non-digit
        {L"#FF0000", E_FAIL, 0xABCDEF},
        {L"", E_FAIL, 0xABCDEF},
        {L"rgb(1,2)", E_FAIL, 0xABCDEF},
    };
    for (const auto &c : cases) {
        // Set afresh for each case, so the failing ones can show that the output is left
        // untouched.
        COLORREF color = 0xABCDEF;
        EXPECT_EQ(c.hr, Util::Fq::ParseColorValue(c.text, &color)) << c.text;
        EXPECT_EQ(c.color, color) << c.text;
    }
    EXPECT_EQ(E_FAIL, Util::Fq::ParseColorValue(nullptr, nullptr));
}

TEST(ValueTexts, Numbers)
{
    double value = -1;
    EXPECT_EQ(S_OK, Util::Fq::ParseDoubleValue(L"2.5", &value));
    EXPECT_DOUBLE_EQ(2.5, value);
    // Relies on the 2.5 left by the call before, so the order of these calls matters.
    EXPECT_EQ(S_OK, Util::Fq::ParseDoubleValue(L"", &value));
    EXPECT_DOUBLE_EQ(2.5, value) << "empty text leaves the value";
    // Text without a number still succeeds and gives 0, so S_OK does not tell that a number was
    // read.
    EXPECT_EQ(S_OK, Util::Fq::ParseDoubleValue(L"abc", &value));
    EXPECT_DOUBLE_EQ(0.0, value);
}

TEST(DataNode, CreatesAnEmptyNode)
{
    IJvData *node = nullptr;
    // Fatal, as is the null check after it, so that Release is never called through a null
    // pointer. The caller owns the new node and must release it.
    ASSERT_EQ(S_OK, Util::Fq::CreateDataNode(&node));
    ASSERT_NE(nullptr, node);
    node->Release();
    EXPECT_EQ(E_FAIL, Util::Fq::CreateDataNode(nullptr));
}
