// Where the rows of both rich statics end, from markup in a real window: between whole characters (a
// surrogate pair, a base with its marks), a lone carriage return ending a line as a line feed and both
// do, right-to-left words kept whole like Latin ones, and the markup rich static's cut of a long text
// next to a pair. Each case goes through the rich static and the markup rich static at two widths.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "atl/ComPtr.h"
#include "controls/text/rich/CFqRichStatic.h"
#include "controls/text/rich/CFqRichStaticEx.h"
#include "controls/text/rich/CFqRSItem.h"
#include "draw/FqTextChars.h"
#include "FqRichStatic.h"
#include "../../basic/ControlsTestSupport.h"

using atl::CComPtr;

namespace {

// One row: its text, and the position in the text where it begins.
struct Row {
    std::wstring text;
    size_t begin;
};

std::wstring WithoutLineEnds(const std::wstring &text)
{
    std::wstring out;
    for (wchar_t c : text)
        if (!FqIsLineBreakChar(c))
            out += c;
    return out;
}

std::vector<std::wstring> WithoutLineEnds(const std::vector<std::wstring> &rows)
{
    std::vector<std::wstring> out;
    for (const std::wstring &row : rows)
        out.push_back(WithoutLineEnds(row));
    return out;
}

// Per position of the text without its line ends: a space or a line end lies right before or at it.
std::vector<bool> NextToSpace(const std::wstring &text)
{
    std::vector<bool> next;
    bool lineEnd = false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (FqIsLineBreakChar(text[i])) {
            lineEnd = true;
            continue;
        }
        next.push_back(lineEnd || text[i] == L' ' || (i > 0 && text[i - 1] == L' '));
        lineEnd = false;
    }
    next.push_back(true);
    return next;
}

class RowBreakFixture : public MarkupWindowFixture {
protected:
    void OpenBoth(int width)
    {
        const std::string right = std::to_string(10 + width);
        // The rich static keeps carriage returns ("noReturn"), so its layout meets them as given.
        m_markup = "<Win name='main' rect='0,0,600,1000'><children>"
                   "<RichStatic name='rs' rect='10,10," + right + ",990' noReturn='true'/>"
                   "<RichStaticEx name='rsx' rect='10,10," + right + ",990'/>"
                   "</children></Win>";
        Open(m_markup.c_str(), 600, 1000);
        m_static = Find<IFqRichStatic>(L"rs");
        m_ex = Find<IFqRichStaticEx>(L"rsx");
        ASSERT_TRUE(m_static && m_ex);
        m_staticImpl = dynamic_cast<CFqRichStatic *>(FqFrameImpl(m_static));
        m_exImpl = dynamic_cast<CFqRichStaticEx *>(FqFrameImpl(m_ex));
        ASSERT_TRUE(m_staticImpl && m_exImpl);
    }
    // The rows of the rich static: its pieces grouped by line, in order.
    std::vector<std::wstring> StaticRows(const std::wstring &text)
    {
        m_static->put_text(CJvBSTR(text.c_str()));
        Repaint();
        std::vector<std::wstring> rows;
        LONG top = LONG_MIN;
        const CFqRSLayout &layout = m_staticImpl->Layout();
        for (size_t i = 0; i < layout.GetRunCount(); ++i)
            for (const CFqRSPiece &piece : layout.GetRun(i)->pieces) {
                if (rows.empty() || piece.rect.top != top)
                    rows.emplace_back();
                top = piece.rect.top;
                rows.back() += piece.text;
            }
        return rows;
    }
    // The rows of the markup rich static holding the text as one text item; held: what the item kept.
    std::vector<std::wstring> ExRows(const std::wstring &text, std::wstring *held)
    {
        m_ex->ClearItems();
        m_ex->AddTextItem(CJvBSTR(text.c_str()), 0xFF000000, nullptr, nullptr, nullptr);
        int rowCount = 0; // lays the rows out at the control's width
        m_ex->get_rowCount(&rowCount);
        *held = m_exImpl->ItemCount() == 1 ? m_exImpl->Item(0)->GetContent() : std::wstring();
        std::vector<std::wstring> rows;
        LONG bottom = LONG_MIN;
        for (const CFqRSPlacement &p : m_exImpl->Placements()) {
            if (p.first == p.end)
                continue; // the empty try at the end of a full row
            const size_t end = p.end < 0 ? held->size() : static_cast<size_t>(p.end);
            if (rows.empty() || p.rect.bottom != bottom)
                rows.emplace_back();
            bottom = p.rect.bottom;
            rows.back() += held->substr(p.first, end - p.first);
        }
        return rows;
    }

    std::string m_markup;
    CComPtr<IFqRichStatic> m_static;
    CComPtr<IFqRichStaticEx> m_ex;
    CFqRichStatic *m_staticImpl = nullptr;
    CFqRichStaticEx *m_exImpl = nullptr;
};

