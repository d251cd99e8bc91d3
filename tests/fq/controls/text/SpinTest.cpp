// The spin control and the number spin query: formatting and parsing numbers, the buttons' steps with
// their hold-to-repeat delays (timers ticked by hand), the bounds, and committing typed text when the
// focus leaves, from markup in a real window with real keyboard input.
#include <gtest/gtest.h>

#include <string>

#include "atl/ComPtr.h"
#include "fq/FqEventIds.h"
#include "FqSpin.h"
#include "ManualTimers.h"
#include "controls/text/CFqSpinControl.h"
#include "../basic/ControlsTestSupport.h"
#include "TextTestSupport.h"

using atl::CComPtr;
using atl::CComQIPtr;

namespace {

// The base and step go in through the setters, while supportDouble travels as an attribute bag
// through ParseAttributes. The result is null if the object could not be created, so the table
// test asserts its query before using it.
CComPtr<IFqNumberSpinQuery> NewQuery(double base, double step, BOOL supportDouble)
{
    CComPtr<IFqNumberSpinQuery> query;
    Util::Fq::CreateObject(IID_IFqNumberSpinQuery, query);
    if (!query)
        return query;
    query->put_baseNumber(base);
    query->put_step(step);
    if (supportDouble) {
        CComPtr<IJvData> node;
        Util::Data::CreateJvData(&node);
        node->PutBOOL(L"supportDouble", TRUE);
        query->ParseAttributes(node);
    }
    return query;
}

// A position p stands for base + p * step. With base 1.5 and step 0.5, a typed 3 gives (3 - 1.5) /
// 0.5 = position 3, and position 2 formats as 2.5. With a step of 0 each position shows the base,
// so position 4 reads "0".
TEST(NumberSpinQuery, FormatsPositionsAndParsesTypedNumbers)
{
    MarkupScope scope;
    struct Case {
        const char *name;
        double base, step;
        BOOL supportDouble;
        int current;
        const wchar_t *typed;
        int position;
        const wchar_t *shown;
    } cases[] = {
        {"an integer", 0, 1, FALSE, 4, L"12", 12, L"12"},
        {"a leading number", 0, 1, FALSE, 4, L"12abc", 12, L"12"},
        {"no number: the position stays", 0, 1, FALSE, 4, L"abc", 4, L"4"},
        {"empty: the position stays", 0, 1, FALSE, 4, L"", 4, L"4"},
        {"a written zero", 0, 1, FALSE, 4, L"0.0", 0, L"0"},
        {"two zeros", 0, 1, FALSE, 4, L"00", 0, L"0"},
        {"decimals from base and step", 1.5, 0.5, TRUE, 0, L"3", 3, L"3.000000"},
        {"a step of 0 maps no number: the position stays", 0, 0, FALSE, 4, L"7", 4, L"0"},
        {"far beyond an int", 0, 1, FALSE, 4, L"1e300", 2147483647, L"2147483647"},
    };
    for (const Case &c : cases) {
        CComPtr<IFqNumberSpinQuery> number = NewQuery(c.base, c.step, c.supportDouble);
        CComQIPtr<IFqSpinQuery> query(number);
        ASSERT_TRUE(query) << c.name;
        // No row expects -99, so a Parse that returns S_OK without writing the position still
        // fails the comparison.
        int position = -99;
        CJvBSTR text;
        EXPECT_EQ(S_OK, query->Parse(0, c.current, CJvBSTR(c.typed), &position, &text)) << c.name;
        EXPECT_EQ(c.position, position) << c.name;
        EXPECT_STREQ(c.shown, text.GetString()) << c.name;
    }
    CComQIPtr<IFqSpinQuery> decimals(NewQuery(1.5, 0.5, TRUE));
    CJvBSTR text;
    decimals->Format(0, 2, &text);
    EXPECT_STREQ(L"2.500000", text.GetString());
}

class SpinFixture : public MarkupWindowFixture {
protected:
    // The spin at (10,10)-(130,40): its buttons take the right 20 pixels, up above down.
    void OpenSpin(const std::string &attributes)
    {
        // The attributes land inside the SpinControl tag. The Edit with tabOrder 2 is there so
        // that Tab has somewhere to take the focus.
        m_markup = "<Win name='main' rect='0,0,320,120' tabGroup='true'>"
                   "<background><Brush clrFrom='#FFFFFF' clrTo='#FFFFFF'/></background><children>"
                   "<SpinControl name='spin' rect='10,10,130,40' tabOrder='1' " + attributes + ">"
                   "<queryMethod><NumberSpinQuery/></queryMethod></SpinControl>"
                   "<Edit name='next' rect='10,60,130,90' tabOrder='2'/>"
                   "</children></Win>";
        Open(m_markup.c_str(), 320, 120);
        m_spin = Find<IFqSpinControl>(L"spin");
        ASSERT_TRUE(m_spin);
        // Listening starts once the window is open, so the counts in the tests cover only what
        // their own input causes.
        m_log = ListenAll(m_spin);
    }
    // The BSTR from get_text belongs to the caller and is freed here; a null one reads as empty
    // text.
    std::wstring Text()
    {
        BSTR text = nullptr;
        m_spin->get_text(&text);
        std::wstring value = text ? text : L"";
        SysFreeString(text);
        return value;
    }

