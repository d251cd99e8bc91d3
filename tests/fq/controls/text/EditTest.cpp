// The edit element from markup in a real window, typed into with real keyboard input: limits in each
// code page for typing and pasting, caret keys and selection, Tab leaving the box, the hint text, the
// password style, its events, and its pixels in the normal, focused, disabled and password looks.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "atl/ComPtr.h"
#include "fq/FqElementApi.h"
#include "fq/FqEventIds.h"
#include "FqEdit.h"
#include "FqFontString.h"
#include "runtime/CFqChildWndMsgForwarder.h"
#include "../basic/ControlsTestSupport.h"
#include "RealInput.h"
#include "TextTestSupport.h"

using atl::CComPtr;

namespace {

// Drives edit elements built from markup with real keyboard, wheel and clipboard input, then
// checks what the element reports and what the window paints. A fixture opens the window and keeps
// both the element and its native child window: keys and wheel notches reach the native window,
// while text, selection and events are read back through the element. The usual order is open, set
// the text, focus, select, type, compare. Tests with a table of cases tear the window down after
// each row, so no text, limit or selection carries over. The last tests need no window: one calls
// an unattached edit, the other compares live element counts.
const wchar_t kZhong = 0x4E2D; // a CJK character: 2 GBK bytes, 3 UTF-8 bytes
// Two bytes in UTF-8, so a limit of 3 bytes holds one of these (2) and not two (4), with a byte
// left over.
const wchar_t kEAcute = 0xE9;

// A failed read gives the marker "(no text)", which no case expects, so a failure cannot pass for
// an empty box.
std::wstring TextOf(IFqEdit *edit)
{
    BSTR text = nullptr;
    if (FAILED(edit->get_text(&text)))
        return L"(no text)";
    // A null BSTR stands for an empty string in COM, and building a std::wstring from a null
    // pointer is undefined, hence the test. The copy is made before the BSTR is freed.
    std::wstring value = text ? text : L"";
    SysFreeString(text);
    return value;
}

// Holds one open window at a time: each OpenEdit overwrites the markup, the element and the native
// handle, so a test that opens a second window must call TearDown first and must not use handles
// taken from the earlier one.
class EditFixture : public MarkupWindowFixture {
protected:
    // One edit (and a second one after it in the tab order) with the given attributes.
    void OpenEdit(const std::string &attributes)
    {
        // The attributes go into the tag as they are, so they must be complete name='value' pairs.
        // The string is a member, so the pointer handed to Open stays valid after this method
        // returns. The white background matters to the pixel tests, which expect colours blended
        // over white.
        m_markup = "<Win name='main' rect='0,0,320,120' tabGroup='true'>"
                   "<background><Brush clrFrom='#FFFFFF' clrTo='#FFFFFF'/></background><children>"
                   "<Edit name='edit' rect='10,10,210,40' tabOrder='1' " + attributes + "/>"
                   "<Edit name='second' rect='10,60,210,90' tabOrder='2'/>"
                   "</children></Win>";
        Open(m_markup.c_str(), 320, 120);
        m_edit = Find<IFqEdit>(L"edit");
        // A fatal assertion leaves only this helper, not the test that called it. Callers
        // therefore wrap the call in ASSERT_NO_FATAL_FAILURE, or they would go on with a null
        // element.
        ASSERT_TRUE(m_edit);
        m_edit->get_hwnd(&m_native);
        ASSERT_TRUE(m_native);
    }
    // Focus is set twice: once for the element in the framework, once for its native window in
    // Windows, since that window is what receives key messages. SettleInput then lets the
    // resulting messages run before a test types or reads pixels.
    void FocusEdit(IFqEdit *edit)
    {
        Focus(edit);
        HWND native = nullptr;
        edit->get_hwnd(&native);
        ::SetFocus(native);
        SettleInput();
    }
    // Pixels of a red at half strength over white: a disabled frame paints at half alpha.
    int CountFadedRed(RECT r)
    {
        // Painting comes first, so the pixels read belong to the current state and not to the one
        // before the last change.
        Repaint();
        HDC dc = GetDC(m_hwnd);
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                const COLORREF c = GetPixel(dc, x, y);
                // Red at alpha 0.5 over white keeps red at 255 and leaves green and blue near 255
                // * 0.5 = 127; the range 110 to 145 allows for rounding. Full red (green 0) and
                // plain white (green 255) both fall outside it.
                n += GetRValue(c) == 255 && GetGValue(c) == GetBValue(c) && GetGValue(c) >= 110 && GetGValue(c) <= 145;
            }
        ReleaseDC(m_hwnd, dc);
        return n;
    }
    std::pair<int, int> Selection()
    {
        // The start value -1 is no caret position, so a call that writes nothing cannot be taken
        // for a caret at 0.
        int start = -1, end = -1;
        m_edit->GetSel(&start, &end);
        return {start, end};
    }

