// Streams of the image library over the platform's virtual file system.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>

#include "fq/FqFileApi.h"
#include "mirrane/JvFileSystem.h"
#include "runtime/CFqxFile.h"

#include "LogCapture.h"

namespace {

// Gives each case a fresh file of ten digits in which every byte names its own offset, so a
// character read tells where the stream stood. The base class collects the log lines meanwhile.
class FileStream : public LogCapture {
protected:
    void SetUp() override
    {
        // The base is set up first and torn down last, so its capture spans the fixture's own
        // work.
        LogCapture::SetUp();
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        dir = std::wstring(temp) + L"fq_xfile_" + std::to_wstring(GetCurrentProcessId());
        CreateDirectoryW(dir.c_str(), nullptr);
        path = dir + L"\\ten.bin";
        HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD done = 0;
        WriteFile(h, "0123456789", 10, &done, nullptr);
        CloseHandle(h);
    }
    void TearDown() override
    {
        DeleteFileW(path.c_str());
        DeleteFileW((dir + L"\\out.bin").c_str());
        // Only an empty directory can be removed, so both files go first. Where a case wrote no
        // out.bin, that delete simply fails.
        RemoveDirectoryW(dir.c_str());
        ::FS::RemoveFileSystem(L"XfTest:");
        LogCapture::TearDown();
    }
    std::wstring dir, path;
};

// The stream belongs to whoever asked CreatexFile for it, and a plain delete through the base
// class ends it.
struct StreamDeleter {
    void operator()(CxFile *f) const { delete f; }
};

} // namespace

TEST_F(FileStream, ReadsWholeElementsLikeFread)
{
    std::unique_ptr<CxFile, StreamDeleter> f;
    {
        // CreatexFile fills a raw pointer, which a unique_ptr cannot offer directly.
        CxFile *raw = nullptr;
        Util::Fq::CreatexFile(&raw, path.c_str(), JVFILE_READ);
        f.reset(raw);
    }
    ASSERT_TRUE(f);
    EXPECT_EQ(10, f->Size());
    char buffer[16] = {};
    // 3 elements of 4 bytes with 10 bytes left: two whole ones, the partial third consumed.
    EXPECT_EQ(2u, f->Read(buffer, 4, 3));
    EXPECT_EQ(0, memcmp(buffer, "0123456789", 10));
    EXPECT_EQ(10, f->Tell());
    EXPECT_EQ(0u, f->Read(buffer, 1, 1));
    EXPECT_EQ(-1, f->GetC());
    ASSERT_TRUE(f->Seek(-3, SEEK_END));
    // Three bytes before the end of ten is offset 7.
    EXPECT_EQ('7', f->GetC());
    EXPECT_EQ(0u, f->Read(buffer, 0, 5));
    // 0x10000 * 0x10000 is 2 to the power of 32, which would come out as 0 in 32 bits.
    EXPECT_EQ(0u, f->Read(buffer, 0x10000, 0x10000)) << "a size that overflows is refused";
    char whole[10] = {};
    // All ten bytes arrive although the stream had been moved on to offset 8, so this does not
    // read from the current position.
    EXPECT_EQ(10u, f->ReadWhole(whole));
    EXPECT_TRUE(f->Close());
    EXPECT_FALSE(f->IsOpen());
    EXPECT_EQ(-1, f->Size());
}

TEST_F(FileStream, VirtualRootsAndPlainPathsOpenButEmptyOrMissingOnesGiveNothing)
{
    ASSERT_EQ(S_OK, ::FS::AddFileSystem(FILESYSTEM_NATIVE, dir.c_str(), L"XfTest:", 0, 0, 1));
    CxFile *viaRoot = nullptr;
    Util::Fq::CreatexFile(&viaRoot, L"XfTest:ten.bin", JVFILE_READ);
    ASSERT_TRUE(viaRoot);
    EXPECT_EQ(10, viaRoot->Size());
    delete viaRoot;

    CxFile *empty = reinterpret_cast<CxFile *>(1);
    Util::Fq::CreatexFile(&empty, L"", JVFILE_READ);
    EXPECT_EQ(nullptr, empty);
    EXPECT_TRUE(Lines().empty()) << "an empty path is not logged";

    // Non-null at first, so the null afterwards must have been written by the call.
    CxFile *missing = reinterpret_cast<CxFile *>(1);
    Util::Fq::CreatexFile(&missing, (dir + L"\\absent.bin").c_str(), JVFILE_READ);
    EXPECT_EQ(nullptr, missing);
    auto lines = Lines();
    ASSERT_EQ(1u, lines.size());
    EXPECT_NE(std::string::npos, lines[0].back().find("absent.bin"));
    Util::Fq::CreatexFile(nullptr, path.c_str(), JVFILE_READ); // no out pointer: nothing happens
}

TEST_F(FileStream, WritesAndRefusesASecondOpen)
{
    std::wstring out = dir + L"\\out.bin";
    CFqxFile f(out.c_str(), JVFILE_WRITE | JVFILE_CREATE);
    ASSERT_TRUE(f.IsOpen());
    EXPECT_FALSE(f.Open(path.c_str(), JVFILE_READ)) << "already open";
    // Write counts bytes, 2 * 3 = 6, unlike Read, which counts whole elements.
    EXPECT_EQ(6u, f.Write("abcdef", 2, 3));
    EXPECT_TRUE(f.PutC('g'));
    EXPECT_EQ(7, f.Size());
    // The output has to be closed before the same path is opened for reading.
    f.Close();
    CFqxFile back(out.c_str(), JVFILE_READ);
    char text[8] = {};
    // Eight are asked for and seven exist. The last byte of text stays zero and ends the string
    // for the comparison.
    EXPECT_EQ(7u, back.Read(text, 1, 8));
    EXPECT_STREQ("abcdefg", text);
}
