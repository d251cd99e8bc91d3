// The button in a real window with the real message route: native mouse and key messages down to the
// button's events, its state word and the pixels of its state backgrounds.
#include <gtest/gtest.h>

#include <vector>

#include "atl/ComPtr.h"
#include "controls/basic/CFqButton.h"
#include "controls/basic/CFqCoButton.h"
#include "fq/FqEventIds.h"
#include "fq/FqFrameMsg.h"
#include "fq/FqMetadataApi.h"
#include "fq/FqObjectApi.h"
#include "FqWin.h"
#include "PumpMessages.h"
#include "SolidTestDraw.h"
#include "TestDispatchObject.h"

using atl::CComPtr;

namespace {

// Drives a button through a real popup window. Native messages sent with SendMessageW are handled
// before the call returns, so the state word, the recorded events and the pixels can be checked on
// the next line. The fixture owns the window, the button and three solid backgrounds, and its
// listener records what it hears together with the values from the bag. Tests that prepare the
// button further clear that record before the part they check. Points are client coordinates:
// kOver (40, 45) lies inside the button, kAway (180, 120) outside it but within the 200 by 150
// window.
const int kWinLeft = 100, kWinTop = 50;
const RECT kButtonRect = {20, 30, 100, 60};
const LPARAM kOver = MAKELPARAM(40, 45), kAway = MAKELPARAM(180, 120);
// Colours of the state backgrounds (COLORREF as read back).
const COLORREF kNormal = RGB(0x20, 0x40, 0x60), kHot = RGB(0x30, 0xA0, 0x30), kPressed = RGB(0xC0, 0x20, 0x20);

// Button events with the values of their bags.
class ButtonEvents : public TestStackDispatch<IFqEventListener, &IID_IFqEventListener> {
public:
    // In the three values -1 means that the bag did not supply one, which keeps it apart from
    // FALSE and from face 0. hasBag separates an event without a bag from one whose bag lacks
    // these names.
    struct Heard {
        int id;
        bool hasBag;
        int pushed, face, defaultAction;
        bool operator==(const Heard &o) const
        {
            return id == o.id && hasBag == o.hasBag && pushed == o.pushed && face == o.face &&
                   defaultAction == o.defaultAction;
        }
    };
    STDMETHOD(OnEvent)(int id, IFqEventSupporter *, IJvData *args) override
    {
        Heard h = {id, args != nullptr, -1, -1, -1};
        if (args) {
            BOOL b = FALSE;
            if (SUCCEEDED(Util::Metadata::GetBOOL(args, L"bPushed", &b)))
                h.pushed = b;
            if (SUCCEEDED(Util::Metadata::GetBOOL(args, L"bDefaultAction", &b)))
                h.defaultAction = b;
            Util::Metadata::Get(args, L"nFace", &h.face);
        }
        heard.push_back(h);
        return S_OK;
    }
    // The button's own events and the control's press, key and command events.
    std::vector<int> Ids() const
    {
        std::vector<int> ids;
        for (const Heard &h : heard)
            if (h.id == FQEVT_MOUSEENTER || h.id == FQEVT_MOUSELEAVE || h.id == FQEVT_COMMAND ||
                h.id == FQEVT_LBUTTONDOWN || h.id == FQEVT_KEYDOWN || h.id == FQEVT_BUTTON_PUSHEDCHANGE ||
                h.id == FQEVT_BUTTON_FACECHANGE)
                ids.push_back(h.id);
        return ids;
    }
    // Walks back from the newest event and answers null if the id was not heard. The pointer goes
    // into the vector, so it must not be used after another event arrives or heard is cleared.
    const Heard *Last(int id) const
    {
        for (auto it = heard.rbegin(); it != heard.rend(); ++it)
            if (it->id == id)
                return &*it;
        return nullptr;
    }
    std::vector<Heard> heard;
};

// COLORREF keeps red in the low byte, while the draw object takes alpha, red, green, blue from the
// top down: RGB(0x20, 0x40, 0x60) is 0x00604020 and becomes 0xFF204060. The caller takes over the
// new reference, which SetUp does with Attach.
SolidTestDraw *NewSolid(COLORREF color)
{
    SolidTestDraw *draw = nullptr;
    SolidTestDraw::_CreatorClass::CreateInstance(nullptr, IID_IFqDraw, reinterpret_cast<void **>(&draw));
    if (draw)
        draw->color = 0xFF000000 | (GetRValue(color) << 16) | (GetGValue(color) << 8) | GetBValue(color);
    return draw;
}

class ButtonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(S_OK, Util::Fq::CreateObject(IID_IFqWin, m_win));
        ASSERT_EQ(S_OK, m_win->CreateWin(nullptr, WS_POPUP | WS_VISIBLE, 0, L"button", kWinLeft, kWinTop, 200, 150,
                                         nullptr, nullptr));
        m_win->GetHwnd(&m_hwnd);
        ASSERT_TRUE(m_hwnd);
        ASSERT_EQ(S_OK, Util::Fq::CreateObject(IID_IFqButton, m_button));
        m_button->put_rect(kButtonRect);
        for (auto &b : m_backgrounds)
            b.Attach(nullptr);
        COLORREF colors[] = {kNormal, kHot, kPressed};
        for (int state = 0; state < 3; ++state) {
            m_backgrounds[state].Attach(NewSolid(colors[state]));
            // The loop index doubles as the visual state value: 0 normal, 1 highlighted, 2 pushed.
            // The order of the colours array must therefore follow the state values.
            m_button->SetStateDraw(state, m_backgrounds[state], FQSTATE_VISUAL_MASK);
        }
        ASSERT_EQ(S_OK, m_button->AttachTo(m_win, nullptr)); // attaching to a frame makes it a child, as markup does
        CComPtr<IFqEventSupporter> events;
        events.QueryFrom(m_button);
        events->AddAllEventListener(&m_events);
        SetCursorPos(900, 900); // no real pointer in the way
        PumpMessages();
        // Whatever was fired while attaching and first showing the button is dropped, so each test
        // starts with an empty record.
        m_events.heard.clear();
    }
    // gtest runs this even after a failed ASSERT in SetUp, hence the null checks. The listener is
    // a plain member of the fixture, so it has to be taken off the button before the fixture is
    // destroyed. Capture is released first because a test may end with the mouse button still
    // down.
    void TearDown() override
    {
        if (GetCapture())
            ReleaseCapture();
        if (m_button) {
            CComPtr<IFqEventSupporter> events;
            events.QueryFrom(m_button);
            if (events)
                events->DelAllEventListener(&m_events);
        }
        if (m_win)
            m_win->Detach();
        if (m_hwnd && IsWindow(m_hwnd))
            DestroyWindow(m_hwnd);
        PumpMessages();
        m_button = nullptr;
        m_win = nullptr;
        for (auto &b : m_backgrounds)
            b = nullptr;
    }

    void Enter() { SendMessageW(m_hwnd, WM_MOUSEMOVE, 0, kOver); }
    void Leave() { SendMessageW(m_hwnd, WM_MOUSELEAVE, 0, 0); }
    void Press() { SendMessageW(m_hwnd, WM_LBUTTONDOWN, MK_LBUTTON, kOver); }
    void Release() { SendMessageW(m_hwnd, WM_LBUTTONUP, 0, kOver); }
    void Click()
    {
        Press();
        Release();
    }
    // The lParam of the key-up message carries bits 30 and 31, key was down and is being released,
    // besides the repeat count of 1.
    void Key(UINT vk)
    {
        SendMessageW(m_hwnd, WM_KEYDOWN, vk, 1);
        SendMessageW(m_hwnd, WM_KEYUP, vk, 0xC0000001);
    }
    // Two kinds of focus are needed: SetFocusFrame chooses the button inside the window, and the
    // native calls give the window itself the keyboard.
    void FocusButton()
    {
        CComPtr<IFqWinFocus> focus;
        ASSERT_EQ(S_OK, focus.QueryFrom(m_win));
        focus->SetFocusFrame(m_button);
        SetForegroundWindow(m_hwnd);
        ::SetFocus(m_hwnd);
        PumpMessages();
    }
    int State()
    {
        int state = 0;
        m_button->get_state(&state);
        return state;
    }
    // UpdateWindow paints the pending area at once; without it GetPixel could still read the
    // picture from before the state change. The point read is client (23, 33), three pixels inside
    // the button's corner.
    COLORREF PixelInButton()
    {
        UpdateWindow(m_hwnd);
        HDC dc = GetDC(m_hwnd);
        COLORREF c = GetPixel(dc, kButtonRect.left + 3, kButtonRect.top + 3);
        ReleaseDC(m_hwnd, dc);
        return c;
    }

    CComPtr<IFqWin> m_win;
    HWND m_hwnd = nullptr;
    CComPtr<IFqButton> m_button;
    CComPtr<SolidTestDraw> m_backgrounds[3];
    ButtonEvents m_events;
};

