// The route's mouse rules: hover, capture, clicks and double clicks with their distance and time
// limits, frame drag and press tracking, the OLE drag start, the wheel and its forwarding, the
// cursor query, click-to-focus and the OLE drop target.
#include <gtest/gtest.h>

#include "RouteTestSupport.h"
#include "elements/dnd/FqOleDragData.h"
#include "fq/FqFrameMsg.h"

namespace {

const DWORD kStart = 100000;

class RouteMouse : public ::testing::Test, public RouteFixture {
protected:
    void SetUp() override
    {
        MakeWindow();
        AddFrame("a", {100, 50, 200, 150});
        FakeClock::Install(kStart);
        Clear();
    }
    void TearDown() override { Teardown(); }

    BOOL Press(POINT p, BOOL dbl = FALSE)
    {
        BOOL handled = FALSE;
        EXPECT_EQ(S_OK, route->OnLButtonDown(dbl, p.x, p.y, MK_LBUTTON, &handled));
        return handled;
    }
    BOOL Release(POINT p)
    {
        BOOL handled = FALSE;
        EXPECT_EQ(S_OK, route->OnLButtonUp(p.x, p.y, 0, &handled));
        return handled;
    }
    HRESULT Move(POINT p, UINT keys = MK_LBUTTON)
    {
        BOOL handled = FALSE;
        return route->OnMouseMove(p.x, p.y, keys, &handled);
    }
    static POINT Off(POINT p, int dx, int dy) { return {p.x + dx, p.y + dy}; }
};

// Without capture the frame under the pointer gets enter (once), the cursor query with hit code 0,
// then the move; leaving it for another frame sends it the leave.
TEST_F(RouteMouse, MovesEnterLeaveAndAskForTheCursor)
{
    POINT inA = Pt("a", 10, 10);
    EXPECT_EQ(S_OK, Move(inA, 0));
    EXPECT_EQ((std::vector<DWORD>{FQMSG_MOUSEENTER, FQMSG_SETCURSOR, FQMSG_MOUSEMOVE}), Ids("a"));
    auto cursor = Of("a", FQMSG_SETCURSOR);
    ASSERT_EQ(1u, cursor.size());
    EXPECT_EQ(0u, cursor[0].words[4]);
    EXPECT_EQ(DWORD(inA.x), cursor[0].words[5]);
    EXPECT_EQ(DWORD(inA.y), cursor[0].words[6]);
    auto move = Of("a", FQMSG_MOUSEMOVE);
    ASSERT_EQ(1u, move.size());
    EXPECT_EQ(DWORD(inA.x), move[0].words[4]);
    EXPECT_EQ(DWORD(inA.y), move[0].words[5]);
    EXPECT_EQ(Element("a"), impl->HoverFrame());

    Clear();
    Move(Off(inA, 1, 0), 0);
    EXPECT_EQ((std::vector<DWORD>{FQMSG_SETCURSOR, FQMSG_MOUSEMOVE}), Ids("a"));

    Clear();
    Move(Pt("root", 5, 5), 0);
    EXPECT_EQ(std::vector<DWORD>{FQMSG_MOUSELEAVE}, Ids("a"));
    EXPECT_EQ((std::vector<DWORD>{FQMSG_MOUSEENTER, FQMSG_SETCURSOR, FQMSG_MOUSEMOVE}), Ids("root"));

    // Outside the window: the hover frame is left and nothing else is sent.
    Clear();
    Move({5, 5}, 0);
    EXPECT_EQ(std::vector<DWORD>{FQMSG_MOUSELEAVE}, Ids("root"));
    EXPECT_EQ(nullptr, impl->HoverFrame());
}

// A hover frame that dies is forgotten on the next move without an error reaching the window.
TEST_F(RouteMouse, DeadHoverFrameIsForgottenOnTheNextMove)
{
    POINT inA = Pt("a", 10, 10);
    Move(inA, 0);
    ASSERT_EQ(Element("a"), impl->HoverFrame());
    Frame("a")->Destroy();
    Clear();
    EXPECT_EQ(S_OK, Move(inA, 0));
    EXPECT_TRUE(Ids("a").empty());
    EXPECT_NE(Element("a"), impl->HoverFrame());
    EXPECT_EQ(S_OK, Move(Off(inA, 1, 1), 0));
    EXPECT_NE(Element("a"), impl->HoverFrame());
}

// Press, release over the pressed frame, click; the pressed frame holds the mouse in between, and no
// enter or leave is sent while it does.
TEST_F(RouteMouse, PressReleaseClickWithCaptureOnThePressedFrame)
{
    POINT inA = Pt("a", 10, 10);
    Press(inA);
    EXPECT_EQ(Element("a"), impl->CaptureFrame());
    EXPECT_EQ(Element("a"), impl->PressedFrame());
    auto down = Of("a", FQMSG_LBUTTONDOWN);
    ASSERT_EQ(1u, down.size());
    EXPECT_EQ(DWORD(inA.x), down[0].words[4]);
    EXPECT_EQ(0u, down[0].words[6]);
    EXPECT_EQ(DWORD(MK_LBUTTON), down[0].words[7]);

    Clear();
    Move(Pt("root", 5, 5));
    EXPECT_EQ(std::vector<DWORD>{FQMSG_MOUSEMOVE}, Ids("a"));
    EXPECT_TRUE(Ids("root").empty());
    EXPECT_EQ(Element("a"), impl->HoverFrame());

    Clear();
    Release(inA);
    EXPECT_EQ((std::vector<DWORD>{FQMSG_LBUTTONUP, FQMSG_LCLICK}), Ids("a"));
    EXPECT_EQ(nullptr, impl->CaptureFrame());
    EXPECT_EQ(nullptr, impl->PressedFrame());
    EXPECT_EQ(0u, impl->PressTime());

    // Released elsewhere: the pressed frame hears the release, nobody clicks.
    Clear();
    Press(inA);
    Release(Pt("root", 5, 5));
    EXPECT_EQ((std::vector<DWORD>{FQMSG_LBUTTONDOWN, FQMSG_LBUTTONUP}), Ids("a"));
    EXPECT_TRUE(Ids("root", {FQMSG_LCLICK, FQMSG_LBUTTONUP}).empty());
    // A press over no frame of the window only leaves the hover frame.
    Clear();
    Press({5, 5});
    EXPECT_EQ(std::vector<DWORD>{FQMSG_MOUSELEAVE}, Ids("a"));
    EXPECT_TRUE(Ids("root").empty());
    EXPECT_EQ(nullptr, impl->CaptureFrame());
    EXPECT_EQ(nullptr, impl->PressedFrame());
    // The native double-click press carries its flag.
    Clear();
    Press(inA, TRUE);
    ASSERT_EQ(1u, Of("a", FQMSG_LBUTTONDOWN).size());
    EXPECT_EQ(1u, Of("a", FQMSG_LBUTTONDOWN)[0].words[6]);
}

// The double-click rule: second release within the double-click time (exclusive) and within 5
// pixels (inclusive) of the first press, on a frame that wants double clicks.
TEST_F(RouteMouse, DoubleClickNeedsTimeDistanceAndTheFrameFlag)
{
    const DWORD limit = GetDoubleClickTime();
    struct Case {
        const char *name;
        BOOL wants;
        DWORD gap; // from the first click to the second release
        int dx, dy; // second release from the first press
        DWORD second;
    } cases[] = {
        {"just in time", TRUE, limit - 1, 0, 0, FQMSG_LDBLCLICK},
        {"too late", TRUE, limit, 0, 0, FQMSG_LCLICK},
        {"5 px right", TRUE, 20, 5, 0, FQMSG_LDBLCLICK},
        {"6 px right", TRUE, 20, 6, 0, FQMSG_LCLICK},
        {"5 px up", TRUE, 20, 0, -5, FQMSG_LDBLCLICK},
        {"6 px down", TRUE, 20, 0, 6, FQMSG_LCLICK},
        {"frame takes no double clicks", FALSE, 20, 0, 0, FQMSG_LCLICK},
    };
    POINT p = Pt("a", 20, 20);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        route->ClearMouseFrames();
        Frame("a")->put_doubleClick(c.wants);
        FakeClock::now += 10 * limit;
        Press(p);
        Release(p);
        DWORD firstClick = FakeClock::now;
        FakeClock::now += 5;
        Press(p);
        FakeClock::now = firstClick + c.gap;
        Clear();
        Release(Off(p, c.dx, c.dy));
        EXPECT_EQ((std::vector<DWORD>{FQMSG_LBUTTONUP, c.second}), Ids("a"));
    }
}

