// The Flash draw object against our stand-in for the Flash control (registered under the Flash ProgID
// for the test's run only), and the real path of these machines: no Flash control installed.
#include "ActiveXTestSupport.h"
#include "atl/ComBSTR.h"
#include "draw/CFqCoFlashDraw.h"
#include "draw/CFqFlashDraw.h"
#include "fq/FqMetadataApi.h"
#include "fq/FqObjectApi.h"
#include "jv/JvData.h"
#include "pentrix/Pentrix.h"

namespace {

// Runs the Flash draw object through its Draw calls and watches what becomes of the control behind
// it. StandInFlash points the Flash ProgID at a test control class, so creation by ProgID ends in
// a TestControl whose records can be read. A canvas that knows its window, made by WindowCanvas,
// lets Draw create the control; a canvas without one can merely move and paint a control that
// exists. Results are read from the object's container, TestControl::last and real pixels.
const wchar_t kProgIdClsidKey[] = L"ShockwaveFlash.ShockwaveFlash\\CLSID";
const wchar_t kProgIdKey[] = L"ShockwaveFlash.ShockwaveFlash";
const wchar_t kMovie[] = L"C:\\movies\\intro.swf";

std::wstring GuidText(REFGUID guid)
{
    // A GUID in braces takes 38 characters and a terminating null, 39 in all, so 40 is enough.
    wchar_t text[40];
    StringFromGUID2(guid, text, 40);
    return text;
}

// The Flash ProgID naming the stand-in, for as long as it lives.
struct StandInFlash {
    StandInFlash()
    {
        HKEY key = nullptr;
        RegCreateKeyExW(HKEY_CLASSES_ROOT, kProgIdClsidKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr);
        std::wstring clsid = GuidText(CLSID_TestFlashControl);
        // A null value name sets the key's default value, where COM looks for the class id. The
        // size counts bytes including the terminating null: (38 + 1) * 2 = 78.
        RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE *>(clsid.c_str()),
                       static_cast<DWORD>((clsid.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
    }
    // Deletes from the ProgID key, one level above the key that was created, so that no empty
    // ProgID stays behind for the test that needs Flash to be absent.
    ~StandInFlash() { RegDeleteTreeW(HKEY_CLASSES_ROOT, kProgIdKey); }
};

atl::CComPtr<IFqFlashDraw> NewFlashDraw()
{
    atl::CComPtr<IFqFlashDraw> draw;
    Util::Fq::CreateObject(IID_IFqFlashDraw, draw);
    return draw;
}

// The cast is unchecked and holds just for objects of the CFqCoFlashDraw class, which is what
// NewFlashDraw is expected to make. It opens the implementation so that tests can see its
// container.
CFqFlashDraw &Impl(IFqFlashDraw *draw) { return static_cast<CFqCoFlashDraw *>(draw)->GetImpl(); }

// A canvas over a window's DC with the window set, as the window painting prepares it.
struct WindowCanvas {
    HostWindow &host;
    // Must stay declared before canvas: members are initialised in declaration order, and the
    // canvas is built from this DC.
    HDC dc;
    HPCANVAS canvas;
    explicit WindowCanvas(HostWindow &h) : host(h), dc(GetDC(h.hwnd)), canvas(CreateCanvasFromDC(dc))
    {
        SetCanvasWindow(canvas, h.hwnd);
    }
    ~WindowCanvas()
    {
        // The canvas goes first, as it was built on the DC that is released next.
        DeleteCanvas(canvas);
        ReleaseDC(host.hwnd, dc);
    }
};

} // namespace

class FlashDrawTest : public ActiveXTest {};

TEST_F(FlashDrawTest, WithoutFlashInstalledNothingIsCreatedOrPainted)
{
    // Removes a ProgID left by an earlier run that did not finish, so the lookup below sees a
    // machine without Flash.
    RegDeleteTreeW(HKEY_CLASSES_ROOT, kProgIdKey);
    CLSID clsid;
    ASSERT_FALSE(SUCCEEDED(CLSIDFromProgID(kFlashProgId, &clsid))) << "no Flash control on this machine";
    HostWindow host;
    atl::CComPtr<IFqFlashDraw> draw = NewFlashDraw();
    ASSERT_TRUE(draw);
    draw->put_file(atl::CComBSTR(kMovie));
    COLORREF before = host.Pixel(30, 30);
    {
        WindowCanvas target(host);
        RECT r = {10, 10, 100, 80};
        EXPECT_EQ(S_OK, draw->Draw(reinterpret_cast<UINT_PTR>(target.canvas), &r));
        // Painted a second time because the first attempt has already failed to create a control;
        // the repeat must stay just as quiet.
        EXPECT_EQ(S_OK, draw->Draw(reinterpret_cast<UINT_PTR>(target.canvas), &r));
    }
    EXPECT_EQ(nullptr, Impl(draw).GetContainer());
    EXPECT_EQ(before, host.Pixel(30, 30));
    EXPECT_EQ(m_aliveBefore, TestControl::alive);
}

TEST_F(FlashDrawTest, FirstWindowedPaintCreatesTheControlAndPlaysTheMovie)
{
    // Declared first so that it is destroyed last: the ProgID stays registered while the draw
    // object lives.
    StandInFlash flash;
    HostWindow host;
    atl::CComPtr<IFqFlashDraw> draw = NewFlashDraw();
    ASSERT_TRUE(draw);
    atl::CComPtr<IJvData> node;
    Util::Data::CreateJvData(&node);
    node->PutString(L"file", kMovie);
    EXPECT_EQ(S_OK, draw->ParseAttributes(node));
    atl::CComBSTR file;
    draw->get_file(&file);
    EXPECT_STREQ(kMovie, file.m_str);
    EXPECT_EQ(nullptr, Impl(draw).GetContainer()) << "nothing before the first paint";

    RECT r = {20, 30, 120, 90};
    {
        WindowCanvas target(host);
        EXPECT_EQ(S_OK, draw->Draw(reinterpret_cast<UINT_PTR>(target.canvas), &r));
    }
    ASSERT_TRUE(Impl(draw).GetContainer());
    TestControl *control = TestControl::last;
    ASSERT_TRUE(control);
    EXPECT_EQ(TestControlKind::Flash, control->kind);
    EXPECT_TRUE(control->windowless);
    EXPECT_EQ(L"transparent", control->wmode);
    EXPECT_EQ(kMovie, control->movie);
    EXPECT_EQ(1, control->plays);
    // The rectangle given to Draw becomes the control's position unchanged, and (60, 60), read
    // from the window below, lies inside it.
    EXPECT_TRUE(EqualRect(&r, &control->position));
    EXPECT_EQ(1, control->draws);
    EXPECT_EQ(kTestControlColor, host.Pixel(60, 60)) << "the control's view painted at the rectangle";

    // A new rectangle in the same window moves the control; no new one.
    RECT moved = {40, 40, 140, 100};
    {
        WindowCanvas target(host);
        draw->Draw(reinterpret_cast<UINT_PTR>(target.canvas), &moved);
    }
    EXPECT_EQ(control, TestControl::last);
    // One rectangle update for the move, and the play count stays at 1, so moving does not restart
    // the movie.
    EXPECT_EQ(1, control->objectRectsCalls);
    EXPECT_TRUE(EqualRect(&moved, &control->position));
    EXPECT_EQ(1, control->plays);

    // A new file while the control exists plays at once.
    draw->put_file(atl::CComBSTR(L"C:\\movies\\second.swf"));
    EXPECT_EQ(L"C:\\movies\\second.swf", control->movie);
    EXPECT_EQ(2, control->plays);
    EXPECT_EQ(S_OK, draw->Play());
    EXPECT_EQ(S_OK, draw->Stop());
    EXPECT_EQ(S_OK, draw->Pause());
    EXPECT_EQ(2, control->plays) << "play controls have no effect";
    draw.Release();
}

TEST_F(FlashDrawTest, PaintIntoAnotherWindowStartsAgainThere)
{
    StandInFlash flash;
    HostWindow first, second(400, 40);
    atl::CComPtr<IFqFlashDraw> draw = NewFlashDraw();
    draw->put_file(atl::CComBSTR(kMovie));
    RECT r = {0, 0, 50, 50};
    {
        WindowCanvas target(first);
        draw->Draw(reinterpret_cast<UINT_PTR>(target.canvas), &r);
    }
    TestControl *old = TestControl::last;
    ASSERT_TRUE(old);
    // The extra reference keeps the old control readable after the draw object has let it go. It
    // also keeps its address in use, so a new control cannot appear at the same place and spoil
    // the comparison of pointers.
    old->AddRef();
    {
        WindowCanvas target(second);
        draw->Draw(reinterpret_cast<UINT_PTR>(target.canvas), &r);
    }
    EXPECT_EQ(1, old->closeCalls) << "the old control was closed";
    EXPECT_NE(old, TestControl::last);
    EXPECT_EQ(kMovie, TestControl::last->movie) << "the movie loads again from the start";
    EXPECT_EQ(1, TestControl::last->plays);
    old->Release();
    draw.Release();
}

TEST_F(FlashDrawTest, OffscreenPaintsOnlyMoveAndPaintAnExistingControl)
{
    StandInFlash flash;
    HostWindow host;
    atl::CComPtr<IFqFlashDraw> draw = NewFlashDraw();
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 100, 100);
    HGDIOBJ old = SelectObject(memory, bitmap);
    // No SetCanvasWindow follows, and that is the whole difference from WindowCanvas: Draw finds
    // no window to create a control in.
    HPCANVAS offscreen = CreateCanvasFromDC(memory);
    RECT r = {10, 10, 60, 60};
    int alive = TestControl::alive;
    EXPECT_EQ(S_OK, draw->Draw(reinterpret_cast<UINT_PTR>(offscreen), &r));
    EXPECT_EQ(nullptr, Impl(draw).GetContainer()) << "no window yet: nothing created";
    EXPECT_EQ(alive, TestControl::alive);