    std::string m_markup;
    CComPtr<IFqEdit> m_edit;
    // Borrowed from the element through get_hwnd; the fixture does not destroy it.
    HWND m_native = nullptr;
};

TEST_F(EditFixture, NativeWindowSitsOverTheElementInsideTheWindow)
{
    ASSERT_NO_FATAL_FAILURE(OpenEdit("editMargin='2,3,4,5'"));
    EXPECT_EQ(m_hwnd, GetParent(m_native)) << "moved from its waiting parent into the created window";
    RECT r;
    GetWindowRect(m_native, &r);
    // The two corners of the RECT are converted as two points, from screen to client coordinates,
    // since the markup's numbers are relative to the window.
    MapWindowPoints(nullptr, m_hwnd, reinterpret_cast<POINT *>(&r), 2);
    // The rect 10,10,210,40 less the margins 2,3,4,5: left 10 + 2 = 12, top 10 + 3 = 13, right 210
    // - 4 = 206, bottom 40 - 5 = 35.
    EXPECT_EQ(12, r.left);
    EXPECT_EQ(13, r.top);
    EXPECT_EQ(206, r.right);
    EXPECT_EQ(35, r.bottom);
    EXPECT_TRUE(IsWindowVisible(m_native));
}

// Typed characters against each limit type: whole characters only, the selection counted as room.
TEST_F(EditFixture, TypingStopsAtTheLimitInEachCodePage)
{
    // The rows count bytes. GBK 4: ab is 2, one CJK character makes 4, a second would make 6. With
    // abc of abcd selected only d counts, so 1 + 2 = 3 fits. UTF-8 5: abc is 3 and a CJK character
    // would make 6, so it is refused, yet d and e still go in to reach 5. A refused character
    // therefore does not block shorter ones typed after it.
    struct Case {
        const char *name;
        std::string attributes;
        std::wstring before;
        int selStart, selEnd;
        std::wstring typed, after;
    } cases[] = {
        {"GBK 4: one CJK after ab fits, a second does not", "limitType='GBK' limitLength='4'", L"ab", 2, 2,
         std::wstring(2, kZhong), std::wstring(L"ab") + kZhong},
        {"GBK 4: a selection of three letters is room", "limitType='GBK' limitLength='4'", L"abcd", 0, 3,
         std::wstring(1, kZhong), std::wstring(1, kZhong) + L"d"},
        {"UTF-8 3: the second e-acute is cut back at the change", "limitType='UTF8' limitLength='3'", L"", 0, 0,
         std::wstring(2, kEAcute), std::wstring(1, kEAcute)},
        {"UTF-8 5: a CJK character needs 3 bytes", "limitType='UTF8' limitLength='5'", L"abc", 3, 3,
         std::wstring(1, kZhong) + L"de", L"abcde"},
        {"UTF-16 3: the native control's limit", "limitType='UTF16' limitLength='3'", L"", 0, 0, L"abcd", L"abc"},
        {"no limit", "", L"", 0, 0, L"abcdefgh", L"abcdefgh"},
        {"Enter and Tab are never inserted in one line", "", L"ab", 2, 2, L"\r\t", L"ab"},
    };
    for (const Case &c : cases) {
        ASSERT_NO_FATAL_FAILURE(OpenEdit(c.attributes));
        // The text goes in before the selection is set, because selStart and selEnd are positions
        // in that text.
        m_edit->put_text(CJvBSTR(c.before.c_str()));
        FocusEdit(m_edit);
        m_edit->SetSel(c.selStart, c.selEnd);
        TypeText(c.typed);
        EXPECT_EQ(c.after, TextOf(m_edit)) << c.name;
        // Closes this row's window so the next OpenEdit starts afresh. The test framework calls
        // TearDown once more after the body, so it has to bear being called twice.
        TearDown();
    }
}

