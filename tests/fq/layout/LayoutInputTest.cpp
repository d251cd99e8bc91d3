// Real input: a native window holding a splitter between two panes and a scroll view, driven by real
// WM_LBUTTONDOWN / WM_MOUSEMOVE / WM_LBUTTONUP and WM_MOUSEWHEEL messages through the message route,
// with the window's pixels read back to show what moved.
#include <gtest/gtest.h>

#include "LayoutTestSupport.h"
#include "PumpMessages.h"
#include "RealInput.h"
#include "SolidTestDraw.h"
#include "FqWin.h"
#include "fq/FqElementApi.h"
#include "layout/CFqScrollBar.h"
#include "layout/CFqScrollView.h"
#include "layout/CFqSplitter.h"
#include "TestDispatchObject.h"
#include "MarkupTree.h"
#include "ShippedTypedefs.h"
#include "fq/FqObjectApi.h"

namespace {

constexpr int kLeft = 100, kTop = 50, kWidth = 320, kHeight = 220;
const DWORD kRed = 0xFFFF0000, kBlue = 0xFF0000FF;
const COLORREF kRedPixel = RGB(255, 0, 0), kBluePixel = RGB(0, 0, 255);

atl::CComPtr<IFqDraw> Fill(DWORD argb)
{
    atl::CComObject<SolidTestDraw> *created = nullptr;
    atl::CComObject<SolidTestDraw>::CreateInstance(&created);
    created->color = argb;
    return atl::CComPtr<IFqDraw>(static_cast<IFqDraw *>(created));
}

LPARAM Client(int x, int y) { return MAKELPARAM(x, y); }

class LayoutInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_win = Create<IFqWin>(IID_IFqWin);
        ASSERT_TRUE(m_win);
        ASSERT_EQ(S_OK, m_win->CreateWin(nullptr, WS_POPUP | WS_VISIBLE, 0, L"layout", kLeft, kTop, kWidth, kHeight,
                                         nullptr, nullptr));
        m_win->GetHwnd(&m_hwnd);
        ASSERT_TRUE(m_hwnd);
        SetCursorPos(900, 900);
        PumpMessages();
    }
    void TearDown() override
    {
        if (GetCapture())
            ReleaseCapture();
        if (m_hwnd && IsWindow(m_hwnd))
            DestroyWindow(m_hwnd);
        PumpMessages();
        m_win.Release();
    }
    COLORREF Pixel(int x, int y)
    {
        RedrawWindow(m_hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        PumpMessages();
        HDC dc = GetDC(m_hwnd);
        COLORREF c = GetPixel(dc, x, y);
        ReleaseDC(m_hwnd, dc);
        return c;
    }
    void Drag(int x0, int y0, int x1, int y1)
    {
        SendMessageW(m_hwnd, WM_MOUSEMOVE, 0, Client(x0, y0));
        SendMessageW(m_hwnd, WM_LBUTTONDOWN, MK_LBUTTON, Client(x0, y0));
        SendMessageW(m_hwnd, WM_MOUSEMOVE, MK_LBUTTON, Client((x0 + x1) / 2, (y0 + y1) / 2));
        SendMessageW(m_hwnd, WM_MOUSEMOVE, MK_LBUTTON, Client(x1, y1));
        SendMessageW(m_hwnd, WM_LBUTTONUP, 0, Client(x1, y1));
        PumpMessages();
    }

    atl::CComPtr<IFqWin> m_win;
    HWND m_hwnd = nullptr;
};

} // namespace

