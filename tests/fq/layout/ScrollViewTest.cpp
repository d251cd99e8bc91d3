// The scroll view: clamping and unit scrolling, the content extent against the view, the bars'
// placement, auto-hide and thickness, bar events, keys and the wheel.
#include <gtest/gtest.h>

#include "LayoutTestSupport.h"
#include "fq/FqFrameApi.h"
#include "fq/FqFrameMsg.h"
#include "layout/CFqScrollBar.h"
#include "layout/CFqScrollView.h"

namespace {

// Fixture for one test: a view of 200 x 100 unless the test says otherwise, with child frames held
// by the scope. The destructor body runs before the members go, so Detach is called while the view
// and its children still exist; the members then go in reverse order, the scope before the view.
struct View {
    atl::CComPtr<IFqScrollView> view;
    FrameScope scope;
    // The default size is the base of the sums in the tests: a 300 x 400 child leaves 300 - 200 =
    // 100 to scroll sideways and 400 - 100 = 300 downwards.
    explicit View(RECT rect = {0, 0, 200, 100})
    {
        view = Create<IFqScrollView>(IID_IFqScrollView);
        view->put_rect(rect);
    }
    ~View() { view->Detach(); }
    IFqFrame *Add(RECT r)
    {
        IFqFrame *child = scope.Child(r);
        view->InsertChild(child, nullptr);
        return child;
    }
    // The offset counts how far the content has moved left and up, so it is zero or positive while
    // the content's own position goes negative.
    POINT Offset()
    {
        POINT p = {0, 0};
        view->GetScrollOffset(&p);
        return p;
    }
    // Reads the rectangle of the inner content control, which shows both the extent and the scroll
    // position: scrolled by 100 it starts at left -100, and a bar docked at the left or top shifts
    // it by the bar's thickness.
    RECT ContentRect()
    {
        atl::CComPtr<IFqControl> content;
        view->GetContentFrame(&content);
        return RectOf(content);
    }
    RECT ViewRect()
    {
        RECT r = {0, 0, 0, 0};
        view->GetViewRect(&r);
        return r;
    }
    atl::CComPtr<IFqScrollBar> Bar(int which)
    {
        atl::CComPtr<IFqScrollBar> bar;
        view->GetScrollBar(which, &bar);
        return bar;
    }
    // Hands the record straight to the view, so no test needs a window or a real input message.
    // The message result is dropped; callers look at handled or at the offset.
    void Send(tagBaseArg *record, BOOL *handled)
    {
        LRESULT result = 0;
        Util::Fq::DispatchFrameMsg(view, record, handled, &result, TRUE);
    }
    // Returns whether the view took the message. A negative delta scrolls down, towards a larger
    // offset.
    BOOL Wheel(int delta)
    {
        tagMouseWheelArg arg;
        // The record is initialised first and the delta set after it, so that the initialisation
        // cannot overwrite the delta.
        FqInitFrameMsg(&arg, FQMSG_MOUSEWHEEL);
        arg.nDelta = delta;
        BOOL handled = FALSE;
        Send(FqBaseArg(&arg), &handled);
        return handled;
    }
};

// The flag starts as FALSE, so a call that writes nothing counts as hidden.
bool Hidden(IFqFrame *frame)
{
    BOOL shown = FALSE;
    frame->IsVisible(&shown);
    return !shown;
}

} // namespace

TEST(ScrollView, ChildrenGoIntoTheContentControl)
{
    View v;
    IFqFrame *child = v.Add({0, 0, 300, 400});
    BOOL inside = FALSE;
    EXPECT_EQ(S_OK, v.view->IsContentChild(child, &inside));
    EXPECT_TRUE(inside);
    EXPECT_EQ(E_FAIL, v.view->IsContentChild(nullptr, &inside));
    int count = 0;
    v.view->GetContentChildCount(&count);
    EXPECT_EQ(1, count);
    // The frame's own rectangle and the view's answer must agree while nothing is scrolled; both
    // take the size of the single child.
    EXPECT_EQ((RECT{0, 0, 300, 400}), v.ContentRect());
    RECT content = {};
    v.view->GetContentRect(&content);
    EXPECT_EQ((RECT{0, 0, 300, 400}), content);
}

