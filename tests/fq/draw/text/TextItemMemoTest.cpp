// The script items remembered for short texts: a layout built on remembered items is the layout built
// on fresh itemizing (runs, glyphs, positions, fonts and pixels), whatever was laid out before, in
// which font, on which thread; texts past the table's limits are itemized every time.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <iterator>
#include <thread>
#include <vector>

#include "TextTestSupport.h"
#include "draw/CFqTextLayoutItemMemo.h"

namespace {

const int kWidth = 240, kHeight = 40;

struct MemoCase {
    const wchar_t *text;
    UINT format;
};

// Neighbours that a key cut short or a wrong slot would mix up: a text and its prefix, a text of
// exactly the longest kept length and one a character longer, right-to-left and complex scripts,
// mnemonics (itemized without their "&"), more items than an entry holds, and a long text.
const MemoCase kCases[] = {
    {L"Ab", DT_SINGLELINE | DT_NOPREFIX},
    {L"Abc", DT_SINGLELINE | DT_NOPREFIX},
    {L"Ok", DT_SINGLELINE},
    {L"&Ok", DT_SINGLELINE},
    {L"&Ok", DT_SINGLELINE | DT_NOPREFIX},
    {L"a&&b", DT_SINGLELINE},
    {L"12 ab 34", DT_SINGLELINE},
    {L"ab\x4E2D\x6587"
     L"cd",
     DT_SINGLELINE},
    {L"abc \x05D0\x05D1\x05D2 def", DT_SINGLELINE},
    {L"\x05D0\x05D1\x05D2 abc", DT_SINGLELINE},
    {L"\x0627\x0644\x0639\x0631\x0628\x064A\x0629 123", DT_SINGLELINE},
    {L"a \x05D0 b \x05D1 c \x05D2 d \x05D3 e \x05D4 f", DT_SINGLELINE},
    {L"abcdefghijklmnopqrstuvwxyz012345", DT_SINGLELINE},
    {L"abcdefghijklmnopqrstuvwxyz012345\x05D0", DT_SINGLELINE},
    {L"two\r\nlines", 0},
    {L"a long text of several words \x05D0\x05D1 that breaks over lines \x4E2D\x6587 and more", 0},
};

std::string Narrow(const std::wstring &text)
{
    std::string out;
    for (wchar_t c : text) {
        if (c >= 0x20 && c < 0x80) {
            out += static_cast<char>(c);
        } else {
            char code[8];
            snprintf(code, sizeof(code), "\\x%04X", static_cast<unsigned>(c));
            out += code;
        }
    }
    return out;
}

std::string FontName(HFONT font)
{
    LOGFONTW lf = {};
    if (!font || !GetObjectW(font, sizeof(lf), &lf))
        return "none";
    return Narrow(lf.lfFaceName) + "/" + std::to_string(lf.lfHeight) + (lf.lfUnderline ? "/u" : "");
}

// Everything a layout made of the text, the fonts by description (two font objects of one
// description make different handles).
std::string Describe(const CFqTextLayout &layout)
{
    std::string out;
    for (const CFqTextRun &run : layout.GetRuns()) {
        const SCRIPT_ANALYSIS &a = run.analysis;
        out += "[" + Narrow(run.text) + "] script " + std::to_string(a.eScript) + " rtl " + std::to_string(a.fRTL) +
               std::to_string(a.fLayoutRTL) + " level " + std::to_string(a.s.uBidiLevel) + " chars " +
               std::to_string(a.fNoGlyphIndex) + " line " + std::to_string(run.startsLine) + " size " +
               std::to_string(run.width) + "x" + std::to_string(run.height) + "/" + std::to_string(run.ascent) +
               " glyphs";
        for (int g = 0; g < run.GlyphCount(); ++g)
            out += " " + std::to_string(run.glyphs[g]) + ":" + std::to_string(run.advances[g]) + "@" +
                   std::to_string(run.offsets[g].du) + "," + std::to_string(run.offsets[g].dv);
        out += " clusters";
        for (WORD c : run.clusters)
            out += " " + std::to_string(c);
        out += " fonts";
        for (const auto &segment : run.segments)
            out += " " + std::to_string(segment.first) + "=" + FontName(segment.second);
        out += " mnemonics";
        for (int m : run.mnemonics)
            out += " " + std::to_string(m);
        out += "\n";
    }
    return out;
}

struct Result {
    std::string layout;
    RECT extent;
    std::vector<DWORD> pixels;
};

// A new layout of c in font: measured, then drawn white on black; with forget, on items itemized anew
// for each.
Result LayOut(IFqFont *font, const MemoCase &c, TextSurface &surface, bool forget = false)
{
    Result result;
    CFqTextLayout layout;
    layout.SetFont(font);
    result.extent = {0, 0, kWidth, kHeight};
    if (forget)
        CFqTextLayoutItemMemo::Instance().Forget();
    layout.DrawText(surface.dc, c.text, L"", 0, result.extent, c.format | DT_CALCRECT, 0, 0);
    layout.Reset();
    if (forget)
        CFqTextLayoutItemMemo::Instance().Forget();
    surface.Clear();
    SetBkMode(surface.dc, TRANSPARENT);
    SetTextColor(surface.dc, RGB(255, 255, 255));
    RECT area = {0, 0, kWidth, kHeight};
    layout.DrawText(surface.dc, c.text, L"", 0, area, c.format, 0, 0);
    result.layout = Describe(layout);
    result.pixels = surface.Pixels();
    return result;
}

// Empty when both are the same.
std::string Difference(const Result &expected, const Result &actual)
{
    if (expected.layout != actual.layout)
        return "layout\n" + expected.layout + "against\n" + actual.layout;
    if (!EqualRect(&expected.extent, &actual.extent))
        return "extent";
    return PixelDifference(expected.pixels, actual.pixels, kWidth);
}

// Each case laid out once with nothing remembered, in each font.
std::vector<std::vector<Result>> FreshResults(const std::vector<IFqFont *> &fonts, TextSurface &surface)
{
    std::vector<std::vector<Result>> fresh(fonts.size());
    for (size_t f = 0; f < fonts.size(); ++f) {
        for (const MemoCase &c : kCases)
            fresh[f].push_back(LayOut(fonts[f], c, surface, true));
    }
    return fresh;
}

// The first difference from fresh of laying out every case in font, round after round; with forgetting,
// what is remembered is dropped now and then.
std::string Repeat(const std::vector<Result> &fresh, IFqFont *font, bool forgetting)
{
    const int rounds = 8;
    TextSurface surface{kWidth, kHeight};
    for (int round = 0; round < rounds; ++round) {
        for (size_t i = 0; i < std::size(kCases); ++i) {
            if (forgetting && i % 5 == 0)
                CFqTextLayoutItemMemo::Instance().Forget();
            const std::string difference = Difference(fresh[i], LayOut(font, kCases[i], surface));
            if (!difference.empty())
                return Narrow(kCases[i].text) + ", round " + std::to_string(round) + ": " + difference;
        }
    }
    return "";
}

atl::CComPtr<IFqFont> OtherFaceFont()
{
    atl::CComPtr<IFqFont> font = NewTextFont(14);
    if (font) {
        BSTR name = SysAllocString(L"Courier New");
        font->put_facename(name);
        SysFreeString(name);
    }
    return font;
}

} // namespace