// After a double click the next click starts over: click, double click, click.
TEST_F(RouteMouse, ThirdReleaseIsAClickAgain)
{
    Frame("a")->put_doubleClick(TRUE);
    POINT p = Pt("a", 20, 20);
    for (int i = 0; i < 3; ++i) {
        Press(p);
        FakeClock::now += 10;
        Release(p);
        FakeClock::now += 10;
    }
    EXPECT_EQ((std::vector<DWORD>{FQMSG_LCLICK, FQMSG_LDBLCLICK, FQMSG_LCLICK}),
              Ids("a", {FQMSG_LCLICK, FQMSG_LDBLCLICK}));
}

// Frame drag: a dragSizing frame pressed outside its client rectangle gets the begin (press point,
// parent limits) on the first move, moves while held, and the end after the release and click.
TEST_F(RouteMouse, FrameDragBeginsMovesAndEnds)
{
    Frame("a")->put_dragSizing(TRUE);
    Frame("a")->put_padding({6, 6, 6, 6});
    POINT press = Pt("a", 2, 2);
    Press(press);
    Move(Off(press, 1, 1));
    ASSERT_TRUE(impl->Tracking());
    EXPECT_TRUE(impl->FrameDrag());
    auto begin = Of("a", FQMSG_DRAGBEGIN);
    ASSERT_EQ(1u, begin.size());
    EXPECT_EQ(56u, begin[0].words[2]);
    EXPECT_EQ(DWORD(press.x), begin[0].words[4]);
    EXPECT_EQ(DWORD(press.y), begin[0].words[5]);
    EXPECT_EQ(1u, begin[0].words[8]);
    EXPECT_EQ((std::vector<DWORD>{0, 0, 300, 200}),
              std::vector<DWORD>(begin[0].words.begin() + 9, begin[0].words.begin() + 13));

    Move(Off(press, 4, 3));
    auto moves = Of("a", FQMSG_DRAGMOVE);
    ASSERT_EQ(1u, moves.size());
    EXPECT_EQ(DWORD(press.x + 4), moves[0].words[4]);
    EXPECT_EQ(1u, moves[0].words[8]);

    Release(Off(press, 4, 3));
    EXPECT_EQ((std::vector<DWORD>{FQMSG_DRAGBEGIN, FQMSG_DRAGMOVE, FQMSG_LBUTTONUP, FQMSG_LCLICK, FQMSG_DRAGEND}),
              Ids("a", {FQMSG_DRAGBEGIN, FQMSG_DRAGMOVE, FQMSG_DRAGEND, FQMSG_LBUTTONUP, FQMSG_LCLICK}));
    ASSERT_EQ(1u, Of("a", FQMSG_DRAGEND).size());
    EXPECT_EQ(0u, Of("a", FQMSG_DRAGEND)[0].words[8]);
    EXPECT_FALSE(impl->Tracking());
    EXPECT_FALSE(impl->FrameDrag());
}