    {
        WindowCanvas target(host);
        draw->Draw(reinterpret_cast<UINT_PTR>(target.canvas), &r);
    }
    TestControl *control = TestControl::last;
    RECT elsewhere = {20, 20, 70, 70};
    EXPECT_EQ(S_OK, draw->Draw(reinterpret_cast<UINT_PTR>(offscreen), &elsewhere));
    EXPECT_EQ(control, TestControl::last);
    EXPECT_TRUE(EqualRect(&elsewhere, &control->position)) << "the existing control moved";
    // (40, 40) lies inside the new rectangle. It was in the first one too, but that paint had no
    // control and left nothing there.
    EXPECT_EQ(kTestControlColor, GetPixel(memory, 40, 40)) << "and its view painted offscreen";
    DeleteCanvas(offscreen);
    // The bitmap has to be taken out of the DC first, since GDI does not delete a bitmap that is
    // still selected.
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    draw.Release();
}

TEST_F(FlashDrawTest, ControlRepaintsReachTheWindowOncePerPaint)
{
    StandInFlash flash;
    HostWindow host;
    atl::CComPtr<IFqFlashDraw> draw = NewFlashDraw();
    RECT r = {0, 0, 80, 60};
    WindowCanvas target(host);
    draw->Draw(reinterpret_cast<UINT_PTR>(target.canvas), &r);
    TestControl *control = TestControl::last;
    ASSERT_TRUE(control);
    // Each round lets one request through and drops the next two, then Draw makes the control
    // ready again. The second round is the proof of that last step, as it would fail if painting
    // did not rearm the site.
    for (int paint = 0; paint < 2; ++paint) {
        host.Validate();
        control->RequestRepaint();
        EXPECT_TRUE(host.HasUpdate()) << paint;
        host.Validate();
        control->RequestRepaint();
        control->RequestRepaint();
        EXPECT_FALSE(host.HasUpdate()) << "dropped until the next paint " << paint;
        draw->Draw(reinterpret_cast<UINT_PTR>(target.canvas), &r);
    }
    atl::CComPtr<IFqCalcSizeSupporter> measure;
    ASSERT_EQ(S_OK, measure.QueryFrom(draw));
    // Marker values: CalcSize reports success but must leave them alone.
    SIZE size = {7, 9};
    EXPECT_EQ(S_OK, measure->CalcSize(100, 100, &size));
    EXPECT_EQ(7, size.cx) << "no size written";
    measure.Release();
    draw.Release();
}
