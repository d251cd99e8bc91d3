// The tray helper against a recorder of the shell's calls: what is sent, the text limits, balloons once,
// repeated and remembered, the animation and the taskbar restart. Timer ticks are driven by hand.
#include "CTrayHelper.h"
#include "WizardConstants.h"
#include "WizardTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Fixture with a helper whose shell calls go to TrayRecorder, and a plain window to own the icon.
class TrayHelperTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The recorder's calls and result are shared by all tests, so they are cleared before the
        // helper can send anything.
        TrayRecorder::Reset();
        m_owner = CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(m_owner);
        // Has to come before the first AddIcon, or that call would go past the recorder.
        m_tray.SetShellNotifyIcon(TrayRecorder::Notify);
        m_icon = LoadIconW(nullptr, IDI_APPLICATION);
    }
    void TearDown() override
    {
        // Removes the icon while the window it was added for still exists.
        m_tray.RemoveIcon();
        DestroyWindow(m_owner);
    }
    // Needs at least one recorded call, since back() on an empty list is undefined. Tests that
    // expect silence look at Calls().empty() instead.
    const TrayCall& Last() const { return TrayRecorder::Calls().back(); }

    HWND m_owner = nullptr;
    HICON m_icon = nullptr;
    CTrayHelper m_tray;
};

// Until AddIcon has been given a real window, the calls return 0 and reach no shell function.
TEST_F(TrayHelperTest, InactiveHelperSendsNothing)
{
    // The list holds a frame so that the 0 from Animate comes from the inactive helper: an empty
    // list is refused as well.
    CArray<HICON, HICON> frames;
    frames.Add(m_icon);
    EXPECT_EQ(0, m_tray.SetIcon(m_icon));
    EXPECT_EQ(0, m_tray.SetTipText(L"tip"));
    EXPECT_EQ(0, m_tray.ShowBallonTips(1000, L"t", L"x", 0));
    EXPECT_EQ(0, m_tray.RepeatBallonTips(2000, 1000, L"t", L"x"));
    EXPECT_EQ(0, m_tray.Animate(frames, 100));
    EXPECT_EQ(0, m_tray.OnTimer(CTrayHelper::TIMER_REPEAT_BALLOON));
    m_tray.AddIcon(reinterpret_cast<HWND>(0x1234), m_icon);  // not a window
    EXPECT_FALSE(m_tray.IsIconShown());
    EXPECT_EQ(0, m_tray.SetIcon(m_icon));
    EXPECT_TRUE(TrayRecorder::Calls().empty());
}

TEST_F(TrayHelperTest, AddSetsTheRecordAndLaterCallsModify)
{
    m_tray.AddIcon(m_owner, m_icon);
    ASSERT_EQ(1u, TrayRecorder::Calls().size());
    EXPECT_EQ(DWORD(NIM_ADD), Last().message);
    // The add carries just the icon and the callback message. A tip is sent later by a call of its
    // own.
    EXPECT_EQ(UINT(NIF_ICON | NIF_MESSAGE), Last().flags);
    EXPECT_EQ(UINT(CTrayHelper::TRAY_ICON_ID), Last().id);
    EXPECT_EQ(WM_TRAYHELPER_CALLBACK, Last().callback);
    EXPECT_EQ(DWORD(CTrayHelper::NOTIFYICON_RECORD_SIZE), m_tray.GetRecord().cbSize);
    EXPECT_TRUE(m_tray.IsIconShown());

    EXPECT_EQ(1, m_tray.SetTipText(L"tip"));
    EXPECT_EQ(DWORD(NIM_MODIFY), Last().message);
    // A change sends only the flag of the field that changed, so the shell leaves the icon as it
    // is.
    EXPECT_EQ(UINT(NIF_TIP), Last().flags);

    m_tray.RemoveIcon();
    EXPECT_EQ(DWORD(NIM_DELETE), Last().message);
    EXPECT_FALSE(m_tray.IsIconShown());
    // After removal the helper is inactive again, as it was before AddIcon.
    EXPECT_EQ(0, m_tray.SetTipText(L"after"));
}

