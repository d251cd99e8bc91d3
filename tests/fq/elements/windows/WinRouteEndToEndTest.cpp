// Real windows with the real message route: native messages sent and posted to a window made from a
// frame tree or taken over, down to the frame messages and events of the controls inside it.
#include <gtest/gtest.h>

#include "elements/frames/CFqFrame.h"
#include "fq/FqElementApi.h"
#include "fq/FqEventIds.h"
#include "fq/FqFrameMsg.h"
#include "fq/FqMetadataApi.h"
#include "runtime/FqComClass.h"
#include "WinTestSupport.h"
#include "TestDispatchObject.h"

namespace {

constexpr int kLeft = 100, kTop = 50;

HRESULT MakeRealRoute(void **out)
{
    return FqCreateComInstance(FqClass_CFqCoMessageRoute, nullptr, IID_IFqMessageRoute, out);
}

// Every event of one control, with "nX" and "nY" when the bag has them.
class Events : public TestStackDispatch<IFqEventListener, &IID_IFqEventListener> {
public:
    struct Heard {
        int id;
        int x, y;
    };
    STDMETHOD(OnEvent)(int id, IFqEventSupporter *, IJvData *args) override
    {
        Heard h = {id, -1, -1};
        if (args) {
            Util::Metadata::Get(args, L"nX", &h.x);
            Util::Metadata::Get(args, L"nY", &h.y);
        }
        heard.push_back(h);
        return S_OK;
    }
    void Listen(IUnknown *control)
    {
        atl::CComQIPtr<IFqEventSupporter> events(control);
        ASSERT_TRUE(events);
        events->AddAllEventListener(this);
    }
    std::vector<Heard> Of(std::initializer_list<int> ids) const
    {
        std::vector<Heard> out;
        for (const Heard &h : heard)
            for (int id : ids)
                if (h.id == id)
                    out.push_back(h);
        return out;
    }
    std::vector<Heard> heard;
};

// The frame messages handled at one frame (its own, not those passing through to children).
class Msgs : public TestStackDispatch<IFqMsgHook, &IID_IFqMsgHook> {
public:
    struct Seen {
        DWORD id;
        DWORD words[4];
    };
    STDMETHOD(HandleHookedMsg)(IFqFrame *target, tagBaseArg *record, BOOL *, LRESULT *, BOOL *, BOOL *) override
    {
        if (record && target && atl::IsSameObject(target, frame)) {
            const DWORD *w = reinterpret_cast<const DWORD *>(record);
            Seen s = {record->dwMsgId, {w[4], w[5], w[6], w[7]}};
            seen.push_back(s);
        }
        return S_OK;
    }
    STDMETHOD(PreviewHookedMsg)(IFqFrame *, tagBaseArg *, BOOL *, LRESULT *, BOOL *, BOOL *) override { return S_OK; }