// Pressed inside the client rectangle no frame drag begins; with dragMove on, press tracking does.
TEST_F(RouteMouse, PressInsideTheClientAreaTracksInsteadOfDragging)
{
    Frame("a")->put_dragSizing(TRUE);
    Frame("a")->put_padding({6, 6, 6, 6});
    POINT press = Pt("a", 30, 30);
    Press(press);
    Move(Off(press, 2, 0));
    EXPECT_TRUE(Of("a", FQMSG_DRAGBEGIN).empty());
    EXPECT_FALSE(impl->Tracking());
    Release(press);

    Frame("a")->put_dragMove(TRUE);
    Clear();
    Press(press);
    Move(Off(press, 2, 0));
    EXPECT_TRUE(Of("a", FQMSG_DRAGBEGIN).empty());
    EXPECT_EQ(1u, Of("a", FQMSG_TRACKBEGIN).size());
    EXPECT_FALSE(impl->FrameDrag());
}

// Press tracking: begin with the current point and the parent limits, moves, end after the release.
TEST_F(RouteMouse, PressTrackingBeginsMovesAndEnds)
{
    Frame("a")->put_dragMove(TRUE);
    POINT press = Pt("a", 30, 30);
    Press(press);
    Move(Off(press, 3, 1));
    auto begin = Of("a", FQMSG_TRACKBEGIN);
    ASSERT_EQ(1u, begin.size());
    EXPECT_EQ(48u, begin[0].words[2]);
    EXPECT_EQ(DWORD(press.x + 3), begin[0].words[4]);
    EXPECT_EQ(1u, begin[0].words[7]);
    EXPECT_EQ((std::vector<DWORD>{0, 0, 300, 200}),
              std::vector<DWORD>(begin[0].words.begin() + 8, begin[0].words.begin() + 12));
    Move(Off(press, 9, 1));
    ASSERT_EQ(1u, Of("a", FQMSG_TRACKMOVE).size());
    EXPECT_EQ(1u, Of("a", FQMSG_TRACKMOVE)[0].words[7]);
    Release(Off(press, 9, 1));
    auto end = Of("a", FQMSG_TRACKEND);
    ASSERT_EQ(1u, end.size());
    EXPECT_EQ(0u, end[0].words[7]);
    EXPECT_EQ(DWORD(press.x + 9), end[0].words[4]);
    EXPECT_FALSE(impl->Tracking());
}

