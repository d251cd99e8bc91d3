// The text static in a real window: click and default-action order, the width cap of its measure,
// its drawing read back, and its attributes from a markup node built in code.
#include <gtest/gtest.h>

#include <vector>

#include "atl/ComPtr.h"
#include "controls/basic/CFqStatic.h"
#include "fq/FqEventIds.h"
#include "fq/FqMetadataApi.h"
#include "fq/FqObjectApi.h"
#include "jv/JvData.h"
#include "jv/JvString.h"
#include "FqStatic.h"
#include "FqWin.h"
#include "PumpMessages.h"
#include "TestDispatchObject.h"

using atl::CComPtr;

namespace {

// One event as the recorder keeps it. The bag itself is not kept, just what was found in it during
// the call, so the tests can check it after the sender has finished.
struct Heard {
    int id;
    bool hasBag, defaultAction, hasPoint;
};

class Recorder : public TestStackDispatch<IFqEventListener, &IID_IFqEventListener> {
public:
    STDMETHOD(OnEvent)(int id, IFqEventSupporter *, IJvData *args) override
    {
        Heard h = {id, args != nullptr, false, false};
        BOOL b = FALSE;
        int x = 0;
        if (args) {
            // Both parts are needed: a bag without the key and a bag whose key is FALSE both leave
            // the flag false.
            h.defaultAction = SUCCEEDED(Util::Metadata::GetBOOL(args, L"bDefaultAction", &b)) && b;
            h.hasPoint = SUCCEEDED(Util::Metadata::Get(args, L"nX", &x));
        }
        // Other ids, such as those for focus or pointer entry, are dropped here, so the tests can
        // compare whole sequences exactly.
        if (id == FQEVT_STATICCLICK || id == FQEVT_LCLICK || id == FQEVT_COMMAND || id == FQEVT_KEYDOWN)
            heard.push_back(h);
        return S_OK;
    }
    std::vector<int> Ids() const
    {
        std::vector<int> ids;
        for (const Heard &h : heard)
            ids.push_back(h.id);
        return ids;
    }
    std::vector<Heard> heard;
};

// EXPECT is used because gtest's ASSERT macros return without a value and so do not compile in a
// function that returns one.
CComPtr<IFqStatic> NewStatic()
{
    CComPtr<IFqStatic> label;
    EXPECT_EQ(S_OK, Util::Fq::CreateObject(IID_IFqStatic, label));
    return label;
}

class StaticInWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(S_OK, Util::Fq::CreateObject(IID_IFqWin, m_win));
        ASSERT_EQ(S_OK, m_win->CreateWin(nullptr, WS_POPUP | WS_VISIBLE, 0, L"static", 100, 50, 240, 100, nullptr,
                                         nullptr));
        m_win->GetHwnd(&m_hwnd);
        m_label = NewStatic();
        m_label->put_rect(RECT{10, 10, 230, 40});
        ASSERT_EQ(S_OK, m_label->AttachTo(m_win, nullptr));
        CComPtr<IFqEventSupporter> events;
        events.QueryFrom(m_label);
        events->AddAllEventListener(&m_events);
        // The window covers 100 to 340 by 50 to 150 on the screen, so a pointer at 900,900 is
        // outside it and real mouse movement does not mix with the messages the tests send.
        // Messages from the set-up are pumped first and what they fired is cleared after, in that
        // order.
        SetCursorPos(900, 900);
        PumpMessages();
        m_events.heard.clear();
    }
    // SetUp can stop at a failed ASSERT, so each step checks that its object exists. The listener
    // is a plain member of the fixture and has to be unregistered before the fixture goes.
    void TearDown() override
    {
        if (GetCapture())
            ReleaseCapture();
        CComPtr<IFqEventSupporter> events;
        if (m_label && SUCCEEDED(events.QueryFrom(m_label)))
            events->DelAllEventListener(&m_events);
        if (m_win)
            m_win->Detach();
        // The handle is tested again because the window may already be gone after Detach.
        if (m_hwnd && IsWindow(m_hwnd))
            DestroyWindow(m_hwnd);
        PumpMessages();
    }

    CComPtr<IFqWin> m_win;
    HWND m_hwnd = nullptr;
    CComPtr<IFqStatic> m_label;
    Recorder m_events;
};

