// The window receiver against a recording stand-in of the route: what each native message turns
// into (operation and values), what the window procedure answers, the messages the receiver keeps
// to itself, capture and leave tracking, close, and the order of the final step.
#include <gtest/gtest.h>
#include <olectl.h>

#include "elements/frames/CFqFrame.h"
#include "fq/FqElementApi.h"
#include "fq/FqKeyHookApi.h"
#include "mirrane/JvLog.h"
#include "WinTestSupport.h"
#include "TestDispatchObject.h"

namespace {

// Sends native messages to a window whose route is a recorder, then compares the recorded
// operations, their arguments and the value the window procedure gave back. Most tests walk a
// table: they clear the recorded calls, set an answer where one is needed, send the message and
// look at the calls, so nothing carries over between rows. Others go past the window procedure
// with direct calls, the drop target, key hooks or a receiver of their own. Cursor, capture and
// leave tracking are real system state, which the tests bring to a known point first.
constexpr int kLeft = 100, kTop = 50;

class WinReceiverTest : public RoutedWinTest {
protected:
    void SetUp() override
    {
        OpenWin(L"r");
        // An ASSERT inside OpenWin returns only from OpenWin, so the failure is asked for here
        // before m_route is used.
        if (HasFatalFailure())
            return;
        // Drops the calls recorded while the window was being created, so that a test sees only
        // what it caused.
        m_route->calls.clear();
    }
    void TearDown() override
    {
        // A test that stopped between button down and up would leave the mouse captured for the
        // next one.
        if (GetCapture())
            ReleaseCapture();
        CloseWin();
    }
};

// Puts calls into one line for failure messages; a size call with 0, 300 and -10 reads
// "OnSize(0,300,-10,) ".
std::string Describe(const std::vector<RouteCall> &calls)
{
    std::string out;
    for (const RouteCall &c : calls) {
        out += c.op + "(";
        for (LONG_PTR a : c.args)
            out += std::to_string(a) + ",";
        out += ") ";
    }
    return out;
}

// One row of the cracking table. The answered value is 9 where the receiver passes the route's
// result on and 0 where it drops it.
struct CrackCase {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    const char *op;
    std::vector<LONG_PTR> args;
    LRESULT answered; // what the window procedure returns when the route handles it with result 9
};

TEST_F(WinReceiverTest, EachMessageReachesItsOperationWithItsCrackedValues)
{
    POINT cursor = {0, 0};
    // OnSetCursor is expected with the cursor position, which WM_SETCURSOR does not carry, so it
    // is read up front and compared with what the receiver finds.
    GetCursorPos(&cursor);
    MINMAXINFO mmi = {};
    RECT rect = {1, 2, 3, 4};
    WINDOWPOS pos = {};
    pos.hwnd = m_hwnd;
    // With these flags the WM_WINDOWPOSCHANGING row asks for no real change of position, size or
    // order.
    pos.flags = SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER;
    NMHDR nm = {m_hwnd, 7, 0};
    const wchar_t *text = L"title";
    HDC dc = CreateCompatibleDC(nullptr);
    auto L = [](LPARAM v) { return static_cast<LONG_PTR>(v); };
    // Screen position of the client area's corner. A click at client (10, 20) is expected as (110,
    // 70), and a release at x 0xFFFE, which is -2, and y 3 as (98, 53).
    const int x = kLeft, y = kTop;

    // The values show how words are widened. The WM_SIZE height 0xFFF6 becomes -10 and the wheel
    // delta 0xFF88 becomes -120, but the WM_DISPLAYCHANGE height 0xFC00 stays unsigned. A key's
    // repeat count 0xFFFF becomes -1. Wheel and non-client points are screen coordinates already
    // and pass without the client offset. WM_ENABLE gives TRUE for 1 but FALSE for 2. The first
    // argument of OnLButtonDown and OnRButtonDown tells a double click from a single one. OCM_
    // rows are messages that a parent reflected back to the control.
    const CrackCase cases[] = {
        // flag only
        {WM_MOVE, 0, MAKELPARAM(1, 2), "OnMove", {}, 0},
        {WM_PAINT, 0, 0, "OnPaint", {}, 0},
        {WM_COPY, 0, 0, "OnCopy", {}, 0},
        {WM_PASTE, 0, 0, "OnPaste", {}, 0},
        {WM_CUT, 0, 0, "OnCut", {}, 0},
        {WM_CLEAR, 0, 0, "OnClear", {}, 0},
        {WM_IME_STARTCOMPOSITION, 0, 0, "OnImeStartComposition", {}, 0},
        {WM_IME_ENDCOMPOSITION, 0, 0, "OnImeEndComposition", {}, 0},
        {WM_IME_COMPOSITIONFULL, 0, 0, "OnImeCompositionFull", {}, 0},
        // flag and result
        {WM_ENTERSIZEMOVE, 0, 0, "OnSizeMoveBegin", {}, 9},
        {WM_EXITSIZEMOVE, 0, 0, "OnSizeMoveEnd", {}, 9},
        {WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0, "OnEraseBkgnd", {}, 9},
        {WM_UNDO, 0, 0, "OnUndo", {}, 0},
        // one value
        {WM_SETFOCUS, 0x1234, 0, "OnSetFocus", {0x1234}, 0},
        {WM_KILLFOCUS, 0x4321, 0, "OnKillFocus", {0x4321}, 0},
        {WM_NCPAINT, 1, 0, "OnNcPaint", {1}, 0},
        {WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text), "OnSetText", {L(reinterpret_cast<LPARAM>(text))}, 0},
        {WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi), "OnMinMaxInfo", {L(reinterpret_cast<LPARAM>(&mmi))}, 0},
        {WM_MOVING, 0, reinterpret_cast<LPARAM>(&rect), "OnMoving", {L(reinterpret_cast<LPARAM>(&rect))}, 0},
        {WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos), "OnPosChanging",
         {L(reinterpret_cast<LPARAM>(&pos))}, 9},
        {WM_NCACTIVATE, 1, 0, "OnNcActivate", {1}, 9},
        // two values
        {WM_SHOWWINDOW, 1, 3, "OnShowWindow", {1, 3}, 0},
        {WM_ACTIVATEAPP, 1, 77, "OnActivateApp", {1, 77}, 0},
        {WM_IME_COMPOSITION, 5, 6, "OnImeComposition", {5, 6}, 0},
        {WM_IME_SELECT, 1, 0x409, "OnImeSelect", {1, 0x409}, 0},
        {WM_NCCALCSIZE, 0, reinterpret_cast<LPARAM>(&rect), "OnNcCalcSize", {0, L(reinterpret_cast<LPARAM>(&rect))}, 9},
        {WM_NOTIFY, 7, reinterpret_cast<LPARAM>(&nm), "OnNotify", {7, L(reinterpret_cast<LPARAM>(&nm))}, 9},
        {OCM_NOTIFY, 7, reinterpret_cast<LPARAM>(&nm), "OnNotify", {7, L(reinterpret_cast<LPARAM>(&nm))}, 9},
        {WM_IME_SETCONTEXT, 3, 4, "OnImeSetContext", {3, 4}, 9},
        {WM_IME_NOTIFY, 3, 4, "OnImeNotify", {3, 4}, 9},
        {WM_IME_CONTROL, 3, 4, "OnImeControl", {3, 4}, 9},
        {WM_IME_CHAR, 3, 4, "OnImeChar", {3, 4}, 9},
        {WM_IME_REQUEST, 3, 4, "OnImeRequest", {3, 4}, 9},
        {WM_IME_KEYDOWN, 3, 4, "OnImeKeyDown", {3, 4}, 9},
        {WM_IME_KEYUP, 3, 4, "OnImeKeyUp", {3, 4}, 9},
        // words of wParam and lParam
        {WM_ACTIVATE, MAKEWPARAM(WA_CLICKACTIVE, 1), 0x4321, "OnActivate", {WA_CLICKACTIVE, 0x4321, 1}, 0},
        {WM_COMMAND, MAKEWPARAM(1001, 5), 0x77, "OnCommand", {1001, 0x77, 5}, 0},
        {OCM_COMMAND, MAKEWPARAM(1002, 6), 0x78, "OnCommand", {1002, 0x78, 6}, 0},
        {WM_ENABLE, 1, 0, "OnEnable", {TRUE}, 0},
        {WM_ENABLE, 2, 0, "OnEnable", {FALSE}, 0},
        {WM_SIZE, SIZE_RESTORED, MAKELPARAM(300, 0xFFF6), "OnSize", {SIZE_RESTORED, 300, -10}, 0},
        {WM_DISPLAYCHANGE, 32, MAKELPARAM(1280, 0xFC00), "OnDisplayChange", {32, 1280, 0xFC00}, 0},
        {WM_HOTKEY, 3, MAKELPARAM(MOD_CONTROL, 'K'), "OnHotKey", {3, MOD_CONTROL, 'K'}, 0},
        {WM_SYSCOMMAND, 0xF0F0, MAKELPARAM(0xFFFB, 7), "OnSysCommand", {0xF0F0, -5, 7}, 0},
        {WM_KEYDOWN, 'A', MAKELPARAM(3, 0x401E), "OnKeyDown", {'A', TRUE, 3, 0x401E}, 0},
        {WM_KEYDOWN, 'B', MAKELPARAM(0xFFFF, 0x0030), "OnKeyDown", {'B', TRUE, -1, 0x30}, 0},
        {WM_SYSKEYDOWN, 'F', MAKELPARAM(1, 0x2021), "OnSysKeyDown", {'F', TRUE, 1, 0x2021}, 0},
        {WM_KEYUP, 'A', MAKELPARAM(1, 0xC01E), "OnKeyUp", {'A', FALSE, 1, 0xC01E}, 0},
        {WM_SYSKEYUP, 'F', MAKELPARAM(1, 0xE021), "OnSysKeyUp", {'F', FALSE, 1, 0xE021}, 0},
        {WM_CHAR, 'x', MAKELPARAM(2, 0x2D), "OnChar", {'x', 2}, 0},
        {WM_SYSCHAR, 'f', MAKELPARAM(1, 0x2021), "OnSysChar", {'f'}, 0},
        // mouse: client coordinates become screen coordinates
        {WM_MOUSEACTIVATE, 0x55, MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN), "OnMouseActivate",
         {0x55, HTCLIENT, WM_LBUTTONDOWN}, 9},
        {WM_SETCURSOR, reinterpret_cast<WPARAM>(m_hwnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE), "OnSetCursor",
         {cursor.x, cursor.y, HTCLIENT}, 9},
        {WM_NCHITTEST, 0, MAKELPARAM(0xFFF0, 20), "OnNcHitTest", {-16, 20}, 9},
        {WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 20), "OnLButtonDown", {FALSE, x + 10, y + 20, MK_LBUTTON}, 0},
        {WM_LBUTTONUP, 0, MAKELPARAM(0xFFFE, 3), "OnLButtonUp", {x - 2, y + 3, 0}, 0},
        {WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(11, 21), "OnLButtonDown", {TRUE, x + 11, y + 21, MK_LBUTTON}, 0},
        {WM_LBUTTONUP, 0, MAKELPARAM(11, 21), "OnLButtonUp", {x + 11, y + 21, 0}, 0},
        {WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(12, 22), "OnRButtonDown", {FALSE, x + 12, y + 22, MK_RBUTTON}, 0},
        {WM_RBUTTONDBLCLK, MK_RBUTTON, MAKELPARAM(12, 22), "OnRButtonDown", {TRUE, x + 12, y + 22, MK_RBUTTON}, 0},
        {WM_RBUTTONUP, 0, MAKELPARAM(13, 23), "OnRButtonUp", {x + 13, y + 23, 0}, 0},
        {WM_MOUSEMOVE, MK_SHIFT, MAKELPARAM(5, 6), "OnMouseMove", {x + 5, y + 6, MK_SHIFT}, 0},
        {WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, 0xFF88), MAKELPARAM(500, 0xFFFF), "OnMouseWheel",
         {500, -1, -120, MK_CONTROL}, 0},
        {WM_MOUSELEAVE, 0, 0, "OnMouseLeave", {}, 0},
        {WM_NCMOUSEMOVE, HTCAPTION, MAKELPARAM(300, 40), "OnMouseLeave", {}, 0},
        {WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(300, 0xFFFE), "OnNcLButtonDown", {FALSE, 300, -2, HTCAPTION}, 0},
        {WM_NCLBUTTONUP, HTCAPTION, MAKELPARAM(301, 41), "OnNcLButtonUp", {301, 41, HTCAPTION}, 0},
        {WM_NCLBUTTONDBLCLK, HTCAPTION, MAKELPARAM(302, 42), "OnNcLButtonDblClk", {302, 42, HTCAPTION}, 0},
        {WM_NCRBUTTONDOWN, HTCAPTION, MAKELPARAM(303, 43), "OnNcRButtonDown", {303, 43, HTCAPTION}, 0},
        {WM_NCRBUTTONUP, HTCAPTION, MAKELPARAM(304, 44), "OnNcRButtonUp", {304, 44, HTCAPTION}, 0},
        // reflected from a parent
        {OCM_DRAWITEM, 1, 2, "OnDrawItem", {1, 2}, 0},
        {OCM_MEASUREITEM, 1, 2, "OnMeasureItem", {1, 2}, 0},
        {OCM_DELETEITEM, 1, 2, "OnDeleteItem", {1, 2}, 0},
        {OCM_COMPAREITEM, 1, 2, "OnCompareItem", {1, 2}, 9},
        {OCM_CTLCOLORMSGBOX, reinterpret_cast<WPARAM>(dc), 0x99, "OnCtlColor", {1, 0x99, CTLCOLOR_MSGBOX}, 9},
        {OCM_CTLCOLORBTN, reinterpret_cast<WPARAM>(dc), 0x99, "OnCtlColor", {1, 0x99, CTLCOLOR_BTN}, 9},
        {OCM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), 0x98, "OnCtlColor", {1, 0x98, CTLCOLOR_STATIC}, 9},
    };
    for (const CrackCase &c : cases) {
        m_route->calls.clear();
        // Answers are keyed by operation name, so an old one would still apply to a later row.
        m_route->answers.clear();
        // Handled with result 9, a value that no row expects for any other reason, so a 9 coming
        // back can be traced to the route.
        m_route->Answer(c.op, TRUE, 9);
        LRESULT got = SendMessageW(m_hwnd, c.message, c.wParam, c.lParam);
        // Looks only at the wanted operation, since handling one message can cause others.
        auto calls = m_route->CallsOf({c.op});
        // Stops the test rather than going on, because the next line reads calls[0].
        ASSERT_EQ(1u, calls.size()) << std::hex << c.message << " " << Describe(m_route->calls);
        EXPECT_EQ(c.args, calls[0].args) << std::hex << c.message << " " << Describe(calls);
        EXPECT_EQ(c.answered, got) << std::hex << c.message;
    }
    DeleteDC(dc);
}

