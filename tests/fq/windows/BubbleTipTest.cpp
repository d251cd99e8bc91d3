// The bubble tip with real windows: the arrow it takes near each screen edge, its size and place from
// the background's anchor, its parts' layout, presses and clicks, and its destroy timers on a driven
// timer service.
#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

#include "atl/ComPtr.h"
#include "elements/frames/CFqCoFrame.h"
#include "fq/FqEventIds.h"
#include "fq/FqObjectApi.h"
#include "layout/FqLayoutTimers.h"
#include "windows/CFqBubbleTip.h"
#include "PumpMessages.h"
#include "TestDispatchObject.h"

using atl::CComPtr;

namespace {

// Timers that fire only when the test says so.
class DrivenTimers : public FqTimerService {
public:
    // The callback and id together are the key, so a second call with the same pair replaces the
    // interval instead of adding a timer. The callback is kept as a bare pointer: an entry does
    // not keep its object alive.
    int SetInterval(UINT milliseconds, IJvTimerCallback *callback, UINT timerId) override
    {
        running[{callback, timerId}] = milliseconds;
        return 1;
    }
    // Id 0 stands for every timer of that callback; any other id removes just the one. The loop
    // goes on from the iterator that erase returns, because the erased one is no longer valid.
    int Erase(IJvTimerCallback *callback, UINT timerId) override
    {
        for (auto it = running.begin(); it != running.end();) {
            if (it->first.first == callback && (timerId == 0 || it->first.second == timerId))
                it = running.erase(it);
            else
                ++it;
        }
        return 1;
    }
    // The interval of the running timer with that id, 0 when none runs.
    UINT IntervalOf(UINT timerId) const
    {
        // The callback is not compared, so with several callbacks on one id the first in map order
        // answers. The tests have one tip each, which makes the id enough.
        for (const auto &entry : running)
            if (entry.first.second == timerId)
                return entry.second;
        return 0;
    }
    // One tick of every running timer with that id.
    void Fire(UINT timerId)
    {
        // The due callbacks are copied out before any is called: a tick may call Erase or
        // SetInterval, and changing the map would break a loop running over it. Fire removes
        // nothing itself, so a timer ticks again on the next Fire unless its handler cancels it.
        std::vector<IJvTimerCallback *> due;
        for (const auto &entry : running)
            if (entry.first.second == timerId)
                due.push_back(entry.first.first);
        for (IJvTimerCallback *callback : due) {
            // A tick can destroy the tip; this reference keeps the object alive until OnTimer has
            // returned.
            CComPtr<IJvTimerCallback> keep(callback);
            callback->OnTimer(timerId);
        }
    }
    std::map<std::pair<IJvTimerCallback *, UINT>, UINT> running;
};

// Counts the tip's click event and answers S_OK to all others. It is registered for every event,
// so the id has to be checked here.
class Clicks : public TestStackDispatch<IFqEventListener, &IID_IFqEventListener> {
public:
    STDMETHOD(OnEvent)(int id, IFqEventSupporter *, IJvData *) override
    {
        if (id == FQEVT_BUBBLETIPCLICK)
            ++count;
        return S_OK;
    }
    int count = 0;
};

// No picture is loaded into the texture, so its size comes from the fallback and the tests need no
// image file.
CComPtr<IFqTexture> EmptyImage()
{
    CComPtr<IFqTexture> texture;
    Util::Fq::CreateObject(IID_IFqTexture, texture);
    return texture;
}

// Each test gets a fresh attached tip with no owner, text or background. The tests drive it
// through its interface and reach through m_impl for what the interface does not offer, such as
// PlaceWindow and the part rectangles.
class BubbleTipTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Installed before the tip exists, so that no timer it starts can reach another service.
        FqSetLayoutTimers(&m_timers);
        ASSERT_EQ(S_OK, Util::Fq::CreateObject(IID_IFqBubbleTip, m_tip));
        ASSERT_EQ(S_OK, m_tip->AttachTo(nullptr, nullptr));
        CFqFrame *frame = FqFrameImpl(m_tip);
        // The cast is unchecked and relies on the object made for IID_IFqBubbleTip being a
        // CFqBubbleTip. The pointer is borrowed: the reference in m_tip keeps it valid.
        m_impl = static_cast<CFqBubbleTip *>(frame);
        // Remembered here so that TearDown can look for the window even after a test has destroyed
        // the tip.
        m_hwnd = HwndOf();
        m_events.QueryFrom(m_tip);
        m_events->AddAllEventListener(&m_clicks);
    }
    void TearDown() override
    {
        // TearDown also runs when an assertion in SetUp failed, so each member may still be null.
        // The listener goes first, since m_clicks is a plain fixture member that the tip must not
        // call later.
        if (m_events)
            m_events->DelAllEventListener(&m_clicks);
        if (m_tip)
            m_tip->Detach();
        // Several tests end with the tip destroyed, so the window may already be gone.
        if (m_hwnd && IsWindow(m_hwnd))
            DestroyWindow(m_hwnd);
        PumpMessages();
        m_tip = nullptr;
        FqSetLayoutTimers(nullptr);
    }
    HWND HwndOf()
    {
        HWND hwnd = nullptr;
        m_tip->GetHwnd(&hwnd);
        return hwnd;
    }
    // The same empty image (70 x 50 by the fallback) for every arrow, each with its own anchor.
    void GiveBackgrounds(POINT anchor = {0, 0}, RECT border = {0, 0, 0, 0})
    {
        for (int arrow = 0; arrow < FQARROW_COUNT; ++arrow) {
            m_impl->put_arrowBackground(arrow, EmptyImage());
            m_impl->put_arrowAnchor(arrow, anchor.x, anchor.y);
            m_impl->put_arrowBorder(arrow, border.left, border.top, border.right, border.bottom);
        }
    }
    void SetText(LPCWSTR text)
    {
        BSTR b = SysAllocString(text);
        ASSERT_EQ(S_OK, m_tip->put_text(b));
        SysFreeString(b);
    }
    RECT WindowRect()
    {
        RECT r = {0, 0, 0, 0};
        m_tip->get_rect(&r);
        return r;
    }
    bool Valid()
    {
        // A failed call counts as not valid, the same as a FALSE answer.
        BOOL valid = FALSE;
        return SUCCEEDED(m_tip->IsValid(&valid)) && valid;
    }
    // SendMessage returns after the window has handled the message, so a test can check clicks and
    // validity straight after Press without pumping. The point (5, 5) is in client coordinates,
    // inside even the smallest 70 x 50 tip.
    void Press(UINT message)
    {
        const LPARAM at = MAKELPARAM(5, 5);
        SendMessageW(m_hwnd, WM_MOUSEMOVE, 0, at);
        // The button flag is set for the press and clear for the release, as Windows reports the
        // button state in wParam.
        SendMessageW(m_hwnd, message, message == WM_LBUTTONDOWN ? MK_LBUTTON : 0, at);
    }
    void Show()
    {
        // SW_SHOWNA shows the window without activating it.
        m_tip->SetShowState(SW_SHOWNA);
        PumpMessages();
    }

    // Declared first, so it is destroyed last and outlives the interface pointers below.
    DrivenTimers m_timers;
    CComPtr<IFqBubbleTip> m_tip;
    CFqBubbleTip *m_impl = nullptr;
    HWND m_hwnd = nullptr;
    CComPtr<IFqEventSupporter> m_events;
    Clicks m_clicks;
};

