// The scroll bar: thumb arithmetic as a table, the disabled and collapsed cases, press moves with their
// events, the repeat timers driven by a test timer service, thumb drags (a drag on a track too short for
// a thumb moves nothing), and the attributes.
#include <gtest/gtest.h>

#include <map>

#include "LayoutTestSupport.h"
#include "TestDispatchObject.h"
#include "fq/FqFrameApi.h"
#include "fq/FqFrameMsg.h"
#include "fq/FqMetadataApi.h"
#include "SolidTestDraw.h"
#include "layout/CFqScrollBar.h"
#include "pentrix/Pentrix.h"

#include "ManualTimers.h"

namespace {

// Records the events a bar raises, in order. Only events with an "nPos" argument add to
// `positions`, so the two vectors do not match index by index.
class Events : public TestStackDispatch<IFqEventListener, &IID_IFqEventListener> {
public:
    std::vector<int> ids;
    std::vector<int> positions; // "nPos" of 104 and 105
    STDMETHOD(OnEvent)(int id, IFqEventSupporter *, IJvData *args) override
    {
        ids.push_back(id);
        int pos = 0;
        if (args && SUCCEEDED(Util::Metadata::Get(args, L"nPos", &pos)))
            positions.push_back(pos);
        return S_OK;
    }
};

struct Bar {
    atl::CComPtr<IFqScrollBar> bar;
    Events events;
    Bar(int type, RECT rect)
    {
        bar = Create<IFqScrollBar>(IID_IFqScrollBar);
        bar->put_rect(rect);
        bar->put_type(type);
        atl::CComPtr<IFqEventSupporter> supporter;
        supporter.QueryFrom(bar);
        // Listening starts after the rectangle and the type are set, so events raised by those
        // calls are not recorded.
        for (int id = 100; id <= 212; ++id)
            supporter->AddEventListener(id, &events);
    }
    // The destructor's body runs before the members are destroyed, so `events` still exists as a
    // listener during Detach.
    ~Bar() { bar->Detach(); }
    CFqScrollBar &Impl() { return *static_cast<CFqScrollBar *>(FqFrameImpl(bar)); }
    RECT Thumb() { return Impl().GetPartRect(CFqScrollBar::kThumb); }
    int Pos()
    {
        int pos = 0;
        bar->GetPos(&pos);
        return pos;
    }
    void Mouse(DWORD id, int x, int y, DWORD keys = MK_LBUTTON)
    {
        tagMouseArg arg;
        FqInitFrameMsg(&arg, id);
        arg.x = x;
        arg.y = y;
        arg.dwKeyState = keys;
        BOOL handled = FALSE;
        LRESULT result = 0;
        Util::Fq::DispatchFrameMsg(bar, FqBaseArg(&arg), &handled, &result, TRUE);
    }
    // The move without a button comes first, so the bar sees the pointer enter the part before the
    // press; in the arrow test this gives the leading FQEVT_SB_ARROW2ENTER.
    void Press(int x, int y)
    {
        Mouse(FQMSG_MOUSEMOVE, x, y, 0);
        Mouse(FQMSG_LBUTTONDOWN, x, y);
    }
};

} // namespace

