/*
 * Checks how a cursor name becomes an HCURSOR: a system name in either case, or the path of a
 * cursor file. Successful results are kept in a map under the name as passed, and failures are
 * not. Clearing the map must leave shared system cursors alive, while a file is loaded again on
 * the next request. All tests but the last work on a manager of their own; the last one checks the
 * shared service.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "draw/CFqCoCursorMgr.h"

namespace {

// A new cursor manager of our own (the service is process-wide; tests must not share its map).
CFqCoCursorMgr *NewManager(IFqCursorMgr **itf)
{
    *itf = nullptr;
    // The one reference is held through itf. The returned class pointer is the same object without
    // a reference of its own, so callers release itf alone and must not use the manager
    // afterwards.
    CFqCoCursorMgr::_CreatorClass::CreateInstance(nullptr, IID_IFqCursorMgr, reinterpret_cast<void **>(itf));
    return *itf ? static_cast<CFqCoCursorMgr *>(*itf) : nullptr;
}

// A 32 x 32 monochrome cursor file with its hot spot at (3, 4).
std::wstring WriteCursorFile()
{
    std::vector<BYTE> data;
    auto put16 = [&](WORD v) {
        data.push_back(v & 0xFF);
        data.push_back(v >> 8);
    };
    auto put32 = [&](DWORD v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    // The 40-byte bitmap header, two 4-byte palette entries, and two masks of 32 rows with 4 bytes
    // each: 304 bytes in total.
    const DWORD imageSize = 40 + 8 + 128 + 128;
    put16(0);
    put16(2); // cursor
    put16(1);
    data.push_back(32);
    data.push_back(32);
    data.push_back(0);
    data.push_back(0);
    put16(3);
    put16(4);
    put32(imageSize);
    // The image starts right after the 6-byte file header and the single 16-byte directory entry.
    put32(22);
    put32(40);
    put32(32);
    // The height is twice 32 because the header counts the XOR and AND masks together.
    put32(64);
    put16(1);
    put16(1);
    for (int i = 0; i < 6; ++i)
        put32(0);
    put32(0x000000);
    put32(0xFFFFFF);
    // Bitmap rows are stored bottom up, so the first 64 bytes are the lower 16 rows. XOR 1 with
    // AND 0 makes them white; the upper half has XOR 0 with AND 1 and is transparent.
    for (int i = 0; i < 128; ++i)
        data.push_back(i < 64 ? 0xFF : 0x00); // XOR
    for (int i = 0; i < 128; ++i)
        data.push_back(i < 64 ? 0x00 : 0xFF); // AND
    wchar_t folder[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    std::wstring path = std::wstring(folder) + L"fq_draw_objects_test.cur";
    FILE *file = _wfopen(path.c_str(), L"wb");
    if (!file)
        return L"";
    fwrite(data.data(), 1, data.size(), file);
    fclose(file);
    return path;
}

// An id of 0 means that the name is not a system cursor. "waiting" and "arrow " show that the
// whole name must match: neither a longer word nor a trailing space is accepted.
TEST(CursorMgr, SystemNamesInAnyCase)
{
    struct Case {
        LPCWSTR name;
        UINT id;
    } cases[] = {
        {L"appStarting", 32650}, {L"arrow", 32512},    {L"cross", 32515},   {L"hand", 32649},
        {L"help", 32651},        {L"iBeam", 32513},    {L"IBEAM", 32513},   {L"no", 32648},
        {L"sizeAll", 32646},     {L"sizeNESW", 32643}, {L"sizens", 32645},  {L"sizeNWSE", 32642},
        {L"SIZEWE", 32644},      {L"upArrow", 32516},  {L"wait", 32514},    {L"waiting", 0},
        {L"", 0},                {L"arrow ", 0},
    };
    IFqCursorMgr *itf = nullptr;
    CFqCoCursorMgr *manager = NewManager(&itf);
    ASSERT_NE(nullptr, manager);
    for (const Case &c : cases) {
        EXPECT_EQ(c.id, itf->SystemCursorId(c.name)) << "'" << testing::PrintToString(std::wstring(c.name)) << "'";
        if (!c.id)
            continue;
        HCURSOR cursor = reinterpret_cast<HCURSOR>(0x1);
        EXPECT_EQ(S_OK, itf->GetCursor(c.name, &cursor));
        // LoadCursorW returns the same shared handle for a given system cursor, so the handles can
        // be compared directly.
        EXPECT_EQ(LoadCursorW(nullptr, MAKEINTRESOURCEW(c.id)), cursor);
    }
    EXPECT_EQ(0u, itf->SystemCursorId(nullptr));
    itf->Release();
}

TEST(CursorMgr, NamesAreStoredAsPassedAndKept)
{
    IFqCursorMgr *itf = nullptr;
    CFqCoCursorMgr *manager = NewManager(&itf);
    ASSERT_NE(nullptr, manager);
    HCURSOR lower = nullptr, upper = nullptr;
    itf->GetCursor(L"iBeam", &lower);
    itf->GetCursor(L"IBEAM", &upper);
    EXPECT_EQ(lower, upper) << "the one shared system cursor";
    EXPECT_EQ(2u, manager->GetStoredCount()) << "under two names";
    EXPECT_EQ(lower, itf->LookupCursor(L"iBeam"));
    EXPECT_EQ(2u, manager->GetStoredCount());

    // Clearing never destroys a shared system cursor.
    EXPECT_EQ(S_OK, itf->ClearCursors());
    EXPECT_EQ(0u, manager->GetStoredCount());
    ICONINFO info = {};
    // GetIconInfo succeeding shows that the handle outlived the clearing. It creates new bitmaps
    // that belong to the caller, hence the two deletions.
    EXPECT_TRUE(GetIconInfo(lower, &info));
    if (info.hbmMask)
        DeleteObject(info.hbmMask);
    if (info.hbmColor)
        DeleteObject(info.hbmColor);
    itf->Release();
}

TEST(CursorMgr, UnknownNameGivesNullAndFailsEveryTime)
{
    IFqCursorMgr *itf = nullptr;
    CFqCoCursorMgr *manager = NewManager(&itf);
    ASSERT_NE(nullptr, manager);
    LPCWSTR names[] = {L"no-such-cursor", L"C:\\missing\\folder\\x.cur", L""};
    for (LPCWSTR name : names) {
        // A non-null starting value proves that a failed call resets the output to null and does
        // not merely leave it alone.
        HCURSOR cursor = reinterpret_cast<HCURSOR>(0x1234);
        EXPECT_EQ(E_FAIL, itf->GetCursor(name, &cursor));
        EXPECT_EQ(nullptr, cursor) << "always written";
    }
    EXPECT_EQ(E_FAIL, itf->GetCursor(nullptr, nullptr));
    EXPECT_EQ(0u, manager->GetStoredCount()) << "failures are not stored";
    itf->Release();
}

TEST(CursorMgr, CursorFilesAreLoadedKeptAndReloadedAfterClearing)
{
    std::wstring path = WriteCursorFile();
    ASSERT_FALSE(path.empty());
    IFqCursorMgr *itf = nullptr;
    CFqCoCursorMgr *manager = NewManager(&itf);
    ASSERT_NE(nullptr, manager);

    HCURSOR first = nullptr;
    ASSERT_EQ(S_OK, itf->GetCursor(path.c_str(), &first));
    ASSERT_NE(nullptr, first);
    HCURSOR again = nullptr;
    itf->GetCursor(path.c_str(), &again);
    EXPECT_EQ(first, again) << "loaded once and kept";
    EXPECT_EQ(1u, manager->GetStoredCount());

    itf->ClearCursors();
    EXPECT_EQ(0u, manager->GetStoredCount());
    HCURSOR reloaded = nullptr;
    EXPECT_EQ(S_OK, itf->GetCursor(path.c_str(), &reloaded));
    // Just non-null is required, since a newly loaded cursor need not have a different handle
    // value from the destroyed one.
    EXPECT_NE(nullptr, reloaded);
    EXPECT_EQ(1u, manager->GetStoredCount());
    itf->Release(); // destroys the file cursor
    DeleteFileW(path.c_str());
}

// Both calls must return the same object, and each adds a reference that has to be released. A
// null output pointer is refused with false.
TEST(CursorMgr, ServiceIsOneProcessWideInstance)
{
    IFqCursorMgr *one = nullptr, *two = nullptr;
    ASSERT_TRUE(Util::Fq::GetCursorMgr(&one));
    ASSERT_TRUE(Util::Fq::GetCursorMgr(&two));
    EXPECT_EQ(one, two);
    HCURSOR cursor = nullptr;
    EXPECT_EQ(S_OK, one->GetCursor(L"sizeWE", &cursor));
    EXPECT_EQ(LoadCursorW(nullptr, IDC_SIZEWE), cursor);
    one->Release();
    two->Release();
    EXPECT_FALSE(Util::Fq::GetCursorMgr(nullptr));
}

} // namespace
