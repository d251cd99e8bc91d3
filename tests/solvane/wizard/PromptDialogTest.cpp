// The prompt dialogs run modally, each answered by messages posted once it is initialised.
#include "CDlgCancelPrompt.h"
#include "CDlgPrompt.h"
#include "CDlgPromptShutApp.h"
#include "WizardResource.h"
#include "WizardTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// A dialog whose answers are posted once it is initialised.
template <class Base>
class Answered : public Base
{
public:
    // Runs inside OnInitDialog, before the modal loop handles input, so it should post its
    // messages and let them wait in the queue. If it is empty, nothing is posted and DoModal waits
    // for a real user.
    std::function<void(Answered&)> answer;
    // Copied during initialisation because the controls no longer exist once DoModal has returned.
    std::wstring upper;
    std::wstring lower;
    BOOL OnInitDialog() override
    {
        // The base goes first, so that the texts read below are the ones it has put in the
        // controls.
        const BOOL r = Base::OnInitDialog();
        upper = WindowText(GetDlgItem(this->m_hWnd, IDC_UPPER_TEXT));
        lower = WindowText(GetDlgItem(this->m_hWnd, IDC_LOWER_TEXT));
        if (answer)
            answer(*this);
        return r;
    }
};

void Click(HWND dlg, int id)
{
    PostMessageW(dlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(GetDlgItem(dlg, id)));
}

void Key(HWND target, UINT vk)
{
    // Posted rather than sent, so that the modal loop retrieves the key and can treat it as a
    // dialog key. The values mimic a real keystroke: a repeat count of 1, and on release the two
    // top bits for a key that was down and is now up.
    PostMessageW(target, WM_KEYDOWN, vk, 1);
    PostMessageW(target, WM_KEYUP, vk, 0xC0000001);
}

class PromptDialogTest : public ::testing::Test
{
protected:
    KeyedStrings m_strings;
};

TEST_F(PromptDialogTest, PromptAnswers)
{
    const struct
    {
        const char* name;
        std::function<void(HWND)> act;
        INT_PTR result;
    } cases[] = {
        {"continue", [](HWND d) { Click(d, IDC_PROMPT_RIGHT); }, IDOK},
        {"quit", [](HWND d) { Click(d, IDC_PROMPT_LEFT); }, IDCANCEL},
        {"escape", [](HWND d) { Key(GetDlgItem(d, IDC_PROMPT_RIGHT), VK_ESCAPE); }, IDCANCEL},
        {"close box", [](HWND d) { PostMessageW(d, WM_SYSCOMMAND, SC_CLOSE, 0); }, IDCANCEL},
        // Enter on the focused continue button does nothing; only the quit that follows answers.
        {"enter does nothing",
         [](HWND d) {
             // Tries Enter on the button, Enter on the dialog and a bare IDOK command. If one of
             // them closed the dialog, DoModal would return before the quit click and the result
             // would not be IDCANCEL.
             Key(GetDlgItem(d, IDC_PROMPT_RIGHT), VK_RETURN);
             Key(d, VK_RETURN);
             PostMessageW(d, WM_COMMAND, IDOK, 0);
             Click(d, IDC_PROMPT_LEFT);
         },
         IDCANCEL},
    };
    for (const auto& c : cases)
    {
        Answered<CDlgPrompt> dlg;
        dlg.SetIcon(LoadIconW(nullptr, IDI_INFORMATION));
        dlg.SetTexts(L"upper line", L"lower line");
        dlg.answer = [&](Answered<CDlgPrompt>& d) { c.act(d.m_hWnd); };
        EXPECT_EQ(c.result, dlg.DoModal()) << c.name;
        EXPECT_EQ(L"upper line", dlg.upper) << c.name;
        EXPECT_EQ(L"lower line", dlg.lower) << c.name;
    }
}

TEST_F(PromptDialogTest, CancelPromptRemembersTheRadioChosenOnOk)
{
    const struct
    {
        const char* name;
        int radio;  // 0: untouched
        int button;
        INT_PTR result;
        // The choice counts only on OK: in the last row the no-reminder radio is selected but
        // Cancel leaves the value at 1.
        int remind;
    } cases[] = {
        {"untouched, OK", 0, IDOK, IDOK, 1},
        {"do not remind, OK", IDC_RAD_NOPROMPT, IDOK, IDOK, 0},
        {"remind, OK", IDC_RAD_PROMPT, IDOK, IDOK, 1},
        {"do not remind, Cancel", IDC_RAD_NOPROMPT, IDCANCEL, IDCANCEL, 1},
    };
    for (const auto& c : cases)
    {
        Answered<CDlgCancelPrompt> dlg;
        // Starts as FALSE so that the check after DoModal fails if the callback never ran.
        BOOL initiallyRemind = FALSE;
        dlg.answer = [&](Answered<CDlgCancelPrompt>& d) {
            initiallyRemind = IsDlgButtonChecked(d.m_hWnd, IDC_RAD_PROMPT) == BST_CHECKED;
            // Posted ahead of the button click, so the radio has changed by the time OK or Cancel
            // is handled.
            if (c.radio)
                PostMessageW(GetDlgItem(d.m_hWnd, c.radio), BM_CLICK, 0, 0);
            Click(d.m_hWnd, c.button);
        };
        EXPECT_EQ(c.result, dlg.DoModal()) << c.name;
        EXPECT_TRUE(initiallyRemind) << c.name;
        EXPECT_EQ(c.remind, dlg.IsRemindNextTime()) << c.name;
    }
}

TEST_F(PromptDialogTest, ShutAppGivesOneResultPerButton)
{
    const struct
    {
        const char* name;
        std::function<void(HWND)> act;
        // Force close ends with 0, which differs from both IDOK (1) and IDCANCEL (2), so the
        // caller can tell the three answers apart.
        INT_PTR result;
    } cases[] = {
        {"force close", [](HWND d) { Click(d, IDC_FORCE_CLOSE); }, 0},
        {"continue", [](HWND d) { Click(d, IDOK); }, IDOK},
        {"quit", [](HWND d) { Click(d, IDCANCEL); }, IDCANCEL},
        {"escape", [](HWND d) { Key(GetDlgItem(d, IDOK), VK_ESCAPE); }, IDCANCEL},
    };
    for (const auto& c : cases)
    {
        Answered<CDlgPromptShutApp> dlg;
        // Set before DoModal, since the two lines checked below are captured during initialisation
        // and already contain the name.
        dlg.SetProductName(L"Nq");
        // Starts as TRUE, so the check cannot pass unless the window style was really read.
        BOOL hasCloseBox = TRUE;
        dlg.answer = [&](Answered<CDlgPromptShutApp>& d) {
            hasCloseBox = (GetWindowLongW(d.m_hWnd, GWL_STYLE) & WS_SYSMENU) != 0;
            c.act(d.m_hWnd);
        };
        EXPECT_EQ(c.result, dlg.DoModal()) << c.name;
        EXPECT_FALSE(hasCloseBox);
        EXPECT_EQ(L"tip1 Nq", dlg.upper);
        EXPECT_EQ(L"     tip2 Nq", dlg.lower);
    }
}

}  // namespace
