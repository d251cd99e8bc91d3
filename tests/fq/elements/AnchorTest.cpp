/*
 * Checks how anchors turn into rectangles, from text to flags to edges. CFqFrameAnchorHelper is
 * driven through its text and number forms and then with a container and margins, while CFqAnchor
 * is filled directly and its slots are read back. Where edges alone do not settle a rectangle, a
 * size supporter supplies the missing extent, and the fakes here record or echo what they were
 * asked. The last test covers CFqCalcSizeAdapter, which merges stored size hints with those of the
 * caller.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "atl/ComPtr.h"
#include "elements/frames/CFqCalcSizeAdapter.h"
#include "fq/FqAnchor.h"
#include "runtime/CFqRefSink.h"

namespace {

// Marks an edge that the anchor leaves open; in the expected rectangles below it means that axis
// was not placed.
const LONG U = FQ_ANCHOR_UNSET;

// A fixed size that remembers the hints it was asked with.
class FixedSize : public VCalcSizeSupporter {
public:
    FixedSize(int cx, int cy) : m_size{cx, cy} {}
    SIZE CalcSize(int widthHint, int heightHint) override
    {
        // The count lets a test tell a measured result from one that needed no measuring, which
        // the rectangle alone would not show.
        ++calls;
        lastWidthHint = widthHint;
        lastHeightHint = heightHint;
        return m_size;
    }
    int calls = 0;
    int lastWidthHint = 0;
    int lastHeightHint = 0;

private:
    SIZE m_size;
};

// The text is handed over as a BSTR that the caller frees. A null is replaced by a visible word,
// since a std::wstring cannot be built from a null pointer.
std::wstring Format(DWORD value)
{
    CFqFrameAnchorHelper helper;
    helper.SetAnchor(value);
    BSTR text = nullptr;
    EXPECT_EQ(S_OK, helper.GetAnchor(&text));
    std::wstring result = text ? text : L"(null)";
    SysFreeString(text);
    return result;
}

// The cast picks the numeric overload. If parsing merely added bits to the old value, "LEFT" would
// come back as 0x55 instead of 1.
DWORD Parse(LPCWSTR text)
{
    CFqFrameAnchorHelper helper;
    helper.SetAnchor(DWORD(0x55)); // parsing starts from 0, whatever was there
    EXPECT_EQ(S_OK, helper.SetAnchor(text));
    DWORD value = 0;
    helper.GetAnchor(&value);
    return value;
}

void ExpectRect(const RECT &expected, const RECT &actual, const std::string &what)
{
    EXPECT_EQ(expected.left, actual.left) << what;
    EXPECT_EQ(expected.top, actual.top) << what;
    EXPECT_EQ(expected.right, actual.right) << what;
    EXPECT_EQ(expected.bottom, actual.bottom) << what;
}

} // namespace

TEST(Anchor, TextIsParsedWithoutRegardToCaseAndBlanks)
{
    struct Case {
        LPCWSTR text;
        DWORD value;
    };
    // The values are bit sums: LEFT 1, TOP 2, RIGHT 4, BOTTOM 8, horizontal centre 16, vertical
    // centre 32, so "bottomright, center" is 12 + 48 = 60. Repeated names use up the limit of four
    // too, which is why the last row drops LEFT and stays at 48. An unknown name adds nothing and
    // does not stop the parsing.
    const Case cases[] = {
        {L"bottomright, center", 60},
        {L"LEFT,TOP,RIGHT,BOTTOM,CENTER", 15}, // at most four names
        {L"LEFT,nonsense,TOP", 3},
        {L"Topleft", 3},
        {L"TOPCENTER", 18},
        {L"RIGHTCENTER", 36},
        {L" L E F T ", 1},
        {L"", 0},
        {L"   ", 0},
        {L",,,", 0},
        {L"CENTER,CENTER,CENTER,CENTER,LEFT", 48},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
        EXPECT_EQ(cases[i].value, Parse(cases[i].text)) << "case " << i;
}

TEST(Anchor, TextIsFormattedByTheFiveMasks)
{
    struct Case {
        DWORD value;
        LPCWSTR text;
    };
    // The output is not a minimal list: names can repeat and a comma always follows the last one.
    // Some values lose bits, as 18 (top plus horizontal centre) becomes "TOP,", which reads back
    // as 2.
    const Case cases[] = {
        {0, L"TOPLEFT,"},
        {15, L"TOPLEFT,BOTTOMRIGHT,LEFT,LEFT,"},
        {12, L"BOTTOMRIGHT,"},
        {48, L"CENTER,"},
        {33, L"LEFT,LEFT,LEFTCENTER,"},
        {18, L"TOP,"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(std::wstring(c.text), Format(c.value)) << c.value;
}

TEST(Anchor, FormattedTextParsesBackForEdgesAndTheCentres)
{
    // Covers each combination of the four edge bits, plus 33 and 48. For 15 the text has exactly
    // four names, just within the parser's limit.
    std::vector<DWORD> values;
    for (DWORD edges = 1; edges <= 15; ++edges)
        values.push_back(edges);
    values.push_back(33);
    values.push_back(48);
    for (DWORD value : values)
        EXPECT_EQ(value, Parse(Format(value).c_str())) << value;
    EXPECT_EQ(3u, Parse(Format(0).c_str())) << "0 comes back as TOPLEFT, which places the same way";
}

TEST(Anchor, AnchoredRectangles)
{
    struct Case {
        const char *name;
        DWORD anchor;
        RECT container;
        RECT margin;
        SIZE measured;
        RECT expected;
        bool asksSupporter;
    };
    // Edges come from the container moved inwards by the margin: RIGHT gives 100 - 10 = 90, and
    // the measured width 30 puts the left at 60. CENTER in 101 x 51 uses the middle (50, 25), so
    // the left is 50 - 15 = 35 and the top 25 - 10 = 15. Value 256 shows that the top-left
    // fallback is for 0 itself, not for a low byte without flags.
    const Case cases[] = {
        {"RIGHT keeps its right distance", 4, {0, 0, 100, 50}, {0, 0, 10, 0}, {30, 20}, {60, U, 90, U}, true},
        {"no anchor keeps the top-left corner", 0, {0, 0, 100, 50}, {5, 5, 0, 0}, {30, 20}, {5, 5, 35, 25}, true},
        {"CENTER centres the measured size", 48, {0, 0, 101, 51}, {0, 0, 0, 0}, {30, 20}, {35, 15, 65, 35}, true},
        {"LEFT and RIGHT stretch", 5, {0, 0, 100, 50}, {3, 0, 7, 0}, {30, 20}, {3, U, 93, U}, true},
        {"all four edges need no measuring", 15, {10, 20, 110, 70}, {1, 2, 3, 4}, {30, 20}, {11, 22, 107, 66}, false},
        {"BOTTOMCENTER", 24, {0, 0, 100, 50}, {0, 0, 0, 0}, {30, 20}, {35, 30, 65, 50}, true},
        {"a value without flags in its low byte", 256, {0, 0, 100, 50}, {0, 0, 0, 0}, {30, 20}, {U, U, U, U}, true},
    };
    for (const Case &c : cases) {
        // Helper and supporter are new for each case, so the call count starts from 0.
        CFqFrameAnchorHelper helper;
        helper.SetAnchor(c.anchor);
        FixedSize size(c.measured.cx, c.measured.cy);
        ExpectRect(c.expected, helper.GetAnchorResult(c.container, c.margin, &size), c.name);
        EXPECT_EQ(c.asksSupporter ? 1 : 0, size.calls) << c.name;
    }
}

TEST(Anchor, SupporterIsAskedWithTheWidthThatTheEdgesFix)
{
    CFqFrameAnchorHelper helper;
    helper.SetAnchor(L"LEFT,RIGHT");
    FixedSize size(30, 20);
    helper.GetAnchorResult({0, 0, 100, 50}, {0, 0, 0, 0}, &size);
    // Both horizontal edges are fixed, so the hint is their distance, 100. Nothing fixes the
    // height, so its hint is -1 for free; the field starts at 0, so -1 proves it was passed.
    EXPECT_EQ(100, size.lastWidthHint);
    EXPECT_EQ(-1, size.lastHeightHint);
}

TEST(Anchor, SecondResultComesFromTheSlots)
{
    CFqAnchor anchor;
    anchor.SetAnchor(FQANCHOR_CENTER, {0, 0, 101, 51});
    EXPECT_EQ(50, anchor.GetSlots().hcenter);
    EXPECT_EQ(25, anchor.GetSlots().vcenter);
    FixedSize size(30, 20);
    // The first call measures and completes the open edges; the second must give the same
    // rectangle with the count still at 1.
    RECT first = anchor.GetAnchorResult(&size, nullptr);
    RECT second = anchor.GetAnchorResult(&size, nullptr);
    ExpectRect({35, 15, 65, 35}, first, "first");
    ExpectRect(first, second, "second");
    EXPECT_EQ(1, size.calls);
}

TEST(Anchor, SetSlotsAreNeverOverwritten)
{
    CFqAnchor anchor;
    // This fills all four edges, so neither the second SetAnchor nor AddAnchor finds an open one.
    // Where several sources set an anchor, their order decides the result.
    anchor.SetAnchor(15, {1, 2, 3, 4});
    anchor.SetAnchor(15, {10, 20, 30, 40});
    anchor.AddAnchor(FQANCHOR_TOPLEFT, FQANCHOR_TOPLEFT, {100, 100, 200, 200}, {0, 0});
    FixedSize size(0, 0);
    ExpectRect({1, 2, 3, 4}, anchor.GetAnchorResult(&size, nullptr), "first values win");
}

TEST(Anchor, CentresCompleteTheOppositeEdge)
{
    CFqAnchor anchor;
    // RIGHT is not among the flags, so 30 has to come from the centre: (10 + 30) / 2 = 20, and 2 *
    // 20 - 10 = 30. The second anchor mirrors this, with left 2 * 20 - 30 = 10 and top 2 * 25 - 40
    // = 10.
    anchor.SetAnchor(FQANCHOR_LEFT | FQANCHOR_HCENTER, {10, 0, 30, 0});
    EXPECT_EQ(30, anchor.GetSlots().right);
    CFqAnchor fromRight;
    fromRight.SetAnchor(FQANCHOR_RIGHT | FQANCHOR_HCENTER | FQANCHOR_BOTTOM | FQANCHOR_VCENTER, {10, 10, 30, 40});
    EXPECT_EQ(10, fromRight.GetSlots().left);
    EXPECT_EQ(10, fromRight.GetSlots().top);
}

TEST(Anchor, AddAnchorPlacesAnOwnPositionAtAReferencePosition)
{
    struct Case {
        const char *name;
        BYTE own;
        BYTE ref;
        POINT offset;
        RECT expected; // with a 30 x 20 element
    };
    const RECT reference = {100, 100, 200, 150};
    // The element's own position lands on the reference position plus the offset, and the size
    // fills in the rest. In the second row the right edge goes to 100 - 1 = 99 and the left to 99
    // - 30 = 69. Centred on the reference, the middle is (150, 125), giving 135 to 165 and 115 to
    // 135.
    const Case cases[] = {
        {"below, left-aligned", FQANCHOR_TOPLEFT, FQANCHOR_BOTTOMLEFT, {0, 2}, {100, 152, 130, 172}},
        {"left of it, right edge touching", FQANCHOR_TOPRIGHT, FQANCHOR_TOPLEFT, {-1, 0}, {69, 100, 99, 120}},
        {"centred on it", FQANCHOR_CENTER, FQANCHOR_CENTER, {0, 0}, {135, 115, 165, 135}},
        {"centred below", FQANCHOR_TOPCENTER, FQANCHOR_BOTTOMCENTER, {0, 0}, {135, 150, 165, 170}},
        {"above, right-aligned", FQANCHOR_BOTTOMRIGHT, FQANCHOR_TOPRIGHT, {0, 0}, {170, 80, 200, 100}},
        {"an edge position leaves the other axis open", FQANCHOR_LEFT, FQANCHOR_RIGHT, {5, 0}, {205, U, 235, U}},
        {"an unknown reference position sets nothing", FQANCHOR_TOPLEFT, 7, {0, 0}, {U, U, U, U}},
    };
    for (const Case &c : cases) {
        CFqAnchor anchor;
        anchor.AddAnchor(c.own, c.ref, reference, c.offset);
        FixedSize size(30, 20);
        ExpectRect(c.expected, anchor.GetAnchorResult(&size, nullptr), c.name);
    }
}

TEST(Anchor, PositionMiddleDiffersFromTheFlagMiddleForNegativeOddSpans)
{
    // Integer division truncates towards zero, so -3 / 2 is -1, while -3 + 3 / 2 is -2. With no
    // negative coordinates the two formulas agree, so swapping one for the other would go
    // unnoticed elsewhere.
    const RECT r = {-3, -3, 0, 0};
    CFqAnchor byFlags;
    byFlags.SetAnchor(FQANCHOR_CENTER, r);
    EXPECT_EQ(-1, byFlags.GetSlots().hcenter); // (L + R) / 2
    CFqAnchor byPosition;
    byPosition.AddAnchor(FQANCHOR_CENTER, FQANCHOR_CENTER, r, {0, 0});
    EXPECT_EQ(-2, byPosition.GetSlots().hcenter); // L + (R - L) / 2
    EXPECT_EQ(-2, byPosition.GetSlots().vcenter);
}

// Assignment has to carry the parsed value of the helper and the filled slots of the anchor.
TEST(Anchor, HelperCopiesItsValue)
{
    CFqFrameAnchorHelper a, b;
    a.SetAnchor(L"BOTTOMRIGHT");
    b = a;
    DWORD value = 0;
    b.GetAnchor(&value);
    EXPECT_EQ(12u, value);
    CFqAnchor c, d;
    c.SetAnchor(FQANCHOR_LEFT, {7, 0, 0, 0});
    d = c;
    EXPECT_EQ(7, d.GetSlots().left);
}

namespace {

// A measured object that answers its hints back as the size.
class EchoMeasure : public CFqDispatchSink<IFqCalcSizeSupporter, &IID_IFqCalcSizeSupporter> {
public:
    // Echoing makes the measured size equal to the hints that the adapter passed on, so the test
    // can read them from the result.
    STDMETHOD(CalcSize)(int widthHint, int heightHint, SIZE *size) override
    {
        size->cx = widthHint;
        size->cy = heightHint;
        return S_OK;
    }
};

TEST(CalcSizeAdapter, FreeHintsAskedTakeTheAdaptersOwnHints)
{
    atl::CComPtr<IFqCalcSizeSupporter> echo;
    // Attach takes the pointer over without adding a reference.
    echo.Attach(new EchoMeasure());
    struct Case {
        int ownWidth, ownHeight, askWidth, askHeight, width, height;
    } cases[] = {
        {-1, -1, -1, 40, -1, 40},  // free stays free, a given height is used
        {120, -1, -1, -1, 120, -1}, // the stored width fills a free width
        {120, 30, 50, 60, 50, 60},  // given hints win over stored ones
    };
    for (const Case &c : cases) {
        CFqCalcSizeAdapter adapter(echo, c.ownWidth, c.ownHeight);
        // Called through the base type, the same interface that FixedSize implements for the
        // anchor code.
        SIZE size = static_cast<VCalcSizeSupporter &>(adapter).CalcSize(c.askWidth, c.askHeight);
        EXPECT_EQ(c.width, size.cx) << c.ownWidth << "," << c.ownHeight;
        EXPECT_EQ(c.height, size.cy) << c.ownWidth << "," << c.ownHeight;
    }
    // The stored hints are 10, so a width of 0 shows that they do not stand in for a missing
    // object's size.
    CFqCalcSizeAdapter none(nullptr, 10, 10);
    SIZE size = none.CalcSize(-1, -1);
    EXPECT_EQ(0, size.cx) << "no object measures as nothing, without a crash";
}

} // namespace