TEST_F(LayoutInputTest, SplitterDraggedByRealMouseMessagesMovesTheBorder)
{
    FrameScope scope;
    IFqFrame *upper = scope.Child({0, 0, 320, 100});
    IFqFrame *lower = scope.Child({0, 106, 320, 220});
    upper->put_name(CJvBSTR(L"upper"));
    lower->put_name(CJvBSTR(L"lower"));
    upper->put_background(Fill(kRed));
    lower->put_background(Fill(kBlue));
    atl::CComPtr<IFqHorzSplitter> splitter = Create<IFqHorzSplitter>(IID_IFqHorzSplitter);
    scope.Keep(splitter);
    splitter->put_rect({0, 100, 320, 106});
    splitter->put_upperCtrl(CJvBSTR(L"upper"));
    splitter->put_belowCtrl(CJvBSTR(L"lower"));
    m_win->InsertChild(upper, nullptr);
    ASSERT_EQ(S_OK, splitter->AttachTo(m_win, nullptr));
    m_win->InsertChild(lower, nullptr);
    EXPECT_EQ(kBluePixel, Pixel(50, 130));
    // The top window has no parent to hold a picture of it: the drag goes on without one.
    EXPECT_EQ(nullptr, static_cast<CFqSplitter *>(FqFrameImpl(splitter))->GetDragWindow());

    Drag(50, 102, 50, 152);
    EXPECT_EQ((RECT{0, 0, 320, 150}), RectOf(upper));
    EXPECT_EQ((RECT{0, 150, 320, 156}), RectOf(splitter));
    EXPECT_EQ((RECT{0, 156, 320, 220}), RectOf(lower));
    EXPECT_EQ(kRedPixel, Pixel(50, 130));
    EXPECT_EQ(kBluePixel, Pixel(50, 180));
    BOOL hidden = TRUE;
    m_win->get_hidden(&hidden);
    EXPECT_FALSE(hidden);
}

TEST_F(LayoutInputTest, ScrollViewFollowsTheWheelAndItsThumb)
{
    FrameScope scope;
    atl::CComPtr<IFqScrollView> view = Create<IFqScrollView>(IID_IFqScrollView);
    scope.Keep(view);
    view->put_rect({0, 0, 200, 150});
    view->put_enableVert(TRUE);
    m_win->InsertChild(view, nullptr);
    IFqFrame *top = scope.Child({0, 0, 185, 100});
    IFqFrame *rest = scope.Child({0, 100, 185, 600});
    top->put_background(Fill(kRed));
    rest->put_background(Fill(kBlue));
    view->InsertChild(top, nullptr);
    view->InsertChild(rest, nullptr);
    EXPECT_EQ(kRedPixel, Pixel(20, 90));

    // One notch down: three steps of 10 pixels.
    POINT screen = {kLeft + 20, kTop + 90};
    SendMessageW(m_hwnd, WM_MOUSEMOVE, 0, Client(20, 90));
    SendMessageW(m_hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, (WORD)(SHORT)-WHEEL_DELTA), MAKELPARAM(screen.x, screen.y));
    PumpMessages();
    POINT offset = {};
    view->GetScrollOffset(&offset);
    EXPECT_EQ(3 * kFqScrollViewStep, offset.y);
    EXPECT_EQ(kBluePixel, Pixel(20, 90));

    // The thumb dragged down by 20 pixels of a track of 120 - 12 for a range of 600.
    atl::CComPtr<IFqScrollBar> bar;
    view->GetScrollBar(FQSV_VERTICAL, &bar);
    ASSERT_TRUE(bar);
    RECT barRect = RectOf(bar);
    RECT thumb = static_cast<CFqScrollBar *>(FqFrameImpl(bar))->GetPartRect(CFqScrollBar::kThumb);
    int x = barRect.left + 7, y = barRect.top + (thumb.top + thumb.bottom) / 2;
    int before = offset.y;
    Drag(x, y, x, y + 20);
    view->GetScrollOffset(&offset);
    EXPECT_GT(offset.y, before + 90);
    EXPECT_LT(offset.y, before + 130);
    EXPECT_EQ(kBluePixel, Pixel(20, 10)); // the red top is out of view
}

