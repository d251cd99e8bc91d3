// The system button group in a real window: the row its style and gaps give, its measured size, and
// real clicks on its buttons turned into the four window commands.
#include <gtest/gtest.h>

#include <vector>

#include "atl/ComPtr.h"
#include "controls/basic/CFqButton.h"
#include "elements/frames/CFqCoFrame.h"
#include "fq/FqObjectApi.h"
#include "windows/CFqSysButton.h"
#include "FqWin.h"
#include "PumpMessages.h"
#include "RefusedButtons.h"
#include "TestDispatchObject.h"

using atl::CComPtr;

namespace {

// Keeps every event id in the order it arrives. It is registered for all events of the group, so a
// test has to pick out the ids it cares about.
class Heard : public TestStackDispatch<IFqEventListener, &IID_IFqEventListener> {
public:
    STDMETHOD(OnEvent)(int id, IFqEventSupporter *, IJvData *) override
    {
        ids.push_back(id);
        return S_OK;
    }
    std::vector<int> ids;
};

// Asks the button itself for its size, with the same arguments the tests pass to the group.
// Expected widths are built from these results and not from fixed pixels, so they do not depend on
// the font.
SIZE Measure(IFqButton *button)
{
    CComPtr<IFqCalcSizeSupporter> measure;
    measure.QueryFrom(button);
    SIZE size = {0, 0};
    measure->CalcSize(0, 0, &size);
    return size;
}

// The start value -1 keeps a getter that writes nothing from looking like a button at position 0.
POINT Location(IFqButton *button)
{
    POINT at = {-1, -1};
    button->get_location(&at);
    return at;
}

BOOL Hidden(IFqButton *button)
{
    BOOL hidden = FALSE;
    button->get_hidden(&hidden);
    return hidden;
}

class SysButtonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(S_OK, Util::Fq::CreateObject(IID_IFqWin, m_win));
        ASSERT_EQ(S_OK, m_win->CreateWin(nullptr, WS_POPUP | WS_VISIBLE, 0, L"sysbutton", 100, 50, 300, 120, nullptr,
                                         nullptr));
        m_win->GetHwnd(&m_hwnd);
        ASSERT_EQ(S_OK, Util::Fq::CreateObject(IID_IFqSysButton, m_group));
        CFqFrame *frame = FqFrameImpl(m_group);
        m_impl = static_cast<CFqSysButton *>(frame);
        ASSERT_TRUE(m_impl && m_impl->MinimizeButton() && m_impl->MaximizeButton() && m_impl->CloseButton());
        // Texts of different widths make every button measurable and tell the widths apart.
        SetText(m_impl->MinimizeButton(), L"_");
        SetText(m_impl->MaximizeButton(), L"[ ]");
        SetText(m_impl->CloseButton(), L"close");
        // With this style a click switches the button's face. ClicksBecomeWindowCommands needs it,
        // because the face decides between maximise and restore.
        m_impl->MaximizeButton()->put_style(FQBUTTON_FACESWITCH);
        // What the buttons' configurations give them in a product: they size themselves.
        for (IFqButton *b : {m_impl->MinimizeButton(), m_impl->MaximizeButton(), m_impl->CloseButton()}) {
            b->put_autoWidth(TRUE);
            b->put_autoHeight(TRUE);
        }
        ASSERT_EQ(S_OK, m_group->AttachTo(m_win, nullptr));
        m_group->put_location(POINT{10, 10});
        CComPtr<IFqEventSupporter> events;
        events.QueryFrom(m_group);
        // Listening starts after attaching and placing the group, so events fired by those steps
        // are not recorded.
        events->AddAllEventListener(&m_heard);
        // The window covers 100,50 to 400,170 on the screen. Parking the real pointer at 900,900
        // keeps genuine mouse moves from mixing with the messages that Click sends.
        SetCursorPos(900, 900);
        PumpMessages();
    }
    void TearDown() override
    {
        // A test that stops between press and release could leave the mouse captured, which would
        // disturb the tests after it.
        if (GetCapture())
            ReleaseCapture();
        if (m_group) {
            CComPtr<IFqEventSupporter> events;
            events.QueryFrom(m_group);
            // The listener is a member of the fixture, so it is taken off while the group is still
            // held and before the fixture is destroyed.
            events->DelAllEventListener(&m_heard);
        }
        if (m_win)
            m_win->Detach();
        if (m_hwnd && IsWindow(m_hwnd))
            DestroyWindow(m_hwnd);
        PumpMessages();
        m_group = nullptr;
        m_win = nullptr;
    }
    static void SetText(IFqButton *button, LPCWSTR text)
    {
        BSTR b = SysAllocString(text);
        button->put_text(b);
        SysFreeString(b);
    }
    // Mouse messages carry client coordinates of the window, so the centre of the button is
    // shifted by the group's location. With the group at 10,10, a button rectangle of 0,0,20,16 is
    // clicked at 20,18. This holds because the group sits directly in the window. The move comes
    // first so that the pointer is over the button before the press.
    void Click(IFqButton *button)
    {
        // The button's place in the group, the group's place in the window.
        RECT r = {0, 0, 0, 0};
        button->get_rect(&r);
        POINT group = {0, 0};
        m_group->get_location(&group);
        LPARAM at = MAKELPARAM(group.x + (r.left + r.right) / 2, group.y + (r.top + r.bottom) / 2);
        SendMessageW(m_hwnd, WM_MOUSEMOVE, 0, at);
        SendMessageW(m_hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageW(m_hwnd, WM_LBUTTONUP, 0, at);
        PumpMessages();
    }

    CComPtr<IFqWin> m_win;
    HWND m_hwnd = nullptr;
    CComPtr<IFqSysButton> m_group;
    CFqSysButton *m_impl = nullptr;
    Heard m_heard;
};