TEST(ScrollBar, ThumbArithmetic)
{
    // Two arrows of 15 pixels leave a track of 82 in a length of 112. The thumb takes 12 pixels
    // plus its share of the other 70: a page of 10 in 100 gives 12 + 7 = 19. At position 45 the
    // space on either side is 31.5, cut to 31; measured back from the track's end at 97 this gives
    // 66 and 47, while measuring from the start would give 46.
    struct Case {
        const char *name;
        int type;
        RECT rect;
        int min, max, page, pos;
        // Both are equal for a collapsed thumb. With no room or no range it sits at the bar's
        // centre, rounded down (21 / 2 = 10); when the page covers the range it sits at the
        // track's start, 15.
        int thumbStart, thumbEnd;
        BOOL enabled;
    } cases[] = {
        {"vertical, before equals after: placed from the end", FQSB_VERTICAL, {0, 0, 15, 112}, 0, 100, 10, 45, 47, 66,
         TRUE},
        {"vertical near the start", FQSB_VERTICAL, {0, 0, 15, 112}, 0, 100, 10, 0, 15, 34, TRUE},
        {"horizontal near the end", FQSB_HORIZONTAL, {0, 0, 112, 15}, 0, 100, 10, 90, 78, 97, TRUE},
        {"page covers the range: collapsed and disabled", FQSB_VERTICAL, {0, 0, 15, 112}, 0, 100, 100, 0, 15, 15,
         FALSE},
        {"a track of 12 pixels: collapsed at its centre", FQSB_VERTICAL, {0, 0, 15, 42}, 0, 100, 10, 0, 21, 21, TRUE},
        {"min equal to max", FQSB_HORIZONTAL, {0, 0, 112, 15}, 5, 5, 0, 5, 56, 56, TRUE},
        {"shorter than two arrows", FQSB_VERTICAL, {0, 0, 15, 21}, 0, 100, 10, 0, 10, 10, TRUE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Bar b(c.type, c.rect);
        b.bar->SetVisibleRange(c.pos, c.pos + c.page, c.min, c.max, FALSE);
        RECT t = b.Thumb();
        EXPECT_EQ(c.thumbStart, c.type == FQSB_VERTICAL ? t.top : t.left);
        EXPECT_EQ(c.thumbEnd, c.type == FQSB_VERTICAL ? t.bottom : t.right);
        BOOL enabled = FALSE;
        b.bar->get_enable(&enabled);
        EXPECT_EQ(c.enabled, enabled);
    }
}

TEST(ScrollBar, VisibleRangeClampsAndSetPosDoesNot)
{
    Bar b(FQSB_VERTICAL, {0, 0, 15, 112});
    // The page is the distance between the first two arguments, here 10, so the highest position
    // is 100 - 10 = 90.
    b.bar->SetVisibleRange(95, 105, 0, 100, FALSE);
    EXPECT_EQ(90, b.Pos());
    b.bar->SetVisibleRange(-5, 5, 0, 100, FALSE);
    EXPECT_EQ(0, b.Pos());
    // A page larger than the range: the position stays at the minimum, never below it.
    b.bar->SetVisibleRange(0, 200, 0, 100, FALSE);
    EXPECT_EQ(0, b.Pos());
    // The page of 100 exceeds the range of 30, and 50 - 100 lies below the minimum, so the minimum
    // of 20 wins.
    b.bar->SetVisibleRange(30, 130, 20, 50, FALSE);
    EXPECT_EQ(20, b.Pos());
    // SetPos and SetRange store what they get: 500 lies past the maximum, and a page of 5 is wider
    // than the range 3 to 4.
    b.bar->SetPos(500, FALSE);
    EXPECT_EQ(500, b.Pos());
    int min = 0, max = 0, page = 0;
    b.bar->SetRange(3, 4, 5, FALSE);
    b.bar->GetRange(&min, &max, &page);
    EXPECT_EQ(3, min);
    EXPECT_EQ(4, max);
    EXPECT_EQ(5, page);
}

TEST(ScrollBar, ArrowPressMovesAndRepeatsOnTheTimerService)
{
    // Declared before the bar, so it is destroyed later and is still there during the bar's
    // Detach.
    ManualTimers timers;
    Bar b(FQSB_VERTICAL, {0, 0, 15, 112});
    b.bar->SetVisibleRange(50, 60, 0, 100, FALSE);
    b.Press(5, 105); // the second arrow
    EXPECT_EQ(60, b.Pos());
    EXPECT_EQ((std::vector<int>{FQEVT_SB_ARROW2ENTER, FQEVT_SB_LINEDOWN, FQEVT_SB_ARROW2PRESS}), b.events.ids);
    ASSERT_EQ(1u, timers.running.count(FQSBTIMER_LINEDELAY));
    EXPECT_EQ(kFqScrollRepeatDelay, timers.running[FQSBTIMER_LINEDELAY]);
    // The delay timer fires once and hands over to the repeat timer, whose ticks move by 10 each:
    // 60, 70, 80.
    timers.Tick(FQSBTIMER_LINEDELAY);
    EXPECT_EQ(0u, timers.running.count(FQSBTIMER_LINEDELAY));
    EXPECT_EQ(kFqScrollRepeatInterval, timers.running[FQSBTIMER_LINEREPEAT]);
    EXPECT_EQ(60, b.Pos()); // the delay itself moves nothing
    timers.Tick(FQSBTIMER_LINEREPEAT);
    timers.Tick(FQSBTIMER_LINEREPEAT);
    EXPECT_EQ(80, b.Pos());
    // Off the arrow the repeat keeps running without moving.
    b.Mouse(FQMSG_MOUSEMOVE, 5, 50);
    timers.Tick(FQSBTIMER_LINEREPEAT);
    EXPECT_EQ(80, b.Pos());
    b.events.ids.clear();
    // Released away from the arrow, the press still ends with the arrow's release event.
    b.Mouse(FQMSG_LBUTTONUP, 5, 50);
    EXPECT_TRUE(timers.running.empty());
    EXPECT_EQ((std::vector<int>{FQEVT_SB_ENDSCROLL, FQEVT_SB_ARROW2RELEASE}), b.events.ids);
}

TEST(ScrollBar, PageRepeatStopsWhenTheThumbReachesThePointer)
{
    ManualTimers timers;
    Bar b(FQSB_VERTICAL, {0, 0, 15, 112});
    b.bar->SetVisibleRange(0, 10, 0, 100, FALSE); // thumb 15 to 34
    // y = 90 lies in the track below the thumb, so the press moves one page of 10 down at once.
    b.Press(7, 90);
    EXPECT_EQ(10, b.Pos());
    EXPECT_EQ(FQEVT_SB_PAGEDOWN, b.events.ids.back());
    timers.Tick(FQSBTIMER_PAGEDELAY);
    int last = b.Pos();
    // Twenty ticks are more than enough to reach the last position, 90, so a smaller result means
    // the pointer stopped the repeat. Position 80 is the first page step at which the thumb, then
    // 71 to 90, touches y = 90; at 70 it ends at 83.
    for (int i = 0; i < 20; ++i) {
        timers.Tick(FQSBTIMER_PAGEREPEAT);
        last = b.Pos();
    }
    RECT t = b.Thumb();
    EXPECT_LE(t.top, 90); // the thumb reached the pointer and stopped there
    EXPECT_GE(t.bottom, 90);
    EXPECT_LT(last, 90);
    b.events.ids.clear();
    b.Mouse(FQMSG_LBUTTONUP, 7, 90);
    EXPECT_EQ((std::vector<int>{FQEVT_SB_ENDSCROLL}), b.events.ids);
    EXPECT_TRUE(timers.running.empty());
}

TEST(ScrollBar, ThumbDragReportsTheDraggedValue)
{
    ManualTimers timers;
    Bar b(FQSB_VERTICAL, {0, 0, 15, 112});
    b.bar->SetVisibleRange(45, 55, 0, 100, FALSE); // thumb 47 to 66
    b.Press(7, 50);
    EXPECT_EQ(FQEVT_SB_THUMBPRESS, b.events.ids.back());
    b.Mouse(FQMSG_MOUSEMOVE, 7, 57); // 7 pixels of 70 on a range of 100
    EXPECT_EQ(55, b.Pos());
    b.Mouse(FQMSG_MOUSEMOVE, 7, 200); // far beyond: reported up to max, kept at max - page
    EXPECT_EQ(90, b.Pos());
    ASSERT_FALSE(b.events.positions.empty());
    EXPECT_EQ(100, b.events.positions.back());
    b.events.ids.clear();
    b.events.positions.clear();
    b.Mouse(FQMSG_LBUTTONUP, 7, 200);
    EXPECT_EQ((std::vector<int>{FQEVT_SB_THUMBPOSITION, FQEVT_SB_ENDSCROLL, FQEVT_SB_THUMBRELEASE}), b.events.ids);
    // Only one of the three events carries "nPos", and it gives the kept position 90, not the 100
    // last reported by the drag.
    EXPECT_EQ((std::vector<int>{90}), b.events.positions);
}

// The drag formula divides by the track length less 12: a bar shrunk that far during a drag stays put.
TEST(ScrollBar, DragOnATrackTooShortForAThumbMovesNothing)
{
    ManualTimers timers;
    Bar b(FQSB_VERTICAL, {0, 0, 15, 112});
    b.bar->SetVisibleRange(45, 55, 0, 100, FALSE);
    b.Press(7, 50);
    // The button is not released in between, so one drag spans all three heights. Less two arrows
    // of 15, they leave tracks of 12, 11 and 0 pixels, for which the divisor would be 0, -1 and
    // -12: a division by zero, or a move in the wrong direction.
    for (int height : {42, 41, 30}) {
        b.bar->put_rect({0, 0, 15, height}); // track of 12 pixels or less
        b.events.ids.clear();
        b.Mouse(FQMSG_MOUSEMOVE, 7, 20);
        EXPECT_EQ(45, b.Pos()) << height;
        EXPECT_EQ(0, (int)std::count(b.events.ids.begin(), b.events.ids.end(), (int)FQEVT_SB_THUMBTRACK));
    }
}

TEST(ScrollBar, AttributesAndMetrics)
{
    Bar b(FQSB_HORIZONTAL, {0, 0, 100, 15});
    atl::CComPtr<IJvData> node;
    Util::Data::CreateJvData(&node);
    Util::Metadata::Put(node, L"type", 1);
    Util::Metadata::Put(node, L"scrollBarMinLength", 40);
    Util::Metadata::Put(node, L"scrollBarHeight", 20);
    Util::Metadata::Put(node, L"scrollStep", 7);
    b.bar->put_rect({0, 0, 15, 112});
    EXPECT_EQ(S_OK, b.bar->ParseAttributes(node));
    int value = 0;
    b.bar->get_type(&value);
    EXPECT_EQ(FQSB_VERTICAL, value);
    b.bar->get_scrollBarMinLength(&value);
    EXPECT_EQ(40, value);
    b.bar->get_scrollStep(&value);
    EXPECT_EQ(7, value);
    EXPECT_EQ(FQEVT_SB_HEIGHTCHANGE, b.events.ids.back());
    // The thumb minimum stays 12 whatever "scrollBarMinLength" says.
    b.bar->SetVisibleRange(0, 0, 0, 100, FALSE);
    // A page of 0 leaves just the minimum length. The thumb starts at 20 because the arrow length
    // of a vertical bar follows "scrollBarHeight".
    RECT t = b.Thumb();
    EXPECT_EQ(kFqMinThumbLength, t.bottom - t.top);
    EXPECT_EQ(20, t.top);
    atl::CComPtr<IFqDraw> none;
    EXPECT_EQ(S_OK, b.bar->get_arrowUpNormal(&none));
    EXPECT_EQ(nullptr, none.p);
    b.bar->put_scrollBarWidth(9);
    EXPECT_EQ(FQEVT_SB_WIDTHCHANGE, b.events.ids.back());
}

// Painting: the track, then the thumb (only when it is at least 12 pixels long), then both arrows,
// each part's current state draw at the part's rectangle; the attributes fill the ten fields.
TEST(ScrollBar, PaintsEachPartWithItsStateDraw)
{
    auto fill = [](DWORD argb) {
        atl::CComObject<SolidTestDraw> *created = nullptr;
        atl::CComObject<SolidTestDraw>::CreateInstance(&created);
        created->color = argb;
        return atl::CComPtr<IFqDraw>(static_cast<IFqDraw *>(created));
    };
    const DWORD kTrack = 0xFF101010, kThumb = 0xFF00FF00, kUp = 0xFFFF0000, kDown = 0xFF0000FF;
    const DWORD kLeftWins = 0xFF808000;
    for (bool collapsed : {false, true}) {
        Bar b(FQSB_VERTICAL, {0, 0, 15, 112});
        atl::CComPtr<IJvData> node;
        Util::Data::CreateJvData(&node);
        node->PutInterface(L"bkgVert", IID_IFqDraw, fill(kTrack));
        node->PutInterface(L"barVertNormal", IID_IFqDraw, fill(kThumb));
        // This name and "arrowLeftNormal" fill the same field; its colour is expected nowhere, so
        // the check at y = 5 fails if it wins.
        node->PutInterface(L"arrowUpNormal", IID_IFqDraw, fill(kLeftWins - 1));
        node->PutInterface(L"arrowLeftNormal", IID_IFqDraw, fill(kUp)); // read later: wins the field
        node->PutInterface(L"arrowDownNormal", IID_IFqDraw, fill(kDown));
        b.bar->ParseAttributes(node);
        // A page of 100 covers the range and collapses the thumb, so y = 55 shows the track; a
        // page of 10 puts the thumb at 47 to 66, over that point.
        b.bar->SetVisibleRange(45, collapsed ? 145 : 55, 0, 100, FALSE);
        HPCANVAS canvas = CreateCanvas(15, 112, 0);
        tagPaintArg arg;
        FqInitFrameMsg(&arg, FQMSG_PAINT);
        arg.hCanvas = reinterpret_cast<HANDLE>(canvas);
        arg.rcPaint = {0, 0, 15, 112};
        BOOL handled = FALSE;
        LRESULT result = 0;
        Util::Fq::DispatchFrameMsg(b.bar, FqBaseArg(&arg), &handled, &result, TRUE);
        auto at = [&](int y) {
            PXLOCKBITS lock = {};
            LockCanvasBits(canvas, &lock, 0);
            // Reads column 7, the middle of the 15 pixels, and drops the alpha byte, which is why
            // the expected colours are masked too.
            DWORD v = reinterpret_cast<const DWORD *>(lock.bits + y * lock.pitch)[7] & 0xFFFFFF;
            UnlockCanvasBits(canvas, 0);
            return v;
        };
        EXPECT_EQ(kUp & 0xFFFFFF, at(5));
        EXPECT_EQ(kDown & 0xFFFFFF, at(105));
        EXPECT_EQ(kTrack & 0xFFFFFF, at(20));
        EXPECT_EQ(collapsed ? (kTrack & 0xFFFFFF) : (kThumb & 0xFFFFFF), at(55)) << collapsed;
        DeleteCanvas(canvas);
    }
}
