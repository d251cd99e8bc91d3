// The rich tooltip from markup over a target frame in a real window, with the real pointer and the
// delay and poll timers ticked by hand: armed by moves over the sensitive area, shown sized to its
// children next to the pointer inside the work area, hidden when the pointer left both, re-targeting.
#include <gtest/gtest.h>

#include <windows.h>

#include "atl/ComPtr.h"
#include "controls/menu/CFqRichToolTip.h"
#include "elements/windows/CFqFloatingWnd.h"
#include "fq/FqObjectApi.h"
#include "FqRichToolTip.h"
#include "../basic/ControlsTestSupport.h"
#include "MenuTestSupport.h"

using atl::CComPtr;
using atl::CComQIPtr;

namespace {

// Each test drives a tooltip over one of two buttons in a real window and reads back the tooltip's
// window and its timers. A move over the target's sensitive area arms the delay timer; its tick
// checks the pointer again, shows the tooltip and starts the poll timer, whose ticks hide it once
// the pointer is elsewhere. With an initial time of 0 the move shows it directly, and with a show
// time of 0 there is no poll. The expected positions and sizes are worked out from this markup, so
// a changed rectangle, margin, time or offset changes the expectations too.
const char kTipMarkup[] = "<RichToolTip name='tip' initialTime='400' showTime='900' offset='3,21'><children>"
                          "<Static name='line' rect='0,0,80,20' margin='0,0,4,2' text='Tip text'/>"
                          "</children></RichToolTip>";

class RichToolTipTest : public MarkupWindowFixture {
protected:
    void SetUp() override
    {
        Open("<Win name='main' rect='0,0,300,200' backgroundColor='#FFFFFFFF'><children>"
             "<Button name='target' rect='20,20,140,80' text='target'/><Button name='other' rect='160,20,280,80' text='other'/>"
             "</children></Win>",
             300, 200);
        m_target = Find<IFqFrame>(L"target");
        m_other = Find<IFqFrame>(L"other");
        ASSERT_TRUE(m_target && m_other);
        m_tip = Make(kTipMarkup);
        ASSERT_TRUE(m_tip);
    }
    // Also runs when SetUp stopped early, and a test may have released its tooltip, so either
    // pointer can be null. The tooltips let go of their targets and are released before the base
    // fixture is torn down.
    void TearDown() override
    {
        for (IFqRichToolTip *tip : {m_tip.p, m_second.p})
            if (tip)
                tip->Detach();
        m_tip = m_second = nullptr;
        MarkupWindowFixture::TearDown();
    }
    // Answers null unless the build returns exactly S_OK and the element is a rich tooltip, so
    // callers must assert the result.
    CComPtr<IFqRichToolTip> Make(const char *markup)
    {
        CComPtr<IFqElement> element;
        if (m_scope.Build(markup, &element) != S_OK)
            return nullptr;
        return CComQIPtr<IFqRichToolTip>(element.p);
    }
    static RECT ScreenRectOf(IFqFrame *frame)
    {
        RECT r = {};
        frame->GetScreenRect(&r);
        return r;
    }
    // A frame without a window counts as not visible, so this can be asked before the tooltip was
    // ever shown.
    static bool Visible(IFqFrame *frame)
    {
        HWND hwnd = nullptr;
        frame->GetHwnd(&hwnd);
        return hwnd && IsWindowVisible(hwnd);
    }
    // Takes screen coordinates, which is why the tests start from ScreenRectOf.
    void PointerTo(int x, int y) { PlayRealInput({RealInputStep{RealInputStep::kMoveTo, x, y, 0, 60}}, 50); }

