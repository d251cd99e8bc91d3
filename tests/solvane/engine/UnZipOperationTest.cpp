/*
 * Runs the unzip operation on real archives in a temporary folder and checks the result number,
 * the thread that receives it, the files left behind and the log text. The table-driven tests
 * follow one path: pairs are queued, Start launches the work, PumpUntil runs the message loop
 * until the callback has recorded a result, and Stop ends the run. The remaining tests cover a
 * result nobody is left to deliver, a start without a callback, and the message handler called
 * directly.
 */
#include "UITypeZipOperation.h"
#include "UnZipOperation.h"

#include "AppTestSupport.h"
#include "EngineTestPaths.h"
#include "TestFolder.h"
#include "ZipFixture.h"

#include "TestServer.h"
#include "mirrane/JvLog.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class CZipCallback : public CZipOperationUIInterface
{
public:
    void OnUnZipFinished(int result) override
    {
        results.push_back(result);
        thread = GetCurrentThreadId();
    }
    // A list rather than a single value, so that a second delivery shows up as a wrong size.
    std::vector<int> results;
    DWORD thread = 0;
};

TEST(UnZipOperation, UnpacksOnAWorkerAndReportsOnTheUiThread)
{
    TestFolder dir;
    ASSERT_TRUE(TestFolder::WriteFile(dir.Path() + L"a.txt", "first"));
    ASSERT_TRUE(MakeZip(dir.Path() + L"a.txt", dir.Path() + L"a.zip"));
    struct
    {
        const char* name;
        std::vector<std::pair<std::wstring, std::wstring>> pairs;
        int result;
        std::vector<std::wstring> made, notMade;
    } cases[] = {
        {"one good pair", {{L"a.zip", L"out1.txt"}}, 1, {L"out1.txt"}, {}},
        {"the first fails: the second is not attempted",
         {{L"missing.zip", L"out2.txt"}, {L"a.zip", L"out3.txt"}}, 0, {}, {L"out2.txt", L"out3.txt"}},
        {"an empty list", {}, 1, {}, {}},
    };
    // One operation serves all the cases. Each round must therefore drop the earlier pairs and set
    // the new callback before Start, because the callback of the round before is already
    // destroyed.
    CUnZipOperation unzip;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CZipCallback callback;
        unzip.ClearPairs();
        unzip.SetUIInterface(&callback);
        for (const auto& p : c.pairs)
            unzip.AddPair(CString((dir.Path() + p.first).c_str()), CString((dir.Path() + p.second).c_str()));
        ASSERT_TRUE(unzip.Start());
        // The result comes through this thread's message queue; blocking here instead of pumping
        // would keep it from ever arriving.
        ASSERT_TRUE(PumpUntil([&] { return !callback.results.empty(); }, 10000));
        EXPECT_TRUE(unzip.Stop());
        ASSERT_EQ(1u, callback.results.size());
        EXPECT_EQ(c.result, callback.results[0]);
        EXPECT_EQ(GetCurrentThreadId(), callback.thread);
        for (const auto& f : c.made)
            EXPECT_EQ("first", TestFolder::ReadFile(dir.Path() + f));
        for (const auto& f : c.notMade)
            EXPECT_FALSE(TestFolder::Exists(dir.Path() + f));
    }
}