    void Hook(IUnknown *on)
    {
        frame = on;
        atl::CComQIPtr<IFqMsgHookSupporter> hooks(on);
        ASSERT_TRUE(hooks);
        hooks->AddMsgHook(this);
    }
    void Unhook()
    {
        atl::CComPtr<IFqMsgHookSupporter> hooks;
        if (frame && SUCCEEDED(hooks.QueryFrom(frame))) {
            hooks->DelMsgHook(this);
        }
    }
    // Ids of the messages among those named.
    std::vector<DWORD> Ids(std::initializer_list<DWORD> wanted) const
    {
        std::vector<DWORD> out;
        for (const Seen &s : seen)
            for (DWORD id : wanted)
                if (s.id == id)
                    out.push_back(s.id);
        return out;
    }
    const Seen *Last(DWORD id) const
    {
        for (auto it = seen.rbegin(); it != seen.rend(); ++it)
            if (it->id == id)
                return &*it;
        return nullptr;
    }
    IUnknown *frame = nullptr; // no reference
    std::vector<Seen> seen;
};

class WinRouteEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!FqHasComCreator(FqClass_CFqCoMessageRoute))
            GTEST_SKIP() << "no message route in this build";
        Util::Fq::RegisterObjectCreator(IID_IFqMessageRoute, &MakeRealRoute);
        m_startElements = GetFqElementCount();
    }
    void TearDown() override
    {
        if (IsSkipped())
            return;
        if (GetCapture())
            ReleaseCapture();
        // Also after a failed assertion left the tree behind.
        DestroyWindowAndTree();
        EXPECT_EQ(m_startElements, GetFqElementCount());
        RouteFactory::Install();
    }

    // A visible popup window at (kLeft, kTop) with one control at (20, 30, 80, 60) inside.
    void MakeWindowWithControl()
    {
        m_win = NewWin();
        ASSERT_TRUE(m_win);
        ASSERT_EQ(S_OK, m_win->CreateWin(nullptr, WS_POPUP | WS_VISIBLE, 0, L"e2e", kLeft, kTop, 200, 150, nullptr,
                                         nullptr));
        m_hwnd = HwndOf(m_win);
        m_control = NewControl({20, 30, 80, 60});
        ASSERT_EQ(S_OK, m_win->InsertChild(m_control, nullptr));
        m_events.Listen(m_control);
        m_msgs.Hook(m_control);
        // Nothing from a real pointer gets in the way.
        SetCursorPos(900, 900);
        PumpMessages();
        m_msgs.seen.clear();
        m_events.heard.clear();
    }
    void DestroyWindowAndTree()
    {
        if (m_control)
            m_msgs.Unhook();
        if (m_hwnd && IsWindow(m_hwnd))
            DestroyWindow(m_hwnd);
        PumpMessages();
        if (m_control)
            m_control->Release();
        if (m_win)
            m_win->Release();
        m_control = nullptr;
        m_win = nullptr;
    }

    IFqWin *m_win = nullptr;
    HWND m_hwnd = nullptr;
    IFqControl *m_control = nullptr;
    Events m_events;
    Msgs m_msgs;
    unsigned int m_startElements = 0;
};

// Road of a click: press and release over the control give the control's click and then its command,
// with the point in screen coordinates; the window holds the mouse in between.
TEST_F(WinRouteEndToEndTest, PressAndReleaseOverAControlFireClickThenCommandInScreenCoordinates)
{
    MakeWindowWithControl();
    SendMessageW(m_hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 40));
    EXPECT_EQ(m_hwnd, GetCapture());
    PostMessageW(m_hwnd, WM_LBUTTONUP, 0, MAKELPARAM(30, 40));
    PumpMessages();
    EXPECT_EQ(nullptr, GetCapture());

    auto clicks = m_events.Of({FQEVT_LCLICK, FQEVT_COMMAND});
    ASSERT_EQ(2u, clicks.size());
    EXPECT_EQ(FQEVT_LCLICK, clicks[0].id);
    EXPECT_EQ(FQEVT_COMMAND, clicks[1].id);
    for (const auto &h : clicks) {
        EXPECT_EQ(kLeft + 30, h.x);
        EXPECT_EQ(kTop + 40, h.y);
    }
    DestroyWindowAndTree();
}

// Two complete clicks on a frame that wants double clicks give a click and then a double click; the
// press of the native double click carries the flag. A press that is released elsewhere gives no
// click, and the pressed frame keeps the mouse while the pointer is away.
TEST_F(WinRouteEndToEndTest, ClickDoubleClickAndCaptureOnThePressedFrame)
{
    MakeWindowWithControl();
    m_control->put_doubleClick(TRUE);
    const LPARAM over = MAKELPARAM(30, 40), away = MAKELPARAM(150, 120);
    SendMessageW(m_hwnd, WM_LBUTTONDOWN, MK_LBUTTON, over);
    SendMessageW(m_hwnd, WM_LBUTTONUP, 0, over);
    SendMessageW(m_hwnd, WM_LBUTTONDBLCLK, MK_LBUTTON, over);
    const Msgs::Seen *press = m_msgs.Last(FQMSG_LBUTTONDOWN);
    ASSERT_TRUE(press);
    EXPECT_EQ(static_cast<DWORD>(kLeft + 30), press->words[0]);
    EXPECT_EQ(static_cast<DWORD>(kTop + 40), press->words[1]);
    EXPECT_EQ(1u, press->words[2]) << "the double-click flag";
    SendMessageW(m_hwnd, WM_LBUTTONUP, 0, over);
    const std::initializer_list<DWORD> buttons = {FQMSG_LBUTTONDOWN, FQMSG_LBUTTONUP, FQMSG_LCLICK,
                                                  FQMSG_LDBLCLICK};
    EXPECT_EQ((std::vector<DWORD>{105, 106, 109, 105, 106, 113}), m_msgs.Ids(buttons));

    // Pressed, moved away and released away: the control hears all of it, but no click.
    m_msgs.seen.clear();
    SendMessageW(m_hwnd, WM_LBUTTONDOWN, MK_LBUTTON, over);
    SendMessageW(m_hwnd, WM_MOUSEMOVE, MK_LBUTTON, away);
    SendMessageW(m_hwnd, WM_LBUTTONUP, 0, away);
    EXPECT_EQ((std::vector<DWORD>{105, 101, 106}), m_msgs.Ids({FQMSG_LBUTTONDOWN, FQMSG_MOUSEMOVE, FQMSG_LBUTTONUP,
                                                              FQMSG_LCLICK, FQMSG_LDBLCLICK}));
    DestroyWindowAndTree();
}