TEST(ScrollView, ScrollLimitCutsTheMove)
{
    // ScrollBy takes the movement of the content, so its sign is opposite to the offset: 50 with
    // dx -20 gives 70. S_FALSE reports a move that was cut or did not happen: 50 with -100 would
    // be 150 and stops at 100, and 50 with 80 would be -30 and stops at 0.
    struct Case {
        POINT start;
        int dx, dy;
        HRESULT hr;
        POINT end;
    } cases[] = {
        {{50, 0}, -100, 0, S_FALSE, {100, 0}}, // 300 wide in 200: at most 100
        {{50, 0}, -20, 0, S_OK, {70, 0}},
        {{50, 0}, 80, 0, S_FALSE, {0, 0}},
        {{0, 0}, 5, 0, S_FALSE, {0, 0}},       // nothing to move
        {{0, 290}, 0, -50, S_FALSE, {0, 300}}, // 400 high in 100
    };
    for (const Case &c : cases) {
        View v;
        v.Add({0, 0, 300, 400});
        // ScrollTo takes an absolute offset, not a movement. The start is asserted because the
        // expected end makes no sense from another start.
        v.view->ScrollTo(c.start.x, c.start.y);
        ASSERT_EQ(c.start.x, v.Offset().x);
        EXPECT_EQ(c.hr, v.view->ScrollBy(c.dx, c.dy));
        EXPECT_EQ(c.end.x, v.Offset().x);
        EXPECT_EQ(c.end.y, v.Offset().y);
        EXPECT_EQ(-c.end.x, v.ContentRect().left);
        EXPECT_EQ(-c.end.y, v.ContentRect().top);
    }
}

TEST(ScrollView, UnitScrollRoundsToWholeSteps)
{
    // The field moved has the sign of dy. With a step of 10, -14 is 1.4 steps and rounds to -10,
    // while -16 is 1.6 steps and rounds to -20. With a step of 5, -8 rounds to -10 and -7 to -5.
    struct Case {
        int step, dy, moved;
    } cases[] = {{10, -14, -10}, {10, -16, -20}, {5, -8, -10}, {5, -7, -5}, {10, 14, 10}};
    for (const Case &c : cases) {
        View v;
        v.Add({0, 0, 300, 1000});
        v.view->put_unitScroll(TRUE);
        // The horizontal step comes first, the vertical one second; only the second matters for
        // these moves.
        v.view->put_scrollStep(10, c.step);
        v.view->ScrollTo(0, 500); // far from both edges
        v.view->ScrollBy(0, c.dy);
        EXPECT_EQ(500 - c.moved, v.Offset().y) << c.step << " " << c.dy;
    }
    // Near the start a move that would leave less than half a step goes all the way.
    View v;
    v.Add({0, 0, 300, 1000});
    v.view->put_unitScroll(TRUE);
    v.view->ScrollTo(0, 14);
    // An exact move would stop at 14 - 10 = 4. The step is left at its default here, and the small
    // rest is taken along, so the offset ends at 0.
    v.view->ScrollBy(0, 10);
    EXPECT_EQ(0, v.Offset().y);
}

