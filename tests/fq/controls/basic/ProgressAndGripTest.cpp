// The progress bar's fill for positions and ranges, read back from a real window, and the size grip's
// hit-test code and measurement.
#include <gtest/gtest.h>

#include "atl/ComPtr.h"
#include "controls/basic/CFqProgress.h"
#include "fq/FqObjectApi.h"
#include "elements/frames/CFqFrame.h"
#include "jv/JvString.h"
#include "FqFontString.h"
#include "FqProgress.h"
#include "FqWin.h"
#include "PumpMessages.h"
#include "SolidTestDraw.h"

using atl::CComPtr;

namespace {

// Checks the progress bar in two ways: by asking the implementation for the bar's rectangle, and
// by reading pixels from a window where track and fill are plain colours. New creates the objects
// under test, and Impl leads from the interface to the class that has GetBarRect. The size grip is
// measured through its background, and its hit-test code is read before and after attaching. Tests
// that open a window call Detach on it before they destroy it.
template <class I>
CComPtr<I> New(REFIID iid)
{
    CComPtr<I> object;
    // ASSERT cannot be used in a function that returns a value. A failure is recorded here and the
    // test goes on with the pointer it got.
    EXPECT_EQ(S_OK, Util::Fq::CreateObject(iid, iid, reinterpret_cast<void **>(&object)));
    return object;
}

// The cast is unchecked, so the object has to be a CFqProgress. The result holds no reference and
// is good while the caller keeps the bar.
CFqProgress *Impl(IFqProgress *bar)
{
    return static_cast<CFqProgress *>(FqFrameImpl(bar));
}

TEST(ProgressTest, FillForPositionsAndRanges)
{
    const UINT kTop = 0xFFFFFFFF;
    // The bar takes the share (position - min) / (max - min) of the 200 pixels: 50 in 0 to 100
    // gives 100, and near the top 5 of 10 gives 100 as well. Padding shifts the bar, so 10 to 210
    // is still the full width. The refused last row keeps the earlier values, position 0 and a bar
    // from 0 to 1.
    struct Case {
        UINT rangeMin, rangeMax, position;
        int paddingLeft;
        HRESULT hr;
        UINT stored;
        LONG left, right; // the bar in frame coordinates; the client is 200 wide after the padding
    } cases[] = {
        {0, 100, 50, 0, S_OK, 50, 0, 100},
        {0, 100, 150, 0, S_OK, 100, 0, 200},
        {0, 100, 0, 0, S_OK, 0, 0, 0},
        {0, 100, kTop, 0, S_OK, 100, 0, 200},         // -1 read unsigned lies above the range
        {0, 100, 100, 10, S_OK, 100, 10, 210},        // the bar ends at the client's right edge
        {100, 0, 30, 0, S_OK, 0, 0, 200},             // max below min: every position is the max, full
        {10, 20, 5, 0, S_OK, 10, 0, 0},               // below the range: the minimum
        {kTop - 10, kTop, kTop - 5, 0, S_OK, kTop - 5, 0, 100}, // no overflow near the top
        {5, 5, 5, 0, E_FAIL, 0, 0, 1},                // empty range: refused, nothing changes
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.position);
        CComPtr<IFqProgress> bar = New<IFqProgress>(IID_IFqProgress);
        bar->put_padding(RECT{c.paddingLeft, 0, 0, 0});
        bar->put_rect(RECT{0, 0, 200 + c.paddingLeft, 20});
        // The range has to come before the position, because a position is clamped to the range in
        // force when it is set.
        bar->put_range(c.rangeMin, c.rangeMax);
        EXPECT_EQ(c.hr, bar->put_position(c.position));
        // No row expects 7, so a getter that wrote nothing would be noticed.
        UINT stored = 7;
        bar->get_position(&stored);
        EXPECT_EQ(c.stored, stored);
        RECT rect = Impl(bar)->GetBarRect();
        EXPECT_EQ(c.left, rect.left);
        EXPECT_EQ(c.right, rect.right);
    }
}

TEST(ProgressTest, RangeAloneChangesNeitherBarNorPosition)
{
    CComPtr<IFqProgress> bar = New<IFqProgress>(IID_IFqProgress);
    bar->put_rect(RECT{0, 0, 200, 20});
    ASSERT_EQ(S_OK, bar->put_position(40));
    // 40 lies below the new minimum, so a range call that clamped would turn it into 50. The bar
    // keeps the 80 pixels it got from 40 in the default range of 0 to 100.
    bar->put_range(50, 60);
    UINT position = 0, lo = 0, hi = 0;
    bar->get_position(&position);
    bar->get_range(&lo, &hi);
    EXPECT_EQ(40u, position);
    EXPECT_EQ(50u, lo);
    EXPECT_EQ(60u, hi);
    EXPECT_EQ(80, Impl(bar)->GetBarRect().right);
}