TEST_F(EditFixture, PastesAreCutBackAtAWholeCharacterWithTheCaretAfterTheKeptPart)
{
    // The kept part is the longest run of whole characters that fits. abcd under GBK 5 has one
    // byte of room, so only x of xyz goes in at 2 and the caret lands at 3. Under UTF-8 7, a and
    // two CJK characters make 1 + 6 = 7. Under GBK 5 two CJK characters make 4, and the fifth byte
    // stays unused. The caret counts characters, not bytes.
    struct Case {
        const char *name;
        std::string attributes;
        std::wstring before;
        int at;
        std::wstring pasted, after;
        int caret;
    } cases[] = {
        {"six digits into an empty GBK box of 4", "limitType='GBK' limitLength='4'", L"", 0, L"123456", L"1234", 4},
        {"three letters between b and c, GBK 5", "limitType='GBK' limitLength='5'", L"abcd", 2, L"xyz", L"abxcd", 3},
        {"CJK text into UTF-8 of 7", "limitType='UTF8' limitLength='7'", L"a", 1, std::wstring(3, kZhong),
         L"a" + std::wstring(2, kZhong), 3},
        {"CJK text into GBK of 5: never half a character", "limitType='GBK' limitLength='5'", L"", 0,
         std::wstring(3, kZhong), std::wstring(2, kZhong), 2},
    };
    for (const Case &c : cases) {
        ASSERT_NO_FATAL_FAILURE(OpenEdit(c.attributes));
        m_edit->put_text(CJvBSTR(c.before.c_str()));
        FocusEdit(m_edit);
        m_edit->SetSel(c.at, c.at);
        // Each row sets the clipboard itself, since it is shared by the whole desktop and may hold
        // anything beforehand.
        SetClipboardText(c.pasted);
        PressChord(VK_CONTROL, 'V');
        EXPECT_EQ(c.after, TextOf(m_edit)) << c.name;
        EXPECT_EQ(std::make_pair(c.caret, c.caret), Selection()) << c.name;
        TearDown();
    }
}

TEST_F(EditFixture, CaretKeysAndSelectionEditWhereTheCaretIs)
{
    ASSERT_NO_FATAL_FAILURE(OpenEdit(""));
    FocusEdit(m_edit);
    TypeText(L"abc");
    // From the caret at 3, two steps left reach 1, so x gives axbc with the caret at 2. Shift+Home
    // then spans 0 to 2, and Z replaces ax, which leaves Zbc.
    PressKey(VK_LEFT);
    PressKey(VK_LEFT);
    TypeText(L"x");
    EXPECT_EQ(L"axbc", TextOf(m_edit));
    EXPECT_EQ(std::make_pair(2, 2), Selection());
    PressChord(VK_SHIFT, VK_HOME);
    EXPECT_EQ(std::make_pair(0, 2), Selection()) << "Shift+Home selects back to the start";
    TypeText(L"Z");
    EXPECT_EQ(L"Zbc", TextOf(m_edit)) << "typing replaces the selection";
    PressKey(VK_END);
    PressKey(VK_BACK);
    EXPECT_EQ(L"Zb", TextOf(m_edit));
}

TEST_F(EditFixture, TabLeavesTheBoxForTheNextOneWhichTakesTheTyping)
{
    ASSERT_NO_FATAL_FAILURE(OpenEdit(""));
    CComPtr<IFqEdit> second = Find<IFqEdit>(L"second");
    ASSERT_TRUE(second);
    HWND secondNative = nullptr;
    second->get_hwnd(&secondNative);
    FocusEdit(m_edit);
    TypeText(L"a");
    PressKey(VK_TAB);
    // GetFocus knows native windows only, so the second edit is recognised by its handle. Typing b
    // afterwards shows that the keys really go there.
    EXPECT_EQ(secondNative, GetFocus());
    TypeText(L"b");
    EXPECT_EQ(L"a", TextOf(m_edit)) << "no Tab character went in";
    EXPECT_EQ(L"b", TextOf(second));
}

