// The popup window with the real route: layering from the frame's alpha and the colour key, and the
// modal loop (owners disabled and given back in order, nested loops, cancelled closes, WM_QUIT).
#include <gtest/gtest.h>

#include <deque>
#include <functional>

#include "elements/windows/CFqCoPopupWin.h"
#include "fq/FqEventIds.h"
#include "fq/FqFrameApi.h"
#include "fq/FqFrameworkApi.h"
#include "fq/FqMetadataApi.h"
#include "mirrane/JvSysUtil.h"
#include "runtime/FqComClass.h"
#include "ModalLoopSteps.h"
#include "TestDispatchObject.h"
#include "WinTestSupport.h"

namespace {

// Creates popups through the element factory with the real message route and compares their
// behaviour with what the system reports about the windows. The fixture registers the real route,
// keeps the popups it made, and at teardown requires the element count and the owner's disable
// count to be back where they began. DoModal blocks until its loop ends, so modal tests queue
// steps beforehand; these run inside the loop, check the state there and post the message that
// ends it.
HRESULT MakeRealRoute(void **out)
{
    return FqCreateComInstance(FqClass_CFqCoMessageRoute, nullptr, IID_IFqMessageRoute, out);
}

using Steps = ModalLoopSteps;

// Vetoes a close by writing bCancelClose into the arguments of the closing event. FQEVT_WINCLOSE
// is counted separately because it arrives only for a close that was not vetoed, so closes stays 0
// while cancel is TRUE.
class CloseCanceller : public TestStackDispatch<IFqEventListener, &IID_IFqEventListener> {
public:
    STDMETHOD(OnEvent)(int id, IFqEventSupporter *, IJvData *args) override
    {
        if (id == FQEVT_WINCLOSING && args && cancel)
            Util::Metadata::PutBOOL(args, L"bCancelClose", TRUE);
        if (id == FQEVT_WINCLOSE)
            ++closes;
        return S_OK;
    }
    BOOL cancel = TRUE;
    int closes = 0;
};

class WinPopupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The skip leaves m_owner null and the route unregistered, which is why TearDown asks
        // IsSkipped before it touches anything.
        if (!FqHasComCreator(FqClass_CFqCoMessageRoute))
            GTEST_SKIP() << "no message route in this build";
        Util::Fq::RegisterObjectCreator(IID_IFqMessageRoute, &MakeRealRoute);
        // The baseline is taken before any popup exists, so whatever a test leaves alive shows up
        // as a difference in TearDown.
        m_startElements = GetFqElementCount();
        m_owner = CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP | WS_VISIBLE, 50, 50, 300, 200, nullptr, nullptr,
                                  nullptr, nullptr);
        ASSERT_TRUE(m_owner);
    }
    void TearDown() override
    {
        if (IsSkipped())
            return;
        // Tests may have closed their popups already, so a null or dead handle is passed over.
        // Windows go first and the interface references after the pump, so messages still queued
        // find their popup alive.
        for (IFqPopupWin *popup : m_popups) {
            HWND hwnd = HwndOf(popup);
            if (hwnd && IsWindow(hwnd))
                DestroyWindow(hwnd);
        }
        PumpMessages();
        for (IFqPopupWin *popup : m_popups)
            popup->Release();
        DestroyWindow(m_owner);
        // Compared only after the references are released, as an element still held here would
        // count as left over.
        EXPECT_EQ(m_startElements, GetFqElementCount());
        EXPECT_EQ(0, CFqPopupWin::DisabledCount(m_owner));
        // Replaces the real route creator from SetUp, which would otherwise stay registered for
        // the tests that follow.
        RouteFactory::Install();
    }
    // Makes a hidden 120 x 80 popup at (100, 100). The reference belongs to m_popups, so callers
    // must not release it; it is stored before CreatePopup so that a failed creation is still
    // released at teardown.
    IFqPopupWin *NewPopup(HWND owner)
    {
        IFqPopupWin *popup = nullptr;
        EXPECT_EQ(S_OK, Util::Fq::CreateObject(IID_IFqPopupWin, IID_IFqPopupWin, reinterpret_cast<void **>(&popup)));
        if (!popup)
            return nullptr;
        m_popups.push_back(popup);
        EXPECT_EQ(S_OK, popup->CreatePopup(owner, 0, 0, L"popup", 100, 100, 120, 80, nullptr));
        return popup;
    }
    static HWND HwndOf(IFqPopupWin *popup)
    {
        HWND hwnd = nullptr;
        popup->GetWinHwnd(&hwnd);
        return hwnd;
    }

    HWND m_owner = nullptr;
    std::vector<IFqPopupWin *> m_popups;
    unsigned int m_startElements = 0;
    Steps m_steps;
};

