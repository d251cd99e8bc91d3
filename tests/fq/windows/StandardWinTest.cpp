// The standard window with real native windows: its styles, the parts it makes and where they go,
// system commands posted from its buttons, the native caption switch, child routing, the title logo's
// margins and real clicks on a status-bar item and a client-area child of a window built from markup.
#include <gtest/gtest.h>

#include <string>

#include "atl/ComPtr.h"
#include "elements/frames/CFqCoFrame.h"
#include "fq/FqMetadataApi.h"
#include "jv/JvData.h"
#include "fq/FqObjectApi.h"
#include "windows/CFqStandardWin.h"
#include "windows/CFqSysButton.h"
#include "fq/FqEventIds.h"
#include "FqButton.h"
#include "MarkupTree.h"
#include "PumpMessages.h"
#include "RealInput.h"
#include "ShippedTypedefs.h"
#include "TestDispatchObject.h"

using atl::CComPtr;

namespace {

// The size is 400 by 300. The hit-test case below probes the window at 200,150, the middle of this
// rectangle, so a smaller size would move that point off the bare body.
const RECT kWindowRect = {100, 80, 500, 380};

CComPtr<IFqFrame> NewFrame()
{
    CComPtr<IFqFrame> frame;
    Util::Fq::CreateObject(IID_IFqFrame, frame);
    return frame;
}

// The result is empty when the frame has no parent. The removal check in
// ChildrenGoWhereTheirClientValueSays relies on that, so a missing parent must not be turned into
// a failure here.
CComPtr<IFqFrame> ParentOf(IFqFrame *frame)
{
    CComPtr<IFqFrame> parent;
    frame->GetParent(&parent);
    return parent;
}

// Two interface pointers to one COM object may hold different addresses, so the comparison goes
// through object identity and not through ==. Null on either side counts as different, so two
// missing objects do not pass as a match.
bool Same(IUnknown *a, IUnknown *b)
{
    return a && b && atl::IsSameObject(a, b);
}

// SetUp makes the window object but no native window. Each test calls Attach itself, which leaves
// room to pass creation data or to check how a method answers before attaching. TearDown copes
// with both states.
class StandardWinTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(S_OK, Util::Fq::CreateObject(IID_IFqStandardWin, m_win));
        // The interface pointer is first turned into the implementation's base class and then cast
        // down. The static_cast checks nothing at run time; it is right because the object was
        // created for IID_IFqStandardWin. The raw pointer owns nothing and is good for as long as
        // m_win holds the object.
        CFqFrame *frame = FqFrameImpl(m_win);
        m_impl = static_cast<CFqStandardWin *>(frame);
        m_win->put_rect(kWindowRect);
    }
    // A fatal assertion here ends this helper and not the calling test, as is usual in googletest.
    // The data is handed on unchanged as the attach argument; by default there is none.
    void Attach(IJvData *data = nullptr)
    {
        ASSERT_EQ(S_OK, m_win->AttachTo(nullptr, data));
        m_win->GetHwnd(&m_hwnd);
        ASSERT_TRUE(IsWindow(m_hwnd));
    }
    void TearDown() override
    {
        // The order matters: detach while the native window still exists, destroy the handle if
        // detaching left it alive, then drain the queue so that no message reaches the next test,
        // and let go of the object last. m_win is null when creation failed in SetUp, and m_hwnd
        // is null in a test that never attached.
        if (m_win)
            m_win->Detach();
        if (m_hwnd && IsWindow(m_hwnd))
            DestroyWindow(m_hwnd);
        PumpMessages();
        m_win = nullptr;
    }
    LONG Style() const { return GetWindowLongW(m_hwnd, GWL_STYLE); }
    LONG ExStyle() const { return GetWindowLongW(m_hwnd, GWL_EXSTYLE); }
    // Takes IUnknown because the parts come through differently typed accessors. The object must
    // support IFqFrame, since the queried pointer is used unchecked. For the window's parts the
    // rectangle is relative to the window and not to the screen.
    RECT RectOf(IUnknown *object)
    {
        CComPtr<IFqFrame> frame;
        frame.QueryFrom(object);
        RECT r = {0, 0, 0, 0};
        frame->get_rect(&r);
        return r;
    }
    BOOL HiddenOf(IUnknown *object)
    {
        CComPtr<IFqFrame> frame;
        frame.QueryFrom(object);
        BOOL hidden = FALSE;
        frame->get_hidden(&hidden);
        return hidden;
    }

    CComPtr<IFqStandardWin> m_win;
    CFqStandardWin *m_impl = nullptr;
    HWND m_hwnd = nullptr;
};

