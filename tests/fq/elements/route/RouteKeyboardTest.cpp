// Keyboard navigation of the route: Tab and Shift+Tab, arrows within a group, shortcuts, Enter and
// the default frame, Alt shortcuts with their WM_SYSCHAR, and key releases that only the root hears.
#include <gtest/gtest.h>

#include "RouteTestSupport.h"
#include "elements/controls/CFqCoControl.h"
#include "fq/FqFrameMsg.h"

namespace {

class RouteKeyboard : public ::testing::Test, public RouteFixture {
protected:
    void SetUp() override
    {
        MakeWindow();
        FqControlImpl(win)->EnsureFocusSupporter();
        UINT order = 1;
        for (const char *name : {"a", "b", "c"}) {
            IFqControl *control = AddControl(name, {10 + 60 * static_cast<int>(order), 10, 50 + 60 * static_cast<int>(order), 40});
            control->put_tabOrder(order++);
            control->put_tabStop(TRUE);
            control->put_acceptFocus(TRUE);
        }
        ASSERT_EQ(S_OK, winFocus.QueryFrom(win));
        Control("a")->SetFocus();
        Clear();
    }
    void TearDown() override
    {
        winFocus->PutFocusFrame(nullptr);
        winFocus->SetDefaultFrame(nullptr);
        winFocus.Release();
        Teardown();
    }

    std::string Focus()
    {
        IFqControl *focus = nullptr;
        winFocus->GetFocusFrame(&focus);
        std::string name = focus ? "?" : "";
        for (const char *candidate : {"a", "b", "c", "d"})
            if (focus && Frame(candidate) && static_cast<IUnknown *>(Control(candidate)) == static_cast<IUnknown *>(focus))
                name = candidate;
        if (focus)
            focus->Release();
        return name;
    }
    HRESULT Key(UINT vk, BOOL *handled) { return route->OnKeyDown(vk, TRUE, 1, 0, handled); }