namespace {

const DWORD kGreen = 0xFF00FF00;
const COLORREF kGreenPixel = RGB(0, 255, 0);
COLORREF Inverted(COLORREF c) { return c ^ 0x00FFFFFF; }

COLORREF WindowPixel(HWND hwnd, int x, int y)
{
    HDC dc = GetDC(hwnd);
    COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(hwnd, dc);
    return c;
}

// A parent frame at (20, 20) of the window holding an upper pane, a 6-pixel splitter at 80 and a lower
// pane: the splitter's parent has a parent, so its drags show the picture window.
struct DragPanes {
    FrameScope scope;
    IFqFrame *parent, *upper, *lower;
    atl::CComPtr<IFqHorzSplitter> splitter;
    explicit DragPanes(IFqWin *win)
    {
        parent = scope.Child({20, 20, 300, 200});
        parent->put_background(Fill(kGreen));
        win->InsertChild(parent, nullptr);
        upper = scope.Child({0, 0, 280, 80});
        lower = scope.Child({0, 86, 280, 180});
        upper->put_name(CJvBSTR(L"upper"));
        lower->put_name(CJvBSTR(L"lower"));
        upper->put_background(Fill(kRed));
        lower->put_background(Fill(kBlue));
        parent->InsertChild(upper, nullptr);
        parent->InsertChild(lower, nullptr);
        splitter = Create<IFqHorzSplitter>(IID_IFqHorzSplitter);
        scope.Keep(splitter);
        splitter->put_rect({0, 80, 280, 86});
        splitter->AttachTo(parent, nullptr);
        splitter->put_upperCtrl(CJvBSTR(L"upper"));
        splitter->put_belowCtrl(CJvBSTR(L"lower"));
    }
    CFqSplitter &Impl() { return *static_cast<CFqSplitter *>(FqFrameImpl(splitter)); }
    // The splitter's top in the parent, with the panes beside it where a drag leaves them.
    void ExpectSplitterAt(LONG top, const char *what)
    {
        EXPECT_EQ((RECT{0, 0, 280, top}), RectOf(upper)) << what;
        EXPECT_EQ((RECT{0, top, 280, top + 6}), RectOf(splitter)) << what;
        EXPECT_EQ((RECT{0, top + 6, 280, 180}), RectOf(lower)) << what;
        BOOL hidden = TRUE;
        parent->get_hidden(&hidden);
        EXPECT_FALSE(hidden) << what;
        EXPECT_FALSE(Impl().IsDragging()) << what;
        HWND drag = nullptr;
        if (Impl().GetDragWindow())
            Impl().GetDragWindow()->GetHwnd(&drag);
        EXPECT_TRUE(drag && !IsWindowVisible(drag)) << what;
    }
};

} // namespace

