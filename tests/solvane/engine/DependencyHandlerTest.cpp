// Grouping packages into entries, selections with their dependencies and sizes.
#include "DependencyHandler.h"
#include "UpdateDataCenter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Add() gives this GUID to packages outside the main module. Its first group of digits differs
// from that of Guid(n), so it matches no package GUID.
const wchar_t kOtherModule[] = L"{BBBBBBBB-0000-0000-0000-000000000000}";

// The number is zero-padded to 12 digits, so Guid(1) ends in 000000000001. Equal numbers give
// equal texts, so a test can rebuild a GUID instead of keeping it. All texts have the same length,
// so sorting them also sorts by number.
std::wstring Guid(int n)
{
    wchar_t text[64];
    swprintf(text, 64, L"{AAAAAAAA-0000-0000-0000-%012d}", n);
    return text;
}

class DependencyHandlerTest : public ::testing::Test
{
protected:
    // Version 200 with 3 and 1200 is the installed client, so main module packages from 201 up are
    // newer. Version mode is off by default, and the test that needs it turns it on before
    // building.
    void SetUp() override
    {
        data.SetMainModuleVersion(200, 3, 1200);
        data.SetVersionUpdate(FALSE);
    }
    // A package record: main module when main, else the other module.
    tagUPDATEPKGINFO* Add(int n, bool main, BYTE type, DWORD version, DWORD size, const std::wstring& depends = L"",
                          BYTE select = 1)
    {
        // The record goes to the data center and is not deleted here. Tests use the returned
        // pointer to change or read it later, as the filtering test does with the patch number and
        // the dependency list.
        tagUPDATEPKGINFO* pkg = new tagUPDATEPKGINFO;
        pkg->strPACKAGE_GUID = Guid(n).c_str();
        pkg->strPACKAGE_NAME.Format(L"pkg%d", n);
        pkg->strPACKAGE_DESCRIPTION.Format(L"d%d", n);
        pkg->strPACKAGE_MODULETYPEGUID = main ? ClientInfo::kMainModuleGuid : kOtherModule;
        // For the main module, 0 makes a version package and 1 or 2 a patch. For the other module,
        // 4 makes a system plug-in, and 2 an ordinary package with an entry of its own.
        pkg->cPACKAGE_TYPE = type;
        pkg->dwPACKAGE_VERSION = version;
        pkg->dwPACKAGE_FILESIZE = size;
        pkg->cPACKAGE_SELECTFLAG = select;
        // The list holds GUIDs separated by semicolons, and the tests pass it both with and
        // without a closing one.
        pkg->strPACKAGE_REAL_DEPENDENCYLIST = depends.c_str();
        data.AddPkgInfo(pkg);
        return pkg;
    }
    // The numbers need no record behind them, which lets a test ask for an unknown package such as
    // 99.
    static void List(CStringList& list, std::initializer_list<int> numbers)
    {
        list.RemoveAll();
        for (int n : numbers)
            list.AddTail(CString(Guid(n).c_str()));
    }
    // Copying into a vector lets one comparison check content and order together. GetNext returns
    // the item and moves pos on, so the loop ends when pos becomes null, and an empty list gives
    // an empty vector.
    static std::vector<std::wstring> Items(const CStringList& list)
    {
        std::vector<std::wstring> out;
        for (POSITION pos = list.GetHeadPosition(); pos;)
            out.push_back(list.GetNext(pos).GetString());
        return out;
    }
    std::vector<int> Kinds(const CDependencyHandler& handler) const
    {
        std::vector<int> kinds;
        for (int i = 0; i < handler.GetVirtualPkgCount(); ++i)
            kinds.push_back(handler.GetVirtualPkg(i)->kind);
        return kinds;
    }

    // Handlers get a pointer to this member. They are locals of the test bodies, so they are
    // destroyed before it.
    CUpdateDataCenter data;
};