TEST(BubbleTipArrows, NearEachScreenEdgeTheArrowTurnsToTheScreen)
{
    // A made-up screen size keeps the table independent of the machine's display.
    const SIZE screen = {1280, 1024};
    const LONG W = screen.cx, H = screen.cy;
    struct Case {
        POINT at; // top-left of a 70 x 50 tip
        // In the rows where the arrow should turn, this differs from the expected arrow, so a
        // function that returned its input would fail.
        int start;
        int expected;
    } cases[] = {
        {{10, 10}, FQARROW_BOTTOMRIGHT, FQARROW_TOPLEFT},
        {{W - 60, 10}, FQARROW_TOPLEFT, FQARROW_TOPRIGHT},
        {{10, H - 60}, FQARROW_TOPLEFT, FQARROW_BOTTOMLEFT},
        {{W - 60, H - 60}, FQARROW_TOPLEFT, FQARROW_BOTTOMRIGHT},
        {{10, H / 4}, FQARROW_TOPLEFT, FQARROW_LEFTTOP},
        {{10, H / 2}, FQARROW_TOPLEFT, FQARROW_LEFTBOTTOM},
        {{W - 60, H / 4}, FQARROW_TOPLEFT, FQARROW_RIGHTTOP},
        {{W - 60, H / 2}, FQARROW_TOPLEFT, FQARROW_RIGHTBOTTOM},
        {{W / 4, 10}, FQARROW_BOTTOMRIGHT, FQARROW_TOPLEFT},
        {{W / 2, 10}, FQARROW_TOPLEFT, FQARROW_TOPRIGHT},
        {{W / 4, H - 60}, FQARROW_TOPLEFT, FQARROW_BOTTOMLEFT},
        {{W / 2, H - 60}, FQARROW_TOPLEFT, FQARROW_BOTTOMRIGHT},
        // The edges' limits: 49 from the left and top, 50 from the right and bottom.
        {{49, H / 4}, FQARROW_TOPLEFT, FQARROW_LEFTTOP},
        {{50, H / 4}, FQARROW_RIGHTBOTTOM, FQARROW_RIGHTBOTTOM},
        {{W - 120, H / 4}, FQARROW_TOPLEFT, FQARROW_TOPLEFT},
        {{W - 119, H / 4}, FQARROW_TOPLEFT, FQARROW_RIGHTTOP},
        // In the middle the arrow stays, whatever it is.
        {{W / 2, H / 2}, FQARROW_LEFTBOTTOM, FQARROW_LEFTBOTTOM},
        {{W / 3, H / 3}, FQARROW_TOPRIGHT, FQARROW_TOPRIGHT},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y);
        // The right and bottom distances count from the far edges. At x = W - 120 the right edge
        // is 1230, 50 short of 1280, and the arrow stays; at W - 119 it is 1231, 49 short, and the
        // arrow turns. At W - 60 the window reaches past the screen by 10 and still counts as
        // near.
        const RECT window = {c.at.x, c.at.y, c.at.x + 70, c.at.y + 50};
        EXPECT_EQ(c.expected, CFqBubbleTip::ArrowByScreenEdges(window, screen, c.start));
    }
}

