// The tab button in a real window with real input: its six states by their background pixels, the
// pushed flag's event 832 (once per change, never for a press on a pushed tab), the right click's
// 833, the check face, the logo drawn through a blend below full opacity, the measure and the
// narrowed text.
#include <gtest/gtest.h>

#include "controls/toolbars/CFqTabButton.h"
#include "elements/controls/CFqCoControl.h"
#include "ToolbarTestSupport.h"

using atl::CComPtr;
using atl::CComQIPtr;

namespace {

// One background colour per state, in state order.
const COLORREF kStateColors[FQTAB_STATE_COUNT] = {RGB(0xE0, 0x00, 0x00), RGB(0x00, 0xA0, 0x00), RGB(0x00, 0x00, 0xE0),
                                                  RGB(0xE0, 0xE0, 0x00), RGB(0x00, 0xE0, 0xE0), RGB(0xE0, 0x00, 0xE0)};
// Index s ties a name here to its colour in kStateColors and to the state's number, so the arrays
// must keep the same order.
const char *const kStateNames[FQTAB_STATE_COUNT] = {"unpushedNormalBkg", "unpushedHighlightBkg", "unpushedPushedBkg",
                                                    "pushedNormalBkg",   "pushedHighlightBkg",   "pushedPushedBkg"};

// A COLORREF keeps red in its lowest byte, so the channels are taken out one by one for the
// markup's order, after a full alpha: RGB(0x00, 0xA0, 0x00) becomes "#FF00A000".
std::string Hex(COLORREF c)
{
    char text[16];
    snprintf(text, sizeof(text), "#FF%02X%02X%02X", GetRValue(c), GetGValue(c), GetBValue(c));
    return text;
}

// Lets a test compare what the tab reports with what it paints, and counts the events it sends.
class TabButtonTest : public MarkupWindowFixture {
protected:
    // The tab is 100 x 30 at (20, 20), and the expected positions below rest on that. Each state
    // gets a solid brush of its own colour. Recording starts once the markup is loaded, so the
    // counts begin there.
    void Build(const std::string &attributes = "")
    {
        std::string backgrounds;
        for (int s = 0; s < FQTAB_STATE_COUNT; ++s)
            backgrounds += std::string("<") + kStateNames[s] + "><Brush clrFrom='" + Hex(kStateColors[s]) + "'/></" +
                           kStateNames[s] + ">";
        const std::string markup = "<Win name='main' rect='0,0,300,100' backgroundColor='#FFFFFFFF'><children>"
                                   "<TabButton name='tab' rect='20,20,120,50' " + attributes + ">" + backgrounds +
                                   "</TabButton></children></Win>";
        Open(markup.c_str(), 300, 100);
        m_tab = Find<IFqTabButton>(L"tab");
        ASSERT_TRUE(m_tab);
        m_events = RecordEvents(m_tab);
        SetForegroundWindow(m_hwnd);
        PumpMessages();
    }
    // The logo test calls this after each case and the framework calls it again at the end, so it
    // has to bear running twice in a row.
    void TearDown() override
    {
        m_tab = nullptr;
        m_events = nullptr;
        MarkupWindowFixture::TearDown();
    }
    int State()
    {
        // 0xFF is no state, so a call that writes nothing cannot pass for a valid one.
        BYTE state = 0xFF;
        m_tab->get_state(&state);
        return state;
    }
    // The state by the colour at the tab's corner (clear of the content).
    int StateByPixel()
    {
        // Four pixels in from the tab's corner at (20, 20). The match is exact, and a colour
        // outside the table gives -1.
        const COLORREF c = Pixel(24, 24);
        for (int s = 0; s < FQTAB_STATE_COUNT; ++s)
            if (c == kStateColors[s])
                return s;
        return -1;
    }
    // Turns client coordinates into the screen coordinates that real input needs, by adding the
    // window's position.
    POINT ScreenPoint(int x, int y) { return POINT{kLeft + x, kTop + y}; }
    // The cast is unchecked, so m_tab must be set and be a CFqTabButton. It opens up the layout
    // rectangles that the tests read directly.
    CFqTabButton &Impl() { return *static_cast<CFqTabButton *>(FqControlImpl(m_tab)); }

