// The text layout engine: measuring like DrawText, breaking, mnemonics, ellipsis with a row limit and
// a postfix, reuse of the stored layout, and per-character fallback of mixed Latin and Chinese text.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "TextTestSupport.h"
#include "runtime/CFqDCStateKeeper.h"

namespace {

class TextLayout : public ::testing::Test {
protected:
    void SetUp() override
    {
        font = NewTextFont(9);
        ASSERT_TRUE(font);
        layout.SetFont(font);
        font->GetHFont(&base);
    }

    // DT_CALCRECT of the engine in a width x height rectangle at the origin.
    RECT Measure(const wchar_t *text, UINT format, int width = 1000, int height = 1000, int maxRows = 0,
                 const wchar_t *postfix = L"", int lineSpacing = 0)
    {
        RECT r = {0, 0, width, height};
        layout.DrawText(surface.dc, text, postfix, lineSpacing, r, format | DT_CALCRECT, maxRows, 0);
        return r;
    }
    RECT Gdi(const wchar_t *text, UINT format, int width = 1000)
    {
        HGDIOBJ old = SelectObject(surface.dc, base);
        RECT r = {0, 0, width, 1000};
        ::DrawTextW(surface.dc, text, -1, &r, format | DT_CALCRECT);
        SelectObject(surface.dc, old);
        return r;
    }
    int TextWidth(const wchar_t *text)
    {
        CFqTextLayout other;
        other.SetFont(font);
        RECT r = {0, 0, 5000, 1000};
        other.DrawText(surface.dc, text, L"", 0, r, DT_SINGLELINE | DT_CALCRECT, 0, 0);
        return r.right;
    }
    int LineHeight() { return Measure(L"x", DT_SINGLELINE).bottom; }

    TextSurface surface{400, 200};
    atl::CComPtr<IFqFont> font;
    HFONT base = nullptr;
    CFqTextLayout layout;
};

} // namespace

TEST_F(TextLayout, MeasuresPlainLatinTextAsGdiDoes)
{
    for (const wchar_t *text : {L"Hello, world", L"The quick brown fox jumps over the lazy dog", L"iiiWWW 123"}) {
        layout.Reset();
        RECT ours = Measure(text, DT_SINGLELINE);
        RECT gdi = Gdi(text, DT_SINGLELINE);
        EXPECT_EQ(gdi.right, ours.right) << std::string(text, text + wcslen(text));
        EXPECT_EQ(gdi.bottom, ours.bottom) << std::string(text, text + wcslen(text));
    }
}

TEST_F(TextLayout, BreaksLinesAtWordsAndHardBreaks)
{
    const int h = LineHeight();
    const int word = TextWidth(L"alpha ");
    // Two words that do not fit side by side: two lines, the first ending after the space.
    RECT two = Measure(L"alpha beta", 0, word + 5);
    EXPECT_EQ(2 * h, two.bottom);
    EXPECT_LE(two.right, word + 5);
    // CR LF CR LF: two paragraphs on consecutive lines, no blank line between.
    layout.Reset();
    RECT paragraphs = Measure(L"one\r\n\r\ntwo", 0);
    EXPECT_EQ(2 * h, paragraphs.bottom);
    // Single line: the paragraphs follow each other without a space.
    layout.Reset();
    RECT single = Measure(L"one\r\ntwo", DT_SINGLELINE);
    EXPECT_EQ(h, single.bottom);
    EXPECT_EQ(TextWidth(L"onetwo"), single.right);
    // Blank text: no line at all.
    layout.Reset();
    RECT r = {0, 0, 100, 100};
    EXPECT_EQ(0, layout.DrawText(surface.dc, L"\r\n\r\n", L"", 0, r, DT_CALCRECT, 0, 0));
    EXPECT_EQ(0, r.bottom);
    // Word breaking into a rectangle without width: nothing at all.
    RECT none = {10, 0, 10, 100};
    EXPECT_EQ(0, layout.DrawText(surface.dc, L"abc", L"", 0, none, DT_CALCRECT, 0, 0));
    EXPECT_EQ(10, none.right);
}

TEST_F(TextLayout, HeightAddsTheLineGapBetweenLines)
{
    const int h = LineHeight();
    layout.Reset();
    RECT r = Measure(L"a\nbb\nccc", 0, 1000, 1000, 0, L"", 3);
    EXPECT_EQ(3 * h + 2 * 3, r.bottom);
    EXPECT_EQ(TextWidth(L"ccc"), r.right) << "the widest line";
}