TEST_F(BubbleTipTest, ShownInTheBottomRightCornerTheArrowBecomesBottomRight)
{
    GiveBackgrounds({10, 5});
    const LONG W = GetSystemMetrics(SM_CXSCREEN), H = GetSystemMetrics(SM_CYSCREEN);
    // With the anchor at (10, 5) the window starts at (W - 30, H - 25), so its 70 x 50 runs off
    // the screen both to the right and below.
    m_tip->SetArrowPoint(W - 20, H - 20);
    Show();
    EXPECT_EQ(FQARROW_BOTTOMRIGHT, m_impl->Arrow());
    // Recomputed with the new arrow: the anchor still lands on the point.
    const RECT r = WindowRect();
    EXPECT_EQ(W - 20 - 10, r.left);
    EXPECT_EQ(H - 20 - 5, r.top);
    // In the middle the arrow stays.
    m_tip->SetShowState(SW_HIDE);
    // The lower-case name is accepted too. LEFTTOP differs from the arrow left by the first
    // showing, so the last check proves that the name was applied and then kept.
    BSTR name = SysAllocString(L"lefttop");
    ASSERT_EQ(S_OK, m_tip->SetArrowPosition(name));
    SysFreeString(name);
    m_tip->SetArrowPoint(W / 2, H / 2);
    Show();
    EXPECT_EQ(FQARROW_LEFTTOP, m_impl->Arrow());
}