// A gesture ends with the frames that carried it: after ClearMouseFrames, or when the pressed frame
// goes mid-gesture, the next press on a frame that tracks nothing gets plain moves, never the old
// gesture's track or drag moves.
TEST_F(RouteMouse, GestureDoesNotOutliveItsPressedFrame)
{
    for (bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "pressed frame destroyed" : "ClearMouseFrames");
        const LONG top = destroy ? 160 : 10;
        IFqFrame *tracker = AddFrame(destroy ? "t2" : "t1", {10, top, 60, top + 30});
        tracker->put_dragMove(TRUE);
        AddFrame(destroy ? "p2" : "p1", {220, top, 290, top + 30});
        Clear();
        POINT press = Pt(destroy ? "t2" : "t1", 5, 5);
        Press(press);
        Move(Off(press, 3, 0));
        ASSERT_TRUE(impl->Tracking());
        if (destroy) {
            tracker->Destroy();
            Move(Off(press, 6, 0)); // the send fails and the frame is forgotten
        } else {
            EXPECT_EQ(S_OK, route->ClearMouseFrames());
        }
        EXPECT_FALSE(impl->Tracking());
        EXPECT_FALSE(impl->FrameDrag());

        const std::string other = destroy ? "p2" : "p1";
        POINT second = Pt(other, 5, 5);
        Press(second);
        Move(Off(second, 4, 0));
        Release(Off(second, 4, 0));
        EXPECT_TRUE(Of(other, FQMSG_TRACKMOVE).empty());
        EXPECT_TRUE(Of(other, FQMSG_DRAGMOVE).empty());
        EXPECT_TRUE(Of(other, FQMSG_TRACKEND).empty());
        EXPECT_EQ(1u, Of(other, FQMSG_LCLICK).size());
    }
}

