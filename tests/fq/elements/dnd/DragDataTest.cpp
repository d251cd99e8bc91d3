// The drag-data reader: framework drags read back, shell file lists turned into records, and blocks
// from elsewhere that must be read as data only.
#include <gtest/gtest.h>

#include <string.h>

#include "DndTestSupport.h"

#include <psapi.h>
#include <shlobj.h>
#include "elements/dnd/FqOleDragData.h"

namespace {

SIZE_T CommittedBytes()
{
    PROCESS_MEMORY_COUNTERS_EX counters = {};
    counters.cb = sizeof(counters);
    if (!GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS *>(&counters),
                              sizeof(counters)))
        return 0;
    return counters.PagefileUsage; // Wine leaves PrivateUsage at 0
}

Bytes RecordBytes(const tagFqDragData *record, DWORD length)
{
    const BYTE *p = reinterpret_cast<const BYTE *>(record);
    return Bytes(p, p + length);
}

TEST(ReadDragData, FrameworkDragsComeBackByteForByte)
{
    for (DWORD size : {1u, 10u, 31u, 32u, 33u, 4096u}) {
        Bytes bytes(size);
        for (DWORD i = 0; i < size; ++i)
            bytes[i] = static_cast<BYTE>(i * 7 + 3);
        IDataObject *data = nullptr;
        ASSERT_TRUE(CreateDragObjects(nullptr, &data, size, bytes.data()));

        DWORD length = 0;
        tagFqDragData *record = nullptr;
        ASSERT_TRUE(ReadDragData(data, &length, &record)) << size;
        ASSERT_NE(record, nullptr);
        // At least the source's bytes and never shorter than the fixed record words; the rest is zero.
        ASSERT_GE(length, size);
        ASSERT_GE(length, sizeof(tagFqDragData));
        Bytes back = RecordBytes(record, length);
        EXPECT_EQ(Bytes(back.begin(), back.begin() + size), bytes) << size;
        for (DWORD i = size; i < length; ++i)
            ASSERT_EQ(back[i], 0) << size << " at " << i;

        FreeDragData(&record);
        EXPECT_EQ(record, nullptr);
        data->Release();
    }
}

TEST(ReadDragData, ResetsItsOutputsAndFailsWithoutData)
{
    DWORD length = 77;
    tagFqDragData *record = reinterpret_cast<tagFqDragData *>(8);
    EXPECT_FALSE(ReadDragData(nullptr, &length, &record));
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(record, nullptr);

    // An object with neither format, an object answering another medium, an empty framework object.
    FakeDataObject nothing;
    nothing.blocks[CF_UNICODETEXT] = Bytes(64, 'x');
    FakeDataObject otherMedium;
    otherMedium.blocks[DragFormat()] = Bytes(64, 1);
    otherMedium.blocks[CF_HDROP] = FileListBlock({L"C:\\a.txt"});
    otherMedium.answerOtherMedium = true;
    IDataObject *empty = nullptr;
    ASSERT_TRUE(CreateDragObjects(nullptr, &empty, 0, nullptr));
    for (IDataObject *data : {static_cast<IDataObject *>(&nothing), static_cast<IDataObject *>(&otherMedium), empty}) {
        length = 77;
        record = reinterpret_cast<tagFqDragData *>(8);
        EXPECT_FALSE(ReadDragData(data, &length, &record));
        EXPECT_EQ(length, 0u);
        EXPECT_EQ(record, nullptr);
    }
    empty->Release();
    EXPECT_EQ(nothing.asked, (std::vector<CLIPFORMAT>{DragFormat(), CF_HDROP}));

    FreeDragData(&record); // null record: nothing
    FreeDragData(nullptr);
}

struct FileListCase {
    const char *name;
    std::vector<std::wstring> names;
    bool wide;
};

std::wstring LongName()
{
    // Well past MAX_PATH: a \\?\ path of nested folders.
    std::wstring name = L"\\\\?\\C:";
    for (int i = 0; i < 12; ++i)
        name += L"\\folder-number-" + std::to_wstring(i) + L"-with-a-long-name";
    return name + L"\\file.txt";
}

