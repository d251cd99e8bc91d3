// The floating window with the real route: shown without activation, hidden by a click outside it
// (not by one on itself, a child or an exempt window), by a key press when it asks for that, and the
// shared input hooks gone once the last one is hidden or destroyed, also from inside its own event.
#include <gtest/gtest.h>

#include <functional>

#include "elements/windows/CFqCoFloatingWnd.h"
#include "elements/windows/CFqFloatingWnd.h"
#include "fq/FqObjectApi.h"
#include "FqRichToolTip.h"
#include "fq/FqEventIds.h"
#include "fq/FqMetadataApi.h"
#include "runtime/FqComClass.h"
#include "TestDispatchObject.h"
#include "WinTestSupport.h"

namespace {

// Puts real floating windows over a real owner window and hands made-up mouse and key input
// straight to the static hook procedures of CFqFloatingWnd, so no physical input is needed. The
// fixture registers the real route before it makes a window, and keeps the windows and listener
// registrations so that TearDown can undo them in order. The open count and the hooks are static
// and outlive a test, so a test must end with the count at 0 and nothing hooked. A typical test
// shows a window, pumps messages, sends input, then reads visibility, listener counts and the
// return value, where 0 passes input on and nonzero swallows it.
HRESULT MakeRealRoute(void **out)
{
    return FqCreateComInstance(FqClass_CFqCoMessageRoute, nullptr, IID_IFqMessageRoute, out);
}

// Calls the hook procedure directly, with the message as wParam, as Windows does for a mouse hook.
// The struct has no field set but hwnd, so its point stays (0, 0): the expected results rest on
// the window under the pointer, not on coordinates.
LRESULT MouseAt(UINT message, HWND under)
{
    MOUSEHOOKSTRUCT info = {};
    info.hwnd = under;
    return CFqFloatingWnd::MouseProc(HC_ACTION, message, reinterpret_cast<LPARAM>(&info));
}

// A repeat count of 1 with bit 31 clear, which in a keyboard hook's lParam means the key is going
// down.
constexpr LPARAM kKeyPress = 1;

// Counts the two hide events and can step into either. It lives on a test's stack, so it must be
// unregistered before the test returns.
class HideListener : public TestStackDispatch<IFqEventListener, &IID_IFqEventListener> {
public:
    STDMETHOD(OnEvent)(int id, IFqEventSupporter *, IJvData *args) override
    {
        if (id == FQEVT_BEFOREHIDE) {
            ++beforeHide;
            // The veto travels back in the event's own arguments, so it has to be written before
            // this handler returns. Without arguments there is nowhere to put it and the hide is
            // merely counted.
            if (cancel && args)
                Util::Metadata::PutBOOL(args, L"bCancelHide", TRUE);
        }
        if (id == FQEVT_HIDDEN) {
            ++hidden;
            // Runs after the count has gone up, so a callback that destroys the window still
            // leaves hidden at 1. Calling an empty std::function would throw, hence the test.
            if (onHidden)
                onHidden();
        }
        return S_OK;
    }
    int beforeHide = 0, hidden = 0;
    BOOL cancel = FALSE;
    std::function<void()> onHidden;
};

class WinFloatingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!FqHasComCreator(FqClass_CFqCoMessageRoute) || !FqHasComCreator(FqClass_CFqCoFloatingWnd))
            GTEST_SKIP() << "no message route or floating window in this build";
        Util::Fq::RegisterObjectCreator(IID_IFqMessageRoute, &MakeRealRoute);
        // Taken before the owner exists, so the comparison in TearDown covers the owner as well as
        // the floating windows.
        m_startElements = GetFqElementCount();
        m_owner = NewWin();
        ASSERT_EQ(S_OK, m_owner->CreateWin(nullptr, WS_POPUP | WS_VISIBLE, 0, L"owner", 40, 40, 400, 300, nullptr,
                                           nullptr));
        m_ownerHwnd = HwndOf(m_owner);
        // A plain system window with no tie to the owner: it serves as the "elsewhere" for clicks
        // and moves.
        m_other = CreateWindowExW(0, L"STATIC", L"other", WS_POPUP | WS_VISIBLE, 500, 40, 100, 100, nullptr, nullptr,
                                  nullptr, nullptr);
        SetForegroundWindow(m_ownerHwnd);
        PumpMessages();
    }
    void TearDown() override
    {
        // googletest runs TearDown even when SetUp skipped; m_owner is then still null and no
        // window was made.
        if (IsSkipped())
            return;
        // Registrations go first, so that destroying a window that is still shown calls no
        // listener.
        Unlisten();
        for (IFqFloatingWnd *floating : m_floating) {
            HWND hwnd = nullptr;
            floating->GetWinHwnd(&hwnd);
            // A test may have destroyed the window itself, as the one with the hidden event does,
            // so the handle is checked before use.
            if (hwnd && IsWindow(hwnd))
                DestroyWindow(hwnd);
        }
        // Messages left by the destruction are handled while the elements still hold their
        // references; the releases come after.
        PumpMessages();
        for (IFqFloatingWnd *floating : m_floating)
            floating->Release();
        // The owner goes after its floating windows, because Windows destroys owned windows
        // together with their owner.
        DestroyWindow(m_ownerHwnd);
        DestroyWindow(m_other);
        PumpMessages();
        m_owner->Release();
        EXPECT_EQ(0u, CFqFloatingWnd::OpenCount());
        EXPECT_FALSE(CFqFloatingWnd::InputHooked());
        EXPECT_EQ(m_startElements, GetFqElementCount());
        RouteFactory::Install();
    }
    // Returns a window that is attached to the owner but not yet shown. The reference from
    // CreateObject belongs to m_floating, so a test must not release the pointer it gets.
    IFqFloatingWnd *NewFloating(RECT rect)
    {
        IFqFloatingWnd *floating = nullptr;
        EXPECT_EQ(S_OK,
                  Util::Fq::CreateObject(IID_IFqFloatingWnd, IID_IFqFloatingWnd, reinterpret_cast<void **>(&floating)));
        if (!floating)
            return nullptr;
        // Stored before the attach, so a window whose attach fails is still released by TearDown.
        m_floating.push_back(floating);
        EXPECT_EQ(S_OK, floating->AttachTo(m_owner, nullptr));
        floating->put_rect(rect);
        return floating;
    }
    void Listen(IFqFloatingWnd *floating, HideListener *listener)
    {
        atl::CComPtr<IFqEventSupporter> events;
        events.QueryFrom(floating);
        ASSERT_TRUE(events);
        events->AddAllEventListener(listener);
        // The stored smart pointer keeps the event source alive until Unlisten, even if the window
        // is destroyed in between.
        m_listeners.push_back({events, listener});
    }
    // Before the listeners (on the test's stack) go.
    void Unlisten()
    {
        for (auto &entry : m_listeners)
            entry.first->DelAllEventListener(entry.second);
        // Emptying the list makes a second call harmless: tests call this at their end and
        // TearDown calls it again.
        m_listeners.clear();
    }
    static HWND Hwnd(IFqFloatingWnd *floating)
    {
        HWND hwnd = nullptr;
        floating->GetWinHwnd(&hwnd);
        return hwnd;
    }
    // A null or destroyed handle reads as not shown, since IsWindowVisible returns FALSE for both.
    static bool Shown(IFqFloatingWnd *floating) { return IsWindowVisible(Hwnd(floating)) != FALSE; }

    IFqWin *m_owner = nullptr;
    HWND m_ownerHwnd = nullptr;
    HWND m_other = nullptr;
    std::vector<IFqFloatingWnd *> m_floating;
    std::vector<std::pair<atl::CComPtr<IFqEventSupporter>, IFqEventListener *>> m_listeners;
    unsigned int m_startElements = 0;
};