TEST_F(WinReceiverTest, MessagesTheRouteNeverSees)
{
    HDC dc = CreateCompatibleDC(nullptr);
    // WM_DRAWITEM and WM_CTLCOLORBTN sent as they are mean a child control of this window, and
    // none is registered; their OCM_ forms in the table of the test before do reach the route. Alt
    // going down and up is kept back too, while other system keys are passed on. 0xC123 lies in
    // the range of registered messages, 0xC000 to 0xFFFF.
    struct Case {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    } cases[] = {
        {WM_TIMER, 77, 0},
        {WM_CAPTURECHANGED, 0, 0},
        {WM_PALETTECHANGED, 0, 0},
        {WM_WINDOWPOSCHANGED, 0, 0},
        {WM_NCRBUTTONDBLCLK, HTCAPTION, 0},
        {WM_MBUTTONDOWN, 0, 0},
        {WM_ENTERMENULOOP, 0, 0},
        {WM_INITMENUPOPUP, 0, 0},
        {WM_INPUTLANGCHANGE, 0, 0x04090409},
        {WM_SYSKEYDOWN, VK_MENU, 0x20380001},
        {WM_SYSKEYUP, VK_MENU, static_cast<LPARAM>(0xE0380001)},
        // reflection only: no control registered for it
        {WM_DRAWITEM, 0, 0},
        {WM_CTLCOLORBTN, reinterpret_cast<WPARAM>(dc), 0},
        {WM_HSCROLL, 0, 0},
        {WM_VKEYTOITEM, 0, 0},
        {OCM_VKEYTOITEM, 0, 0},
        {OCM_HSCROLL, 0, 0},
        {OCM_PARENTNOTIFY, 0, 0},
        // user, application and registered ranges
        {WM_USER + 5, 0, 0},
        {WM_APP + 1, 0, 0},
        {0xC123, 0, 0},
    };
    for (const Case &c : cases) {
        m_route->calls.clear();
        SendMessageW(m_hwnd, c.message, c.wParam, c.lParam);
        // The whole record must be empty, so a message reaching the route under some unexpected
        // operation is caught as well.
        EXPECT_TRUE(m_route->calls.empty()) << std::hex << c.message << " " << Describe(m_route->calls);
    }
    DeleteDC(dc);
}

