// The month calendar from markup in a real window, driven by real input (SendInput from a thread of its
// own): the button drops the calendar view where the direction says, a picked day becomes the date,
// hot dates and the only-hot-dates rule, the hover line and the pointer, the navigation buttons and
// their auto-repeat, the view's pixels (weekday header, today, hot dates, weekends), and the calls that
// need the view.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "atl/ComPtr.h"
#include "controls/basic/CFqDropView.h"
#include "controls/basic/CFqMonthCalCtrl.h"
#include "fq/FqEventIds.h"
#include "mirrane/JvFileSystem.h"
#include "mirrane/JvStringBundle.h"
#include "runtime/CFqRefSink.h"
#include "runtime/FqClassTable.h"
#include "runtime/FqComClass.h"
#include "FqDropView.h"
#include "FqMonthCalCtrl.h"
#include "ControlsTestSupport.h"
#include "RealInput.h"

using atl::CComPtr;

namespace {

// Opens a markup window with one month calendar, plays mouse and key input at computed screen
// points, and compares the dates, events, window rectangles and pixels that result. The fixture
// installs a string bundle, and OpenCalendar then attaches an event recorder and fixes both the
// date and today in January 2022, which is what makes the cell numbers in the tests hold. After
// each piece of input the tests read the outcome through Date, EditText, ViewShown and the
// recorder. A fixture test has to call OpenCalendar before anything else, because the other
// helpers use the window handles and pointers it fills in. The last test works on bare objects
// without the fixture.
const wchar_t kBundleRoot[] = L"CalendarTestRoot:";

// Events with their bags, in order.
class CalendarEvents : public CFqDispatchSink<IFqEventListener, &IID_IFqEventListener> {
public:
    STDMETHOD(OnEvent)(int eventId, IFqEventSupporter *, IJvData *args) override
    {
        // The bag is stored with a reference of its own, so it can be read after the call that
        // delivered it has returned. A null bag is stored as null.
        events.emplace_back(eventId, CComPtr<IJvData>(args));
        return S_OK;
    }
    int Count(int eventId) const
    {
        int n = 0;
        for (const auto &e : events)
            n += e.first == eventId;
        return n;
    }
    // Searches from the back, so the latest event wins. Null comes back both for an event that did
    // not happen and for one that came without a bag, so the tests check Count before they ask for
    // the bag.
    CComPtr<IJvData> LastBag(int eventId) const
    {
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            if (it->first == eventId)
                return it->second;
        return nullptr;
    }