TEST_F(WinPopupTest, APopupStartsHiddenWithTheDefaultStyleAndAnswersAsAWindow)
{
    IFqPopupWin *popup = NewPopup(m_owner);
    ASSERT_TRUE(popup);
    HWND hwnd = HwndOf(popup);
    EXPECT_EQ(m_owner, GetWindow(hwnd, GW_OWNER));
    DWORD style = GetWindowLongW(hwnd, GWL_STYLE);
    const DWORD expected = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_SYSMENU | WS_THICKFRAME |
                           WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    // The mask keeps the high word, where the general WS_ bits lie; the low 16 bits belong to the
    // window class. WS_VISIBLE is taken out here and checked on its own.
    EXPECT_EQ(expected, style & ~WS_VISIBLE & 0xFFFF0000);
    EXPECT_FALSE(style & WS_VISIBLE);
    atl::CComPtr<IFqWin> asWin;
    EXPECT_EQ(S_OK, asWin.QueryFrom(popup));
    // Starts at 0 so that the expected 1 has to come from the call.
    UINT order = 0;
    popup->get_tabOrder(&order);
    EXPECT_EQ(1u, order);
    EXPECT_EQ(S_FALSE, popup->PopupReserved(nullptr));
    // Destroy closes through WM_CLOSE, where a listener may still keep the window.
    CloseCanceller canceller;
    atl::CComPtr<IFqEventSupporter> events;
    events.QueryFrom(popup);
    events->AddAllEventListener(&canceller);
    EXPECT_EQ(S_OK, popup->Destroy());
    // Pumping lets a posted close arrive first, so a living window proves the veto and not merely
    // a message still waiting.
    PumpMessages();
    EXPECT_TRUE(IsWindow(hwnd));
    canceller.cancel = FALSE;
    popup->Destroy();
    PumpMessages();
    EXPECT_FALSE(IsWindow(hwnd));
    // The listener is on the stack and has to be taken off before it goes out of scope.
    events->DelAllEventListener(&canceller);
}

TEST_F(WinPopupTest, FrameAlphaAndColourKeyBecomeSystemLayering)
{
    IFqPopupWin *popup = NewPopup(m_owner);
    ASSERT_TRUE(popup);
    HWND hwnd = HwndOf(popup);
    ASSERT_EQ(S_OK, popup->put_alpha(200));
    ASSERT_TRUE(GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_LAYERED);
    // The three values start out different from the expected ones, so a call that wrote nothing
    // would be noticed.
    COLORREF key = 1;
    BYTE alpha = 0;
    DWORD flags = 0;
    ASSERT_TRUE(GetLayeredWindowAttributes(hwnd, &key, &alpha, &flags));
    EXPECT_EQ(200, alpha);
    EXPECT_EQ(static_cast<DWORD>(LWA_ALPHA), flags);
    // Full opacity needs no layering, so 255 must take the extended style away again and not just
    // store a new alpha.
    popup->put_alpha(255);
    EXPECT_FALSE(GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_LAYERED) << "opaque and no key: not layered";

    // Opaque pure green as key.
    ASSERT_EQ(S_OK, popup->put_layeredKey(0xFF00FF00));
    ASSERT_TRUE(GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_LAYERED);
    ASSERT_TRUE(GetLayeredWindowAttributes(hwnd, &key, &alpha, &flags));
    // The key goes in with alpha in its top byte and comes back as a COLORREF without it:
    // 0xFF00FF00 becomes 0x0000FF00.
    EXPECT_EQ(RGB(0, 255, 0), key); // (the system keeps no alpha for a key-only layering)
    EXPECT_EQ(static_cast<DWORD>(LWA_COLORKEY), flags);
    // Setting alpha after the key must keep the key: both flags are expected together.
    popup->put_alpha(100);
    ASSERT_TRUE(GetLayeredWindowAttributes(hwnd, &key, &alpha, &flags));
    EXPECT_EQ(100, alpha);
    EXPECT_EQ(static_cast<DWORD>(LWA_ALPHA | LWA_COLORKEY), flags);
}