TEST_F(StandardWinTest, AttachMakesTheWindowAndItsNamedParts)
{
    Attach();
    const DWORD standard = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_SYSMENU | WS_THICKFRAME |
                           WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    // Comparing the masked style with the whole set demands every listed bit and still lets other
    // bits be on.
    EXPECT_EQ(standard, static_cast<DWORD>(Style()) & standard);
    // WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so a zero result means that neither bit is
    // set. To prove that the caption is on, the result has to be compared with the full value, as
    // the native caption test does.
    EXPECT_FALSE(Style() & WS_CAPTION);
    EXPECT_EQ(WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE,
              static_cast<DWORD>(ExStyle()) & (WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE));
    struct Part {
        IUnknown *object;
        LPCWSTR name;
    } parts[] = {{m_impl->ClientArea(), L"ClientArea"},
                 {m_impl->SysButtons(), L"SysButton"},
                 {m_impl->SizeGrip(), L"SizeGrip"},
                 {m_impl->StatusBar(), L"StatusBar"}};
    for (const Part &p : parts) {
        SCOPED_TRACE(p.name);
        ASSERT_TRUE(p.object);
        CComPtr<IFqFrame> frame;
        frame.QueryFrom(p.object);
        BSTR name = nullptr;
        frame->get_name(&name);
        EXPECT_STREQ(p.name, name);
        SysFreeString(name);
        EXPECT_TRUE(Same(ParentOf(frame), m_win));
    }
}

TEST_F(StandardWinTest, PartsArePlacedByBorderAndNcArea)
{
    Attach();
    RECT start = {0, 0, 0, 0};
    m_win->get_rect(&start);
    // The third name is orr because "or" is an alternative spelling of || in C++ and cannot be a
    // variable.
    int ol = 0, ot = 0, orr = 0, ob = 0;
    m_win->get_border(&ol, &ot, &orr, &ob);
    const RECT old = {ol, ot, orr, ob};
    m_win->put_border(old.left + 4, old.top + 4, old.right + 4, old.bottom + 4);
    const RECT b = {old.left + 4, old.top + 4, old.right + 4, old.bottom + 4};
    m_win->put_ncArea(RECT{0, 30, 0, 20});
    // Lays the parts out explicitly, so that the rectangles read below reflect both the new border
    // and the new non-client area.
    m_impl->Layout();
    RECT body = {0, 0, 0, 0};
    m_win->get_rect(&body);
    const LONG w = body.right - body.left, h = body.bottom - body.top;
    // Growing the border and the non-client area keeps the window body: the frame grew around it.
    EXPECT_EQ(start.left - 4, body.left);
    // Worked through from a start of 100,80,500,380: left is 100 - 4 = 96, top is 80 - 4 - 30 =
    // 46, width is 400 + 8 = 408 and height is 300 + 8 + 50 = 358. The 50 is the 30 above plus the
    // 20 below.
    EXPECT_EQ(start.top - 4 - 30, body.top);
    EXPECT_EQ((start.right - start.left) + 8, w);
    EXPECT_EQ((start.bottom - start.top) + 8 + 50, h);
    const RECT area = RectOf(m_impl->ClientArea());
    EXPECT_EQ(b.left, area.left);
    EXPECT_EQ(b.top + 30, area.top);
    // Right and bottom are positions measured from the window's top-left corner, so the border and
    // the lower non-client strip are subtracted from the full width and height.
    EXPECT_EQ(w - b.right, area.right);
    EXPECT_EQ(h - b.bottom - 20, area.bottom);
    // The system buttons stand in the top-right corner of the client rectangle.
    const RECT buttons = RectOf(m_impl->SysButtons());
    EXPECT_EQ(w, buttons.right);
    EXPECT_EQ(0, buttons.top);
    // The grip in the bottom-right corner.
    const RECT grip = RectOf(m_impl->SizeGrip());
    EXPECT_EQ(w, grip.right);
    EXPECT_EQ(h, grip.bottom);
    // The title band starts at border + title offset and ends left of the buttons.
    m_win->put_titleOffset(6, 2);
    const RECT title = m_impl->TitleTextRect();
    // The button rectangle was read before the title offset was set. The check therefore also
    // shows that the offset leaves the title's right end alone: it stays one pixel short of the
    // group.
    EXPECT_EQ(buttons.left - 1, title.right);
}

