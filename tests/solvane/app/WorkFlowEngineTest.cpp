#include "AppTestSupport.h"
#include "WorkFlowEngine.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class CRecordingFlow : public IWorkFlowBase
{
public:
    struct Call
    {
        int op;  // 1 Start, 2 Next, 3 OnResult, 4 Exit, 5 OnChildExit
        int a, b;
        DWORD thread;
    };
    std::vector<Call> calls;
    int Start(int a, int b) override { return Add(1, a, b); }
    int Next(int a, int b) override { return Add(2, a, b); }
    int OnResult(int a, int b) override { return Add(3, a, b); }
    int Exit(int a, int b) override { return Add(4, a, b); }
    int OnChildExit(int a, int b) override { return Add(5, a, b); }

private:
    int Add(int op, int a, int b)
    {
        calls.push_back({op, a, b, GetCurrentThreadId()});
        return 0;
    }
};

TEST(WorkFlowEngine, HiddenToolWindowRunsStepsInPostingOrder)
{
    CWorkFlowEngine* engine = CWorkFlowEngine::GetInstance();
    ASSERT_NE(nullptr, engine);
    EXPECT_EQ(engine, CWorkFlowEngine::GetInstance());
    ASSERT_TRUE(IsWindow(engine->m_hWnd));
    EXPECT_FALSE(IsWindowVisible(engine->m_hWnd));
    EXPECT_TRUE(GetWindowLongW(engine->m_hWnd, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
    EXPECT_TRUE(GetWindowLongW(engine->m_hWnd, GWL_STYLE) & WS_POPUP);

    CRecordingFlow flow;
    ASSERT_TRUE(engine->RegisterWorkFlow(RUNTIME_CLASS(CWorkFlowCommonDriver), &flow));
    for (UINT m = 0x8001; m <= 0x8005; ++m)
    {
        int args[2] = {int(m - 0x8000), int(m - 0x8000) * 10};
        ASSERT_TRUE(PostWorkFlowMessage(&flow, m, args, sizeof(args)));
        args[0] = args[1] = -1;  // the caller's buffer may be reused at once
    }
    // Nothing runs inside the post.
    EXPECT_TRUE(flow.calls.empty());
    ASSERT_TRUE(PumpUntil([&] { return flow.calls.size() >= 5; }));

    // 0x8004 reaches the child-exit step and 0x8005 the exit step.
    const int expectedOps[5] = {1, 2, 3, 5, 4};
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(expectedOps[i], flow.calls[i].op) << i;
        EXPECT_EQ(i + 1, flow.calls[i].a);
        EXPECT_EQ((i + 1) * 10, flow.calls[i].b);
        EXPECT_EQ(GetCurrentThreadId(), flow.calls[i].thread);
    }
}

TEST(WorkFlowEngine, PayloadRulesAndUnknownMessages)
{
    CWorkFlowEngine* engine = CWorkFlowEngine::GetInstance();
    ASSERT_NE(nullptr, engine);
    CRecordingFlow flow, stranger;
    ASSERT_TRUE(engine->RegisterWorkFlow(RUNTIME_CLASS(CWorkFlowCommonDriver), &flow));

    int args[2] = {7, 8};
    // Length 0 with a pointer: no payload, the step gets (0, 0).
    ASSERT_TRUE(PostWorkFlowMessage(&flow, WFM_START, args, 0));
    // Above 0x8005: nothing is called.
    ASSERT_TRUE(PostWorkFlowMessage(&flow, 0x8006, args, sizeof(args)));
    // A flow that was never registered is swallowed.
    ASSERT_TRUE(PostWorkFlowMessage(&stranger, WFM_START, args, sizeof(args)));
    // Unreadable payloads and a length without a pointer are refused.
    EXPECT_FALSE(PostWorkFlowMessage(&flow, WFM_NEXT, reinterpret_cast<const void*>(0x10), 8));
    EXPECT_FALSE(PostWorkFlowMessage(&flow, WFM_NEXT, nullptr, 8));
    // A marker step to know the queue has drained.
    ASSERT_TRUE(PostWorkFlowMessage(&flow, WFM_EXIT, 1, 2));
    ASSERT_TRUE(PumpUntil([&] { return flow.calls.size() >= 2; }));
    PumpUntil([] { return false; }, 100);

    ASSERT_EQ(2u, flow.calls.size());
    EXPECT_EQ(1, flow.calls[0].op);
    EXPECT_EQ(0, flow.calls[0].a);
    EXPECT_EQ(0, flow.calls[0].b);
    EXPECT_EQ(4, flow.calls[1].op);
    EXPECT_TRUE(stranger.calls.empty());
}

TEST(WorkFlowEngine, DriverCodesAndOneDriverPerClass)
{
    CWorkFlowCommonDriver driver;
    CRecordingFlow flow;
    const int args[2] = {3, 4};
    EXPECT_EQ(WFR_NOTARGET, driver.DispatchWorkFlowMessage(WFM_START, nullptr, args));
    EXPECT_EQ(WFR_BADPAYLOAD, driver.DispatchWorkFlowMessage(WFM_START, &flow, reinterpret_cast<const void*>(0x10)));
    EXPECT_EQ(WFR_UNKNOWN, driver.DispatchWorkFlowMessage(0x8000, &flow, args));
    EXPECT_EQ(WFR_HANDLED, driver.DispatchWorkFlowMessage(WFM_RESULT, &flow, args));
    ASSERT_EQ(1u, flow.calls.size());
    EXPECT_EQ(3, flow.calls[0].op);
    EXPECT_EQ(3, flow.calls[0].a);

    CWorkFlowEngine* engine = CWorkFlowEngine::GetInstance();
    CRecordingFlow a, b;
    ASSERT_TRUE(engine->RegisterWorkFlow(RUNTIME_CLASS(CWorkFlowCommonDriver), &a));
    const int drivers = engine->GetDriverCount();
    ASSERT_TRUE(engine->RegisterWorkFlow(RUNTIME_CLASS(CWorkFlowCommonDriver), &b));
    ASSERT_TRUE(engine->RegisterWorkFlow(RUNTIME_CLASS(CWorkFlowCommonDriver), &a));
    EXPECT_EQ(1, drivers);
    EXPECT_EQ(1, engine->GetDriverCount());
    // A class that is not a driver is refused.
    EXPECT_FALSE(engine->RegisterWorkFlow(RUNTIME_CLASS(CWnd), &a));
}

TEST(WorkFlowEngine, PostsFromAnotherThreadRunOnTheEngineThread)
{
    CWorkFlowEngine* engine = CWorkFlowEngine::GetInstance();
    CRecordingFlow flow;
    ASSERT_TRUE(engine->RegisterWorkFlow(RUNTIME_CLASS(CWorkFlowCommonDriver), &flow));
    HANDLE thread = StartTestThread([](LPVOID p) -> DWORD { return PostWorkFlowMessage(static_cast<IWorkFlowBase*>(p), WFM_NEXT, 5, 6) ? 0 : 1; },
        static_cast<IWorkFlowBase*>(&flow));
    ASSERT_NE(nullptr, thread);
    WaitForSingleObject(thread, 5000);
    CloseHandle(thread);
    ASSERT_TRUE(PumpUntil([&] { return !flow.calls.empty(); }));
    EXPECT_EQ(2, flow.calls[0].op);
    EXPECT_EQ(5, flow.calls[0].a);
    EXPECT_EQ(GetCurrentThreadId(), flow.calls[0].thread);
}

// Another process can post to the engine's window: a message whose lParam the engine did not hand out
// is neither run nor freed, whatever address it carries.
TEST(WorkFlowEngine, MessagesItDidNotPostAreNeitherRunNorFreed)
{
    CWorkFlowEngine* engine = CWorkFlowEngine::GetInstance();
    ASSERT_NE(nullptr, engine);
    CRecordingFlow flow;
    ASSERT_TRUE(engine->RegisterWorkFlow(RUNTIME_CLASS(CWorkFlowCommonDriver), &flow));

    int* foreign = static_cast<int*>(HeapAlloc(GetProcessHeap(), 0, 2 * sizeof(int)));
    ASSERT_NE(nullptr, foreign);
    foreign[0] = 9;
    foreign[1] = 9;
    const LPARAM forged[] = {LPARAM(foreign), 0, LPARAM(0x10)};
    for (LPARAM lParam : forged)
        ASSERT_TRUE(PostMessageW(engine->m_hWnd, WFM_EXIT, WPARAM(static_cast<IWorkFlowBase*>(&flow)), lParam));
    ASSERT_TRUE(PostWorkFlowMessage(&flow, WFM_NEXT, 1, 2));  // its own post still runs
    ASSERT_TRUE(PumpUntil([&] { return !flow.calls.empty(); }));
    PumpUntil([] { return false; }, 100);

    ASSERT_EQ(1u, flow.calls.size());
    EXPECT_EQ(2, flow.calls[0].op);
    EXPECT_EQ(1, flow.calls[0].a);
    // The foreign block is still the caller's.
    EXPECT_EQ(SIZE_T(2 * sizeof(int)), HeapSize(GetProcessHeap(), 0, foreign));
    EXPECT_EQ(9, foreign[1]);
    HeapFree(GetProcessHeap(), 0, foreign);
}

TEST(WorkFlowEngine, HeapManagerFreesOnlyWhatItHandedOut)
{
    CProcessHeapMgr heap;
    ASSERT_TRUE(heap.Init());
    const char bytes[3] = {1, 2, 3};
    void* block = nullptr;
    void* empty = nullptr;
    ASSERT_TRUE(heap.Alloc(bytes, sizeof(bytes), &block));
    ASSERT_TRUE(heap.Alloc(nullptr, 0, &empty));
    ASSERT_NE(nullptr, empty);  // an empty payload still gets a block to recognise it by
    SIZE_T length = 99;
    EXPECT_TRUE(heap.IsOwnBlock(block, &length));
    EXPECT_EQ(SIZE_T(3), length);
    EXPECT_TRUE(heap.IsOwnBlock(empty, &length));
    EXPECT_EQ(SIZE_T(0), length);

    void* foreign = HeapAlloc(GetProcessHeap(), 0, 8);
    EXPECT_FALSE(heap.IsOwnBlock(foreign, &length));
    heap.Free(foreign);  // not its block: left alone
    EXPECT_EQ(SIZE_T(8), HeapSize(GetProcessHeap(), 0, foreign));
    HeapFree(GetProcessHeap(), 0, foreign);

    heap.Free(block);
    EXPECT_FALSE(heap.IsOwnBlock(block, &length));
    heap.Free(block);  // a second free of the same address does nothing
    heap.Free(empty);
}

}  // namespace
