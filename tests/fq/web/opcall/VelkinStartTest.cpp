// Fq's side of Velkin's start: the client-alive mutex, the start of the program beside the module, the
// peer the channel then accepts, and names held by a stranger; against the real Velkin.exe and the
// stand-in FakeVelkin.exe, both real processes watched in the process list.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "FakeVelkinProtocol.h"
#include "FakeVelkinSupport.h"
#include "ProcessList.h"
#include "PumpMessages.h"
#include "velkin/VelkinProtocol.h"
#include "web/opcall/CFqVelkinLauncher.h"
#include "web/opcall/COPActiveXContainer.h"
#include "web/opcall/CWebBrowser2.h"

namespace {

class VelkinStart : public testing::Test {
protected:
    void SetUp() override
    {
        // A host left by an earlier test ends by itself once its clients are gone.
        ASSERT_TRUE(PumpMessagesUntil(NoHostRuns, 10000)) << "a Velkin of an earlier test still runs";
    }
    void TearDown() override
    {
        if (m_alive)
            CloseHandle(m_alive);
        m_stranger.Stop();
        const DWORD started = CFqVelkinLauncher::StartedProcessId();
        EXPECT_TRUE(PumpMessagesUntil([&] { return !started || !ProcessListed(started); }, 10000))
            << "the host this process started stays after its last client";
        CFqVelkinLauncher::SetProgram(L"");
        UtilOPCall::ExpectPeer(VELKIN_CLIENT_ID, nullptr, 0);
    }
    // Starts the stand-in as this test's own process, not through the launcher.
    void StartStranger(const wchar_t *args)
    {
        ASSERT_TRUE(m_stranger.Start(BinFolder() + FAKE_VELKIN_PROGRAM_FILE, args));
        ASSERT_TRUE(PumpMessagesUntil([] { return VelkinMutexExists(VELKIN_HOST_INSTANCE_MUTEX) == kVelkinMutexPresent; },
                                      10000));
    }
    static bool Ready() { return CFqVelkinLauncher::HostReady() == kVelkinMutexPresent; }

    HANDLE m_alive = nullptr;
    CTestProcess m_stranger;
};

TEST_F(VelkinStart, TheDefaultProgramIsVelkinBesideTheModule)
{
    // The module holding the launcher is this test program, which sits beside Velkin.exe.
    EXPECT_EQ(BinFolder() + VELKIN_PROGRAM_FILE, CFqVelkinLauncher::Program());
    CFqVelkinLauncher::SetProgram(L"C:\\elsewhere\\Host.exe");
    EXPECT_EQ(L"C:\\elsewhere\\Host.exe", CFqVelkinLauncher::Program());
    CFqVelkinLauncher::SetProgram(L"");
    EXPECT_EQ(BinFolder() + VELKIN_PROGRAM_FILE, CFqVelkinLauncher::Program());
}

TEST_F(VelkinStart, StartsTheHostOnceTalksOnlyToItAndLeavesNoProcessBehind)
{
    const wchar_t *const programs[] = {VELKIN_PROGRAM_FILE, FAKE_VELKIN_PROGRAM_FILE};
    for (const wchar_t *program : programs) {
        SCOPED_TRACE(testing::Message() << std::string(program, program + wcslen(program)));
        ASSERT_TRUE(PumpMessagesUntil(NoHostRuns, 10000));
        CFqVelkinLauncher::SetProgram(BinFolder() + program);
        m_alive = CFqVelkinLauncher::HoldClientAlive();
        ASSERT_TRUE(m_alive);
        ASSERT_EQ(S_OK, CFqVelkinLauncher::EnsureHost());
        const DWORD started = CFqVelkinLauncher::StartedProcessId();
        ASSERT_NE(0u, started);
        EXPECT_TRUE(ProcessListed(started));
        ASSERT_TRUE(PumpMessagesUntil(Ready, 15000)) << "the host never became ready";
        // A second element finds the host running: nothing more is started.
        HANDLE second = CFqVelkinLauncher::HoldClientAlive();
        ASSERT_TRUE(second);
        ASSERT_EQ(S_OK, CFqVelkinLauncher::EnsureHost());
        EXPECT_EQ(started, CFqVelkinLauncher::StartedProcessId());
        EXPECT_EQ(1, ProcessesNamed(program));

        atl::CComPtr<COPActiveXContainer> container;
        ASSERT_EQ(S_OK, COPActiveXContainer::Make(container));
        EXPECT_TRUE(container->Connect());
        if (program == std::wstring(FAKE_VELKIN_PROGRAM_FILE)) {
            EXPECT_EQ(std::vector<std::wstring>{L"factory.CreateObject(container)"}, TakeRecord());
        }
        container.Release();

        // Both holders gone: the host ends by itself.
        CloseHandle(second);
        CloseHandle(m_alive);
        m_alive = nullptr;
        EXPECT_TRUE(PumpMessagesUntil([&] { return !ProcessListed(started); }, 10000));
        EXPECT_EQ(0, ProcessesNamed(program));
    }
}

TEST_F(VelkinStart, AStrangerHoldingVelkinsNamesIsNeitherReplacedNorTalkedTo)
{
    ASSERT_NO_FATAL_FAILURE(StartStranger(L""));
    ASSERT_TRUE(PumpMessagesUntil(Ready, 10000));
    const DWORD before = CFqVelkinLauncher::StartedProcessId();
    m_alive = CFqVelkinLauncher::HoldClientAlive();
    ASSERT_TRUE(m_alive);
    // Velkin's instance mutex is held: nothing is started, and only Velkin's program file is accepted.
    ASSERT_EQ(S_OK, CFqVelkinLauncher::EnsureHost());
    EXPECT_EQ(before, CFqVelkinLauncher::StartedProcessId());
    EXPECT_EQ(0, ProcessesNamed(VELKIN_PROGRAM_FILE));
    atl::CComPtr<COPActiveXContainer> container;
    ASSERT_EQ(S_OK, COPActiveXContainer::Make(container));
    EXPECT_FALSE(container->Connect()) << "the stranger was taken for Velkin";
}

TEST_F(VelkinStart, ANameHeldByAnotherKindOfObjectFailsTheStartCleanly)
{
    const struct {
        const char *what;
        LPCWSTR name;
        bool aliveHeld;
    } cases[] = {
        {"client-alive name", VELKIN_CLIENT_ALIVE_MUTEX, false},
        {"host-instance name", VELKIN_HOST_INSTANCE_MUTEX, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        HANDLE squat = CreateEventW(nullptr, TRUE, FALSE, c.name);
        ASSERT_TRUE(squat);
        HANDLE alive = CFqVelkinLauncher::HoldClientAlive();
        EXPECT_EQ(c.aliveHeld, alive != nullptr);
        if (alive) {
            const DWORD before = CFqVelkinLauncher::StartedProcessId();
            EXPECT_TRUE(FAILED(CFqVelkinLauncher::EnsureHost()));
            EXPECT_EQ(before, CFqVelkinLauncher::StartedProcessId()) << "a host was started under a held name";
            CloseHandle(alive);
        }
        CloseHandle(squat);
    }
    EXPECT_TRUE(NoHostRuns());
}

} // namespace
