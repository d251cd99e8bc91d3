// The rich static's text model and line breaker over a drawer that measures 7 pixels per character:
// links by text and by range split the runs, lines break at words and line feeds, the overflow text,
// and the open area that an auto-sized control measures with.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/text/rich/CFqRSLayout.h"
#include "controls/text/rich/CFqRSTokenizer.h"

namespace {

// Only the open-area test computes with this constant. The rectangles in the flow table are
// written out as multiples of 7 ("ab cd" is 5 characters, so it ends at 35), so a change here
// means changing them too.
const int kCharWidth = 7;

// Drawing and the font, colour and format setters do nothing, so line breaks depend on character
// counts alone and the layout tests need no window or real font.
class FixedDrawer : public CFqRSDrawer {
public:
    void Draw(POINT, CFqRSRun &, UINT_PTR) override {}
    // The height is 15 whatever the text, even an empty one, which is why the expected lines sit
    // at tops 0, 15 and 30. The width counts wchar_t units, not whole characters.
    void CalcTextSize(const std::wstring &text, SIZE *size, UINT_PTR) override
    {
        *size = SIZE{static_cast<LONG>(text.size()) * kCharWidth, 15};
    }
    void SetFont(IFqFont *) override {}
    void SetColor(DWORD) override {}
    void SetFormat(UINT) override {}
};

// Each call fills every slot with a new drawer of its own. A set with an empty slot is refused, as
// the missing-drawer check below shows.
CFqRSDrawerSet Drawers()
{
    CFqRSDrawerSet set;
    for (auto &drawer : set)
        drawer = std::make_unique<FixedDrawer>();
    return set;
}

// "text|key" per run ("|" and the key only for link runs).
std::vector<std::wstring> Runs(const CFqRSLayout &layout)
{
    std::vector<std::wstring> runs;
    for (size_t i = 0; i < layout.GetRunCount(); ++i) {
        const CFqRSRun &run = *layout.GetRun(i);
        runs.push_back(run.key.empty() ? run.text : run.text + L"|" + run.key);
    }
    return runs;
}

// "text@left,top,right" per piece, in run order.
std::vector<std::wstring> Pieces(const CFqRSLayout &layout)
{
    std::vector<std::wstring> pieces;
    // A run without pieces adds nothing here, so text that found no room has to be checked through
    // GetOverflowText.
    for (size_t i = 0; i < layout.GetRunCount(); ++i)
        for (const CFqRSPiece &piece : layout.GetRun(i)->pieces)
            pieces.push_back(piece.text + L"@" + std::to_wstring(piece.rect.left) + L"," +
                             std::to_wstring(piece.rect.top) + L"," + std::to_wstring(piece.rect.right));
    return pieces;
}

TEST(RichStaticTokenizer, KeepsLatinWordsAndSplitsEverythingElse)
{
    std::vector<std::wstring> tokens;
    // One vector serves all the calls, so the exact comparisons also require each split to replace
    // what the previous one left.
    EXPECT_TRUE(CFqRSTokenizer::Instance().SplitWords(L"Hi, 42 ab\x4E2D", tokens));
    EXPECT_EQ((std::vector<std::wstring>{L"Hi", L",", L" ", L"4", L"2", L" ", L"ab", L"\x4E2D"}), tokens);
    EXPECT_FALSE(CFqRSTokenizer::Instance().SplitWords(L"a\nb", tokens)) << "a line feed is reported";
    // Whole characters, line ends and right-to-left words.
    const struct {
        const wchar_t *text;
        // The expected return value: false as soon as the text holds a carriage return or a line
        // feed.
        bool noLineEnd;
        // "\r\n" stays one token while "\n\r" gives two. The Arabic digit U+0661 splits from the
        // letters before it, as 4 and 2 split in "42".
        std::vector<std::wstring> tokens;
    } cases[] = {
        {L"\xD83D\xDE00\xD83D\xDE01", true, {L"\xD83D\xDE00", L"\xD83D\xDE01"}},
        {L"e\x0301t\x0301 1\x0308", true, {L"e\x0301t\x0301", L" ", L"1\x0308"}},
        {L"a\rb\r\nc\n\rd", false, {L"a", L"\r", L"b", L"\r\n", L"c", L"\n", L"\r", L"d"}},
        {L"ab \x05E9\x05DC\x05D5\x05DD, \x0627\x0644\x0661", true,
         {L"ab", L" ", L"\x05E9\x05DC\x05D5\x05DD", L",", L" ", L"\x0627\x0644", L"\x0661"}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.noLineEnd, CFqRSTokenizer::Instance().SplitWords(c.text, tokens)) << testing::PrintToString(c.text);
        EXPECT_EQ(c.tokens, tokens) << testing::PrintToString(c.text);
    }

    // The separator is kept as a token of its own, and no empty piece follows the last one.
    CFqRSTokenizer::Instance().SplitAll(L"abab", L"ab", tokens);
    EXPECT_EQ((std::vector<std::wstring>{L"", L"ab", L"", L"ab"}), tokens) << "empty pieces before a separator stay";
    CFqRSTokenizer::Instance().SplitAll(L"xaby", L"", tokens);
    EXPECT_EQ((std::vector<std::wstring>{L"xaby"}), tokens);
}

TEST(RichStaticLayout, LinksSplitThePlainRuns)
{
    struct Case {
        const char *name;
        std::wstring text;
        // Order matters: in "xayxbxay" the link "b" first leaves the plain runs "xayx" and "xay",
        // and "a" must then be found in both.
        std::vector<std::wstring> links; // text links, in order
        bool range;                      // a range link after them
        // Both ends are zero-based and inclusive: 2 to 3 in "abcdef" is "cd".
        int first, last;
        bool rangeTaken;
        std::vector<std::wstring> runs;  // after a layout in a wide area
    } cases[] = {
        {"a text link in the middle", L"abcdef", {L"cd"}, false, 0, 0, false, {L"ab", L"cd|cd", L"ef"}},
        {"every occurrence, the empty runs dropped by the layout", L"abab", {L"ab"}, false, 0, 0, false,
         {L"ab|ab", L"ab|ab"}},
        {"two plain runs both holding the second link", L"xayxbxay", {L"b", L"a"}, false, 0, 0, false,
         {L"x", L"a|a", L"yx", L"b|b", L"x", L"a|a", L"y"}},
        {"a range", L"abcdef", {}, true, 2, 3, true, {L"ab", L"cd|cd", L"ef"}},
        {"a range whose neighbour has the same text", L"abab", {}, true, 2, 3, true, {L"ab|ab", L"ab|ab"}},
        {"a range reaching into a link run", L"abcdef", {L"cd"}, true, 1, 2, false, {L"ab", L"cd|cd", L"ef"}},
        {"a range backwards", L"abcdef", {}, true, 3, 2, false, {L"abcdef"}},
        {"a range past the text", L"abc", {}, true, 1, 5, false, {L"abc"}},
    };
    for (const Case &c : cases) {
        CFqRSLayout layout;
        layout.SetText(c.text, Drawers());
        // Text links go in before the range, so the range meets runs that are already split. With
        // "cd" linked at 2 to 3, the range 1 to 2 overlaps it and must be refused, leaving the
        // runs as they were.
        for (const std::wstring &link : c.links)
            EXPECT_TRUE(layout.AddLinkText(link, Drawers())) << c.name;
        if (c.range) {
            EXPECT_EQ(c.rangeTaken, layout.AddLinkRange(c.first, c.last, Drawers(), nullptr)) << c.name;
        }
        // The longest text is 8 characters, 56 pixels, so nothing wraps and the runs show only the
        // splitting by links.
        layout.SetArea(RECT{0, 0, 1000, 100});
        layout.Layout(0);
        EXPECT_EQ(c.runs, Runs(layout)) << c.name;
        EXPECT_EQ(c.text, layout.GetText()) << c.name << ": the text as set";
    }
    CFqRSLayout layout;
    layout.SetText(L"abc", Drawers());
    EXPECT_FALSE(layout.AddLinkText(L"", Drawers())) << "an empty link text";
    CFqRSDrawerSet partial = Drawers();
    // One empty slot is enough for refusal, and the lookup below must then find no drawer for "b".
    partial[2].reset();
    EXPECT_FALSE(layout.AddLinkText(L"b", std::move(partial))) << "a missing drawer";
    EXPECT_EQ(nullptr, layout.FindDrawer(L"b", 0));
}

TEST(RichStaticLayout, FlowsRunsIntoLines)
{
    struct Case {
        const char *name;
        std::wstring text;
        RECT area;
        std::vector<std::wstring> pieces;
        std::wstring overflow;
    } cases[] = {
        {"one line", L"ab cd", {0, 0, 100, 45}, {L"ab cd@0,0,35"}, L""},
        {"a word that does not fit moves down whole", L"ab cd", {0, 0, 30, 45}, {L"ab @0,0,21", L"cd@0,15,14"}, L""},
        {"line feeds end lines; two leave an empty one", L"a\n\nb", {0, 0, 100, 45}, {L"a@0,0,7", L"b@0,30,7"}, L""},
        {"a word wider than the line runs past its edge", L"abcdefgh", {0, 0, 30, 45}, {L"abcdefgh@0,0,56"}, L""},
        {"no room below: the rest is the overflow", L"ab cd ef", {0, 0, 30, 20}, {L"ab @0,0,21"}, L"cd ef"},
        {"an area lower than a line places nothing", L"ab", {0, 0, 100, 10}, {}, L"ab"},
        {"an area without width places nothing", L"ab", {0, 0, 0, 100}, {}, L"ab"},
    };
    // At width 30, "ab " takes 21 pixels and "cd" would end at 35, so it starts the next line at
    // top 15. At height 20 a second line would end at 30, so "cd ef" becomes the overflow, while
    // the space stays on the placed piece.
    for (const Case &c : cases) {
        CFqRSLayout layout;
        layout.SetText(c.text, Drawers());
        layout.SetArea(c.area);
        layout.Layout(0);
        EXPECT_EQ(c.pieces, Pieces(layout)) << c.name;
        EXPECT_EQ(c.overflow, layout.GetOverflowText()) << c.name;
    }
}

TEST(RichStaticLayout, OpenAreaIsCutToTheContent)
{
    CFqRSLayout layout;
    // The same layout object runs through both halves of the test, and the open setting is made
    // only once.
    layout.SetOpenArea(true);
    layout.SetText(L"abcd", Drawers());
    layout.SetArea(RECT{0, 0, CFqRSLayout::kOpenSide, CFqRSLayout::kOpenSide});
    layout.Layout(0);
    EXPECT_EQ(4 * kCharWidth + 1, layout.GetArea().right) << "the end of the last line plus one";
    EXPECT_EQ(15 + 1, layout.GetArea().bottom) << "the bottom of the last line plus one";

    layout.SetText(L"ab cd", Drawers());
    // The first pass cut the area down to 29 by 16, so it has to be set again before the next
    // layout. Here only the height is open: "ab " and "cd" take two lines, giving a bottom of 31.
    layout.SetArea(RECT{0, 0, 30, CFqRSLayout::kOpenSide});
    layout.Layout(0);
    EXPECT_EQ(30, layout.GetArea().right) << "a bounded width stays";
    EXPECT_EQ(2 * 15 + 1, layout.GetArea().bottom);
}

} // namespace