// The disable count per owner runs 1, 2, 1, 0 through the two loops, and the owner is enabled
// again only at 0.
TEST_F(WinPopupTest, NestedModalLoopsKeepTheOwnerDisabledUntilTheLastEnds)
{
    IFqPopupWin *outer = NewPopup(m_owner);
    IFqPopupWin *inner = NewPopup(m_owner);
    ASSERT_TRUE(outer && inner);
    std::vector<std::string> seen;
    m_steps.Then([&] {
        seen.push_back("outer running");
        EXPECT_FALSE(IsWindowEnabled(m_owner));
        EXPECT_EQ(1, CFqPopupWin::DisabledCount(m_owner));
        EXPECT_TRUE(IsWindowVisible(HwndOf(outer))) << "a modal popup is shown";
        // Queued before the inner DoModal, because that call blocks this step until the inner
        // popup has closed.
        m_steps.Then([&] {
            seen.push_back("inner running");
            EXPECT_EQ(2, CFqPopupWin::DisabledCount(m_owner));
            PostMessageW(HwndOf(inner), WM_CLOSE, 0, 0);
        });
        EXPECT_EQ(S_OK, inner->DoModal(m_owner, FALSE));
        seen.push_back("inner ended");
        EXPECT_FALSE(IsWindowEnabled(m_owner)) << "the outer loop still holds the owner";
        EXPECT_EQ(1, CFqPopupWin::DisabledCount(m_owner));
        PostMessageW(HwndOf(outer), WM_CLOSE, 0, 0);
    });
    EXPECT_EQ(S_OK, outer->DoModal(m_owner, FALSE));
    // "inner ended" comes last: the inner DoModal returns into the outer step, which then posts
    // the outer close.
    EXPECT_EQ((std::vector<std::string>{"outer running", "inner running", "inner ended"}), seen);
    EXPECT_TRUE(IsWindowEnabled(m_owner));
    EXPECT_EQ(0, CFqPopupWin::DisabledCount(m_owner));
    // An owner whose count is back at 0 must also leave the map, not stay there with a zero entry.
    EXPECT_TRUE(GetModalOwnerMap().empty());
}

TEST_F(WinPopupTest, ACancelledCloseKeepsTheModalLoopRunning)
{
    IFqPopupWin *popup = NewPopup(m_owner);
    ASSERT_TRUE(popup);
    CloseCanceller canceller;
    atl::CComPtr<IFqEventSupporter> events;
    events.QueryFrom(popup);
    events->AddAllEventListener(&canceller);
    // Shows that the second step ran; without it a loop that ended at the first close would skip
    // the checks unnoticed.
    bool checked = false;
    m_steps.Then([&] { PostMessageW(HwndOf(popup), WM_CLOSE, 0, 0); });
    // Runs in the same loop after the vetoed WM_CLOSE, then lifts the veto so that the second
    // close can end DoModal.
    m_steps.Then([&] {
        checked = true;
        EXPECT_TRUE(IsWindow(HwndOf(popup)));
        EXPECT_FALSE(IsWindowEnabled(m_owner));
        EXPECT_EQ(0, canceller.closes);
        canceller.cancel = FALSE;
        PostMessageW(HwndOf(popup), WM_CLOSE, 0, 0);
    });
    EXPECT_EQ(S_OK, popup->DoModal(m_owner, FALSE));
    EXPECT_TRUE(checked);
    EXPECT_EQ(1, canceller.closes);
    EXPECT_TRUE(IsWindowEnabled(m_owner));
    events->DelAllEventListener(&canceller);
}

