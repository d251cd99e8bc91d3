// The password edit from markup in a real window, typed into with real keyboard input: what is kept
// (the digest of the password, never the characters in the window), the caret keys, what changes
// nothing (the clipboard, Tab, Enter, Shift selections), the limit, the on-screen keyboard with its key
// map, the text form, the Caps Lock tip and the pixels of the masked text.
#include <gtest/gtest.h>

#include <string>

#include "atl/ComPtr.h"
#include "controls/text/CFqCapsLockTip.h"
#include "controls/text/CFqMaskedEditWnd.h"
#include "controls/text/CFqPwdEdit.h"
#include "elements/controls/CFqCoControl.h"
#include "fq/FqElementApi.h"
#include "fq/FqEventIds.h"
#include "FqPwdEdit.h"
#include "windows/CFqBubbleTip.h"
#include "../basic/ControlsTestSupport.h"
#include "RealInput.h"
#include "TextTestSupport.h"

using atl::CComPtr;

namespace {

// Types into a password edit with real keys and checks that its native window holds one mask per
// stored UTF-16 unit, while the password is kept apart and can be read only as a digest or in a
// text form with fillers. The fixture opens the window, focuses the edit and reads four views of
// it: digest, text form, window text and selection. Most tests change the password by one route,
// such as keys, window messages or the on-screen keyboard calls, and then compare those views,
// which must agree. Caps Lock belongs to the whole desktop, so the fixture puts it back on the way
// out.
const wchar_t kMask = 0x25CF;

class PwdEditFixture : public MarkupWindowFixture {
protected:
    // Safe to repeat, as loops call it per row and the test framework calls it again: the flag is
    // cleared after the key press, so Caps Lock is not toggled twice. The element is released
    // before the base class closes the window.
    void TearDown() override
    {
        if (m_capsLockOn) // the shared keyboard is left as it was found
            PressKey(VK_CAPITAL);
        m_capsLockOn = false;
        m_edit = nullptr;
        MarkupWindowFixture::TearDown();
    }
    // A password edit and a text box after it in the tab order.
    void OpenPwd(const std::string &attributes)
    {
        // The second box gives Tab and the focus tests somewhere to go. The attributes are spliced
        // into the tag unchanged, so they must be well formed.
        m_markup = "<Win name='main' rect='0,0,320,120' tabGroup='true'>"
                   "<background><Brush clrFrom='#FFFFFF' clrTo='#FFFFFF'/></background><children>"
                   "<PwdEdit name='pwd' rect='10,10,210,40' tabOrder='1' " +
                   attributes +
                   "/>"
                   "<Edit name='next' rect='10,60,210,90' tabOrder='2'/>"
                   "</children></Win>";
        Open(m_markup.c_str(), 320, 120);
        m_edit = Find<IFqPwdEdit>(L"pwd");
        ASSERT_TRUE(m_edit);
        m_edit->get_hwnd(&m_native);
        ASSERT_TRUE(m_native);
    }
    // As in the text box tests, both the framework's focus and the native window's focus are set,
    // and pending messages run before the caller types.
    void FocusPwd()
    {
        Focus(m_edit);
        ::SetFocus(m_native);
        SettleInput();
    }
    // The cast relies on m_edit having been found as an IFqPwdEdit. The reference is borrowed and
    // good only while m_edit is held.
    CFqPwdEdit &Impl() { return *static_cast<CFqPwdEdit *>(FqControlImpl(m_edit)); }
    // The digest in hex. An empty password must also give S_OK, with an empty buffer and so an
    // empty string.
    std::string Digest()
    {
        CComPtr<IJvBuffer> digest;
        EXPECT_EQ(S_OK, m_edit->GetPassword(&digest));
        return HexOf(digest);
    }
    // The password itself, read from the text form: the last character of each block.
    std::wstring Kept()
    {
        BSTR form = nullptr;
        if (FAILED(m_edit->GetMaskedText(&form)))
            return L"(none)";
        // The length is taken from the BSTR itself, so the copy would not stop at a null character
        // among the fillers.
        const std::wstring text(form, SysStringLen(form));
        SysFreeString(form);
        const size_t a = text.find(L'a');
        // The form is a number n, the letter a, then blocks of n characters whose last one is
        // real. For 3axxqxx1xxw the a is at 1 and n is 3, so positions 4, 7 and 10 give q1w. Text
        // without a leading number makes std::stoi throw, and the loop needs n to be at least 1 to
        // advance.
        const int n = std::stoi(text.substr(0, a));
        std::wstring kept;
        for (size_t end = a + n; end < text.size(); end += n)
            kept.push_back(text[end]);
        return kept;
    }
    // Asks the native window itself, not the element, so a password character that slipped into it
    // would show up here. The buffer holds 255 characters, more than these tests type.
    std::wstring WindowText()
    {
        wchar_t text[256] = {};
        GetWindowTextW(m_native, text, 256);
        return text;
    }
    std::pair<int, int> Selection()
    {
        DWORD s = 0, e = 0;
        // The positions come back through the two pointers, since the message's return value has
        // only 16 bits for each.
        SendMessageW(m_native, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
        return {static_cast<int>(s), static_cast<int>(e)};
    }
    void SetCapsLock(bool on)
    {
        // The low bit of GetKeyState is the toggle state. The key only flips that state, so it is
        // pressed just when the state differs from the one wanted.
        if ((GetKeyState(VK_CAPITAL) & 1) != (on ? 1 : 0)) {
            PressKey(VK_CAPITAL);
            // Flipped with each press, so it records whether the lamp now differs from how it was
            // found, not whether it is on. Found on, then set off and on again, it goes true and
            // back to false, and TearDown has nothing to undo.
            m_capsLockOn = !m_capsLockOn;
        }
        PumpMessagesFor(60);
    }
    // Pixels of the window that pass the test.
    template <class Test>
    int CountWhere(RECT r, Test test)
    {
        // Repaints first, so the count reflects the state the test has just set up.
        Repaint();
        HDC dc = GetDC(m_hwnd);
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                n += test(GetPixel(dc, x, y)) ? 1 : 0;
        ReleaseDC(m_hwnd, dc);
        return n;
    }
    // Text painted in a red: red well above green and blue.
    int CountReddish(RECT r)
    {
        // Half-faded red over white is about 255,127,127 and counts, as 255 exceeds 187. White
        // does not, as 255 is below 255 + 60; the sum is an int and does not wrap.
        return CountWhere(r,
                          [](COLORREF c) { return GetRValue(c) > GetGValue(c) + 60 && GetGValue(c) == GetBValue(c); });
    }
    int CountDark(RECT r)
    {
        // Pale edge pixels of smoothed text have channels of 100 or more and are left out, so
        // mostly the solid part of each mask is counted.
        return CountWhere(r, [](COLORREF c) { return GetRValue(c) < 100 && GetGValue(c) < 100 && GetBValue(c) < 100; });
    }

    std::string m_markup;
    CComPtr<IFqPwdEdit> m_edit;
    HWND m_native = nullptr;
    // True while an odd number of Caps Lock presses made by SetCapsLock is still to be undone.
    bool m_capsLockOn = false;
};

TEST_F(PwdEditFixture, TypedCharactersStayOutOfTheWindowAndTheDigestIsTheirs)
{
    ASSERT_NO_FATAL_FAILURE(OpenPwd(""));
    EXPECT_TRUE(GetWindowLongW(m_native, GWL_STYLE) & ES_PASSWORD);
    FocusPwd();
    CComPtr<EventLog> log = ListenAll(m_edit);
    // Typing ab, stepping left and typing x stores axb. The order shows that the stored password
    // follows the caret of the window, although the window itself holds only masks.
    TypeText(L"ab");
    PressKey(VK_LEFT);
    TypeText(L"x");
    EXPECT_EQ(std::wstring(3, kMask), WindowText()) << "the native window holds masks only";
    BSTR text = nullptr;
    ASSERT_EQ(S_OK, m_edit->get_text(&text));
    // The element's own text property gives masks as well, so the password does not leak through
    // get_text.
    EXPECT_EQ(std::wstring(3, kMask), std::wstring(text));
    SysFreeString(text);
    EXPECT_EQ("b1a555a659bce81b6a19d06bb011ec31", Digest()) << "MD5 of axb";
    // Three characters make three changes; the left arrow adds none.
    EXPECT_EQ(3, log->Count(FQEVT_EDIT_CHANGE)) << "one change per character";
    EXPECT_EQ(3, log->Count(FQEVT_EDIT_CHAR));
}

TEST_F(PwdEditFixture, CaretKeysMoveWithoutSelectingAndDeletingFollowsTheCaret)
{
    ASSERT_NO_FATAL_FAILURE(OpenPwd(""));
    FocusPwd();
    TypeText(L"abc");
    // From 3, Shift+Left goes to 2 and Shift+Home to 0, each time with start equal to end. Delete
    // then removes a, and End with Backspace removes c, which leaves b.
    PressChord(VK_SHIFT, VK_LEFT);
    EXPECT_EQ(std::make_pair(2, 2), Selection()) << "Shift never extends a selection";
    PressChord(VK_SHIFT, VK_HOME);
    EXPECT_EQ(std::make_pair(0, 0), Selection());
    PressKey(VK_DELETE);
    EXPECT_EQ("5360af35bde9ebd8f01f492dc059593c", Digest()) << "MD5 of bc";
    PressKey(VK_END);
    PressKey(VK_BACK);
    EXPECT_EQ("92eb5ffee6ae2fec3ad71c777531578f", Digest()) << "MD5 of b";
    EXPECT_EQ(std::wstring(1, kMask), WindowText());
}

// Input that must change neither the password nor the window: each after typing "ab".
TEST_F(PwdEditFixture, ClipboardTabEnterAndModifiedDeletesChangeNothing)
{
    const std::string ab = "187ef4436122d1cc2f40dc2b92f0eba0";
    struct Case {
        const char *name;
        // The lambdas capture nothing, so they convert to plain function pointers; the window they
        // act on has to be passed in.
        void (*act)(HWND native);
    } cases[] = {
        {"Ctrl+V", [](HWND) { PressChord(VK_CONTROL, 'V'); }},
        {"Shift+Insert", [](HWND) { PressChord(VK_SHIFT, VK_INSERT); }},
        {"WM_PASTE", [](HWND native) { SendMessageW(native, WM_PASTE, 0, 0); }},
        {"Ctrl+Z", [](HWND) { PressChord(VK_CONTROL, 'Z'); }},
        {"Enter", [](HWND) { TypeText(L"\r"); }},
        {"Ctrl+Backspace", [](HWND) { PressChord(VK_CONTROL, VK_BACK); }},
        {"Ctrl+Delete at the start",
         [](HWND native) {
             // The caret goes to the start because Delete at the end has nothing in front of it,
             // and the row would pass without proving anything.
             SendMessageW(native, EM_SETSEL, 0, 0);
             PressChord(VK_CONTROL, VK_DELETE);
         }},
        {"Shift+Delete of a selection",
         [](HWND native) {
             // Both characters are selected, so an accepted cut would empty the box.
             SendMessageW(native, EM_SETSEL, 0, 2);
             PressChord(VK_SHIFT, VK_DELETE);
         }},
    };
    for (const Case &c : cases) {
        ASSERT_NO_FATAL_FAILURE(OpenPwd(""));
        FocusPwd();
        TypeText(L"ab");
        // There must be text to paste, or the paste rows would pass on an empty clipboard.
        SetClipboardText(L"pasted");
        c.act(m_native);
        EXPECT_EQ(ab, Digest()) << c.name;
        EXPECT_EQ(std::wstring(2, kMask), WindowText()) << c.name;
        TearDown();
    }
}

TEST_F(PwdEditFixture, DoubleClickSelectsAllAndRightClickMovesTheCaretWithoutAMenu)
{
    ASSERT_NO_FATAL_FAILURE(OpenPwd(""));
    FocusPwd();
    TypeText(L"abcd");
    // Sent straight to the native window. All four characters are selected, so the z typed next
    // leaves a single mask.
    SendMessageW(m_native, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(3, 5));
    EXPECT_EQ(std::make_pair(0, 4), Selection());
    TypeText(L"z");
    EXPECT_EQ(std::wstring(1, kMask), WindowText()) << "typing replaced the whole selection";
    // x = 1 lies before the only mask, so the caret moves from 1, where typing left it, to 0.
    EXPECT_EQ(0, SendMessageW(m_native, WM_RBUTTONDOWN, 0, MAKELPARAM(1, 5)));
    EXPECT_EQ(std::make_pair(0, 0), Selection()) << "the caret went under the pointer";
    EXPECT_EQ(nullptr, FindWindowW(L"#32768", nullptr)) << "no context menu";
}

// A menu window made on this thread while the hook is set: the system's popup menus have the class
// "#32768".
class MenuWatch {
public:
    // Starts the shared count from zero. Two watches alive at once share it, so one must be read
    // before the next is made, as the right-click test does.
    MenuWatch()
    {
        s_seen = 0;
        m_hook = SetWindowsHookExW(WH_CBT, &Proc, nullptr, GetCurrentThreadId());
    }
    // The hook must go when the watch does, or it would stay on the thread and count into later
    // tests.
    ~MenuWatch() { UnhookWindowsHookEx(m_hook); }
    int Seen() const { return s_seen; }

private:
    static LRESULT CALLBACK Proc(int code, WPARAM wParam, LPARAM lParam)
    {
        wchar_t name[16] = {};
        // At HCBT_CREATEWND, wParam is the handle of the window being made, and its class name can
        // already be read. The name has six characters, so the buffer of 16 holds it whole.
        if (code == HCBT_CREATEWND && GetClassNameW(reinterpret_cast<HWND>(wParam), name, 16) &&
            std::wstring(name) == L"#32768")
            ++s_seen;
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
    // Static because the system calls Proc without an object to count into.
    static int s_seen;
    HHOOK m_hook;
};
int MenuWatch::s_seen = 0;

// A real right click (press and release) near the left edge of a box, then Escape, which closes a menu
// that came up.
void RightClickNearTheLeftEdge(HWND native)
{
    RECT r = {};
    GetWindowRect(native, &r);
    // Screen coordinates, three pixels in from the left edge: near enough to the first character
    // for the caret to land before it.
    const int x = r.left + 3, y = (r.top + r.bottom) / 2;
    // The long wait after the release gives a menu time to appear. Escape belongs to the same run
    // of input because an open menu has its own message loop and would hold this thread until
    // something closed it.
    ASSERT_TRUE(PlayRealInput({{RealInputStep::kMoveTo, x, y, 0, 60},
                               {RealInputStep::kRightDown, 0, 0, 0, 60},
                               {RealInputStep::kRightUp, 0, 0, 0, 400},
                               {RealInputStep::kKey, 0, 0, VK_ESCAPE, 100}},
                              150));
}

TEST_F(PwdEditFixture, ARealRightClickMovesTheCaretAndOpensNoMenu)
{
    ASSERT_NO_FATAL_FAILURE(OpenPwd(""));
    SetForegroundWindow(m_hwnd);
    FocusPwd();
    TypeText(L"abcd");
    // Watching starts just before the click, so only a menu that the click brings up is counted.
    MenuWatch menus;
    RightClickNearTheLeftEdge(m_native);
    EXPECT_EQ(0, menus.Seen()) << "the native edit menu opened";
    EXPECT_EQ(std::make_pair(0, 0), Selection()) << "the caret went under the pointer";
    EXPECT_EQ(m_native, GetFocus());
    EXPECT_EQ(L"abcd", Kept());
    TearDown();

    // A text box in the password style shows no menu either.
    m_markup = "<Win name='main' rect='0,0,320,120'><children>"
               "<Edit name='box' rect='10,10,210,40' text='secret' style='1342177440'/></children></Win>";
    Open(m_markup.c_str(), 320, 120);
    CComPtr<IFqEdit> box = Find<IFqEdit>(L"box");
    ASSERT_TRUE(box);
    HWND native = nullptr;
    box->get_hwnd(&native);
    SetForegroundWindow(m_hwnd);
    MenuWatch boxMenus;
    RightClickNearTheLeftEdge(native);
    EXPECT_EQ(0, boxMenus.Seen()) << "the password-style box opened the native edit menu";
}

// After typing "ab", each message that would change the window's text either takes the password along
// or is refused: the window always shows one mask per character of the password.
TEST_F(PwdEditFixture, EveryChangeOfTheWindowTextTakesThePasswordAlongOrIsRefused)
{
    // Each row starts from ab and names what must be kept. With limit 3, the text with control
    // characters first loses the tab, return and line feed, giving pqrs, and is then cut to pqr.
    // EM_REPLACESEL at 1 puts QR between a and b; at 2 with limit 3 only x of xyz fits. Where both
    // the host's EM_LIMITTEXT and the element's own limit are set, here 3 and 10, the lower one
    // holds.
    struct Case {
        const char *name;
        const char *attributes;
        void (*act)(HWND native, IFqPwdEdit *edit);
        std::wstring kept;
    } cases[] = {
        {"all selected, WM_CLEAR", "",
         [](HWND native, IFqPwdEdit *) {
             SendMessageW(native, EM_SETSEL, 0, -1);
             SendMessageW(native, WM_CLEAR, 0, 0);
         },
         L""},
        {"first selected, WM_CLEAR", "",
         [](HWND native, IFqPwdEdit *) {
             SendMessageW(native, EM_SETSEL, 0, 1);
             SendMessageW(native, WM_CLEAR, 0, 0);
         },
         L"b"},
        {"WM_SETTEXT empty", "", [](HWND native, IFqPwdEdit *) { SetWindowTextW(native, L""); }, L""},
        {"WM_SETTEXT", "", [](HWND native, IFqPwdEdit *) { SetWindowTextW(native, L"xyz"); }, L"xyz"},
        {"WM_SETTEXT with control characters, limit 3", "limitLength='3'",
         [](HWND native, IFqPwdEdit *) { SetWindowTextW(native, L"p\tq\r\nrs"); }, L"pqr"},
        {"put_text", "", [](HWND, IFqPwdEdit *edit) { edit->put_text(CJvBSTR(L"pq")); }, L"pq"},
        {"EM_REPLACESEL at the caret", "",
         [](HWND native, IFqPwdEdit *) {
             SendMessageW(native, EM_SETSEL, 1, 1);
             SendMessageW(native, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"QR"));
         },
         L"aQRb"},
        {"EM_REPLACESEL of a selection with nothing", "",
         [](HWND native, IFqPwdEdit *) {
             SendMessageW(native, EM_SETSEL, 0, 2);
             SendMessageW(native, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(L""));
         },
         L""},
        {"EM_REPLACESEL past the limit", "limitLength='3'",
         [](HWND native, IFqPwdEdit *) {
             SendMessageW(native, EM_SETSEL, 2, 2);
             SendMessageW(native, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"xyz"));
         },
         L"abx"},
        {"the host's EM_LIMITTEXT below the own limit, then typed past it", "limitLength='10'",
         [](HWND native, IFqPwdEdit *) {
             // Brings the text to abc, exactly the 3 that the host's limit allows, so d and e must
             // both be refused.
             TypeText(L"c");
             SendMessageW(native, EM_SETSEL, 3, 3);
             SendMessageW(native, EM_LIMITTEXT, 3, 0);
             TypeText(L"de");
         },
         L"abc"},
        {"the host's EM_LIMITTEXT without an own limit, then typed past it", "",
         [](HWND native, IFqPwdEdit *) {
             SendMessageW(native, EM_LIMITTEXT, 3, 0);
             TypeText(L"cde");
         },
         L"abc"},
        {"EM_REPLACESEL past the host's EM_LIMITTEXT", "",
         [](HWND native, IFqPwdEdit *) {
             SendMessageW(native, EM_LIMITTEXT, 3, 0);
             SendMessageW(native, EM_SETSEL, 2, 2);
             SendMessageW(native, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"xyz"));
         },
         L"abx"},
        {"WM_CHAR backspace alone", "", [](HWND native, IFqPwdEdit *) { SendMessageW(native, WM_CHAR, 8, 0); },
         L"a"},
        {"WM_IME_CHAR", "", [](HWND native, IFqPwdEdit *) { SendMessageW(native, WM_IME_CHAR, 'x', 0); }, L"abx"},
        {"WM_KEYDOWN backspace alone", "",
         [](HWND native, IFqPwdEdit *) { SendMessageW(native, WM_KEYDOWN, VK_BACK, 0); }, L"ab"},
        {"WM_CHAR line feed, tab, delete, Ctrl+C, V, X, Z", "",
         [](HWND native, IFqPwdEdit *) {
             // Control codes sent as characters: accepted as text they would be stored, and
             // treated as commands they would touch the clipboard or undo. The password must stay
             // ab either way.
             for (WPARAM ch : {10, 9, 0x7F, 3, 0x16, 0x18, 0x1A})
                 SendMessageW(native, WM_CHAR, ch, 0);
         },
         L"ab"},
        {"read-only: backspace, Delete, WM_CLEAR, a character", "",
         [](HWND native, IFqPwdEdit *edit) {
             // Once it is read-only, each following message would otherwise alter ab: Delete has a
             // character ahead of it at position 0, and WM_CLEAR has everything selected.
             edit->put_readOnly(TRUE);
             SendMessageW(native, WM_CHAR, 8, 0);
             SendMessageW(native, EM_SETSEL, 0, 0);
             SendMessageW(native, WM_KEYDOWN, VK_DELETE, 0);
             SendMessageW(native, EM_SETSEL, 0, -1);
             SendMessageW(native, WM_CLEAR, 0, 0);
             SendMessageW(native, WM_CHAR, 'z', 0);
         },
         L"ab"},
    };
    for (const Case &c : cases) {
        ASSERT_NO_FATAL_FAILURE(OpenPwd(c.attributes));
        FocusPwd();
        TypeText(L"ab");
        c.act(m_native, m_edit);
        PumpMessagesFor(20);
        // Both views are compared: the kept password alone could be right while the window shows a
        // different number of masks, and the reverse.
        EXPECT_EQ(c.kept, Kept()) << c.name;
        EXPECT_EQ(std::wstring(c.kept.size(), kMask), WindowText()) << c.name;
        // An empty password gives an empty digest, not the MD5 of zero bytes, so a caller can tell
        // it from a real one.
        if (c.kept.empty()) {
            EXPECT_EQ("", Digest()) << c.name << ": the digest of a password no longer shown";
        }
        TearDown();
    }
}