TEST_F(TrayHelperTest, IconCountsAsAddedOnlyWhenTheShellTookIt)
{
    // Makes the recorded shell function report failure from here on.
    TrayRecorder::Result() = FALSE;
    m_tray.AddIcon(m_owner, m_icon);
    EXPECT_FALSE(m_tray.IsIconShown());
    TrayRecorder::Result() = TRUE;
    // The next call adds again instead of modifying an icon the shell never had.
    EXPECT_EQ(1, m_tray.SetTipText(L"tip"));
    EXPECT_EQ(DWORD(NIM_ADD), Last().message);
    // The retried add brings the tip and the callback message, but does not repeat the icon flag
    // of the refused call.
    EXPECT_EQ(UINT(NIF_TIP | NIF_MESSAGE), Last().flags);
    EXPECT_TRUE(m_tray.IsIconShown());
    // Removing a never-added icon sends no delete.
    CTrayHelper failing;
    failing.SetShellNotifyIcon(TrayRecorder::Notify);
    TrayRecorder::Result() = FALSE;
    failing.AddIcon(m_owner, m_icon);
    // Counted after AddIcon, so its refused attempt is not mistaken for a delete.
    const size_t before = TrayRecorder::Calls().size();
    failing.RemoveIcon();
    EXPECT_EQ(before, TrayRecorder::Calls().size());
}

// AddIcon with a null icon stores the window but sends nothing, which makes the balloon the first
// call and therefore an add.
TEST_F(TrayHelperTest, BalloonBeforeAnyIconAddsTheBalloonOnly)
{
    m_tray.AddIcon(m_owner, nullptr);  // no icon: nothing sent yet
    EXPECT_TRUE(TrayRecorder::Calls().empty());
    EXPECT_EQ(1, m_tray.ShowBallonTips(3000, L"title", L"text", 0));
    EXPECT_EQ(DWORD(NIM_ADD), Last().message);
    EXPECT_EQ(UINT(NIF_INFO | NIF_MESSAGE), Last().flags);
    EXPECT_EQ(3000u, Last().timeout);
    EXPECT_EQ(L"title", Last().title);
    EXPECT_EQ(L"text", Last().info);
}

// The limits are 127, 63 and 255 characters: one less than the 128, 64 and 256 of the shell's
// NOTIFYICONDATAW fields, which leaves room for the terminator. The pairs 64 and 63 test both
// sides of the title's limit.
TEST_F(TrayHelperTest, TextsAreCutToTheirLimits)
{
    m_tray.AddIcon(m_owner, m_icon);
    const struct
    {
        size_t given;
        size_t sent;
        int which;  // 0 tip, 1 balloon title, 2 balloon text
    } cases[] = {{200, 127, 0}, {127, 127, 0}, {64, 63, 1}, {63, 63, 1}, {300, 255, 2}, {0, 0, 2}};
    // The order of the cases matters at the end: the empty text follows one of 255 characters, so
    // a length of 0 shows that the old text is gone.
    for (const auto& c : cases)
    {
        const std::wstring text(c.given, L'x');
        if (c.which == 0)
            m_tray.SetTipText(text.c_str());
        else if (c.which == 1)
            m_tray.ShowBallonTips(1000, text.c_str(), L"", 0);
        else
            m_tray.ShowBallonTips(1000, L"", text.c_str(), 0);
        const std::wstring& sent = c.which == 0 ? Last().tip : c.which == 1 ? Last().title : Last().info;
        EXPECT_EQ(c.sent, sent.size()) << "given " << c.given << " kind " << c.which;
    }
}

TEST_F(TrayHelperTest, RepeatedBalloonComesBackOnEachTickUntilTheIconIsClicked)
{
    m_tray.AddIcon(m_owner, m_icon);
    // Refused because the first time, 500, is shorter than the second, 1000. Nothing is shown
    // either.
    EXPECT_EQ(0, m_tray.RepeatBallonTips(500, 1000, L"t", L"x"));
    EXPECT_EQ(0, TrayRecorder::Count(NIM_MODIFY));

    ASSERT_EQ(1, m_tray.RepeatBallonTips(5000, 1000, L"again", L"text"));
    // The first balloon appears at once without waiting for a tick. With two ticks that makes
    // three modify calls.
    EXPECT_EQ(1, TrayRecorder::Count(NIM_MODIFY));
    EXPECT_EQ(1, m_tray.OnTimer(CTrayHelper::TIMER_REPEAT_BALLOON));
    EXPECT_EQ(1, m_tray.OnTimer(CTrayHelper::TIMER_REPEAT_BALLOON));
    EXPECT_EQ(3, TrayRecorder::Count(NIM_MODIFY));
    EXPECT_EQ(L"again", Last().title);

    // The click ends the repetition: the next tick returns 0 and the count stays at 3.
    EXPECT_EQ(1, m_tray.OnNotifyMsgCallBack(CTrayHelper::TRAY_ICON_ID, WM_LBUTTONUP));
    EXPECT_EQ(0, m_tray.OnTimer(CTrayHelper::TIMER_REPEAT_BALLOON));
    EXPECT_EQ(3, TrayRecorder::Count(NIM_MODIFY));
}

