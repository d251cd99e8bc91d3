// The splitters: panes found by name at the first press, the clamp of the pointer by the minimum pane
// sizes, the new rectangles on release, cancel on a leave without the button, and event 0 after every drag.
#include <gtest/gtest.h>

#include "LayoutTestSupport.h"
#include "TestDispatchObject.h"
#include "fq/FqFrameApi.h"
#include "fq/FqFrameMsg.h"
#include "layout/CFqSplitter.h"

namespace {

// Counts the ends of drags. An event with another id, or one that carries data, is not counted, so
// a test on the count also checks that the event comes without arguments.
class DragEnds : public TestStackDispatch<IFqEventListener, &IID_IFqEventListener> {
public:
    int count = 0;
    STDMETHOD(OnEvent)(int id, IFqEventSupporter *, IJvData *args) override
    {
        if (id == kFqSplitterDragEnd && !args)
            ++count;
        return S_OK;
    }
};

// A parent 300 x 400 with an upper pane, a 6-pixel horizontal splitter at 200 and a lower pane.
struct Panes {
    FrameScope scope;
    IFqFrame *parent, *upper, *lower;
    atl::CComPtr<IFqHorzSplitter> splitter;
    DragEnds ends;
    Panes()
    {
        // The parent starts at y 100, so screen and parent coordinates differ and a mix-up shows.
        // The rectangles of the panes and the splitter are relative to the parent: 0 to 200, 200
        // to 206 and 206 to 400.
        parent = scope.Child({0, 100, 300, 500});
        upper = scope.Child({0, 0, 300, 200});
        lower = scope.Child({0, 206, 300, 400});
        upper->put_name(CJvBSTR(L"up"));
        lower->put_name(CJvBSTR(L"down"));
        splitter = Create<IFqHorzSplitter>(IID_IFqHorzSplitter);
        scope.Keep(splitter);
        splitter->put_rect({0, 200, 300, 206});
        parent->InsertChild(upper, nullptr);
        parent->InsertChild(splitter, nullptr);
        parent->InsertChild(lower, nullptr);
        splitter->put_upperCtrl(CJvBSTR(L"up"));
        splitter->put_belowCtrl(CJvBSTR(L"down"));
        // The minimum heights bound the splitter's top between 50 and 400 - 80 - 6 = 314. Most of
        // the expected numbers below come from these two limits.
        EXPECT_EQ(S_OK, splitter->put_upperCtrlMinHeight(50));
        EXPECT_EQ(S_OK, splitter->put_belowCtrlMinHeight(80));
        atl::CComPtr<IFqEventSupporter> events;
        events.QueryFrom(splitter);
        events->AddEventListener(kFqSplitterDragEnd, &ends);
    }
    // Gives access to the drag state, the clamp and the feedback rectangle, which the tests read
    // from the implementation class.
    CFqSplitter &Impl() { return *static_cast<CFqSplitter *>(FqFrameImpl(splitter)); }
    RECT Screen(IFqFrame *f)
    {
        RECT r = {};
        f->GetScreenRect(&r);
        return r;
    }
    // Coordinates are screen coordinates. The message goes straight to the splitter without a hit
    // test, so the pointer may be far outside of it, as in a real drag. Pass 0 as keys for a move
    // with no button down.
    void Mouse(DWORD id, int x, int y, DWORD keys = MK_LBUTTON)
    {
        tagMouseArg arg;
        FqInitFrameMsg(&arg, id);
        arg.x = x;
        arg.y = y;
        arg.dwKeyState = keys;
        BOOL handled = FALSE;
        LRESULT result = 0;
        Util::Fq::DispatchFrameMsg(splitter, FqBaseArg(&arg), &handled, &result, TRUE);
    }
};

} // namespace