// The library answers 0 for every refusal; the log names its own code and what it means.
TEST(UnZipOperation, ARefusalIsLoggedWithTheLibrarysReason)
{
    TestFolder dir;
    ASSERT_TRUE(TestFolder::WriteFile(dir.Path() + L"a.txt", "first"));
    ASSERT_TRUE(MakeZip(dir.Path() + L"a.txt", dir.Path() + L"a.zip"));
    // Two files in one archive cannot be unpacked to a single target file, which is the refusal
    // the two.zip row expects.
    CreateDirectoryW((dir.Path() + L"two").c_str(), nullptr);
    ASSERT_TRUE(TestFolder::WriteFile(dir.Path() + L"two\\b.txt", "b"));
    ASSERT_TRUE(TestFolder::WriteFile(dir.Path() + L"two\\c.txt", "c"));
    ASSERT_TRUE(MakeZip(dir.Path() + L"two", dir.Path() + L"two.zip"));
    ASSERT_TRUE(TestFolder::WriteFile(dir.Path() + L"junk.zip", "not a zip archive at all"));
    const std::wstring logs = dir.Path() + L"logs\\";
    ASSERT_EQ(S_OK, JvLog::SetLogDirectory(logs.c_str()));
    struct
    {
        const wchar_t* archive;
        // Byte limit handed to AddPair. a.txt holds 5 bytes, so a bound of 1 is exceeded; the
        // other rows pass 0 and are refused for other reasons.
        ULONGLONG bound;
        const wchar_t* line;
    } cases[] = {
        {L"a.zip", 1, L"failed (0): zip library error 13, the files declare more bytes than the bound allows"},
        {L"two.zip", 0, L"failed (0): zip library error 8, the target is a file but the archive does not hold exactly one file"},
        {L"missing.zip", 0, L"failed (0): zip library error 2, the archive or source cannot be opened"},
        {L"junk.zip", 0, L"failed (0): zip library error 3, not a zip archive, or its directory is damaged"},
    };
    CUnZipOperation unzip;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(ToUtf8(c.archive));
        CZipCallback callback;
        unzip.ClearPairs();
        unzip.SetUIInterface(&callback);
        const std::wstring archive = dir.Path() + c.archive;
        unzip.AddPair(CString(archive.c_str()), CString((dir.Path() + L"out.txt").c_str()), c.bound);
        ASSERT_TRUE(unzip.Start());
        ASSERT_TRUE(PumpUntil([&] { return !callback.results.empty(); }, 10000));
        EXPECT_TRUE(unzip.Stop());
        EXPECT_EQ(0, callback.results[0]);
        EXPECT_FALSE(TestFolder::Exists(dir.Path() + L"out.txt"));
        const std::wstring log = ReadUtf8File(W(CString(JvLog::GetLogFilePath().GetString())));
        // The archive's full path is part of the searched text, so a line written for another case
        // cannot satisfy this one.
        EXPECT_NE(std::wstring::npos, log.find(L"unzip of " + archive + L" " + c.line)) << ToUtf8(log);
    }
    // Done while the folder still exists, since dir deletes the whole tree, logs included, when
    // the test returns.
    JvLog::SetLogDirectory(nullptr);
}

TEST(UnZipOperation, AResultQueuedAfterTheOperationIsGoneIsDropped)
{
    TestFolder dir;
    // Declared outside the inner block, so it is still there to record a late delivery after the
    // operation has been destroyed.
    CZipCallback callback;
    {
        CUnZipOperation unzip;
        unzip.SetUIInterface(&callback);
        ASSERT_TRUE(unzip.Start());
        // The empty list's result is posted; the operation ends before the UI thread takes it.
        EXPECT_TRUE(unzip.Stop());
    }
    // The result was posted before the thread ended: everything queued is delivered now.
    MSG msg;
    // No window or message filter is given, so the loop takes whatever this thread has queued and
    // stops when nothing is left.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&msg);
    EXPECT_TRUE(callback.results.empty());
}

TEST(UnZipOperation, StartNeedsSomeoneToTell)
{
    CUnZipOperation unzip;
    // The pair is in place, so the missing callback is the one thing that can make Start refuse.
    unzip.AddPair(L"x.zip", L"x.txt");
    EXPECT_FALSE(unzip.Start());
    EXPECT_FALSE(unzip.IsRunning());
}

TEST(UnZipOperation, HandlerAnswers)
{
    CUITypeZipOperation handler;
    CZipCallback callback;
    int value = 1;
    // Expected codes: 103 for a message id other than the finished one, 102 for a null value
    // pointer, 100 for a delivered result. Just the last call reaches the callback, hence a single
    // recorded result of 1.
    EXPECT_EQ(103, handler.DispatchUIMessage(UIMSG_UNZIP_FINISHED + 1, &callback, &value));
    EXPECT_EQ(102, handler.DispatchUIMessage(UIMSG_UNZIP_FINISHED, &callback, nullptr));
    EXPECT_EQ(100, handler.DispatchUIMessage(UIMSG_UNZIP_FINISHED, &callback, &value));
    ASSERT_EQ(1u, callback.results.size());
    EXPECT_EQ(1, callback.results[0]);
    EXPECT_FALSE(handler.IsValidTarget(nullptr));
    EXPECT_STREQ("CUITypeZipOperation", RUNTIME_CLASS(CUITypeZipOperation)->m_lpszClassName);
}

}  // namespace
