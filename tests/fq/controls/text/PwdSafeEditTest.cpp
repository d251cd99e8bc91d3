// The safe password edit from markup in a real window, against our stand-in of the protected-input
// module (built into bin/standins and put where the control looks for it by each test): where it is
// loaded from, the record it gets, the calls that place, show, enable and focus it, the on-screen
// keyboard's messages, the value it answers, the library's lifetime over two controls, a module that
// cannot start (the attach fails, the process goes on) and no module at all (a plain password edit).
#include <gtest/gtest.h>

#include <string>

#include "atl/ComPtr.h"
#include "controls/text/CFqMaskedEditWnd.h"
#include "controls/text/CFqPwdSafeEdit.h"
#include "elements/controls/CFqCoControl.h"
#include "fq/FqElementApi.h"
#include "FqBubbleTip.h"
#include "FqPwdEdit.h"
#include "../basic/ControlsTestSupport.h"
#include "../../../../platform/qvsafeedit/QvSafeEditStandIn.h"
#include "TextTestSupport.h"

using atl::CComPtr;

namespace {

typedef tagQvSafeEditTestState StandInState;

// Cuts the executable's full path at its last backslash, so the result has no trailing separator
// and the callers add their own.
std::wstring ProgramFolder()
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder = path;
    return folder.substr(0, folder.find_last_of(L'\\'));
}

// The three paths are built in the order they stand here, and kSafeBaseCopy reads kSafeBaseFolder,
// so the folder has to stay above it.
const std::wstring kProgramCopy = ProgramFolder() + L"\\QvSafeEdit.dat";
const std::wstring kSafeBaseFolder = ProgramFolder() + L"\\SafeBase";
const std::wstring kSafeBaseCopy = kSafeBaseFolder + L"\\QvSafeEdit.dat";

class SafeEditFixture : public MarkupWindowFixture {
protected:
    // Copies left by a run that stopped midway would make the test without a module find one, so
    // the folders are emptied before each test too.
    void SetUp() override { RemoveCopies(); }
    // The control references go first and the copies last, because Windows does not delete a
    // library file while it is still loaded. One test calls this by hand at the end of each pass,
    // so it has to bear running twice in a row.
    void TearDown() override
    {
        m_edit = nullptr;
        m_second = nullptr;
        MarkupWindowFixture::TearDown();
        RemoveCopies();
    }
    static void RemoveCopies()
    {
        DeleteFileW(kProgramCopy.c_str());
        DeleteFileW(kSafeBaseCopy.c_str());
        // RemoveDirectoryW only takes an empty folder, so the file inside is deleted before it.
        // The results are ignored, since usually there is nothing to remove.
        RemoveDirectoryW(kSafeBaseFolder.c_str());
    }
    // A failed ASSERT in here only leaves this helper, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop the test as well. The variant changes the source file only;
    // the copy gets the name given in the target path.
    static void Install(const std::wstring &to, const wchar_t *variant = L"QvSafeEdit.dat")
    {
        if (to == kSafeBaseCopy)
            CreateDirectoryW(kSafeBaseFolder.c_str(), nullptr);
        const std::wstring from = ProgramFolder() + L"\\standins\\" + variant;
        ASSERT_TRUE(CopyFileW(from.c_str(), to.c_str(), FALSE)) << "the stand-in is built into bin/standins";
    }
    // The attributes are pasted into the first element's tag as they are. The second control takes
    // none and is looked up only when it was asked for.
    void OpenSafe(const std::string &attributes, bool two = false)
    {
        m_markup = "<Win name='main' rect='0,0,320,120'>"
                   "<background><Brush clrFrom='#FFFFFF' clrTo='#FFFFFF'/></background><children>"
                   "<PwdSafeEdit name='safe' rect='10,10,210,40' " +
                   attributes + "/>" + (two ? "<PwdSafeEdit name='second' rect='10,60,210,90'/>" : "") +
                   "</children></Win>";
        Open(m_markup.c_str(), 320, 120);
        m_edit = Find<IFqPwdSafeEdit>(L"safe");
        ASSERT_TRUE(m_edit);
        if (two)
            m_second = Find<IFqPwdSafeEdit>(L"second");
    }
    CFqPwdSafeEdit &Impl(IFqPwdSafeEdit *edit) { return *static_cast<CFqPwdSafeEdit *>(FqControlImpl(edit)); }
    // Looks the library up by the path the control reports, as it may come from either folder.
    // GetModuleHandleW adds no reference, so reading the state does not prolong the library's
    // life. With no library loaded the answer is a zeroed record; otherwise the reference points
    // into the module and is valid only until it unloads.
    StandInState &State()
    {
        HMODULE module = GetModuleHandleW(Impl(m_edit).ModulePath().c_str());
        typedef StandInState *(WINAPI * GetState)();
        auto get = module ? reinterpret_cast<GetState>(GetProcAddress(module, "QvEGetTestState")) : nullptr;
        static StandInState none = {};
        return get ? *get() : none;
    }
    HWND ModuleWindow()
    {
        HWND hwnd = nullptr;
        m_edit->get_hwnd(&hwnd);
        return hwnd;
    }
    // The value is compared as hex text. EXPECT rather than ASSERT is used because a function that
    // returns a value cannot contain a fatal assertion.
    std::string Value()
    {
        CComPtr<IJvBuffer> value;
        EXPECT_EQ(S_OK, m_edit->GetPassword(&value));
        return HexOf(value);
    }