    std::string m_markup;
    CComPtr<IFqSpinControl> m_spin;
    CComPtr<EventLog> m_log;
};

TEST_F(SpinFixture, HeldButtonStepsAtThePressThenAfter400AndEvery200Milliseconds)
{
    ManualTimers timers;
    // An ASSERT inside OpenSpin only leaves OpenSpin; this wrapper ends the test too, before
    // m_spin is used as null.
    ASSERT_NO_FATAL_FAILURE(OpenSpin(""));
    EXPECT_EQ(L"0", Text()) << "the query shows the start position";
    // The buttons span x 110 to 130 and y 10 to 40, so y 15 hits the upper one and y 35, further
    // down, the lower one.
    Move(120, 15);
    Down(120, 15);
    EXPECT_EQ(L"1", Text()) << "one step at the press";
    ASSERT_EQ(1u, timers.running.count(CFqSpinControl::kDelayTimer));
    EXPECT_EQ(400u, timers.running[CFqSpinControl::kDelayTimer]);
    timers.Tick(CFqSpinControl::kDelayTimer);
    EXPECT_EQ(0u, timers.running.count(CFqSpinControl::kDelayTimer));
    ASSERT_EQ(1u, timers.running.count(CFqSpinControl::kRepeatTimer));
    EXPECT_EQ(200u, timers.running[CFqSpinControl::kRepeatTimer]);
    EXPECT_EQ(L"1", Text()) << "the delay itself does not step";
    timers.Tick(CFqSpinControl::kRepeatTimer);
    timers.Tick(CFqSpinControl::kRepeatTimer);
    EXPECT_EQ(L"3", Text());
    Up(120, 15);
    EXPECT_TRUE(timers.running.empty()) << "the release stops both timers";
    // One event for the press and one for each of the two repeat ticks. The count is taken here
    // because the down button's step below would add another.
    EXPECT_EQ(3, m_log->Count(FQEVT_SPINPOSCHANGED));

    Move(120, 35);
    Down(120, 35);
    Up(120, 35);
    EXPECT_EQ(L"2", Text()) << "the down button steps back";
}

TEST_F(SpinFixture, StepsStopAtTheBoundsAndTypedTextIsCommittedWhenTheFocusLeaves)
{
    ManualTimers timers;
    ASSERT_NO_FATAL_FAILURE(OpenSpin("lowerPos='-1' upperPos='2'"));
    // From -1 to 2 is three steps, so the fourth press meets the upper bound wherever the spin
    // started.
    for (int i = 0; i < 4; ++i) {
        Down(120, 15);
        Up(120, 15);
    }
    EXPECT_EQ(L"2", Text()) << "a step past the upper bound does nothing";
    // The rows build on each other: "abc" holds no number and keeps the -1 that the "-7" row was
    // clamped to, so their order matters.
    struct Case {
        const wchar_t *typed, *shown;
    } cases[] = {{L"50000", L"2"}, {L"-7", L"-1"}, {L"abc", L"-1"}, {L"1x", L"1"}};
    for (const Case &c : cases) {
        Focus(m_spin);
        HWND native = nullptr;
        m_spin->get_hwnd(&native);
        ::SetFocus(native);
        SettleInput();
        // Selecting the whole text makes the typing replace it; otherwise the characters would
        // join what the previous row left.
        m_spin->SetSel(0, -1);
        TypeText(c.typed);
        // Tab moves the focus to the Edit, and that loss of focus is what commits the typed text.
        PressKey(VK_TAB);
        EXPECT_EQ(c.shown, Text()) << c.typed;
    }
}

TEST_F(SpinFixture, WithoutAQueryItIsAPlainTextBox)
{
    ManualTimers timers;
    ASSERT_NO_FATAL_FAILURE(OpenSpin(""));
    // The markup always supplies a query, so it is taken away here, before the text is set and the
    // button pressed.
    m_spin->put_queryMethod(nullptr);
    m_spin->put_text(CJvBSTR(L"free"));
    Down(120, 15);
    Up(120, 15);
    EXPECT_EQ(L"free", Text());
    EXPECT_EQ(0, m_log->Count(FQEVT_SPINPOSCHANGED));
}

} // namespace
