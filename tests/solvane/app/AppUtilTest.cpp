/*
 * Checks the small helpers for versions, strategy codes, string lists and disk space by calling
 * them with fixed values. The tests share no state and can run in any order.
 */
#include "AppUtil.h"

#include <gtest/gtest.h>

namespace {

TEST(AppUtil, VersionCompareIsNumericFieldByField)
{
    EXPECT_EQ(1, VersionCompare(10, 0, 0, 2, 0, 0));
    // Compared as text, "10" would sort before "2"; compared as numbers, 2.5.5 is the older one.
    EXPECT_EQ(-1, VersionCompare(2, 5, 5, 10, 0, 0));
    EXPECT_EQ(1, VersionCompare(3, 1, 9, 3, 1, 8));
    EXPECT_EQ(0, VersionCompare(3, 1, 9, 3, 1, 9));
    EXPECT_EQ(-1, VersionCompare(3, 0, 99, 3, 1, 0));
}

TEST(AppUtil, StrategyGroups)
{
    const int expected[] = {0, 1, 1, 2, 3, 4, -1, -1};
    for (int code = 0; code < 8; ++code)
        EXPECT_EQ(expected[code], StrategyGroup(code)) << code;
}

TEST(AppUtil, SplitListKeepsEmptyInnerPiecesOnly)
{
    CString text = L"  a b;;c; ";
    CStringList list;
    SplitList(text, list);
    // The caller's text is trimmed in place, but its semicolons stay. The empty piece between ";;"
    // is kept, while the one after the last ";" is dropped.
    EXPECT_EQ(CString(L"a b;;c;"), text);
    ASSERT_EQ(3, int(list.GetCount()));
    POSITION pos = list.GetHeadPosition();
    EXPECT_EQ(CString(L"a b"), list.GetNext(pos));
    EXPECT_EQ(CString(L""), list.GetNext(pos));
    EXPECT_EQ(CString(L"c"), list.GetNext(pos));
    CString empty = L"   ";
    SplitList(empty, list);
    // Blank text adds no piece and leaves the three earlier ones in the list.
    EXPECT_EQ(3, int(list.GetCount()));
    CStringList copy;
    EXPECT_TRUE(CopyStringList(list, copy));
    EXPECT_EQ(3, int(copy.GetCount()));
}

TEST(AppUtil, FreeDiskSpaceIsFalseWhenItCannotBeAsked)
{
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    ULARGE_INTEGER avail = {}, total = {}, free = {};
    // Proves first that the temp volume answers, so the next two results depend on the amount
    // asked for and not on a failed query.
    ASSERT_TRUE(GetDiskFreeSpaceExW(temp, &avail, &total, &free));
    EXPECT_TRUE(HasFreeDiskSpaceAt(temp, 0, 0));
    EXPECT_FALSE(HasFreeDiskSpaceAt(temp, 0xFFFFFFFF, 0x7FFFFFFF));
    EXPECT_FALSE(HasFreeDiskSpaceAt(L"q:\\no\\such\\volume\\", 1, 0));
    EXPECT_FALSE(HasFreeDiskSpaceAt(nullptr, 1, 0));
}

}  // namespace