TEST_F(TextLayout, ALongWordIsCutOrEndsThePargraphWithStopAtLongWord)
{
    const int narrow = TextWidth(L"abcdefgh") / 2;
    RECT cut = Measure(L"abcdefghabcdefgh", 0, narrow);
    EXPECT_GE(cut.bottom, 3 * LineHeight()) << "cut where it stops fitting, line after line";

    CFqTextLayout stopper;
    stopper.SetFont(font);
    stopper.SetStopAtLongWord(TRUE);
    RECT r = {0, 0, narrow, 1000};
    EXPECT_EQ(1, stopper.DrawText(surface.dc, L"abcdefghabcdefgh", L"", 0, r, DT_CALCRECT, 0, 0));
}

TEST_F(TextLayout, MnemonicsAreUnderlinedAndHiddenByNoPrefix)
{
    struct Case {
        const wchar_t *text;
        UINT format;
        const wchar_t *shown;
        std::vector<bool> underlined;
    } cases[] = {
        {L"&File", DT_SINGLELINE, L"File", {true, false, false, false}},
        {L"a&&b", DT_SINGLELINE, L"a&b", {false, true, false}},
        {L"&File", DT_SINGLELINE | DT_NOPREFIX, L"&File", {false, false, false, false, false}},
        {L"end&", DT_SINGLELINE, L"end", {false, false, false}},
    };
    for (const Case &c : cases) {
        CFqTextLayout one;
        one.SetFont(font);
        RECT r = {0, 0, 300, 100};
        one.DrawText(surface.dc, c.text, L"", 0, r, c.format, 0, 0);
        std::wstring shown;
        for (const CFqTextRun &run : one.GetRuns())
            shown += run.text;
        EXPECT_EQ(std::wstring(c.shown), shown);
        std::vector<HFONT> fonts = one.GetCharFonts();
        ASSERT_EQ(c.underlined.size(), fonts.size());
        for (size_t i = 0; i < fonts.size(); ++i)
            EXPECT_EQ(c.underlined[i], FontUnderlined(fonts[i])) << "character " << i;
    }
}

TEST_F(TextLayout, EllipsisRespectsWidthRowsAndPostfix)
{
    const wchar_t *text = L"abcdefghij";
    const int full = TextWidth(text);
    // Fits exactly: drawn whole, no "...".
    RECT exact = {0, 0, full, 50};
    layout.DrawText(surface.dc, text, L"", 0, exact, DT_SINGLELINE | DT_END_ELLIPSIS | FQDT_REPORTEND, 0, 0);
    EXPECT_EQ(full, exact.right);
    // One pixel narrower: cut, "..." at the end, inside the rectangle.
    layout.Reset();
    RECT narrow = {0, 0, full - 1, 50};
    layout.DrawText(surface.dc, text, L"", 0, narrow, DT_SINGLELINE | DT_END_ELLIPSIS | FQDT_REPORTEND, 0, 0);
    EXPECT_LE(narrow.right, full - 1);
    EXPECT_GT(narrow.right, TextWidth(L"..."));

    // Two rows: the second holds the rest, cut before "...", and the postfix after it.
    const wchar_t *longer = L"one two three four five six seven eight nine ten";
    const int width = TextWidth(L"one two three");
    layout.Reset();
    RECT rows = {0, 0, width, 1000};
    EXPECT_EQ(2, layout.DrawText(surface.dc, longer, L"(42)", 0, rows, DT_END_ELLIPSIS | FQDT_REPORTEND, 2, 0));
    EXPECT_EQ(2 * LineHeight(), rows.bottom);
    EXPECT_LE(rows.right, width) << "the postfix stays inside the rectangle";
    EXPECT_GE(rows.right, TextWidth(L"...(42)"));
    EXPECT_GT(layout.GetLaidOutLength(), 0);
}