// The same texts after every other text was laid out, forwards and backwards, alternating two fonts.
TEST(TextItemMemo, ALayoutOnRememberedItemsIsTheFreshLayout)
{
    atl::CComPtr<IFqFont> small = NewTextFont(9), other = OtherFaceFont();
    ASSERT_TRUE(small && other);
    const std::vector<IFqFont *> fonts = {small, other};
    TextSurface surface{kWidth, kHeight};
    const auto fresh = FreshResults(fonts, surface);
    const int n = static_cast<int>(std::size(kCases));
    for (int pass = 0; pass < 2; ++pass) {
        for (int k = 0; k < n; ++k) {
            const int i = pass == 0 ? k : n - 1 - k;
            for (size_t f = 0; f < fonts.size(); ++f) {
                const Result again = LayOut(fonts[f], kCases[i], surface);
                EXPECT_EQ("", Difference(fresh[f][i], again))
                    << Narrow(kCases[i].text) << ", font " << f << ", pass " << pass;
            }
        }
    }
}

// Layouts on two threads at once, one of them dropping what is remembered now and then, each give the
// fresh layout of its text.
TEST(TextItemMemo, LayoutsOnTwoThreadsGiveTheFreshLayouts)
{
    atl::CComPtr<IFqFont> fonts[2] = {NewTextFont(9), OtherFaceFont()};
    ASSERT_TRUE(fonts[0] && fonts[1]);
    TextSurface surface{kWidth, kHeight};
    const auto fresh = FreshResults({fonts[0], fonts[1]}, surface);
    std::string failures[2];
    auto work = [&](int t) {
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        failures[t] = Repeat(fresh[t], fonts[t], t == 1);
        CoUninitialize();
    };
    std::thread second(work, 1);
    work(0);
    second.join();
    EXPECT_EQ("", failures[0]);
    EXPECT_EQ("", failures[1]);
}