TEST_F(WinFloatingTest, ShownWithoutActivationAndHiddenByAClickOutside)
{
    IFqFloatingWnd *list = NewFloating({60, 60, 160, 200});
    ASSERT_TRUE(list);
    HWND hwnd = Hwnd(list);
    EXPECT_EQ(m_ownerHwnd, GetWindow(hwnd, GW_OWNER));
    wchar_t title[32] = {};
    GetWindowTextW(hwnd, title, 32);
    EXPECT_STREQ(L"JvFloatingWnd", title);
    // The S_OK says nothing about visibility: the call succeeds and the window stays hidden, which
    // the next check confirms.
    EXPECT_EQ(S_OK, list->SetShowState(SW_SHOW)) << "showing goes through ShowFloating only";
    EXPECT_FALSE(Shown(list));

    HideListener listener;
    Listen(list, &listener);
    ASSERT_EQ(S_OK, list->ShowFloating(TRUE, FALSE));
    PumpMessages();
    EXPECT_TRUE(Shown(list));
    EXPECT_EQ(m_ownerHwnd, GetForegroundWindow()) << "not activated";
    EXPECT_EQ(1u, CFqFloatingWnd::OpenCount());
    EXPECT_TRUE(CFqFloatingWnd::InputHooked());

    // A click on the list itself, or on a window inside it, keeps it.
    HWND child = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, hwnd, nullptr, nullptr,
                                 nullptr);
    MouseAt(WM_LBUTTONDOWN, hwnd);
    MouseAt(WM_LBUTTONDOWN, child);
    EXPECT_TRUE(Shown(list));
    DestroyWindow(child);
    // One on an exempt window keeps it too.
    list->AddExemptWindow(m_other);
    MouseAt(WM_NCLBUTTONDOWN, m_other);
    EXPECT_TRUE(Shown(list));
    list->RemoveExemptWindow(m_other);
    // Zero shows that the three clicks above never began a hide, as opposed to beginning one that
    // was then refused.
    EXPECT_EQ(0, listener.beforeHide);

    // Being the owner gives no exemption: a click on it counts as outside and hides the list, yet
    // the return of 0 lets the owner receive it.
    EXPECT_EQ(0, MouseAt(WM_RBUTTONDOWN, m_ownerHwnd)) << "the click itself goes on";
    PumpMessages();
    EXPECT_FALSE(Shown(list));
    EXPECT_EQ(1, listener.beforeHide);
    EXPECT_EQ(1, listener.hidden);
    EXPECT_EQ(0u, CFqFloatingWnd::OpenCount());
    EXPECT_FALSE(CFqFloatingWnd::InputHooked()) << "the last hidden window takes the hooks away";
    // Hiding a window that is already hidden is not an error but answers S_FALSE.
    EXPECT_EQ(S_FALSE, list->ShowFloating(FALSE, FALSE));

    // Shown again, the hooks come back.
    list->ShowFloating(TRUE, FALSE);
    PumpMessages();
    EXPECT_TRUE(CFqFloatingWnd::InputHooked());
    // The list is still shown here, so it is the fixture's DestroyWindow that must bring the count
    // to 0 and take the hooks away.
    Unlisten();
}