TEST_F(StandardWinTest, CloseButtonPostsTheSystemCommand)
{
    Attach();
    ShowWindow(m_hwnd, SW_SHOWNOACTIVATE);
    // Drains what showing the window has queued, so that a system command found later can only
    // come from the events fired below.
    PumpMessages();
    CComPtr<IFqEventSupporter> events;
    events.QueryFrom(m_impl->SysButtons());
    events->FireEvent(FQEVT_SYSBUTTON_CLOSE, nullptr);
    // Posted, not sent: it waits in the queue until the caller pumps.
    MSG msg = {};
    ASSERT_TRUE(PeekMessageW(&msg, m_hwnd, WM_SYSCOMMAND, WM_SYSCOMMAND, PM_REMOVE));
    // Windows uses the low four bits of the WM_SYSCOMMAND parameter internally, so the command is
    // compared without them.
    EXPECT_EQ(static_cast<WPARAM>(SC_CLOSE), msg.wParam & 0xFFF0);
    struct Case {
        int event;
        WPARAM command;
    } cases[] = {{FQEVT_SYSBUTTON_MINIMIZE, SC_MINIMIZE},
                 {FQEVT_SYSBUTTON_MAXIMIZE, SC_MAXIMIZE},
                 {FQEVT_SYSBUTTON_RESTORE, SC_RESTORE}};
    for (const Case &c : cases) {
        events->FireEvent(c.event, nullptr);
        // PM_REMOVE takes the message out before it can be dispatched. The window is therefore
        // never really minimised, maximised or restored, and each case starts with no command
        // waiting.
        ASSERT_TRUE(PeekMessageW(&msg, m_hwnd, WM_SYSCOMMAND, WM_SYSCOMMAND, PM_REMOVE));
        EXPECT_EQ(c.command, msg.wParam);
    }
    // Another event of the group posts nothing.
    events->FireEvent(4099, nullptr);
    EXPECT_FALSE(PeekMessageW(&msg, m_hwnd, WM_SYSCOMMAND, WM_SYSCOMMAND, PM_REMOVE));
}