// What the receiver itself answers when the route leaves a message alone (or fails), seen from
// inside a message of the window, where the element's direct path takes every message.
TEST_F(WinReceiverTest, UnhandledAndFailedResultsOfTheReceiver)
{
    // Each row gives what the receiver returns although the route wrote 4. Cursor, position and
    // activation messages fall back to 1, erase and hit test to 0, and a failing hit test to
    // HTERROR. Only the size-move message gives the 4 back unhandled.
    struct Case {
        UINT message;
        const char *op;
        HRESULT hr;
        LRESULT expected;
    } cases[] = {
        {WM_SETCURSOR, "OnSetCursor", S_OK, 1},
        {WM_WINDOWPOSCHANGING, "OnPosChanging", S_OK, 1},
        {WM_NCACTIVATE, "OnNcActivate", S_OK, 1},
        {WM_ERASEBKGND, "OnEraseBkgnd", S_OK, 0},
        {WM_NCHITTEST, "OnNcHitTest", S_OK, 0},
        {WM_NCHITTEST, "OnNcHitTest", E_FAIL, HTERROR},
        {WM_ENTERSIZEMOVE, "OnSizeMoveBegin", S_OK, 4},
    };
    WINDOWPOS pos = {};
    for (const Case &c : cases) {
        // Starts at a value no row expects, and handled starts TRUE, so both have to be written by
        // the receiver.
        LRESULT got = -100;
        BOOL handled = TRUE;
        RouteAnswer inner;
        inner.result = 4; // written, but not handled
        inner.hr = c.hr;
        RouteAnswer outer;
        outer.handled = TRUE;
        // Runs while the route is inside OnPaste. The call into the receiver is therefore nested
        // in a window message, which opens the path for messages that a direct call from outside
        // would not pass on.
        outer.action = [&] {
            m_route->answers[c.op] = inner;
            got = WinImpl(m_win)->GetReceiver()->HandleOnWinMsg(c.message, 0, reinterpret_cast<LPARAM>(&pos),
                                                               &handled);
        };
        m_route->answers.clear();
        // WM_PASTE is just the carrier that gets the action running; its own result is not looked
        // at.
        m_route->answers["OnPaste"] = outer;
        SendMessageW(m_hwnd, WM_PASTE, 0, 0);
        EXPECT_EQ(c.expected, got) << std::hex << c.message;
        EXPECT_FALSE(handled) << std::hex << c.message;
    }
}