TEST(ReadDragData, ShellFileListsBecomeFileListRecords)
{
    ASSERT_GT(LongName().size(), 300u);
    const FileListCase cases[] = {
        {"three files, one of them long", {L"C:\\one.txt", LongName(), L"D:\\文件\\三.doc"}, true},
        {"narrow list", {L"C:\\a.txt", L"C:\\b c\\d.bin"}, false},
        {"one file", {L"E:\\x"}, true},
        {"empty list", {}, true},
    };
    for (const auto &c : cases) {
        FakeDataObject shell;
        shell.blocks[CF_HDROP] = FileListBlock(c.names, c.wide);
        DWORD length = 0;
        tagFqDragData *record = nullptr;
        ASSERT_TRUE(ReadDragData(&shell, &length, &record)) << c.name;
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(length, 32u);
        EXPECT_EQ(record->dwKind, 2u);
        EXPECT_EQ(record->dwSize, 32u);
        EXPECT_EQ(record->dwReserved1, 0u);
        EXPECT_EQ(record->dwReserved2, 0u);
        EXPECT_EQ(record->dwValue, 100u);
        ASSERT_EQ(record->dwFileCount, c.names.size()) << c.name;
        for (size_t i = 0; i < c.names.size(); ++i) {
            ASSERT_NE(record->pFileNames[i], nullptr);
            EXPECT_EQ(SysStringLen(record->pFileNames[i]), c.names[i].size()) << c.name << " #" << i;
            EXPECT_EQ(std::wstring(record->pFileNames[i]), c.names[i]) << c.name << " #" << i;
        }
        // The private format is asked first, then the file list.
        EXPECT_EQ(shell.asked, (std::vector<CLIPFORMAT>{DragFormat(), CF_HDROP}));
        FreeDragData(&record);
        EXPECT_EQ(record, nullptr);
    }
}

TEST(ReadDragData, AFileListLentWithAReleaserIsReleasedNotFreed)
{
    CountingUnknown owner;
    FakeDataObject shell;
    shell.blocks[CF_HDROP] = FileListBlock({L"C:\\lent.txt"});
    shell.releaser = &owner;
    DWORD length = 0;
    tagFqDragData *record = nullptr;
    ASSERT_TRUE(ReadDragData(&shell, &length, &record));
    EXPECT_EQ(owner.refs, 1u);
    // The lent block still belongs to the object and is intact.
    EXPECT_EQ(ReadBlock(shell.lent), shell.blocks[CF_HDROP]);
    ASSERT_EQ(record->dwFileCount, 1u);
    EXPECT_EQ(std::wstring(record->pFileNames[0]), L"C:\\lent.txt");
    FreeDragData(&record);
}

// File lists that do not lie inside their block: read, they would run past it.
TEST(ReadDragData, MalformedFileListsAreRefused)
{
    Bytes good = FileListBlock({L"C:\\a.txt", L"C:\\b.txt"});
    Bytes unterminated = good;
    unterminated.resize(unterminated.size() - 4); // the final empty name and the last null
    Bytes offsetOutside = good;
    reinterpret_cast<DROPFILES *>(offsetOutside.data())->pFiles = static_cast<DWORD>(good.size() + 100);
    Bytes offsetInsideHeader = good;
    reinterpret_cast<DROPFILES *>(offsetInsideHeader.data())->pFiles = 4;
    Bytes noNullsAtAll(sizeof(DROPFILES) + 64, 'A');
    DROPFILES head = {};
    head.pFiles = sizeof(DROPFILES);
    head.fWide = TRUE;
    memcpy(noNullsAtAll.data(), &head, sizeof(head));
    const struct {
        const char *name;
        Bytes block;
    } cases[] = {
        {"list cut before its end", unterminated},
        {"names start past the block", offsetOutside},
        {"names start inside the header", offsetInsideHeader},
        {"no terminator anywhere", noNullsAtAll},
        {"shorter than the header", Bytes(8, 0)},
    };
    for (const auto &c : cases) {
        FakeDataObject shell;
        shell.blocks[CF_HDROP] = c.block;
        DWORD length = 5;
        tagFqDragData *record = reinterpret_cast<tagFqDragData *>(8);
        EXPECT_FALSE(ReadDragData(&shell, &length, &record)) << c.name;
        EXPECT_EQ(length, 0u);
        EXPECT_EQ(record, nullptr);
    }
}