TEST_F(StandardWinTest, MaximiseAndRestoreSwitchTheButtonFace)
{
    Attach();
    ShowWindow(m_hwnd, SW_SHOWNOACTIVATE);
    PumpMessages();
    CComPtr<IFqFrame> group;
    group.QueryFrom(m_impl->SysButtons());
    CFqFrame *frame = FqFrameImpl(group);
    IFqButton *max = static_cast<CFqSysButton *>(frame)->MaximizeButton();
    int face = -1;
    // Sent directly to the window, so the command has been handled when the call returns; the pump
    // afterwards runs whatever it posted. Face 1 stands for the maximised state and face 0 for the
    // restored one. The starting value -1 makes a getter that writes nothing fail.
    SendMessageW(m_hwnd, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    PumpMessages();
    max->get_face(&face);
    EXPECT_EQ(1, face);
    SendMessageW(m_hwnd, WM_SYSCOMMAND, SC_RESTORE, 0);
    PumpMessages();
    max->get_face(&face);
    EXPECT_EQ(0, face);
}

TEST_F(StandardWinTest, NativeCaptionSwitchesStylesAndHidesTheDrawnParts)
{
    Attach();
    ASSERT_EQ(S_OK, m_win->put_sysCaption(TRUE));
    EXPECT_TRUE((Style() & WS_CAPTION) == WS_CAPTION);
    EXPECT_FALSE(ExStyle() & WS_EX_CLIENTEDGE);
    EXPECT_TRUE(HiddenOf(m_impl->SysButtons()));
    EXPECT_TRUE(HiddenOf(m_impl->SizeGrip()));
    // The client area covers the native client rectangle.
    RECT native = {0, 0, 0, 0};
    GetClientRect(m_hwnd, &native);
    const RECT area = RectOf(m_impl->ClientArea());
    EXPECT_EQ(native.right - native.left, area.right - area.left);
    ASSERT_EQ(S_OK, m_win->put_sysCaption(FALSE));
    EXPECT_FALSE(Style() & WS_CAPTION);
    EXPECT_TRUE(ExStyle() & WS_EX_CLIENTEDGE);
    EXPECT_FALSE(HiddenOf(m_impl->SysButtons()));
}

TEST_F(StandardWinTest, ChildrenGoWhereTheirClientValueSays)
{
    Attach();
    // Four different values show which sides a status-bar child takes over: top 2 and bottom 4 are
    // checked below.
    m_win->put_statusBarInternalMargin(RECT{1, 2, 3, 4});
    struct Case {
        int client; // -1: no creation data
        IUnknown *expectedParent;
    } cases[] = {{-1, m_impl->ClientArea()},
                 {FQCLIENT_AREA, m_impl->ClientArea()},
                 {FQCLIENT_STATUSBAR, m_impl->StatusBar()},
                 {FQCLIENT_WINDOW, m_win},
                 {7, m_win}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.client);
        CComPtr<IFqFrame> child = NewFrame();
        CComPtr<IJvData> data;
        if (c.client >= 0) {
            // The child's creation data travels as the attach parameter of its metadata.
            CComPtr<IJvData> param;
            Util::Data::CreateJvData(&param);
            Util::Metadata::Put(param, L"client", c.client);
            Util::Data::CreateJvData(&data);
            Util::Metadata::PutInterface(data, L"attachParam", param);
        }
        // The child is always attached to the window, never to a part. The window reads the client
        // value and picks the real parent, which is why the parent is looked up afterwards.
        ASSERT_EQ(S_OK, child->AttachTo(m_win, data));
        EXPECT_TRUE(Same(ParentOf(child), c.expectedParent));
        if (c.client == FQCLIENT_STATUSBAR) {
            RECT margin = {0, 0, 0, 0};
            child->get_margin(&margin);
            EXPECT_EQ(2, margin.top);
            EXPECT_EQ(4, margin.bottom);
        }
        // Removing through the window finds the child wherever it went.
        EXPECT_EQ(S_OK, m_win->RemoveChild(child));
        EXPECT_FALSE(ParentOf(child));
        child->Detach();
    }
}

