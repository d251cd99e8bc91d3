// Velkin's start, single instance, readiness and end, against the real program.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "VelkinTestSupport.h"
#include "velkin/VelkinProtocol.h"

namespace {

// Before and after every test: no Velkin of any earlier test is left.
class VelkinLifetime : public testing::Test {
protected:
    void SetUp() override
    {
        // A Velkin an earlier test ended may still be on its way out.
        PumpUntil([] { return ProcessesNamed(VELKIN_PROGRAM_FILE) == 0; }, 10000);
        ASSERT_EQ(0, ProcessesNamed(VELKIN_PROGRAM_FILE));
    }
    void TearDown() override
    {
        m_velkin.Stop();
        PumpUntil([] { return ProcessesNamed(VELKIN_PROGRAM_FILE) == 0; }, 5000);
    }
    CStartedProcess m_velkin;
};

struct WindowsOf {
    DWORD pid;
    int visible = 0;
    int hidden = 0;
};

BOOL CALLBACK CountWindows(HWND hwnd, LPARAM param)
{
    WindowsOf* of = reinterpret_cast<WindowsOf*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (pid == of->pid) ++(IsWindowVisible(hwnd) ? of->visible : of->hidden);
    return TRUE;
}

TEST_F(VelkinLifetime, StartsHiddenOnceAndEndsAboutTwoSecondsAfterTheLastClient)
{
    CClientAlive client;
    ASSERT_TRUE(m_velkin.StartVelkin());
    ASSERT_TRUE(WaitForMutex(VELKIN_HOST_READY_MUTEX, 15000));
    EXPECT_TRUE(MutexExists(VELKIN_HOST_INSTANCE_MUTEX));

    // A second start ends at once with 0; the first serves on.
    CStartedProcess second;
    ASSERT_TRUE(second.StartVelkin());
    EXPECT_EQ(0, second.WaitExit(10000));
    EXPECT_TRUE(m_velkin.Running());
    EXPECT_EQ(1, ProcessesNamed(VELKIN_PROGRAM_FILE));

    // Its dialog exists and is hidden.
    WindowsOf windows{m_velkin.pi.dwProcessId};
    EnumWindows(CountWindows, reinterpret_cast<LPARAM>(&windows));
    EXPECT_EQ(0, windows.visible);
    EXPECT_GE(windows.hidden, 1);

    // While a client holds the mutex it stays past several liveness checks.
    EXPECT_EQ(-1, m_velkin.WaitExit(4500));
    // The check runs every 2 s; the bound leaves room for a loaded machine.
    client.Release();
    EXPECT_EQ(0, m_velkin.WaitExit(10000));
    EXPECT_EQ(0, ProcessesNamed(VELKIN_PROGRAM_FILE));
    EXPECT_FALSE(MutexExists(VELKIN_HOST_INSTANCE_MUTEX));
    EXPECT_FALSE(MutexExists(VELKIN_HOST_READY_MUTEX));
}

TEST_F(VelkinLifetime, EndsAfterItsLastClientWhilePeersKeepSending)
{
    CClientAlive client;
    ASSERT_TRUE(m_velkin.StartVelkin());
    ASSERT_TRUE(WaitForMutex(VELKIN_HOST_READY_MUTEX, 15000));
    // Ten peers that keep eight small calls each in flight.
    std::vector<std::unique_ptr<CStartedProcess>> peers;
    for (int i = 0; i < 10; ++i) {
        peers.emplace_back(new CStartedProcess());
        ASSERT_TRUE(peers.back()->StartHelper(L"chatter"));
    }
    Sleep(3000);
    for (auto& p : peers) ASSERT_TRUE(p->Running());
    client.Release();
    // Its usual time, with room for a loaded machine.
    EXPECT_EQ(0, m_velkin.WaitExit(10000));
    for (auto& p : peers) EXPECT_EQ(0, p->WaitExit(10000)) << "the peer did not see Velkin go";
}

TEST_F(VelkinLifetime, AClientThatEndsWithoutTeardownLeavesNoVelkinBehind)
{
    CStartedProcess client;
    ASSERT_TRUE(client.StartHelper(L"abrupt"));
    EXPECT_EQ(0, client.WaitExit(30000));
    // The helper started Velkin itself, the way Fq does; it is gone soon after its only client.
    EXPECT_TRUE(PumpUntil([] { return ProcessesNamed(VELKIN_PROGRAM_FILE) == 0; }, 10000));
    EXPECT_FALSE(MutexExists(VELKIN_HOST_READY_MUTEX));
}

TEST_F(VelkinLifetime, SquattedNamesMakeTheStartFailCleanly)
{
    CClientAlive client;
    struct Case {
        const char* what;
        LPCWSTR squatted;  // a mutex this test holds, or null for the channel's name
    };
    const Case cases[] = {
        {"host-instance mutex", VELKIN_HOST_INSTANCE_MUTEX},
        {"host-ready mutex", VELKIN_HOST_READY_MUTEX},
        {"channel name", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HANDLE squat = nullptr;
        CStartedProcess squatter;
        if (c.squatted) {
            squat = CreateMutexW(nullptr, TRUE, c.squatted);
        } else {
            ASSERT_TRUE(squatter.StartHelper(L"squat " + std::to_wstring(GetCurrentProcessId())));
            Sleep(500);
        }
        ASSERT_TRUE(m_velkin.StartVelkin());
        // It ends by itself, with 0, and never announced readiness of its own.
        EXPECT_EQ(0, m_velkin.WaitExit(10000));
        if (!c.squatted || wcscmp(c.squatted, VELKIN_HOST_READY_MUTEX) != 0) {
            EXPECT_FALSE(MutexExists(VELKIN_HOST_READY_MUTEX));
        }
        EXPECT_EQ(0, ProcessesNamed(VELKIN_PROGRAM_FILE));
        if (squat) CloseHandle(squat);
        squatter.Stop();
        m_velkin.Stop();
    }
}

// A temporary folder of its own for the processes this test starts (their log folder is its "JvLog"),
// removed with what is in it.
class CPrivateTemp {
public:
    CPrivateTemp()
    {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        m_saved = temp;
        m_path = m_saved + L"velkin_tests_" + std::to_wstring(GetCurrentProcessId()) + L"\\";
        CreateDirectoryW(m_path.c_str(), nullptr);
        SetEnvironmentVariableW(L"TMP", m_path.c_str());
        SetEnvironmentVariableW(L"TEMP", m_path.c_str());
    }
    ~CPrivateTemp()
    {
        SetEnvironmentVariableW(L"TMP", m_saved.c_str());
        SetEnvironmentVariableW(L"TEMP", m_saved.c_str());
        for (const std::wstring& name : Files()) DeleteFileW((LogFolder() + name).c_str());
        RemoveDirectoryW(LogFolder().c_str());
        RemoveDirectoryW(m_path.c_str());
    }
    std::wstring LogFolder() const { return m_path + L"JvLog\\"; }
    std::vector<std::wstring> Files() const
    {
        std::vector<std::wstring> names;
        WIN32_FIND_DATAW fd;
        HANDLE h = FindFirstFileW((LogFolder() + L"*").c_str(), &fd);
        if (h == INVALID_HANDLE_VALUE) return names;
        do {
            if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(fd.cFileName);
        } while (FindNextFileW(h, &fd));
        FindClose(h);
        return names;
    }
    std::string Read(const std::wstring& name) const
    {
        std::string bytes;
        HANDLE h = CreateFileW((LogFolder() + name).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE) return bytes;
        char buf[65536];
        DWORD n = 0;
        while (ReadFile(h, buf, sizeof(buf), &n, nullptr) && n) bytes.append(buf, n);
        CloseHandle(h);
        return bytes;
    }

private:
    std::wstring m_saved;
    std::wstring m_path;
};

bool EndsWith(const std::wstring& s, const wchar_t* end)
{
    size_t n = wcslen(end);
    return s.size() >= n && s.compare(s.size() - n, n, end) == 0;
}

// The fault is forced from outside, by a thread this test starts in Velkin at an address no code is
// at: Velkin has no way in for it, and a peer on the channel has none either.
TEST_F(VelkinLifetime, AFaultLeavesItsDumpAndLogLineAndANormalRunLeavesNothing)
{
    CPrivateTemp temp;
    {
        CClientAlive client;
        ASSERT_TRUE(m_velkin.StartVelkin());
        ASSERT_TRUE(WaitForMutex(VELKIN_HOST_READY_MUTEX, 15000));
        client.Release();
        EXPECT_EQ(0, m_velkin.WaitExit(10000));
        EXPECT_TRUE(temp.Files().empty());
    }

    CClientAlive client;
    ASSERT_TRUE(m_velkin.StartVelkin());
    ASSERT_TRUE(WaitForMutex(VELKIN_HOST_READY_MUTEX, 15000));
    const UINT_PTR kNoCode = 0x10;
    HANDLE fault = CreateRemoteThread(m_velkin.pi.hProcess, nullptr, 0,
                                      reinterpret_cast<LPTHREAD_START_ROUTINE>(kNoCode), nullptr, 0, nullptr);
    ASSERT_TRUE(fault);
    CloseHandle(fault);
    EXPECT_EQ(long(EXCEPTION_ACCESS_VIOLATION), m_velkin.WaitExit(30000));
    std::wstring dump, log;
    for (const std::wstring& name : temp.Files()) {
        if (EndsWith(name, L".dmp")) dump = name;
        if (EndsWith(name, L".log")) log = name;
    }
    ASSERT_FALSE(dump.empty());
    EXPECT_EQ(0u, dump.find(L"Velkin_"));
    EXPECT_EQ(0u, temp.Read(dump).find("MDMP"));
    ASSERT_FALSE(log.empty());
    std::string text = temp.Read(log);
    std::wstring named = temp.LogFolder() + dump;
    EXPECT_NE(std::string::npos, text.find("\t2\tBugReport\t")) << text;
    EXPECT_NE(std::string::npos, text.find("unhandled exception 0xC0000005 at 0x00000010")) << text;
    EXPECT_NE(std::string::npos, text.find("; dump " + std::string(named.begin(), named.end()))) << text;
}

} // namespace