// The OLE drag start needs 5 pixels and 300 ms; a cancelled start leaves the press as it was, so the
// next move asks again.
TEST_F(RouteMouse, OleDragStartsOnlyFarAndLateEnough)
{
    Frame("a")->put_oleDrag(TRUE);
    react = [](const std::string &frame, tagBaseArg *record, BOOL *, LRESULT *) {
        if (frame == "a" && record->dwMsgId == FQMSG_OLEDRAGBEGIN)
            reinterpret_cast<tagOleDragBeginArg *>(record)->dwAllow = 0;
    };
    POINT press = Pt("a", 30, 30);
    Press(press);
    struct Step {
        int dx, dy;
        DWORD after;
        size_t queries; // 603 seen so far
    } steps[] = {
        {4, 4, 1000, 0},
        {5, 0, 299, 0},
        {0, -5, 299, 0},
        {5, 0, 300, 1},
        {0, 7, 400, 2},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.after);
        FakeClock::now = kStart + step.after;
        Move(Off(press, step.dx, step.dy));
        EXPECT_EQ(step.queries, Of("a", FQMSG_OLEDRAGQUERYFRAME).size());
        EXPECT_EQ(step.queries, Of("a", FQMSG_OLEDRAGBEGIN).size());
        EXPECT_EQ(Element("a"), impl->PressedFrame());
        EXPECT_EQ(Element("a"), impl->CaptureFrame());
    }
    ASSERT_FALSE(Of("a", FQMSG_OLEDRAGBEGIN).empty());
    EXPECT_EQ(1u, Of("a", FQMSG_OLEDRAGBEGIN)[0].words[4]); // offered with the allow flag set
}

// An allowed OLE drag runs inside the move: the press ends in the route, and the frame hears the end
// with its own bytes back and the release that the drag loop swallowed.
TEST_F(RouteMouse, AllowedOleDragRunsAndEndsThePress)
{
    static char bytes[] = "drag bytes";
    Frame("a")->put_oleDrag(TRUE);
    react = [](const std::string &frame, tagBaseArg *record, BOOL *, LRESULT *) {
        if (frame == "a" && record->dwMsgId == FQMSG_OLEDRAGBEGIN) {
            auto *arg = reinterpret_cast<tagOleDragBeginArg *>(record);
            arg->dwLength = sizeof(bytes);
            arg->pData = bytes;
        }
    };
    POINT press = Pt("a", 30, 30);
    Press(press);
    FakeClock::now = kStart + 500;
    EXPECT_EQ(S_OK, Move(Off(press, 8, 0), 0));
    EXPECT_EQ((std::vector<DWORD>{FQMSG_OLEDRAGQUERYFRAME, FQMSG_OLEDRAGBEGIN, FQMSG_OLEDRAGEND, FQMSG_LBUTTONUP}),
              Ids("a", {FQMSG_OLEDRAGQUERYFRAME, FQMSG_OLEDRAGBEGIN, FQMSG_OLEDRAGEND, FQMSG_LBUTTONUP}));
    auto end = Of("a", FQMSG_OLEDRAGEND);
    ASSERT_EQ(1u, end.size());
    EXPECT_EQ(DWORD(sizeof(bytes)), end[0].words[4]);
    EXPECT_EQ(DWORD(reinterpret_cast<UINT_PTR>(bytes)), end[0].words[5]);
    EXPECT_EQ(nullptr, impl->PressedFrame());
    EXPECT_EQ(nullptr, impl->CaptureFrame());
}

// A pressed frame that goes while it is asked for its drag image has not allowed the drag: no drag
// loop runs, and nothing more is sent to it.
TEST_F(RouteMouse, OleDragOfAFrameGoneMeanwhileDoesNotRun)
{
    Frame("a")->put_oleDrag(TRUE);
    IFqFrame *a = Frame("a");
    react = [a](const std::string &frame, tagBaseArg *record, BOOL *, LRESULT *) {
        if (frame == "a" && record->dwMsgId == FQMSG_OLEDRAGQUERYFRAME)
            a->Destroy();
    };
    POINT press = Pt("a", 30, 30);
    Press(press);
    FakeClock::now = kStart + 500;
    EXPECT_EQ(S_OK, Move(Off(press, 8, 0)));
    EXPECT_TRUE(Of("a", FQMSG_OLEDRAGEND).empty());
    EXPECT_EQ(nullptr, impl->PressedFrame());
    EXPECT_EQ(nullptr, impl->CaptureFrame());
}