TEST_F(PwdEditFixture, TabLeavesForTheNextBoxAndTheTabIsNotStored)
{
    ASSERT_NO_FATAL_FAILURE(OpenPwd(""));
    CComPtr<IFqEdit> next = Find<IFqEdit>(L"next");
    HWND nextNative = nullptr;
    next->get_hwnd(&nextNative);
    FocusPwd();
    TypeText(L"a");
    PressKey(VK_TAB);
    EXPECT_EQ(nextNative, GetFocus());
    EXPECT_EQ("0cc175b9c0f1b6a831c399e269772661", Digest()) << "MD5 of a";
}

TEST_F(PwdEditFixture, TheLimitStopsTypingAndTheOnScreenKeyboard)
{
    ASSERT_NO_FATAL_FAILURE(OpenPwd("limitLength='4'"));
    FocusPwd();
    TypeText(L"12345");
    EXPECT_EQ("81dc9bdb52d04dc20036dbd8313ed055", Digest()) << "MD5 of 1234: the fifth is not stored";
    EXPECT_EQ(std::wstring(4, kMask), WindowText());
    // A full box is no error: the call still answers S_OK and adds nothing.
    EXPECT_EQ(S_OK, m_edit->InputChar('9'));
    EXPECT_EQ(std::wstring(4, kMask), WindowText()) << "full";
    // Backspace from the on-screen keyboard removes the 4, which makes room, so 9 turns 123 into
    // 1239.
    m_edit->InputChar(VK_BACK);
    m_edit->InputChar('9');
    EXPECT_EQ("b3ba8f1bee1238a2f37603d90b58898d", Digest()) << "MD5 of 1239";
    EXPECT_EQ(std::make_pair(4, 4), Selection()) << "the caret at the end";
    TearDown();

    ASSERT_NO_FATAL_FAILURE(OpenPwd(""));
    m_edit->InputChar('a');
    EXPECT_EQ("", Digest()) << "without a limit the on-screen keyboard adds nothing";
}

