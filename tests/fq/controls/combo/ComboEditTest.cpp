// The combo edit from markup in a real window, driven by real mouse and keyboard input: a click on its
// button enters editing mode (the native window focused, its text selected), Enter and a click
// elsewhere leave it (the button showing the typed text, or the default text for none), each change
// fired as 992; its measured width in both modes and within its bounds; a disabled combo edit keeps its
// look; the limit type its length uses.
#include <gtest/gtest.h>

#include <string>

#include "atl/ComPtr.h"
#include "fq/FqEventIds.h"
#include "FqButton.h"
#include "FqComboEdit.h"
#include "RealInput.h"
#include "controls/combo/CFqComboEdit.h"
#include "../basic/ControlsTestSupport.h"
#include "../text/TextTestSupport.h"
#include "ComboTestSupport.h"

using atl::CComPtr;
using atl::CComQIPtr;

namespace {

// The combo edit and a button beside it in a window at (kLeft, kTop) of the screen.
const int kLeft = 120, kTop = 140;
const RECT kEdit = {10, 10, 150, 32};
const RECT kOther = {10, 60, 150, 84};
const COLORREF kEditBkg = RGB(0xE0, 0x10, 0x10);

class ComboEditFixture : public MarkupWindowFixture {
protected:
    void TearDown() override
    {
        m_log = nullptr;
        m_edit = nullptr;
        MarkupWindowFixture::TearDown();
    }
    void OpenEdit(const std::string &attributes, const std::string &inner = "")
    {
        const std::string markup =
            "<Win name='main' rect='0,0,300,120'><background><Brush clrFrom='#FFFFFF' clrTo='#FFFFFF'/></background>"
            "<children><ComboEdit name='edit' rect='" + Rect(kEdit) + "' defaultText='Name' " + attributes + ">" + inner +
            "</ComboEdit>"
            "<Button name='other' rect='" + Rect(kOther) + "' text='Other'/></children></Win>";
        CComPtr<IFqElement> root;
        ASSERT_EQ(S_OK, m_scope.Build(markup.c_str(), &root));
        m_win.QueryFrom(root);
        ASSERT_TRUE(m_win);
        ASSERT_EQ(S_OK, m_win->CreateWin(nullptr, WS_POPUP | WS_VISIBLE, 0, L"combo edit", kLeft, kTop, 300, 120,
                                         nullptr, nullptr));
        m_win->GetHwnd(&m_hwnd);
        ASSERT_TRUE(m_hwnd);
        SetForegroundWindow(m_hwnd);
        PumpMessages();
        m_edit = Find<IFqComboEdit>(L"edit");
        ASSERT_TRUE(m_edit);
        m_log = ListenAll(m_edit);
    }
    static std::string Rect(const RECT &r)
    {
        return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
               std::to_string(r.bottom);
    }
    void ClickInWindow(const RECT &r)
    {
        ComboInput::ClickAt(kLeft + (r.left + r.right) / 2, kTop + (r.top + r.bottom) / 2);
        PumpMessages();
    }
    COLORREF PixelAt(POINT p)
    {
        RedrawWindow(m_hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        PumpMessages();
        HDC dc = GetDC(m_hwnd);
        const COLORREF c = GetPixel(dc, p.x, p.y);
        ReleaseDC(m_hwnd, dc);
        return c;
    }
    HWND Native()
    {
        HWND hwnd = nullptr;
        m_edit->GetEditHwnd(&hwnd);
        return hwnd;
    }
    int Mode()
    {
        int mode = -1;
        m_edit->get_mode(&mode);
        return mode;
    }
    std::wstring ButtonText()
    {
        CComPtr<IFqButton> button = ButtonOf();
        CJvBSTR text;
        if (button)
            button->get_text(&text);
        return text.GetString();
    }
    CComPtr<IFqButton> ButtonOf()
    {
        CComPtr<IFqButton> button;
        CComPtr<IFqFrame> child;
        CComQIPtr<IFqFrame> frame(m_edit.p);
        if (frame && SUCCEEDED(frame->GetChild(0, &child)) && child)
            button.QueryFrom(child);
        return button;
    }
    SIZE Measure()
    {
        SIZE size = {-1, -1};
        CComQIPtr<IFqCalcSizeSupporter> measure(m_edit.p);
        if (measure)
            measure->CalcSize(-1, -1, &size);
        return size;
    }
    SIZE MeasureButton()
    {
        SIZE size = {-1, -1};
        CComQIPtr<IFqCalcSizeSupporter> measure(ButtonOf().p);
        if (measure)
            measure->CalcSize(-1, -1, &size);
        return size;
    }

    CComPtr<IFqComboEdit> m_edit;
    CComPtr<EventLog> m_log;
};

TEST_F(ComboEditFixture, AClickEditsAndEnterOrAClickElsewhereShowsTheText)
{
    ASSERT_NO_FATAL_FAILURE(OpenEdit("text='abc' border='4,4,4,4'",
                                     "<editBkg><Brush clrFrom='#E01010' clrTo='#E01010'/></editBkg>"));
    const POINT ring = {kEdit.left + 1, kEdit.top + 1}; // inside the border, outside the native window
    EXPECT_NE(kEditBkg, PixelAt(ring)) << "no edit background while displaying";
    EXPECT_EQ(FQCOMBOEDIT_DISPLAY, Mode());
    EXPECT_EQ(L"abc", ButtonText());
    EXPECT_FALSE(IsWindowVisible(Native())) << "display mode: the button only";

    ClickInWindow(kEdit);
    EXPECT_EQ(FQCOMBOEDIT_EDITING, Mode());
    EXPECT_TRUE(IsWindowVisible(Native()));
    EXPECT_EQ(Native(), GetFocus());
    EXPECT_EQ(MAKELONG(0, 3), SendMessageW(Native(), EM_GETSEL, 0, 0)) << "all the text selected";
    EXPECT_EQ(1, m_log->Count(FQEVT_COMBOEDIT_MODECHANGE));
    CComQIPtr<IFqFrame> button(ButtonOf().p);
    ASSERT_TRUE(button);
    BOOL hidden = FALSE;
    button->get_hidden(&hidden);
    EXPECT_TRUE(hidden) << "the native window in the button's place";
    EXPECT_EQ(kEditBkg, PixelAt(ring)) << "the edit background around the native window";
    RECT native = {0, 0, 0, 0};
    GetWindowRect(Native(), &native);
    EXPECT_EQ(kLeft + kEdit.left + 4, native.left) << "inset by the border";
    EXPECT_EQ(kTop + kEdit.bottom - 4, native.bottom);

    TypeText(L"xyz"); // replaces the selection
    PlayRealInput({RealInputStep{RealInputStep::kKey, 0, 0, VK_RETURN, 60}});
    EXPECT_EQ(FQCOMBOEDIT_DISPLAY, Mode());
    EXPECT_FALSE(IsWindowVisible(Native()));
    EXPECT_EQ(L"xyz", ButtonText());
    button->get_hidden(&hidden);
    EXPECT_FALSE(hidden);
    CJvBSTR text;
    ASSERT_EQ(S_OK, m_edit->get_text(&text));
    EXPECT_STREQ(L"xyz", text.GetString());
    EXPECT_EQ(2, m_log->Count(FQEVT_COMBOEDIT_MODECHANGE)) << "Enter leaves editing once";

    // Cleared while editing, then a click elsewhere: the default text on the button.
    ClickInWindow(kEdit);
    ASSERT_EQ(FQCOMBOEDIT_EDITING, Mode());
    PlayRealInput({RealInputStep{RealInputStep::kKey, 0, 0, VK_BACK, 60}});
    ClickInWindow(kOther);
    EXPECT_EQ(FQCOMBOEDIT_DISPLAY, Mode());
    EXPECT_EQ(L"Name", ButtonText());
    EXPECT_EQ(4, m_log->Count(FQEVT_COMBOEDIT_MODECHANGE)) << "the focus leaving ends editing once";
}

// The width follows the text: the button's width and 2 in display mode, its width and the text's length
// and 5 (at most 15) while editing, 25 x 20 for an empty text while editing; then the bounds.
TEST_F(ComboEditFixture, TheWidthFollowsTheTextWithinItsBounds)
{
    ASSERT_NO_FATAL_FAILURE(OpenEdit(""));
    struct Case {
        const wchar_t *text;
        int mode;
        int extra; // over the button's own width; -1: the empty editing size
    } const cases[] = {
        {L"abc", FQCOMBOEDIT_DISPLAY, 2},
        {L"abc", FQCOMBOEDIT_EDITING, 8},
        {L"twelve chars", FQCOMBOEDIT_EDITING, 15},
        {L"", FQCOMBOEDIT_EDITING, -1},
    };
    for (const Case &c : cases) {
        ASSERT_EQ(S_OK, m_edit->put_text(CJvBSTR(c.text)));
        m_edit->put_mode(c.mode);
        PumpMessages();
        const SIZE button = MeasureButton(), size = Measure();
        if (c.extra < 0) {
            EXPECT_EQ(CFqComboEdit::kEmptyEditingWidth, size.cx) << "empty";
            EXPECT_EQ(CFqComboEdit::kEmptyEditingHeight, size.cy) << "empty";
            continue;
        }
        EXPECT_GT(button.cx, 10) << c.text << ": the button measures its text";
        EXPECT_EQ(button.cx + c.extra, size.cx) << c.text << " mode " << c.mode;
        EXPECT_EQ(button.cy, size.cy) << c.text;
    }
    m_edit->put_mode(FQCOMBOEDIT_DISPLAY);
    struct Bound {
        const wchar_t *text;
        int maxWidth, minWidth, width;
    } const bounds[] = {
        {L"a text far longer than eighty pixels", 80, -1, 80},
        {L"a", -1, 40, 40},
    };
    for (const Bound &b : bounds) {
        m_edit->put_maxWidth(b.maxWidth);
        m_edit->put_minWidth(b.minWidth);
        m_edit->put_text(CJvBSTR(b.text));
        EXPECT_EQ(b.width, Measure().cx) << b.text;
    }
}

TEST_F(ComboEditFixture, ADisabledComboEditKeepsItsLookAndFiresNothing)
{
    ASSERT_NO_FATAL_FAILURE(OpenEdit("text='abc' enable='false'"));
    EXPECT_EQ(E_FAIL, m_edit->put_mode(FQCOMBOEDIT_EDITING));
    EXPECT_EQ(FQCOMBOEDIT_EDITING, Mode()) << "the mode is kept";
    EXPECT_FALSE(IsWindowVisible(Native()));
    EXPECT_EQ(0, m_log->Count(FQEVT_COMBOEDIT_MODECHANGE));
    EXPECT_EQ(E_INVALIDARG, m_edit->put_mode(7)) << "neither mode";
    EXPECT_EQ(E_INVALIDARG, m_edit->GetEditHwnd(nullptr));
    EXPECT_EQ(E_INVALIDARG, m_edit->SetButtonValue(nullptr));
}

// A length set before any type counts in the window's own type, GBK bytes; a type set first counts in it.
TEST_F(ComboEditFixture, TheLimitLengthCountsInTheLimitType)
{
    ASSERT_NO_FATAL_FAILURE(OpenEdit(""));
    struct Case {
        int type; // 0: none set
        int length;
        const wchar_t *kept;
    } const cases[] = {
        {0, 4, L"\u4E2D\u6587"},       // two bytes each in GBK
        {2, 4, L"\u4E2D"},             // three bytes each in UTF-8
        {3, 4, L"\u4E2D\u6587\u5B57"}, // one unit each
    };
    for (const Case &c : cases) {
        m_edit->put_limitType(c.type);
        m_edit->put_limitLength(c.length);
        m_edit->put_text(CJvBSTR(L"\u4E2D\u6587\u5B57"));
        CJvBSTR text;
        m_edit->get_text(&text);
        EXPECT_STREQ(c.kept, text.GetString()) << "type " << c.type;
    }
    int type = -1;
    m_edit->get_limitType(&type);
    EXPECT_EQ(3, type);
}

} // namespace
