// Another process sprays the update client's workflow engine with messages of its range: how long the
// engine's window takes to drain them against a hidden window that ignores them by DefWindowProc (the
// same posts, the same loop, in the same run), the calls the program's own modules make into kernel32
// and user32 per message beyond the reference's, and what the log grows by.
//   solvane_spray_bench.exe [runs]
#include "WorkFlowEngine.h"

#include "mirrane/JvLog.h"

#include <psapi.h>

#include "BenchTiming.h"
#include "ImportCallCounter.h"

#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

namespace {

const int kBatch = 2000;  // a posted-message queue holds 10,000 at most on Windows
const int kCounts[] = {20000, 100000};
const DWORD kQuietWaitMs = CIgnoredMessageLog::kQuietMs + 300;

class CIdleFlow : public IWorkFlowBase
{
public:
    int Start(int, int) override { return ++steps; }
    int Next(int, int) override { return ++steps; }
    int OnResult(int, int) override { return ++steps; }
    int Exit(int, int) override { return ++steps; }
    int OnChildExit(int, int) override { return ++steps; }
    int steps = 0;
};

void Drain()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&msg);
}

// Lets the timers of the quiet queue come (the engine's report of a burst).
void Settle(DWORD ms)
{
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < ms)
    {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        Drain();
    }
}

// Seconds to post count messages with a foreign lParam in batches and drain them.
double Spray(HWND window, WPARAM wParam, LPARAM lParam, int count)
{
    const double start = BenchNow();
    for (int sent = 0; sent < count; sent += kBatch)
    {
        for (int i = 0; i < kBatch; ++i)
            PostMessageW(window, WFM_START + UINT(i % 5), wParam, lParam);
        Drain();
    }
    return BenchNow() - start;
}

LONGLONG FileSize(const std::wstring& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (path.empty() || !GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
        return 0;
    return (LONGLONG(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

}  // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? atoi(argv[1]) : 5;
    if (runs < 1 || runs > 50)
    {
        fprintf(stderr, "usage: solvane_spray_bench.exe [runs 1-50]\n");
        return 2;
    }
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::wstring logs = std::wstring(temp) + L"spray_bench_" + std::to_wstring(GetCurrentProcessId());
    JvLog::SetLogDirectory(logs.c_str());

    CWorkFlowEngine* engine = CWorkFlowEngine::GetInstance();
    if (!engine)
    {
        fprintf(stderr, "no workflow engine\n");
        return 1;
    }
    CIdleFlow flow;
    engine->RegisterWorkFlow(RUNTIME_CLASS(CWorkFlowCommonDriver), &flow);
    WNDCLASSW wc = {};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"SprayBenchReference";
    RegisterClassW(&wc);
    HWND reference = CreateWindowExW(WS_EX_TOOLWINDOW, wc.lpszClassName, L"", WS_POPUP, 0, 0, 1, 1, nullptr,
                                     nullptr, wc.hInstance, nullptr);
    int foreign[2] = {9, 9};
    const LPARAM lParam = LPARAM(foreign);
    const WPARAM wParam = WPARAM(static_cast<IWorkFlowBase*>(&flow));
    JvLog_DoJvLogW(nullptr, L"Bench", L"start");  // opens the file before anything is measured
    const std::wstring logFile = JvLog::GetLogFilePath().GetString();

    printf("messages  reference ms  engine ms  engine/reference  log bytes added\n");
    for (int count : kCounts)
    {
        std::vector<double> ref, eng;
        const LONGLONG before = FileSize(logFile);
        for (int r = 0; r < runs; ++r)
        {
            // Alternated, each burst ended before the next run.
            ref.push_back(Spray(reference, wParam, lParam, count));
            eng.push_back(Spray(engine->m_hWnd, wParam, lParam, count));
            Settle(kQuietWaitMs);
        }
        const double r = BenchMedian(ref), e = BenchMedian(eng);
        printf("%8d  %12.0f  %9.0f  %16.2f  %lld (%d runs)\n", count, r * 1000, e * 1000, e / r,
               FileSize(logFile) - before, runs);
    }

    // Calls into kernel32 and user32 per message beyond what the reference's posting loop makes.
    CImportCallCounter counter;
    const int counted = kCounts[0];
    if (counter.Install({"kernel32.dll", "user32.dll"}))
    {
        counter.Reset();
        Spray(reference, wParam, lParam, counted);
        const unsigned long refCalls = counter.Total();
        const unsigned long refWrites = counter.Calls("WriteFile");
        counter.Reset();
        Spray(engine->m_hWnd, wParam, lParam, counted);
        const unsigned long engCalls = counter.Total();
        const unsigned long engWrites = counter.Calls("WriteFile");
        printf("calls per message (kernel32 + user32), %d messages: reference %.2f, engine %.2f, engine beyond "
               "reference %.4f; WriteFile: reference %lu, engine %lu\n",
               counted, double(refCalls) / counted, double(engCalls) / counted,
               (double(engCalls) - double(refCalls)) / counted, refWrites, engWrites);
        printf("most called by the engine's drain:");
        for (const auto& f : counter.Top(6))
            printf(" %s %lu", f.first.c_str(), f.second);
        printf("\n");
        Settle(kQuietWaitMs);
    }
    printf("steps run by the spray: %d\n", flow.steps);
    DestroyWindow(reference);
    JvLog::SetLogDirectory(nullptr);
    DeleteFileW(logFile.c_str());
    RemoveDirectoryW(logs.c_str());
    return flow.steps == 0 ? 0 : 1;
}