// The pointer enters the control on a move and leaves it with the system's leave notice.
TEST_F(WinRouteEndToEndTest, HoverEntersOnAMoveAndLeavesWithTheLeaveNotice)
{
    MakeWindowWithControl();
    SendMessageW(m_hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(30, 40));
    SendMessageW(m_hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(31, 41));
    SendMessageW(m_hwnd, WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ((std::vector<DWORD>{102, 101, 101, 103}),
              m_msgs.Ids({FQMSG_MOUSEENTER, FQMSG_MOUSEMOVE, FQMSG_MOUSELEAVE}));
    DestroyWindowAndTree();
}

// Enter in a window whose focus frame does not act on it runs the default frame's action.
TEST_F(WinRouteEndToEndTest, EnterRunsTheDefaultFramesAction)
{
    MakeWindowWithControl();
    IFqControl *button = NewControl({100, 100, 150, 130});
    button->put_acceptFocus(TRUE);
    ASSERT_EQ(S_OK, m_win->InsertChild(button, nullptr));
    Msgs buttonMsgs;
    buttonMsgs.Hook(button);
    atl::CComPtr<IFqWinFocus> focus;
    ASSERT_EQ(S_OK, focus.QueryFrom(m_win));
    focus->SetDefaultFrame(button);
    focus->PutFocusFrame(m_control); // a plain frame that does not act on Enter

    SendMessageW(m_hwnd, WM_KEYDOWN, VK_RETURN, 1);
    EXPECT_EQ(1u, buttonMsgs.Ids({FQMSG_DEFAULTACTION}).size());
    EXPECT_EQ(1u, m_msgs.Ids({FQMSG_KEYDOWN}).size()) << "the key went to the focus frame first";
    EXPECT_TRUE(m_msgs.Ids({FQMSG_DEFAULTACTION}).empty());

    // Fed through the element's direct path, the same.
    m_win->ProcessWindowMessage(WM_KEYDOWN, VK_RETURN, 1);
    EXPECT_EQ(2u, buttonMsgs.Ids({FQMSG_DEFAULTACTION}).size());

    focus->PutFocusFrame(nullptr);
    focus->SetDefaultFrame(nullptr);
    focus.Release();
    buttonMsgs.Unhook();
    DestroyWindowAndTree();
    button->Release();
}

// A window made elsewhere and taken over routes its messages the same way.
TEST_F(WinRouteEndToEndTest, SubclassedWindowRoutesItsMessagesToItsFrames)
{
    HWND plain = NewPlainWindow();
    SetWindowPos(plain, nullptr, kLeft, kTop, 300, 200, SWP_NOZORDER | SWP_SHOWWINDOW);
    IFqWin *win = NewWin({0, 0, 300, 200});
    ASSERT_EQ(S_OK, win->SubclassWindow(plain));
    Msgs rootMsgs;
    rootMsgs.Hook(win);
    IFqControl *control = NewControl({20, 30, 80, 60});
    ASSERT_EQ(S_OK, win->InsertChild(control, nullptr));
    Events events;
    events.Listen(control);

    SendMessageW(plain, WM_KEYDOWN, 'K', 1); // no focus frame: the window frame itself
    EXPECT_EQ(1u, rootMsgs.Ids({FQMSG_KEYDOWN}).size());
    POINT client = {30, 40};
    SendMessageW(plain, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(client.x, client.y));
    SendMessageW(plain, WM_LBUTTONUP, 0, MAKELPARAM(client.x, client.y));
    ClientToScreen(plain, &client);
    auto clicks = events.Of({FQEVT_LCLICK});
    ASSERT_EQ(1u, clicks.size());
    EXPECT_EQ(client.x, clicks[0].x);
    EXPECT_EQ(client.y, clicks[0].y);

    g_plainAnswered = 0;
    EXPECT_EQ(7, SendMessageW(plain, kMsgPlain, 0, 0));
    EXPECT_EQ(1, g_plainAnswered);

    rootMsgs.Unhook();
    DestroyWindow(plain);
    PumpMessages();
    control->Release();
    win->Release();
}

// A window element attached inside a frame tree gets a native child window with a route of its
// own: a click on a control inside it is routed there, in screen coordinates.
TEST_F(WinRouteEndToEndTest, WindowAttachedInAFrameTreeRoutesItsOwnMessages)
{
    HWND top = NewPlainWindow();
    SetWindowPos(top, nullptr, kLeft, kTop, 300, 200, SWP_NOZORDER | SWP_SHOWWINDOW);
    IFqWin *root = NewWin({0, 0, 300, 200});
    ASSERT_EQ(S_OK, root->SubclassWindow(top));
    IFqWin *child = NewWin({30, 40, 130, 90});
    ASSERT_EQ(S_OK, child->AttachTo(root, nullptr));
    HWND childHwnd = HwndOf(child);
    ASSERT_TRUE(IsWindow(childHwnd));
    ASSERT_NE(top, childHwnd);
    IFqControl *control = NewControl({10, 10, 50, 30});
    ASSERT_EQ(S_OK, child->InsertChild(control, nullptr));
    Events events;
    events.Listen(control);

    RECT screen = {};
    control->GetScreenRect(&screen);
    POINT expected = {10, 10};
    ClientToScreen(childHwnd, &expected);
    EXPECT_EQ(expected.x, screen.left);
    EXPECT_EQ(expected.y, screen.top);

    SendMessageW(childHwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 15));
    SendMessageW(childHwnd, WM_LBUTTONUP, 0, MAKELPARAM(20, 15));
    POINT click = {20, 15};
    ClientToScreen(childHwnd, &click);
    auto clicks = events.Of({FQEVT_LCLICK, FQEVT_COMMAND});
    ASSERT_EQ(2u, clicks.size());
    EXPECT_EQ(click.x, clicks[1].x);
    EXPECT_EQ(click.y, clicks[1].y);

    DestroyWindow(top);
    PumpMessages();
    EXPECT_FALSE(IsWindow(childHwnd));
    control->Release();
    child->Release();
    root->Release();
}