// A splitter inside a parent frame that has a parent of its own: while the drag lasts, the parent is
// hidden behind a window showing its picture, on which the splitter's future place is inverted.
TEST_F(LayoutInputTest, SplitterDragShowsAStillPictureWithInvertedFeedback)
{
    DragPanes panes(m_win);
    IFqFrame *parent = panes.parent, *upper = panes.upper, *lower = panes.lower;
    IFqHorzSplitter *splitter = panes.splitter; // borrowed from the panes
    CFqSplitter &impl = panes.Impl();
    IFqWin *drag = impl.GetDragWindow(); // borrowed from the splitter
    ASSERT_TRUE(drag);
    HWND dragHwnd = nullptr;
    drag->GetHwnd(&dragHwnd);
    ASSERT_TRUE(dragHwnd);
    EXPECT_FALSE(IsWindowVisible(dragHwnd));
    EXPECT_EQ(kBluePixel, Pixel(50, 130));

    // Pressed 2 pixels below the splitter's top (window point y 102): the picture covers the parent
    // exactly and the splitter's own place (green in the picture) shows inverted.
    SendMessageW(m_hwnd, WM_MOUSEMOVE, 0, Client(60, 102));
    SendMessageW(m_hwnd, WM_LBUTTONDOWN, MK_LBUTTON, Client(60, 102));
    ASSERT_TRUE(impl.IsDragging());
    BOOL hidden = FALSE;
    parent->get_hidden(&hidden);
    EXPECT_TRUE(hidden);
    EXPECT_TRUE(IsWindowVisible(dragHwnd));
    EXPECT_EQ((RECT{20, 20, 300, 200}), RectOf(drag));
    struct Probe {
        int y;
        COLORREF expected;
    };
    const Probe pressed[] = {{40, kRedPixel}, {82, Inverted(kGreenPixel)}, {130, kBluePixel}};
    for (const Probe &probe : pressed)
        EXPECT_EQ(probe.expected, WindowPixel(dragHwnd, 40, probe.y)) << "y " << probe.y;

    // Moved 40 pixels up: the old place is the picture again, the new one (over the red pane) inverted;
    // the panes have not moved yet.
    SendMessageW(m_hwnd, WM_MOUSEMOVE, MK_LBUTTON, Client(60, 62));
    const Probe moved[] = {{82, kGreenPixel}, {42, Inverted(kRedPixel)}, {30, kRedPixel}, {130, kBluePixel}};
    for (const Probe &probe : moved)
        EXPECT_EQ(probe.expected, WindowPixel(dragHwnd, 40, probe.y)) << "y " << probe.y;
    EXPECT_EQ((RECT{0, 0, 280, 80}), RectOf(upper));

    // Repainted, the window still shows the picture taken at the press.
    RedrawWindow(dragHwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_EQ(kGreenPixel, WindowPixel(dragHwnd, 40, 82));
    EXPECT_EQ(kRedPixel, WindowPixel(dragHwnd, 40, 42));
    EXPECT_EQ(kBluePixel, WindowPixel(dragHwnd, 40, 130));

    SendMessageW(m_hwnd, WM_LBUTTONUP, 0, Client(60, 62));
    PumpMessages();
    EXPECT_FALSE(impl.IsDragging());
    EXPECT_FALSE(IsWindowVisible(dragHwnd));
    parent->get_hidden(&hidden);
    EXPECT_FALSE(hidden);
    EXPECT_EQ((RECT{0, 0, 280, 40}), RectOf(upper));
    EXPECT_EQ((RECT{0, 40, 280, 46}), RectOf(splitter));
    EXPECT_EQ((RECT{0, 46, 280, 180}), RectOf(lower));
    EXPECT_EQ(kBluePixel, Pixel(50, 70));
    EXPECT_EQ(kRedPixel, Pixel(50, 50));

    // A leave in the middle of a drag when the button is no longer down (its release went elsewhere)
    // brings the parent back unchanged.
    SendMessageW(m_hwnd, WM_MOUSEMOVE, 0, Client(60, 62));
    SendMessageW(m_hwnd, WM_LBUTTONDOWN, MK_LBUTTON, Client(60, 62));
    SendMessageW(m_hwnd, WM_MOUSEMOVE, MK_LBUTTON, Client(60, 150));
    ASSERT_TRUE(impl.IsDragging());
    SendMessageW(m_hwnd, WM_MOUSELEAVE, 0, 0);
    PumpMessages();
    EXPECT_FALSE(impl.IsDragging());
    EXPECT_FALSE(IsWindowVisible(dragHwnd));
    parent->get_hidden(&hidden);
    EXPECT_FALSE(hidden);
    EXPECT_EQ((RECT{0, 40, 280, 46}), RectOf(splitter));
}

namespace {

// The whole window comes from markup: a splitter between two panes inside a plain frame, and a scroll
// view whose content is taller than itself. The tree is built before the native window exists.
const char kLayoutMarkup[] =
    "<Win name='main' rect='0,0,320,220'><children>"
    "<Frame name='split' rect='0,0,150,220'><children>"
    "<Frame name='upper' rect='0,0,150,100'><background><Brush clrFrom='#FF0000' clrTo='#FF0000'/></background>"
    "</Frame>"
    "<HorzSplitter name='splitter' rect='0,100,150,106' upperCtrl='upper' belowCtrl='lower'"
    " upperCtrlMinHeight='20' belowCtrlMinHeight='20'/>"
    "<Frame name='lower' rect='0,106,150,220'><background><Brush clrFrom='#0000FF' clrTo='#0000FF'/></background>"
    "</Frame>"
    "</children></Frame>"
    "<ScrollView name='view' rect='160,0,320,150' enableVert='true'><children>"
    "<Frame name='top' rect='0,0,145,100'><background><Brush clrFrom='#FF0000' clrTo='#FF0000'/></background>"
    "</Frame>"
    "<Frame name='rest' rect='0,100,145,600'><background><Brush clrFrom='#0000FF' clrTo='#0000FF'/></background>"
    "</Frame>"
    "</children></ScrollView>"
    "</children></Win>";

class LayoutMarkupTest : public LayoutInputTest {
protected:
    void SetUp() override
    {
        // The typedef documents are read with MSXML.
        m_com = SUCCEEDED(CoInitialize(nullptr));
        atl::CComPtr<IFqTypedefMgr> typedefs = LoadShippedTypedefs();
        ASSERT_TRUE(typedefs);
        Util::Fq::ProvideService(IID_IFqTypedefMgr, typedefs);
        const std::string markup = Markup();
        atl::CComPtr<IFqElement> element = BuildMarkupTree(typedefs, markup.c_str(), markup.size());
        ASSERT_TRUE(element);
        m_win.QueryFrom(element);
        ASSERT_TRUE(m_win);
        ASSERT_EQ(S_OK, m_win->CreateWin(nullptr, WS_POPUP | WS_VISIBLE, 0, L"layout markup", kLeft, kTop, kWidth,
                                         kHeight, nullptr, nullptr));
        m_win->GetHwnd(&m_hwnd);
        ASSERT_TRUE(m_hwnd);
        SetCursorPos(900, 900);
        PumpMessages();
    }
    void TearDown() override
    {
        if (m_win)
            m_win->Destroy();
        LayoutInputTest::TearDown();
        Util::Fq::ProvideService(IID_IFqTypedefMgr, nullptr);
        if (m_com)
            CoUninitialize();
    }
    virtual std::string Markup() { return kLayoutMarkup; }
    bool m_com = false;
    template <class I> atl::CComPtr<I> Find(LPCWSTR name)
    {
        atl::CComPtr<IFqElement> found;
        atl::CComPtr<I> typed;
        m_win->FindElementByName(CJvBSTR(name), &found);
        if (found)
            typed.QueryFrom(found);
        return typed;
    }
};

} // namespace

TEST_F(LayoutMarkupTest, SplitterFromMarkupIsDraggedByRealMouseMessages)
{
    atl::CComPtr<IFqFrame> upper = Find<IFqFrame>(L"upper"), lower = Find<IFqFrame>(L"lower");
    atl::CComPtr<IFqHorzSplitter> splitter = Find<IFqHorzSplitter>(L"splitter");
    ASSERT_TRUE(upper && lower && splitter);
    EXPECT_EQ(kBluePixel, Pixel(40, 130));
    CFqSplitter &impl = *static_cast<CFqSplitter *>(FqFrameImpl(splitter));

    // Pressed 2 pixels below the splitter's top: the picture of the frame shows, the splitter inverted
    // on it (the tree was built before the native window, so the picture's window is made at the press).
    SendMessageW(m_hwnd, WM_MOUSEMOVE, 0, Client(40, 102));
    SendMessageW(m_hwnd, WM_LBUTTONDOWN, MK_LBUTTON, Client(40, 102));
    ASSERT_TRUE(impl.IsDragging());
    ASSERT_TRUE(impl.GetDragWindow());
    HWND dragHwnd = nullptr;
    impl.GetDragWindow()->GetHwnd(&dragHwnd);
    ASSERT_TRUE(dragHwnd);
    EXPECT_TRUE(IsWindowVisible(dragHwnd));
    EXPECT_EQ(kRedPixel, WindowPixel(dragHwnd, 40, 50));
    EXPECT_EQ(kBluePixel, WindowPixel(dragHwnd, 40, 150));

    // Dragged past the lower minimum: the border stops 20 pixels above the frame's bottom.
    SendMessageW(m_hwnd, WM_MOUSEMOVE, MK_LBUTTON, Client(40, 150));
    SendMessageW(m_hwnd, WM_MOUSEMOVE, MK_LBUTTON, Client(40, 215));
    SendMessageW(m_hwnd, WM_LBUTTONUP, 0, Client(40, 215));
    PumpMessages();
    EXPECT_FALSE(IsWindowVisible(dragHwnd));
    EXPECT_EQ((RECT{0, 0, 150, 194}), RectOf(upper));
    EXPECT_EQ((RECT{0, 194, 150, 200}), RectOf(splitter));
    EXPECT_EQ((RECT{0, 200, 150, 220}), RectOf(lower));
    EXPECT_EQ(kRedPixel, Pixel(40, 130));
    EXPECT_EQ(kRedPixel, Pixel(40, 190));
    EXPECT_EQ(kBluePixel, Pixel(40, 210));
}

TEST_F(LayoutMarkupTest, ScrollViewFromMarkupFollowsTheWheelAndItsThumb)
{
    atl::CComPtr<IFqScrollView> view = Find<IFqScrollView>(L"view");
    ASSERT_TRUE(view);
    EXPECT_EQ(kRedPixel, Pixel(180, 90));

    POINT screen = {kLeft + 180, kTop + 90};
    SendMessageW(m_hwnd, WM_MOUSEMOVE, 0, Client(180, 90));
    SendMessageW(m_hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, (WORD)(SHORT)-WHEEL_DELTA), MAKELPARAM(screen.x, screen.y));
    PumpMessages();
    POINT offset = {};
    view->GetScrollOffset(&offset);
    EXPECT_EQ(3 * kFqScrollViewStep, offset.y);
    EXPECT_EQ(kBluePixel, Pixel(180, 90));
    EXPECT_EQ(kRedPixel, Pixel(180, 50));

    atl::CComPtr<IFqScrollBar> bar;
    view->GetScrollBar(FQSV_VERTICAL, &bar);
    ASSERT_TRUE(bar);
    RECT barRect = {};
    bar->GetWindowRect(&barRect);
    RECT thumb = static_cast<CFqScrollBar *>(FqFrameImpl(bar))->GetPartRect(CFqScrollBar::kThumb);
    int x = (barRect.left + barRect.right) / 2, y = barRect.top + (thumb.top + thumb.bottom) / 2;
    int before = offset.y;
    Drag(x, y, x, y + 20);
    view->GetScrollOffset(&offset);
    EXPECT_GT(offset.y, before + 60);
    EXPECT_EQ(kBluePixel, Pixel(180, 10)); // the red top is out of view
}