    std::string m_markup;
    CComPtr<IFqPwdSafeEdit> m_edit;
    CComPtr<IFqPwdSafeEdit> m_second;
};

TEST_F(SafeEditFixture, WithoutTheModuleItSaysSoAndWorksAsAPlainPasswordEdit)
{
    ASSERT_NO_FATAL_FAILURE(OpenSafe("limitLength='3'"));
    // S_FALSE counts as success for SUCCEEDED(), so the exact code has to be compared to tell "no
    // module" from "module loaded".
    EXPECT_EQ(S_FALSE, m_edit->HasModule());
    EXPECT_EQ(E_FAIL, m_edit->ModuleAction());
    EXPECT_EQ(E_FAIL, m_edit->ModuleOption(1));
    HWND native = ModuleWindow();
    ASSERT_TRUE(native) << "the password edit's own window";
    EXPECT_TRUE(GetWindowLongW(native, GWL_STYLE) & ES_PASSWORD);
    Focus(m_edit);
    ::SetFocus(native);
    SettleInput();
    TypeText(L"abcd");
    EXPECT_EQ("900150983cd24fb0d6963f7d28e17f72", Value()) << "MD5 of abc: typed, limited to 3";
    // Works on what the typing left: abcd was cut to abc by the limit, and the backspace leaves
    // ab.
    m_edit->InputChar(VK_BACK);
    EXPECT_EQ("187ef4436122d1cc2f40dc2b92f0eba0", Value()) << "MD5 of ab";
    EXPECT_EQ(E_INVALIDARG, m_edit->GetPassword(nullptr));
}

TEST_F(SafeEditFixture, LoadedFromSafeBaseFirstThenFromTheProgramFolder)
{
    struct Case {
        const char *name;
        bool safeBase, program;
        std::wstring expected;
    } cases[] = {
        {"program folder only", false, true, kProgramCopy},
        {"both: SafeBase first", true, true, kSafeBaseCopy},
        {"SafeBase only", true, false, kSafeBaseCopy},
    };
    for (const Case &c : cases) {
        if (c.safeBase) {
            ASSERT_NO_FATAL_FAILURE(Install(kSafeBaseCopy));
        }
        if (c.program) {
            ASSERT_NO_FATAL_FAILURE(Install(kProgramCopy));
        }
        ASSERT_NO_FATAL_FAILURE(OpenSafe(""));
        EXPECT_EQ(S_OK, m_edit->HasModule()) << c.name;
        EXPECT_EQ(c.expected, Impl(m_edit).ModulePath()) << c.name;
        // Each pass has to start with no window, no loaded library and no copies: the next Install
        // could not overwrite a file that is still loaded, and a leftover program copy would turn
        // "SafeBase only" into the "both" case.
        TearDown();
    }
}

