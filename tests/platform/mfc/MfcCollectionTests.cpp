// Strings, conversions and collections.
#include "mfc/Mfc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Pins down the observable behaviour of strings, code-page conversions, lists, maps and arrays.
// Each test builds its own values, applies a chain of operations and checks the state between
// steps, so a later expectation often depends on the edits before it. The string tests cover
// formatting, clamped extraction, searching, editing in place and conversion between narrow and
// wide text. The collection tests cover order, positions, growth and removal.
TEST(MfcString, FormatUsesTheStringsOwnWidth)
{
    CString s;
    // %s takes the width of the string being formatted, wide here and narrow in the CStringA
    // below, while %hs is narrow in both.
    s.Format(L"%s-%d-%hs-%04X", L"wide", 42, "narrow", 0xBEEFu);
    EXPECT_STREQ(s, L"wide-42-narrow-BEEF");
    CStringA a;
    a.Format("%s|%u", "n", 7u);
    EXPECT_STREQ(a, "n|7");
    s.AppendFormat(L"+%s", CString(L"x").GetString());
    EXPECT_STREQ(s, L"wide-42-narrow-BEEF+x");
    CString big;
    // A result of 5000 characters shows that the output is not cut at a small fixed size.
    big.Format(L"%s", std::wstring(5000, L'q').c_str());
    EXPECT_EQ(big.GetLength(), 5000);
}

TEST(MfcString, ExtractionClampsAndSearches)
{
    CString s(L"abc;def;;ghi");
    // Out-of-range counts and positions are clamped: a negative count gives an empty string, a
    // count past the end gives the whole string, and a start past the end gives an empty one.
    EXPECT_EQ(s.Left(-1), CString());
    EXPECT_EQ(s.Left(100), s);
    EXPECT_EQ(s.Mid(100), CString());
    EXPECT_EQ(s.Mid(4, 3), CString(L"def"));
    EXPECT_EQ(s.Right(3), CString(L"ghi"));
    EXPECT_EQ(s.Find(L';'), 3);
    EXPECT_EQ(s.Find(L";;"), 7);
    EXPECT_EQ(s.Find(L'z'), -1);
    EXPECT_EQ(s.ReverseFind(L';'), 8);
    // The earliest match in the string counts, not the order of the set: e is at 5 and f at 6.
    EXPECT_EQ(s.FindOneOf(L"fe"), 5);

    std::vector<std::wstring> tokens;
    int pos = 0;
    // pos turns to -1 only on the call that finds nothing more, so testing it before the push
    // keeps that empty result out. The gap between the two adjacent semicolons yields no token.
    for (CString t = s.Tokenize(L";", pos); pos != -1; t = s.Tokenize(L";", pos))
        tokens.push_back(t.GetString());
    EXPECT_EQ(tokens, (std::vector<std::wstring>{L"abc", L"def", L"ghi"}));
}

TEST(MfcString, EditingOperations)
{
    CString s(L"  Hello World  ");
    s.Trim();
    EXPECT_STREQ(s, L"Hello World");
    // Replace and Remove return how many matches they changed: two letters o, then the four zeros
    // they became.
    EXPECT_EQ(s.Replace(L"o", L"00"), 2);
    EXPECT_STREQ(s, L"Hell00 W00rld");
    EXPECT_EQ(s.Remove(L'0'), 4);
    EXPECT_STREQ(s, L"Hell Wrld");
    // Inserting at 4 gives "Hello Wrld", and deleting one character at 0 leaves "ello Wrld".
    s.Insert(4, L"o");
    s.Delete(0, 1);
    EXPECT_STREQ(s, L"ello Wrld");
    s.MakeUpper();
    EXPECT_STREQ(s, L"ELLO WRLD");
    EXPECT_EQ(s.CompareNoCase(L"ello wrld"), 0);
    EXPECT_NE(s.Compare(L"ello wrld"), 0);
    // Self-referencing append and assignment
    s = L"ab";
    s += s;
    // The source points into the string's own buffer, which the append may have to move. From
    // "abab" the two characters at index 1 are "ba", giving "ababba".
    s.Append(s.GetString() + 1, 2);
    EXPECT_STREQ(s, L"ababba");
    LPWSTR p = s.GetBuffer(20);
    wcscpy(p, L"written");
    // With no argument the length is measured again up to the terminator, so the 20 reserved
    // characters shrink to the 7 written.
    s.ReleaseBuffer();
    EXPECT_EQ(s.GetLength(), 7);
}

TEST(MfcString, ConversionsByCodePage)
{
    const wchar_t chinese[] = L"\u5347\u7ea7\u5b8c\u6210"; // four CJK characters
    // These characters take two bytes each in code page 936 and three in UTF-8, hence 8 and 12
    // bytes for the same four.
    CW2A gbk(chinese, 936);
    EXPECT_EQ(strlen(gbk), 8u);
    CA2W back(gbk, 936);
    EXPECT_STREQ(back, chinese);
    CW2A utf8(chinese, CP_UTF8);
    EXPECT_EQ(strlen(utf8), 12u);
    EXPECT_STREQ(CA2W(utf8, CP_UTF8), chinese);
    // A null source must stay null rather than become an empty string.
    EXPECT_EQ(static_cast<LPCSTR>(CW2A(nullptr)), nullptr);
    CStringA narrow(L"plain");
    EXPECT_STREQ(narrow, "plain");
    CStringW wide(narrow);
    EXPECT_STREQ(wide, L"plain");
    // The caller owns the returned BSTR and has to free it with SysFreeString.
    BSTR b = wide.AllocSysString();
    EXPECT_EQ(SysStringLen(b), 5u);
    SysFreeString(b);
}