// Six packages become four entries: 3 alone in the plug-in group, 2 and 6 in the patch group, then
// 1 and 5 as singles in list order. Package 4 gets no entry, and its size of 1000 appears in no
// total.
TEST_F(DependencyHandlerTest, GroupModeOrdersPluginGroupPatchGroupThenSingles)
{
    Add(1, false, 2, 5, 100);
    Add(2, true, 1, 201, 10);         // patch
    Add(3, false, 4, 1, 20);          // system plug-in
    Add(4, true, 0, 300, 1000);       // version package: skipped in group mode
    Add(5, false, 2, 5, 200, L"", 0); // not preselected
    Add(6, true, 2, 202, 30);         // patch
    CDependencyHandler handler(&data);
    CStringList guids;
    List(guids, {1, 2, 3, 4, 5, 6});
    ASSERT_TRUE(handler.BuildVirtualPkgList(&guids, FALSE, TRUE));
    EXPECT_EQ((std::vector<int>{VIRTUALPKG_SYSPLUGIN_GROUP, VIRTUALPKG_PATCH_GROUP, VIRTUALPKG_SINGLE,
                                VIRTUALPKG_SINGLE}),
              Kinds(handler));
    ASSERT_EQ(4, handler.GetVirtualPkgCount());
    // The patch group adds up its members, 10 + 30 = 40, keeps the higher of versions 201 and 202,
    // and joins the descriptions in list order.
    const tagVIRTUALPKGINFO* patches = handler.GetVirtualPkg(1);
    EXPECT_EQ(40u, patches->size);
    EXPECT_EQ(202u, patches->dependVersion);
    EXPECT_EQ(L"d2d6", std::wstring(patches->description.GetString()));
    EXPECT_FALSE(handler.GetVirtualPkg(3)->selected);
    // A single package without dependencies brings nothing and is never the newest dependent.
    const tagVIRTUALPKGINFO* single = handler.GetVirtualPkg(2);
    EXPECT_TRUE(single->patchesOnly);
    EXPECT_EQ(0u, single->dependSize);
    EXPECT_EQ(20u + 40u + 100u, handler.GetTotalSize());
    // The return value tells whether the state changed, not whether the entry is selected. Entry 2
    // was already selected; entry 3 was not, and selecting it adds its 200 to the 160.
    EXPECT_FALSE(handler.SetSelected(2, TRUE));  // unchanged
    EXPECT_TRUE(handler.SetSelected(3, TRUE));
    EXPECT_EQ(360u, handler.GetTotalSize());
    // A GUID without a record fails the build and leaves nothing.
    CStringList unknown;
    // Package 1 does have a record, yet one unknown GUID is enough to fail the whole build. The
    // four entries of the earlier build are gone as well.
    List(unknown, {1, 99});
    EXPECT_FALSE(handler.BuildVirtualPkgList(&unknown, FALSE, TRUE));
    EXPECT_EQ(0, handler.GetVirtualPkgCount());
}

// Packages 1 and 3 share version 201, so the four packages leave two entries: 203 first, then 201.
TEST_F(DependencyHandlerTest, VersionModeKeepsOneEntryPerVersionNewestFirst)
{
    data.SetVersionUpdate(TRUE);
    Add(1, true, 0, 201, 10);
    Add(2, true, 0, 203, 30);
    Add(3, true, 0, 201, 11);  // same version as 1: dropped
    Add(4, true, 1, 204, 5);   // a patch makes no entry
    CDependencyHandler handler(&data);
    CStringList guids;
    List(guids, {1, 2, 3, 4});
    ASSERT_TRUE(handler.BuildVirtualPkgList(&guids, FALSE, TRUE));
    ASSERT_EQ(2, handler.GetVirtualPkgCount());
    EXPECT_EQ(Guid(2), std::wstring(handler.GetVirtualPkg(0)->packages.GetHead().GetString()));
    // Both remaining packages carry the select flag, but only the newest starts selected, so the
    // total is 30 and not 40.
    EXPECT_TRUE(handler.GetVirtualPkg(0)->selected);
    EXPECT_EQ(30u, handler.GetTotalSize());
    // The selection moves instead of growing. The total of 10 also shows that package 1 was kept
    // for version 201, since package 3 would give 11.
    EXPECT_TRUE(handler.SelectOnly(1));
    EXPECT_EQ(10u, handler.GetTotalSize());
    EXPECT_FALSE(handler.SelectOnly(5));
    CStringList list;
    // The newest package stands last in the list and is still the one that remains, although entry
    // 1 was chosen above.
    List(list, {1, 3, 2});
    EXPECT_TRUE(handler.ResolvePackageList(&list));
    EXPECT_EQ((std::vector<std::wstring>{Guid(2)}), Items(list));
}