TEST_F(BubbleTipTest, TheWindowGrowsAwayFromTheArrowAndItsAnchorLandsOnThePoint)
{
    SetText(L"A body text long enough to wrap at the tip's wrapping width of two hundred and twenty pixels.");
    const POINT anchor = {12, 6};
    GiveBackgrounds(anchor, RECT{4, 4, 4, 4});
    // Far enough from the left and top edges that no edge rule there would ask for another arrow.
    const POINT target = {400, 300};
    struct Case {
        int arrow;
        bool fixedLeft, fixedTop; // which corner of the 70 x 50 image stays on the point
    } cases[] = {{FQARROW_TOPLEFT, true, true},      {FQARROW_TOPRIGHT, false, true},
                 {FQARROW_BOTTOMLEFT, true, false},  {FQARROW_BOTTOMRIGHT, false, false},
                 {FQARROW_LEFTTOP, true, true},      {FQARROW_LEFTBOTTOM, true, false},
                 {FQARROW_RIGHTTOP, false, true},    {FQARROW_RIGHTBOTTOM, false, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arrow);
        m_impl->put_arrowAnchor(c.arrow, anchor.x, anchor.y);
        BSTR name = nullptr;
        // Indexed by the arrow constant, so the order here must follow the FQARROW values.
        static const LPCWSTR names[] = {L"TOPLEFT", L"TOPRIGHT", L"BOTTOMLEFT", L"BOTTOMRIGHT",
                                        L"LEFTTOP", L"LEFTBOTTOM", L"RIGHTTOP", L"RIGHTBOTTOM"};
        name = SysAllocString(names[c.arrow]);
        ASSERT_EQ(S_OK, m_tip->SetArrowPosition(name));
        SysFreeString(name);
        m_tip->SetArrowPoint(target.x, target.y);
        m_impl->PlaceWindow();
        const RECT r = WindowRect();
        const SIZE content = m_impl->ContentSize();
        // The 8 is the two borders of 4 on that axis. The image size is the lower limit, so short
        // content never shrinks the tip below 70 x 50.
        EXPECT_EQ(std::max<LONG>(70, content.cx + 8), r.right - r.left);
        EXPECT_EQ(std::max<LONG>(50, content.cy + 8), r.bottom - r.top);
        EXPECT_GT(r.right - r.left, 70); // the text needs more room than the image gives
        // The unstretched image would span 388 to 458 across (400 - 12, then + 70) and 294 to 344
        // down (300 - 6, then + 50). A left arrow keeps 388 and grows to the right; a right arrow
        // keeps 458 and grows to the left. At exactly 70 wide both would look alike, hence the
        // check above.
        if (c.fixedLeft)
            EXPECT_EQ(target.x - anchor.x, r.left);
        else
            EXPECT_EQ(target.x - anchor.x + 70, r.right);
        if (c.fixedTop)
            EXPECT_EQ(target.y - anchor.y, r.top);
        else
            EXPECT_EQ(target.y - anchor.y + 50, r.bottom);
    }
}

TEST_F(BubbleTipTest, WithoutABackgroundTheTipIsNeitherSizedNorMoved)
{
    m_tip->put_rect(RECT{10, 20, 110, 80});
    // A point far from the rectangle, so any placement would show: a move across changes left, and
    // a move or resize down changes bottom.
    m_tip->SetArrowPoint(500, 500);
    m_impl->PlaceWindow();
    const RECT r = WindowRect();
    EXPECT_EQ(10, r.left);
    EXPECT_EQ(80, r.bottom);
}