// Leaving the window with the button held: the hover and capture frames hear the leave and are
// forgotten.
TEST_F(RouteMouse, LeavingWhilePressedForgetsHoverAndCapture)
{
    POINT inA = Pt("a", 10, 10);
    Press(inA);
    Clear();
    BOOL handled = FALSE;
    EXPECT_EQ(S_OK, route->OnMouseLeave(&handled));
    EXPECT_EQ((std::vector<DWORD>{FQMSG_MOUSELEAVE, FQMSG_MOUSELEAVE}), Ids("a"));
    EXPECT_EQ(nullptr, impl->HoverFrame());
    EXPECT_EQ(nullptr, impl->CaptureFrame());
    EXPECT_EQ(E_FAIL, route->OnMouseLeave(nullptr));
}

// The right button: press takes the capture, release over it clicks; hover and focus stay as they were.
TEST_F(RouteMouse, RightButtonPressReleaseClick)
{
    POINT inA = Pt("a", 10, 10);
    BOOL handled = FALSE;
    EXPECT_EQ(S_OK, route->OnRButtonDown(FALSE, inA.x, inA.y, MK_RBUTTON, &handled));
    EXPECT_EQ(Element("a"), impl->CaptureFrame());
    EXPECT_EQ(Element("a"), impl->RightPressedFrame());
    EXPECT_EQ(nullptr, impl->HoverFrame());
    Move(Pt("root", 5, 5), MK_RBUTTON); // a right-button capture: the move only
    EXPECT_EQ(S_OK, route->OnRButtonUp(inA.x, inA.y, 0, &handled));
    EXPECT_EQ((std::vector<DWORD>{FQMSG_RBUTTONDOWN, FQMSG_MOUSEMOVE, FQMSG_RBUTTONUP, FQMSG_RCLICK}), Ids("a"));
    EXPECT_EQ(nullptr, impl->CaptureFrame());
    EXPECT_EQ(nullptr, impl->RightPressedFrame());
}

// The cursor query goes to the frame under the pointer with the caller's flag and result.
TEST_F(RouteMouse, SetCursorAsksTheFrameUnderThePointer)
{
    react = [](const std::string &frame, tagBaseArg *record, BOOL *handled, LRESULT *result) {
        if (frame == "a" && record->dwMsgId == FQMSG_SETCURSOR) {
            *handled = TRUE;
            *result = TRUE;
        }
    };
    POINT inA = Pt("a", 10, 10);
    BOOL handled = FALSE;
    LRESULT result = 0;
    EXPECT_TRUE(SUCCEEDED(route->OnSetCursor(inA.x, inA.y, HTCLIENT, &handled, &result)));
    EXPECT_TRUE(handled);
    EXPECT_EQ(TRUE, result);
    ASSERT_EQ(1u, Of("a", FQMSG_SETCURSOR).size());
    EXPECT_EQ(DWORD(HTCLIENT), Of("a", FQMSG_SETCURSOR)[0].words[4]);
    Clear();
    EXPECT_EQ(S_OK, route->OnSetCursor(5, 5, HTCLIENT, &handled, &result));
    EXPECT_TRUE(Everything().empty());
    EXPECT_EQ(E_FAIL, route->OnSetCursor(inA.x, inA.y, HTCLIENT, &handled, nullptr));
}