    // Delays end only when a test calls Tick, and an Interval of 0 means that the timer is not
    // running.
    HandTimers m_timers;
    CComPtr<IFqFrame> m_target, m_other;
    CComPtr<IFqRichToolTip> m_tip, m_second;
};

TEST_F(RichToolTipTest, ShowsAfterTheDelaySizedToItsChildrenNextToThePointer)
{
    m_tip->put_target(m_target);
    const RECT target = ScreenRectOf(m_target);
    PointerTo(target.left + 30, target.top + 20);
    EXPECT_EQ(400u, m_timers.Interval(CFqRichToolTip::kDelayTimer)) << "armed";
    EXPECT_FALSE(Visible(m_tip));
    m_timers.Tick(CFqRichToolTip::kDelayTimer);
    ASSERT_TRUE(Visible(m_tip));
    EXPECT_EQ(0u, m_timers.Interval(CFqRichToolTip::kDelayTimer));
    const RECT shown = ScreenRectOf(m_tip);
    // The margins are 4 on the right and 2 at the bottom only, and the border adds 2 each way: 86
    // by 24.
    EXPECT_EQ(80 + 4 + 2, shown.right - shown.left) << "children with their margins, and the border";
    EXPECT_EQ(20 + 2 + 2, shown.bottom - shown.top);
    EXPECT_EQ(target.left + 30 + 3, shown.left) << "the pointer plus the offset";
    EXPECT_EQ(target.top + 20 + 21, shown.top);
    EXPECT_EQ(900u, m_timers.Interval(CFqRichToolTip::kPollTimer));

    // The poll keeps it while the pointer is over the target or the tooltip, hides it once it is not.
    m_timers.Tick(CFqRichToolTip::kPollTimer);
    EXPECT_TRUE(Visible(m_tip));
    PointerTo(shown.left + 5, shown.top + 5);
    m_timers.Tick(CFqRichToolTip::kPollTimer);
    EXPECT_TRUE(Visible(m_tip));
    const RECT other = ScreenRectOf(m_other);
    // In window coordinates this is (170, 30), while the tooltip ends at x = 20 + 33 + 86 = 139,
    // so the point is outside both.
    PointerTo(other.left + 10, other.top + 10);
    m_timers.Tick(CFqRichToolTip::kPollTimer);
    EXPECT_FALSE(Visible(m_tip));
    EXPECT_EQ(0u, m_timers.Interval(CFqRichToolTip::kPollTimer));
}

TEST_F(RichToolTipTest, DelayThatEndsOutsideTheAreaShowsNothing)
{
    m_tip->put_target(m_target);
    EXPECT_EQ(S_OK, m_tip->Popup()) << "before any move the area is empty";
    m_timers.Tick(CFqRichToolTip::kDelayTimer);
    EXPECT_FALSE(Visible(m_tip));
    const RECT target = ScreenRectOf(m_target);
    PointerTo(target.left + 10, target.top + 10);
    const RECT other = ScreenRectOf(m_other);
    // Leaves before the delay is ticked: what counts is where the pointer is when the delay ends,
    // not where it armed the timer.
    PointerTo(other.left + 10, other.top + 10);
    m_timers.Tick(CFqRichToolTip::kDelayTimer);
    EXPECT_FALSE(Visible(m_tip));
}

TEST_F(RichToolTipTest, WithoutDelayTheFirstMoveShowsItAndAButtonReleaseHidesIt)
{
    m_tip->put_initialTime(0);
    m_tip->put_showTime(0);
    m_tip->put_target(m_target);
    const RECT target = ScreenRectOf(m_target);
    // The offset of 21 from 2 above the bottom edge puts the tooltip's top 19 pixels below the
    // target, so the click lands on the tooltip alone.
    PointerTo(target.left + 10, target.bottom - 2); // the tooltip shows below the target
    ASSERT_TRUE(Visible(m_tip));
    EXPECT_EQ(0u, m_timers.Interval(CFqRichToolTip::kPollTimer)) << "no poll: it stays";
    const RECT shown = ScreenRectOf(m_tip);
    PlayRealInput({{RealInputStep::kMoveTo, shown.left + 5, shown.top + 5, 0, 60},
                   {RealInputStep::kLeftDown, 0, 0, 0, 30},
                   {RealInputStep::kLeftUp, 0, 0, 0, 60}});
    EXPECT_FALSE(Visible(m_tip));
}

TEST_F(RichToolTipTest, ToolRectangleLimitsTheSensitiveArea)
{
    // Relative to the target's corner: (50, 40) is still on the 120 by 60 target but outside this
    // rectangle, (15, 15) is inside it.
    m_tip->put_toolRect(10, 10, 30, 20);
    m_tip->put_target(m_target);
    const RECT target = ScreenRectOf(m_target);
    PointerTo(target.left + 50, target.top + 40);
    EXPECT_EQ(0u, m_timers.Interval(CFqRichToolTip::kDelayTimer)) << "outside the tool rectangle";
    PointerTo(target.left + 15, target.top + 15);
    EXPECT_EQ(400u, m_timers.Interval(CFqRichToolTip::kDelayTimer));
}

TEST_F(RichToolTipTest, TooSmallContentIsNeverShown)
{
    // No children, so there is no content to size to; no delay either, so the move alone would
    // show it and no tick is needed.
    m_second = Make("<RichToolTip name='empty' initialTime='0'/>");
    ASSERT_TRUE(m_second);
    m_second->put_target(m_target);
    const RECT target = ScreenRectOf(m_target);
    PointerTo(target.left + 10, target.top + 10);
    EXPECT_FALSE(Visible(m_second));
}

TEST_F(RichToolTipTest, StaysInsideTheWorkArea)
{
    RECT work = {};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    m_tip->put_initialTime(0);
    // With the offset of 3,21 the tooltip would start beyond both edges, so it has to be moved
    // back on both axes.
    SetCursorPos(work.right - 1, work.bottom - 1);
    m_tip->Popup(); // shown at once, whatever the pointer is over
    ASSERT_TRUE(Visible(m_tip));
    const RECT shown = ScreenRectOf(m_tip);
    EXPECT_EQ(work.right, shown.right) << "pushed left and up to the work area's corner";
    EXPECT_EQ(work.bottom, shown.bottom);
    // From one pixel inside the corner this asks for a position 49 pixels before it on each axis.
    m_tip->put_offset(-50, -50); // before the top-left corner
    SetCursorPos(work.left + 1, work.top + 1);
    // Hidden first, so that the next Popup places it afresh from the new pointer position and
    // offset.
    m_tip->ShowFloating(FALSE, TRUE);
    m_tip->Popup();
    const RECT corner = ScreenRectOf(m_tip);
    EXPECT_EQ(work.left, corner.left);
    EXPECT_EQ(work.top, corner.top);
}

TEST_F(RichToolTipTest, AnotherTargetReplacesTheFirst)
{
    m_tip->put_target(m_target);
    m_tip->put_target(m_target); // the same twice: one hook
    m_tip->put_target(m_other);
    CComPtr<IFqFrame> now;
    m_tip->get_target(&now);
    // Compared as objects, since two interface pointers to one COM object need not be equal.
    EXPECT_TRUE(atl::IsSameObject(now, m_other));
    const RECT target = ScreenRectOf(m_target);
    PointerTo(target.left + 10, target.top + 10);
    // A hook left on the first target would have armed the 400 delay here.
    EXPECT_EQ(0u, m_timers.Interval(CFqRichToolTip::kDelayTimer)) << "the first target is no longer watched";
    const RECT other = ScreenRectOf(m_other);
    PointerTo(other.left + 10, other.top + 10);
    EXPECT_EQ(400u, m_timers.Interval(CFqRichToolTip::kDelayTimer));
    // Detached while the delay is still running, so the 0 below shows that Detach stopped it.
    m_tip->Detach();
    EXPECT_EQ(0u, m_timers.Interval(CFqRichToolTip::kDelayTimer)) << "its timers go with it";
    m_tip = nullptr;
}

} // namespace