TEST(Splitter, PointerIsClampedByTheMinimumPaneSizes)
{
    Panes t;
    RECT p = t.Screen(t.parent), s = t.Screen(t.splitter);
    // The press lands 2 pixels below the splitter's top. This grab distance is kept for the whole
    // drag and is part of each limit below.
    t.Mouse(FQMSG_LBUTTONDOWN, 10, s.top + 2);
    ASSERT_TRUE(t.Impl().IsDragging());
    // Clamp works on the pointer, not on the splitter's top, so both limits are shifted by the
    // grab distance of 2: 50 + 2 = 52 from the parent's top, and 314 + 2 = 316, which is 84 above
    // its bottom at 400.
    struct Case {
        int v, clamped;
    } cases[] = {{p.top, p.top + 52}, {p.top + 52, p.top + 52}, {p.top + 200, p.top + 200},
                 {p.bottom - 84, p.bottom - 84}, {p.bottom + 50, p.bottom - 84}};
    for (const Case &c : cases)
        EXPECT_EQ(c.clamped, t.Impl().Clamp(c.v)) << c.v;
    // The feedback follows the clamped point; a move without the left button leaves it.
    t.Mouse(FQMSG_MOUSEMOVE, 10, p.top);
    // The pointer at the parent's top is clamped to 52; less the grab distance of 2 the feedback
    // starts at 50 and is 6 high, like the splitter. It is in screen coordinates.
    EXPECT_EQ(p.top + 50, t.Impl().GetTrackRect().top);
    EXPECT_EQ(p.top + 56, t.Impl().GetTrackRect().bottom);
    t.Mouse(FQMSG_MOUSEMOVE, 10, p.top + 300, 0);
    EXPECT_EQ(p.top + 50, t.Impl().GetTrackRect().top);
}

TEST(Splitter, ReleaseMovesTheBorderAndFiresItsEvent)
{
    // The pointer less the grab distance gives the new top: 232 - 2 = 230. A release at 10 is
    // clamped to 52 and gives 50; one at 1000 is clamped to 316 and gives 314, which leaves the
    // lower pane 400 - 320 = 80, its minimum.
    struct Case {
        int releaseBelowTop; // pointer, from the parent's top
        LONG splitterTop;    // result, parent coordinates
    } cases[] = {{232, 230}, {10, 50}, {1000, 314}};
    for (const Case &c : cases) {
        // Each case needs fresh panes, because a release moves all three frames.
        Panes t;
        RECT p = t.Screen(t.parent), s = t.Screen(t.splitter);
        t.Mouse(FQMSG_LBUTTONDOWN, 10, s.top + 2);
        // There is no move between press and release: the release point alone decides the result.
        t.Mouse(FQMSG_LBUTTONUP, 10, p.top + c.releaseBelowTop);
        EXPECT_FALSE(t.Impl().IsDragging());
        // The three frames must still cover the parent without gap or overlap: the upper pane ends
        // where the splitter starts, and the lower one starts 6 pixels further down and keeps its
        // bottom.
        EXPECT_EQ((RECT{0, c.splitterTop, 300, c.splitterTop + 6}), RectOf(t.splitter));
        EXPECT_EQ((RECT{0, 0, 300, c.splitterTop}), RectOf(t.upper));
        EXPECT_EQ((RECT{0, c.splitterTop + 6, 300, 400}), RectOf(t.lower));
        EXPECT_EQ(1, t.ends.count);
    }
}

// Dispatched alone, no button is down: the release went elsewhere, and the drag ends unchanged.
TEST(Splitter, LeavingAfterAReleaseElsewhereCancelsTheDrag)
{
    Panes t;
    RECT s = t.Screen(t.splitter);
    t.Mouse(FQMSG_LBUTTONDOWN, 10, s.top + 2);
    // This moves the feedback only. The panes keep their rectangles until a release, so a cancel
    // has nothing to restore.
    t.Mouse(FQMSG_MOUSEMOVE, 10, s.top + 60);
    t.Mouse(FQMSG_MOUSELEAVE, 10, s.top + 60);
    EXPECT_FALSE(t.Impl().IsDragging());
    // A cancelled drag fires the same event as a completed one, so a listener learns that the drag
    // is over, not that the border moved.
    EXPECT_EQ(1, t.ends.count);
    EXPECT_EQ((RECT{0, 200, 300, 206}), RectOf(t.splitter));
    EXPECT_EQ((RECT{0, 0, 300, 200}), RectOf(t.upper));
}