// Click to focus: pressing a tab-stop control makes it the focus frame; pressing a plain frame
// leaves the focus where it was.
TEST_F(RouteMouse, PressGivesTheFocusToTheTabStopControl)
{
    IFqControl *c = AddControl("c", {10, 10, 60, 40});
    c->put_tabStop(TRUE);
    c->put_acceptFocus(TRUE);
    atl::CComPtr<IFqWinFocus> winFocus;
    ASSERT_EQ(S_OK, winFocus.QueryFrom(win));
    Press(Pt("c", 5, 5));
    Release(Pt("c", 5, 5));
    IFqControl *focus = nullptr;
    winFocus->GetFocusFrame(&focus);
    EXPECT_EQ(c, focus);
    if (focus)
        focus->Release();

    Press(Pt("a", 5, 5));
    focus = nullptr;
    winFocus->GetFocusFrame(&focus);
    EXPECT_EQ(c, focus);
    if (focus)
        focus->Release();
    winFocus->PutFocusFrame(nullptr);
}

// Wheel: a forwarded wheel (0x1000 mark) is ignored; an unhandled wheel goes on to the focus target;
// one handled at the frame under the pointer goes no further.
TEST_F(RouteMouse, WheelGoesToThePointerThenTheFocus)
{
    IFqControl *f = AddControl("f", {10, 10, 60, 40});
    atl::CComPtr<IFqWinFocus> winFocus;
    ASSERT_EQ(S_OK, winFocus.QueryFrom(win));
    winFocus->PutFocusFrame(f);
    POINT inA = Pt("a", 10, 10);

    BOOL handled = FALSE;
    EXPECT_EQ(S_OK, route->OnMouseWheel(inA.x, inA.y, 120, 0x1000, &handled));
    EXPECT_TRUE(Everything().empty());

    EXPECT_EQ(S_OK, route->OnMouseWheel(inA.x, inA.y, -120, MK_SHIFT, &handled));
    auto atA = Of("a", FQMSG_MOUSEWHEEL);
    ASSERT_EQ(1u, atA.size());
    EXPECT_EQ(DWORD(-120), atA[0].words[6]);
    EXPECT_EQ(DWORD(MK_SHIFT), atA[0].words[7]);
    EXPECT_EQ(1u, Of("f", FQMSG_MOUSEWHEEL).size());
    EXPECT_FALSE(handled);

    Clear();
    react = [](const std::string &frame, tagBaseArg *record, BOOL *handled, LRESULT *) {
        if (frame == "a" && record->dwMsgId == FQMSG_MOUSEWHEEL)
            *handled = TRUE;
    };
    EXPECT_EQ(S_OK, route->OnMouseWheel(inA.x, inA.y, 120, 0, &handled));
    EXPECT_TRUE(handled);
    EXPECT_TRUE(Of("f", FQMSG_MOUSEWHEEL).empty());
    winFocus->PutFocusFrame(nullptr);
}

// A frame hosting a native child window gets the unhandled wheel forwarded to that window, marked so
// that it does not come back; the route marks it handled.
TEST_F(RouteMouse, UnhandledWheelIsForwardedToTheHostedWindow)
{
    HWND catcher = NewWheelCatcher(hwnd);
    ASSERT_TRUE(catcher);
    Adopt("h", NewHostedControl(catcher));
    Frame("h")->put_rect({10, 100, 90, 180});
    POINT inH = Pt("h", 10, 10);
    BOOL handled = FALSE;
    EXPECT_EQ(S_OK, route->OnMouseWheel(inH.x, inH.y, -240, MK_CONTROL, &handled));
    EXPECT_TRUE(handled);
    EXPECT_EQ(1u, Of("h", FQMSG_MOUSEWHEEL).size());
    ASSERT_EQ(1, g_wheelCatch.count);
    EXPECT_EQ(WORD(MK_CONTROL | 0x1000), LOWORD(g_wheelCatch.wParam));
    EXPECT_EQ(SHORT(-240), SHORT(HIWORD(g_wheelCatch.wParam)));
    EXPECT_EQ(WORD(inH.x), LOWORD(g_wheelCatch.lParam));
    EXPECT_EQ(WORD(inH.y), HIWORD(g_wheelCatch.lParam));
    DestroyWindow(catcher);
}

