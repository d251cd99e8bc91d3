// Controls built together into one window from markup, driven by real input messages, with the
// window's pixels read back for each visual state.
#include <gtest/gtest.h>

#include "atl/ComPtr.h"
#include "fq/FqElementApi.h"
#include "FqFontString.h"
#include "ControlsTestSupport.h"

using atl::CComPtr;

namespace {

// Each control alone and all of them together in one tree.
const char *const kTreeCases[] = {
    "<Frame rect='0,0,100,100'><children><Button rect='0,0,50,20' text='a'/></children></Frame>",
    "<Frame rect='0,0,100,100'><children><Progress rect='0,0,50,20'/></children></Frame>",
    "<Frame rect='0,0,100,100'><children><SizeGrip rect='0,0,16,16'/></children></Frame>",
    "<Frame rect='0,0,100,100'><children><Static rect='0,0,50,20' text='a'/></children></Frame>",
    "<Frame rect='0,0,100,100'><children><ImageStatic rect='0,0,50,20'/></children></Frame>",
    "<Frame rect='0,0,200,100'><children>"
    "<Button rect='0,0,50,20' text='a'/><Button rect='60,0,110,20' text='b' style='1'/>"
    "<Progress rect='0,30,100,40'><foreground><Brush clrFrom='#00FF00' clrTo='#00FF00'/></foreground></Progress>"
    "<Static rect='0,50,100,70' text='c'/><ImageStatic rect='110,50,150,70'/>"
    "<SizeGrip rect='180,80,196,96'/>"
    "</children></Frame>",
    // The second family, its group holding its items through a mutual-exclusion logic.
    "<Frame rect='0,0,300,200'><children>"
    "<CheckButton rect='0,0,80,20' text='c' threeState='true'/>"
    "<RadioButtonGroup rect='0,30,100,100'><items><item name='a' text='A'/><item name='b' text='B'/></items>"
    "</RadioButtonGroup>"
    "<Slider rect='110,0,200,20'><dragBackground><Brush clrFrom='#000000' clrTo='#000000'/></dragBackground>"
    "</Slider>"
    "<ComboButton rect='110,30,200,60'/>"
    "<SequenceButton rect='110,70,200,100' highlightBackdropImageExpression='x#.bmp'"
    " highlightBackdropSequenceCount='3'/>"
    "</children></Frame>",
};

// The first font string of the process makes the shared default font, which lives until the platform
// stops (the demo host stops it before its own count); once it exists, a tree of controls built from
// markup and dropped leaves the live element count where it was.
TEST(ControlsMarkupLifetimeTest, TreeOfControlsLeavesNoElementBehind)
{
    MarkupScope scope;
    {
        CComPtr<IFqFontString> first;
        ASSERT_EQ(S_OK, Util::Fq::CreateObject(IID_IFqFontString, first));
    }
    for (const char *markup : kTreeCases) {
        for (int round = 0; round < 2; ++round) {
            unsigned int before = GetFqElementCount();
            {
                CComPtr<IFqElement> root;
                ASSERT_EQ(S_OK, scope.Build(markup, &root)) << markup;
                EXPECT_GT(GetFqElementCount(), before);
                root->Detach();
            }
            EXPECT_EQ(before, GetFqElementCount()) << markup << " round " << round;
        }
    }
}

} // namespace

namespace {

const int kWinLeft = 100, kWinTop = 50, kWinWidth = 300, kWinHeight = 200;

// The grip sits inside a panel that fills the window, away from the window's sizing border; the root
// is the window.
const char kGripMarkup[] =
    "<%s name='main' rect='0,0,300,200'><children>"
    "<DockPanel name='panel' sizeAsParent='true'><children>"
    "<Frame name='body'><attachParam dock='4'/><children>"
    "<Button name='ok' rect='20,20,100,50' text='OK'/>"
    "<SizeGrip name='grip' rect='260,160,280,180'/>"
    "</children></Frame>"
    "</children></DockPanel>"
    "</children></%s>";

TEST(ControlsMarkupHitTest, WindowAnswersTheCodeOfTheFrameUnderThePoint)
{
    MarkupScope scope;
    for (const char *rootClass : {"Win"}) {
        char markup[sizeof(kGripMarkup) + 32];
        snprintf(markup, sizeof(markup), kGripMarkup, rootClass, rootClass);
        CComPtr<IFqElement> root;
        ASSERT_EQ(S_OK, scope.Build(markup, &root)) << rootClass;
        CComPtr<IFqWin> win;
        win.QueryFrom(root);
        ASSERT_TRUE(win);
        ASSERT_EQ(S_OK, win->CreateWin(nullptr, WS_POPUP | WS_VISIBLE, 0, L"grip", kWinLeft, kWinTop, kWinWidth,
                                       kWinHeight, nullptr, nullptr));
        HWND hwnd = nullptr;
        win->GetHwnd(&hwnd);
        ASSERT_TRUE(hwnd);
        PumpMessages();
        struct Case {
            int x, y;
            LRESULT code;
        } cases[] = {
            {kWinLeft + 270, kWinTop + 170, HTBOTTOMRIGHT}, // the grip
            {kWinLeft + 40, kWinTop + 30, HTCLIENT},        // the button
            {kWinLeft + 150, kWinTop + 120, HTCAPTION},     // bare window
            {kWinLeft + 298, kWinTop + 100, HTRIGHT},       // the sizing border
        };
        for (const Case &c : cases)
            EXPECT_EQ(c.code, SendMessageW(hwnd, WM_NCHITTEST, 0, MAKELPARAM(c.x, c.y)))
                << rootClass << " " << c.x << "," << c.y;
        win->Destroy();
        PumpMessages();
    }
}

} // namespace