// Release falls back to highlighted, not to normal, because the pointer is still over the button;
// Leave is what clears the visual state.
TEST_F(ButtonTest, PushButtonClickOrderAndStates)
{
    Enter();
    EXPECT_EQ(FQSTATE_HIGHLIGHT, State() & FQSTATE_VISUAL_MASK);
    Press();
    EXPECT_EQ(FQSTATE_PUSHED, State() & FQSTATE_VISUAL_MASK);
    Release();
    EXPECT_EQ(FQSTATE_HIGHLIGHT, State() & FQSTATE_VISUAL_MASK);
    EXPECT_EQ((std::vector<int>{FQEVT_MOUSEENTER, FQEVT_LBUTTONDOWN, FQEVT_COMMAND}), m_events.Ids());
    const ButtonEvents::Heard *command = m_events.Last(FQEVT_COMMAND);
    ASSERT_TRUE(command);
    EXPECT_FALSE(command->hasBag) << "a mouse click carries no argument bag";
    Leave();
    EXPECT_EQ(0, State() & FQSTATE_VISUAL_MASK);
    EXPECT_EQ(FQEVT_MOUSELEAVE, m_events.Ids().back());
}

TEST_F(ButtonTest, StylesOnPressAndClick)
{
    // In the lists 4103 is the mouse entering, 4105 the button going down, 4099 the command, 289
    // the pushed change and 290 the face change. Toggle and press-notify fire their own event
    // before 4105, push and face switch after it. Press-notify sends 290 without a bag on a mouse
    // press, so its faces list stays empty although 290 appears twice.
    struct Case {
        int style;
        std::vector<int> afterTwoClicks;
        std::vector<int> pushed; // "bPushed" of the 289 events
        std::vector<int> faces;  // "nFace" of the 290 events with a bag
    } cases[] = {
        {FQBUTTON_PUSH, {4103, 4105, 4099, 4105, 4099}, {}, {}},
        {FQBUTTON_TOGGLE, {4103, 289, 4105, 289, 4105}, {1, 0}, {}},
        {FQBUTTON_FACESWITCH, {4103, 4105, 290, 4105, 290}, {}, {1, 0}},
        {FQBUTTON_PRESSNOTIFY, {4103, 290, 4105, 290, 4105}, {}, {}},
        {7, {4103, 4105, 4105}, {}, {}}, // unknown style: a push button's looks, no events of its own
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.style);
        // One button serves all the cases, so style, face and state are set back before the record
        // is cleared. The Leave at the end of the loop belongs to this too: without it the next
        // Enter would not be a new entry and 4103 would be missing.
        m_button->put_style(c.style);
        m_button->put_face(0);
        m_button->put_state(0);
        m_events.heard.clear();
        Enter();
        Click();
        Click();
        EXPECT_EQ(c.afterTwoClicks, m_events.Ids());
        std::vector<int> pushed, faces;
        for (const auto &h : m_events.heard) {
            if (h.id == FQEVT_BUTTON_PUSHEDCHANGE)
                pushed.push_back(h.pushed);
            if (h.id == FQEVT_BUTTON_FACECHANGE && h.hasBag)
                faces.push_back(h.face);
        }
        EXPECT_EQ(c.pushed, pushed);
        EXPECT_EQ(c.faces, faces);
        int face = -1;
        m_button->get_face(&face);
        EXPECT_EQ(0, face) << "two clicks bring a face switch back to face 0; nothing else changes the face";
        Leave();
        PumpMessages();
    }
}

