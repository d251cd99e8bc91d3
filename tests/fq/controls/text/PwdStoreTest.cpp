// The password edit's store: characters at the ends of filler blocks, inserting and deleting by
// password position, the limit, the text form and back (refusing a block size of 0), the digest of at
// most 16 GBK bytes, and the on-screen keyboard's substitution table.
#include <gtest/gtest.h>

#include <string>

#include "controls/text/CFqPwdStore.h"
#include "runtime/FqMd5.h"

namespace {

std::string Hex(const BYTE *bytes, size_t n)
{
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += digits[bytes[i] >> 4];
        s += digits[bytes[i] & 15];
    }
    return s;
}

TEST(PwdStore, InsertsAndDeletesByPasswordPosition)
{
    CFqPwdStore store;
    EXPECT_GE(store.GetBlockSize(), 5);
    EXPECT_LE(store.GetBlockSize(), 41);
    store.Insert(L'a', 0, 0);
    store.Insert(L'b', 1, 0);
    store.Insert(L'x', 1, 0); // the caret moved left once
    EXPECT_EQ(L"axb", store.RealText());
    EXPECT_EQ(3, store.GetCount());
    store.Delete(0, 1);
    EXPECT_EQ(L"xb", store.RealText());
    store.Delete(1, 5); // outside: ignored
    store.Delete(1, 1);
    EXPECT_EQ(L"xb", store.RealText());
    store.Clear();
    EXPECT_EQ(0, store.GetCount());
}

TEST(PwdStore, LimitRefusesTheCharacterPastIt)
{
    CFqPwdStore store;
    for (WCHAR ch : std::wstring(L"abcde"))
        store.Insert(ch, store.GetCount(), 4);
    EXPECT_EQ(L"abcd", store.RealText());
}

TEST(PwdStore, TextFormCarriesThePasswordToAnotherStore)
{
    CFqPwdStore one, two;
    for (WCHAR ch : std::wstring(L"s3cret"))
        one.Insert(ch, one.GetCount(), 0);
    const std::wstring form = one.GetMaskedText();
    EXPECT_EQ(std::to_wstring(one.GetBlockSize()) + L"a", form.substr(0, form.find(L'a') + 1));
    ASSERT_TRUE(two.SetMaskedText(form));
    EXPECT_EQ(L"s3cret", two.RealText());
    EXPECT_EQ(one.GetBlockSize(), two.GetBlockSize());
    struct Case {
        const wchar_t *text;
        const char *why;
    } refused[] = {{L"0abcdef", "a block size of 0"},
                   {L"abcdef", "no block size"},
                   {L"5a1234", "not whole blocks"},
                   {L"x5aabcde", "not digits"}};
    for (const Case &c : refused) {
        EXPECT_FALSE(two.SetMaskedText(c.text)) << c.why;
        EXPECT_EQ(L"s3cret", two.RealText()) << c.why << ": unchanged";
    }
    EXPECT_TRUE(two.SetMaskedText(L""));
    EXPECT_EQ(0, two.GetCount());
}

TEST(PwdStore, DigestCoversAtMostTheFirst16GbkBytes)
{
    CFqPwdStore store;
    BYTE digest[16] = {};
    EXPECT_FALSE(store.Digest(digest)) << "an empty password has no digest";
    const std::wstring twenty = L"abcdefghijklmnopqrst";
    for (WCHAR ch : twenty)
        store.Insert(ch, store.GetCount(), 0);
    ASSERT_TRUE(store.Digest(digest));
    BYTE expected[16];
    MD5Digest(expected, "abcdefghijklmnop", 16);
    EXPECT_EQ(Hex(expected, 16), Hex(digest, 16));
    CFqPwdStore chinese;
    chinese.Insert(0x4E2D, 0, 0); // 2 GBK bytes D6 D0
    ASSERT_TRUE(chinese.Digest(digest));
    MD5Digest(expected, "\xD6\xD0", 2);
    EXPECT_EQ(Hex(expected, 16), Hex(digest, 16));
}

TEST(PwdStore, KeyMapSubstitutesTheCodesOfItsRange)
{
    // lo '0', hi '9', entries: position i holds the code the keyboard sends for lo + i.
    const BYTE table[] = {'0', '9', 'x', 'q', 'w', 'e', 'r', 't', 'y', 'u', 'i', 'o'};
    struct Case {
        const BYTE *table;
        WCHAR in, out;
    } cases[] = {{table, L'5', L'0'},   // '5' is no entry: lo
                 {table, L'A', L'A'},   // outside the range
                 {nullptr, L'5', L'5'}, // no table
                 {table, L'0', L'0'}};
    for (const Case &c : cases)
        EXPECT_EQ(c.out, FqTranslateKeyMapChar(c.table, c.in)) << char(c.in);
    const BYTE mapped[] = {'0', '9', 0, 0, 0, '3', 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(L'3', FqTranslateKeyMapChar(mapped, L'3')) << "entry 3 holds '3': lo + 3";
}

} // namespace