TEST_F(WinFloatingTest, ACancelledHideKeepsTheWindowUnlessForced)
{
    IFqFloatingWnd *list = NewFloating({60, 60, 160, 200});
    ASSERT_TRUE(list);
    HideListener listener;
    listener.cancel = TRUE;
    Listen(list, &listener);
    list->ShowFloating(TRUE, FALSE);
    PumpMessages();
    MouseAt(WM_LBUTTONDOWN, m_other);
    EXPECT_TRUE(Shown(list));
    EXPECT_EQ(1, listener.beforeHide);
    EXPECT_EQ(0, listener.hidden);
    // The listener still has cancel set, so it is the second argument, the force flag, that gets
    // the hide past the veto.
    EXPECT_EQ(S_OK, list->ShowFloating(FALSE, TRUE));
    PumpMessages();
    EXPECT_FALSE(Shown(list));
    EXPECT_EQ(1, listener.hidden);
    Unlisten();
}

TEST_F(WinFloatingTest, AClickInsideOneOfTwoHidesTheOtherOnly)
{
    IFqFloatingWnd *first = NewFloating({60, 60, 160, 200});
    IFqFloatingWnd *second = NewFloating({200, 60, 300, 200});
    ASSERT_TRUE(first && second);
    first->ShowFloating(TRUE, FALSE);
    second->ShowFloating(TRUE, FALSE);
    PumpMessages();
    EXPECT_EQ(2u, CFqFloatingWnd::OpenCount());
    // The click is judged for each open window by itself: it is inside the first and outside the
    // second, so the count goes from 2 to 1 and the hooks stay for the one left.
    MouseAt(WM_LBUTTONDOWN, Hwnd(first));
    PumpMessages();
    EXPECT_TRUE(Shown(first));
    EXPECT_FALSE(Shown(second));
    EXPECT_EQ(1u, CFqFloatingWnd::OpenCount());
    EXPECT_TRUE(CFqFloatingWnd::InputHooked());

    // Hover outside the open window is swallowed; over it, it goes on.
    EXPECT_EQ(1, MouseAt(WM_MOUSEMOVE, m_ownerHwnd));
    EXPECT_EQ(0, MouseAt(WM_MOUSEMOVE, Hwnd(first)));
}