// Every row of both controls begins between whole characters; nothing is lost; words (Latin and
// Hebrew, each narrower than the row) are never broken; a text with lone carriage returns gives the
// rows of its twin with line feeds and of its twin with both; the markup rich static's cut at 65,536
// characters next to a pair keeps the pair out whole.
TEST_F(RowBreakFixture, RowsEndBetweenWholeCharactersAndWords)
{
    const std::wstring pairs = L"\xD83D\xDE00\xD83D\xDE01\xD83D\xDE02\xD83D\xDE03\xD83D\xDE04\xD83D\xDE05";
    const std::wstring marks = L"e\x0301" L"e\x0301" L"e\x0301" L"e\x0301" L"e\x0301" L"e\x0301" L"e\x0301"
                               L"e\x0301" L"e\x0301" L"e\x0301";
    // Short words: each fits a row of 40 pixels.
    const std::wstring hebrew = L"\x05E9\x05DC \x05DB\x05DF \x05D2\x05DD \x05DC\x05D0 \x05D0\x05DD \x05E9\x05DC "
                                L"\x05DB\x05DF \x05D2\x05DD";
    const size_t kHeld = 1 << 16;
    struct Case {
        const char *what;
        std::wstring text;
        bool words;            // every word fits a row: rows begin only after a space or line end
        std::wstring lineFeed; // the same text with line feeds for its carriage returns: the same rows
    };
    const Case cases[] = {
        {"surrogate pairs at a row end", L"ab " + pairs + L" cd " + pairs, false, L""},
        {"combining marks after their bases", marks + L" " + marks, false, L""},
        {"Latin words with marks", L"u\x0308 a\x0301" L"b u\x0308 a\x0301" L"b o\x0308" L"c u\x0308 a\x0301" L"b u\x0308", true, L""},
        {"lone carriage returns end lines", L"one two\rthree four five six\r\rseven eight", true,
         L"one two\nthree four five six\n\nseven eight"},
        {"carriage return and line feed end lines", L"one two\r\nthree four five six\r\n\r\nseven eight", true,
         L"one two\nthree four five six\n\nseven eight"},
        {"Hebrew after Latin", L"latin words " + hebrew + L" " + hebrew + L" " + hebrew, true, L""},
        {"the 65,536 cut next to a pair", std::wstring(kHeld - 1, L'a') + L"\xD83D\xDE00" L"b", false, L""},
    };
    for (int width : {40, 240}) {
        ASSERT_NO_FATAL_FAILURE(OpenBoth(width));
        for (const Case &c : cases) {
            std::wstring held;
            const std::vector<std::wstring> exRows = ExRows(c.text, &held);
            const std::vector<std::wstring> staticRows = StaticRows(c.text);
            // The markup rich static holds at most 65,536 characters, cut between whole characters.
            std::wstring shown = c.text;
            if (shown.size() > kHeld)
                shown.resize(FqCharStartAtOrBefore(shown.c_str(), static_cast<int>(shown.size()), kHeld));
            EXPECT_EQ(shown.size(), held.size()) << c.what;
            const struct {
                const char *control;
                const std::vector<std::wstring> &rows;
                const std::wstring &text;
            } controls[] = {{"rich static", staticRows, c.text}, {"markup rich static", exRows, shown}};
            for (const auto &control : controls) {
                const std::wstring text = WithoutLineEnds(control.text);
                const std::vector<bool> nextToSpace = NextToSpace(control.text);
                std::vector<BYTE> starts;
                FqCharStarts(text.c_str(), static_cast<int>(text.size()), starts);
                std::wstring joined;
                for (const std::wstring &row : control.rows) {
                    const std::wstring part = WithoutLineEnds(row);
                    const size_t begin = joined.size();
                    joined += part;
                    if (begin == 0 || begin >= text.size() || part.empty())
                        continue;
                    EXPECT_TRUE(starts[begin]) << control.control << ", " << c.what << " at " << width
                                               << " px: a row begins inside a character at " << begin;
                    if (c.words) {
                        EXPECT_TRUE(nextToSpace[begin])
                            << control.control << ", " << c.what << " at " << width
                            << " px: a word is broken at " << begin << ", row "
                            << testing::PrintToString(row);
                    }
                }
                EXPECT_EQ(text, joined) << control.control << ", " << c.what << " at " << width << " px";
                EXPECT_GT(control.rows.size(), 0u) << control.control << ", " << c.what;
            }
            if (!c.lineFeed.empty()) {
                std::wstring twinHeld;
                EXPECT_EQ(WithoutLineEnds(StaticRows(c.lineFeed)), WithoutLineEnds(staticRows))
                    << "rich static, " << c.what << " at " << width;
                EXPECT_EQ(WithoutLineEnds(ExRows(c.lineFeed, &twinHeld)), WithoutLineEnds(exRows))
                    << "markup rich static, " << c.what << " at " << width;
            }
        }
        if (HasFatalFailure())
            return;
        TearDown();
    }
}

} // namespace
