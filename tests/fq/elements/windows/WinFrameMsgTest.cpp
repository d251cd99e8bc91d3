// The window element's own frame messages with the real route: hit codes of the sizing border and
// the caption from real WM_NCHITTEST, the track sizes of WM_GETMINMAXINFO, and closes that a 288
// listener cancels.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "FqDraw.h"
#include "fq/FqElementApi.h"
#include "fq/FqEventIds.h"
#include "fq/FqMetadataApi.h"
#include "runtime/FqComClass.h"
#include "TestDispatchObject.h"
#include "WinTestSupport.h"

namespace {

// Sends real window messages to a window element that runs on the real route, and reads back what
// the system would see: hit codes, track sizes, the window region, painted pixels, and whether a
// close goes through. The fixture registers the route and counts elements, but leaves making the
// window to the tests, because one of them takes over a window it did not create. MakeWindow or
// SubclassWindow must therefore come before HitAt or any other message. TearDown destroys the
// window, then releases the controls and the element, and checks that the element count is back
// where it began.
HRESULT MakeRealRoute(void **out)
{
    return FqCreateComInstance(FqClass_CFqCoMessageRoute, nullptr, IID_IFqMessageRoute, out);
}

// Hears the close events (and only those) of one window; can cancel the close.
class CloseListener : public TestStackDispatch<IFqEventListener, &IID_IFqEventListener> {
public:
    STDMETHOD(OnEvent)(int id, IFqEventSupporter *, IJvData *args) override
    {
        if (id == FQEVT_WINCLOSING || id == FQEVT_WINCLOSE)
            heard.push_back(id);
        if (id == FQEVT_WINCLOSING && args) {
            // The flag is read whether or not the close is cancelled, so both halves of the close
            // test can check it.
            Util::Metadata::GetBOOL(args, L"bExitProgram", &exitProgram);
            if (cancel)
                Util::Metadata::PutBOOL(args, L"bCancelClose", TRUE);
        }
        return S_OK;
    }
    // Kept in order of arrival, so a test can check the sequence of events as well as their
    // presence.
    std::vector<int> heard;
    BOOL cancel = FALSE;
    // Neither TRUE nor FALSE, so a test can tell that the event really supplied a value.
    BOOL exitProgram = -1;
};

// A 4x4 24-bit BMP, opaque green but for magenta (keyed out) in its top-left pixel.
std::wstring WriteKeyedCornerBmp()
{
    const int side = 4, rowBytes = side * 3; // 12: already a multiple of 4
    // The pixels start after a 14-byte file header and a 40-byte info header, at 54. With 12 * 4 =
    // 48 pixel bytes the file is 102 bytes long.
    const DWORD pixelBytes = rowBytes * side, offset = 14 + 40;
    std::string file(offset + pixelBytes, '\0');
    // BMP fields are little-endian, low byte first. The string starts zero-filled, so fields not
    // written below, such as the compression, stay 0, which means uncompressed.
    auto put16 = [&](size_t at, WORD v) { file[at] = char(v & 0xFF); file[at + 1] = char(v >> 8); };
    auto put32 = [&](size_t at, DWORD v) { put16(at, WORD(v & 0xFFFF)); put16(at + 2, WORD(v >> 16)); };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, offset + pixelBytes);
    put32(10, offset);
    put32(14, 40);
    put32(18, side);
    // A positive height means the rows are stored bottom up, which the pixel loop relies on.
    put32(22, side);
    put16(26, 1);
    put16(28, 24);
    put32(34, pixelBytes);
    for (int row = 0; row < side; ++row) // bottom row first
        for (int x = 0; x < side; ++x) {
            // The top row is the last one stored, row 3, so the keyed pixel sits at 54 + 3 * 12 =
            // 90 in the file.
            const bool keyed = row == side - 1 && x == 0;
            char *p = &file[offset + row * rowBytes + x * 3];
            p[0] = keyed ? char(0xFF) : 0; // blue
            p[1] = keyed ? 0 : char(0xFF); // green
            p[2] = keyed ? char(0xFF) : 0; // red
        }
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    // The process id keeps test runs that share a temp folder apart. The caller deletes the file.
    std::wstring path = std::wstring(temp) + L"fq_win_region_" + std::to_wstring(GetCurrentProcessId()) + L".bmp";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // its path is returned.
    std::ofstream(path.c_str(), std::ios::binary).write(file.data(), static_cast<std::streamsize>(file.size()));
    return path;
}

class WinFrameMsgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!FqHasComCreator(FqClass_CFqCoMessageRoute))
            GTEST_SKIP() << "no message route in this build";
        Util::Fq::RegisterObjectCreator(IID_IFqMessageRoute, &MakeRealRoute);
        m_startElements = GetFqElementCount();
    }
    void TearDown() override
    {
        if (IsSkipped())
            return;
        // The close test has already lost its window by now, hence the IsWindow check.
        if (m_hwnd && IsWindow(m_hwnd))
            DestroyWindow(m_hwnd);
        PumpMessages();
        for (IFqControl *control : m_controls)
            control->Release();
        if (m_win)
            m_win->Release();
        EXPECT_EQ(m_startElements, GetFqElementCount());
        RouteFactory::Install();
    }
    // A framework-made window at (100, 100)-(500, 400).
    void MakeWindow()
    {
        m_win = NewWin();
        ASSERT_TRUE(m_win);
        // A bare popup has no system border or caption, so a client point is its screen point
        // minus (100, 100).
        ASSERT_EQ(S_OK, m_win->CreateWin(nullptr, WS_POPUP | WS_VISIBLE, 0, L"frame", 100, 100, 400, 300, nullptr,
                                         nullptr));
        m_hwnd = HwndOf(m_win);
        PumpMessages();
    }
    // The rectangle is in client coordinates and ncHitTest is the code the control answers with.
    // The fixture keeps the reference and the order of adding, which tests use as an index.
    IFqControl *AddControl(RECT rect, int ncHitTest)
    {
        IFqControl *control = NewControl(rect);
        control->put_ncHitTest(ncHitTest);
        m_win->InsertChild(control, nullptr);
        m_controls.push_back(control);
        return control;
    }
    // WM_NCHITTEST takes screen coordinates, so a point inside the window includes its (100, 100)
    // origin.
    LRESULT HitAt(int x, int y) { return SendMessageW(m_hwnd, WM_NCHITTEST, 0, MAKELPARAM(x, y)); }

    IFqWin *m_win = nullptr;
    HWND m_hwnd = nullptr;
    std::vector<IFqControl *> m_controls;
    unsigned int m_startElements = 0;
};

TEST_F(WinFrameMsgTest, SizingBorderAndCaptionCodesFromRealHitTests)
{
    MakeWindow();
    // With the window at (100, 100)-(500, 400), (499, 112) is 12 down the right edge and still
    // gets a corner code, while (120, 104) is 20 along the top and gets the plain edge code.
    struct Case {
        int x, y;
        LRESULT code;
    } cases[] = {
        {104, 110, HTTOPLEFT},     // on the left border, within the corner's reach down the edge
        {110, 104, HTTOPLEFT},     // on the top border, within the corner's reach along it
        {120, 104, HTTOP},
        {120, 105, HTCAPTION},     // the top test is strict: 5 is not < 5, no frame claims the point
        {499, 112, HTTOPRIGHT},
        {104, 390, HTBOTTOMLEFT},
        {497, 397, HTBOTTOMRIGHT},
        {102, 250, HTLEFT},
        {497, 250, HTRIGHT},
        {300, 396, HTBOTTOM},
        {300, 250, HTCAPTION},     // an empty area drags the window
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.code, HitAt(c.x, c.y)) << c.x << "," << c.y;

    // No left border: no left codes; the point belongs to the top-left frames' search then.
    m_win->put_border(0, 5, 5, 5);
    // The sides go left, top, right, bottom. With a left width of 0, a point 2 in from the left is
    // no longer on a border, and one 4 along and 2 down is on the top border alone.
    EXPECT_EQ(HTCAPTION, HitAt(102, 250));
    EXPECT_EQ(HTTOP, HitAt(104, 102));
    EXPECT_EQ(HTCAPTION, HitAt(104, 390));
}

TEST_F(WinFrameMsgTest, FramesUnderThePointDecideUnlessTheyAnswerCaptionOrNowhere)
{
    MakeWindow();
    // A client frame over a caption frame over a nowhere frame: the deepest that claims the point wins.
    AddControl({50, 50, 250, 250}, HTCLIENT);
    IFqControl *caption = AddControl({60, 60, 200, 200}, HTCAPTION);
    AddControl({70, 70, 150, 150}, HTNOWHERE);
    // The point (80, 80) lies in all three frames. Nowhere and caption do not settle it, so the
    // search reaches the client frame under them.
    EXPECT_EQ(HTCLIENT, HitAt(100 + 80, 100 + 80)) << "nowhere and caption pass the point on";
    EXPECT_EQ(HTCAPTION, HitAt(100 + 300, 100 + 270)) << "outside every frame";
    // A hidden frame is not asked.
    caption->put_hidden(TRUE);
    // Only the nowhere frame is left visible, so the answer falls back to that of an empty area. A
    // hidden client frame that was still asked would give HTCLIENT.
    m_controls[0]->put_hidden(TRUE);
    EXPECT_EQ(HTCAPTION, HitAt(100 + 80, 100 + 80));
}