    std::vector<std::pair<int, CComPtr<IJvData>>> events;
};

void WriteUtf8(const std::wstring &path, const std::wstring &text)
{
    // With a length of -1 the count includes the terminating zero. For a text of three ASCII
    // letters n is 4, and the string gets 3 bytes.
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string bytes(n > 0 ? n - 1 : 0, '\0');
    // All n bytes are converted. The zero at the end falls on the string's own terminator, which
    // bytes.size() does not count, so it stays out of the file.
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, &bytes[0], n, nullptr, nullptr);
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

// The platform bundle's calendar texts in English, in a folder of the temporary folder.
class CalendarBundle {
public:
    // The order matters: the files are written first, the folder is then mounted under
    // kBundleRoot, and the configuration is named last, because its path begins with that root.
    // The user language 1033 is the one language the configuration lists.
    CalendarBundle()
    {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        m_folder = std::wstring(temp) + L"fq_calendar_bundle\\";
        // If a run that was cut short left the folder behind, this call fails and the folder is
        // used again, since WriteUtf8 replaces the files in it.
        CreateDirectoryW(m_folder.c_str(), nullptr);
        WriteUtf8(m_folder + L"config.xml", L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                            L"<I18N default=\"1033\"><Language lcid=\"1033\" file=\"strings.xml\"/></I18N>\n");
        std::wstring strings = L"<StringBundle>\n";
        const wchar_t *days[] = {L"Sunday", L"Monday", L"Tuesday", L"Wednesday", L"Thursday", L"Friday", L"Saturday"};
        for (const wchar_t *day : days) {
            // A day gives two strings: Sunday has the key Sunday with the full name, and the key
            // Sunday_Simple with its first two letters, Su.
            strings += L"<String key=\"" + std::wstring(day) + L"\">" + day + L"</String>\n";
            strings += L"<String key=\"" + std::wstring(day) + L"_Simple\">" + std::wstring(day).substr(0, 2) +
                       L"</String>\n";
        }
        for (const wchar_t *tip : {L"PreYear", L"NextYear", L"PreMonth", L"NextMonth", L"MonthCalCtrl_Help",
                                   L"MonthCalCtrl_Close"})
            strings += L"<String key=\"" + std::wstring(tip) + L"\">" + tip + L" tip</String>\n";
        WriteUtf8(m_folder + L"strings.xml", strings + L"</StringBundle>\n");
        FS::AddFileSystem(FILESYSTEM_NATIVE, m_folder.c_str(), kBundleRoot, 1, 0, 1);
        JvI18N::SetConfigFile(L"platform", (std::wstring(kBundleRoot) + L"config.xml").c_str());
        JvI18N::SetUserLCID(1033);
    }
    // Takes everything back in reverse: the configuration and the language, then the mounted root,
    // then the files. RemoveDirectoryW removes empty folders only, so both files have to be gone
    // before it runs.
    ~CalendarBundle()
    {
        JvI18N::SetConfigFile(L"platform", nullptr);
        JvI18N::SetUserLCID(0);
        FS::RemoveFileSystem(kBundleRoot);
        DeleteFileW((m_folder + L"strings.xml").c_str());
        DeleteFileW((m_folder + L"config.xml").c_str());
        RemoveDirectoryW(m_folder.c_str());
    }

private:
    std::wstring m_folder;
};

// Asks for strong red with green and blue both under 200 and less than 30 apart, so the blended
// edges of red glyphs count as well as their cores. (255, 100, 110) passes, white fails the limit
// on green, and an orange such as (255, 150, 50) fails because green is 100 above blue.
bool IsReddish(COLORREF c)
{
    return GetRValue(c) > 200 && GetGValue(c) < 200 && GetBValue(c) < 200 && GetGValue(c) + 30 > GetBValue(c) &&
           GetBValue(c) + 30 > GetGValue(c);
}

// All three channels have to be under 90. Black text passes, while the header's blue, with a blue
// channel of 0x89 or 137, does not.
bool IsDark(COLORREF c)
{
    return GetRValue(c) < 90 && GetGValue(c) < 90 && GetBValue(c) < 90;
}

// The weekday header's blue (0x2C4A89), blended into the white ground at the glyphs' edges.
bool IsHeaderBlue(COLORREF c)
{
    // Comparing channels with each other lets blended edges count. The full colour (44, 74, 137)
    // passes, and so does its half blend with white, about (150, 165, 196), since 196 is above 150
    // + 40 and 165 + 20. White, black and greys fail, as their channels are equal.
    return GetBValue(c) > GetRValue(c) + 40 && GetBValue(c) > GetGValue(c) + 20;
}

// The tests wrap OpenCalendar in ASSERT_NO_FATAL_FAILURE because a failed ASSERT inside a helper
// returns from that helper alone. Without the wrapper the test would go on with null members.
class MonthCalendarFixture : public MarkupWindowFixture {
protected:
    // The window at (100, 50); the calendar at (10, 10)-(130, 32) in it: its button takes the right 20
    // pixels. January 2022 begins on a Saturday (cell 6) and has 31 days (to cell 36).
    void OpenCalendar(const std::string &attributes = "")
    {
        m_markup = "<Win name='main' rect='0,0,300,60'><children>"
                   "<MonthCalCtrl name='cal' rect='10,10,130,32' " + attributes + "/>"
                   "</children></Win>";
        Open(m_markup.c_str(), 300, 60);
        m_cal = Find<IFqMonthCalCtrl>(L"cal");
        ASSERT_TRUE(m_cal);
        // This pointer holds no reference of its own. It stays usable while m_cal keeps the object
        // alive.
        m_impl = static_cast<CFqMonthCalCtrl *>(FqFrameImpl(m_cal));
        m_view = m_impl->DropView();
        ASSERT_TRUE(m_view);
        m_view->GetHwnd(&m_viewHwnd);
        ASSERT_TRUE(m_viewHwnd);
        // An opaque white ground lets the pixel tests compare plain cells with exact white, and
        // gives the colour tests a known colour for the glyph edges to blend into.
        m_view->put_backgroundColor(0xFFFFFFFF);
        m_log.Attach(new CalendarEvents());
        CComPtr<IFqEventSupporter> events;
        ASSERT_EQ(S_OK, events.QueryFrom(m_cal));
        events->AddAllEventListener(m_log);
        // Both dates are fixed, so no result depends on the day the tests run. January 2022 is the
        // month shown, and today's ring falls on the 10th, in cell 6 + 9 = 15.
        ASSERT_EQ(S_OK, m_cal->put_date(2022, 1, 15));
        ASSERT_EQ(S_OK, m_cal->put_today(2022, 1, 10));
    }
    void TearDown() override
    {
        // The view floats in a window of its own, so it is hidden and released before the base
        // class takes the main window down. It is null here when OpenCalendar stopped early.
        if (m_view)
            m_view->ShowFloating(FALSE, TRUE);
        m_view = nullptr;
        m_cal = nullptr;
        MarkupWindowFixture::TearDown();
    }
    // The control ends at x 130 and its button is 20 wide, so the button runs from 110 to 130 with
    // its middle at 120. Vertically, 10 to 32 gives 21.
    POINT ButtonCentre() const { return POINT{kLeft + 120, kTop + 21}; }
    // A point of the view's client area on the screen.
    POINT ViewPoint(int x, int y) const
    {
        POINT p = {x, y};
        ClientToScreen(m_viewHwnd, &p);
        return p;
    }
    // The centre of day cell i on the screen.
    POINT CellCentre(int i) const
    {
        // The day cells are laid out from (2, 46), and the weekday header uses the same columns
        // from (2, 26). With the 1st in cell 6, day d is in cell 6 + d - 1: the 3rd in cell 8, the
        // 20th in cell 25.
        const RECT r = FqCalendar::CellRect(2, 46, i);
        return ViewPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    // The last value of a step is the pause after it in milliseconds, so held is the time between
    // press and release. A test that passes 500 keeps the button down for half a second.
    static std::vector<RealInputStep> ClickSteps(POINT at, DWORD held = 20)
    {
        return {{RealInputStep::kMoveTo, at.x, at.y, 0, 60},
                {RealInputStep::kLeftDown, 0, 0, 0, held},
                {RealInputStep::kLeftUp, 0, 0, 0, 80}};
    }
    bool ClickAt(POINT at, DWORD held = 20) { return PlayRealInput(ClickSteps(at, held)); }
    bool ViewShown() const { return IsWindowVisible(m_viewHwnd) != FALSE; }
    // Works by clicking the control's button, so it has to start from a hidden view: with the view
    // open, the same click would close it. The forced redraw and the pumped messages get the view
    // painted before the caller reads pixels or clicks in it. The result is false when the input
    // could not be played or the view did not show.
    bool OpenView()
    {
        if (!ClickAt(ButtonCentre()))
            return false;
        RedrawWindow(m_viewHwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        PumpMessages();
        return ViewShown();
    }
    // Takes client coordinates of the view, the same ones CellRect gives. GetPixel reads what is
    // painted at that moment, so the view is redrawn synchronously first.
    COLORREF ViewPixel(int x, int y)
    {
        RedrawWindow(m_viewHwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        HDC dc = GetDC(m_viewHwnd);
        COLORREF c = GetPixel(dc, x, y);
        ReleaseDC(m_viewHwnd, dc);
        return c;
    }
    // Right and bottom are left out, as usual for a RECT, so neighbouring cells do not share
    // pixels. A point outside the clipping region reads as CLR_INVALID, whose channels are all
    // 255, and none of the three colour tests counts it.
    template <class Test> int CountViewPixels(RECT r, Test test)
    {
        RedrawWindow(m_viewHwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        HDC dc = GetDC(m_viewHwnd);
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                n += test(GetPixel(dc, x, y)) ? 1 : 0;
        ReleaseDC(m_viewHwnd, dc);
        return n;
    }
    // The text box's edit window is the window's only native child.
    std::wstring EditText()
    {
        wchar_t buffer[64] = {};
        // The buffer starts zeroed, so a missing edit window gives an empty string and the
        // comparison fails cleanly.
        GetWindowTextW(GetWindow(m_hwnd, GW_CHILD), buffer, 64);
        return buffer;
    }
    std::tuple<int, int, int> Date()
    {
        int y = 0, m = 0, d = 0;
        EXPECT_EQ(S_OK, m_cal->get_date(&y, &m, &d));
        return std::make_tuple(y, m, d);
    }

    // As a member it is built before SetUp runs and destroyed after TearDown, so the texts are
    // there for as long as the window is. Being declared first, it also outlives the pointers
    // below it.
    CalendarBundle m_bundle;
    std::string m_markup;
    CComPtr<IFqMonthCalCtrl> m_cal;
    CFqMonthCalCtrl *m_impl = nullptr;
    CComPtr<IFqDropView> m_view;
    HWND m_viewHwnd = nullptr;
    CComPtr<CalendarEvents> m_log;
};

TEST_F(MonthCalendarFixture, TheTextBoxShowsTheDateAndTheControlMeasuresWithAndWithoutIt)
{
    ASSERT_NO_FATAL_FAILURE(OpenCalendar());
    // The expected text has month, day and year with slashes, so the check holds where the user's
    // short date format is the US one.
    EXPECT_EQ(L"1/15/2022", EditText()) << "the date in the user's form, read-only";
    EXPECT_TRUE(GetWindowLongW(GetWindow(m_hwnd, GW_CHILD), GWL_STYLE) & ES_READONLY);
    EXPECT_EQ(std::make_tuple(2022, 1, 15), Date());
    CComPtr<IFqCalcSizeSupporter> measure;
    ASSERT_EQ(S_OK, measure.QueryFrom(m_cal));
    SIZE size = {};
    EXPECT_EQ(S_OK, measure->CalcSize(-1, -1, &size));
    // The measured width is 100, although the markup's rect makes the control 120 wide: measuring
    // does not hand back the current rectangle.
    EXPECT_EQ(100, size.cx);
    EXPECT_EQ(22, size.cy);
    EXPECT_EQ(S_OK, m_cal->put_showEditor(0));
    EXPECT_EQ(S_OK, measure->CalcSize(300, 300, &size));
    EXPECT_EQ(20, size.cx) << "the button alone, whatever the hints";
    EXPECT_EQ(22, size.cy);
    EXPECT_FALSE(IsWindowVisible(GetWindow(m_hwnd, GW_CHILD))) << "the text box hidden";
}

TEST_F(MonthCalendarFixture, WithoutEditorTheButtonTakesTheWholeWidth)
{
    // The two auto flags make the control take its measured size, so the 120 pixels of the
    // markup's rect shrink to the button's 20.
    ASSERT_NO_FATAL_FAILURE(OpenCalendar("showEditor='false' autoWidth='true' autoHeight='true'"));
    SIZE size = {};
    m_cal->get_size(&size);
    EXPECT_EQ(20, size.cx);
    EXPECT_EQ(22, size.cy);
    // A click anywhere on the 20-pixel control is the button's.
    ASSERT_TRUE(ClickAt(POINT{kLeft + 12, kTop + 20}));
    EXPECT_TRUE(ViewShown());
}

TEST_F(MonthCalendarFixture, TheFocusedCalendarButtonOpensAndClosesTheViewFromTheKeyboard)
{
    ASSERT_NO_FATAL_FAILURE(OpenCalendar());
    CComPtr<IFqControl> button;
    ASSERT_EQ(S_OK, button.QueryFrom(m_impl->CalendarButton()));
    Focus(button);
    // Each key is pressed twice, to open and to close. That makes four presses but two drop-down
    // events, because closing fires none.
    for (WORD key : {VK_SPACE, VK_RETURN}) {
        ASSERT_TRUE(PlayRealInput({{RealInputStep::kKey, 0, 0, key, 80}}));
        EXPECT_TRUE(ViewShown()) << key;
        ASSERT_TRUE(PlayRealInput({{RealInputStep::kKey, 0, 0, key, 80}}));
        EXPECT_FALSE(ViewShown()) << key;
    }
    EXPECT_EQ(2, m_log->Count(FQEVT_CALENDARDROPDOWN));
}

// Where the view opens: C is the control's screen rectangle, W x H the view's size (180 x 179).
TEST_F(MonthCalendarFixture, TheViewOpensWhereTheDirectionSaysAndTheButtonClosesItAgain)
{
    ASSERT_NO_FATAL_FAILURE(OpenCalendar());
    // In the window's own coordinates the control spans 10 to 130 across and 10 to 32 down.
    // Direction 4 therefore puts the 180-wide view at x 130 - 180 = -50 and y 32, and direction 3
    // puts it at x 10 and the same y.
    const RECT c = {kLeft + 10, kTop + 10, kLeft + 130, kTop + 32};
    struct Case {
        const char *what;
        int direction;
        POINT at;
    } cases[] = {
        {"above from the left edge", 1, {c.left, c.top - 179}},
        {"above to the right edge", 2, {c.right - 180, c.top - 179}},
        {"below from the left edge", 3, {c.left, c.bottom}},
        {"below to the right edge", 4, {c.right - 180, c.bottom}},
        {"any other value: below", 0, {c.left, c.bottom}},
    };
    for (const Case &k : cases) {
        ASSERT_EQ(S_OK, m_cal->put_dropViewDirection(k.direction));
        // The log is not cleared between the cases, so each one counts from where the last one
        // ended.
        const int drops = m_log->Count(FQEVT_CALENDARDROPDOWN);
        ASSERT_TRUE(OpenView()) << k.what;
        RECT r;
        GetWindowRect(m_viewHwnd, &r);
        EXPECT_EQ(k.at.x, r.left) << k.what;
        EXPECT_EQ(k.at.y, r.top) << k.what;
        EXPECT_EQ(180, r.right - r.left);
        EXPECT_EQ(179, r.bottom - r.top);
        EXPECT_EQ(drops + 1, m_log->Count(FQEVT_CALENDARDROPDOWN)) << "fired before a hidden view shows";
        // Away from the first click, so that the system sees a second press and not a double click:
        // the press hides the view as an outside click, and the click must not open it again.
        const POINT again = {ButtonCentre().x - 7, ButtonCentre().y + 4};
        ASSERT_TRUE(ClickAt(again));
        EXPECT_FALSE(ViewShown()) << k.what << ": a click on the button while it is open hides it";
        EXPECT_EQ(drops + 1, m_log->Count(FQEVT_CALENDARDROPDOWN));
    }
}

TEST_F(MonthCalendarFixture, NearTheScreensEdgesTheViewOpensAboveAndAlignsRight)
{
    ASSERT_NO_FATAL_FAILURE(OpenCalendar());
    const int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
    // Neither default fits here. From left + 10 the 180-wide view would end 10 + 180 - 150 = 40
    // pixels past the screen's right edge, and from top + 32 its height of 179 would run 32 + 179
    // - 100 = 111 pixels past the bottom.
    const int left = screenW - 150, top = screenH - 100; // the control's right edge 20 px from the screen's
    SetWindowPos(m_hwnd, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    PumpMessages();
    ASSERT_TRUE(ClickAt(POINT{left + 120, top + 21}));
    ASSERT_TRUE(ViewShown());
    RECT r;
    GetWindowRect(m_viewHwnd, &r);
    EXPECT_EQ(top + 10 - 179, r.top) << "opened above the control";
    EXPECT_EQ(left + 130 - 180, r.left) << "aligned with the control's right edge";
}

// January 2022 shown, today the 10th, the 20th hot: the pixels of the view.
TEST_F(MonthCalendarFixture, TheViewPaintsTheHeaderTodayHotDatesAndWeekends)
{
    ASSERT_NO_FATAL_FAILURE(OpenCalendar());
    ASSERT_EQ(S_OK, m_cal->AddHotDate(2022, 1, 20, nullptr));
    ASSERT_TRUE(OpenView());
    // Rows hold seven cells from Sunday on. Cell 15 is 1 in its row, a Monday, and cell 25 is 4 in
    // its row, a Thursday, so neither day is on a weekend.
    const RECT today = FqCalendar::CellRect(2, 46, 6 + 9), hot = FqCalendar::CellRect(2, 46, 6 + 19);
    EXPECT_EQ(RGB(21, 88, 152), ViewPixel(today.left, today.top)) << "today's ring";
    // A RECT's right and bottom lie just outside it, so the ring's last pixel is one less in both
    // directions.
    EXPECT_EQ(RGB(21, 88, 152), ViewPixel(today.right - 1, today.bottom - 1));
    // Two pixels in from the corner is past the ring and short of the digits, so the ground colour
    // is read unblended.
    EXPECT_EQ(RGB(225, 255, 255), ViewPixel(today.left + 2, today.top + 2)) << "today's inside";
    EXPECT_EQ(RGB(168, 219, 255), ViewPixel(hot.left + 2, hot.top + 2)) << "a hot date's inside";
    EXPECT_EQ(RGB(255, 255, 255), ViewPixel(hot.left, hot.top)) << "no ring around a hot date";
    const RECT plain = FqCalendar::CellRect(2, 46, 6 + 10);
    EXPECT_EQ(RGB(255, 255, 255), ViewPixel(plain.left + 2, plain.top + 2)) << "another day";

    struct Case {
        const char *what;
        RECT r;
        bool reddish, blue, dark; // some pixels of the colour, or none
    } cases[] = {
        {"header: Sunday in the weekend colour", FqCalendar::CellRect(2, 26, 0), true, false, false},
        {"header: Monday in the weekday blue", FqCalendar::CellRect(2, 26, 1), false, true, false},
        {"header: Saturday", FqCalendar::CellRect(2, 26, 6), true, false, false},
        {"day 1, a Saturday", FqCalendar::CellRect(2, 46, 6), true, false, false},
        {"day 3, a Monday, in black", FqCalendar::CellRect(2, 46, 8), false, false, true},
        {"cell 5, before the first: empty", FqCalendar::CellRect(2, 46, 5), false, false, false},
        {"cell 37, after the 31st: empty", FqCalendar::CellRect(2, 46, 37), false, false, false},
        {"the hover line, nothing hovered", RECT{2, 177 - 20, 178, 177}, false, false, false},
    };
    for (const Case &k : cases) {
        // Comparing a flag with "more than none" tests both ways at once: colours that must appear
        // and colours that must not. The number of pixels is left open, since it depends on how
        // the font is drawn.
        EXPECT_EQ(k.reddish, CountViewPixels(k.r, IsReddish) > 0) << k.what;
        EXPECT_EQ(k.blue, CountViewPixels(k.r, IsHeaderBlue) > 0) << k.what;
        EXPECT_EQ(k.dark, CountViewPixels(k.r, IsDark) > 0) << k.what;
    }
}

TEST_F(MonthCalendarFixture, APickedDayBecomesTheDateAndAHotDayReportsItsData)
{
    ASSERT_NO_FATAL_FAILURE(OpenCalendar());
    CComPtr<IJvData> data;
    ASSERT_EQ(S_OK, Util::Data::CreateJvData(&data));
    data->PutString(L"strNote", L"pay day");
    ASSERT_EQ(S_OK, m_cal->AddHotDate(2022, 1, 20, data));

    ASSERT_TRUE(OpenView());
    ASSERT_TRUE(ClickAt(CellCentre(6 + 2))); // the 3rd
    EXPECT_FALSE(ViewShown()) << "a pick hides the view";
    ASSERT_EQ(1, m_log->Count(FQEVT_CALENDARDATESELECTED));
    EXPECT_FALSE(m_log->LastBag(FQEVT_CALENDARDATESELECTED)) << "a date that is not hot has no data";
    EXPECT_EQ(std::make_tuple(2022, 1, 3), Date());
    EXPECT_EQ(L"1/3/2022", EditText());

    ASSERT_TRUE(OpenView());
    ASSERT_TRUE(ClickAt(CellCentre(6 + 19))); // the 20th
    EXPECT_FALSE(ViewShown());
    ASSERT_EQ(2, m_log->Count(FQEVT_CALENDARDATESELECTED));
    CComPtr<IJvData> bag = m_log->LastBag(FQEVT_CALENDARDATESELECTED);
    // The bag is compared by object identity and not by content, so a copy of the data with the
    // same note would fail.
    EXPECT_TRUE(atl::IsSameObject(bag, data)) << "the hot date's own node";
    EXPECT_EQ(L"1/20/2022", EditText());

    ASSERT_TRUE(OpenView());
    // With the 1st in cell 6, cells 0 to 5 of the first row hold no day.
    ASSERT_TRUE(ClickAt(CellCentre(3))); // an empty cell before the first
    EXPECT_TRUE(ViewShown()) << "an empty cell picks nothing";
    ASSERT_TRUE(ClickAt(ViewPoint(90, 30))); // the header: the view itself, no day
    EXPECT_TRUE(ViewShown()) << "a click on the view's own ground does not hide it";
    EXPECT_EQ(2, m_log->Count(FQEVT_CALENDARDATESELECTED));
    // At x 250 the point is right of the control, which ends at 130, and of the 180-wide view that
    // opens from it.
    ASSERT_TRUE(ClickAt(POINT{kLeft + 250, kTop + 40})); // outside: the window's own ground
    EXPECT_FALSE(ViewShown()) << "a click outside hides it";
}

TEST_F(MonthCalendarFixture, OnlyHotDatesCanBePickedWhenTheFlagIsOn)
{
    ASSERT_NO_FATAL_FAILURE(OpenCalendar("onlyHotDateCanSel='true'"));
    int only = 0;
    EXPECT_EQ(S_OK, m_cal->get_onlyHotDateCanSel(&only));
    EXPECT_EQ(1, only);
    ASSERT_EQ(S_OK, m_cal->AddHotDate(2022, 1, 20, nullptr));
    // Day 0 stands for the whole month. With this entry present the 3rd still has to be refused
    // below, because the rule asks for an entry for the day itself.
    ASSERT_EQ(S_OK, m_cal->AddHotDate(2022, 1, 0, nullptr)); // the whole month: a hand, no pick
    ASSERT_TRUE(OpenView());
    ASSERT_TRUE(ClickAt(CellCentre(6 + 2)));
    EXPECT_TRUE(ViewShown()) << "a day that is not hot does nothing";
    EXPECT_EQ(0, m_log->Count(FQEVT_CALENDARDATESELECTED));
    ASSERT_TRUE(ClickAt(CellCentre(6 + 19)));
    EXPECT_FALSE(ViewShown());
    EXPECT_EQ(1, m_log->Count(FQEVT_CALENDARDATESELECTED));
    EXPECT_EQ(std::make_tuple(2022, 1, 20), Date());
}

// The hover line names the day under the pointer (black text appears in it); the pointer is a hand over
// a hot day, and over the empty cells of a month marked whole.
TEST_F(MonthCalendarFixture, TheHoverLineAndThePointerFollowTheDayUnderIt)
{
    ASSERT_NO_FATAL_FAILURE(OpenCalendar());
    ASSERT_EQ(S_OK, m_cal->AddHotDate(2022, 1, 20, nullptr));
    ASSERT_TRUE(OpenView());
    // Loaded with a null instance these are shared system cursors, so the handles can be compared
    // with GetCursor directly and must not be destroyed.
    const HCURSOR hand = LoadCursorW(nullptr, IDC_HAND), arrow = LoadCursorW(nullptr, IDC_ARROW);
    // The line fills the 20 rows from 157 to 177, 2 pixels in from the sides and the bottom of the
    // 180 by 179 view.
    const RECT hoverLine = {2, 177 - 20, 178, 177};
    struct Case {
        const char *what;
        POINT at;
        HCURSOR cursor;
        bool named;
    } cases[] = {
        {"a plain day", CellCentre(6 + 2), arrow, true},
        {"a hot day", CellCentre(6 + 19), hand, true},
        {"an empty cell", CellCentre(2), arrow, false},
        {"the header, outside the cells", ViewPoint(90, 30), arrow, false},
    };
    for (const Case &k : cases) {
        // Each point is reached in two moves a pixel apart, so the view gets one more mouse move
        // inside the same cell before the pointer and the line are read.
        ASSERT_TRUE(PlayRealInput({{RealInputStep::kMoveTo, k.at.x, k.at.y, 0, 40},
                                   {RealInputStep::kMoveTo, k.at.x + 1, k.at.y, 0, 60}}));
        EXPECT_EQ(k.cursor, GetCursor()) << k.what;
        const int dark = CountViewPixels(hoverLine, IsDark);
        if (k.named)
            EXPECT_GT(dark, 0) << k.what;
        else
            EXPECT_EQ(0, dark) << k.what;
    }
    // The table above found an arrow over this same empty cell. The day 0 entry is the one thing
    // that changes before the second look.
    ASSERT_EQ(S_OK, m_cal->AddHotDate(2022, 1, 0, nullptr));
    const POINT empty = CellCentre(2);
    ASSERT_TRUE(PlayRealInput({{RealInputStep::kMoveTo, empty.x, empty.y, 0, 40},
                               {RealInputStep::kMoveTo, empty.x + 1, empty.y, 0, 60}}));
    EXPECT_EQ(hand, GetCursor()) << "the month's key marks its empty cells";
}

// The navigation buttons of a 180-wide view: previous year at 5, previous month at 24, close 159-175,
// help (when shown) 140-156, then next year and next month left of them.
TEST_F(MonthCalendarFixture, NavigationButtonsMoveTheMonthAndYearAndFireTheirEvents)
{
    ASSERT_NO_FATAL_FAILURE(OpenCalendar("showHelpBtn='true'"));
    ASSERT_TRUE(OpenView());
    auto date = [&] { return Date(); };
    // The rows build on each other: after is the date left by all the clicks so far. February goes
    // back to January and 2023 back to 2022, so moving a row changes what the next ones must
    // expect.
    struct Case {
        const char *what;
        // The middle of the button in the view. The buttons are 19 pixels apart: from close at 167
        // come help at 148, next year at 129 and next month at 110.
        POINT at;
        std::tuple<int, int, int> after;
        int event;
    } cases[] = {
        {"next month", ViewPoint(110, 13), {2022, 2, 15}, FQEVT_CALENDARMONTHCHANGED},
        {"previous month", ViewPoint(32, 13), {2022, 1, 15}, FQEVT_CALENDARMONTHCHANGED},
        {"next year", ViewPoint(129, 13), {2023, 1, 15}, FQEVT_CALENDARYEARCHANGED},
        {"previous year", ViewPoint(13, 13), {2022, 1, 15}, FQEVT_CALENDARYEARCHANGED},
        {"help", ViewPoint(148, 13), {2022, 1, 15}, FQEVT_CALENDARHELP},
    };
    for (const Case &k : cases) {
        const int before = m_log->Count(k.event);
        // Held for 10 ms, the button is released before the first repeat step at 50 ms, so the
        // change comes from the click alone and is exactly one step.
        ASSERT_TRUE(ClickAt(k.at, 10)) << k.what;
        EXPECT_EQ(k.after, date()) << k.what;
        EXPECT_EQ(before + 1, m_log->Count(k.event)) << k.what << ": fired again by the month calendar";
        EXPECT_TRUE(ViewShown()) << k.what;
    }
    ASSERT_EQ(S_OK, m_cal->put_showHelpBtn(0));
    const int helps = m_log->Count(FQEVT_CALENDARHELP);
    ASSERT_TRUE(ClickAt(ViewPoint(148, 13), 10));
    EXPECT_EQ(helps, m_log->Count(FQEVT_CALENDARHELP)) << "a help button switched off takes no clicks";
    ASSERT_TRUE(ClickAt(ViewPoint(167, 13), 10));
    EXPECT_FALSE(ViewShown()) << "the close button hides the view";
}

// Held, a navigation button steps 50 ms after the press and every 150 ms, never past its bounds, and
// the click that ends the press steps no further.
TEST_F(MonthCalendarFixture, HeldNavigationButtonsRepeatWithinTheirBounds)
{
    ASSERT_NO_FATAL_FAILURE(OpenCalendar());
    // November leaves one step to the end of the year, so one long press shows both the step and
    // the stop: the month does not roll over into January.
    ASSERT_EQ(S_OK, m_cal->put_date(2022, 11, 15));
    // From 2022 the year can move two steps up, and from there four steps down to the minimum.
    ASSERT_EQ(S_OK, m_cal->put_yearRange(2020, 2024));
    ASSERT_TRUE(OpenView());
    // Without the help button: next year 140-156, next month 121-137.
    const POINT nextMonth = ViewPoint(129, 13), nextYear = ViewPoint(148, 13), preYear = ViewPoint(13, 13);

    // Half a second leaves time for steps at 50, 200 and 350 ms. The first reaches December and
    // the later ones have to leave it there.
    ASSERT_TRUE(ClickAt(nextMonth, 500));
    EXPECT_EQ(std::make_tuple(2022, 12, 15), Date()) << "12 after 50 ms, then no further change";
    EXPECT_EQ(1, m_log->Count(FQEVT_CALENDARMONTHCHANGED)) << "the release fires once";
    // No pause between press and release, so the release comes before the first repeat step and
    // leaves the click itself as the one thing that could act.
    ASSERT_TRUE(PlayRealInput({{RealInputStep::kMoveTo, nextMonth.x, nextMonth.y, 0, 60},
                               {RealInputStep::kLeftDown, 0, 0, 0, 0},
                               {RealInputStep::kLeftUp, 0, 0, 0, 120}}));
    EXPECT_EQ(std::make_tuple(2022, 12, 15), Date());
    EXPECT_EQ(1, m_log->Count(FQEVT_CALENDARMONTHCHANGED)) << "a quick click at 12 fires nothing";

    // 2024 is reached with the second step, at 200 ms. The rest of the 900 ms shows that the year
    // stays there.
    ASSERT_TRUE(ClickAt(nextYear, 900));
    EXPECT_EQ(std::make_tuple(2024, 12, 15), Date()) << "held: steps up to the maximum year";
    EXPECT_EQ(1, m_log->Count(FQEVT_CALENDARYEARCHANGED));
    // Four steps, at 50, 200, 350 and 500 ms, lead from 2024 to 2020, well inside the 1200 ms.
    // They still add a single event.
    ASSERT_TRUE(ClickAt(preYear, 1200));
    EXPECT_EQ(std::make_tuple(2020, 12, 15), Date()) << "and down to the minimum";
    EXPECT_EQ(2, m_log->Count(FQEVT_CALENDARYEARCHANGED));
}

TEST(MonthCalendar, CallsThatNeedTheViewFailWithoutItAndHotDatesHoldTheirNodes)
{
    MarkupScope scope;
    CComPtr<IFqMonthCalCtrl> bare;
    ASSERT_EQ(S_OK, Util::Fq::CreateObject(IID_IFqMonthCalCtrl, bare));
    int value = 0;
    EXPECT_EQ(E_FAIL, bare->get_onlyHotDateCanSel(&value)) << "not attached: no drop view";
    EXPECT_EQ(E_FAIL, bare->put_showCloseBtn(1));
    EXPECT_EQ(E_FAIL, bare->AddHotDate(2022, 1, 1, nullptr));
    EXPECT_EQ(E_FAIL, bare->put_date(2022, 1, 1));
    EXPECT_EQ(E_FAIL, bare->put_toolTip(CJvBSTR(L"tip"))) << "no calendar button";

    CComPtr<IFqDropView> view;
    ASSERT_EQ(S_OK, FqCreateComInstance(FqClass_CFqCoDropView, view));
    int year = 0, month = 0;
    EXPECT_EQ(E_FAIL, view->get_date(&year, &month, nullptr));
    int cx = 0, cy = 0;
    // This is the size the placement tests above count with.
    EXPECT_EQ(S_OK, view->get_minSize(&cx, &cy));
    EXPECT_EQ(180, cx);
    EXPECT_EQ(179, cy);
    CComPtr<IJvData> first, second;
    Util::Data::CreateJvData(&first);
    Util::Data::CreateJvData(&second);
    // Release returns the count that is left, so an AddRef followed by a Release reads the count
    // and leaves it as it was.
    auto references = [](IJvData *node) {
        node->AddRef();
        return node->Release();
    };
    // The checks compare with this starting count, so they do not depend on how many references a
    // new node has. The second node is created the same way and shares the baseline.
    const ULONG alone = references(first);
    EXPECT_EQ(S_OK, view->AddHotDate(2022, 1, 20, first));
    // A repeated date still answers S_OK although its node is dropped, so the return value does
    // not tell a caller whether the node was taken.
    EXPECT_EQ(S_OK, view->AddHotDate(2022, 1, 20, second));
    EXPECT_EQ(alone + 1, references(first)) << "the view holds the first node of a date";
    EXPECT_EQ(alone, references(second)) << "a second node for the same date is not kept";
    EXPECT_EQ(S_OK, view->ClearHotDates());
    EXPECT_EQ(alone, references(first)) << "cleared, the node is let go";

    CComPtr<IFqMonthCalCtrl> made;
    EXPECT_EQ(S_OK, FqCreateComInstance(FqClass_CFqCoMonthCalCtrl, made))
        << "creatable through the class table";
}

} // namespace
