// Length limits in GBK bytes, UTF-8 bytes and UTF-16 units: measuring, the units a typed character
// counts, the cut at whole characters and the rebuild of a text that a change took past its limit.
#include <gtest/gtest.h>

#include <string>

#include "controls/native/FqEditLimit.h"

using namespace FqEditLimit;

namespace {

const wchar_t kZhong[] = L"\x4E2D";           // a CJK character: 2 GBK bytes, 3 UTF-8 bytes
const wchar_t kEAcute[] = L"\x00E9";          // 2 GBK bytes (A8A6), 2 UTF-8 bytes
const wchar_t kSmile[] = L"\xD83D\xDE00";     // one character in a surrogate pair: 4 UTF-8 bytes

TEST(EditLimit, TypeNamesAreComparedExactly)
{
    struct Case {
        LPCWSTR text;
        int type;
    } cases[] = {{L"UTF16", kLimitUtf16}, {L"UTF8", kLimitUtf8}, {L"GBK", kLimitGbk},
                 {L"utf8", kLimitGbk},    {L"UTF-8", kLimitGbk},  {L"", kLimitGbk}, {nullptr, kLimitGbk}};
    for (const Case &c : cases)
        EXPECT_EQ(c.type, ParseLimitType(c.text)) << (c.text ? c.text : L"(null)");
}

TEST(EditLimit, MeasuresInTheUnitsOfEachType)
{
    const std::wstring mixed = std::wstring(L"ab") + kZhong + kEAcute + kSmile;
    struct Case {
        int type;
        int units;
    } cases[] = {{kLimitGbk, 2 + 2 + 2 + 2}, // the pair has no GBK form: a substitute byte per unit
                 {kLimitUtf8, 2 + 3 + 2 + 4},
                 {kLimitUtf16, 2 + 1 + 1 + 2},
                 {0, 0}};
    for (const Case &c : cases)
        EXPECT_EQ(c.units, MeasureText(c.type, mixed)) << "type " << c.type;
}

TEST(EditLimit, TypedCharacterUnits)
{
    struct Case {
        int type;
        WCHAR ch;
        int units;
    } cases[] = {{kLimitGbk, L'a', 1},   {kLimitGbk, 13, 2},    {kLimitGbk, 0xE9, 1},  {kLimitGbk, 0x4E2D, 2},
                 {kLimitUtf8, L'a', 1},  {kLimitUtf8, 13, 2},   {kLimitUtf8, 0xE9, 1}, {kLimitUtf8, 0x4E2D, 3},
                 {kLimitUtf16, L'a', 2}, {kLimitUtf16, 0x4E2D, 2}};
    for (const Case &c : cases)
        EXPECT_EQ(c.units, GetCharUnits(c.type, c.ch)) << "type " << c.type << " char " << int(c.ch);
}

TEST(EditLimit, CutsKeepWholeCharactersOnly)
{
    const std::wstring zhongs = std::wstring(kZhong) + kZhong;
    const std::wstring withPair = std::wstring(L"a") + kSmile + L"b";
    struct Case {
        int type;
        std::wstring text;
        int room;
        std::wstring kept;
        int units;
    } cases[] = {
        {kLimitGbk, zhongs, 3, kZhong, 2},          // never half of a double-byte character
        {kLimitGbk, zhongs, 4, zhongs, 4},
        {kLimitUtf8, zhongs, 5, kZhong, 3},         // never part of a UTF-8 sequence
        {kLimitUtf8, std::wstring(kEAcute) + kZhong, 4, kEAcute, 2},
        {kLimitUtf8, withPair, 4, L"a", 1},         // the pair needs 4 bytes
        {kLimitUtf8, withPair, 5, L"a" + std::wstring(kSmile), 5},
        {kLimitUtf16, withPair, 2, L"a", 1},        // never half of a surrogate pair
        {kLimitUtf16, withPair, 3, L"a" + std::wstring(kSmile), 3},
        {kLimitUtf16, L"abc", 9, L"abc", 3},
        {kLimitGbk, L"abc", 0, L"", 0},
        {kLimitUtf8, L"abc", -2, L"", 0},
    };
    for (const Case &c : cases) {
        std::wstring out = L"stale";
        EXPECT_EQ(c.units, CutToLimit(c.type, c.text, c.room, &out)) << "type " << c.type << " room " << c.room;
        EXPECT_EQ(c.kept, out) << "type " << c.type << " room " << c.room;
    }
}

TEST(EditLimit, ChangesPastTheLimitKeepTheInsertedPartThatFits)
{
    struct Case {
        const char *name;
        int type, limit;
        std::wstring last;
        int selStart, selEnd;
        std::wstring current, text;
        int caret;
    } cases[] = {
        {"six digits pasted into an empty GBK box of 4", kLimitGbk, 4, L"", 0, 0, L"123456", L"1234", 4},
        {"three letters pasted between b and c, limit 5", kLimitGbk, 5, L"abcd", 2, 2, L"abxyzcd", L"abxcd", 3},
        {"two e-acute typed into UTF-8 of 3", kLimitUtf8, 3, L"", 0, 0, std::wstring(kEAcute) + kEAcute, kEAcute, 1},
        {"a CJK character typed before the text, GBK 3", kLimitGbk, 3, L"xy", 0, 0, std::wstring(kZhong) + L"xy",
         L"xy", 0},
        {"a selection replaced by a longer paste", kLimitUtf8, 4, L"abcd", 1, 3, L"a123456d", L"a12d", 3},
        {"a paste of CJK text cut at a whole character, UTF-8 7", kLimitUtf8, 7, L"ab", 2, 2,
         std::wstring(L"ab") + kZhong + kZhong, std::wstring(L"ab") + kZhong, 3},
        {"recorded state that does not describe the change", kLimitGbk, 3, L"zzzz", 4, 4, L"abcdef", L"abc", 3},
        {"a text over a lowered limit", kLimitGbk, 2, L"abcd", 4, 4, L"abcde", L"ab", 2},
    };
    for (const Case &c : cases) {
        Rebuilt r = RebuildToLimit(c.type, c.limit, c.last, c.selStart, c.selEnd, c.current);
        EXPECT_EQ(c.text, r.text) << c.name;
        EXPECT_EQ(c.caret, r.caret) << c.name;
        EXPECT_LE(MeasureText(c.type, r.text), c.limit) << c.name;
    }
}

} // namespace