TEST_F(WinFrameMsgTest, FixedSizeDragsByTheBorderFixedPositionIsAllClient)
{
    MakeWindow();
    AddControl({50, 50, 250, 250}, HTCLIENT);
    // The same corner point gave HTTOPLEFT in the first test; with a fixed size the border moves
    // the window instead of sizing it.
    ASSERT_EQ(S_OK, m_win->put_fixSize(TRUE));
    EXPECT_EQ(HTCAPTION, HitAt(104, 110)) << "a corner drags";
    EXPECT_EQ(HTCAPTION, HitAt(300, 396));
    EXPECT_EQ(HTCLIENT, HitAt(200, 200));
    // Both flags are set now. With no caption or border code left, the system has nothing to start
    // a move or a resize from.
    ASSERT_EQ(S_OK, m_win->put_fixPosition(TRUE));
    EXPECT_EQ(HTCLIENT, HitAt(104, 110));
    EXPECT_EQ(HTCLIENT, HitAt(300, 380));
}

TEST_F(WinFrameMsgTest, ASubclassedWindowKeepsTheSystemsNonClientAnswers)
{
    HWND plain = NewPlainWindow();
    ASSERT_TRUE(plain);
    MoveWindow(plain, 100, 100, 400, 300, FALSE);
    RECT client = {};
    GetClientRect(plain, &client);
    // The middle of the client area is used because this window may have a system frame, so fixed
    // offsets from its corner could land on that.
    POINT inside = {client.right / 2, client.bottom / 2};
    ClientToScreen(plain, &inside);
    m_win = NewWin();
    ASSERT_EQ(S_OK, m_win->SubclassWindow(plain));
    // Hands the window to TearDown, which destroys it like one made by MakeWindow.
    m_hwnd = plain;
    EXPECT_EQ(HTCLIENT, HitAt(inside.x, inside.y)) << "no caption dragging on a window taken over";
}

TEST_F(WinFrameMsgTest, TrackSizesKeepTheMinimumAndTheBorderOutsideTheWorkArea)
{
    MakeWindow();
    m_win->put_minSize(300, 200);
    // Four different widths, so a mix-up of sides would change the sums below.
    m_win->put_border(4, 6, 8, 10);
    MINMAXINFO info = {};
    SendMessageW(m_hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(300, info.ptMinTrackSize.x);
    EXPECT_EQ(200, info.ptMinTrackSize.y);

    MONITORINFO monitor = {};
    monitor.cbSize = sizeof(monitor);
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(m_hwnd, MONITOR_DEFAULTTONEAREST), &monitor));
    const RECT &work = monitor.rcWork;
    // The maximised window is placed relative to its monitor and grows past the work area by its
    // border. For a 1920 x 1040 work area at the origin of its monitor that gives position (-4,
    // -6) and size 1932 x 1056.
    EXPECT_EQ(work.left - 4 - monitor.rcMonitor.left, info.ptMaxPosition.x);
    EXPECT_EQ(work.top - 6 - monitor.rcMonitor.top, info.ptMaxPosition.y);
    EXPECT_EQ(work.right - work.left + 4 + 8, info.ptMaxSize.x);
    EXPECT_EQ(work.bottom - work.top + 6 + 10, info.ptMaxSize.y);
    EXPECT_EQ(info.ptMaxSize.x, info.ptMaxTrackSize.x);
    EXPECT_EQ(info.ptMaxSize.y, info.ptMaxTrackSize.y);

    // No minimum: the system's own value stays.
    m_win->put_minSize(-1, 150);
    MINMAXINFO partly = {};
    // Marker values: with -1 as the minimum width the 17 must survive, while the height of 150
    // replaces the 19.
    partly.ptMinTrackSize = {17, 19};
    SendMessageW(m_hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&partly));
    EXPECT_EQ(17, partly.ptMinTrackSize.x);
    EXPECT_EQ(150, partly.ptMinTrackSize.y);
}

TEST_F(WinFrameMsgTest, AClosingListenerCancelsTheCloseAndNoCloseEventFollows)
{
    MakeWindow();
    CloseListener listener;
    listener.cancel = TRUE;
    atl::CComPtr<IFqEventSupporter> events;
    events.QueryFrom(m_win);
    ASSERT_TRUE(events);
    events->AddAllEventListener(&listener);
    SendMessageW(m_hwnd, WM_CLOSE, 1, 0);
    PumpMessages();
    EXPECT_TRUE(IsWindow(m_hwnd)) << "a cancelled close keeps the window";
    EXPECT_EQ(std::vector<int>{FQEVT_WINCLOSING}, listener.heard);
    EXPECT_EQ(TRUE, listener.exitProgram) << "the WM_CLOSE wParam travels as bExitProgram";

    // The first close left the window intact, so the same window can be closed again, this time
    // without the veto.
    listener.heard.clear();
    listener.cancel = FALSE;
    SendMessageW(m_hwnd, WM_CLOSE, 0, 0);
    PumpMessages();
    EXPECT_EQ((std::vector<int>{FQEVT_WINCLOSING, FQEVT_WINCLOSE}), listener.heard);
    EXPECT_FALSE(IsWindow(m_hwnd));
    EXPECT_EQ(FALSE, listener.exitProgram);
    // The smart pointer still holds the event source although its window is gone, so the listener
    // can be taken off before it leaves the stack.
    events->DelAllEventListener(&listener);
}