// A character of two UTF-16 units (U+1F600) is stored whole or not at all against the limit.
TEST_F(PwdEditFixture, ACharacterOfTwoUnitsGoesInWholeOrNotAtAll)
{
    // A surrogate pair. With ab already there, limit 3 would need 2 + 2 = 4, so the pair is
    // refused and c takes the last unit. Limit 4 is filled exactly by the pair, and c is refused.
    // A limit of 0 means no limit.
    const std::wstring smile = L"\xD83D\xDE00";
    struct Case {
        const char *limit;
        std::wstring after; // what was kept after "ab" and the character, then "c"
    } cases[] = {
        {"3", L"abc"},        // one unit of room: refused whole, and c takes the room
        {"4", L"ab" + smile}, // two units: in, and c finds no room
        {"0", L"ab" + smile + L"c"},
    };
    for (const Case &c : cases) {
        ASSERT_NO_FATAL_FAILURE(OpenPwd(std::string("limitLength='") + c.limit + "'"));
        FocusPwd();
        TypeText(L"ab" + smile + L"c");
        // Masks are counted per UTF-16 unit, so ab and the pair show four masks, not three.
        EXPECT_EQ(std::wstring(c.after.size(), kMask), WindowText()) << c.limit;
        EXPECT_EQ(c.after, Kept()) << c.limit;
        TearDown();
    }
}