// A toggle changes on the press itself, so letting go outside the button does not undo it. The
// second press clears it, and the button then shows the highlight although the mouse button is
// still down.
TEST_F(ButtonTest, ToggleStaysPushedWhenTheMouseLeaves)
{
    m_button->put_style(FQBUTTON_TOGGLE);
    Enter();
    Press();
    EXPECT_EQ(FQSTATE_PUSHED, State() & FQSTATE_VISUAL_MASK);
    SendMessageW(m_hwnd, WM_MOUSEMOVE, MK_LBUTTON, kAway);
    SendMessageW(m_hwnd, WM_LBUTTONUP, 0, kAway);
    Leave();
    EXPECT_EQ(FQSTATE_PUSHED, State() & FQSTATE_VISUAL_MASK);
    EXPECT_EQ(COLORREF(kPressed), PixelInButton());
    Enter();
    Press();
    EXPECT_EQ(FQSTATE_HIGHLIGHT, State() & FQSTATE_VISUAL_MASK);
    const ButtonEvents::Heard *last = m_events.Last(FQEVT_BUTTON_PUSHEDCHANGE);
    ASSERT_TRUE(last);
    EXPECT_EQ(0, last->pushed);
}

TEST_F(ButtonTest, DefaultActionByEnterSpaceAndCall)
{
    // A -1 means that the value must be absent from the bag. Press-notify does send a bag here,
    // with nFace 0, unlike on a mouse press.
    struct Case {
        int style;
        int id;
        int pushed, face, defaultAction;
    } cases[] = {
        {FQBUTTON_PUSH, FQEVT_COMMAND, -1, -1, 1},
        {FQBUTTON_TOGGLE, FQEVT_BUTTON_PUSHEDCHANGE, 1, -1, -1},
        {FQBUTTON_FACESWITCH, FQEVT_BUTTON_FACECHANGE, -1, 1, -1},
        {FQBUTTON_PRESSNOTIFY, FQEVT_BUTTON_FACECHANGE, -1, 0, -1},
    };
    FocusButton();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.style);
        m_button->put_style(c.style);
        m_button->put_face(0);
        m_button->put_state(0);
        for (UINT vk : {UINT(VK_RETURN), UINT(VK_SPACE)}) {
            m_events.heard.clear();
            Key(vk);
            ASSERT_EQ((std::vector<int>{c.id, FQEVT_KEYDOWN}), m_events.Ids()) << "vk " << vk;
            ButtonEvents::Heard expected = {c.id, true, c.pushed, c.face, c.defaultAction};
            EXPECT_EQ(expected, m_events.heard.front()) << "vk " << vk;
            // These two styles keep their new value, so without this step Enter would report
            // bPushed 1 and Space 0, and the shared expectation would fail. The other two styles
            // leave nothing to turn back.
            if (c.style == FQBUTTON_TOGGLE || c.style == FQBUTTON_FACESWITCH) {
                // Back to the start for the next key.
                m_events.heard.clear();
                m_button->DoDefaultAction(0);
                ASSERT_EQ(1u, m_events.heard.size());
            }
        }
    }
}