TEST_F(SysButtonTest, RowFollowsTheStyleAndTheGaps)
{
    IFqButton *min = m_impl->MinimizeButton(), *max = m_impl->MaximizeButton(), *close = m_impl->CloseButton();
    const SIZE wMin = Measure(min), wMax = Measure(max), wClose = Measure(close);
    ASSERT_GT(wMin.cx, 0);
    // Differing widths are a precondition: with equal ones a swapped pair of buttons could still
    // give the expected positions.
    ASSERT_NE(wMin.cx, wClose.cx);
    m_group->put_gapMinMax(3);
    m_group->put_gapMaxClose(5);

    // The style is a set of bits: 1 shows minimise, 2 maximise and 4 close. For widths of 10, 14
    // and 30, style 7 puts maximise at 10 + 3 = 13 and close at 13 + 14 + 5 = 32, and the group is
    // 62 wide. A position of -1 marks a hidden button whose place is not checked.
    struct Case {
        int style;
        bool minShown, maxShown, closeShown;
        LONG maxX, closeX, width;
    } cases[] = {
        {7, true, true, true, wMin.cx + 3, wMin.cx + 3 + wMax.cx + 5, wMin.cx + wMax.cx + wClose.cx + 8},
        // Minimise and close: close follows minimise after the close gap; maximise is left out.
        {5, true, false, true, -1, wMin.cx + 5, wMin.cx + wClose.cx + 5},
        // Minimise and maximise: no close gap counts.
        {3, true, true, false, wMin.cx + 3, -1, wMin.cx + wMax.cx + 3},
        // Maximise and close alone: no minimise gap.
        {6, false, true, true, 0, wMax.cx + 5, wMax.cx + wClose.cx + 5},
        {4, false, false, true, -1, 0, wClose.cx},
        {0, false, false, false, -1, -1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.style);
        // Setting the style has to place the buttons again by itself, as nothing here asks for a
        // layout.
        m_group->put_style(c.style);
        EXPECT_EQ(!c.minShown, Hidden(min) != FALSE);
        EXPECT_EQ(!c.maxShown, Hidden(max) != FALSE);
        EXPECT_EQ(!c.closeShown, Hidden(close) != FALSE);
        if (c.minShown) {
            EXPECT_EQ(0, Location(min).x);
        }
        if (c.maxShown) {
            EXPECT_EQ(c.maxX, Location(max).x);
        }
        if (c.closeShown) {
            EXPECT_EQ(c.closeX, Location(close).x);
        }
        CComPtr<IFqCalcSizeSupporter> measure;
        measure.QueryFrom(m_group);
        // A negative start value means that even the empty row of style 0 must write its width of
        // 0.
        SIZE size = {-5, -5};
        ASSERT_EQ(S_OK, measure->CalcSize(0, 0, &size));
        EXPECT_EQ(c.width, size.cx);
    }
}

TEST_F(SysButtonTest, MeasuredHeightIsTheLastShownButtons)
{
    // A taller minimise button does not make the group taller: the close button is measured last.
    m_impl->MinimizeButton()->put_border(5, 20, 5, 20);
    const SIZE close = Measure(m_impl->CloseButton());
    // Guards the premise: unless the minimise button really is taller, the final comparison could
    // not tell the last button's height from the greatest one.
    ASSERT_GT(Measure(m_impl->MinimizeButton()).cy, close.cy);
    CComPtr<IFqCalcSizeSupporter> measure;
    measure.QueryFrom(m_group);
    SIZE size = {0, 0};
    measure->CalcSize(0, 0, &size);
    EXPECT_EQ(close.cy, size.cy);
}