TEST_F(EditFixture, NotificationsAreFiredAsTheElementsEventsAndAKeyCanBeSwallowed)
{
    ASSERT_NO_FATAL_FAILURE(OpenEdit(""));
    // Listening starts before the edit is focused, or the focus event counted below would be
    // missed.
    CComPtr<EventLog> log = ListenAll(m_edit);
    log->swallowEvent = FQEVT_EDIT_KEYDOWN;
    log->swallowKey = VK_LEFT;
    FocusEdit(m_edit);
    TypeText(L"ab");
    PressKey(VK_LEFT); // swallowed by the listener: the caret stays at the end
    TypeText(L"c");
    // Had the left arrow reached the native control, the caret would have stood between a and b
    // and the text would be acb.
    EXPECT_EQ(L"abc", TextOf(m_edit));
    EXPECT_GE(log->Count(FQEVT_EDIT_SETFOCUS), 1);
    // One change and one character event each for a, b and c. The arrow key adds to neither, as it
    // produces no character and leaves the text alone. Focus and key events are checked only for a
    // minimum.
    EXPECT_EQ(3, log->Count(FQEVT_EDIT_CHANGE));
    EXPECT_EQ(3, log->Count(FQEVT_EDIT_CHAR));
    EXPECT_GE(log->Count(FQEVT_EDIT_KEYDOWN), 1);
    EXPECT_GE(log->Count(FQEVT_EDIT_KEYUP), 1);
    EXPECT_EQ(0, log->Count(FQEVT_LCLICK));
}

const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kHintGrey = RGB(0x80, 0x80, 0x80);

TEST_F(EditFixture, HintShowsWhileEmptyAndUnfocusedAndGoesWithTheFocus)
{
    ASSERT_NO_FATAL_FAILURE(OpenEdit("defaultText='WWWW'"));
    // Lies inside the element's rect 10,10,210,40, so pixels on its outermost edge stay out of the
    // counts.
    const RECT box = {12, 12, 200, 38};
    EXPECT_GT(CountPixels(box, kHintGrey), 0) << "the hint on the white fill";
    FocusEdit(m_edit);
    EXPECT_EQ(0, CountPixels(box, kHintGrey)) << "focused: no hint";
    // The focus is also taken away, so that focus no longer explains a missing hint: the box is
    // now empty and unfocused, and only its being disabled keeps the hint off.
    m_edit->put_enable(FALSE);
    ::SetFocus(m_hwnd);
    SettleInput();
    EXPECT_EQ(0, CountPixels(box, kHintGrey)) << "disabled: no hint";
}

TEST_F(EditFixture, PixelsOfTheNormalFocusedDisabledAndPasswordLooks)
{
    // Three pure primaries, so one pixel colour tells which part was painted: green for the
    // background, blue for the native text, red for the element's own text.
    ASSERT_NO_FATAL_FAILURE(OpenEdit("text='WWWW' editBkColor='#00FF00' staticTextColor='#FF0000' editTextColor='#0000FF'"));
    const RECT box = {12, 12, 200, 38};
    EXPECT_GT(CountPixels(box, RGB(0, 255, 0)), 0) << "normal: the edit background";
    EXPECT_GT(CountPixels(box, RGB(0, 0, 255)), 0) << "normal: the edit text colour";
    FocusEdit(m_edit);
    EXPECT_GT(CountPixels(box, RGB(0, 0, 255)), 0) << "focused: still the edit's own look";
    m_edit->put_enable(FALSE);
    SettleInput();
    EXPECT_FALSE(IsWindowVisible(m_native)) << "disabled: the native window hides";
    EXPECT_GT(CountFadedRed(box), 0) << "disabled: the element paints in the static text colour, faded";
    // No green may remain: the edit background belongs to the native look, which is hidden by now.
    EXPECT_EQ(0, CountPixels(box, RGB(0, 255, 0)));
    TearDown();

    // Style 0x500000A0 has ES_PASSWORD: the native control shows masks; disabled, the element paints one
    // '*' per character.
    ASSERT_NO_FATAL_FAILURE(OpenEdit("text='ab' staticTextColor='#FF0000' style='1342177440'"));
    // 1342177440 is 0x500000A0: WS_CHILD, WS_VISIBLE, ES_AUTOHSCROLL (0x80) and ES_PASSWORD
    // (0x20).
    EXPECT_TRUE(GetWindowLongW(m_native, GWL_STYLE) & ES_PASSWORD);
    EXPECT_EQ(L"ab", TextOf(m_edit));
    m_edit->put_enable(FALSE);
    SettleInput();
    const int masked = CountFadedRed(box);
    // Without this check, two looks that both painted nothing would compare equal at 0 further
    // down.
    EXPECT_GT(masked, 0);
    TearDown();
    // The same rect and colour without the password style, so these stars are ordinary text and
    // serve as the reference for the count above.
    ASSERT_NO_FATAL_FAILURE(OpenEdit("text='**' staticTextColor='#FF0000'"));
    m_edit->put_enable(FALSE);
    SettleInput();
    EXPECT_EQ(CountFadedRed(box), masked) << "the password paints exactly as two stars";
}