TEST_F(WinPopupTest, QuitDuringTheModalLoopEndsItAndIsPostedAgainWithItsExitCode)
{
    IFqPopupWin *popup = NewPopup(m_owner);
    ASSERT_TRUE(popup);
    constexpr int kExitCode = 7;
    m_steps.Then([] { PostQuitMessage(kExitCode); });
    EXPECT_EQ(S_OK, popup->DoModal(m_owner, FALSE));
    EXPECT_TRUE(IsWindowEnabled(m_owner));
    EXPECT_TRUE(IsWindow(HwndOf(popup))) << "the popup itself stays";
    MSG msg = {};
    // PM_REMOVE also takes the quit out of the queue, so it does not reach the pump in TearDown.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the outer loop gets the quit";
    EXPECT_EQ(static_cast<WPARAM>(kExitCode), msg.wParam);
}

TEST_F(WinPopupTest, CentringOverTheOwnerKeepsThePopupInsideTheWorkArea)
{
    IFqPopupWin *popup = NewPopup(m_owner);
    ASSERT_TRUE(popup);
    m_steps.Then([&] {
        RECT r = {};
        GetWindowRect(HwndOf(popup), &r);
        // The owner is at (50, 50)-(350, 250): its centre is (200, 150).
        EXPECT_EQ(200 - 60, r.left);
        EXPECT_EQ(150 - 40, r.top);
        PostMessageW(HwndOf(popup), WM_CLOSE, 0, 0);
    });
    EXPECT_EQ(S_OK, popup->DoModal(m_owner, TRUE));
}

TEST_F(WinPopupTest, TheFrameworkManagerListsEveryPopupFromCreationToTeardown)
{
    atl::CComPtr<IFqbaseMgr> framework;
    ASSERT_TRUE(Util::Fq::GetFqbaseMgr(&framework) && framework);
    IFqPopupWin *first = NewPopup(m_owner);
    IFqPopupWin *second = NewPopup(m_owner);
    ASSERT_TRUE(first && second);
    for (IFqPopupWin *popup : {first, second}) {
        atl::CComPtr<IFqPopupWin> found;
        EXPECT_EQ(S_OK, framework->FindPopupByHwnd(HwndOf(popup), &found));
        EXPECT_TRUE(found == popup);
    }

    // Repainting all windows reaches the popup and its native child windows.
    HWND hwnd = HwndOf(first);
    ShowWindow(hwnd, SW_SHOW);
    HWND child = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 20, 20, hwnd, nullptr, nullptr,
                                 nullptr);
    ASSERT_TRUE(child);
    // Painting what is pending and validating both windows leaves nothing dirty, so the update
    // regions found later come from RepaintAllWindows.
    UpdateWindow(hwnd);
    ValidateRect(hwnd, nullptr);
    ValidateRect(child, nullptr);
    RECT dirty = {};
    ASSERT_FALSE(GetUpdateRect(hwnd, &dirty, FALSE));
    EXPECT_EQ(S_OK, framework->RepaintAllWindows());
    EXPECT_TRUE(GetUpdateRect(hwnd, &dirty, FALSE));
    EXPECT_TRUE(GetUpdateRect(child, &dirty, FALSE));
    PumpMessages();

    // Activation makes it the active popup; the manager's reference goes with the window, so the
    // element count of the fixture comes back.
    SetActiveWindow(hwnd);
    // Sent by hand so that the popup handles an activation even when SetActiveWindow changes
    // nothing.
    SendMessageW(hwnd, WM_ACTIVATE, WA_ACTIVE, 0);
    DestroyWindow(hwnd);
    PumpMessages();
    bool firstListed = false, secondListed = false;
    // Walks the list until an index fails. Entries are compared by pointer, which is sound for the
    // destroyed popup because the fixture still holds its reference and the address cannot be
    // reused.
    for (int i = 0;; ++i) {
        atl::CComPtr<IFqPopupWin> entry;
        if (FAILED(framework->GetPopupAt(i, &entry)))
            break;
        firstListed = firstListed || entry == first;
        secondListed = secondListed || entry == second;
    }
    EXPECT_FALSE(firstListed) << "a torn-down popup leaves the list";
    EXPECT_TRUE(secondListed);
}