#include <vector>

#include "fq/FqEventIds.h"
#include "elements/controls/CFqControl.h"
#include "FqButton.h"
#include "FqProgress.h"
#include "FqStatic.h"
#include "SolidTestDraw.h"
#include "TestDispatchObject.h"

namespace {

// Every control of the first family in one window, built from markup before the native window exists.
const char kControlsMarkup[] =
    "<Win name='main' rect='0,0,300,200' tabGroup='true'>"
    "<background><Brush clrFrom='#204060' clrTo='#204060'/></background><children>"
    "<Button name='ok' rect='20,20,100,50' text='OK' normalColor='#000000'>"
    "<normalBackground><Brush clrFrom='#C0C0C0' clrTo='#C0C0C0'/></normalBackground>"
    "<highlightBackground><Brush clrFrom='#E0E080' clrTo='#E0E080'/></highlightBackground>"
    "<pushedBackground><Brush clrFrom='#804040' clrTo='#804040'/></pushedBackground>"
    "</Button>"
    "<Progress name='bar' rect='20,70,200,80'>"
    "<background><Brush clrFrom='#000040' clrTo='#000040'/></background>"
    "<foreground><Brush clrFrom='#00C000' clrTo='#00C000'/></foreground>"
    "</Progress>"
    "<Static name='text' rect='20,90,200,110' text='Hello' color='#FFFF00'>"
    "<background><Brush clrFrom='#406080' clrTo='#406080'/></background></Static>"
    "<ImageStatic name='image' rect='220,20,284,84' file='markup_window\\picture.png'/>"
    "<SizeGrip name='grip' rect='270,170,290,190'>"
    "<background><Brush clrFrom='#FF00FF' clrTo='#FF00FF'/></background></SizeGrip>"
    "</children></Win>";

const COLORREF kPanel = RGB(0x20, 0x40, 0x60);
const COLORREF kFocusColour = RGB(0x30, 0x90, 0xF0);

class ControlEvents : public TestStackDispatch<IFqEventListener, &IID_IFqEventListener> {
public:
    STDMETHOD(OnEvent)(int id, IFqEventSupporter *, IJvData *) override
    {
        if (id == FQEVT_COMMAND || id == FQEVT_LBUTTONDOWN)
            heard.push_back(id);
        return S_OK;
    }
    std::vector<int> heard;
};

class ControlsWindowTest : public MarkupWindowFixture {
protected:
    void SetUp() override
    {
        Open(kControlsMarkup, kWinWidth, kWinHeight);
        CComPtr<IFqProgress> bar = Find<IFqProgress>(L"bar");
        ASSERT_TRUE(bar);
        bar->put_range(0, 100);
        bar->put_position(50);
        Repaint();
    }
};

} // namespace

namespace {

// Half-alpha drawing of a disabled control over the window's background, give or take one per channel.
bool IsHalfOver(COLORREF seen, COLORREF colour, COLORREF under)
{
    auto close = [](int a, int b) { return a - b <= 2 && b - a <= 2; };
    return close(GetRValue(seen), (GetRValue(colour) + GetRValue(under)) / 2) &&
           close(GetGValue(seen), (GetGValue(colour) + GetGValue(under)) / 2) &&
           close(GetBValue(seen), (GetBValue(colour) + GetBValue(under)) / 2);
}

// Per control: a point of it and the colour there in each visual state. Only the button changes its look
// with the pointer and the focus; every control is drawn at half alpha when disabled.
struct StateCase {
    LPCWSTR name;
    int x, y;
    COLORREF normal, hot, pressed, focused;
};
const StateCase kStateCases[] = {
    {L"ok", 24, 24, RGB(0xC0, 0xC0, 0xC0), RGB(0xE0, 0xE0, 0x80), RGB(0x80, 0x40, 0x40), kFocusColour},
    {L"bar", 30, 75, RGB(0x00, 0xC0, 0x00), RGB(0x00, 0xC0, 0x00), RGB(0x00, 0xC0, 0x00), RGB(0x00, 0xC0, 0x00)},
    {L"bar", 190, 75, RGB(0x00, 0x00, 0x40), RGB(0x00, 0x00, 0x40), RGB(0x00, 0x00, 0x40), RGB(0x00, 0x00, 0x40)},
    {L"text", 195, 106, RGB(0x40, 0x60, 0x80), RGB(0x40, 0x60, 0x80), RGB(0x40, 0x60, 0x80), RGB(0x40, 0x60, 0x80)},
    {L"image", 230, 30, RGB(0xF0, 0x80, 0x20), RGB(0xF0, 0x80, 0x20), RGB(0xF0, 0x80, 0x20), RGB(0xF0, 0x80, 0x20)},
    {L"image", 274, 74, RGB(0x70, 0x30, 0x90), RGB(0x70, 0x30, 0x90), RGB(0x70, 0x30, 0x90), RGB(0x70, 0x30, 0x90)},
    {L"grip", 280, 180, RGB(0xFF, 0x00, 0xFF), RGB(0xFF, 0x00, 0xFF), RGB(0xFF, 0x00, 0xFF), RGB(0xFF, 0x00, 0xFF)},
};

} // namespace

