/*
 * Checks the process helper against real processes: copies of a stub program are started with a
 * switch that keeps them running, then counted, looked up and ended. A second copy in another
 * folder shares the stub's file name, which separates matching by full path from matching by name.
 * The process handles kept from each start let the tests observe which program ended.
 */
#include "AppTestSupport.h"
#include "ProcessUtil.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Copies the stub to another folder under the same file name: a second program that only shares
// the file name.
std::wstring CopyStubTo(const std::wstring& folder)
{
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring target = folder + L"solvane_stub.exe";
    CopyFileW(StubPath().c_str(), target.c_str(), FALSE);
    return target;
}

// Returns the process handle, which the caller must close, or null when the start fails. The tag
// and this process's id go into the lock name, so the holders started here use different names.
HANDLE StartHolding(const std::wstring& program, const wchar_t* lockTag)
{
    wchar_t cmd[1024];
    swprintf(cmd, 1024, L"\"%ls\" /lockname \"c:\\\\proc-%ls-%lu\" /hold 20000", program.c_str(), lockTag,
             GetCurrentProcessId());
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    // CreateProcessW may write into the command line, so it gets the local array and not a
    // constant string.
    if (!CreateProcessW(nullptr, cmd, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return nullptr;
    CloseHandle(pi.hThread);
    return pi.hProcess;
}

TEST(ProcessUtil, CountsFindsAndEndsByFullPathOnly)
{
    CProcessUtil util;
    ASSERT_TRUE(util.IsInitialized());
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    EXPECT_EQ(1, util.CountProcesses(self));

    const std::wstring twin = CopyStubTo(ThisFolder() + L"proc-twin\\");
    HANDLE a = StartHolding(StubPath(), L"a");
    HANDLE b = StartHolding(StubPath(), L"b");
    HANDLE c = StartHolding(twin, L"c");
    ASSERT_TRUE(a && b && c);
    // A started process may not show up by its path at once, so the counts are polled before they
    // are asserted.
    ASSERT_TRUE(PumpUntil([&] {
        return util.CountProcesses(StubPath().c_str()) == 2 && util.CountProcesses(twin.c_str()) == 1;
    }));

    EXPECT_EQ(2, util.CountProcesses(StubPath().c_str()));
    std::wstring upper = StubPath();
    for (wchar_t& ch : upper)
        ch = towupper(ch);
    EXPECT_EQ(2, util.CountProcesses(upper.c_str()));
    // Three stubs run here, yet the answer is 1: this call says yes or no and does not count. TRUE
    // compares file names alone, FALSE the whole path.
    EXPECT_EQ(1, util.IsProcessRunning(L"SOLVANE_STUB.EXE", TRUE));
    EXPECT_EQ(0, util.IsProcessRunning(L"c:\\elsewhere\\solvane_stub.exe", FALSE));

    // Ending by path leaves the twin of the same file name running.
    EXPECT_EQ(2, util.KillProcess(StubPath().c_str()));
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(a, 5000));
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(b, 5000));
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(c, 200));
    // A bare file name equals no full path, so nothing is ended and the twin survives.
    EXPECT_EQ(0, util.KillProcess(L"solvane_stub.exe"));
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(c, 200));
    EXPECT_EQ(1, util.KillProcess(twin.c_str()));
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(c, 5000));
    for (HANDLE h : {a, b, c})
        CloseHandle(h);
    DeleteFileW(twin.c_str());
}

TEST(ProcessUtil, OverlongOrEmptyTextsAreRefusedWithoutAWalk)
{
    CProcessUtil util;
    // 3 characters of root plus 258 letters make 261, one more than MAX_PATH (260).
    const std::wstring longPath = L"c:\\" + std::wstring(258, L'a');
    ASSERT_EQ(261u, longPath.size());
    EXPECT_EQ(-1, util.CountProcesses(longPath.c_str()));
    EXPECT_EQ(0, util.IsProcessRunning(longPath.c_str(), FALSE));
    EXPECT_EQ(-1, util.CountProcesses(L""));
    EXPECT_EQ(0, util.IsProcessRunning(nullptr, TRUE));
    // Drive, folder, slash style and case all differ; with TRUE the file name alone decides.
    EXPECT_TRUE(CProcessUtil::IsSameProgram(L"c:\\a\\NQ.exe", L"d:/b/nq.EXE", TRUE));
    EXPECT_FALSE(CProcessUtil::IsSameProgram(L"c:\\a\\NQ.exe", L"d:/b/nq.EXE", FALSE));
}

}  // namespace