// Called from outside any window message, the receiver passes on four key messages and the wheel.
// The rest, down to WM_CLOSE, come back unhandled with result 0.
TEST_F(WinReceiverTest, DirectCallsPassOnlyKeysAndTheWheel)
{
    struct Case {
        UINT message;
        const char *op; // null: nothing reaches the route
        BOOL handled;
    } cases[] = {
        {WM_KEYDOWN, "OnKeyDown", FALSE},
        {WM_KEYUP, "OnKeyUp", FALSE},
        {WM_SYSKEYDOWN, "OnSysKeyDown", FALSE},
        {WM_SYSKEYUP, "OnSysKeyUp", FALSE},
        {WM_MOUSEWHEEL, "OnMouseWheel", FALSE},
        {WM_CHAR, nullptr, FALSE},
        {WM_PASTE, nullptr, FALSE},
        {WM_LBUTTONDOWN, nullptr, FALSE},
        {WM_CLOSE, nullptr, FALSE},
    };
    for (const Case &c : cases) {
        m_route->calls.clear();
        // Result 5 and handled TRUE are both wrong on purpose: the call must reset them even for
        // messages it does not pass on.
        LRESULT result = 5;
        BOOL handled = TRUE;
        EXPECT_EQ(S_OK, m_win->ProcessWindowMessageEx(c.message, 'Q', 1, &result, &handled));
        EXPECT_EQ(0, result) << std::hex << c.message;
        EXPECT_EQ(c.handled, handled) << std::hex << c.message;
        if (c.op)
            EXPECT_EQ(std::vector<std::string>{c.op}, m_route->OpNames()) << std::hex << c.message;
        else
            EXPECT_TRUE(m_route->calls.empty()) << std::hex << c.message;
    }
    // WM_CLOSE was one of the rows and must not have closed the window.
    EXPECT_TRUE(IsWindow(m_hwnd));
    EXPECT_EQ(S_OK, m_win->ProcessWindowMessage(WM_KEYDOWN, 'Q', 1));
    // The last row cleared the record and added nothing, so the one key call comes from the line
    // above.
    EXPECT_EQ(1u, m_route->CallsOf({"OnKeyDown"}).size());
}