TEST(ScrollView, NarrowContentFollowsTheViewAndItsBarDisables)
{
    View v;
    v.view->put_enableHorz(TRUE);
    v.view->put_enableVert(TRUE);
    v.view->put_autoHideHorz(TRUE);
    v.Add({0, 0, 50, 400});
    v.view->put_rect({0, 0, 201, 100}); // a size change runs the full layout
    // The bar is hidden but still exists, so it can be asked for. The 50 wide child fits and
    // auto-hide takes the bar away.
    atl::CComPtr<IFqScrollBar> horz = v.Bar(FQSV_HORIZONTAL);
    ASSERT_TRUE(horz);
    EXPECT_TRUE(Hidden(horz));
    RECT view = v.ViewRect();
    EXPECT_EQ(201 - kFqScrollViewThickness, view.right - view.left);
    // The child is 50 wide, yet the content is as wide as the view: the extent never falls below
    // the view in this direction, and nothing is left to scroll.
    EXPECT_EQ(view.right - view.left, v.ContentRect().right - v.ContentRect().left);
    // Without auto-hide the bar stays but its range is the view: disabled.
    View w;
    w.view->put_enableHorz(TRUE);
    w.view->put_enableVert(TRUE);
    w.Add({0, 0, 50, 400});
    atl::CComPtr<IFqScrollBar> bar = w.Bar(FQSV_HORIZONTAL);
    // The values start at -1, so that an untouched one cannot pass as the expected 0 or as a
    // width. A maximum equal to the page means that the whole content is visible.
    int min = -1, max = -1, page = -1;
    bar->GetRange(&min, &max, &page);
    RECT wv = w.ViewRect();
    EXPECT_EQ(0, min);
    EXPECT_EQ(wv.right - wv.left, max);
    EXPECT_EQ(wv.right - wv.left, page);
    BOOL enabled = TRUE;
    bar->get_enable(&enabled);
    EXPECT_FALSE(enabled);
}

TEST(ScrollView, BarsArePlacedByTheirDockSides)
{
    const int s = kFqScrollViewThickness, W = 200, H = 100;
    // The bars never share the corner. A bar docked left makes the horizontal one start at s, and
    // a bar docked right makes it end at W - s; the vertical one gives way to the top or bottom
    // bar in the same manner. The view gets the rest, 200 - s by 100 - s in each case.
    struct Case {
        BOOL top, left;
        RECT horz, vert, view;
    } cases[] = {
        {TRUE, TRUE, {s, 0, W, s}, {0, s, s, H}, {s, s, W, H}},
        {TRUE, FALSE, {0, 0, W - s, s}, {W - s, s, W, H}, {0, s, W - s, H}},
        {FALSE, TRUE, {s, H - s, W, H}, {0, 0, s, H - s}, {s, 0, W, H - s}},
        {FALSE, FALSE, {0, H - s, W - s, H}, {W - s, 0, W, H - s}, {0, 0, W - s, H - s}},
    };
    for (const Case &c : cases) {
        View v;
        // The child is larger than the view in both directions, so both bars have something to
        // scroll.
        v.Add({0, 0, 300, 400});
        v.view->put_horzScrollBarDockTop(c.top);
        v.view->put_vertScrollBarDockLeft(c.left);
        v.view->put_enableHorz(TRUE);
        v.view->put_enableVert(TRUE);
        EXPECT_EQ(c.horz, RectOf(v.Bar(FQSV_HORIZONTAL)));
        EXPECT_EQ(c.vert, RectOf(v.Bar(FQSV_VERTICAL)));
        EXPECT_EQ(c.view, v.ViewRect());
        // At offset 0 the content starts at the corner of the view rectangle, not at the corner of
        // the whole control.
        EXPECT_EQ(c.view.left, v.ContentRect().left);
        EXPECT_EQ(c.view.top, v.ContentRect().top);
    }
}

TEST(ScrollView, OnlyAVerticalBarGivesTheContentTheViewWidth)
{
    View v;
    v.Add({0, 0, 300, 400});
    v.view->put_enableVert(TRUE);
    // The child is 300 wide, but without a horizontal bar the content gets the width left beside
    // the vertical one. Compare the first test, where no bar is enabled and the content keeps the
    // child's 300.
    EXPECT_EQ(200 - kFqScrollViewThickness, v.ContentRect().right - v.ContentRect().left);
}