TEST_F(WinFloatingTest, KeyPressesHideOnlyWindowsThatHookTheKeyboard)
{
    IFqFloatingWnd *list = NewFloating({60, 60, 160, 200});
    ASSERT_TRUE(list);
    list->ShowFloating(TRUE, FALSE);
    PumpMessages();
    SetActiveWindow(m_ownerHwnd);
    ASSERT_EQ(m_ownerHwnd, GetActiveWindow());
    EXPECT_EQ(0, CFqFloatingWnd::KeyboardProc(HC_ACTION, VK_DOWN, kKeyPress)) << "passed on";
    EXPECT_TRUE(Shown(list));

    // Switched on while the list is already shown, and it takes effect without showing the list
    // again.
    ASSERT_EQ(S_OK, list->put_hookKeyboard(TRUE));
    // Bit 31 set marks a key going up. Without this case a hook that ignored the bit would pass
    // unnoticed, as the list would hide on either half of a keystroke.
    const LPARAM release = static_cast<LPARAM>(0x80000000u);
    EXPECT_EQ(0, CFqFloatingWnd::KeyboardProc(HC_ACTION, VK_DOWN, release)) << "a release is passed on";
    EXPECT_TRUE(Shown(list));
    EXPECT_NE(0, CFqFloatingWnd::KeyboardProc(HC_ACTION, VK_DOWN, kKeyPress)) << "discarded";
    PumpMessages();
    EXPECT_FALSE(Shown(list));
}

// The window destroyed from inside its own hidden event: the hooks go with it all the same.
TEST_F(WinFloatingTest, DestroyedFromInsideItsOwnEventLeavesNoHook)
{
    IFqFloatingWnd *list = NewFloating({60, 60, 160, 200});
    IFqFloatingWnd *other = NewFloating({200, 60, 300, 200});
    ASSERT_TRUE(list && other);
    HideListener listener;
    // The handle is copied up front, so the callback needs nothing from the element while that
    // element is in the middle of hiding.
    HWND hwnd = Hwnd(list);
    // This destroys the window while the hide begun by the mouse hook is still on the call stack,
    // so the hook code must cope with a window vanishing under it.
    listener.onHidden = [hwnd] { DestroyWindow(hwnd); };
    Listen(list, &listener);
    list->ShowFloating(TRUE, FALSE);
    PumpMessages();
    EXPECT_TRUE(CFqFloatingWnd::InputHooked());
    MouseAt(WM_LBUTTONDOWN, m_other);
    PumpMessages();
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(0u, CFqFloatingWnd::OpenCount());
    EXPECT_FALSE(CFqFloatingWnd::InputHooked());

    // And one destroyed while shown leaves the set as well.
    other->ShowFloating(TRUE, FALSE);
    PumpMessages();
    EXPECT_TRUE(CFqFloatingWnd::InputHooked());
    DestroyWindow(Hwnd(other));
    PumpMessages();
    EXPECT_EQ(0u, CFqFloatingWnd::OpenCount());
    EXPECT_FALSE(CFqFloatingWnd::InputHooked());
    Unlisten();
}

// While a rich tooltip is open, the pointer's moves over the frame it tracks (and over the tooltip)
// reach their windows; moves elsewhere outside the floating windows are still swallowed.
TEST_F(WinFloatingTest, MovesOverARichToolTipsTargetAreNotSwallowed)
{
    IFqFloatingWnd *list = NewFloating({60, 60, 160, 200});
    ASSERT_TRUE(list);
    IFqRichToolTip *tip = nullptr; // the real tooltip
    ASSERT_EQ(S_OK, Util::Fq::CreateObject(IID_IFqRichToolTip, IID_IFqRichToolTip, reinterpret_cast<void **>(&tip)));
    m_floating.push_back(tip); // its one reference, released by the fixture
    ASSERT_EQ(S_OK, tip->AttachTo(m_owner, nullptr));
    tip->put_rect({200, 60, 300, 100});
    tip->put_target(m_owner);

    list->ShowFloating(TRUE, FALSE);
    PumpMessages();
    EXPECT_EQ(1, MouseAt(WM_MOUSEMOVE, m_ownerHwnd)) << "no tooltip open: the owner gets no hover";

    tip->ShowFloating(TRUE, FALSE);
    PumpMessages();
    ASSERT_EQ(2u, CFqFloatingWnd::OpenCount());
    // With the tooltip open, the owner's answer changes from the 1 seen above to 0, while m_other
    // keeps its 1: the tooltip lets moves through to its target, not to the whole desktop.
    const struct {
        const char *what;
        HWND under;
        LRESULT expected; // 1: swallowed
    } cases[] = {
        {"the tooltip's target", m_ownerHwnd, 0},
        {"the tooltip itself", Hwnd(tip), 0},
        {"the list", Hwnd(list), 0},
        {"another window", m_other, 1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.expected, MouseAt(WM_MOUSEMOVE, c.under)) << c.what;

    // The tooltip stays open here, so the return to 1 comes from the missing target alone.
    tip->put_target(nullptr);
    EXPECT_EQ(1, MouseAt(WM_MOUSEMOVE, m_ownerHwnd)) << "a tooltip tracking nothing lets nothing through";
    tip->ShowFloating(FALSE, TRUE);
    list->ShowFloating(FALSE, TRUE);
    PumpMessages();
}

} // namespace
