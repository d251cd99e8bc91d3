// The window's focus and default frames: who hears which focus and default notice. The controls
// answer the notices by their state bits (focused 0x200, default 0x20).
#include <gtest/gtest.h>

#include "elements/frames/CFqFrame.h"
#include "WinTestSupport.h"

namespace {

// Drives one window's IFqWinFocus with three controls and checks after each move which of them
// carry the focused and default bits. The button and the default control accept the focus, the
// static one does not, and that difference decides who gets the default bit. The controls change
// their bits when they hear a notice, so State stands in for a record of the notices. No system
// window is created; focus here is purely a matter of frames. TearDown has to empty both frame
// slots before the releases, so that the count of live frames can return to its starting value.
class WinFocusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RouteFactory::Reset();
        RouteFactory::Install();
        m_start = FqFrameLiveCount();
        m_win = NewWin({0, 0, 200, 200});
        ASSERT_TRUE(m_win);
        ASSERT_EQ(S_OK, m_focus.QueryFrom(m_win));
        m_button = NewControl();
        m_button->put_acceptFocus(TRUE);
        m_static = NewControl();
        m_default = NewControl();
        m_default->put_acceptFocus(TRUE);
    }
    void TearDown() override
    {
        // PutFocusFrame is used as it stores without sending notices. Both slots are emptied while
        // the window is still alive, since m_focus is an interface of that same window.
        m_focus->PutFocusFrame(nullptr);
        m_focus->SetDefaultFrame(nullptr);
        m_focus.Release();
        m_win->Release();
        m_button->Release();
        m_static->Release();
        m_default->Release();
        EXPECT_EQ(m_start, FqFrameLiveCount());
        RouteFactory::Reset();
    }
    static int State(IFqControl *c)
    {
        int s = 0;
        c->get_state(&s);
        // Other bits are masked off, so a hidden or disabled control can still be compared with 0.
        return s & (FQSTATE_FOCUSED | FQSTATE_DEFAULT);
    }
    // The reference from GetFocusFrame is given back before returning, so the result is good for
    // comparing and must not be released. It stays valid because the test holds its own reference.
    IFqControl *Focus()
    {
        IFqControl *f = nullptr;
        m_focus->GetFocusFrame(&f);
        if (f)
            f->Release();
        return f;
    }

    float m_start = 0;
    IFqWin *m_win = nullptr;
    atl::CComPtr<IFqWinFocus> m_focus;
    IFqControl *m_button = nullptr;
    IFqControl *m_static = nullptr;
    IFqControl *m_default = nullptr;
};

TEST_F(WinFocusTest, HiddenOrDisabledFramesDoNotTakeTheFocus)
{
    ASSERT_EQ(S_OK, m_focus->SetFocusFrame(m_button));
    // This is 0x220, not 0, so an unwanted notice that took the focus or default bit away would
    // show up below.
    const int before = State(m_button);

    IFqControl *hidden = NewControl();
    hidden->put_hidden(TRUE);
    IFqControl *disabled = NewControl();
    disabled->put_enable(FALSE);
    for (IFqControl *c : {hidden, disabled}) {
        // A refused frame still gets S_OK; the return value does not tell whether the focus moved.
        EXPECT_EQ(S_OK, m_focus->SetFocusFrame(c));
        EXPECT_EQ(m_button, Focus());
        EXPECT_EQ(0, State(c));
        EXPECT_EQ(before, State(m_button)) << "the focus frame is told nothing";
    }
    m_focus->PutFocusFrame(nullptr);
    hidden->Release();
    disabled->Release();
}