// Alt never opens the menu bar and an F10 release the frames left alone is swallowed.
TEST_F(WinReceiverTest, AltAndF10)
{
    // Alt is reported handled without the route hearing of it. An F10 release does go to the route
    // but counts as handled whatever it says, while for 'F' the route's answer decides.
    struct Case {
        UINT message;
        WPARAM key;
        BOOL routeHandles;
        const char *op; // the operation called, or null
        BOOL handled;
    } cases[] = {
        {WM_SYSKEYDOWN, VK_MENU, FALSE, nullptr, TRUE},
        {WM_SYSKEYUP, VK_MENU, FALSE, nullptr, TRUE},
        {WM_SYSKEYUP, VK_F10, FALSE, "OnSysKeyUp", TRUE},
        {WM_SYSKEYUP, VK_F10, TRUE, "OnSysKeyUp", TRUE},
        {WM_SYSKEYUP, 'F', FALSE, "OnSysKeyUp", FALSE},
        {WM_SYSKEYUP, 'F', TRUE, "OnSysKeyUp", TRUE},
    };
    for (const Case &c : cases) {
        m_route->calls.clear();
        m_route->answers.clear();
        m_route->Answer("OnSysKeyUp", c.routeHandles);
        // Starts as the opposite of the expected value, so a receiver that did not write it would
        // fail the row.
        BOOL handled = !c.handled;
        LRESULT result = 5;
        // The lParam has bits 30 and 31 set, as a key release does, and a repeat count of 1.
        m_win->ProcessWindowMessageEx(c.message, c.key, 0xC0000001, &result, &handled);
        EXPECT_EQ(c.handled, handled) << c.key;
        if (c.op)
            EXPECT_EQ(std::vector<std::string>{c.op}, m_route->OpNames()) << c.key;
        else
            EXPECT_TRUE(m_route->calls.empty()) << c.key;
    }
    // F10 released without a route is swallowed too.
    WinImpl(m_win)->GetReceiver()->SetRoute(nullptr);
    BOOL handled = FALSE;
    // Passes null for the result, which this call has to accept.
    m_win->ProcessWindowMessageEx(WM_SYSKEYUP, VK_F10, 0xC0000001, nullptr, &handled);
    EXPECT_TRUE(handled);
    // Puts the route back so that TearDown finds the window connected as SetUp left it.
    WinImpl(m_win)->GetReceiver()->SetRoute(m_route);
}

// A handled close destroys the window only with cancel 0 and a success code. A failing route keeps
// it open, and a close the route did not handle goes to the default procedure, which destroys it.
TEST_F(WinReceiverTest, CloseDestroysTheWindowOnlyWhenTheFramesTookItWithoutCancelling)
{
    struct Case {
        BOOL handled;
        int cancel;
        HRESULT hr;
        bool alive;
    } cases[] = {
        {TRUE, 0, S_OK, false},
        {TRUE, 1, S_OK, true},
        {TRUE, 0, E_FAIL, true},
        {FALSE, 0, S_OK, false}, // the default procedure closes it
    };
    for (const Case &c : cases) {
        // Every row needs its own window, since some rows end with the window gone.
        IFqWin *win = NewWin();
        ASSERT_EQ(S_OK, win->CreateWin(nullptr, WS_POPUP, 0, L"c", 0, 0, 40, 40, nullptr, nullptr));
        HWND hwnd = HwndOf(win);
        // Last gives the route made most recently, so it is fetched before another window can
        // bring a newer one.
        TestRoute *route = RouteFactory::Last();
        RouteAnswer answer;
        answer.handled = c.handled;
        answer.cancel = c.cancel;
        answer.hr = c.hr;
        route->answers["OnClose"] = answer;
        SendMessageW(hwnd, WM_CLOSE, 0x33, 0);
        EXPECT_EQ(c.alive, IsWindow(hwnd) != FALSE) << c.handled << c.cancel;
        // Calls are read only for windows still alive: a destroyed window drops its route after
        // its last message, and the pointer here holds no reference.
        if (c.alive) {
            auto calls = route->CallsOf({"OnClose"});
            ASSERT_EQ(1u, calls.size());
            EXPECT_EQ((std::vector<LONG_PTR>{0x33, 0}), calls[0].args) << "wParam and a cancel flag of 0";
        }
        // Detach also ends a window that survived its row, as the subclass case in the next test
        // shows, so none is left for later rows.
        win->Detach();
        win->Release();
        PumpMessages();
    }
}