TEST_F(PwdEditFixture, TheKeyMapTranslatesOnlyOnScreenKeyboardPresses)
{
    // lo '0', hi '9': a code is stored as '0' + the last position (from 8 down to 1) holding it.
    static const BYTE table[] = {'0', '9', 'x', '5', '2', '8', '0', '9', '1', '4', '3', '6'};
    ASSERT_NO_FATAL_FAILURE(OpenPwd(""));
    m_edit->SetKeyMap(table);
    FocusPwd();
    TypeText(L"37a", 1); // as the on-screen keyboard sends it
    EXPECT_EQ("328c4784bf8181d06097180532eada24", Digest()) << "3 -> 8, 7 (absent) -> 0, a outside the range";
    // Empties the password but leaves the map set, so the next digest covers the second typing
    // alone and shows that real keys pass the map by.
    m_edit->Clear();
    TypeText(L"37a");
    EXPECT_EQ("bf6fac7e14a502c2f0e5a16242d3a9b2", Digest()) << "typed keys are not translated";
}

TEST_F(PwdEditFixture, DigestCoversTheFirstSixteenBytesAndAnEmptyPasswordGivesAnEmptyBuffer)
{
    ASSERT_NO_FATAL_FAILURE(OpenPwd(""));
    EXPECT_EQ(E_INVALIDARG, m_edit->GetPassword(nullptr));
    EXPECT_EQ("", Digest());
    FocusPwd();
    // Twenty characters, of which only a to p enter the digest. Passwords that agree in their
    // first sixteen bytes therefore have the same digest.
    TypeText(L"abcdefghijklmnopqrst");
    EXPECT_EQ("1d64dce239c4437b7736041db089e1b9", Digest()) << "MD5 of abcdefghijklmnop";
}

