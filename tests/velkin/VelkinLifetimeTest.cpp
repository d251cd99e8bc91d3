// Velkin's start, single instance, readiness and end, against the real program.
#include <gtest/gtest.h>

#include <windows.h>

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

} // namespace