TEST_F(WinReceiverTest, ButtonsCaptureTheMouseOnlyWithARouteAndReleaseOnlyTheirOwnCapture)
{
    SendMessageW(m_hwnd, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    EXPECT_EQ(m_hwnd, GetCapture());
    SendMessageW(m_hwnd, WM_LBUTTONUP, 0, 0);
    EXPECT_EQ(nullptr, GetCapture());
    // A double click captures like a single press, and its button's release must let go again.
    SendMessageW(m_hwnd, WM_RBUTTONDBLCLK, MK_RBUTTON, 0);
    EXPECT_EQ(m_hwnd, GetCapture());
    SendMessageW(m_hwnd, WM_RBUTTONUP, 0, 0);
    EXPECT_EQ(nullptr, GetCapture());

    // Another window holds the mouse: our release leaves it alone.
    HWND other = NewPlainWindow();
    // With the mouse held by another window, a button release here must not call ReleaseCapture,
    // as that would take the capture from its holder.
    SetCapture(other);
    SendMessageW(m_hwnd, WM_LBUTTONUP, 0, 0);
    EXPECT_EQ(other, GetCapture());
    ReleaseCapture();
    DestroyWindow(other);

    // A window taken over without a route keeps its messages to the old procedure.
    HWND plain = NewPlainWindow();
    IFqWin *sub = NewWin();
    // Makes the creation of the route fail, so SubclassWindow answers E_FAIL and the window ends
    // up with a receiver but no route.
    RouteFactory::fail = true;
    EXPECT_EQ(E_FAIL, sub->SubclassWindow(plain));
    // The switch is static and has to be put back at once, or later windows would get no route
    // either.
    RouteFactory::fail = false;
    SendMessageW(plain, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    // Without a route the button press must not capture, as no one would handle the release.
    EXPECT_EQ(nullptr, GetCapture());
    // Counts from 0 so that the reply 7 can be matched to exactly one call of the old window
    // procedure.
    g_plainAnswered = 0;
    EXPECT_EQ(7, SendMessageW(plain, kMsgPlain, 0, 0));
    EXPECT_EQ(1, g_plainAnswered);
    sub->Detach();
    EXPECT_FALSE(IsWindow(plain));
    sub->Release();
}

// The system is asked for a leave notice on the first move only; the notice (or a move over the
// non-client part) arms the next move again.
TEST_F(WinReceiverTest, LeaveTrackingIsRequestedOncePerStayInTheClientArea)
{
    SetWindowPos(m_hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    // The cursor has to be over the window: asked for a leave notice while it is elsewhere, the
    // system posts WM_MOUSELEAVE straight away.
    SetCursorPos(kLeft + 20, kTop + 20);
    // Handles the real mouse messages caused by showing the window and moving the cursor, so they
    // do not mix with those sent below.
    PumpMessages();
    // TME_QUERY fills the structure with the current tracking of the system, which shows whether
    // the receiver asked for a notice.
    auto query = [&] {
        TRACKMOUSEEVENT tme = {sizeof(tme), TME_QUERY, nullptr, 0};
        TrackMouseEvent(&tme);
        return tme.hwndTrack == m_hwnd && (tme.dwFlags & TME_LEAVE);
    };
    // Cancels the request in the system only; the receiver still believes it has asked. This
    // difference lets a later query tell whether a move asked again.
    TRACKMOUSEEVENT cancel = {sizeof(cancel), TME_LEAVE | TME_CANCEL, m_hwnd, 0};
    // Whatever real moves armed: a leave notice disarms.
    TrackMouseEvent(&cancel);
    // Sent by hand to reset the receiver's own note, so that the next move counts as the first
    // one.
    SendMessageW(m_hwnd, WM_MOUSELEAVE, 0, 0);
    m_route->calls.clear();
    EXPECT_FALSE(query());
    SendMessageW(m_hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(20, 20));
    EXPECT_TRUE(query()) << "the first move asks for a leave notice";

    // The non-client move counts as leaving and disarms; the next client move asks again.
    TrackMouseEvent(&cancel);
    // The system no longer tracks, but the receiver has seen no leave, so this move must leave the
    // query false.
    SendMessageW(m_hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(21, 21));
    EXPECT_FALSE(query()) << "further moves do not ask again";
    SendMessageW(m_hwnd, WM_NCMOUSEMOVE, HTCAPTION, MAKELPARAM(kLeft + 21, kTop + 21));
    SendMessageW(m_hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(22, 22));
    EXPECT_TRUE(query());

    TrackMouseEvent(&cancel);
    SendMessageW(m_hwnd, WM_MOUSELEAVE, 0, 0);
    SendMessageW(m_hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(23, 23));
    EXPECT_TRUE(query()) << "after the leave notice the next move asks again";
    std::vector<std::string> ops;
    // The moves at 20 and 21 belong to one stay, then the non-client move ends it. The move at 22
    // is the second stay, ended by the leave notice, and the move at 23 starts the third.
    for (const RouteCall &c : m_route->CallsOf({"OnMouseMove", "OnMouseLeave"}))
        ops.push_back(c.op);
    EXPECT_EQ((std::vector<std::string>{"OnMouseMove", "OnMouseMove", "OnMouseLeave", "OnMouseMove", "OnMouseLeave",
                                        "OnMouseMove"}),
              ops);
    // Takes back the last request so that no leave notice arrives during teardown.
    TrackMouseEvent(&cancel);
}

TEST_F(WinReceiverTest, OleDropCallsReachTheRouteWithTheirPoint)
{
    atl::CComPtr<IDropTarget> drop;
    ASSERT_EQ(S_OK, drop.QueryFrom(m_win));
    DWORD effect = DROPEFFECT_COPY;
    // The point is expected in the route exactly as given, without the offset that client mouse
    // messages get.
    EXPECT_EQ(S_OK, drop->DragOver(MK_LBUTTON, {150, 160}, &effect));
    EXPECT_EQ(S_OK, drop->DragLeave());
    // Compares the full list of operations, so an additional call would fail too and calls[0] is
    // known to be the drag-over.
    EXPECT_EQ((std::vector<std::string>{"OnOleDragOver", "OnOleDragLeave"}), m_route->OpNames());
    EXPECT_EQ((std::vector<LONG_PTR>{MK_LBUTTON, 150, 160}), m_route->calls[0].args);
}

// After the window's last message: 911 and the root's detach (the route's OnFinalMessage), then the
// frames released, then the route dropped; the element goes with it.
TEST_F(WinReceiverTest, FinalStepRunsInOrderAndLeavesNothingBehind)
{
    TestRoute *route = m_route;
    // Keeps the recorder readable after the window has dropped its own reference.
    route->AddRef();
    // Released while the window still exists: from here on only the living window keeps the
    // element, and DestroyWindow must end both.
    m_win->Release();
    // Nulled because the element goes with the window and TearDown must not use it again.
    m_win = nullptr;
    DestroyWindow(m_hwnd);
    auto calls = route->OpNames();
    // Makes sure that end() - 2 below is a valid position.
    ASSERT_GE(calls.size(), 2u);
    // Only the last two calls matter, since the destroy messages before them may add others.
    EXPECT_EQ((std::vector<std::string>{"OnFinalMessage", "ReleaseFrames"}),
              std::vector<std::string>(calls.end() - 2, calls.end()));
    EXPECT_EQ(nullptr, route->root);
    EXPECT_EQ(1u, route->refs) << "only our own reference is left";
    route->Release();
    EXPECT_EQ(m_startElements, GetFqElementCount());
}

} // namespace

namespace {

// Reads a whole file and converts it from UTF-8; a file that cannot be opened gives an empty
// string, so a search in the log then fails.
std::wstring ReadUtf8(const std::wstring &path)
{
    // Sharing for writing is allowed because the log may still be open for writing while it is
    // read here.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return L"";
    std::string bytes(GetFileSize(file, nullptr), '\0');
    DWORD read = 0;
    ReadFile(file, &bytes[0], static_cast<DWORD>(bytes.size()), &read, nullptr);
    CloseHandle(file);
    // The byte count is enough room for the text: three UTF-8 bytes become one UTF-16 unit and
    // four become two. The resize then cuts it to the units actually written.
    std::wstring text(bytes.size(), L'\0');
    text.resize(MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(read), &text[0],
                                    static_cast<int>(text.size())));
    return text;
}

// The session-end notices and a receiver deleted under a live window leave their lines in the log.
TEST_F(WinReceiverTest, SessionEndAndALostWindowAreLogged)
{
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    // The process id in the directory name keeps test processes running side by side apart.
    std::wstring dir = std::wstring(temp) + L"fq_recv_log_" + std::to_wstring(GetCurrentProcessId());
    ASSERT_EQ(S_OK, JvLog::SetLogDirectory(dir.c_str()));

    m_route->calls.clear();
    SendMessageW(m_hwnd, WM_QUERYENDSESSION, 0, 0);
    SendMessageW(m_hwnd, WM_ENDSESSION, TRUE, 0);
    // Both session messages are answered without the route hearing of them; they show only in the
    // log.
    EXPECT_TRUE(m_route->calls.empty());

    CFqWinMsgReceiver *receiver = new CFqWinMsgReceiver();
    RECT rect = {0, 0, 20, 20};
    HWND lost = receiver->Create(nullptr, &rect, L"lost", WS_POPUP);
    ASSERT_TRUE(lost);
    // Deleting the receiver before its window is the condition being tested: the window must live
    // on and a line must be logged.
    delete receiver;
    EXPECT_TRUE(IsWindow(lost));
    // The window has no border, so (5, 5) inside its 20 x 20 is client area for the default
    // procedure.
    EXPECT_EQ(HTCLIENT, SendMessageW(lost, WM_NCHITTEST, 0, MAKELPARAM(5, 5)))
        << "the window has its default procedure back";
    DestroyWindow(lost);

    // Read before the log directory is reset, since the path depends on it.
    std::wstring log = ReadUtf8(JvLog::GetLogFilePath().GetString());
    JvLog::SetLogDirectory(nullptr);
    // The searched texts have to match what the log writes letter for letter, spelling included.
    EXPECT_NE(std::wstring::npos, log.find(L"Logout")) << log;
    EXPECT_NE(std::wstring::npos, log.find(L"Fq进入OnQueryEndSession"));
    EXPECT_NE(std::wstring::npos, log.find(L"Fq进入OnEndSession"));
    EXPECT_NE(std::wstring::npos, log.find(L"Crash.Expection"));
    EXPECT_NE(std::wstring::npos, log.find(L"WinMsgReceiver销毁，但是窗口没有销毁。"));
}

} // namespace

namespace {

// Takes every key it is offered.
class KeyHook : public TestStackDispatch<IFqHookKeyMsgListener, &IID_IFqHookKeyMsgListener> {
public:
    STDMETHOD(OnKeyDown)(HWND, WPARAM, int, short, WORD, BOOL *handled) override { return Take("down", handled); }
    STDMETHOD(OnKeyUp)(HWND, WPARAM, int, short, WORD, BOOL *handled) override { return Take("up", handled); }
    STDMETHOD(OnChar)(HWND, WPARAM, short, BOOL *handled) override { return Take("char", handled); }

    // Records which hook method was called and claims the key, so the TRUE can be followed into
    // the route call.
    HRESULT Take(const char *what, BOOL *handled)
    {
        seen.push_back(what);
        *handled = TRUE;
        return S_OK;
    }
    std::vector<std::string> seen;
};

// The key hooks see keys and characters first; what they decide travels on to the route, which is
// called all the same.
TEST_F(WinReceiverTest, KeyHooksComeFirstAndTheRouteStillHearsTheKey)
{
    KeyHook hook;
    // The hook is registered outside the window and lives on the stack, so it has to be unhooked
    // before the test returns.
    ASSERT_EQ(S_OK, Util::Fq::HookFqKeyMsg(&hook));
    struct Case {
        UINT message;
        WPARAM key;
        const char *hookSaw; // null: the hooks are not offered it
        const char *op;      // null: no route call
        // The handled value the route is called with. For WM_KEYDOWN with 'A' the hook sets TRUE
        // and the route still gets its call with that TRUE; a system key is not offered to the
        // hooks and arrives with FALSE.
        int handledIn;
    } cases[] = {
        {WM_KEYDOWN, 'A', "down", "OnKeyDown", TRUE},
        {WM_KEYUP, 'A', "up", "OnKeyUp", TRUE},
        {WM_CHAR, 'a', "char", "OnChar", TRUE},
        {WM_SYSKEYDOWN, 'F', nullptr, "OnSysKeyDown", FALSE},
        {WM_SYSKEYDOWN, VK_MENU, nullptr, nullptr, 0},
    };
    for (const Case &c : cases) {
        hook.seen.clear();
        m_route->calls.clear();
        SendMessageW(m_hwnd, c.message, c.key, 1);
        if (c.hookSaw)
            EXPECT_EQ(std::vector<std::string>{c.hookSaw}, hook.seen) << std::hex << c.message;
        else
            EXPECT_TRUE(hook.seen.empty()) << std::hex << c.message;
        if (c.op) {
            // Exactly one call is required before calls[0] is read.
            ASSERT_EQ(1u, m_route->calls.size()) << std::hex << c.message;
            EXPECT_EQ(c.op, m_route->calls[0].op);
            EXPECT_EQ(c.handledIn, m_route->calls[0].handledIn) << std::hex << c.message;
        } else {
            // Alt reaches neither the hooks nor the route.
            EXPECT_TRUE(m_route->calls.empty()) << std::hex << c.message;
        }
    }
    Util::Fq::UnhookFqKeyMsg(&hook);
}

} // namespace

namespace {

// Destroys its own window inside a message and notes the handle it answers at each step.
class DestroyingReceiver : public CFqWinMsgReceiver {
public:
    // Calls itself again during WM_APP: DestroyWindow sends WM_DESTROY and WM_NCDESTROY through
    // this same override before it returns. The handle noted after it is therefore read with the
    // window gone but its message still running.
    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT &lResult,
                              DWORD msgMapID) override
    {
        if (uMsg == WM_APP) {
            ::DestroyWindow(hWnd);
            insideAfterDestroy = GetLiveHwnd();
            lResult = 0;
            return TRUE;
        }
        // Both destroy messages note the handle before the base class handles them, while it must
        // still be answered.
        if (uMsg == WM_DESTROY)
            atDestroy = GetLiveHwnd();
        if (uMsg == WM_NCDESTROY)
            atNcDestroy = GetLiveHwnd();
        return CFqWinMsgReceiver::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult, msgMapID);
    }

    // Starts at a non-null value, so the expected null has to be written by the WM_APP branch.
    HWND atDestroy = nullptr, atNcDestroy = nullptr, insideAfterDestroy = reinterpret_cast<HWND>(1);
};

