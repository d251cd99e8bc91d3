// Value lists, the expression evaluator (precedence, signs, the guarded cases, errors), the formula
// (recurrences, operands, bad expressions logged), and the animation base: typed values of every kind
// applied to a frame, the owner frame handed down a tree, an Apply with no frame.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "atl/ComBSTR.h"
#include "atl/ComPtr.h"
#include "behaviours/animation/CFqAnimation.h"
#include "behaviours/animation/CFqFormula.h"
#include "behaviours/animation/FqExpression.h"
#include "behaviours/animation/FqValueList.h"
#include "fq/FqObjectApi.h"
#include "FqAnimation.h"
#include "FqFrame.h"
#include "jv/JvData.h"
#include "LogCapture.h"

using atl::CComPtr;

namespace {

// A failed creation is not reported here: it can only show in the returned pointer, so callers
// check that before relying on it.
template <class I> CComPtr<I> Make()
{
    CComPtr<I> object;
    Util::Fq::CreateObject(__uuidof(I), object);
    return object;
}

// Drops the result of JoinIntList, so an empty list simply reads as empty text; the false it
// returns for that case is checked separately in the test below.
std::wstring Join(const std::vector<int> &values)
{
    std::wstring text;
    JoinIntList(values, text);
    return text;
}

TEST(ValueList, PiecesReadLooselyAndJoinWithoutBlanks)
{
    // Each text is parsed and joined back. A piece is read up to its first character that is no
    // digit (5px gives 5), a piece without a number counts as 0, and a number beyond int stops at
    // the nearest limit. A comma at the very start leaves a single 0 and the 4 after it is lost,
    // while a double comma in the middle only adds a 0 between its neighbours.
    struct Case {
        const wchar_t *text, *values;
    } cases[] = {
        {L"12,-3,40", L"12,-3,40"}, {L"", L"0"},       {L"3,", L"3,0"},       {L"1,,3", L"1,0,3"},
        {L"5px,6", L"5,6"},         {L" 7, 8", L"7,8"}, {L",4", L"0"},         {L"abc", L"0"},
        {L"99999999999", L"2147483647"}, {L"-99999999999,1", L"-2147483648,1"},
    };
    for (const Case &c : cases) {
        std::vector<int> values;
        EXPECT_TRUE(ParseIntList(c.text, values)) << c.text;
        EXPECT_EQ(c.values, Join(values)) << c.text;
    }
    // Splitting text changes nothing inside a piece: the blank before C(0) stays, and the comma at
    // the end yields a last, empty piece.
    std::vector<std::wstring> pieces;
    EXPECT_TRUE(SplitTextList(L"O(0)+1, C(0)*2,", pieces));
    EXPECT_EQ((std::vector<std::wstring>{L"O(0)+1", L" C(0)*2", L""}), pieces);
    // Filled beforehand, so the check shows that a failed join empties its output instead of
    // leaving it as it was.
    std::wstring empty = L"x";
    EXPECT_FALSE(JoinIntList({}, empty));
    EXPECT_EQ(L"", empty);
}

TEST(Expression, PrecedenceSignsAndGuardedCases)
{
    // Equal operators run from left to right: 20-3-4 is 17-4, so 13. Division drops the fraction
    // towards zero, so -7/2 is -3. A minus after an operator is a sign: 5--3 is 5+3. Results wrap
    // at 32 bits, 65536*65536 being 2^32 and so 0. Division by zero, and INT_MIN by -1, whose
    // quotient does not fit an int, give 0 instead of a processor fault. 2147483648 is accepted
    // only with its minus.
    struct Case {
        const wchar_t *text;
        int value;
    } cases[] = {
        {L"2*3+4", 10},     {L"2+3*4", 14},     {L"(2+3)*4", 20},   {L"8/3", 2},
        {L"20-3-4", 13},    {L"7%3+1", 3},      {L"1+2*(3+4)", 15}, {L"((1))", 1},
        {L"2x3", 0},        {L"12ab", 12},      {L"-7/2", -3},      {L"2*-3", -6},
        {L"5--3", 8},       {L"-(2+3)*4", -20}, {L"+4", 4},         {L"(5", 5},
        {L"5/0", 0},        {L"5%0", 0},        {L"-2147483648/-1", 0}, {L"-2147483648%-1", 0},
        {L"2147483647+1", INT_MIN}, {L"65536*65536", 0}, {L"-2147483648", INT_MIN}, {L"1+", 1},
    };
    for (const Case &c : cases) {
        // No case expects 12345, so a call that returned true without writing a result would be
        // caught.
        int value = 12345;
        EXPECT_TRUE(EvaluateExpression(c.text, &value)) << c.text;
        EXPECT_EQ(c.value, value) << c.text;
    }
    // No single value, or a number beyond 32 bits: an error, the result untouched.
    // An operator short of operands is ignored (1+ gives 1), like the letters.
    for (const wchar_t *bad : {L"", L"+", L"()", L"2147483648", L"99999999999999999999*0"}) {
        // The same marker, used the other way round: it has to survive the failed call.
        int value = 12345;
        std::wstring error;
        EXPECT_FALSE(EvaluateExpression(bad, &value, &error)) << bad;
        EXPECT_EQ(12345, value) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

// Checks the result code on the way and returns the values as text. A null BSTR becomes empty
// text, since a std::wstring must not be built from a null pointer. A wrong code is recorded but
// does not stop the test.
std::wstring Calculate(IFqFormula *formula, int steps, HRESULT expected = S_OK)
{
    atl::CComBSTR values;
    EXPECT_EQ(expected, formula->Calculate(steps, &values)) << steps;
    return values.m_str ? values.m_str : L"";
}

// A null argument leaves that property unset, which is how the case with nothing set reaches the
// formula's own defaults.
CComPtr<IFqFormula> Formula(const wchar_t *init, const wchar_t *expression)
{
    CComPtr<IFqFormula> formula = Make<IFqFormula>();
    if (formula && init)
        formula->put_initValue(atl::CComBSTR(init));
    if (formula && expression)
        formula->put_expression(atl::CComBSTR(expression));
    return formula;
}

TEST(Formula, StepsComputeFromThePreviousAndTheCurrentValues)
{
    // O(n) reads element n of the previous step, C(n) one already computed in this step; the
    // initial values stand before step 1. From 1,1 the pair O(1),O(0)+O(1) goes to 1,2, then 2,3,
    // then 3,5. From 3,0 element 0 becomes 3+1=4, and C(0)*2 then sees that 4 and gives 8, where
    // O(0)*2 would give 6.
    struct Case {
        const wchar_t *init, *expression;
        int steps;
        const wchar_t *values;
    } cases[] = {
        {L"0", L"O(0)+1", 3, L"3"},
        {L"1,1", L"O(1),O(0)+O(1)", 1, L"1,2"},
        {L"1,1", L"O(1),O(0)+O(1)", 2, L"2,3"},
        {L"1,1", L"O(1),O(0)+O(1)", 3, L"3,5"},
        {L"3,0", L"O(0)+1,C(0)*2", 1, L"4,8"},      // C(0): this step's element 0
        {L"1", L"o( 0 ) * 2", 3, L"8"},             // blanks removed, upper-cased first
        {L"-3", L"2*O(0)", 1, L"-6"},               // a negative operand is a sign
        {L"5,7", L"O(0)+1", 2, L"7,7"},             // an element without expression keeps its value
        {nullptr, nullptr, 4, L"0"},                // nothing set: one value 0, an empty expression
        {L"1", L"O(0)/0", 1, L"0"},
    };
    for (const Case &c : cases) {
        CComPtr<IFqFormula> formula = Formula(c.init, c.expression);
        ASSERT_TRUE(formula);
        EXPECT_EQ(c.values, Calculate(formula, c.steps)) << (c.expression ? c.expression : L"(none)") << " x" << c.steps;
    }
    CComPtr<IFqFormula> formula = Formula(L"0", L"O(0)+1");
    // At least one step is required; a refused count does no harm to the calculation that follows
    // on the same formula.
    Calculate(formula, 0, E_FAIL);
    Calculate(formula, -2, E_FAIL);
    // Read once: later texts change nothing.
    EXPECT_EQ(L"2", Calculate(formula, 2));
    formula->put_expression(atl::CComBSTR(L"O(0)+100"));
    // Each call starts again from the initial value, so two steps give 2 a second time and not 4.
    // Had the new expression been taken up, the answer would be 200.
    EXPECT_EQ(L"2", Calculate(formula, 2));
}

class FormulaLogTest : public LogCapture {};

TEST_F(FormulaLogTest, ABadElementIsZeroAndLoggedOncePerCalculation)
{
    // A bad element becomes 0 without spoiling its neighbours: in the third case element 0 keeps
    // its 4, while element 1 asks for C(1), which is itself and has no value yet.
    struct Case {
        const wchar_t *init, *expression, *values;
        const char *logged;
    } cases[] = {
        {L"4", L"O(0+1", L"0", "without"},            // a prefix without its ")"
        {L"4", L"O(3)+1", L"0", "names no value"},    // beyond the previous step
        {L"4,1", L"O(0),C(1)+1", L"4,0", "names no value"}, // not computed yet in this step
        {L"4", L"O(0)(5)", L"0", "one value"},
        {L"4", L"O(0)*99999999999", L"0", "out of range"},
    };
    for (const Case &c : cases) {
        CComPtr<IFqFormula> formula = Formula(c.init, c.expression);
        // Three steps on purpose: the bad element is met in every step, yet the count below allows
        // one line for the whole calculation.
        EXPECT_EQ(c.values, Calculate(formula, 3)) << c.expression;
    }
    std::vector<std::vector<std::string>> lines = Lines();
    std::vector<std::string> formulaLines;
    // The message is searched for in every field of a line, so the test does not depend on which
    // column holds it.
    for (const auto &line : lines)
        for (const std::string &field : line)
            if (field.find("CFqFormula::Calculate|") != std::string::npos)
                formulaLines.push_back(field);
    // Has to be an ASSERT: the loop below uses the line number as index into cases, so a surplus
    // line would read past the array. It also relies on the lines coming in the order of the
    // cases.
    ASSERT_EQ(sizeof(cases) / sizeof(cases[0]), formulaLines.size()) << "one line per calculation, not per step";
    for (size_t i = 0; i < formulaLines.size(); ++i)
        EXPECT_NE(std::string::npos, formulaLines[i].find(cases[i].logged)) << formulaLines[i];
}

// ---- typed values and the animation base

class TypedValueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_frame = Make<IFqFrame>();
        ASSERT_TRUE(m_frame);
        m_frame->put_rect(RECT{1, 2, 3, 4});
    }
    // Runs even when the ASSERT in SetUp has failed, hence the test for null.
    void TearDown() override
    {
        if (m_frame)
            m_frame->Detach();
    }
    CComPtr<IFqFrame> m_frame;
};

// Every call gets a new node, so an entry found under "v" can only come from this one write.
CComPtr<IJvData> Typed(const wchar_t *type, const wchar_t *text)
{
    CComPtr<IJvData> node;
    Util::Data::CreateJvData(&node);
    FqWriteTypedValue(node, L"v", type, text);
    return node;
}

TEST_F(TypedValueTest, EveryTypeWritesItsEntryOrNothing)
{
    // RECT, POINT and SIZE need all their numbers, or nothing is written; a blank after a comma
    // and a closing bracket at the end are tolerated, a blank before a comma is not. BYTE keeps
    // the low eight bits: 300-256 is 44, and -1 becomes 255. BOOL differs from INT on unknown
    // text: "yes" still writes an entry, with FALSE, while "px" as INT writes none.
    struct Case {
        const wchar_t *type, *text;
        DWORD kind; // JVDT_NONE: nothing written
        int numbers[4];
        const wchar_t *string;
    } cases[] = {
        {L"BSTR", L"a,b", JVDT_STRING, {}, L"a,b"},
        {L"value", L"12", JVDT_STRING, {}, L"12"},
        {L"RECT", L"1,2,3,4", JVDT_BINARY, {1, 2, 3, 4}, nullptr},
        {L"RECT", L"-1, -2,3,4)", JVDT_BINARY, {-1, -2, 3, 4}, nullptr},
        {L"RECT", L"10,20,30", JVDT_NONE, {}, nullptr},
        {L"RECT", L"1 ,2,3,4", JVDT_NONE, {}, nullptr},
        {L"POINT", L"5,6", JVDT_BINARY, {5, 6}, nullptr},
        {L"SIZE", L"7,8)", JVDT_BINARY, {7, 8}, nullptr},
        {L"SIZE", L"7", JVDT_NONE, {}, nullptr},
        {L"INT", L"12px", JVDT_INT, {12}, nullptr},
        {L"INT", L"px", JVDT_NONE, {}, nullptr},
        {L"BYTE", L"300", JVDT_BYTE, {44}, nullptr},
        {L"BYTE", L"-1", JVDT_BYTE, {255}, nullptr},
        {L"BOOL", L"true", JVDT_BOOL, {TRUE}, nullptr},
        {L"BOOL", L"1", JVDT_BOOL, {FALSE}, nullptr},
        {L"BOOL", L"yes", JVDT_BOOL, {FALSE}, nullptr},
        {L"rect", L"1,2,3,4", JVDT_NONE, {}, nullptr}, // types are compared exactly
    };
    for (const Case &c : cases) {
        CComPtr<IJvData> node = Typed(c.type, c.text);
        DWORD kind = JVDT_NONE;
        node->GetType(L"v", &kind);
        // Stops at a wrong kind, because the branches below choose the getter by the kind found
        // and compare with the fields meant for the expected one.
        ASSERT_EQ(c.kind, kind) << c.type << " " << c.text;
        if (kind == JVDT_STRING) {
            atl::CComBSTR text;
            node->GetString(L"v", &text);
            EXPECT_STREQ(c.string, text.m_str);
        } else if (kind == JVDT_BINARY) {
            int read[4] = {};
            DWORD size = 0;
            node->GetBinary(L"v", read, sizeof(read), &size);
            // The size read back decides how many numbers are compared: 16 bytes make four for a
            // RECT, 8 bytes two for a POINT or SIZE.
            for (DWORD i = 0; i < size / sizeof(int); ++i)
                EXPECT_EQ(c.numbers[i], read[i]) << c.type << " " << c.text << " #" << i;
        } else if (kind == JVDT_INT) {
            int read = 0;
            node->GetInt(L"v", &read);
            EXPECT_EQ(c.numbers[0], read);
        } else if (kind == JVDT_BYTE) {
            BYTE read = 0;
            node->GetByte(L"v", &read);
            EXPECT_EQ(c.numbers[0], read) << c.text;
        } else if (kind == JVDT_BOOL) {
            // Neither TRUE nor FALSE, so a getter that writes nothing fails the comparison.
            BOOL read = 2;
            node->GetBOOL(L"v", &read);
            EXPECT_EQ(c.numbers[0], read) << c.text;
        }
    }
}

// An animation whose value is set by the test.
class FixedValueAnimation : public CFqAnimation {
public:
    std::wstring value;
    bool fails = false;
    // Ignores the time and hands out a newly allocated string, which the caller has to free. On
    // failure it returns before touching the output.
    HRESULT GetValueAt(UINT, BSTR *out) override
    {
        if (fails)
            return E_FAIL;
        *out = SysAllocString(value.c_str());
        return S_OK;
    }
};

TEST_F(TypedValueTest, ApplyHandsTheTypedValueToTheFramesOwnReader)
{
    // The rows share one frame and build on each other, so their order matters. The location 30,40
    // moves the 100 by 50 rectangle to 30,40,130,90; the size 50,60 then keeps that corner and
    // gives 30+50=80 and 40+60=100. Alpha stays at 255 until its own row sets 128. A text that
    // does not fit its type still lets Apply return S_OK.
    struct Case {
        const wchar_t *prop, *type, *text;
        RECT rect;
        BYTE alpha;
        BOOL hidden;
    } cases[] = {
        {L"rect", L"RECT", L"10,20,110,70", {10, 20, 110, 70}, 255, FALSE},
        {L"rect", L"RECT", L"5,5,5", {10, 20, 110, 70}, 255, FALSE}, // nothing fits: unchanged
        {L"location", L"POINT", L"30,40", {30, 40, 130, 90}, 255, FALSE},
        {L"size", L"SIZE", L"50,60", {30, 40, 80, 100}, 255, FALSE},
        {L"alpha", L"BYTE", L"128", {30, 40, 80, 100}, 128, FALSE},
        {L"hidden", L"BOOL", L"true", {30, 40, 80, 100}, 128, TRUE},
        {L"hidden", L"BOOL", L"1", {30, 40, 80, 100}, 128, FALSE},
    };
    FixedValueAnimation animation;
    // Set directly, so this test needs no owner frame and no tree.
    ASSERT_EQ(S_OK, animation.put_target(m_frame));
    for (const Case &c : cases) {
        animation.put_prop(atl::CComBSTR(c.prop));
        animation.put_type(atl::CComBSTR(c.type));
        animation.value = c.text;
        EXPECT_EQ(S_OK, animation.Apply()) << c.prop << " " << c.text;
        RECT rect = {};
        m_frame->get_rect(&rect);
        EXPECT_EQ(c.rect.left, rect.left) << c.prop << " " << c.text;
        EXPECT_EQ(c.rect.top, rect.top) << c.prop << " " << c.text;
        EXPECT_EQ(c.rect.right, rect.right) << c.prop << " " << c.text;
        EXPECT_EQ(c.rect.bottom, rect.bottom) << c.prop << " " << c.text;
        BYTE alpha = 0;
        m_frame->get_alpha(&alpha);
        EXPECT_EQ(c.alpha, alpha) << c.prop;
        BOOL hidden = 2;
        m_frame->get_hidden(&hidden);
        EXPECT_EQ(c.hidden, hidden) << c.prop << " " << c.text;
    }
    animation.fails = true;
    // Property and type are valid again, which leaves the missing value as the only reason for
    // Apply to fail.
    animation.put_prop(atl::CComBSTR(L"alpha"));
    animation.put_type(atl::CComBSTR(L"BYTE"));
    EXPECT_EQ(E_FAIL, animation.Apply()) << "no value: the target is untouched";
    animation.Detach();
}

TEST_F(TypedValueTest, TheOwnerFrameIsHandedDownAtAdditionAndFixedByTheFirstApply)
{
    CComPtr<IFqAnimationElement> group = Make<IFqAnimationElement>();
    CComPtr<IFqAnimation> early = Make<IFqAnimation>(), late = Make<IFqAnimation>();
    ASSERT_TRUE(group && early && late);
    ASSERT_EQ(S_OK, group->AddAttached(early, nullptr)); // before the group has a frame: none
    // Reaches only children added afterwards: late gets the frame when it is added, while early,
    // already in the group, stays without one and fails in its Apply further down.
    group->SetOwnerFrame(m_frame);
    ASSERT_EQ(S_OK, group->AddAttached(late, nullptr));
    EXPECT_EQ(S_FALSE, group->AddAttached(late, nullptr)) << "already a child";

    // The base animation has no value: Apply fails, but it has taken its target from the owner frame.
    CComPtr<IFqFrame> target;
    EXPECT_EQ(E_FAIL, late->get_target(&target));
    EXPECT_EQ(E_FAIL, late->Apply());
    ASSERT_EQ(S_OK, late->get_target(&target));
    EXPECT_TRUE(atl::IsSameObject(target, m_frame));
    CComPtr<IFqFrame> other = Make<IFqFrame>();
    late->SetOwnerFrame(other);
    // Emptied first, so the pointer compared next can only come from this call.
    target = nullptr;
    late->get_target(&target);
    EXPECT_TRUE(atl::IsSameObject(target, m_frame)) << "fixed by the first Apply";
    other->Detach();

    // No target and no owner frame: nothing to apply to.
    EXPECT_EQ(E_FAIL, early->Apply());
    target = nullptr;
    EXPECT_EQ(E_FAIL, early->get_target(&target));
    // A marker again: the base class has no end time, and its E_NOTIMPL must leave the caller's
    // variable alone.
    UINT end = 77;
    EXPECT_EQ(E_NOTIMPL, early->GetEndTime(&end));
    EXPECT_EQ(77u, end);

    // A target that is no frame clears it.
    early->put_target(group);
    EXPECT_EQ(E_FAIL, early->get_target(&target));
    group->Detach();
}

} // namespace