TEST_F(EditFixture, PasswordStyleRefusesTheClipboardAndTheContextMenu)
{
    ASSERT_NO_FATAL_FAILURE(OpenEdit("text='secret' style='1342177440'"));
    FocusEdit(m_edit);
    // A known text makes each refusal visible: a copy or cut would replace kept with secret, and a
    // paste over the full selection would turn secret into kept.
    SetClipboardText(L"kept");
    m_edit->SetSel(0, -1);
    PressChord(VK_CONTROL, 'C');
    PressChord(VK_CONTROL, 'X');
    EXPECT_EQ(L"secret", TextOf(m_edit)) << "cut refused";
    PressChord(VK_CONTROL, 'V');
    EXPECT_EQ(L"secret", TextOf(m_edit)) << "paste refused";
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE data = GetClipboardData(CF_UNICODETEXT);
    // The clipboard owns this handle, so it is locked and copied but not freed, and the copy is
    // taken before the clipboard is closed.
    std::wstring clip = data ? static_cast<const wchar_t *>(GlobalLock(data)) : L"";
    if (data)
        GlobalUnlock(data);
    CloseClipboard();
    EXPECT_EQ(L"kept", clip) << "copy refused";
    EXPECT_EQ(0, SendMessageW(m_native, WM_RBUTTONDOWN, 0, MAKELPARAM(5, 5)));
}

TEST_F(EditFixture, MultiLineOnThenOffKeepsTheMultiLineBitAndRestoresHorizontalScrolling)
{
    ASSERT_NO_FATAL_FAILURE(OpenEdit(""));
    m_edit->put_multiLine(TRUE);
    DWORD style = 0;
    m_edit->get_style(&style);
    EXPECT_TRUE(style & ES_MULTILINE);
    EXPECT_TRUE(style & ES_WANTRETURN);
    // A multi-line edit control with ES_AUTOHSCROLL scrolls sideways instead of wrapping, so the
    // bit must go while the box is multi-line and return afterwards.
    EXPECT_FALSE(style & ES_AUTOHSCROLL);
    m_edit->put_multiLine(FALSE);
    m_edit->get_style(&style);
    EXPECT_TRUE(style & ES_MULTILINE) << "the native control cannot drop it";
    EXPECT_TRUE(style & ES_AUTOHSCROLL);
    EXPECT_FALSE(style & ES_WANTRETURN);
}

// The wheel messages each window is sent while a test step runs.
std::vector<std::pair<HWND, WPARAM>> g_wheels;