// The focus frame keeps the focus while a native child window inside the popup (a text box's edit
// window) takes the keyboard, and loses it when another top-level window does.
TEST_F(WinPopupTest, ANativeChildTakingTheKeyboardKeepsTheFocusFrameFocused)
{
    // Made without an owner, so m_owner is an unrelated top-level window that can take the
    // keyboard away at the end.
    IFqPopupWin *popup = NewPopup(nullptr);
    ASSERT_TRUE(popup);
    const HWND hwnd = HwndOf(popup);
    ShowWindow(hwnd, SW_SHOW);
    SetForegroundWindow(hwnd);
    atl::CComPtr<IFqControl> control;
    ASSERT_EQ(S_OK, Util::Fq::CreateObject(IID_IFqControl, control));
    control->put_rect(RECT{10, 10, 60, 30});
    control->put_acceptFocus(TRUE);
    ASSERT_EQ(S_OK, popup->InsertChild(control, nullptr));
    const HWND child = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE, 10, 10, 50, 20, hwnd, nullptr,
                                       nullptr, nullptr);
    ASSERT_TRUE(child);
    ::SetFocus(hwnd);
    // The window needs the system focus first; then the control is made the focus frame inside it.
    ASSERT_EQ(S_OK, control->SetFocus());
    PumpMessages();
    auto focused = [&] {
        int state = 0;
        control->get_state(&state);
        return (state & FQSTATE_FOCUSED) != 0;
    };
    ASSERT_TRUE(focused());
    ::SetFocus(child);
    PumpMessages();
    EXPECT_EQ(child, GetFocus());
    EXPECT_TRUE(focused()) << "the keyboard went to a window inside the popup";
    ::SetFocus(hwnd);
    PumpMessages();
    EXPECT_TRUE(focused());
    // Both calls move the keyboard to a window outside the popup, the one case here in which the
    // focus state must go.
    SetForegroundWindow(m_owner);
    ::SetFocus(m_owner);
    PumpMessages();
    EXPECT_FALSE(focused()) << "the keyboard left for another window";
    popup->RemoveChild(control);
    DestroyWindow(child);
}

// The platform's idle handlers run after the messages of a modal loop, and no more once it ended.
TEST_F(WinPopupTest, TheModalLoopRunsThePlatformsIdleHandlers)
{
    IFqPopupWin *popup = NewPopup(m_owner);
    ASSERT_TRUE(popup);
    // Static because the handler is a plain function pointer and its lambda can capture nothing;
    // set to 0 again for repeated runs in one process.
    static int idles = 0;
    idles = 0;
    PFN_JvIdleHandler count = [](void *) { ++idles; };
    ASSERT_TRUE(Util::Window::AddIdleHandler(count, nullptr));
    int seenInside = -1;
    // The outer step gives the loop a message to handle. The nested one runs after it, when the
    // idle handlers must have been called at least once.
    m_steps.Then([&] {
        m_steps.Then([&] {
            seenInside = idles; // the step before was a message of the loop
            PostMessageW(HwndOf(popup), WM_CLOSE, 0, 0);
        });
    });
    EXPECT_EQ(S_OK, popup->DoModal(m_owner, FALSE));
    EXPECT_GE(seenInside, 1);
    // Taken after DoModal returned; the pump that follows handles messages outside the loop and
    // must leave the count alone.
    const int after = idles;
    PumpMessages();
    EXPECT_EQ(after, idles) << "outside the loop nothing calls them";
    Util::Window::RemoveIdleHandler(count, nullptr);
}

} // namespace