TEST_F(DependencyHandlerTest, SelectionsBringTheNewestDependency)
{
    Add(1, true, 0, 300, 1000);                                    // version package
    // Both plug-ins need this patch, so its 10 may count only once: 100 + 50 for the selection
    // plus 1000 + 10 for the dependencies gives 1160.
    Add(2, true, 1, 201, 10);                                      // patch
    Add(3, false, 2, 5, 100, Guid(1) + L";" + Guid(2) + L";");     // needs the version package
    Add(4, false, 2, 5, 50, Guid(2));                              // needs only the patch
    CDependencyHandler handler(&data);
    CStringList guids;
    List(guids, {3, 4});
    ASSERT_TRUE(handler.BuildVirtualPkgList(&guids, TRUE, TRUE));
    // Entry 0 is package 3. Of its two dependencies, version 300 is newer than 201, so dependInfo
    // names pkg1, and because pkg1 is a version package the entry is not patches only.
    const tagVIRTUALPKGINFO* first = handler.GetVirtualPkg(0);
    EXPECT_FALSE(first->patchesOnly);
    EXPECT_EQ(L"pkg1", std::wstring(first->dependInfo.GetString()));
    EXPECT_EQ(150u + 1010u, handler.GetTotalSize());
    CStringList selected;
    ASSERT_TRUE(handler.GetSelectedPackages(&selected));
    // The selected packages come first, in entry order, and their dependencies follow, each listed
    // once.
    EXPECT_EQ((std::vector<std::wstring>{Guid(3), Guid(4), Guid(1), Guid(2)}), Items(selected));
    CString info;
    CStringList titles;
    CArray<int, int> indexes;
    ASSERT_TRUE(handler.GetSupersededPackages(info, &titles, &indexes));
    // The newest dependent itself is among them; the patch-only package is not superseded by a version.
    EXPECT_EQ((std::vector<std::wstring>{L"pkg3"}), Items(titles));
    ASSERT_EQ(1, indexes.GetSize());
    EXPECT_EQ(0, indexes[0]);
}

TEST_F(DependencyHandlerTest, FilteringDropsDependenciesTheInstalledClientCovers)
{
    tagUPDATEPKGINFO* old = Add(1, true, 1, 200, 10);  // (200, 0, 0) is not above the installed (200, 3, 1200)
    // Add() has no parameter for the patch number, so it is set through the returned record.
    old->wPACKAGE_WPATCHNUM = 0;
    Add(2, true, 1, 201, 20);
    tagUPDATEPKGINFO* pkg = Add(3, false, 2, 5, 100, Guid(1) + L";" + Guid(2));
    CDependencyHandler handler(&data);
    // The flag is set before the build, whose results below already reflect it.
    handler.SetFilterInstalledDepends(TRUE);
    CStringList guids;
    List(guids, {3});
    ASSERT_TRUE(handler.BuildVirtualPkgList(&guids, FALSE, TRUE));
    EXPECT_EQ(20u, handler.GetVirtualPkg(0)->dependSize);
    // The build rewrites the record itself, not just the entry: the covered GUID is gone and the
    // remaining one ends with a semicolon.
    EXPECT_EQ(Guid(2) + L";", std::wstring(pkg->strPACKAGE_REAL_DEPENDENCYLIST.GetString()));
}

// Package 1 is needed by both listed packages, and package 2 is both listed and needed by 3, yet
// each appears once in the result.
TEST_F(DependencyHandlerTest, AddDependenciesCollectsWithoutDuplicates)
{
    Add(1, true, 1, 201, 10);
    Add(2, false, 2, 5, 100, Guid(1));
    Add(3, false, 2, 5, 100, Guid(1) + L";" + Guid(2));
    CDependencyHandler handler(&data);
    CStringList list;
    List(list, {2, 3});
    ASSERT_TRUE(handler.AddDependencies(&list));
    std::vector<std::wstring> items = Items(list);
    // A sorted copy checks the content regardless of order, while the unsorted items are kept for
    // the bucket check below. Neighbours may share a bucket, so that check allows equality.
    std::vector<std::wstring> sorted = items;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ((std::vector<std::wstring>{Guid(1), Guid(2), Guid(3)}), sorted);
    // In the order of the 17-bucket map: ascending buckets.
    for (size_t i = 1; i < items.size(); ++i)
        EXPECT_LE(CDependencyHandler::GroupingBucket(items[i - 1].c_str()),
                  CDependencyHandler::GroupingBucket(items[i].c_str()));
    CStringList empty;
    EXPECT_FALSE(handler.AddDependencies(&empty));
}

}  // namespace