TEST_F(StaticInWindow, ClickFiresItsOwnEventBeforeTheControlsClickAndCommand)
{
    // The point is in client coordinates, inside the label's 10,10 to 230,40. SendMessageW returns
    // after the window has handled each message, so the events can be compared without pumping.
    SendMessageW(m_hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(20, 20));
    SendMessageW(m_hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20));
    SendMessageW(m_hwnd, WM_LBUTTONUP, 0, MAKELPARAM(20, 20));
    ASSERT_EQ((std::vector<int>{FQEVT_STATICCLICK, FQEVT_LCLICK, FQEVT_COMMAND}), m_events.Ids());
    EXPECT_FALSE(m_events.heard[0].hasBag);
    EXPECT_TRUE(m_events.heard[1].hasPoint);
    EXPECT_TRUE(m_events.heard[2].hasPoint);
}

TEST_F(StaticInWindow, EnterRunsTheDefaultActionThenTheKeyEvent)
{
    m_label->put_acceptFocus(TRUE);
    CComPtr<IFqWinFocus> focus;
    ASSERT_EQ(S_OK, focus.QueryFrom(m_win));
    focus->SetFocusFrame(m_label);
    SetForegroundWindow(m_hwnd);
    ::SetFocus(m_hwnd);
    PumpMessages();
    // Whatever the focus change fired is dropped, which leaves the events of the one key press.
    m_events.heard.clear();
    SendMessageW(m_hwnd, WM_KEYDOWN, VK_RETURN, 1);
    // The order differs from a mouse click: here the command comes first and the static's own
    // click follows it. The flag in the command's bag tells the default action from a click.
    ASSERT_EQ((std::vector<int>{FQEVT_COMMAND, FQEVT_STATICCLICK, FQEVT_KEYDOWN}), m_events.Ids());
    EXPECT_TRUE(m_events.heard[0].defaultAction);
    EXPECT_FALSE(m_events.heard[1].hasBag);
}

TEST_F(StaticInWindow, DrawsItsTextInItsColour)
{
    CJvBSTR text(L"WWWW");
    m_label->put_text(text);
    // The colour has alpha in its top byte, then red, green and blue, whereas a COLORREF keeps red
    // in the lowest byte. 0xFFFF0000 is therefore compared with RGB(0xFF, 0, 0).
    m_label->put_color(0xFFFF0000);
    PumpMessages();
    UpdateWindow(m_hwnd);
    HDC dc = GetDC(m_hwnd);
    int red = 0;
    // Just pixels of exactly the text colour count. Smoothed glyph edges can have blended shades,
    // so the threshold is low: more than 10 of the 70 x 30 = 2100 pixels looked at.
    for (int x = 10; x < 80; ++x)
        for (int y = 10; y < 40; ++y)
            if (GetPixel(dc, x, y) == RGB(0xFF, 0, 0))
                ++red;
    EXPECT_GT(red, 10) << "the text is drawn in the static's colour";
    // This point is still inside the label, which ends at 230,40, but to the right of the four
    // letters.
    EXPECT_NE(RGB(0xFF, 0, 0), GetPixel(dc, 220, 35)) << "nothing beyond the text";
    ReleaseDC(m_hwnd, dc);
}

TEST(StaticTest, WidthCapAppliesOnlyWithAutoWidth)
{
    CComPtr<IFqStatic> label = NewStatic();
    CJvBSTR text(L"a long single line caption that is wider than the cap");
    label->put_text(text);
    label->put_maxAutoWidth(150);
    CComPtr<IFqCalcSizeSupporter> measure;
    measure.QueryFrom(label);
    SIZE size = {0, 0};
    // The first measure proves that the text is wider than 150 although the cap is already set.
    // Without it, the exact 150 below could be the text's own width.
    label->put_autoWidth(FALSE);
    measure->CalcSize(-1, -1, &size);
    EXPECT_GT(size.cx, 150);
    label->put_autoWidth(TRUE);
    measure->CalcSize(-1, -1, &size);
    EXPECT_EQ(150, size.cx);
}