// Blocks in the private format from another process: data only, whatever they claim.
TEST(ReadDragData, ForeignPrivateBlocksAreReadAsDataOnly)
{
    const BSTR bogusNames = reinterpret_cast<BSTR>(0x10); // following it would fault at once
    const DWORD bogus = static_cast<DWORD>(reinterpret_cast<UINT_PTR>(bogusNames));
    struct Case {
        const char *name;
        Bytes block;
        bool read;
        DWORD length; // when read
    } cases[] = {
        {"one byte", Bytes(1, 2), false, 0},
        {"shorter than the record", WordBlock({2, 0, 32, 0, 0, 100, 3}, 31), false, 0},
        {"kind 2 with a bogus name array", WordBlock({2, 0, 32, 0, 0, 100, 3, bogus}, 32), true, 32},
        {"kind 2 with a huge count", WordBlock({2, 0, 32, 0, 0, 100, 0x7FFFFFFF, bogus}, 32), true, 32},
        {"size word larger than the block", WordBlock({7, 0, 4096, 0, 0, 0, 0, 0}, 40), true, 40},
    };
    for (const auto &c : cases) {
        FakeDataObject foreign;
        foreign.blocks[DragFormat()] = c.block;
        DWORD length = 5;
        tagFqDragData *record = nullptr;
        ASSERT_EQ(ReadDragData(&foreign, &length, &record), c.read ? TRUE : FALSE) << c.name;
        if (!c.read) {
            EXPECT_EQ(length, 0u);
            EXPECT_EQ(record, nullptr);
            continue;
        }
        // The real size of the block, never the size word; the words as written, pointer included.
        EXPECT_EQ(length, c.length) << c.name;
        EXPECT_EQ(RecordBytes(record, length), c.block) << c.name;
        FreeDragData(&record); // must neither follow nor free the name array
        EXPECT_EQ(record, nullptr);
    }
}

TEST(ReadDragData, APrivateBlockTooShortFallsBackToTheFileList)
{
    FakeDataObject both;
    both.blocks[DragFormat()] = Bytes(4, 2);
    both.blocks[CF_HDROP] = FileListBlock({L"C:\\fallback.txt"});
    DWORD length = 0;
    tagFqDragData *record = nullptr;
    ASSERT_TRUE(ReadDragData(&both, &length, &record));
    EXPECT_EQ(record->dwKind, 2u);
    ASSERT_EQ(record->dwFileCount, 1u);
    EXPECT_EQ(std::wstring(record->pFileNames[0]), L"C:\\fallback.txt");
    FreeDragData(&record);
}

// A leak of the names would be about 20 MB over these rounds; freed, the heap reuses the same memory.
TEST(FreeDragData, FreesEveryNameOfAFileListRecord)
{
    FakeDataObject shell;
    std::vector<std::wstring> names;
    for (int i = 0; i < 50; ++i)
        names.push_back(L"C:\\some folder\\file " + std::to_wstring(i) + std::wstring(200, L'x') + L".txt");
    shell.blocks[CF_HDROP] = FileListBlock(names);

    auto rounds = [&](int count) {
        for (int i = 0; i < count; ++i) {
            DWORD length = 0;
            tagFqDragData *record = nullptr;
            ASSERT_TRUE(ReadDragData(&shell, &length, &record));
            ASSERT_EQ(record->dwFileCount, 50u);
            FreeDragData(&record);
            ASSERT_EQ(record, nullptr);
        }
    };
    rounds(20); // warms the heaps and the string cache
    SIZE_T before = CommittedBytes();
    ASSERT_GT(before, 0u);
    rounds(1000);
    SIZE_T after = CommittedBytes();
    EXPECT_LT(after, before + 4 * 1024 * 1024) << "before " << before << " after " << after;
}

} // namespace