// An owner-drawn window never has its native background erased; one that is not lets the class
// brush paint it.
TEST_F(WinRouteEndToEndTest, EraseBackgroundIsAnsweredForAnOwnerDrawnWindowOnly)
{
    MakeWindowWithControl();
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 200, 150);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    struct Case {
        BOOL ownerDraw;
        bool erased;
    } cases[] = {{TRUE, false}, {FALSE, true}};
    for (const Case &c : cases) {
        RECT all = {0, 0, 200, 150};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        m_win->put_ownerDraw(c.ownerDraw);
        LRESULT answer = SendMessageW(m_hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
        EXPECT_NE(0, answer) << c.ownerDraw;
        EXPECT_EQ(c.erased, GetPixel(dc, 5, 5) != RGB(0, 0, 0)) << c.ownerDraw;
    }
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    DestroyWindowAndTree();
}

// The window's end: 911 reaches the root, the frames and the route go, and every element with them.
TEST_F(WinRouteEndToEndTest, FinalStepTellsTheRootAndReleasesEverything)
{
    MakeWindowWithControl();
    Msgs rootMsgs;
    rootMsgs.Hook(m_win);
    // The route holds hover and pressed frames at the end.
    SendMessageW(m_hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(30, 40));
    SendMessageW(m_hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 40));
    m_msgs.Unhook();
    m_control->Release();
    m_control = nullptr;
    m_win->Release();
    m_win = nullptr;

    DestroyWindow(m_hwnd);
    EXPECT_EQ(1u, rootMsgs.Ids({FQMSG_WINDOWDESTROYED}).size());
    EXPECT_FALSE(IsWindow(m_hwnd));
    PumpMessages();
    EXPECT_EQ(m_startElements, GetFqElementCount()) << "window, control and route are gone";
    m_hwnd = nullptr;
}

} // namespace