// A WH_CALLWNDPROC hook sees messages sent to windows of the hooked thread before their window
// procedure does; messages taken from the queue do not pass here. The procedure gets no context
// argument, hence the global list. It must hand each call on, and a negative code must not be
// examined.
LRESULT CALLBACK RecordWheel(int code, WPARAM wParam, LPARAM lParam)
{
    const CWPSTRUCT *sent = reinterpret_cast<const CWPSTRUCT *>(lParam);
    if (code >= 0 && sent->message == WM_MOUSEWHEEL)
        g_wheels.push_back({sent->hwnd, sent->wParam});
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// The edit hands the wheel to the framework window itself, so the native default that passes a wheel
// on to the parent window must not give the window a second, unmarked copy; a multi-line edit still
// scrolls by it. The framework window hands the notch back to the edit's native window to scroll it:
// the edit reports each notch once (a notch away from the user, then one towards the user).
TEST_F(EditFixture, AWheelReachesTheWindowOnceAndStillScrollsAMultiLineEdit)
{
    struct Case {
        bool multiLine;
        WORD keys;
    };
    const Case cases[] = {{false, 0}, {false, MK_CONTROL}, {false, MK_SHIFT}, {true, 0}, {true, MK_CONTROL}};
    UINT wheelLines = 3;
    // If the query fails, 3 stays in place as the expected number of lines.
    SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &wheelLines, 0);
    for (const Case &c : cases) {
        ASSERT_NO_FATAL_FAILURE(OpenEdit(c.multiLine ? "multiline='true'" : ""));
        if (c.multiLine) {
            std::wstring lines;
            // Thirty lines are more than the box can show, so there is something below to scroll
            // to.
            for (int i = 0; i < 30; ++i)
                lines += L"line\r\n";
            SetWindowTextW(m_native, lines.c_str());
        }
        FocusEdit(m_edit);
        CComPtr<EventLog> log = ListenAll(m_edit);
        // The hook covers this thread alone, and the procedure lies in this process, so no module
        // handle is needed.
        HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, RecordWheel, nullptr, GetCurrentThreadId());
        ASSERT_TRUE(hook);
        // Drops what earlier rows recorded, so the count below covers this row's notches only.
        g_wheels.clear();
        // Real notches over the edit, which the system sends to the focus window: one away from the user
        // (at the top already), then one towards the user, with the modifier of the case held.
        const WORD modifier = c.keys == MK_CONTROL ? VK_CONTROL : c.keys == MK_SHIFT ? VK_SHIFT : 0;
        // The pointer is placed first, then the modifier is held around both notches and released
        // at the end, so it cannot affect the next row.
        std::vector<RealInputStep> steps = {{RealInputStep::kMoveTo, kLeft + 50, kTop + 20, 0, 40}};
        if (modifier)
            steps.push_back({RealInputStep::kKeyDown, 0, 0, modifier, 30});
        steps.push_back({RealInputStep::kWheel, WHEEL_DELTA, 0, 0, 60});
        steps.push_back({RealInputStep::kWheel, -WHEEL_DELTA, 0, 0, 60});
        if (modifier)
            steps.push_back({RealInputStep::kKeyUp, 0, 0, modifier, 30});
        ASSERT_TRUE(PlayRealInput(steps, 80));
        SetCursorPos(900, 900);
        SettleInput();
        UnhookWindowsHookEx(hook);
        EXPECT_EQ(2, log->Count(FQEVT_EDIT_MOUSEWHEEL)) << "one event per notch; multi-line " << c.multiLine
                                                        << ", keys " << c.keys;
        EXPECT_EQ((std::vector<BOOL>{TRUE, FALSE}), log->wheelUps) << "multi-line " << c.multiLine << ", keys " << c.keys;
        int unmarkedToWindow = 0;
        // Counts wheel messages sent to the framework window without the kForwardedWheel bit.
        // Those with the bit come from the edit's own hand-over and are expected.
        for (const auto &sent : g_wheels)
            unmarkedToWindow += sent.first == m_hwnd && !(sent.second & CFqChildWndMsgForwarder::kForwardedWheel);
        EXPECT_EQ(0, unmarkedToWindow) << "multi-line " << c.multiLine << ", keys " << c.keys;
        // The notch up finds the text at its top and moves nothing; the notch down moves it by the
        // system's line count. With a setting of 3, the first visible line goes from 0 to 3. Rows
        // with a modifier are not checked for scrolling.
        if (c.multiLine && !c.keys) {
            EXPECT_EQ(static_cast<LRESULT>(wheelLines), SendMessageW(m_native, EM_GETFIRSTVISIBLELINE, 0, 0))
                << "scrolled once by the wheel";
        }
        TearDown();
    }
}

// A real wheel over a multi-line edit that the framework window gets: the left button was pressed on a
// button beside the edit and is held (the window has the capture), then the pointer moved over the edit.
// The route hands the wheel to the edit's native window, which scrolls: the edit answers that window as
// its focus window.
TEST_F(EditFixture, ARealWheelTheWindowGetsOverAMultiLineEditScrollsIt)
{
    m_markup = "<Win name='main' rect='0,0,320,120'><children>"
               "<Edit name='edit' rect='10,10,210,100' multiline='true'/>"
               "<Button name='beside' rect='230,10,300,40' text='x'/></children></Win>";
    Open(m_markup.c_str(), 320, 120);
    m_edit = Find<IFqEdit>(L"edit");
    ASSERT_TRUE(m_edit);
    m_edit->get_hwnd(&m_native);
    std::wstring lines;
    for (int i = 0; i < 30; ++i)
        lines += L"line\r\n";
    SetWindowTextW(m_native, lines.c_str());
    HWND focusWindow = nullptr;
    ASSERT_EQ(S_OK, m_edit->GetHwnd2(&focusWindow));
    EXPECT_EQ(m_native, focusWindow);
    SetForegroundWindow(m_hwnd);
    SettleInput();
    UINT wheelLines = 3;
    SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &wheelLines, 0);
    RECT r = {};
    // These are screen coordinates, so the move to the middle of the edit adds no kLeft or kTop,
    // unlike the move to the button.
    GetWindowRect(m_native, &r);
    HWND captured = nullptr;
    ASSERT_TRUE(PlayRealInput({{RealInputStep::kMoveTo, kLeft + 260, kTop + 25, 0, 60},
                               {RealInputStep::kLeftDown, 0, 0, 0, 80},
                               {RealInputStep::kMoveTo, (r.left + r.right) / 2, (r.top + r.bottom) / 2, 0, 80}}));
    // Read between the two input runs, while the button is still down: releasing it normally ends
    // the capture. It is compared only after the release has been played.
    captured = GetCapture();
    CComPtr<EventLog> log = ListenAll(m_edit);
    ASSERT_TRUE(PlayRealInput({{RealInputStep::kWheel, -WHEEL_DELTA, 0, 0, 80}, {RealInputStep::kLeftUp, 0, 0, 0, 80}}));
    EXPECT_EQ(m_hwnd, captured) << "the press beside the edit captured the pointer";
    EXPECT_EQ((std::vector<BOOL>{FALSE}), log->wheelUps) << "the edit reports the notch once";
    EXPECT_EQ(static_cast<LRESULT>(wheelLines), SendMessageW(m_native, EM_GETFIRSTVISIBLELINE, 0, 0))
        << "the edit scrolled one notch";
}

