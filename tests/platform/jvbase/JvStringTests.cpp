/*
 * Checks the wide, narrow and BSTR string classes against literal results: searching, editing,
 * formatting, tokenizing, comparing and converting between code pages. Each test builds its own
 * strings, so the tests share no state and run in any order. Within a test the order matters,
 * because many steps edit the string the step before left behind. Narrow text counts as code page
 * 936 unless UTF-8 is named.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "jv/JvString.h"

namespace {

// Gathers tokens until Tokenize returns an empty string, which can only mean the end because runs
// of delimiters give no empty tokens. Tokenize moves pos itself, and the last call must leave it
// at -1.
std::vector<std::wstring> TokensW(const CJvStringW& s, LPCWSTR delims)
{
    std::vector<std::wstring> out;
    int pos = 0;
    for (;;) {
        CJvStringW t = s.Tokenize(delims, pos);
        if (t.IsEmpty()) break;
        out.push_back(t.GetString());
    }
    EXPECT_EQ(-1, pos);
    return out;
}

} // namespace

TEST(JvStringW, FindAndParts)
{
    CJvStringW s(L"abc|def|abc");
    EXPECT_EQ(11, s.GetLength());
    EXPECT_EQ(3, s.Find(L'|'));
    // The search starts at index 4, past the bar at 3, yet the result 7 still counts from the
    // start of the string.
    EXPECT_EQ(7, s.Find(L'|', 4));
    EXPECT_EQ(-1, s.Find(L'|', 8));
    EXPECT_EQ(8, s.Find(L"abc", 1));
    EXPECT_EQ(-1, s.Find(L"abd"));
    // A start past the end finds nothing, while a negative start counts as 0.
    EXPECT_EQ(-1, s.Find(L'a', 100));
    EXPECT_EQ(0, s.Find(L'a', -5));
    EXPECT_EQ(10, s.ReverseFind(L'c'));
    EXPECT_STREQ(L"abc", s.Left(3));
    EXPECT_STREQ(L"", s.Left(-1));
    EXPECT_STREQ(L"abc|def|abc", s.Left(100));
    EXPECT_STREQ(L"abc", s.Right(3));
    EXPECT_STREQ(L"def|abc", s.Mid(4));
    EXPECT_STREQ(L"de", s.Mid(4, 2));
    EXPECT_STREQ(L"", s.Mid(20));
    EXPECT_STREQ(L"", s.Mid(4, -1));
    // A count beyond the end is cut to what is left, here nine characters from index 2.
    EXPECT_STREQ(L"c|def|abc", s.Mid(2, 1000));
    EXPECT_EQ(0, s.GetAt(100));
}

TEST(JvStringW, EditingOperations)
{
    CJvStringW s(L"a,b,,c");
    // The result is the number of characters taken out, three commas, not the new length.
    EXPECT_EQ(3, s.Remove(L','));
    EXPECT_STREQ(L"abc", s);
    s = L"one two one";
    EXPECT_EQ(2, s.Replace(L"one", L"three"));
    EXPECT_STREQ(L"three two three", s);
    EXPECT_EQ(1, s.Replace(L"two ", L""));
    EXPECT_STREQ(L"three three", s);
    EXPECT_EQ(0, s.Replace(L"", L"x"));
    // overlapping occurrences are replaced left to right, once each
    s = L"aaaa";
    EXPECT_EQ(2, s.Replace(L"aa", L"b"));
    EXPECT_STREQ(L"bb", s);
    // replacing with a part of itself
    s = L"xyz";
    // The replacement points into the string being changed, so its text must be kept until the
    // result is built: x + xyz + z gives xxyzz.
    EXPECT_EQ(1, s.Replace(L"y", s.GetString()));
    EXPECT_STREQ(L"xxyzz", s);

    s = L"hello";
    // Delete returns the new length: 5 - 2 = 3. From index 10 there is nothing to delete, so the
    // length stays 3.
    EXPECT_EQ(3, s.Delete(1, 2));
    EXPECT_STREQ(L"hlo", s);
    EXPECT_EQ(3, s.Delete(10, 2));
    EXPECT_EQ(5, s.Insert(1, L"el"));
    EXPECT_STREQ(L"hello", s);
    // Source and target are the same string, so growing the buffer must not lose the text still to
    // be copied.
    s.Append(s);
    EXPECT_STREQ(L"hellohello", s);
    s.MakeUpper();
    EXPECT_STREQ(L"HELLOHELLO", s);
    s = L"ÄÖü Straße";
    s.MakeLower();
    EXPECT_STREQ(L"äöü straße", s);
    s = L"  \t trim me \r\n";
    s.Trim();
    EXPECT_STREQ(L"trim me", s);
    s = L"xxmidxx";
    s.Trim(L'x');
    EXPECT_STREQ(L"mid", s);
}

TEST(JvStringW, FormatUsesWideStringArguments)
{
    CJvStringW s;
    s.Format(L"%s%d)", L"宽字符", 42);
    EXPECT_STREQ(L"宽字符42)", s);
    s.AppendFormat(L",%d", -7);
    EXPECT_STREQ(L"宽字符42),-7", s);
    // %ls takes wide text and %hs narrow text whatever the format's own width; %08X pads BEEF with
    // zeros to eight digits.
    s.Format(L"%ls|%hs|%08X", L"w", "n", 0xBEEFu);
    EXPECT_STREQ(L"w|n|0000BEEF", s);
    // long output grows the buffer
    std::wstring big(5000, L'q');
    s.Format(L"[%s]", big.c_str());
    EXPECT_EQ(5002, s.GetLength());
    s.Format(L"");
    EXPECT_TRUE(s.IsEmpty());
    // the string's own text as an argument
    s = L"self";
    // Both arguments point into the buffer that receives the result, so the output must be
    // complete before the old text goes.
    s.Format(L"%s+%s", s.GetString(), s.GetString());
    EXPECT_STREQ(L"self+self", s);
    s.AppendFormat(L"|%s", s.GetString());
    EXPECT_STREQ(L"self+self|self+self", s);
}

TEST(JvStringW, TokenizeTreatsRunsOfDelimitersAsOne)
{
    struct Case {
        const wchar_t* text;
        const wchar_t* delims;
        std::vector<std::wstring> tokens;
    } cases[] = {
        {L"first\r\nsecond\r\n\r\nthird", L"\r\n", {L"first", L"second", L"third"}},
        {L"\r\n\r\nlead and trail\n\n", L"\r\n", {L"lead and trail"}},
        {L"a,b;;c", L",;", {L"a", L"b", L"c"}},
        {L"", L",", {}},
        {L",,,", L",", {}},
        {L"solo", L",", {L"solo"}},
    };
    for (const Case& c : cases) EXPECT_EQ(c.tokens, TokensW(c.text, c.delims)) << c.text;

    // a start past the end, or negative, ends at once
    CJvStringW s(L"abc");
    // Position 3 is the length of the string, the first index with no character.
    int pos = 3;
    EXPECT_TRUE(s.Tokenize(L",", pos).IsEmpty());
    EXPECT_EQ(-1, pos);
    pos = -1;
    EXPECT_TRUE(s.Tokenize(L",", pos).IsEmpty());
    EXPECT_EQ(-1, pos);
}

TEST(JvStringW, BufferAndComparison)
{
    CJvStringW s;
    LPWSTR p = s.GetBuffer(10);
    wcscpy(p, L"written");
    // Called without a length, ReleaseBuffer measures up to the terminator wcscpy wrote, so it has
    // to come before GetLength is asked.
    s.ReleaseBuffer();
    EXPECT_EQ(7, s.GetLength());
    EXPECT_STREQ(L"written", s);

    CJvStringW a(L"apple"), b(L"Apple");
    EXPECT_TRUE(a != b);
    EXPECT_EQ(0, a.CompareNoCase(b));
    EXPECT_TRUE(b < a);  // ordinal: 'A' < 'a'
    EXPECT_TRUE(a == L"apple");
    EXPECT_EQ(CJvStringW(L"ab") + L"cd", CJvStringW(L"abcd"));

    std::map<CJvStringW, int> m;
    m[L"b"] = 2;
    m[L"a"] = 1;
    m[L"ab"] = 3;
    std::vector<std::wstring> keys;
    for (auto& kv : m) keys.push_back(kv.first.GetString());
    // A prefix sorts before the longer text, hence a, ab, b.
    EXPECT_EQ((std::vector<std::wstring>{L"a", L"ab", L"b"}), keys);

    // embedded zeros survive copies
    CJvStringW z(L"a\0b", 3);
    // The length 3 was given explicitly, since counting up to the first zero would have kept only
    // the a.
    CJvStringW z2 = z;
    EXPECT_EQ(3, z2.GetLength());
    EXPECT_EQ(L'b', z2[2]);
}

TEST(JvStringA, CodePage936RoundTrip)
{
    CJvStringW wide(L"中文测试 ok");
    CJvStringA gbk(wide);
    const unsigned char expected[] = {0xD6, 0xD0, 0xCE, 0xC4, 0xB2, 0xE2, 0xCA, 0xD4, ' ', 'o', 'k'};
    // Four Chinese characters of two bytes each and three ASCII bytes make 11.
    ASSERT_EQ((int)sizeof(expected), gbk.GetLength());
    EXPECT_EQ(0, memcmp(expected, gbk.GetString(), sizeof(expected)));
    CJvStringW back(gbk);
    EXPECT_STREQ(wide, back);
    EXPECT_STREQ(L"中文测试 ok", CJvStringW((LPCSTR)gbk.GetString()));

    // UTF-8 is a separate, explicit code page
    CJvStringA utf8 = wide.ToUtf8();
    // In UTF-8 the same four characters take three bytes each: 12 + 3 = 15.
    EXPECT_EQ(15, utf8.GetLength());
    EXPECT_STREQ(wide, CJvStringW(utf8.GetString(), CP_UTF8));
}

TEST(JvStringA, CaseChangeLeavesDoubleByteCharactersAlone)
{
    // U+4E04 is 0x81 0x41 in GBK: its trail byte is the letter 'A'
    CJvStringA s(L"\x4E04" L"abc");
    ASSERT_EQ(5, s.GetLength());
    s.MakeLower();
    // Lowering byte by byte would turn this trail byte into 'a' and so make another character.
    EXPECT_EQ('A', s[1]);
    EXPECT_STREQ(L"\x4E04" L"abc", CJvStringW(s));
    s.MakeUpper();
    EXPECT_STREQ(L"\x4E04" L"ABC", CJvStringW(s));
}

TEST(JvStringA, NarrowOperations)
{
    CJvStringA s;
    s.Format("%s-%d", "x", 5);
    EXPECT_STREQ("x-5", s);
    int pos = 0;
    CJvStringA t("k1=v1;;k2=v2");
    // The shared pos carries the scan from call to call; the second call skips the whole run of
    // two semicolons.
    EXPECT_STREQ("k1=v1", t.Tokenize(";", pos));
    EXPECT_STREQ("k2=v2", t.Tokenize(";", pos));
    EXPECT_TRUE(t.Tokenize(";", pos).IsEmpty());
    EXPECT_EQ(-1, pos);
    EXPECT_EQ(2, t.Replace("=", ":"));
    EXPECT_STREQ("k1:v1;;k2:v2", t);
    EXPECT_EQ(7, t.Find("k2"));
}

TEST(JvBSTR, OwnershipOrderingAndCase)
{
    CJvBSTR a(L"Key");
    EXPECT_EQ(3u, a.Length());
    // Copy returns a separate BSTR that the caller has to free.
    BSTR raw = a.Copy();
    EXPECT_STREQ(L"Key", raw);
    SysFreeString(raw);

    a.ToLower();
    EXPECT_TRUE(a == L"key");
    // Detach hands the BSTR over and leaves the object null; Attach below takes it back, so the
    // test must not free it itself.
    BSTR detached = a.Detach();
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_EQ(nullptr, a.m_str);
    EXPECT_STREQ(L"key", detached);
    a.Attach(detached);
    EXPECT_EQ(3u, a.Length());

    // null and empty are one value
    CJvBSTR n, e(L"");
    // Equal and neither less than the other: a map would treat the two as one key.
    EXPECT_TRUE(n == e);
    EXPECT_FALSE(n < e);
    EXPECT_FALSE(e < n);

    std::map<CJvBSTR, int> m;
    m[CJvBSTR(L"b")] = 1;
    m[CJvBSTR(L"a")] = 2;
    m[CJvBSTR(L"B")] = 3;
    m[CJvBSTR(L"a")] = 4;
    // Four writes make three entries, because "a" is written twice and keeps the later 4. "B" is a
    // key of its own and comes first, as capitals have lower code values.
    ASSERT_EQ(3u, m.size());
    auto it = m.begin();
    EXPECT_STREQ(L"B", it->first);
    EXPECT_EQ(4, m[CJvBSTR(L"a")]);

    // out parameter: the old value is freed first
    CJvBSTR out(L"old");
    *(&out) = SysAllocString(L"new");
    EXPECT_TRUE(out == L"new");

    CJvBSTR c(L"ab");
    c += L"cd";
    c.Append(CJvBSTR(L"ef"));
    EXPECT_TRUE(c == L"abcdef");
    EXPECT_STREQ(L"abcdef", c.ToStringW());
    EXPECT_TRUE(CJvBSTR("\xD6\xD0\xCE\xC4") == L"中文");  // narrow text is GBK
}