TEST_F(PwdEditFixture, TheTextFormCarriesThePasswordToAnotherEditAndBadFormsAreRefused)
{
    ASSERT_NO_FATAL_FAILURE(OpenPwd(""));
    FocusPwd();
    TypeText(L"q1w");
    BSTR form = nullptr;
    ASSERT_EQ(S_OK, m_edit->GetMaskedText(&form));
    // Copied by its stored length and then freed, because the form is needed after the window it
    // came from is gone.
    const std::wstring kept(form, SysStringLen(form));
    SysFreeString(form);
    EXPECT_EQ(std::wstring::npos, kept.find(L"q1w")) << "the characters sit among fillers";
    TearDown();

    // A new, empty edit, so everything checked from here on can only have come from the form.
    ASSERT_NO_FATAL_FAILURE(OpenPwd(""));
    EXPECT_EQ(S_OK, m_edit->SetMaskedText(CJvBSTR(kept.c_str())));
    EXPECT_EQ("905ae45f6a0193ff3b56669c21c533b7", Digest()) << "MD5 of q1w";
    EXPECT_EQ(std::wstring(3, kMask), WindowText());
    EXPECT_EQ(std::make_pair(3, 3), Selection());
    // The four ways to be malformed: a block length of 0, no number before the a, something other
    // than digits in the number, and 4 characters after the a, which blocks of 3 do not divide.
    // The password set before must survive each refusal.
    for (const wchar_t *bad : {L"0aabc", L"abc", L"x5aabcde", L"3aabcd"}) {
        EXPECT_EQ(E_INVALIDARG, m_edit->SetMaskedText(CJvBSTR(bad))) << bad;
        EXPECT_EQ("905ae45f6a0193ff3b56669c21c533b7", Digest()) << bad;
    }
    // Stores two stars as if they were a password, so the digest is that of the stars themselves.
    EXPECT_EQ(S_OK, m_edit->SetPlaceholder(2));
    EXPECT_EQ("514faf5a71b4f0f67374c388f37aa0d7", Digest()) << "MD5 of **";
    EXPECT_EQ(std::wstring(2, kMask), WindowText());
    // An empty form is accepted, unlike the malformed ones, and clears the password and the masks.
    EXPECT_EQ(S_OK, m_edit->SetMaskedText(CJvBSTR(L"")));
    EXPECT_EQ("", Digest());
    EXPECT_EQ(L"", WindowText());
}

