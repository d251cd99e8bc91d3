#include "AppTestSupport.h"
#include "TestServer.h"
#include "UIProxy.h"
#include "WorkFlowEngine.h"

#include "mirrane/JvLog.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>

#include <string>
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

// The texts of the log's lines that speak of ignored messages (a line's text follows its seventh tab).
std::vector<std::wstring> IgnoredLines(const std::wstring& log)
{
    std::vector<std::wstring> lines;
    size_t start = 0;
    while (start < log.size())
    {
        size_t end = log.find(L'\n', start);
        if (end == std::wstring::npos)
            end = log.size();
        std::wstring line = log.substr(start, end - start);
        start = end + 1;
        size_t text = 0;
        for (int tab = 0; tab < 7 && text != std::wstring::npos; ++tab)
            text = line.find(L'\t', text == 0 ? 0 : text + 1);
        if (text != std::wstring::npos && line.find(L"not posted by this process ignored") != std::wstring::npos)
            lines.push_back(line.substr(text + 1));
    }
    return lines;
}

// Another process sprays the engine's and the UI proxy's windows with messages of their range. Nothing
// runs and nothing is freed, as for one message; and the receivers write nothing per message: one line
// per burst (a burst ends once the queue stayed empty for a second) with its count, so the log stays a
// few lines long however many come, and the run's own step after the spray waits only for the queue.
TEST(WorkFlowEngine, ASprayOfForeignMessagesIsLoggedOncePerBurstWithItsCount)
{
    CWorkFlowEngine* engine = CWorkFlowEngine::GetInstance();
    CUIProxy* proxy = CUIProxy::GetInstance();
    ASSERT_TRUE(engine && proxy);
    CRecordingFlow flow;
    ASSERT_TRUE(engine->RegisterWorkFlow(RUNTIME_CLASS(CWorkFlowCommonDriver), &flow));
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::wstring logs = std::wstring(temp) + L"wf_spray_" + std::to_wstring(GetCurrentProcessId());
    ASSERT_EQ(S_OK, JvLog::SetLogDirectory(logs.c_str()));
    // Bursts of earlier cases end first.
    PumpUntil([] { return false; }, CIgnoredMessageLog::kQuietMs + 200);

    int* foreign = static_cast<int*>(HeapAlloc(GetProcessHeap(), 0, 2 * sizeof(int)));
    ASSERT_NE(nullptr, foreign);
    foreign[0] = foreign[1] = 9;
    const int kSpray = 100000;  // to the engine; a fifth of it to the proxy, which counts the same way
    const int kBatch = 2000;  // a posted-message queue holds 10,000 at most on Windows
    const struct
    {
        const char* name;
        HWND window;
        WPARAM wParam;
        int spray;
    } receivers[] = {
        {"the workflow engine", engine->m_hWnd, WPARAM(static_cast<IWorkFlowBase*>(&flow)), kSpray},
        {"the UI proxy", proxy->m_hWnd, WPARAM(&flow), kSpray / 5},
    };
    for (const auto& r : receivers)
    {
        SCOPED_TRACE(r.name);
        const std::wstring before = ReadUtf8File(JvLog::GetLogFilePath().GetString());
        const size_t linesBefore = IgnoredLines(before).size();
        const DWORD started = GetTickCount();
        for (int sent = 0; sent < r.spray; sent += kBatch)
        {
            for (int i = 0; i < kBatch; ++i)
                ASSERT_TRUE(PostMessageW(r.window, WFM_START + UINT(i % 5), r.wParam, LPARAM(foreign)));
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageW(&msg);
        }
        const DWORD sprayMs = GetTickCount() - started;
        ASSERT_TRUE(PostWorkFlowMessage(&flow, WFM_NEXT, 3, 4));
        ASSERT_TRUE(PumpUntil([&] { return !flow.calls.empty(); }));
        const DWORD stepMs = GetTickCount() - started;
        // The burst's line comes once the queue has been quiet.
        ASSERT_TRUE(PumpUntil(
            [&] {
                const std::vector<std::wstring> lines = IgnoredLines(ReadUtf8File(JvLog::GetLogFilePath().GetString()));
                unsigned long counted = 0;
                for (size_t i = linesBefore; i < lines.size(); ++i)
                    counted += wcstoul(lines[i].c_str(), nullptr, 10);
                return counted >= unsigned(r.spray);
            },
            10000));
        const std::wstring after = ReadUtf8File(JvLog::GetLogFilePath().GetString());
        const std::vector<std::wstring> lines = IgnoredLines(after);
        // At most one line per second of spraying, each with its count, all of them together the spray.
        const size_t written = lines.size() - linesBefore;
        EXPECT_GE(written, 1u);
        EXPECT_LE(written, 1u + sprayMs / 1000);
        unsigned long counted = 0;
        for (size_t i = linesBefore; i < lines.size(); ++i)
        {
            counted += wcstoul(lines[i].c_str(), nullptr, 10);
            EXPECT_NE(std::wstring::npos, lines[i].find(L" messages 0x8001 to 0x8005 not posted by this process ignored in "))
                << ToUtf8(lines[i]);
        }
        EXPECT_EQ(unsigned(r.spray), counted);
        EXPECT_LE(after.size() - before.size(), 200u * written);
        // Nothing was driven by the spray; the run's own step ran.
        ASSERT_EQ(1u, flow.calls.size());
        EXPECT_EQ(2, flow.calls[0].op);
        EXPECT_EQ(3, flow.calls[0].a);
        flow.calls.clear();
        printf("[          ] %s: %d foreign messages drained in %lu ms, the next step ran after %lu ms\n", r.name, r.spray,
               sprayMs, stepMs);
    }
    EXPECT_EQ(SIZE_T(2 * sizeof(int)), HeapSize(GetProcessHeap(), 0, foreign));
    EXPECT_EQ(9, foreign[1]);
    HeapFree(GetProcessHeap(), 0, foreign);
    const std::wstring file = JvLog::GetLogFilePath().GetString();
    JvLog::SetLogDirectory(nullptr);
    DeleteFileW(file.c_str());
    RemoveDirectoryW(logs.c_str());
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