    CComPtr<IFqTabButton> m_tab;
    CComPtr<EventRecorder> m_events;
};

TEST_F(TabButtonTest, SixStatesByRealInputAndTheirPixels)
{
    Build();
    EXPECT_EQ(FQTAB_UNPUSHED_NORMAL, State());
    EXPECT_EQ(FQTAB_UNPUSHED_NORMAL, StateByPixel());
    struct Step {
        const char *what;
        std::vector<RealInputStep> input;
        int state;
        int pushedEvents; // 832 so far
    };
    // The middle of the tab, 20 + 50 and 20 + 15, and a point beyond its right and bottom edges
    // but still within the window.
    const POINT inside = ScreenPoint(70, 35), outside = ScreenPoint(250, 80);
    // The steps build on each other: each one starts in the state the last one left, so they
    // cannot be reordered or run alone. The event count is a running total, which is why it stays
    // 1 after the first press.
    const Step steps[] = {
        {"pointer enters", {{RealInputStep::kMoveTo, inside.x, inside.y, 0, 80}}, FQTAB_UNPUSHED_HIGHLIGHT, 0},
        {"press pushes at once", {{RealInputStep::kLeftDown, 0, 0, 0, 80}}, FQTAB_PUSHED_PRESSED, 1},
        {"release inside", {{RealInputStep::kLeftUp, 0, 0, 0, 80}}, FQTAB_PUSHED_HIGHLIGHT, 1},
        {"pointer leaves", {{RealInputStep::kMoveTo, outside.x, outside.y, 0, 80}}, FQTAB_PUSHED_NORMAL, 1},
        {"enters again", {{RealInputStep::kMoveTo, inside.x, inside.y, 0, 80}}, FQTAB_PUSHED_HIGHLIGHT, 1},
        {"press on a pushed tab", {{RealInputStep::kLeftDown, 0, 0, 0, 80}}, FQTAB_PUSHED_PRESSED, 1},
        {"release outside",
         {{RealInputStep::kMoveTo, outside.x, outside.y, 0, 80}, {RealInputStep::kLeftUp, 0, 0, 0, 80}},
         FQTAB_PUSHED_NORMAL,
         1},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        PlayRealInput(step.input, 80);
        EXPECT_EQ(step.state, State());
        EXPECT_EQ(step.state, StateByPixel());
        EXPECT_EQ(step.pushedEvents, m_events->Count(FQEVT_TAB_PUSHEDCHANGE));
    }
    // The last such event is still the one from the first press, since pressing the pushed tab
    // sent none.
    BOOL pushed = FALSE;
    ASSERT_TRUE(m_events->Last(FQEVT_TAB_PUSHEDCHANGE));
    Util::Metadata::GetBOOL(m_events->Last(FQEVT_TAB_PUSHEDCHANGE)->args, L"bPushed", &pushed);
    EXPECT_TRUE(pushed);

    // The pressed-unpushed state is reached only by put_state; a bad index changes nothing.
    EXPECT_EQ(S_OK, m_tab->put_state(FQTAB_UNPUSHED_PRESSED));
    EXPECT_EQ(FQTAB_UNPUSHED_PRESSED, StateByPixel());
    // Leaving the pushed states clears the flag, which makes the second event.
    EXPECT_EQ(2, m_events->Count(FQEVT_TAB_PUSHEDCHANGE));
    // Valid states run from 0 to 5, so these are the nearest values outside on both sides.
    EXPECT_EQ(E_INVALIDARG, m_tab->put_state(6));
    EXPECT_EQ(E_INVALIDARG, m_tab->put_state(-1));
    EXPECT_EQ(FQTAB_UNPUSHED_PRESSED, State());

    // put_pushed on a pushed tab goes to pushed normal without an event.
    m_tab->put_pushed(TRUE);
    // The tab was unpushed, so the flag really changes here: the third event.
    EXPECT_EQ(3, m_events->Count(FQEVT_TAB_PUSHEDCHANGE));
    // A highlighted state is set first so that the return to normal can be seen; the flag stays
    // set throughout and the count stays 3.
    m_tab->put_state(FQTAB_PUSHED_HIGHLIGHT);
    m_tab->put_pushed(TRUE);
    EXPECT_EQ(FQTAB_PUSHED_NORMAL, State());
    EXPECT_EQ(3, m_events->Count(FQEVT_TAB_PUSHEDCHANGE));

    // The check face is the pushed flag.
    CComQIPtr<IFqCheckable> check(m_tab.p);
    ASSERT_TRUE(check);
    // Neither 0 nor 1, so the check below needs a value that was really written.
    int value = -1;
    check->get_check(&value);
    EXPECT_EQ(1, value);
    check->put_check(0);
    EXPECT_EQ(FQTAB_UNPUSHED_NORMAL, State());

    // A real right click: 833.
    PlayRealInput({{RealInputStep::kMoveTo, inside.x, inside.y, 0, 60},
                   {RealInputStep::kRightDown, 0, 0, 0, 40},
                   {RealInputStep::kRightUp, 0, 0, 0, 60}},
                  60);
    EXPECT_EQ(1, m_events->Count(FQEVT_TAB_RCLICK));
}

TEST_F(TabButtonTest, StateBeforeAttachAndTextColours)
{
    // This tab is created without a parent. Its state cannot be read or set yet, while the pushed
    // flag and the text colours already work.
    CComPtr<IFqTabButton> loose;
    ASSERT_EQ(S_OK, Util::Fq::CreateObject(IID_IFqTabButton, loose));
    BYTE state = 0;
    EXPECT_EQ(E_FAIL, loose->get_state(&state));
    EXPECT_EQ(E_FAIL, loose->put_state(3));
    // Starts as TRUE, so the FALSE expected below must come from the call.
    BOOL pushed = TRUE;
    loose->get_pushed(&pushed);
    EXPECT_FALSE(pushed);
    EXPECT_EQ(S_OK, loose->put_pushedNormalTextColor(0xFF112233)) << "stored before the machine exists";
    DWORD color = 0;
    loose->get_pushedNormalTextColor(&color);
    EXPECT_EQ(0xFF112233u, color);
    CComPtr<IFqDraw> none;
    // The null pointer is deliberate: before attaching, the call fails with E_FAIL even without a
    // place for the result.
    EXPECT_EQ(E_FAIL, loose->get_seperator(nullptr));
    EXPECT_EQ(E_FAIL, loose->get_logoDraw(&none));
    CJvBSTR file;
    EXPECT_EQ(E_FAIL, loose->get_texture(&file));
    CComQIPtr<IFqElement>(loose.p)->Detach();
}

TEST_F(TabButtonTest, LogoBlendedBelowFullOpacityAndTheMeasure)
{
    const std::wstring logo = WriteSolidBmp(L"tab_logo.bmp", 10, 10, RGB(0, 0, 0xFF));
    const std::string path(logo.begin(), logo.end());
    struct Case {
        double alpha;
        COLORREF expected; // over the red unpushed background
        int tolerance;
    };
    // At 0.5 the blue gives about 0x80 and the red 0xE0 below it 0x70, with a tolerance for
    // rounding. At 0.9995 the result must match the opaque logo exactly.
    const Case cases[] = {{1.0, RGB(0, 0, 0xFF), 0}, {0.9995, RGB(0, 0, 0xFF), 0}, {0.5, RGB(0x70, 0, 0x80), 0x10}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.alpha);
        // Opens a new window for each case, with the alpha written into the markup as decimal
        // text.
        Build("texture='" + path + "' textureAlpha='" + std::to_string(c.alpha) + "'");
        // No text, logo left of text: the content is the logo alone, centred.
        SIZE size = {};
        CComQIPtr<IFqCalcSizeSupporter>(m_tab.p)->CalcSize(-1, -1, &size);
        EXPECT_EQ(10 + 5 + 5, size.cx) << "the logo alone plus the border, no gap";
        EXPECT_EQ(10 + 2 + 2, size.cy);
        // In the tab's own coordinates: (100 - 10) / 2 = 45.
        const RECT logoRect = Impl().GetLogoRect();
        EXPECT_EQ(45, logoRect.left);
        // The tab's centre in window coordinates. Across, the logo covers 45 to 55 of the tab, so
        // 50 falls within it.
        const COLORREF at = Pixel(20 + 50, 20 + 15);
        EXPECT_NEAR(GetRValue(c.expected), GetRValue(at), c.tolerance);
        EXPECT_NEAR(GetGValue(c.expected), GetGValue(at), c.tolerance);
        EXPECT_NEAR(GetBValue(c.expected), GetBValue(at), c.tolerance);
        // Closes this case's window before the next Build opens another.
        TearDown();
    }
    // Deleted after the loop, because each case names the same file in its markup.
    DeleteFileW(logo.c_str());
}

TEST_F(TabButtonTest, TextWiderThanTheButtonIsNarrowed)
{
    Build("text='A rather long tab title that cannot fit'");
    // Also in the tab's own coordinates, so with a border of 5 the text may span 5 to 95.
    const RECT text = Impl().GetTextRect();
    EXPECT_GE(text.left, 5) << "inside the border";
    EXPECT_LE(text.right, 100 - 5);
    // With -1 for both limits the measure follows the content and not the current width of 100.
    SIZE size = {};
    CComQIPtr<IFqCalcSizeSupporter>(m_tab.p)->CalcSize(-1, -1, &size);
    EXPECT_GT(size.cx, 100) << "the measure is the whole text";
    // Narrowing concerns the drawn rectangle; the stored text stays whole.
    CJvBSTR value;
    m_tab->get_text(&value);
    EXPECT_STREQ(L"A rather long tab title that cannot fit", value.GetString());
}

} // namespace