TEST_F(StandardWinTest, TitleLogoMarginsFollowTheAnchor)
{
    Attach();
    struct Case {
        LPCWSTR anchor;
        RECT margins;
    } cases[] = {{L"TOPLEFT", {10, 8, 0, 0}},     {L"TOPRIGHT", {0, 8, 10, 0}},  {L"BOTTOMLEFT", {10, 0, 0, 8}},
                 {L"BOTTOMRIGHT", {0, 0, 10, 8}}, {L"TOPCENTER", {0, 8, 0, 0}},  {L"BOTTOMCENTER", {0, 0, 0, 8}},
                 {L"LEFTCENTER", {10, 0, 0, 0}},  {L"RIGHTCENTER", {0, 0, 10, 0}}, {L"CENTER", {0, 0, 0, 0}}};
    // Set once before the loop, so the margins have to follow a change of the anchor alone.
    m_win->put_titleLogoOffset(10, 8);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.anchor);
        BSTR anchor = SysAllocString(c.anchor);
        m_win->put_titleLogoAnchor(anchor);
        SysFreeString(anchor);
        RECT m = {-1, -1, -1, -1};
        ASSERT_EQ(S_OK, m_win->GetTitleLogoMargins(&m));
        EXPECT_TRUE(EqualRect(&m, &c.margins));
    }
    EXPECT_EQ(E_INVALIDARG, m_win->GetTitleLogoMargins(nullptr));
}

TEST_F(StandardWinTest, LogoOffsetGrowsTheWindowAroundAStillBody)
{
    Attach();
    BSTR anchor = SysAllocString(L"TOPLEFT");
    m_win->put_titleLogoAnchor(anchor);
    SysFreeString(anchor);
    const RECT areaBefore = RectOf(m_impl->ClientArea());
    RECT before = {0, 0, 0, 0};
    m_win->get_rect(&before);
    // The anchor is already TOPLEFT, so the offset widens the window at its left and top. A window
    // at 100,80 moves its corner to 90,72, while the right and bottom edges stay.
    m_win->put_titleLogoOffset(10, 8);
    RECT after = {0, 0, 0, 0};
    m_win->get_rect(&after);
    EXPECT_EQ(before.left - 10, after.left);
    EXPECT_EQ(before.top - 8, after.top);
    EXPECT_EQ(before.right, after.right);
    EXPECT_EQ(before.bottom, after.bottom);
    // The client area keeps its size, moved by the margins inside the larger window.
    const RECT areaAfter = RectOf(m_impl->ClientArea());
    EXPECT_EQ(areaBefore.right - areaBefore.left, areaAfter.right - areaAfter.left);
    // This rectangle is relative to the window. The corner went 10 left and 8 up while the area
    // went 10 right and 8 down inside it, so on the screen the area has not moved.
    EXPECT_EQ(areaBefore.left + 10, areaAfter.left);
    EXPECT_EQ(areaBefore.top + 8, areaAfter.top);
}

TEST_F(StandardWinTest, CreationDataCanDropTheSizingFrameAndTheExtendedStyle)
{
    CComPtr<IJvData> data;
    Util::Data::CreateJvData(&data);
    // Both switches sit at the top level of the creation data, unlike a child's client value,
    // which is nested under attachParam.
    Util::Metadata::PutBOOL(data, L"bRemoveSizeBoxStyle", TRUE);
    Util::Metadata::PutBOOL(data, L"bRemoveOverlapExStyle", TRUE);
    Attach(data);
    EXPECT_FALSE(Style() & WS_THICKFRAME);
    EXPECT_EQ(0, ExStyle() & (WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE));
}

TEST_F(StandardWinTest, SystemButtonSwitchesNeedTheGroupAndSetNativeBits)
{
    EXPECT_EQ(E_FAIL, m_win->put_showMinButton(FALSE)); // no group before attaching
    Attach();
    ASSERT_EQ(S_OK, m_win->put_showMaxButton(FALSE));
    EXPECT_FALSE(Style() & WS_MAXIMIZEBOX);
    // Starts as TRUE so that FALSE must have been written by the getter.
    BOOL shown = TRUE;
    m_win->get_showMaxButton(&shown);
    EXPECT_FALSE(shown);
    ASSERT_EQ(S_OK, m_win->put_showMaxButton(TRUE));
    EXPECT_TRUE(Style() & WS_MAXIMIZEBOX);
}

