/*
 * Exercises the instance lock built from named mutexes: how the names derive from a path, who may
 * take the lock, and how it passes to a successor. SetName has to come before Lock, and the key
 * for a successor exists only once Lock has succeeded. Rivals run on another thread or in the stub
 * process, because a thread can take a mutex it already owns again. The stub reports through its
 * log file, which the test clears before each start.
 */
#include "AppTestSupport.h"
#include "MutexInstanceLock.h"

#include <gtest/gtest.h>

namespace {

CString UniquePath(const wchar_t* tag)
{
    CString s;
    // The process id and tick count keep the mutex names apart between runs, and the tag keeps
    // them apart between tests. The path only serves as a name here.
    s.Format(L"c:\\Program Files\\Nq\\%ls-%lu-%lu\\solvane.exe", tag, GetCurrentProcessId(), GetTickCount());
    return s;
}

BOOL Exists(const CString& name)
{
    HANDLE h = OpenMutexW(SYNCHRONIZE, FALSE, name.GetString());
    // A named mutex lives until its last handle is closed. Leaving this one open would make the
    // later check after Unlock find the mutex still there.
    if (h)
        CloseHandle(h);
    return h != nullptr;
}

TEST(InstanceLock, NamesComeFromThePath)
{
    CMutexInstanceLock lock;
    EXPECT_FALSE(lock.SetName(CString()));
    ASSERT_TRUE(lock.SetName(L"  c:\\Program Files\\Nq\\bin\\solvane.exe "));
    // Blanks are trimmed, letters upper-cased and backslashes turned into slashes, since a kernel
    // object name may hold a backslash only after its namespace prefix.
    EXPECT_EQ(CString(L"C:/PROGRAM FILES/NQ/BIN/SOLVANE.EXE"), lock.GetName());
    EXPECT_EQ(CString(L"Global\\C:/PROGRAM FILES/NQ/BIN/SOLVANE.EXE"), lock.GetMainName());
    EXPECT_EQ(CString(L"Global\\2/C:/PROGRAM FILES/NQ/BIN/SOLVANE.EXE"), lock.GetSecondName());
    CString line = L"\"a.exe\" /newest ";
    lock.AppendKey(line);
    // Before Lock there is no key yet, so the switch is appended with an empty value.
    EXPECT_EQ(CString(L"\"a.exe\" /newest  /MutexKey \"\""), line);
}

TEST(InstanceLock, FirstOwnerHoldsThreeMutexes)
{
    const CString path = UniquePath(L"three");
    CMutexInstanceLock first;
    ASSERT_TRUE(first.SetName(path));
    ASSERT_TRUE(first.Lock());
    EXPECT_FALSE(first.GetCurrentKey().IsEmpty());
    EXPECT_TRUE(Exists(first.GetMainName()));
    EXPECT_TRUE(Exists(first.GetSecondName()));
    EXPECT_TRUE(Exists(first.GetKeyedName()));
    EXPECT_EQ(CString(L"Global\\") + first.GetCurrentKey() + L"/" + first.GetName(), first.GetKeyedName());

    // A second copy without a key, or with a wrong one, fails (from another thread: mutexes are
    // owned per thread).
    struct Ctx
    {
        CString path, key;
        // Both cases start with TRUE, so a thread that never stored its result would fail the
        // test. Adding "9" to the real key ensures that the wrong one differs.
        BOOL result;
    } noKey{path, CString(), TRUE}, wrongKey{path, first.GetCurrentKey() + L"9", TRUE};
    auto attempt = [](LPVOID p) -> DWORD {
        Ctx* c = static_cast<Ctx*>(p);
        CMutexInstanceLock other;
        if (!c->key.IsEmpty())
        {
            // Gives the key in the two steps a command line would take: the flag first, then its
            // value.
            other.ParseParamFlag(L"MutexKey");
            other.ParseParamNotFlag(c->key.GetString());
        }
        other.SetName(c->path);
        c->result = other.Lock();
        return 0;
    };
    for (Ctx* c : {&noKey, &wrongKey})
    {
        HANDLE t = StartTestThread(attempt, c);
        ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(t, 10000));
        CloseHandle(t);
    }
    EXPECT_FALSE(noKey.result);
    EXPECT_FALSE(wrongKey.result);

    first.Unlock();
    EXPECT_FALSE(Exists(first.GetMainName()));
}

TEST(InstanceLock, AbandonedMutexIsTakenOver)
{
    const CString path = UniquePath(L"abandoned");
    CMutexInstanceLock probe;
    probe.SetName(path);
    struct Ctx
    {
        CString name;
        HANDLE handle;
    } ctx{probe.GetMainName(), nullptr};
    HANDLE t = StartTestThread([](LPVOID p) -> DWORD {
            Ctx* c = static_cast<Ctx*>(p);
            // The handle stays open after the thread ends and keeps the mutex alive in its
            // abandoned state. The next wait on it returns WAIT_ABANDONED, which still grants
            // ownership, so Lock has to succeed.
            c->handle = CreateMutexW(nullptr, TRUE, c->name.GetString());  // ends without releasing
            return 0;
        },
        &ctx);
    WaitForSingleObject(t, 5000);
    CloseHandle(t);
    ASSERT_NE(nullptr, ctx.handle);
    EXPECT_TRUE(probe.Lock());
    probe.Unlock();
    CloseHandle(ctx.handle);
}

TEST(InstanceLock, HandOverNobodyTakesRunsOutOfBudget)
{
    CMutexInstanceLock lock;
    lock.SetName(UniquePath(L"budget"));
    ASSERT_TRUE(lock.Lock());
    HANDLE h = OpenMutexW(MUTEX_ALL_ACCESS, FALSE, lock.GetMainName().GetString());
    ASSERT_NE(nullptr, h);
    // This thread already owns the mutex, so the wait succeeds at once and adds one more level of
    // ownership.
    WaitForSingleObject(h, 0);
    const DWORD start = GetTickCount();
    EXPECT_FALSE(lock.HandOver(h, 300));
    // Allows 50 ms less than the budget because GetTickCount advances in steps of about 10 to 16
    // ms.
    EXPECT_GE(GetTickCount() - start, 250u);
    CloseHandle(h);
    lock.Unlock();
}

// Two real processes: the stub is the successor started with the key.
TEST(InstanceLock, HandOverToASecondProcess)
{
    DeleteFileW(StubLog().c_str());
    const CString path = UniquePath(L"handover");
    CMutexInstanceLock first;
    first.SetName(path);
    ASSERT_TRUE(first.Lock());

    // Without the key the second process gives up at once.
    CString cmd;
    cmd.Format(L"\"%ls\" /lockname \"%ls\"", StubPath().c_str(), path.GetString());
    ASSERT_GT(RunCommandLineForTest(cmd), 31);
    std::wstring record = WaitForStub(1);
    EXPECT_NE(std::wstring::npos, record.find(L"lock=0")) << record;

    // With the key it waits and receives the three mutexes.
    DeleteFileW(StubLog().c_str());
    cmd.Format(L"\"%ls\" /lockname \"%ls\" /hold 500", StubPath().c_str(), path.GetString());
    // Must follow Lock, which creates the key. The successor is started before HandOverAll so that
    // there is somebody to take the mutexes.
    first.AppendKey(cmd);
    ASSERT_GT(RunCommandLineForTest(cmd), 31);
    EXPECT_TRUE(first.HandOverAll());
    record = WaitForStub(1);
    EXPECT_NE(std::wstring::npos, record.find(L"lock=1")) << record;
    first.Unlock();
}

}  // namespace