// The handle is answered while the window lives (through its destroy messages) and is null as soon as
// it is gone, also inside a message of the window that is still running, and for a window destroyed
// from outside.
TEST(WinReceiverLiveHwnd, NullFromTheWindowsEndOnEvenInsideItsOwnMessage)
{
    RECT rect = {0, 0, 20, 20};
    DestroyingReceiver *inside = new DestroyingReceiver();
    HWND first = inside->Create(nullptr, &rect, L"live", WS_POPUP);
    ASSERT_TRUE(first);
    EXPECT_EQ(first, inside->GetLiveHwnd());
    // By the time this returns, the window has been destroyed from inside its own message and the
    // three notes are filled in.
    SendMessageW(first, WM_APP, 0, 0);
    EXPECT_FALSE(IsWindow(first));
    EXPECT_EQ(first, inside->atDestroy);
    EXPECT_EQ(first, inside->atNcDestroy);
    EXPECT_EQ(nullptr, inside->insideAfterDestroy);
    EXPECT_EQ(nullptr, inside->GetLiveHwnd());
    // The receiver does not go with its window, so the test deletes it, and does so after the
    // window has ended.
    delete inside;

    DestroyingReceiver *outside = new DestroyingReceiver();
    HWND second = outside->Create(nullptr, &rect, L"live", WS_POPUP);
    ASSERT_TRUE(second);
    // The same end without the WM_APP branch: no message of the window is running when the
    // destruction starts.
    DestroyWindow(second);
    EXPECT_EQ(second, outside->atNcDestroy);
    EXPECT_EQ(nullptr, outside->GetLiveHwnd());
    delete outside;
}

} // namespace