// The drop target: enter and over go to the frame under the point, moving to another frame swaps
// leave and enter, and the drop hands the frame the extracted bytes.
TEST_F(RouteMouse, DropTargetFollowsThePointAndDeliversTheData)
{
    static const char bytes[40] = "dropped";
    IDataObject *data = nullptr;
    ASSERT_TRUE(CreateDragObjects(nullptr, &data, sizeof(bytes), bytes));
    DWORD effect = DROPEFFECT_MOVE;
    POINT inA = Pt("a", 10, 10), inRoot = Pt("root", 5, 5);
    EXPECT_EQ(S_OK, route->OnOleDragEnter(data, 0, inA.x, inA.y, &effect));
    EXPECT_EQ(S_OK, route->OnOleDragOver(0, inA.x + 1, inA.y, &effect));
    EXPECT_EQ(S_OK, route->OnOleDragOver(0, inRoot.x, inRoot.y, &effect));
    EXPECT_EQ((std::vector<DWORD>{FQMSG_OLEDRAGENTER, FQMSG_OLEDRAGOVER, FQMSG_OLEDRAGLEAVE}), Ids("a"));
    auto enter = Of("root", FQMSG_OLEDRAGENTER);
    ASSERT_EQ(1u, enter.size());
    EXPECT_EQ(DWORD(reinterpret_cast<UINT_PTR>(data)), enter[0].words[4]); // the remembered data object
    EXPECT_EQ(DWORD(reinterpret_cast<UINT_PTR>(&effect)), enter[0].words[8]);

    EXPECT_EQ(S_OK, route->OnOleDragDrop(data, 0, inRoot.x, inRoot.y, &effect));
    auto drop = Of("root", FQMSG_OLEDROP);
    ASSERT_EQ(1u, drop.size());
    EXPECT_EQ(DWORD(sizeof(bytes)), drop[0].words[9]);
    EXPECT_NE(0u, drop[0].words[10]);
    EXPECT_EQ(nullptr, impl->DropFrame());
    EXPECT_EQ(nullptr, impl->DragData());

    EXPECT_EQ(E_FAIL, route->OnOleDragEnter(nullptr, 0, inA.x, inA.y, &effect));
    EXPECT_EQ(E_FAIL, route->OnOleDragEnter(data, 0, inA.x, inA.y, nullptr));
    EXPECT_EQ(E_FAIL, route->OnOleDragOver(0, inA.x, inA.y, nullptr));
    EXPECT_EQ(E_FAIL, route->OnOleDragDrop(data, 0, inA.x, inA.y, nullptr));
    data->Release();
}

// A drop that lands outside the drop frame still ends the drag for it: it hears the leave, and the
// next drag over it starts with an enter.
TEST_F(RouteMouse, DropElsewhereEndsTheDragForTheDropFrame)
{
    IDataObject *data = nullptr;
    ASSERT_TRUE(CreateDragObjects(nullptr, &data, 0, nullptr));
    DWORD effect = DROPEFFECT_MOVE;
    POINT inA = Pt("a", 10, 10);
    route->OnOleDragEnter(data, 0, inA.x, inA.y, &effect);
    EXPECT_EQ(S_OK, route->OnOleDragDrop(data, 0, 5, 5, &effect)); // over no frame of the window
    EXPECT_EQ((std::vector<DWORD>{FQMSG_OLEDRAGENTER, FQMSG_OLEDRAGLEAVE}), Ids("a"));
    EXPECT_EQ(nullptr, impl->DropFrame());
    Clear();
    route->OnOleDragEnter(data, 0, inA.x, inA.y, &effect);
    EXPECT_EQ(std::vector<DWORD>{FQMSG_OLEDRAGENTER}, Ids("a"));
    route->OnOleDragLeave();
    EXPECT_EQ((std::vector<DWORD>{FQMSG_OLEDRAGENTER, FQMSG_OLEDRAGLEAVE}), Ids("a"));
    data->Release();
}

} // namespace