TEST(Splitter, PaneNameNotFoundIsNotLookedUpAgain)
{
    Panes t;
    // No pane has this name yet, so the press finds nothing and starts no drag; the release after
    // it must not fire the event either.
    t.splitter->put_upperCtrl(CJvBSTR(L"later"));
    RECT s = t.Screen(t.splitter);
    t.Mouse(FQMSG_LBUTTONDOWN, 10, s.top + 2);
    EXPECT_FALSE(t.Impl().IsDragging());
    t.Mouse(FQMSG_LBUTTONUP, 10, s.top + 40);
    EXPECT_EQ(0, t.ends.count);
    // Naming the pane is not enough: the failed search is remembered, and the next press does not
    // repeat it. Setting the property again, even to the same text, clears that memory.
    t.upper->put_name(CJvBSTR(L"later"));
    t.Mouse(FQMSG_LBUTTONDOWN, 10, s.top + 2);
    EXPECT_FALSE(t.Impl().IsDragging());
    t.splitter->put_upperCtrl(CJvBSTR(L"later")); // set anew: found at the next press
    t.Mouse(FQMSG_LBUTTONDOWN, 10, s.top + 2);
    EXPECT_TRUE(t.Impl().IsDragging());
    EXPECT_EQ(E_FAIL, t.splitter->put_upperCtrlMinHeight(-1));
    EXPECT_EQ(E_FAIL, t.splitter->put_belowCtrlMinHeight(-5));
}

// The vertical splitter moves along x between a left and a right pane; a left pane name that is not
// found is looked up again once it is set anew.
TEST(Splitter, VerticalSplitterFindsAReplacedPaneNameAndMovesAlongX)
{
    FrameScope scope;
    // The parent starts at x 100, so that screen and parent coordinates differ along the axis that
    // matters here.
    IFqFrame *parent = scope.Child({100, 0, 500, 300});
    IFqFrame *left = scope.Child({0, 0, 200, 300}), *right = scope.Child({206, 0, 400, 300});
    left->put_name(CJvBSTR(L"left"));
    right->put_name(CJvBSTR(L"right"));
    atl::CComPtr<IFqVertSplitter> splitter = Create<IFqVertSplitter>(IID_IFqVertSplitter);
    scope.Keep(splitter);
    splitter->put_rect({200, 0, 206, 300});
    parent->InsertChild(left, nullptr);
    parent->InsertChild(splitter, nullptr);
    parent->InsertChild(right, nullptr);
    // The right pane could be found, but one missing pane is enough to refuse the drag.
    splitter->put_leftCtrl(CJvBSTR(L"nowhere"));
    splitter->put_rightCtrl(CJvBSTR(L"right"));
    DragEnds ends;
    atl::CComPtr<IFqEventSupporter> events;
    events.QueryFrom(splitter);
    events->AddEventListener(kFqSplitterDragEnd, &ends);
    CFqSplitter &impl = *static_cast<CFqSplitter *>(FqFrameImpl(splitter));
    RECT s = {};
    splitter->GetScreenRect(&s);
    // Only x varies; y stays 10 below the splitter's top. The lambda reads the screen rectangle by
    // reference, so that has to be fetched before the first call.
    auto mouse = [&](DWORD id, int x) {
        tagMouseArg arg;
        FqInitFrameMsg(&arg, id);
        arg.x = x;
        arg.y = s.top + 10;
        arg.dwKeyState = MK_LBUTTON;
        BOOL handled = FALSE;
        LRESULT result = 0;
        Util::Fq::DispatchFrameMsg(splitter, FqBaseArg(&arg), &handled, &result, TRUE);
    };
    mouse(FQMSG_LBUTTONDOWN, s.left + 2);
    EXPECT_FALSE(impl.IsDragging());
    mouse(FQMSG_LBUTTONUP, s.left + 50);
    EXPECT_EQ(0, ends.count);
    splitter->put_leftCtrl(CJvBSTR(L"left"));
    mouse(FQMSG_LBUTTONDOWN, s.left + 2);
    EXPECT_TRUE(impl.IsDragging());
    // Pressed at 2 and released at 52, the splitter moves by 50: from 200 to 250. No minimum
    // widths are set, so no limit comes into play.
    mouse(FQMSG_LBUTTONUP, s.left + 52);
    EXPECT_EQ(1, ends.count);
    EXPECT_EQ((RECT{250, 0, 256, 300}), RectOf(splitter));
    EXPECT_EQ((RECT{0, 0, 250, 300}), RectOf(left));
    EXPECT_EQ((RECT{256, 0, 400, 300}), RectOf(right));
    EXPECT_EQ(E_FAIL, splitter->put_leftCtrlMinWidth(-1));
}