TEST_F(BubbleTipTest, PartsAreLaidOutInsideTheBorders)
{
    GiveBackgrounds({0, 0}, RECT{6, 8, 6, 8});
    // The current border is the one copied when the arrow was applied.
    BSTR arrow = SysAllocString(L"TOPLEFT");
    m_tip->SetArrowPosition(arrow);
    SysFreeString(arrow);
    BSTR title = SysAllocString(L"Caps Lock is on");
    ASSERT_EQ(S_OK, m_tip->put_title(title));
    SysFreeString(title);
    SetText(L"Passwords are case sensitive.");
    m_tip->SetArrowPoint(300, 300);
    m_impl->PlaceWindow();
    m_impl->LayoutChildren();
    int bl = 0, bt = 0, br = 0, bb = 0;
    // The tip's own border is read back, not assumed; the arrow's 6 and 8 come on top of it.
    m_tip->get_border(&bl, &bt, &br, &bb);
    const RECT t = m_impl->TitleRect(), x = m_impl->TextRect();
    EXPECT_EQ(bl + 6, t.left);
    EXPECT_EQ(bt + 8, t.top);
    EXPECT_EQ(t.left, x.left);
    EXPECT_EQ(t.bottom + 7, x.top);
    EXPECT_GT(x.right, x.left);
    // An empty title measures nothing and is dropped.
    BSTR empty = SysAllocString(L"");
    m_tip->put_title(empty);
    SysFreeString(empty);
    // Measured again before the layout, so that the layout works from the empty title; the text
    // then moves up from 7 below the title to the title's old place.
    m_impl->ContentSize();
    m_impl->LayoutChildren();
    EXPECT_EQ(bt + 8, m_impl->TextRect().top);
}

TEST_F(BubbleTipTest, APressFiresTheClickAndDestroysTheTip)
{
    GiveBackgrounds();
    m_tip->SetArrowPoint(300, 300);
    Show();
    // No release is sent: the press alone both fires the click and ends the tip. m_tip still holds
    // the object, so Valid can ask it afterwards.
    Press(WM_LBUTTONDOWN);
    EXPECT_EQ(1, m_clicks.count);
    EXPECT_FALSE(Valid());
}

TEST_F(BubbleTipTest, DelayedDestroyGoesOneHundredMillisecondsAfterTheRelease)
{
    GiveBackgrounds();
    m_tip->put_delayDestroy(TRUE);
    m_tip->SetArrowPoint(300, 300);
    Show();
    Press(WM_LBUTTONDOWN);
    EXPECT_EQ(1, m_clicks.count);
    // With the delay on, the click still comes at the press, but the tip waits for the release
    // before its timer starts.
    EXPECT_TRUE(Valid());
    Press(WM_LBUTTONUP);
    EXPECT_EQ(100u, m_timers.IntervalOf(FQBUBBLE_TIMER_DELAY));
    EXPECT_TRUE(Valid());
    m_timers.Fire(FQBUBBLE_TIMER_DELAY);
    EXPECT_FALSE(Valid());
    EXPECT_TRUE(m_timers.running.empty()); // one-shot: both timers cancelled
}

TEST_F(BubbleTipTest, AutoDestroyRunsOnTimerTwo)
{
    // The tip is neither given a background nor shown: the timeout does not depend on either.
    ASSERT_EQ(S_OK, m_tip->SetAutoDestroyTime(3000));
    EXPECT_EQ(3000u, m_timers.IntervalOf(FQBUBBLE_TIMER_AUTO));
    m_timers.Fire(7); // another id does nothing
    EXPECT_TRUE(Valid());
    m_timers.Fire(FQBUBBLE_TIMER_AUTO);
    EXPECT_FALSE(Valid());
    EXPECT_EQ(0u, m_timers.IntervalOf(FQBUBBLE_TIMER_AUTO));
}