TEST_F(TextLayout, TheStoredLayoutIsReusedWhileItsInputsStay)
{
    RECT r = {0, 0, 200, 50};
    layout.DrawText(surface.dc, L"reuse me", L"", 0, r, DT_SINGLELINE, 0, 0);
    RECT moved = {30, 10, 230, 60};
    layout.DrawText(surface.dc, L"reuse me", L"", 0, moved, DT_SINGLELINE, 0, 0);
    EXPECT_EQ(1, layout.GetLayoutCount()) << "a moved rectangle reuses the layout";
    RECT wider = {0, 0, 201, 50};
    layout.DrawText(surface.dc, L"reuse me", L"", 0, wider, DT_SINGLELINE, 0, 0);
    layout.DrawText(surface.dc, L"reuse me!", L"", 0, wider, DT_SINGLELINE, 0, 0);
    layout.DrawText(surface.dc, L"reuse me!", L"+", 0, wider, DT_SINGLELINE, 0, 0);
    EXPECT_EQ(4, layout.GetLayoutCount()) << "size, text and postfix each lay out anew";
}

TEST_F(TextLayout, LatinAndChineseFallBackPerCharacterOnOneBaseline)
{
    RECT r = {0, 0, 400, 100};
    layout.DrawText(surface.dc, L"ab中文cd", L"", 0, r, DT_SINGLELINE, 0, 0);
    std::vector<HFONT> fonts = layout.GetCharFonts();
    ASSERT_EQ(6u, fonts.size());
    const std::wstring latin = FontFace(fonts[0]), chinese = FontFace(fonts[2]);
    EXPECT_EQ(latin, FontFace(fonts[5]));
    EXPECT_EQ(chinese, FontFace(fonts[3]));
    EXPECT_NE(latin, chinese);
    EXPECT_TRUE(HasGlyphs(surface.dc, fonts[2], L"中文")) << "the Chinese face has the glyphs";
    // Both kinds drew something.
    surface.Clear();
    RECT draw = {0, 0, 400, 100};
    SetTextColor(surface.dc, RGB(255, 255, 255));
    SetBkMode(surface.dc, TRANSPARENT);
    layout.DrawText(surface.dc, L"ab中文cd", L"", 0, draw, DT_SINGLELINE, 0, 0);
    const int ab = TextWidth(L"ab");
    const int cn = TextWidth(L"ab中文") - ab;
    EXPECT_GT(surface.InkIn(0, 0, ab, 40), 0);
    EXPECT_GT(surface.InkIn(ab, 0, ab + cn, 40), 0);
}

TEST_F(TextLayout, DrawsInsideTheRectangleOnly)
{
    surface.Clear();
    SetTextColor(surface.dc, RGB(255, 255, 255));
    SetBkMode(surface.dc, TRANSPARENT);
    RECT r = {10, 10, 60, 40};
    layout.DrawText(surface.dc, L"clipped text that runs on", L"", 0, r, DT_SINGLELINE, 0, 0);
    EXPECT_GT(surface.InkIn(10, 10, 60, 40), 0);
    EXPECT_EQ(0, surface.InkIn(60, 0, 400, 200));
    EXPECT_EQ(0, surface.InkIn(0, 40, 400, 200));
}


// A one-line layout made to measure the text is the one that draws it, in any box; breaking lines or
// another mnemonic mode lays out anew.
TEST_F(TextLayout, AOneLineMeasurementIsTheLayoutThatDraws)
{
    Measure(L"Ok", DT_SINGLELINE);
    RECT box = {0, 0, 30, 12};
    layout.DrawText(surface.dc, L"Ok", L"", 0, box, DT_SINGLELINE | DT_CENTER | DT_VCENTER, 0, 0);
    EXPECT_EQ(1, layout.GetLayoutCount());
    EXPECT_GT(surface.InkIn(0, 0, 30, 12), 0);
    RECT lines = {0, 0, 30, 100};
    layout.DrawText(surface.dc, L"Ok", L"", 0, lines, 0, 0, 0);
    EXPECT_EQ(2, layout.GetLayoutCount()) << "lines broken in a box of their own";
    Measure(L"Ok", DT_SINGLELINE);
    EXPECT_EQ(3, layout.GetLayoutCount());
    RECT noPrefix = box;
    layout.DrawText(surface.dc, L"Ok", L"", 0, noPrefix, DT_SINGLELINE | DT_NOPREFIX, 0, 0);
    EXPECT_EQ(4, layout.GetLayoutCount()) << "another mnemonic mode";
}