TEST_F(WinFrameMsgTest, TheWindowRegionFollowsTheBackgroundTextureAndTheMaximisedWorkArea)
{
    MakeWindow();
    const std::wstring file = WriteKeyedCornerBmp();
    atl::CComPtr<IFqTexture> texture;
    ASSERT_EQ(S_OK, Util::Fq::CreateObject(IID_IFqTexture, texture));
    BSTR path = SysAllocString(file.c_str());
    texture->put_file(path);
    SysFreeString(path);
    texture->put_trans(TRUE);
    texture->put_drawMode(1); // nine-grid: the keyed corner pixel keeps its place at any size
    atl::CComPtr<IFqDraw> draw;
    draw.QueryFrom(texture);
    ASSERT_TRUE(draw);

    // GetWindowRgn copies into a region that must already exist, so one empty region is made here,
    // reused for every query and deleted at the end.
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(ERROR, GetWindowRgn(m_hwnd, region)) << "no background, no region";
    ASSERT_EQ(S_OK, m_win->put_background(draw));
    ASSERT_NE(ERROR, GetWindowRgn(m_hwnd, region)) << "a new background asks for the region again";
    EXPECT_FALSE(PtInRegion(region, 0, 0)) << "the keyed pixel is cut away";
    EXPECT_TRUE(PtInRegion(region, 1, 0));
    // The window is 400 x 300 and the right and bottom edges are exclusive, so (399, 299) is the
    // last pixel inside and (400, 300) is out.
    EXPECT_TRUE(PtInRegion(region, 399, 299));
    EXPECT_FALSE(PtInRegion(region, 400, 300));

    // Maximised, the sizing border outside the work area is cut away instead.
    m_win->put_border(5, 6, 7, 8);
    RECT work = {};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    ShowWindow(m_hwnd, SW_MAXIMIZE);
    PumpMessages();
    ASSERT_TRUE(IsZoomed(m_hwnd));
    ASSERT_NE(ERROR, GetWindowRgn(m_hwnd, region));
    RECT box = {};
    GetRgnBox(region, &box);
    // The region is in window coordinates, so it starts where the border ends. A 1920 x 1040 work
    // area gives the box (5, 6)-(1925, 1046).
    EXPECT_EQ(5, box.left);
    EXPECT_EQ(6, box.top);
    EXPECT_EQ(5 + (work.right - work.left), box.right);
    EXPECT_EQ(6 + (work.bottom - work.top), box.bottom);

    // Restored without a background: the region goes.
    ShowWindow(m_hwnd, SW_RESTORE);
    PumpMessages();
    // The window must be restored first: while maximised, it would have a region for its border
    // even without a background.
    m_win->put_background(nullptr);
    EXPECT_EQ(ERROR, GetWindowRgn(m_hwnd, region));
    DeleteObject(region);
    DeleteFileW(file.c_str());
}

TEST_F(WinFrameMsgTest, TheBackgroundColourIsFilledPremultipliedUnderTheBackgroundDraw)
{
    MakeWindow();
    m_win->put_ownerDraw(TRUE);
    // The factor is alpha plus one: 128 gives 129 and 32895 >> 8 = 128, while 255 gives 256 and
    // leaves an opaque colour as it was.
    const struct {
        DWORD argb;
        COLORREF expected; // what the window shows (no alpha on an ordinary window)
    } cases[] = {
        {0xFF00FF00u, RGB(0, 255, 0)},
        {0x80FF0000u, RGB(128, 0, 0)}, // 255 * 129 >> 8
    };
    for (const auto &c : cases) {
        m_win->put_backgroundColor(c.argb);
        InvalidateRect(m_hwnd, nullptr, TRUE);
        // UpdateWindow paints at once, without a trip through the message queue, so the pixel read
        // next is already the new colour.
        UpdateWindow(m_hwnd);
        HDC dc = GetDC(m_hwnd);
        COLORREF seen = GetPixel(dc, 200, 150);
        ReleaseDC(m_hwnd, dc);
        EXPECT_EQ(c.expected, seen) << std::hex << c.argb;
    }
}

} // namespace