TEST_F(ButtonTest, ShortcutRunsTheDefaultAction)
{
    CJvBSTR text(L"&Go");
    m_button->put_text(text);
    m_events.heard.clear();
    SetForegroundWindow(m_hwnd);
    ::SetFocus(m_hwnd);
    PumpMessages();
    // Alt held in the thread's key state, as the shortcut table reads it.
    BYTE keys[256] = {}, saved[256] = {};
    // A sent message does not change the thread's key state, so Alt is written into it by hand,
    // with 0x80 as the bit for a key that is down. The saved state goes back right after the key
    // message, so that Alt does not stay held for later tests.
    GetKeyboardState(saved);
    memcpy(keys, saved, sizeof(keys));
    keys[VK_MENU] = keys[VK_LMENU] = 0x80;
    SetKeyboardState(keys);
    SendMessageW(m_hwnd, WM_SYSKEYDOWN, 'G', 0x20000001);
    SetKeyboardState(saved);
    SendMessageW(m_hwnd, WM_SYSKEYUP, 'G', 0xE0000001);
    PumpMessages();
    const ButtonEvents::Heard *command = m_events.Last(FQEVT_COMMAND);
    ASSERT_TRUE(command) << "Alt+G, the mnemonic of the text";
    EXPECT_EQ(1, command->defaultAction);
}

TEST_F(ButtonTest, DisabledButtonFiresNothing)
{
    m_button->put_enable(FALSE);
    PumpMessages();
    // Cleared only after pumping, so that events caused by the disabling itself are not counted as
    // reactions to the mouse.
    m_events.heard.clear();
    Enter();
    Click();
    Leave();
    EXPECT_TRUE(m_events.Ids().empty());
    EXPECT_EQ(0, State() & FQSTATE_VISUAL_MASK);
}

TEST_F(ButtonTest, StateBackgroundsArePaintedForEachVisualState)
{
    EXPECT_EQ(COLORREF(kNormal), PixelInButton());
    Enter();
    EXPECT_EQ(COLORREF(kHot), PixelInButton());
    Press();
    EXPECT_EQ(COLORREF(kPressed), PixelInButton());
    Release();
    Leave();
    EXPECT_EQ(COLORREF(kNormal), PixelInButton());
}

} // namespace