// The table itself: exact keys, what fits, replacement within a set, and forgetting.
TEST(TextItemMemo, KeepsExactlyWhatWasStoredForTheExactText)
{
    CFqTextLayoutItemMemo &memo = CFqTextLayoutItemMemo::Instance();
    memo.Forget();
    auto items = [](int count, int seed) {
        std::vector<SCRIPT_ITEM> list(count);
        for (int i = 0; i < count; ++i) {
            list[i].iCharPos = seed * 100 + i;
            list[i].a.eScript = static_cast<WORD>(seed + i);
        }
        return list;
    };
    auto found = [&](const std::wstring &text, std::vector<SCRIPT_ITEM> &out) {
        CFqTextLayoutItemMemo::Items got;
        if (!memo.Find(text.c_str(), static_cast<int>(text.size()), got))
            return false;
        out.assign(got.items, got.items + got.count);
        return true;
    };
    auto same = [](const std::vector<SCRIPT_ITEM> &a, const std::vector<SCRIPT_ITEM> &b) {
        return a.size() == b.size() && memcmp(a.data(), b.data(), a.size() * sizeof(SCRIPT_ITEM)) == 0;
    };
    const std::wstring longest(CFqTextLayoutItemMemo::kMaxChars, L'x');
    const std::wstring tooLong = longest + L"x";
    const std::vector<SCRIPT_ITEM> one = items(1, 1), two = items(2, 2),
                                   most = items(CFqTextLayoutItemMemo::kMaxItems, 3);
    memo.Store(L"Ab", 2, one.data(), 1);
    memo.Store(L"Abc", 3, two.data(), 2);
    memo.Store(longest.c_str(), static_cast<int>(longest.size()), most.data(), static_cast<int>(most.size()));
    memo.Store(tooLong.c_str(), static_cast<int>(tooLong.size()), one.data(), 1);
    const std::vector<SCRIPT_ITEM> tooMany = items(CFqTextLayoutItemMemo::kMaxItems + 1, 4);
    memo.Store(L"many", 4, tooMany.data(), static_cast<int>(tooMany.size()));

    std::vector<SCRIPT_ITEM> got;
    EXPECT_TRUE(found(L"Ab", got) && same(one, got));
    EXPECT_TRUE(found(L"Abc", got) && same(two, got));
    EXPECT_TRUE(found(longest, got) && same(most, got));
    EXPECT_FALSE(found(L"A", got)) << "a prefix of a kept text";
    EXPECT_FALSE(found(L"Abcd", got)) << "a text a kept one is the prefix of";
    EXPECT_FALSE(found(tooLong, got)) << "longer than kept";
    EXPECT_FALSE(found(L"many", got)) << "more items than an entry holds";
    EXPECT_FALSE(found(L"", got));

    // Many texts through the table, each a prefix of the next of its letter: whatever is found is what
    // was stored for exactly that text, and no longer text of a letter is found.
    const int half = CFqTextLayoutItemMemo::kMaxChars / 2;
    std::vector<std::wstring> texts;
    for (wchar_t letter = L'a'; letter <= L'p'; ++letter)
        for (int n = 1; n <= half; ++n)
            texts.push_back(std::wstring(n, letter));
    for (size_t i = 0; i < texts.size(); ++i) {
        const std::vector<SCRIPT_ITEM> list = items(1 + i % 3, static_cast<int>(i));
        memo.Store(texts[i].c_str(), static_cast<int>(texts[i].size()), list.data(), static_cast<int>(list.size()));
        ASSERT_TRUE(found(texts[i], got) && same(list, got)) << Narrow(texts[i]);
    }
    size_t kept = 0;
    for (size_t i = 0; i < texts.size(); ++i) {
        if (found(texts[i], got)) {
            ++kept;
            EXPECT_TRUE(same(items(1 + i % 3, static_cast<int>(i)), got)) << Narrow(texts[i]);
        }
    }
    for (wchar_t letter = L'a'; letter <= L'p'; ++letter)
        for (int n = half + 1; n <= CFqTextLayoutItemMemo::kMaxChars; ++n)
            EXPECT_FALSE(found(std::wstring(n, letter), got)) << n << " of " << static_cast<char>(letter);
    EXPECT_GT(kept, 0u);
    EXPECT_LT(kept, texts.size()) << "bounded";

    memo.Forget();
    EXPECT_FALSE(found(L"Ab", got));
    EXPECT_FALSE(found(texts.back(), got));
}