TEST_F(PwdEditFixture, KeyStampsSwallowTheAnnouncedPressOnly)
{
    // The low byte of a stamp is the key code: 0x41 is A. The press matches at exactly the stamp's
    // time and the release at one more, so a press at stamp + 1 or another key does not match. A
    // stamp of 0 matches nothing, not even key 0 at time 0.
    struct Case {
        DWORD stamp, time;
        WPARAM key;
        bool up, matches;
    } cases[] = {
        {0x12345641, 0x12345641, 'A', false, true},
        {0x12345641, 0x12345642, 'A', true, true},
        {0x12345641, 0x12345641, 'B', false, false},
        {0x12345641, 0x12345642, 'A', false, false},
        {0, 0, 0, false, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.matches, CFqMaskedEditWnd::MatchesStamp(c.stamp, c.time, c.key, c.up)) << std::hex << c.stamp;

    // Delivered: a stamped key down, its character and its key up are swallowed; the next press is not.
    ASSERT_NO_FATAL_FAILURE(OpenPwd(""));
    FocusPwd();
    // The current tick count with its low byte replaced by the key code, which gives the form that
    // MatchesStamp compares.
    const DWORD stamp = (GetTickCount() & ~0xFFu) | 'A';
    m_edit->AddKeyStamp(stamp);
    INPUT input[2] = {};
    for (INPUT &i : input) {
        i.type = INPUT_KEYBOARD;
        i.ki.wVk = 'A';
    }
    // SendInput lets the sender choose the event's time, and this is how the press is recognised:
    // the stamp for the down, the stamp plus one for the up.
    input[0].ki.time = stamp;
    input[1].ki.time = stamp + 1;
    input[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, input, sizeof(INPUT));
    SettleInput();
    TypeText(L"b");
    EXPECT_EQ("92eb5ffee6ae2fec3ad71c777531578f", Digest()) << "MD5 of b";
    // The same key at stamp + 2 and stamp + 3 is no longer announced, so its character is stored
    // after the b.
    input[0].ki.time = stamp + 2;
    input[1].ki.time = stamp + 3;
    SendInput(2, input, sizeof(INPUT));
    SettleInput();
    EXPECT_EQ("07159c47ee1b19ae4fb9c40d480856c4", Digest()) << "MD5 of ba: the same press unannounced";
}

TEST_F(PwdEditFixture, CapsLockShowsTheTipWhileFocusedAndLosingTheFocusHidesIt)
{
    ASSERT_NO_FATAL_FAILURE(OpenPwd(""));
    // The lamp may be on from before the test, so it is switched off before the box gets the
    // focus.
    SetCapsLock(false);
    FocusPwd();
    PumpMessagesFor(60);
    EXPECT_EQ(nullptr, Impl().CapsLockTip().Tip()) << "no tip while Caps Lock is off";
    SetCapsLock(true);
    // Null until the tip is first needed, as checked above, so it is fetched only after Caps Lock
    // has been switched on.
    IFqBubbleTip *tip = Impl().CapsLockTip().Tip();
    ASSERT_TRUE(tip) << "Caps Lock pressed in the box";
    HWND tipWindow = nullptr;
    tip->GetHwnd(&tipWindow);
    EXPECT_TRUE(tipWindow && IsWindowVisible(tipWindow));
    EXPECT_EQ(FQARROW_TOPLEFT, static_cast<CFqBubbleTip *>(FqControlImpl(tip))->Arrow());

    CComPtr<IFqEdit> next = Find<IFqEdit>(L"next");
    Focus(next);
    PumpMessagesFor(60);
    EXPECT_FALSE(IsWindowVisible(tipWindow)) << "the focus went to the other box";
    // The same tip window is checked again, so focus and Caps Lock hide and show it without its
    // handle changing.
    FocusPwd();
    PumpMessagesFor(60);
    EXPECT_TRUE(IsWindowVisible(tipWindow)) << "back, with Caps Lock still on";
    SetCapsLock(false);
    EXPECT_FALSE(IsWindowVisible(tipWindow)) << "Caps Lock off";
}

TEST(CapsLockTipPlace, TheArrowPointsAtTheLeftEdgeTwoThirdsDown)
{
    // The point is left - 6 and top + height * 2 / 3 in whole numbers: 100 - 6 = 94 and 50 + 30 *
    // 2 / 3 = 70. A height of 1 gives 2 / 3 = 0, so the arrow stays at the top. Negative screen
    // positions, as on a monitor to the left, work the same way.
    struct Case {
        RECT screen;
        POINT expected;
    } cases[] = {
        {{100, 50, 300, 80}, {94, 70}},
        {{0, 0, 10, 1}, {-6, 0}},
        {{-20, 10, 0, 40}, {-26, 30}},
    };
    for (const Case &c : cases) {
        const POINT at = CFqCapsLockTip::ArrowPoint(c.screen);
        EXPECT_EQ(c.expected.x, at.x);
        EXPECT_EQ(c.expected.y, at.y);
    }
}

TEST_F(PwdEditFixture, MarginsFromMarkup)
{
    ASSERT_NO_FATAL_FAILURE(OpenPwd("leftMargin='5' rightMargin='7'"));
    // EM_GETMARGINS packs both values into one result: the left margin in the low word, the right
    // one in the high word.
    const DWORD margins = static_cast<DWORD>(SendMessageW(m_native, EM_GETMARGINS, 0, 0));
    EXPECT_EQ(5, LOWORD(margins));
    EXPECT_EQ(7, HIWORD(margins));
}

// The masked text's pixels: the native window's masks, and the element's own painting of them while
// disabled, depend on the count only, never on the characters.
TEST_F(PwdEditFixture, PixelsShowTheCountOfCharactersOnly)
{
    const RECT box = {12, 12, 200, 38};
    int typedShown = 0, typedPainted = 0;
    for (int round = 0; round < 2; ++round) {
        ASSERT_NO_FATAL_FAILURE(OpenPwd("staticColor='#FF0000'"));
        FocusPwd();
        // Two passwords of three characters, one wide and one narrow. If anything of the
        // characters themselves were painted, the pixel counts of the two rounds would differ.
        TypeText(round == 0 ? L"Wm@" : L"il.");
        // Read before the edit is disabled, since the native window is hidden after that.
        const int shown = CountDark(box);
        EXPECT_GT(shown, 0) << "the masks in the native window";
        m_edit->put_enable(FALSE);
        SettleInput();
        EXPECT_FALSE(IsWindowVisible(m_native));
        const int painted = CountReddish(box);
        EXPECT_GT(painted, 0) << "disabled: the element paints the masks in the static colour";
        if (round == 0) {
            typedShown = shown;
            typedPainted = painted;
        } else {
            EXPECT_EQ(typedShown, shown) << "wide and narrow characters look the same";
            EXPECT_EQ(typedPainted, painted);
        }
        TearDown();
    }
}

TEST(PwdEditAlone, CreatedThroughTheClassTableAndWindowOperationsFailBeforeAttachment)
{
    MarkupScope scope;
    CComPtr<IFqPwdEdit> edit;
    ASSERT_EQ(S_OK, Util::Fq::CreateObject(IID_IFqPwdEdit, edit));
    BSTR text = nullptr;
    BOOL flag = FALSE;
    EXPECT_EQ(E_FAIL, edit->get_text(&text));
    EXPECT_EQ(E_FAIL, edit->put_text(CJvBSTR(L"x")));
    EXPECT_EQ(E_FAIL, edit->Clear());
    EXPECT_EQ(E_FAIL, edit->put_defaultText(CJvBSTR(L"x")));
    EXPECT_EQ(E_NOTIMPL, edit->get_multiline(&flag));
    EXPECT_EQ(E_NOTIMPL, edit->get_styleFlags(&flag));
    EXPECT_EQ(E_FAIL, edit->AttachTo(nullptr, nullptr));
    // Starts as something other than null, so the check proves that the call wrote to it.
    HWND hwnd = reinterpret_cast<HWND>(1);
    edit->get_hwnd(&hwnd);
    EXPECT_EQ(nullptr, hwnd);
}

// A Caps Lock check asked for just before the edit goes finds nothing to call.
TEST_F(PwdEditFixture, ACheckPendingWhenTheEditGoesReturnsAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(OpenPwd(""));
    FocusPwd();
    m_edit->InputChar(VK_CAPITAL);
    // Taken while the edit and its window still exist, so the count must fall once they are gone.
    const unsigned int before = GetFqElementCount();
    m_edit->Detach();
    m_edit = nullptr;
    // The base version is called directly, as m_edit has already been let go. The messages pumped
    // afterwards include the pending check, which must find no edit to act on.
    MarkupWindowFixture::TearDown();
    PumpMessagesFor(60);
    EXPECT_LT(GetFqElementCount(), before) << "the edit and its window went";
}

TEST(PwdEditLifetime, TreesWithPasswordEditsLeaveNoElementBehind)
{
    MarkupScope scope;
    const char *markup =
        "<Frame rect='0,0,100,100'><children><PwdEdit rect='0,0,50,20' limitLength='3'/></children></Frame>";
    for (int round = 0; round < 2; ++round) {
        const unsigned int before = GetFqElementCount();
        {
            // The tree's last reference held here goes at the end of this block, before the count
            // is compared.
            CComPtr<IFqElement> root;
            ASSERT_EQ(S_OK, scope.Build(markup, &root));
            root->Detach();
        }
        EXPECT_EQ(before, GetFqElementCount()) << "round " << round;
    }
}

// The clipboard keys the native control handles without a WM_PASTE, WM_CUT or WM_COPY of its own: a
// text box in the password style refuses them as the password edit does.
TEST_F(PwdEditFixture, ThePasswordStyleOfTheTextBoxRefusesTheClipboardKeysToo)
{
    m_markup = "<Win name='main' rect='0,0,320,120'><children>"
               "<Edit name='box' rect='10,10,210,40' text='secret' style='1342177440'/></children></Win>";
    Open(m_markup.c_str(), 320, 120);
    CComPtr<IFqEdit> box = Find<IFqEdit>(L"box");
    ASSERT_TRUE(box);
    HWND native = nullptr;
    box->get_hwnd(&native);
    Focus(box);
    ::SetFocus(native);
    SettleInput();
    SetClipboardText(L"kept");
    // Position 6 is the end of secret, so an accepted paste would show as secretkept.
    SendMessageW(native, EM_SETSEL, 6, 6);
    PressChord(VK_SHIFT, VK_INSERT);
    wchar_t text[64] = {};
    GetWindowTextW(native, text, 64);
    EXPECT_EQ(std::wstring(L"secret"), text) << "Shift+Insert pasted";
    // Everything is selected for both keys: Ctrl+Insert would copy and Shift+Delete would cut. The
    // window text alone reveals only the cut, so the clipboard is read as well to catch a copy.
    SendMessageW(native, EM_SETSEL, 0, -1);
    PressChord(VK_CONTROL, VK_INSERT);
    PressChord(VK_SHIFT, VK_DELETE);
    GetWindowTextW(native, text, 64);
    EXPECT_EQ(std::wstring(L"secret"), text) << "Shift+Delete cut";
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE data = GetClipboardData(CF_UNICODETEXT);
    std::wstring clip = data ? static_cast<const wchar_t *>(GlobalLock(data)) : L"";
    if (data)
        GlobalUnlock(data);
    CloseClipboard();
    EXPECT_EQ(L"kept", clip) << "copied or cut to the clipboard";
}

} // namespace