namespace {

// Screen y of a point `below` pixels under the parent's top (the window's client area starts at the
// screen point (kLeft, kTop)).
int ParentY(int below) { return kTop + 20 + below; }

// A press 2 pixels below the splitter's top, a hold, moves in steps to `to` (parent coordinates, through
// `via` when given) and a release there.
std::vector<RealInputStep> DragSteps(int from, int to, DWORD holdMs, int via = -1)
{
    const int x = kLeft + 160;
    std::vector<RealInputStep> steps = {
        {RealInputStep::kMoveTo, x, ParentY(from + 2), 0, 40},
        {RealInputStep::kLeftDown, 0, 0, 0, holdMs ? holdMs : 20},
    };
    std::vector<int> targets;
    if (via >= 0)
        targets.push_back(via);
    targets.push_back(to);
    int at = from;
    for (int target : targets) {
        for (int i = 1; i <= 4; ++i)
            steps.push_back({RealInputStep::kMoveTo, x, ParentY(at + 2 + (target - at) * i / 4), 0, 20});
        at = target;
    }
    steps.push_back({RealInputStep::kLeftUp, 0, 0, 0, 40});
    return steps;
}

} // namespace

// Real input from a second thread: the system's mouse tracking sees the picture window appear under the
// pointer, which is no leave of the splitter. A drag ends only at the release (wherever the pointer went
// meanwhile) or at Escape.
TEST_F(LayoutInputTest, SplitterDraggedWithRealInputEndsOnlyAtTheRelease)
{
    DragPanes panes(m_win);
    SetForegroundWindow(m_hwnd);
    PumpMessages();
    struct Case {
        const char *what;
        DWORD holdMs;
        int to, via; // parent coordinates of the splitter's top; via < 0: straight there
        LONG expected;
    } cases[] = {
        {"quick drag up", 0, 40, -1, 40},
        {"quick drag down", 0, 120, -1, 120},
        {"quick drag up again", 0, 60, -1, 60},
        {"quick drag down again", 0, 100, -1, 100},
        {"held 300 ms, up", 300, 50, -1, 50},
        {"held 300 ms, down", 300, 110, -1, 110},
        {"held 300 ms, up again", 300, 30, -1, 30},
        {"held 300 ms, down again", 300, 90, -1, 90},
        // Out below the window and back: the pointer left the window, the button did not let go.
        {"out of the window and back", 0, 70, 260, 70},
    };
    LONG top = 80;
    for (const Case &c : cases) {
        ASSERT_TRUE(PlayRealInput(DragSteps(top, c.to, c.holdMs, c.via))) << c.what;
        panes.ExpectSplitterAt(c.expected, c.what);
        top = c.expected;
    }

    // Escape in the middle of a drag puts everything back as it was; the release that follows moves
    // nothing.
    std::vector<RealInputStep> escaped = DragSteps(top, top + 40, 0);
    escaped.insert(escaped.end() - 1, {RealInputStep::kKey, 0, 0, VK_ESCAPE, 40});
    ASSERT_TRUE(PlayRealInput(escaped));
    panes.ExpectSplitterAt(top, "escape");
}