TEST_F(SysButtonTest, ClicksBecomeWindowCommands)
{
    Click(m_impl->MinimizeButton());
    Click(m_impl->CloseButton());
    // The maximise button switches its face first: face 1 asks to maximise, face 0 to restore.
    Click(m_impl->MaximizeButton());
    // The second click finds face 1 and brings back face 0, so the two clicks give maximise and
    // then restore.
    Click(m_impl->MaximizeButton());
    // The listener also hears other events, so the ids are filtered by range. This relies on the
    // four command ids lying between MINIMIZE and RESTORE with no other id of the group among
    // them.
    std::vector<int> commands;
    for (int id : m_heard.ids)
        if (id >= FQEVT_SYSBUTTON_MINIMIZE && id <= FQEVT_SYSBUTTON_RESTORE)
            commands.push_back(id);
    EXPECT_EQ((std::vector<int>{FQEVT_SYSBUTTON_MINIMIZE, FQEVT_SYSBUTTON_CLOSE, FQEVT_SYSBUTTON_MAXIMIZE,
                                FQEVT_SYSBUTTON_RESTORE}),
              commands);
}

TEST_F(SysButtonTest, FaceCallsChangeTheFaceOnce)
{
    IFqButton *max = m_impl->MaximizeButton();
    int face = -1;
    // The group remembers which state it was last told to show and touches the face only when that
    // state changes. The second ShowMaximized below therefore leaves face 0 alone. ShowRestored
    // changes the remembered state, which is why the last ShowMaximized takes effect again.
    m_group->ShowMaximized();
    max->get_face(&face);
    EXPECT_EQ(1, face);
    // The user puts the face back by a click; ShowMaximized does not follow it.
    max->put_face(0);
    m_group->ShowMaximized();
    max->get_face(&face);
    EXPECT_EQ(0, face);
    m_group->ShowRestored();
    max->get_face(&face);
    EXPECT_EQ(0, face);
    m_group->ShowRestored();
    m_group->ShowMaximized();
    max->get_face(&face);
    EXPECT_EQ(1, face);
}

TEST_F(SysButtonTest, ButtonsAreNamedChildrenWithoutTabStops)
{
    struct Expect {
        IFqButton *button;
        LPCWSTR name;
    } expected[] = {{m_impl->MinimizeButton(), L"minimizebutton"},
                    {m_impl->MaximizeButton(), L"maximizebutton"},
                    {m_impl->CloseButton(), L"closebutton"}};
    for (const Expect &e : expected) {
        BSTR name = nullptr;
        e.button->get_name(&name);
        EXPECT_STREQ(e.name, name);
        SysFreeString(name);
        // Starts as TRUE so that the getter has to write FALSE.
        BOOL stop = TRUE;
        e.button->get_tabStop(&stop);
        EXPECT_FALSE(stop);
        CComPtr<IFqFrame> parent;
        e.button->GetParent(&parent);
        EXPECT_TRUE(atl::IsSameObject(parent, m_group));
    }
}

// Buttons that cannot be made are left out: the group still attaches, lays out, measures and takes
// its calls, with nothing to show.
TEST(SysButtonWithoutButtons, AttachesMeasuresAndTakesCallsWithoutThem)
{
    CComPtr<IFqSysButton> group;
    {
        // The refusal needs to last only while the group is created, since that is when it makes
        // its buttons. Leaving the block puts the normal creator back before anything else runs.
        RefusedButtons refuse;
        ASSERT_EQ(S_OK, Util::Fq::CreateObject(IID_IFqSysButton, group));
    }
    CFqFrame *frame = FqFrameImpl(group);
    CFqSysButton *impl = static_cast<CFqSysButton *>(frame);
    EXPECT_FALSE(impl->MinimizeButton());
    EXPECT_FALSE(impl->MaximizeButton());
    EXPECT_FALSE(impl->CloseButton());
    CComPtr<IFqFrame> host;
    Util::Fq::CreateObject(IID_IFqFrame, host);
    EXPECT_EQ(S_OK, group->AttachTo(host, nullptr));
    int children = -1;
    group->GetChildCount(&children);
    EXPECT_EQ(0, children);
    EXPECT_EQ(S_OK, group->put_style(FQSYSBTN_ALL));
    // With no button there is no face to switch, yet the calls still report success.
    EXPECT_EQ(S_OK, group->ShowMaximized());
    EXPECT_EQ(S_OK, group->ShowRestored());
    BSTR config = SysAllocString(L"sysMax");
    EXPECT_EQ(S_OK, group->put_maximizeConfig(config));
    SysFreeString(config);
    CComPtr<IFqCalcSizeSupporter> measure;
    measure.QueryFrom(group);
    SIZE size = {-1, -1};
    measure->CalcSize(0, 0, &size);
    EXPECT_EQ(0, size.cx);
    EXPECT_EQ(0, size.cy);
    group->Detach();
    host->Detach();
}

} // namespace