TEST(MfcCollections, StringListOrderAndPositions)
{
    CStringList list(10);
    list.AddTail(L"b");
    list.AddTail(L"c");
    list.AddHead(L"a");
    // The position of c stays usable while neighbours are inserted on both sides of it.
    POSITION pc = list.Find(L"c");
    ASSERT_NE(pc, nullptr);
    list.InsertBefore(pc, L"b2");
    list.InsertAfter(pc, L"d");
    std::vector<std::wstring> got;
    // GetNext returns the current element and moves p on; p becomes null after the last one.
    for (POSITION p = list.GetHeadPosition(); p;)
        got.push_back(list.GetNext(p).GetString());
    EXPECT_EQ(got, (std::vector<std::wstring>{L"a", L"b", L"b2", L"c", L"d"}));
    list.RemoveAt(list.Find(L"b2"));
    EXPECT_EQ(list.GetCount(), 4);
    EXPECT_EQ(list.RemoveHead(), CString(L"a"));
    EXPECT_EQ(list.RemoveTail(), CString(L"d"));
    // Only b and c are left, so index 1 is c and index 2 has no position.
    EXPECT_EQ(list.GetAt(list.FindIndex(1)), CString(L"c"));
    EXPECT_EQ(list.FindIndex(2), nullptr);
    CStringList other;
    other.AddTail(&list);
    EXPECT_EQ(other.GetCount(), 2);
    list.RemoveAll();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.GetHeadPosition(), nullptr);
}

TEST(MfcCollections, MapsIterateInInsertionOrderAndSurviveGrowth)
{
    CMapStringToPtr map(10);
    for (int i = 0; i < 1000; ++i)
    {
        CString k;
        k.Format(L"key%d", i);
        map.SetAt(k, reinterpret_cast<void*>(INT_PTR(i)));
    }
    EXPECT_EQ(map.GetCount(), 1000);
    EXPECT_TRUE(map.RemoveKey(L"key500"));
    EXPECT_FALSE(map.RemoveKey(L"key500"));
    map[L"key3"] = reinterpret_cast<void*>(INT_PTR(-3)); // replace keeps the position
    void* v = nullptr;
    EXPECT_TRUE(map.Lookup(L"key999", v));
    EXPECT_EQ(INT_PTR(v), 999);
    EXPECT_FALSE(map.Lookup(L"KEY999", v)); // exact, case-sensitive keys
    // expect is the number of the key that should come next. It steps over the removed 500, so 999
    // visited keys plus one skip end at 1000.
    int expect = 0;
    bool orderOk = true;
    CString key;
    for (POSITION p = map.GetStartPosition(); p;)
    {
        map.GetNextAssoc(p, key, v);
        if (expect == 500)
            ++expect;
        CString want;
        want.Format(L"key%d", expect);
        if (key != want)
            orderOk = false;
        ++expect;
    }
    EXPECT_TRUE(orderOk);
    EXPECT_EQ(expect, 1000);
    ASSERT_TRUE(map.Lookup(L"key3", v));
    EXPECT_EQ(INT_PTR(v), -3);

    CMapPtrToPtr pmap;
    int a = 0, b = 0;
    pmap[&a] = &b;
    EXPECT_TRUE(pmap.Lookup(&a, v));
    EXPECT_EQ(v, &b);
    EXPECT_FALSE(pmap.Lookup(&b, v));
}

TEST(MfcCollections, ArraysGrowInsertAndRemove)
{
    CStringArray arr;
    arr.Add(L"a");
    arr.Add(L"c");
    arr.InsertAt(1, L"b");
    // Writing past the end grows the array to 6 and leaves empty strings at 3 and 4. Removing
    // those two moves f from 5 to 3.
    arr.SetAtGrow(5, L"f");
    EXPECT_EQ(arr.GetSize(), 6);
    EXPECT_EQ(arr[1], CString(L"b"));
    EXPECT_TRUE(arr[3].IsEmpty());
    arr.RemoveAt(3, 2);
    EXPECT_EQ(arr.GetSize(), 4);
    EXPECT_EQ(arr.GetAt(3), CString(L"f"));
    CDWordArray d;
    d.SetSize(3);
    d[2] = 9;
    CDWordArray e;
    e.Copy(d);
    // Copy gives three elements and Append three more, so the 9 from d[2] appears at both 2 and 5.
    e.Append(d);
    EXPECT_EQ(e.GetSize(), 6);
    EXPECT_EQ(e[5], 9u);
    EXPECT_EQ(e.GetUpperBound(), 5);
}