// The caller takes over the reference from the creation, which is why the result goes into Attach.
// Plain assignment to a CComPtr would add a second one.
SolidTestDraw *NewSolid(DWORD argb)
{
    SolidTestDraw *draw = nullptr;
    SolidTestDraw::_CreatorClass::CreateInstance(nullptr, IID_IFqDraw, reinterpret_cast<void **>(&draw));
    draw->color = argb;
    return draw;
}

TEST(ProgressTest, PaintsTheFillOverTheTrackInAWindow)
{
    CComPtr<IFqWin> win = New<IFqWin>(IID_IFqWin);
    ASSERT_EQ(S_OK, win->CreateWin(nullptr, WS_POPUP | WS_VISIBLE, 0, L"progress", 100, 50, 240, 60, nullptr, nullptr));
    HWND hwnd = nullptr;
    win->GetHwnd(&hwnd);
    CComPtr<IFqProgress> bar = New<IFqProgress>(IID_IFqProgress);
    bar->put_rect(RECT{20, 20, 220, 40});
    CComPtr<SolidTestDraw> track, fill;
    track.Attach(NewSolid(0xFF0000FF));
    fill.Attach(NewSolid(0xFF00FF00));
    bar->put_background(track);
    bar->put_foreground(fill);
    ASSERT_EQ(S_OK, win->InsertChild(bar, nullptr));
    ASSERT_EQ(S_OK, bar->put_position(25));
    PumpMessages();
    UpdateWindow(hwnd);
    HDC dc = GetDC(hwnd);
    // 25 of 100 fills 50 of the 200 pixels. The bar starts at x 20, so 69 is the last filled pixel
    // and 70 the first of the track.
    EXPECT_EQ(RGB(0, 0xFF, 0), GetPixel(dc, 20 + 10, 30)) << "filled quarter";
    EXPECT_EQ(RGB(0, 0xFF, 0), GetPixel(dc, 20 + 49, 30));
    EXPECT_EQ(RGB(0, 0, 0xFF), GetPixel(dc, 20 + 50, 30)) << "the track beyond the fill";
    EXPECT_EQ(RGB(0, 0, 0xFF), GetPixel(dc, 20 + 199, 30));
    ReleaseDC(hwnd, dc);
    win->Detach();
    DestroyWindow(hwnd);
    PumpMessages();
}

TEST(SizeGripTest, HitCodeAndMeasurement)
{
    CComPtr<IFqSizeGrip> grip = New<IFqSizeGrip>(IID_IFqSizeGrip);
    int code = 0;
    grip->get_ncHitTest(&code);
    EXPECT_EQ(HTCAPTION, code) << "a frame's default before attaching";

    CComPtr<IFqCalcSizeSupporter> measure;
    ASSERT_EQ(S_OK, measure.QueryFrom(grip));
    // Starting from 5 by 5 shows that a refused measurement sets the size to -1 and does not leave
    // it alone.
    SIZE size = {5, 5};
    EXPECT_EQ(E_FAIL, measure->CalcSize(-1, -1, &size)) << "no background";
    EXPECT_EQ(-1, size.cx);
    EXPECT_EQ(-1, size.cy);

    // A font string is a draw that measures itself: the grip answers exactly its size.
    CComPtr<IFqFontString> text = New<IFqFontString>(IID_IFqFontString);
    CJvBSTR caption(L"grip");
    text->put_text(caption);
    grip->put_background(text);
    grip->put_padding(RECT{4, 4, 4, 4}); // padding plays no part
    CComPtr<IFqCalcSizeSupporter> own;
    own.QueryFrom(text);
    SIZE expected = {0, 0};
    own->CalcSize(-1, -1, &expected);
    // Without this check two empty sizes would match and prove nothing.
    ASSERT_GT(expected.cx, 0);
    EXPECT_EQ(S_OK, measure->CalcSize(-1, -1, &size));
    EXPECT_EQ(expected.cx, size.cx);
    EXPECT_EQ(expected.cy, size.cy);
}

TEST(SizeGripTest, AttachingSetsTheSizingCornerCode)
{
    CComPtr<IFqWin> win = New<IFqWin>(IID_IFqWin);
    ASSERT_EQ(S_OK, win->CreateWin(nullptr, WS_POPUP | WS_VISIBLE, 0, L"grip", 100, 50, 200, 150, nullptr, nullptr));
    HWND hwnd = nullptr;
    win->GetHwnd(&hwnd);
    CComPtr<IFqSizeGrip> grip = New<IFqSizeGrip>(IID_IFqSizeGrip);
    // A 16-pixel square in the bottom right corner of the 200 by 150 window.
    grip->put_rect(RECT{184, 134, 200, 150});
    ASSERT_EQ(S_OK, grip->AttachTo(win, nullptr)); // attaching to a frame makes it a child, as markup does
    int code = 0;
    grip->get_ncHitTest(&code);
    EXPECT_EQ(HTBOTTOMRIGHT, code);
    win->Detach();
    DestroyWindow(hwnd);
    PumpMessages();
}

} // namespace