// Latin text is drawn at its placed advances: the same columns of ink as the characters drawn at those
// advances (GDI's own placement without positions differs from them by a pixel here and there), also on
// a DC that adds space between characters, with a soft hyphen and inside a narrow clip.
TEST_F(TextLayout, LatinTextDrawsAtItsPlacedAdvances)
{
    struct Case {
        const wchar_t *text;
        int extra; // character extra of the drawing DC
        int clipRight;
    };
    const Case cases[] = {
        {L"Hello, world", 0, 400}, {L"iiiWWW 123 fly", 0, 400}, {L"Hello, world", 3, 400},
        {L"co\x00ADoperate", 0, 400}, {L"The quick brown fox", 0, 47},
    };
    for (const Case &c : cases) {
        const std::string name(c.text, c.text + wcslen(c.text));
        layout.Reset();
        Measure(c.text, DT_SINGLELINE); // laid out on a DC without extra space
        TextSurface ours{400, 40}, reference{400, 40};
        for (HDC dc : {ours.dc, reference.dc}) {
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, RGB(255, 255, 255));
            SetTextCharacterExtra(dc, c.extra);
        }
        RECT r = {0, 0, c.clipRight, 40};
        layout.DrawText(ours.dc, c.text, L"", 0, r, DT_SINGLELINE, 0, 0);
        std::wstring chars;
        std::vector<int> advances;
        HFONT face = nullptr;
        for (const CFqTextRun &run : layout.GetRuns()) {
            ASSERT_TRUE(run.analysis.fNoGlyphIndex) << name;
            ASSERT_FALSE(run.segments.empty()) << name;
            face = run.segments.begin()->second;
            chars.append(run.glyphs.begin(), run.glyphs.end());
            advances.insert(advances.end(), run.advances.begin(), run.advances.end());
        }
        // The engine draws only the characters that fit inside the clip whole.
        size_t fitting = 0;
        for (int reach = 0; fitting < advances.size() && reach + advances[fitting] <= c.clipRight; ++fitting)
            reach += advances[fitting];
        chars.resize(fitting);
        HGDIOBJ old = SelectObject(reference.dc, face);
        const RECT clip = {0, 0, c.clipRight, 40};
        ExtTextOutW(reference.dc, 0, 10, ETO_CLIPPED, &clip, chars.c_str(), static_cast<UINT>(chars.size()),
                    advances.data());
        SelectObject(reference.dc, old);
        EXPECT_GT(ours.InkIn(0, 0, 400, 40), 0) << name;
        EXPECT_EQ(reference.InkPerColumn(), ours.InkPerColumn()) << name << ", extra " << c.extra;
    }
}

// A draw or a measurement leaves the DC's font as it found it, also when it fell back to a second face
// or found its own font already selected.
TEST_F(TextLayout, LeavesTheDcsFontAsItFoundIt)
{
    for (HGDIOBJ start : {GetStockObject(SYSTEM_FONT), static_cast<HGDIOBJ>(base)}) {
        SelectObject(surface.dc, start);
        for (UINT format : {UINT(DT_SINGLELINE), UINT(DT_SINGLELINE | DT_CALCRECT), UINT(0)}) {
            for (const wchar_t *text : {L"plain", L"ab中文cd"}) {
                layout.Reset();
                RECT r = {0, 0, 300, 100};
                layout.DrawText(surface.dc, text, L"", 0, r, format, 0, 0);
                EXPECT_EQ(start, GetCurrentObject(surface.dc, OBJ_FONT)) << format;
            }
        }
    }
}

// On the canvas of a paint pass a text draw leaves its font selected for the next text; elsewhere it
// puts the DC's own font back.
TEST_F(TextLayout, OnAPaintPassCanvasTheFontStaysForTheNextText)
{
    HGDIOBJ start = GetStockObject(SYSTEM_FONT);
    SelectObject(surface.dc, start);
    RECT r = {0, 0, 300, 100};
    {
        CFqDCPassState pass(surface.dc);
        layout.DrawText(surface.dc, L"plain", L"", 0, r, DT_SINGLELINE, 0, 0);
    }
    ASSERT_FALSE(layout.GetRuns().empty());
    ASSERT_FALSE(layout.GetRuns().front().segments.empty());
    EXPECT_EQ(static_cast<HGDIOBJ>(layout.GetRuns().front().segments.begin()->second),
              GetCurrentObject(surface.dc, OBJ_FONT));
    SelectObject(surface.dc, start);
    layout.DrawText(surface.dc, L"plain", L"", 0, r, DT_SINGLELINE, 0, 0);
    EXPECT_EQ(start, GetCurrentObject(surface.dc, OBJ_FONT));
}