TEST_F(SafeEditFixture, TheModuleGetsItsRecordAndSitsOverTheElementInTheWindow)
{
    ASSERT_NO_FATAL_FAILURE(Install(kProgramCopy));
    ASSERT_NO_FATAL_FAILURE(OpenSafe("limitLength='6' padding='2,3,4,5'"));
    // A reference into the module's own memory, good for as long as the control keeps the library
    // loaded.
    const tagQvSafeEditInit &r = State().lastInit;
    EXPECT_EQ(reinterpret_cast<ULONG_PTR>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "LoadLibraryA")),
              r.loadLibraryA);
    EXPECT_EQ(reinterpret_cast<ULONG_PTR>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "SendMessageA")),
              r.sendMessageA);
    EXPECT_EQ(5u, r.value5a);
    EXPECT_EQ(5u, r.value5b);
    EXPECT_EQ(160u, r.value160);
    EXPECT_EQ(16u, r.value16);
    EXPECT_EQ(0x25CF, r.maskChar);
    EXPECT_EQ(0x00D8E9ECu, r.backColor);
    EXPECT_EQ(0x00FFFFFFu, r.frameColor);
    // The sign matters: a positive lfHeight asks for a cell height, a negative one for a character
    // height.
    EXPECT_EQ(8, r.font.lfHeight);
    EXPECT_EQ(FW_NORMAL, r.font.lfWeight);
    EXPECT_EQ(GB2312_CHARSET, r.font.lfCharSet);
    EXPECT_EQ(6, r.font.lfOutPrecision);
    EXPECT_EQ(std::wstring(L"Tahoma"), r.font.lfFaceName);
    EXPECT_EQ(6, State().lastLimit) << "limitLength reached the module";

    HWND window = ModuleWindow();
    ASSERT_TRUE(window);
    EXPECT_EQ(m_hwnd, GetParent(window)) << "moved into the created window";
    EXPECT_TRUE(IsWindowVisible(window));
    RECT placed;
    GetWindowRect(window, &placed);
    // GetWindowRect answers in screen coordinates. Passing the RECT as two points converts both
    // corners to the client area of the test window.
    MapWindowPoints(nullptr, m_hwnd, reinterpret_cast<POINT *>(&placed), 2);
    // The element's rect less its padding: 10+2=12, 10+3=13, 210-4=206 and 40-5=35.
    EXPECT_EQ(12, placed.left);
    EXPECT_EQ(13, placed.top);
    EXPECT_EQ(206, placed.right);
    EXPECT_EQ(35, placed.bottom);
}

TEST_F(SafeEditFixture, OnScreenKeyboardInputIsPostedToTheModuleWindowAndTheValueIsTheModules)
{
    ASSERT_NO_FATAL_FAILURE(Install(kProgramCopy));
    ASSERT_NO_FATAL_FAILURE(OpenSafe(""));
    struct Case {
        UINT character;
        int messages;
        WPARAM wParam;
        LPARAM lParam;
    } cases[] = {
        {'a', 1, 'A', 16}, // the stand-in's translation swaps the case
        {'B', 1, 'b', 16}, {VK_BACK, 1, 8, 18}, {'c', 1, 'C', 16}, {VK_CAPITAL, 0, 0, 0}, // a Caps Lock check only
    };
    for (const Case &c : cases) {
        // The counter runs on over the cases, so each one checks only the difference it made.
        const int before = State().inputMessages;
        EXPECT_EQ(S_OK, m_edit->InputChar(c.character));
        // The input is posted, not sent, so it arrives only once the message queue has been
        // pumped.
        PumpMessagesFor(30);
        EXPECT_EQ(c.messages, State().inputMessages - before) << c.character;
        // With no message the last parameters are still those of the previous case, so they are
        // not looked at.
        if (c.messages) {
            EXPECT_EQ(c.wParam, State().lastInputWParam) << c.character;
            EXPECT_EQ(c.lParam, State().lastInputLParam) << c.character;
        }
    }
    // a becomes A, B becomes b, the backspace removes that b, and c becomes C, which leaves AC.
    EXPECT_EQ("4144e097d2fa7a491cec2a7a4322f2bc", Value()) << "MD5 of AC";
    EXPECT_EQ(E_INVALIDARG, m_edit->GetPassword(nullptr));

    // Typed for real into the module's window once the element's default action focused it.
    m_edit->DoDefaultAction(0);
    SetForegroundWindow(m_hwnd);
    // Activating the window can move the focus to the top-level window itself, so the default
    // action runs again to put it back on the module's window before typing.
    m_edit->DoDefaultAction(0);
    SettleInput();
    EXPECT_EQ(ModuleWindow(), GetFocus());
    TypeText(L"xy");
    EXPECT_EQ("8efd6f418ad0bf81de1613afb0aa0a91", Value()) << "MD5 of ACxy";
}