TEST(StaticTest, AttributesFromMarkup)
{
    CComPtr<IFqStatic> label = NewStatic();
    CComPtr<IJvData> node;
    Util::Data::CreateJvData(&node);
    node->PutString(L"text", L"Hello");
    node->PutDWORD(L"color", 0xFF123456);
    // Turning the single line off does two things to the format: it clears DT_SINGLELINE and sets
    // DT_WORDBREAK, as the checks below show.
    node->PutBOOL(L"singleLine", FALSE);
    node->PutBOOL(L"endEllipsis", TRUE);
    node->PutInt(L"maxAutoWidth", 80);
    node->PutBOOL(L"onlyShowTipOnText", TRUE);
    ASSERT_EQ(S_OK, label->ParseAttributes(node));
    CJvBSTR text;
    label->get_text(&text);
    EXPECT_STREQ(L"Hello", text.GetString());
    DWORD color = 0;
    label->get_color(&color);
    EXPECT_EQ(0xFF123456u, color);
    UINT format = 0;
    label->get_format(&format);
    EXPECT_EQ(0u, format & DT_SINGLELINE);
    EXPECT_NE(0u, format & DT_WORDBREAK);
    EXPECT_NE(0u, format & DT_END_ELLIPSIS);
    EXPECT_NE(0u, format & DT_NOPREFIX) << "the default format's other bits stay";
    int cap = 0;
    label->get_maxAutoWidth(&cap);
    EXPECT_EQ(80, cap);
    BOOL only = FALSE;
    EXPECT_EQ(S_OK, label->get_onlyShowTipOnText(&only));
    EXPECT_TRUE(only);
    // S_FALSE is a success code, so SUCCEEDED would not tell it from S_OK; the exact value is
    // compared.
    EXPECT_EQ(S_FALSE, label->put_onlyShowTipOnText(FALSE));
    EXPECT_EQ(S_FALSE, label->ParseAttributes(nullptr));
}

TEST(ImageStaticTest, ClickAndDefaultActionEventsAndForwardedProperties)
{
    CComPtr<IFqWin> win;
    ASSERT_EQ(S_OK, Util::Fq::CreateObject(IID_IFqWin, win));
    ASSERT_EQ(S_OK, win->CreateWin(nullptr, WS_POPUP | WS_VISIBLE, 0, L"image", 100, 50, 200, 100, nullptr, nullptr));
    HWND hwnd = nullptr;
    win->GetHwnd(&hwnd);
    CComPtr<IFqImageStatic> picture;
    ASSERT_EQ(S_OK, Util::Fq::CreateObject(IID_IFqImageStatic, picture));
    picture->put_rect(RECT{10, 10, 60, 60});
    ASSERT_EQ(S_OK, picture->AttachTo(win, nullptr));
    // This listener lives on the test's stack, so it is taken off the picture before the function
    // ends.
    Recorder events;
    CComPtr<IFqEventSupporter> supporter;
    supporter.QueryFrom(picture);
    supporter->AddAllEventListener(&events);
    SetCursorPos(900, 900);
    PumpMessages();
    events.heard.clear();

    SendMessageW(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(20, 20));
    SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20));
    SendMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(20, 20));
    EXPECT_EQ((std::vector<int>{FQEVT_LCLICK, FQEVT_COMMAND}), events.Ids()) << "no static click event of its own";
    events.heard.clear();
    // Calling the default action directly gives the same command id as the click, this time with
    // bDefaultAction set in its bag.
    picture->DoDefaultAction(0);
    ASSERT_EQ((std::vector<int>{FQEVT_COMMAND}), events.Ids());
    EXPECT_TRUE(events.heard[0].defaultAction);

    // Markup and properties reach the texture.
    CComPtr<IJvData> node;
    Util::Data::CreateJvData(&node);
    // The path is expected back exactly as written, still relative.
    node->PutString(L"file", L"pictures\\logo.png");
    node->PutBOOL(L"gray", TRUE);
    ASSERT_EQ(S_OK, picture->ParseAttributes(node));
    CJvBSTR file;
    EXPECT_EQ(S_OK, picture->get_file(&file));
    EXPECT_STREQ(L"pictures\\logo.png", file.GetString());
    BOOL gray = FALSE;
    picture->get_gray(&gray);
    EXPECT_TRUE(gray);
    EXPECT_EQ(S_OK, picture->put_gray(FALSE));

    supporter->DelAllEventListener(&events);
    win->Detach();
    DestroyWindow(hwnd);
    PumpMessages();
}

} // namespace