TEST_F(TrayHelperTest, RememberedBalloonReturnsOnTimeoutUntilClicked)
{
    m_tray.AddIcon(m_owner, m_icon);
    // The last argument of 1 makes the helper keep the balloon and show it again each time the
    // shell reports its timeout.
    m_tray.ShowBallonTips(2000, L"remember", L"me", 1);
    EXPECT_EQ(1, TrayRecorder::Count(NIM_MODIFY));
    m_tray.OnNotifyMsgCallBack(CTrayHelper::TRAY_ICON_ID, TRAY_NIN_BALLOONTIMEOUT);
    m_tray.OnNotifyMsgCallBack(CTrayHelper::TRAY_ICON_ID, TRAY_NIN_BALLOONTIMEOUT);
    EXPECT_EQ(3, TrayRecorder::Count(NIM_MODIFY));
    EXPECT_EQ(L"remember", Last().title);
    EXPECT_EQ(L"me", Last().info);

    m_tray.OnNotifyMsgCallBack(CTrayHelper::TRAY_ICON_ID, TRAY_NIN_BALLOONUSERCLICK);
    m_tray.OnNotifyMsgCallBack(CTrayHelper::TRAY_ICON_ID, TRAY_NIN_BALLOONTIMEOUT);
    EXPECT_EQ(3, TrayRecorder::Count(NIM_MODIFY));

    // A single balloon never comes back.
    m_tray.ShowBallonTips(2000, L"once", L"only", 0);
    m_tray.OnNotifyMsgCallBack(CTrayHelper::TRAY_ICON_ID, TRAY_NIN_BALLOONTIMEOUT);
    // The fourth call is the showing of the new balloon itself. Its timeout adds none.
    EXPECT_EQ(4, TrayRecorder::Count(NIM_MODIFY));
}

TEST_F(TrayHelperTest, CallbackForAnotherIconChangesNothing)
{
    m_tray.AddIcon(m_owner, m_icon);
    ASSERT_EQ(1, m_tray.RepeatBallonTips(5000, 1000, L"t", L"x"));
    EXPECT_EQ(0, m_tray.OnNotifyMsgCallBack(CTrayHelper::TRAY_ICON_ID + 1, WM_LBUTTONUP));
    // The foreign id left the repetition running, so the tick still shows the balloon.
    EXPECT_EQ(1, m_tray.OnTimer(CTrayHelper::TIMER_REPEAT_BALLOON));
}

TEST_F(TrayHelperTest, AnimationShowsTheFramesInTurn)
{
    HICON frames[3] = {LoadIconW(nullptr, IDI_APPLICATION), LoadIconW(nullptr, IDI_WARNING),
                       LoadIconW(nullptr, IDI_ERROR)};
    m_tray.AddIcon(m_owner, m_icon);
    CArray<HICON, HICON> list;
    EXPECT_EQ(0, m_tray.Animate(list, 100));
    for (HICON f : frames)
        list.Add(f);
    ASSERT_EQ(1, m_tray.Animate(list, 100));
    EXPECT_EQ(frames[0], Last().icon);
    // Animate has already shown frame 0, so the ticks begin with frame 1 and wrap from 2 back to
    // 0.
    const int expected[] = {1, 2, 0, 1};
    for (int i : expected)
    {
        EXPECT_EQ(1, m_tray.OnTimer(CTrayHelper::TIMER_ANIMATE));
        EXPECT_EQ(frames[i], Last().icon);
    }
    m_tray.StopAnimate(m_icon);
    // The last tick showed the warning icon, so seeing m_icon here proves that StopAnimate sent a
    // call of its own.
    EXPECT_EQ(m_icon, Last().icon);
    EXPECT_EQ(0, m_tray.OnTimer(CTrayHelper::TIMER_ANIMATE));
}

TEST_F(TrayHelperTest, TaskbarRestartAddsTheIconAgainWithItsLastRecord)
{
    // Without an icon the message is still reported as handled, but there is nothing to add again.
    EXPECT_EQ(1, m_tray.OnTaskbarCreated());
    EXPECT_TRUE(TrayRecorder::Calls().empty());
    m_tray.AddIcon(m_owner, m_icon);
    m_tray.SetTipText(L"last tip");
    EXPECT_EQ(1, m_tray.OnTaskbarCreated());
    // A restarted taskbar knows none of the old icons, so this must be an add and not a modify,
    // and it has to bring the tip along.
    EXPECT_EQ(DWORD(NIM_ADD), Last().message);
    EXPECT_EQ(L"last tip", Last().tip);
}

}  // namespace