    atl::CComPtr<IFqWinFocus> winFocus;
};

// Tab moves forward in tab order, Shift+Tab backward; each move shows the focus cue on the new focus.
TEST_F(RouteKeyboard, TabMovesForwardAndShiftTabBackward)
{
    BOOL handled = FALSE;
    EXPECT_EQ(S_OK, Key(VK_TAB, &handled));
    EXPECT_EQ("b", Focus());
    EXPECT_EQ(1u, Of("a", FQMSG_KEYDOWN).size()); // the key went to the old focus first
    EXPECT_TRUE(FqControlImpl(Control("b"))->GetShowFocusRect());
    handled = FALSE;
    Key(VK_TAB, &handled);
    EXPECT_EQ("c", Focus());
    {
        HeldKey shift(VK_SHIFT);
        handled = FALSE;
        Key(VK_TAB, &handled);
        EXPECT_EQ("b", Focus());
        handled = FALSE;
        Key(VK_TAB, &handled);
        EXPECT_EQ("a", Focus());
    }
}

// A Tab or arrow that the focus control handles itself moves nothing, and no shortcut runs for it.
TEST_F(RouteKeyboard, HandledNavigationKeysDoNotMoveTheFocus)
{
    win->AddShortcut(Bstr(L"TAB"), Control("c"));
    react = [](const std::string &frame, tagBaseArg *record, BOOL *handled, LRESULT *) {
        if (frame == "a" && record->dwMsgId == FQMSG_KEYDOWN)
            *handled = TRUE;
    };
    win->put_tabGroup(TRUE);
    for (UINT vk : {UINT(VK_TAB), UINT(VK_RIGHT), UINT(VK_DOWN)}) {
        SCOPED_TRACE(vk);
        BOOL handled = FALSE;
        EXPECT_EQ(S_OK, Key(vk, &handled));
        EXPECT_TRUE(handled);
        EXPECT_EQ("a", Focus());
    }
    EXPECT_TRUE(Of("c", FQMSG_DEFAULTACTION).empty());
}

// Arrows move between the members of one tab group, forward with right and down, back with left and up.
TEST_F(RouteKeyboard, ArrowsMoveWithinTheGroup)
{
    win->put_tabGroup(TRUE);
    struct Step {
        UINT vk;
        const char *focus;
    } steps[] = {{VK_RIGHT, "b"}, {VK_DOWN, "c"}, {VK_LEFT, "b"}, {VK_UP, "a"}};
    for (const auto &step : steps) {
        SCOPED_TRACE(step.vk);
        BOOL handled = FALSE;
        EXPECT_EQ(S_OK, Key(step.vk, &handled));
        EXPECT_EQ(step.focus, Focus());
    }
}

// A registered shortcut runs its control's default action and marks the key handled; keys without
// one are left unhandled.
TEST_F(RouteKeyboard, ShortcutRunsTheDefaultAction)
{
    win->AddShortcut(Bstr(L"F5"), Control("c"));
    BOOL handled = FALSE;
    EXPECT_EQ(S_OK, Key(VK_F5, &handled));
    EXPECT_TRUE(handled);
    EXPECT_EQ(1u, Of("c", FQMSG_DEFAULTACTION).size());
    EXPECT_EQ("a", Focus());

    handled = FALSE;
    EXPECT_EQ(S_OK, Key(VK_F6, &handled));
    EXPECT_FALSE(handled);
    EXPECT_EQ(1u, Of("c", FQMSG_DEFAULTACTION).size());
}

// Enter: the focus control acts when it takes Enter; otherwise the window's default frame does, and
// only when it takes Enter itself.
TEST_F(RouteKeyboard, EnterRunsTheFocusOrTheDefaultFrame)
{
    IFqControl *d = AddControl("d", {10, 100, 60, 130});
    d->put_acceptFocus(TRUE);
    winFocus->SetDefaultFrame(d);

    struct Case {
        BOOL focusTakesEnter;
        BOOL defaultTakesEnter;
        size_t focusActions;
        size_t defaultActions;
    } cases[] = {
        {TRUE, TRUE, 1, 0},
        {FALSE, TRUE, 0, 1},
        {FALSE, FALSE, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.focusTakesEnter * 2 + c.defaultTakesEnter);
        Control("a")->put_acceptFocus(c.focusTakesEnter);
        d->put_acceptFocus(c.defaultTakesEnter);
        Clear();
        BOOL handled = FALSE;
        EXPECT_EQ(S_OK, Key(VK_RETURN, &handled));
        EXPECT_EQ(c.focusActions, Of("a", FQMSG_DEFAULTACTION).size());
        EXPECT_EQ(c.defaultActions, Of("d", FQMSG_DEFAULTACTION).size());
        EXPECT_FALSE(handled); // the Enter rule leaves the flag alone
    }
}

// An Alt shortcut runs on WM_SYSKEYDOWN; the WM_SYSCHAR that follows is only marked handled (no
// second action), and a character without a shortcut stays unhandled.
TEST_F(RouteKeyboard, AltShortcutRunsOnceAndItsSysCharIsMarkedHandled)
{
    win->AddShortcut(Bstr(L"ALT+K"), Control("c"));
    HeldKey alt(VK_MENU);
    BOOL handled = FALSE;
    EXPECT_EQ(S_OK, route->OnSysKeyDown('K', TRUE, 1, 0x2000, &handled));
    EXPECT_TRUE(handled);
    EXPECT_EQ(1u, Of("a", FQMSG_SYSKEYDOWN).size());
    EXPECT_EQ(1u, Of("c", FQMSG_DEFAULTACTION).size());

    handled = FALSE;
    EXPECT_EQ(S_OK, route->OnSysChar(L'k', &handled));
    EXPECT_TRUE(handled);
    EXPECT_EQ(1u, Of("c", FQMSG_DEFAULTACTION).size());

    // The shortcut runs whatever the focus control did with the key.
    react = [](const std::string &frame, tagBaseArg *record, BOOL *h, LRESULT *) {
        if (frame == "a" && record->dwMsgId == FQMSG_SYSKEYDOWN)
            *h = TRUE;
    };
    handled = FALSE;
    EXPECT_EQ(S_OK, route->OnSysKeyDown('K', TRUE, 1, 0x2000, &handled));
    EXPECT_EQ(2u, Of("c", FQMSG_DEFAULTACTION).size());
    react = nullptr;

    handled = FALSE;
    EXPECT_EQ(S_OK, route->OnSysChar(L'j', &handled));
    EXPECT_FALSE(handled);
    EXPECT_EQ(E_FAIL, route->OnSysChar(L'k', nullptr));
}

// Key releases reach the root alone: the focus control never sees them, not even passing by.
TEST_F(RouteKeyboard, KeyReleasesReachOnlyTheRoot)
{
    BOOL handled = FALSE;
    EXPECT_TRUE(SUCCEEDED(route->OnKeyUp('A', FALSE, 1, 0xC000, &handled)));
    EXPECT_TRUE(SUCCEEDED(route->OnSysKeyUp('A', FALSE, 1, 0xE000, &handled)));
    EXPECT_EQ(1u, Of("root", FQMSG_KEYUP).size());
    EXPECT_EQ(1u, Of("root", FQMSG_SYSKEYUP).size());
    for (const auto &entry : Everything())
        EXPECT_EQ(0u, entry.rfind("root:", 0)) << entry;
}

} // namespace