TEST_F(SafeEditFixture, DisablingHidesAndDisablesTheModuleWindowAndTheOperationsReachIt)
{
    ASSERT_NO_FATAL_FAILURE(Install(kProgramCopy));
    ASSERT_NO_FATAL_FAILURE(OpenSafe(""));
    m_edit->put_enable(FALSE);
    PumpMessagesFor(30);
    // The module is told the opposite of the enable flag: put_enable(FALSE) arrives as 1 and TRUE
    // as 0.
    EXPECT_EQ(1, State().lastDisabled);
    EXPECT_EQ(0, State().lastShow);
    EXPECT_FALSE(IsWindowVisible(ModuleWindow()));
    m_edit->put_enable(TRUE);
    PumpMessagesFor(30);
    EXPECT_EQ(0, State().lastDisabled);
    EXPECT_EQ(1, State().lastShow);
    EXPECT_TRUE(IsWindowVisible(ModuleWindow()));
    const int actions = State().actionCalls;
    EXPECT_EQ(S_OK, m_edit->ModuleAction());
    EXPECT_EQ(actions + 1, State().actionCalls);
    EXPECT_EQ(S_OK, m_edit->ModuleOption(7));
    EXPECT_EQ(7, State().lastOption);
    EXPECT_EQ(E_NOTIMPL, m_edit->Reserved1());
    EXPECT_EQ(S_OK, m_edit->Reserved3());
}

TEST_F(SafeEditFixture, TheLibraryStaysWhileAnyControlHoldsAModuleObject)
{
    ASSERT_NO_FATAL_FAILURE(Install(kProgramCopy));
    // This count is shared by the whole process, so the checks are relative to its value before
    // the controls opened. The module's own liveObjects starts afresh with each load and can be
    // compared with a plain 2.
    const int before = CFqPwdSafeEdit::LiveModules();
    ASSERT_NO_FATAL_FAILURE(OpenSafe("", true));
    ASSERT_TRUE(m_second);
    EXPECT_EQ(before + 2, CFqPwdSafeEdit::LiveModules());
    EXPECT_EQ(2, State().liveObjects);
    m_second->Detach();
    m_second = nullptr;
    EXPECT_EQ(before + 1, CFqPwdSafeEdit::LiveModules());
    EXPECT_TRUE(GetModuleHandleW(kProgramCopy.c_str())) << "one control still holds it";
    // m_edit still holds the control here, so it is Detach that gives up the module object and,
    // with the last one, the library.
    m_edit->Detach();
    EXPECT_EQ(before, CFqPwdSafeEdit::LiveModules());
    EXPECT_FALSE(GetModuleHandleW(kProgramCopy.c_str())) << "freed with the last";
}

TEST_F(SafeEditFixture, AModuleThatCannotStartFailsTheAttachAndTheProcessGoesOn)
{
    // The failing variant is installed under the usual name, so the control finds and loads it
    // like the working one.
    ASSERT_NO_FATAL_FAILURE(Install(kProgramCopy, L"QvSafeEditFailing.dat"));
    CComPtr<IFqFrame> host;
    ASSERT_EQ(S_OK, Util::Fq::CreateObject(IID_IFqFrame, host));
    CComPtr<IFqPwdSafeEdit> edit;
    ASSERT_EQ(S_OK, Util::Fq::CreateObject(IID_IFqPwdSafeEdit, edit));
    // Attached by hand rather than through markup, so that the result of AttachTo itself can be
    // checked.
    EXPECT_EQ(E_FAIL, edit->AttachTo(host, nullptr));
    EXPECT_EQ(S_FALSE, edit->HasModule());
    EXPECT_FALSE(GetModuleHandleW(kProgramCopy.c_str())) << "not kept loaded";
}

TEST_F(SafeEditFixture, CapsLockTipFollowsTheFocusOverTheModuleToo)
{
    ASSERT_NO_FATAL_FAILURE(Install(kProgramCopy));
    ASSERT_NO_FATAL_FAILURE(OpenSafe(""));
    // The low bit of GetKeyState is the toggle state. The key is pressed only if Caps Lock was
    // off, and pressed again at the end, so the keyboard is left as it was found.
    const bool wasOn = (GetKeyState(VK_CAPITAL) & 1) != 0;
    if (!wasOn)
        PressKey(VK_CAPITAL);
    Focus(m_edit);
    PumpMessagesFor(60);
    IFqBubbleTip *tip = Impl(m_edit).CapsLockTip().Tip();
    HWND tipWindow = nullptr;
    if (tip)
        tip->GetHwnd(&tipWindow);
    EXPECT_TRUE(tipWindow && IsWindowVisible(tipWindow)) << "focused with Caps Lock on";
    m_edit->put_hidden(TRUE);
    PumpMessagesFor(60);
    // A null tipWindow would pass this check too; it is the earlier one, with the focus set, that
    // proves there was a tip to hide.
    EXPECT_FALSE(tipWindow && IsWindowVisible(tipWindow)) << "hidden: no tip";
    if (!wasOn)
        PressKey(VK_CAPITAL);
}

} // namespace