TEST(ScrollView, ReenabledBarShowsAgain)
{
    View v;
    v.Add({0, 0, 300, 400});
    v.view->put_enableHorz(TRUE);
    v.view->put_enableVert(TRUE);
    atl::CComPtr<IFqScrollBar> vert = v.Bar(FQSV_VERTICAL);
    v.view->put_enableVert(FALSE);
    EXPECT_TRUE(Hidden(vert));
    EXPECT_EQ(v.Bar(FQSV_VERTICAL), vert); // disabling only hides
    v.view->put_enableVert(TRUE);
    EXPECT_FALSE(Hidden(vert));
}

TEST(ScrollView, TopBarShownByAutoShowMovesTheContentDown)
{
    View v;
    // 150 x 50 fits into 200 x 100, so auto-hide keeps the bar away although it is enabled, and
    // the content starts at the very top.
    v.Add({0, 0, 150, 50});
    v.view->put_horzScrollBarDockTop(TRUE);
    v.view->put_autoHideHorz(TRUE);
    v.view->put_enableHorz(TRUE);
    EXPECT_TRUE(Hidden(v.Bar(FQSV_HORIZONTAL)));
    EXPECT_EQ(0, v.ContentRect().top);
    // Both children start at the same corner, so the extent is as wide as the wider one, 400. The
    // bar must appear from the insertion alone, with no layout call by the test.
    v.Add({0, 0, 400, 40}); // wider than the view now
    EXPECT_FALSE(Hidden(v.Bar(FQSV_HORIZONTAL)));
    EXPECT_EQ(kFqScrollViewThickness, v.ContentRect().top);
    // The content moved down to make room for the bar, which must not count as scrolling.
    EXPECT_EQ(0, v.Offset().y);
}

TEST(ScrollView, BarEventsScrollAndChangeTheThickness)
{
    View v;
    v.view->put_enableHorz(TRUE);
    v.view->put_enableVert(TRUE);
    // Two different steps, so that a mix-up of the directions would show: the vertical bar has to
    // move by 9, not by 7.
    v.view->put_scrollStep(7, 9);
    v.Add({0, 0, 300, 400});
    atl::CComPtr<IFqScrollBar> vert = v.Bar(FQSV_VERTICAL);
    // The part rectangles come from the implementation class, not from the interface. The cast is
    // unchecked and relies on the view creating bars of this class.
    CFqScrollBar *bar = static_cast<CFqScrollBar *>(FqFrameImpl(vert));
    // The bar's own line move reaches the view as event 101.
    tagMouseArg arg;
    RECT screen = {};
    vert->GetScreenRect(&screen);
    RECT down = bar->GetPartRect(CFqScrollBar::kArrow2);
    // A full click as the bar sees it: the pointer arrives, presses and releases on the second
    // arrow. The part rectangle is relative to the bar, so the screen position is added, and 2
    // pixels more to land inside the arrow.
    for (DWORD id : {(DWORD)FQMSG_MOUSEMOVE, (DWORD)FQMSG_LBUTTONDOWN, (DWORD)FQMSG_LBUTTONUP}) {
        FqInitFrameMsg(&arg, id);
        arg.x = screen.left + down.left + 2;
        arg.y = screen.top + down.top + 2;
        arg.dwKeyState = MK_LBUTTON;
        BOOL handled = FALSE;
        LRESULT result = 0;
        Util::Fq::DispatchFrameMsg(vert, FqBaseArg(&arg), &handled, &result, TRUE);
    }
    int barPos = -1;
    vert->GetPos(&barPos);
    EXPECT_EQ(9, barPos);
    EXPECT_EQ(9, v.Offset().y);
    // Set on the vertical bar alone, the width must reach the horizontal one too. It is measured
    // across each bar: as height for the horizontal one, as width for the vertical one.
    vert->put_scrollBarWidth(20); // event 109
    EXPECT_EQ(20, RectOf(v.Bar(FQSV_HORIZONTAL)).bottom - RectOf(v.Bar(FQSV_HORIZONTAL)).top);
    EXPECT_EQ(20, RectOf(vert).right - RectOf(vert).left);
}