TEST_F(StandardWinTest, TitleTextGoesToTheNativeWindowToo)
{
    Attach();
    BSTR text = SysAllocString(L"Hello");
    m_win->put_titleText(text);
    SysFreeString(text);
    wchar_t native[32] = {};
    GetWindowTextW(m_hwnd, native, 32);
    EXPECT_STREQ(L"Hello", native);
    BSTR back = nullptr;
    ASSERT_EQ(S_OK, m_win->get_titleText(&back));
    EXPECT_STREQ(L"Hello", back);
    SysFreeString(back);
    // A null output pointer gives E_FAIL here, while GetTitleLogoMargins answers E_INVALIDARG for
    // the same mistake. Callers that tell the codes apart depend on the difference.
    EXPECT_EQ(E_FAIL, m_win->get_titleText(nullptr));
}

TEST_F(StandardWinTest, TheBodyDragsTheWindowAndControlsTakeTheClick)
{
    // The native window is moved by its caption hit code: the drawn caption and the bare client
    // area answer HTCAPTION, a control inside answers HTCLIENT.
    Attach();
    // Shown through the frame, so that its children know they are shown.
    m_win->SetShowState(SW_SHOWNA);
    CComPtr<IFqButton> button;
    ASSERT_EQ(S_OK, Util::Fq::CreateObject(IID_IFqButton, button));
    BSTR text = SysAllocString(L"Press");
    button->put_text(text);
    SysFreeString(text);
    button->put_rect(RECT{40, 60, 140, 90});
    // Attached without data, so the button lands in the client area and its rectangle counts from
    // there.
    ASSERT_EQ(S_OK, button->AttachTo(m_win, nullptr));
    UpdateWindow(m_hwnd);
    PumpMessages();
    // WM_NCHITTEST carries screen coordinates, so both the window and the button are measured on
    // the screen and the test points are built from those.
    RECT window = {0, 0, 0, 0};
    GetWindowRect(m_hwnd, &window);
    RECT onButton = {0, 0, 0, 0};
    button->GetScreenRect(&onButton);
    struct Case {
        POINT at;
        LRESULT code;
    } cases[] = {{{window.left + 60, window.top + 8}, HTCAPTION},
                 {{window.left + 200, window.top + 150}, HTCAPTION},
                 {{(onButton.left + onButton.right) / 2, (onButton.top + onButton.bottom) / 2}, HTCLIENT}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y);
        EXPECT_EQ(c.code, SendMessageW(m_hwnd, WM_NCHITTEST, 0, MAKELPARAM(c.at.x, c.at.y)));
    }
    button->Detach();
}

// Counts the commands (clicks) a button fires.
class CommandCount : public TestStackDispatch<IFqEventListener, &IID_IFqEventListener> {
public:
    STDMETHOD(OnEvent)(int id, IFqEventSupporter *, IJvData *) override
    {
        if (id == FQEVT_COMMAND)
            ++commands;
        return S_OK;
    }
    int commands = 0;
};