TEST_F(BubbleTipTest, NeverDestroyKeepsTheTipButTheCloseButtonAndTheTimeoutStillRemoveIt)
{
    GiveBackgrounds();
    m_tip->put_NeverDestroy(TRUE);
    m_tip->SetArrowPoint(300, 300);
    Show();
    Press(WM_LBUTTONDOWN);
    Press(WM_LBUTTONUP);
    // Still one after the release, so a full press and release counts as a single click.
    EXPECT_EQ(1, m_clicks.count);
    EXPECT_TRUE(Valid());
    EXPECT_EQ(0u, m_timers.IntervalOf(FQBUBBLE_TIMER_DELAY));
    // The floating window's hide request is refused; the show state still hides.
    CComPtr<IFqFloatingWnd> floating;
    floating.QueryFrom(m_tip);
    floating->ShowFloating(FALSE, FALSE);
    EXPECT_TRUE(IsWindowVisible(m_hwnd));
    EXPECT_FALSE(CFqFloatingWnd::InputHooked());
    m_tip->SetShowState(SW_HIDE);
    EXPECT_FALSE(IsWindowVisible(m_hwnd));
    // NeverDestroy is still on here; it holds off the press, not the timeout.
    m_tip->SetAutoDestroyTime(500);
    m_timers.Fire(FQBUBBLE_TIMER_AUTO);
    EXPECT_FALSE(Valid());
}

TEST_F(BubbleTipTest, TheCloseButtonsCommandRemovesTheTip)
{
    ASSERT_EQ(S_OK, m_tip->put_ShowCloseButton(TRUE));
    IFqButton *close = m_impl->CloseButton();
    ASSERT_TRUE(close);
    CComPtr<IFqFrame> parent;
    close->GetParent(&parent);
    // Compares object identity, since two different interface pointers to one object need not be
    // equal.
    EXPECT_TRUE(atl::IsSameObject(parent, m_tip));
    m_tip->put_NeverDestroy(TRUE);
    CComPtr<IFqEventSupporter> events;
    events.QueryFrom(close);
    // Fired on the button itself, without a mouse message, so this tests that the tip listens to
    // its button. NeverDestroy is on to show that the button is not bound by it.
    events->FireEvent(FQEVT_COMMAND, nullptr);
    EXPECT_FALSE(Valid());
}

TEST_F(BubbleTipTest, SettersRefuseBadArguments)
{
    EXPECT_EQ(E_INVALIDARG, m_tip->put_icon(nullptr));
    EXPECT_EQ(E_INVALIDARG, m_tip->put_title(nullptr));
    EXPECT_EQ(E_INVALIDARG, m_tip->put_text(nullptr));
    EXPECT_EQ(E_INVALIDARG, m_tip->put_titleFont(nullptr));
    EXPECT_EQ(E_INVALIDARG, m_tip->put_backgroundTL(nullptr));
    // A real frame that is not an image gives E_FAIL, unlike null, which gives E_INVALIDARG.
    CComPtr<IFqFrame> notImage;
    Util::Fq::CreateObject(IID_IFqFrame, notImage);
    EXPECT_EQ(E_FAIL, m_tip->put_backgroundTL(notImage));
    BSTR bad = SysAllocString(L"MIDDLE"), last = SysAllocString(L"rightBottom");
    // An unknown name leaves the arrow as it was, here the starting TOPLEFT, while the mixed-case
    // name after it is accepted.
    EXPECT_EQ(E_INVALIDARG, m_tip->SetArrowPosition(bad));
    EXPECT_EQ(FQARROW_TOPLEFT, m_impl->Arrow());
    EXPECT_EQ(S_OK, m_tip->SetArrowPosition(last));
    EXPECT_EQ(FQARROW_RIGHTBOTTOM, m_impl->Arrow());
    SysFreeString(bad);
    SysFreeString(last);
    EXPECT_EQ(E_INVALIDARG, m_tip->SetContent(nullptr));
    CComPtr<IFqFrame> content, second;
    Util::Fq::CreateObject(IID_IFqFrame, content);
    Util::Fq::CreateObject(IID_IFqFrame, second);
    EXPECT_EQ(S_OK, m_tip->SetContent(content));
    // The content can be set once: a second frame is refused while the first is in place.
    EXPECT_EQ(E_FAIL, m_tip->SetContent(second));
}

} // namespace