TEST_F(WinFocusTest, FocusMovesFromAButtonToAStaticFrameAndTheDefaultFrameShowsDefault)
{
    ASSERT_EQ(S_OK, m_focus->SetDefaultFrame(m_default));
    ASSERT_EQ(S_OK, m_focus->SetFocusFrame(m_button));
    EXPECT_EQ(FQSTATE_FOCUSED | FQSTATE_DEFAULT, State(m_button)) << "a focusable frame shows default";
    EXPECT_EQ(0, State(m_default));

    // The button drops from 0x220 to 0, the static frame gets 0x200, and the freed 0x20 passes to
    // m_default. One of the three shows default after every move in this test.
    ASSERT_EQ(S_OK, m_focus->SetFocusFrame(m_static));
    EXPECT_EQ(m_static, Focus());
    EXPECT_EQ(0, State(m_button)) << "1003/0 and 1002/0 to the old focus frame";
    EXPECT_EQ(FQSTATE_FOCUSED, State(m_static)) << "1003/1 only: it does not accept the focus";
    EXPECT_EQ(FQSTATE_DEFAULT, State(m_default)) << "the enabled default frame shows default again";

    // Back to a focusable frame: the default frame stops showing default.
    ASSERT_EQ(S_OK, m_focus->SetFocusFrame(m_button));
    EXPECT_EQ(0, State(m_static));
    EXPECT_EQ(FQSTATE_FOCUSED | FQSTATE_DEFAULT, State(m_button));
    EXPECT_EQ(0, State(m_default));

    // Clearing the focus: the default frame shows default.
    ASSERT_EQ(S_OK, m_focus->SetFocusFrame(nullptr));
    EXPECT_EQ(nullptr, Focus());
    EXPECT_EQ(0, State(m_button));
    EXPECT_EQ(FQSTATE_DEFAULT, State(m_default));
}

TEST_F(WinFocusTest, DisabledDefaultFrameIsNotMadeDefault)
{
    m_focus->SetDefaultFrame(m_default);
    // Disabled after it was stored as the default frame: without the check for enabled, moving the
    // focus to the static frame would hand it 0x20.
    m_default->put_enable(FALSE);
    m_focus->SetFocusFrame(m_static);
    EXPECT_EQ(0, State(m_default));
}

TEST_F(WinFocusTest, SetDefaultFrameTellsOnlyANonFocusableFocusFrameAndTheNewDefault)
{
    m_focus->SetDefaultFrame(m_default);
    m_focus->SetFocusFrame(m_static);
    ASSERT_EQ(FQSTATE_DEFAULT, State(m_default));

    // SetDefaultFrame(NULL): the focus frame hears 1002/0; the previous default frame is not told.
    m_static->ModifyState(FQSTATE_DEFAULT, FQSTATE_DEFAULT, FALSE);
    // The static frame holds 0x220 here, its default bit planted by hand so that there is
    // something to clear; it ends at 0x200.
    ASSERT_EQ(S_OK, m_focus->SetDefaultFrame(nullptr));
    EXPECT_EQ(FQSTATE_FOCUSED, State(m_static));
    EXPECT_EQ(FQSTATE_DEFAULT, State(m_default));
    // Preloaded with a known pointer so that an untouched out parameter can be recognised. Nothing
    // is handed out, so nothing is released.
    IFqControl *d = m_default;
    m_focus->GetDefaultFrame(&d);
    EXPECT_EQ(m_default, d) << "nothing written when there is no default frame";

    // A new default frame without the bit hears 1002/1.
    IFqControl *other = NewControl();
    ASSERT_EQ(S_OK, m_focus->SetDefaultFrame(other));
    EXPECT_EQ(FQSTATE_DEFAULT, State(other));
    IFqControl *got = nullptr;
    m_focus->GetDefaultFrame(&got);
    EXPECT_EQ(other, got);
    got->Release();

    // With a focusable focus frame nobody is told.
    m_focus->SetFocusFrame(m_button);
    // Cleared by hand, so a 0x20 seen afterwards could come from nothing but a new notice.
    other->ModifyState(0, FQSTATE_DEFAULT, FALSE);
    m_focus->SetDefaultFrame(other);
    EXPECT_EQ(0, State(other));
    m_focus->SetDefaultFrame(nullptr);
    other->Release();
}

TEST_F(WinFocusTest, PutFocusFrameStoresSilently)
{
    ASSERT_EQ(S_OK, m_focus->PutFocusFrame(m_button));
    EXPECT_EQ(m_button, Focus());
    // The same control set through SetFocusFrame would show 0x220.
    EXPECT_EQ(0, State(m_button));
}

TEST_F(WinFocusTest, ControlSetFocusReachesTheWindowAncestor)
{
    // A control inside the window asks its root frame's IFqWinFocus.
    ASSERT_EQ(S_OK, m_win->InsertChild(m_button, nullptr));
    ASSERT_EQ(S_OK, m_button->SetFocus());
    EXPECT_EQ(m_button, Focus());
    EXPECT_EQ(FQSTATE_FOCUSED | FQSTATE_DEFAULT, State(m_button));
    m_focus->PutFocusFrame(nullptr);
    m_win->RemoveChild(m_button);
}

} // namespace