// Real clicks from markup: a status-bar item ("client" 2) takes its clicks whether or not an ncArea keeps
// the client area clear of the bar, and a button in the client area still takes its own.
TEST(StandardWinMarkup, StatusBarItemsAndClientChildrenTakeRealClicks)
{
    // S_FALSE, for a thread that was already initialised, also counts as success and also needs
    // its CoUninitialize. A failed call must not be balanced, hence the flag.
    const bool com = SUCCEEDED(CoInitialize(nullptr));
    CComPtr<IFqTypedefMgr> typedefs = LoadShippedTypedefs();
    ASSERT_TRUE(typedefs);
    // Published before any markup is built and withdrawn at the end, before the local reference is
    // released and COM is shut down.
    Util::Fq::ProvideService(IID_IFqTypedefMgr, typedefs);
    const char *const ncAreas[] = {"", "ncArea='0,0,0,40'"};
    const int kClicks = 4;
    for (const char *ncArea : ncAreas) {
        SCOPED_TRACE(*ncArea ? ncArea : "no ncArea");
        const std::string markup = std::string("<StandardWin name='main' rect='100,80,420,320' ") + ncArea +
                                   "><children>"
                                   "<Button name='inside' rect='20,40,120,70' text='Inside'/>"
                                   "<Button name='item' rect='0,0,80,24' text='Item'><attachParam client='2'/></Button>"
                                   "</children></StandardWin>";
        CComPtr<IFqElement> root = BuildMarkupTree(typedefs, markup.c_str(), DWORD(markup.size()));
        CComPtr<IFqStandardWin> win;
        win.QueryFrom(root);
        ASSERT_TRUE(win);
        HWND hwnd = nullptr;
        win->GetHwnd(&hwnd);
        ASSERT_TRUE(IsWindow(hwnd));
        win->SetShowState(SW_SHOW);
        // The clicks below are real input, so the window has to be shown, in front and painted
        // before they are played.
        SetForegroundWindow(hwnd);
        UpdateWindow(hwnd);
        PumpMessages();
        CFqStandardWin *impl = static_cast<CFqStandardWin *>(FqFrameImpl(win));
        struct Target {
            const wchar_t *name;
            IUnknown *expectedParent;
        } targets[] = {{L"item", impl->StatusBar()}, {L"inside", impl->ClientArea()}};
        for (const Target &t : targets) {
            SCOPED_TRACE(testing::Message() << t.name);
            CComPtr<IFqElement> found;
            win->FindElementByName(CJvBSTR(t.name), &found);
            CComPtr<IFqFrame> button;
            button.QueryFrom(found);
            ASSERT_TRUE(button);
            EXPECT_TRUE(Same(ParentOf(button), t.expectedParent));
            CComPtr<IFqEventSupporter> events;
            events.QueryFrom(button);
            ASSERT_TRUE(events);
            CommandCount count;
            events->AddEventListener(FQEVT_COMMAND, &count);
            RECT r = {0, 0, 0, 0};
            button->GetScreenRect(&r);
            // An empty rectangle would still yield a centre point, but the clicks would miss the
            // button. Stopping here tells a layout failure from a lost click.
            ASSERT_GT(r.right - r.left, 4);
            ASSERT_GT(r.bottom - r.top, 4);
            const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
            // Each round moves in, presses, releases and moves 200 pixels away in both directions.
            // The buttons are at most 100 wide, so the pointer has left the button before the next
            // round enters it again.
            for (int i = 0; i < kClicks; ++i)
                PlayRealInput({{RealInputStep::kMoveTo, x, y, 0, 40},
                               {RealInputStep::kLeftDown, 0, 0, 0, 40},
                               {RealInputStep::kLeftUp, 0, 0, 0, 60},
                               {RealInputStep::kMoveTo, x + 200, y + 200, 0, 40}});
            // The listener is a local object, so it is taken off before its scope ends. The count
            // must then be exact: a click reported twice fails just like a lost one.
            events->DelEventListener(FQEVT_COMMAND, &count);
            EXPECT_EQ(kClicks, count.commands);
        }
        win->Destroy();
        PumpMessages();
    }
    Util::Fq::ProvideService(IID_IFqTypedefMgr, nullptr);
    typedefs.Release();
    if (com)
        CoUninitialize();
}

// Needs no attached window, as the resolver is static. In the example the whole path is put in
// lower case and #OS becomes xp.
TEST_F(StandardWinTest, OsSkinPathsAreResolved)
{
    EXPECT_STREQ(L"skin/xp/title.png", CFqStandardWin::ResolveOsSkinPath(L"Skin/#OS/Title.PNG").GetString());
}

} // namespace