TEST_F(ControlsWindowTest, EachControlIsPaintedInEachVisualState)
{
    // The focus look: a state background bound to the focus bit, alone and with the default-frame bit (a
    // focused button is the window's default frame).
    CComPtr<IFqButton> ok = Find<IFqButton>(L"ok");
    ASSERT_TRUE(ok);
    CComPtr<SolidTestDraw> focusDraw;
    SolidTestDraw::_CreatorClass::CreateInstance(nullptr, IID_IFqDraw, reinterpret_cast<void **>(&focusDraw));
    ASSERT_TRUE(focusDraw);
    focusDraw->color = 0xFF000000 | (GetRValue(kFocusColour) << 16) | (GetGValue(kFocusColour) << 8) |
                       GetBValue(kFocusColour);
    ok->SetStateDraw(FQSTATE_FOCUSED, focusDraw, -1);
    ok->SetStateDraw(FQSTATE_FOCUSED | FQSTATE_DEFAULT, focusDraw, -1);

    for (const StateCase &c : kStateCases)
        EXPECT_EQ(c.normal, Pixel(c.x, c.y)) << "normal " << CJvStringA(c.name).GetString();

    // Focus by the keyboard: Tab moves it to the first tab stop, the button (the window is the tab group
    // that holds the tab stops).
    SetForegroundWindow(m_hwnd);
    ::SetFocus(m_hwnd);
    Key(VK_TAB);
    for (const StateCase &c : kStateCases)
        EXPECT_EQ(c.focused, Pixel(c.x, c.y)) << "focused " << CJvStringA(c.name).GetString();
    CComPtr<IFqWinFocus> focus;
    focus.QueryFrom(m_win);
    ASSERT_TRUE(focus);
    focus->SetFocusFrame(nullptr);

    for (const StateCase &c : kStateCases) {
        SCOPED_TRACE(testing::Message() << CJvStringA(c.name).GetString() << " at " << c.x << "," << c.y);
        EXPECT_EQ(c.normal, Pixel(c.x, c.y)) << "normal";
        Move(c.x, c.y);
        EXPECT_EQ(c.hot, Pixel(c.x, c.y)) << "hot";
        Down(c.x, c.y);
        EXPECT_EQ(c.pressed, Pixel(c.x, c.y)) << "pressed";
        Up(c.x, c.y);
        if (GetCapture())
            ReleaseCapture();
        Away();
        // A click leaves the focus on a control that takes it.
        EXPECT_EQ(c.focused, Pixel(c.x, c.y)) << "after the click";
        focus->SetFocusFrame(nullptr);
    }

    for (const StateCase &c : kStateCases) {
        CComPtr<IFqFrame> frame = Find<IFqFrame>(c.name);
        ASSERT_TRUE(frame);
        frame->put_enable(FALSE);
    }
    for (const StateCase &c : kStateCases) {
        Move(c.x, c.y);
        COLORREF seen = Pixel(c.x, c.y);
        EXPECT_TRUE(IsHalfOver(seen, c.normal, kPanel))
            << "disabled " << CJvStringA(c.name).GetString() << ": " << std::hex << seen;
    }
}

TEST_F(ControlsWindowTest, StaticTextIsDrawnInItsColour)
{
    const RECT text = {20, 90, 200, 110};
    EXPECT_GT(CountPixels(text, RGB(0xFF, 0xFF, 0x00)), 10);
    CComPtr<IFqStatic> stat = Find<IFqStatic>(L"text");
    ASSERT_TRUE(stat);
    stat->put_text(CJvBSTR(L""));
    EXPECT_EQ(0, CountPixels(text, RGB(0xFF, 0xFF, 0x00)));
}

TEST_F(ControlsWindowTest, RealClicksReachTheButtonAndNotTheDisabledOne)
{
    CComPtr<IFqButton> ok = Find<IFqButton>(L"ok");
    ASSERT_TRUE(ok);
    ControlEvents events;
    CComPtr<IFqEventSupporter> supporter;
    supporter.QueryFrom(ok);
    ASSERT_TRUE(supporter);
    supporter->AddAllEventListener(&events);
    Move(40, 30);
    Down(40, 30);
    Up(40, 30);
    EXPECT_EQ((std::vector<int>{FQEVT_LBUTTONDOWN, FQEVT_COMMAND}), events.heard);

    events.heard.clear();
    ok->put_enable(FALSE);
    Move(40, 30);
    Down(40, 30);
    Up(40, 30);
    EXPECT_TRUE(events.heard.empty());
    supporter->DelAllEventListener(&events);
}