TEST(EditAlone, OperationsThatNeedTheWindowFailBeforeAttachment)
{
    MarkupScope scope;
    CComPtr<IFqEdit> edit;
    ASSERT_EQ(S_OK, Util::Fq::CreateObject(IID_IFqEdit, edit));
    BSTR text = nullptr;
    DWORD style = 0;
    EXPECT_EQ(E_FAIL, edit->get_text(&text));
    EXPECT_EQ(E_FAIL, edit->put_text(CJvBSTR(L"x")));
    EXPECT_EQ(E_FAIL, edit->put_defaultText(CJvBSTR(L"x")));
    EXPECT_EQ(E_FAIL, edit->ClearText());
    EXPECT_EQ(E_FAIL, edit->get_style(&style));
    EXPECT_EQ(E_FAIL, edit->AddStyle(ES_NUMBER));
    BOOL flag = FALSE;
    EXPECT_EQ(E_NOTIMPL, edit->get_readOnly(&flag));
    EXPECT_EQ(E_FAIL, edit->AttachTo(nullptr, nullptr)) << "no host frame: no window";
    // A value other than null shows that get_hwnd really writes null, rather than leaving the
    // variable untouched.
    HWND hwnd = reinterpret_cast<HWND>(1);
    edit->get_hwnd(&hwnd);
    EXPECT_EQ(nullptr, hwnd);
}

} // namespace

namespace {

// Built from markup and dropped, the text controls leave the live element count where it was (the
// first font string's shared default font made beforehand).
TEST(TextControlsLifetime, TreesOfTextControlsLeaveNoElementBehind)
{
    MarkupScope scope;
    {
        CComPtr<IFqFontString> first;
        ASSERT_EQ(S_OK, Util::Fq::CreateObject(IID_IFqFontString, first));
    }
    const char *const cases[] = {
        "<Frame rect='0,0,100,100'><children><Edit rect='0,0,50,20' text='a' defaultText='b'/></children></Frame>",
        "<Frame rect='0,0,100,100'><children><SpinControl rect='0,0,50,20'/></children></Frame>",
        "<Frame rect='0,0,100,100'><children><SpinControl rect='0,0,50,20'>"
        "<queryMethod><NumberSpinQuery/></queryMethod></SpinControl></children></Frame>",
        "<Frame rect='0,0,100,100'><children><HotKey rect='0,0,50,20'/></children></Frame>",
        "<Frame rect='0,0,100,100'><children><GifAnimation rect='0,0,50,20'/></children></Frame>",
    };
    for (const char *markup : cases) {
        // The count is taken anew in each round, so both must balance by themselves and something
        // left over in the first is not blamed on the second.
        for (int round = 0; round < 2; ++round) {
            const unsigned int before = GetFqElementCount();
            {
                // The inner block ends the last reference held here before the count is read;
                // Detach alone would still leave root alive.
                CComPtr<IFqElement> root;
                ASSERT_EQ(S_OK, scope.Build(markup, &root)) << markup;
                root->Detach();
            }
            EXPECT_EQ(before, GetFqElementCount()) << markup << " round " << round;
        }
    }
}

} // namespace