TEST(ScrollView, WheelScrollsVerticallyFirst)
{
    View v;
    v.Add({0, 0, 300, 400});
    // No bar is enabled in this test: the wheel works from the content extent. One notch down
    // moves three steps.
    EXPECT_TRUE(v.Wheel(-120));
    EXPECT_EQ((POINT{0, 3 * kFqScrollViewStep}).y, v.Offset().y);
    EXPECT_TRUE(v.Wheel(1)); // only the sign counts
    EXPECT_EQ(0, v.Offset().y);
    // Content as high as the view: the wheel scrolls sideways.
    View w;
    // 100 high in a view of 100 leaves no vertical way, but 300 wide in 200 leaves 100 sideways.
    w.Add({0, 0, 300, 100});
    EXPECT_TRUE(w.Wheel(-120));
    EXPECT_EQ(3 * kFqScrollViewStep, w.Offset().x);
    EXPECT_EQ(0, w.Offset().y);
    // Nothing to scroll: the wheel is left for others.
    View n;
    n.Add({0, 0, 100, 50});
    EXPECT_FALSE(n.Wheel(-120));
}

TEST(ScrollView, PageKeysScrollByTheViewHeight)
{
    View v;
    v.Add({0, 0, 300, 400});
    tagKeyArg key;
    FqInitFrameMsg(&key, FQMSG_KEYDOWN);
    key.dwVirtualKey = VK_NEXT;
    BOOL handled = FALSE;
    v.Send(FqBaseArg(&key), &handled);
    // One page is the view height of 100, again without any bar. The key up goes back by the same
    // amount.
    EXPECT_EQ(100, v.Offset().y);
    key.dwVirtualKey = VK_PRIOR;
    v.Send(FqBaseArg(&key), &handled);
    EXPECT_EQ(0, v.Offset().y);
}

TEST(ScrollView, RemovingTheLastChildKeepsTheExtent)
{
    View v;
    IFqFrame *a = v.Add({0, 0, 300, 400});
    IFqFrame *b = v.Add({0, 0, 250, 500});
    // The extent covers both children: 300 wide from the first and 500 high from the second.
    // Removing the second one brings the height back to 400.
    EXPECT_EQ(500, v.ContentRect().bottom);
    EXPECT_EQ(S_OK, v.view->RemoveChild(b));
    EXPECT_EQ(400, v.ContentRect().bottom);
    EXPECT_EQ(S_OK, v.view->RemoveChild(a));
    // With no child left there is nothing to measure, and the last extent of 300 x 400 stays.
    EXPECT_EQ(300, v.ContentRect().right);
    EXPECT_EQ(400, v.ContentRect().bottom);
    // A child that grows widens the extent.
    IFqFrame *c = v.Add({0, 0, 10, 10});
    // The child is resized directly, not through the view, which has to notice the new size by
    // itself.
    c->put_rect({0, 0, 10, 900});
    EXPECT_EQ(900, v.ContentRect().bottom);
}

TEST(ScrollView, LockedViewRecalculatesTheExtentWhenUnlocked)
{
    View v;
    v.view->Lock();
    v.Add({0, 0, 300, 700});
    EXPECT_EQ(100, v.ContentRect().bottom); // still the view's height
    v.view->Unlock();
    EXPECT_EQ(700, v.ContentRect().bottom);
    // S_OK shows that the scroll limit was renewed together with the extent: 700 - 100 leaves 600.
    // With the old height of 100 the move would be cut to nothing and give S_FALSE.
    EXPECT_EQ(S_OK, v.view->ScrollBy(0, -50));
    EXPECT_EQ(50, v.Offset().y);
}