namespace {

class DragEndCount : public TestStackDispatch<IFqEventListener, &IID_IFqEventListener> {
public:
    int count = 0;
    STDMETHOD(OnEvent)(int id, IFqEventSupporter *, IJvData *) override
    {
        count += id == kFqSplitterDragEnd;
        return S_OK;
    }
};

// The splitter of the layout markup with an upper pane name that names nothing.
class SplitterPaneNameMarkupTest : public LayoutMarkupTest {
protected:
    std::string Markup() override
    {
        std::string markup = kLayoutMarkup;
        const std::string found = "upperCtrl='upper'";
        markup.replace(markup.find(found), found.size(), "upperCtrl='nowhere'");
        return markup;
    }
};

} // namespace

// A pane name from markup that names nothing lets real presses pass without a drag; once the host
// replaces it by one that is found, the next press finds the pane and the drag moves the border and
// ends with event 0.
TEST_F(SplitterPaneNameMarkupTest, TheReplacedNameIsFoundAtTheNextPress)
{
    atl::CComPtr<IFqFrame> upper = Find<IFqFrame>(L"upper"), lower = Find<IFqFrame>(L"lower");
    atl::CComPtr<IFqHorzSplitter> splitter = Find<IFqHorzSplitter>(L"splitter");
    ASSERT_TRUE(upper && lower && splitter);
    DragEndCount ends;
    atl::CComPtr<IFqEventSupporter> events;
    events.QueryFrom(splitter);
    events->AddEventListener(kFqSplitterDragEnd, &ends);
    SetForegroundWindow(m_hwnd);
    PumpMessages();
    const int x = kLeft + 40;
    auto drag = [&](int from, int to) {
        return PlayRealInput({{RealInputStep::kMoveTo, x, kTop + from + 2, 0, 40},
                              {RealInputStep::kLeftDown, 0, 0, 0, 40},
                              {RealInputStep::kMoveTo, x, kTop + (from + to) / 2 + 2, 0, 30},
                              {RealInputStep::kMoveTo, x, kTop + to + 2, 0, 30},
                              {RealInputStep::kLeftUp, 0, 0, 0, 60}});
    };
    ASSERT_TRUE(drag(100, 60));
    EXPECT_EQ((RECT{0, 100, 150, 106}), RectOf(splitter)) << "a pane not found: no drag";
    EXPECT_EQ(0, ends.count);
    splitter->put_upperCtrl(CJvBSTR(L"upper"));
    ASSERT_TRUE(drag(100, 60));
    EXPECT_EQ((RECT{0, 60, 150, 66}), RectOf(splitter));
    EXPECT_EQ((RECT{0, 0, 150, 60}), RectOf(upper));
    EXPECT_EQ((RECT{0, 66, 150, 220}), RectOf(lower));
    EXPECT_EQ(1, ends.count);
    events->DelEventListener(kFqSplitterDragEnd, &ends);
}
