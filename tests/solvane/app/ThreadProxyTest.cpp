#include "AppTestSupport.h"
#include "ThreadModel.h"
#include "UIProxy.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class CCooperativeWorker : public CThreadModel
{
public:
    ~CCooperativeWorker() override { Stop(5000); }
    int Run() override
    {
        while (!IsStopRequested())
        {
            InterlockedIncrement(&units);
            Sleep(5);
        }
        return 7;
    }
    LONG units = 0;
};

// Ignores stop requests until released.
class CStubbornWorker : public CThreadModel
{
public:
    ~CStubbornWorker() override
    {
        SetEvent(release);
        Stop(5000);
        CloseHandle(release);
    }
    int Run() override
    {
        WaitForSingleObject(release, INFINITE);
        return 0;
    }
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
};

TEST(ThreadModel, StartsOnceAndStopsCooperatively)
{
    CCooperativeWorker worker;
    ASSERT_TRUE(worker.Start());
    EXPECT_FALSE(worker.Start());
    while (worker.units == 0)
        Sleep(1);
    EXPECT_TRUE(worker.Stop(5000));
    EXPECT_FALSE(worker.IsRunning());
    // It can run again after a stop.
    ASSERT_TRUE(worker.Start());
    EXPECT_TRUE(worker.Stop(5000));
}

TEST(ThreadModel, StopThatTimesOutFailsAndLeavesTheThreadAlive)
{
    CStubbornWorker worker;
    ASSERT_TRUE(worker.Start());
    const DWORD start = GetTickCount();
    EXPECT_FALSE(worker.Stop(200));
    EXPECT_GE(GetTickCount() - start, 150u);
    EXPECT_TRUE(worker.IsAbandoned());
    EXPECT_FALSE(worker.Start());
    // The thread was not terminated: released, it finishes its Run normally.
    SetEvent(worker.release);
    Sleep(200);
    EXPECT_TRUE(worker.Stop(2000));
    EXPECT_FALSE(worker.IsAbandoned());
}

TEST(ThreadModel, StopRequestIsSeenOnce)
{
    CCooperativeWorker worker;
    EXPECT_TRUE(worker.Stop(10));  // no thread: nothing to stop
    SetEvent(worker.GetStopEvent());
    EXPECT_TRUE(worker.IsStopRequested());
    EXPECT_FALSE(worker.IsStopRequested());
}

struct Delivery
{
    UINT message;
    void* target;
    int value;
    bool hadPayload;
};
std::vector<Delivery> g_deliveries;
int g_nextResult = 100;

class CTestUIHandler : public CUIInterfaceTypeInterface
{
    DECLARE_DYNCREATE(CTestUIHandler)
public:
    BOOL IsValidTarget(void* target) override { return target != nullptr; }
    int DispatchUIMessage(UINT message, void* target, void* payload) override
    {
        g_deliveries.push_back({message, target, payload ? *static_cast<int*>(payload) : 0, payload != nullptr});
        return g_nextResult;
    }
};
IMPLEMENT_DYNCREATE(CTestUIHandler, CUIInterfaceTypeInterface)

TEST(UIProxy, CarriesMessagesFromAWorkerToTheUiThread)
{
    g_deliveries.clear();
    g_nextResult = 100;
    CUIProxy* proxy = CUIProxy::GetInstance();
    ASSERT_NE(nullptr, proxy);
    EXPECT_FALSE(IsWindowVisible(proxy->m_hWnd));
    int sender = 0, target = 0;
    EXPECT_FALSE(proxy->SetHandler(&sender, &target));  // no handler class yet
    ASSERT_TRUE(proxy->RegisterSender(RUNTIME_CLASS(CTestUIHandler), &sender));
    int other = 0;
    ASSERT_TRUE(proxy->RegisterSender(RUNTIME_CLASS(CTestUIHandler), &other));
    EXPECT_EQ(1, proxy->GetHandlerObjectCount());
    ASSERT_TRUE(proxy->SetHandler(&sender, &target));

    struct Ctx
    {
        int* sender;
    } ctx{&sender};
    HANDLE t = StartTestThread([](LPVOID p) -> DWORD {
            int value = 41;
            CUIProxy::GetInstance()->Post(0x8100, static_cast<Ctx*>(p)->sender, &value, sizeof(value));
            CUIProxy::GetInstance()->Post(0x8101, static_cast<Ctx*>(p)->sender, nullptr, 0);
            return 0;
        },
        &ctx);
    WaitForSingleObject(t, 5000);
    CloseHandle(t);
    ASSERT_TRUE(PumpUntil([] { return g_deliveries.size() >= 2; }));
    EXPECT_EQ(0x8100u, g_deliveries[0].message);
    EXPECT_EQ(&target, g_deliveries[0].target);
    EXPECT_EQ(41, g_deliveries[0].value);
    EXPECT_FALSE(g_deliveries[1].hadPayload);
    EXPECT_FALSE(proxy->Post(0x8100, &sender, reinterpret_cast<void*>(0x10), 4));
}

TEST(UIProxy, RefusedTargetStopsDeliveriesUntilBoundAgain)
{
    g_deliveries.clear();
    CUIProxy* proxy = CUIProxy::GetInstance();
    int sender = 0, target = 0;
    ASSERT_TRUE(proxy->RegisterSender(RUNTIME_CLASS(CTestUIHandler), &sender));
    ASSERT_TRUE(proxy->SetHandler(&sender, &target));
    g_nextResult = 101;
    ASSERT_TRUE(proxy->Post(0x8200, &sender, nullptr, 0));
    ASSERT_TRUE(PumpUntil([] { return g_deliveries.size() >= 1; }));
    g_nextResult = 100;
    ASSERT_TRUE(proxy->Post(0x8201, &sender, nullptr, 0));
    PumpUntil([] { return false; }, 100);
    EXPECT_EQ(1u, g_deliveries.size());
    ASSERT_TRUE(proxy->SetHandler(&sender, &target));
    ASSERT_TRUE(proxy->Post(0x8202, &sender, nullptr, 0));
    ASSERT_TRUE(PumpUntil([] { return g_deliveries.size() >= 2; }));
    EXPECT_EQ(0x8202u, g_deliveries[1].message);
}

}  // namespace
