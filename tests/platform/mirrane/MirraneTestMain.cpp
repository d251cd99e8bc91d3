// Test program of the platform library. With "--stop-child" it runs the stop scenario (the stop is
// final for a process) and reports on its standard output instead of running the tests; with
// "--bug-report-child" it arms the crash reporter as a case asks (BugReportTest.cpp).
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <string>

#include "MirraneTestUtil.h"
#include "mirrane/Mirrane.h"

namespace {

std::string g_order;
// Starts true and can only turn false: one queued function that finds the platform not yet stopped
// is enough.
bool g_stoppedInQueue = true;
int g_failures = 0;

// Reports a failure and goes on, so that one run shows every broken check; the count decides the
// exit code.
void Check(bool ok, const char* what)
{
    if (!ok) {
        std::printf("failed: %s\n", what);
        ++g_failures;
    }
}

// Called by each queued function. It appends the name after a space, so "m100" followed by "n100"
// reads "m100 n100" and shows the order of the calls.
void Note(const char* name)
{
    g_order += (g_order.empty() ? "" : " ") + std::string(name);
    if (!Util::CoreCenter::IsStopped()) g_stoppedInQueue = false;
}

// The digits in these names are the order values that RunStopChild queues the functions with.
void DeadS() { Note("s104"); }
void DeadM() { Note("m100"); }
void DeadF() { Note("f102"); }
void DeadN() { Note("n100"); }
void DeadW() { Note("withdrawn"); }

// Counts references and calls without ever deleting itself, because it lives on the stack of
// RunStopChild. The count starts at 1 for that owner, so anything above 1 is held by the timer
// service.
class CountingSink : public IJvTimerCallback, public IJvAsyncCallback {
public:
    LONG refs = 1;
    int calls = 0;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** ppv) override
    {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return (ULONG)++refs; }
    ULONG STDMETHODCALLTYPE Release() override { return (ULONG)--refs; }
    int STDMETHODCALLTYPE OnTimer(UINT) override { return ++calls; }
    int STDMETHODCALLTYPE OnEvent(UINT) override { return ++calls; }
    int STDMETHODCALLTYPE Reserved1() override { return 0; }
    void STDMETHODCALLTYPE Reserved2() override {}
};

// Fills the queue and the timer service, stops the platform, then checks that everything was
// dropped and that new requests are refused. Returns 0 when all checks held, otherwise 1.
int RunStopChild()
{
    Check(!Util::CoreCenter::IsStopped(), "not stopped at start");
    Check(Util::Misc::AddToDeadQueue(104, &DeadS), "queue 104");
    Check(Util::Misc::AddToDeadQueue(100, &DeadM), "queue 100");
    Check(Util::Misc::AddToDeadQueue(102, &DeadF), "queue 102");
    // Two functions may share an order value; both entries are kept.
    Check(Util::Misc::AddToDeadQueue(100, &DeadN), "queue 100 again");
    Check(!Util::Misc::AddToDeadQueue(1, nullptr), "null refused");
    // A module unloaded before the stop withdraws its entry; the others keep theirs.
    Check(Util::Misc::AddToDeadQueue(101, &DeadW), "queue 101");
    Check(Util::Misc::RemoveFromDeadQueue(101, &DeadW) != 0, "withdraw 101");
    Check(!Util::Misc::RemoveFromDeadQueue(101, &DeadW), "nothing left to withdraw");
    // DeadS is queued under 104 and 102 belongs to DeadF, so a match on one half alone would
    // wrongly remove an entry.
    Check(!Util::Misc::RemoveFromDeadQueue(102, &DeadS), "order and function must both match");

    IJvCore* core = nullptr;
    Check(SUCCEEDED(Util::Core::GetPlatformCore(&core)), "platform core");
    CountingSink sink;
    Check(JvTimer::SetInterval(10, &sink, 1) == 1, "interval set");
    Check(JvTimer::SetAsyncCallback(&sink, 2) == 1, "async set");
    // One reference of its own, one for the interval and one for the deferred call.
    Check(sink.refs == 3, "service holds two references");

    // No message has been pumped since the callbacks were set, so both are still pending when the
    // stop comes.
    Util::CoreCenter::Stop();
    std::printf("dead queue: %s\n", g_order.c_str());
    Check(g_stoppedInQueue, "stopped while the queue runs");
    Check(Util::CoreCenter::IsStopped() != 0, "stopped after stop");
    Check(sink.refs == 1, "timer and deferred call dropped at stop");
    // Ten times the interval's 10 ms, so a surviving timer would have time to show itself.
    PumpFor(100);
    Check(sink.calls == 0, "nothing called after stop");

    Check(!Util::Misc::AddToDeadQueue(1, &DeadS), "queue refused after stop");
    Check(JvTimer::SetInterval(10, &sink, 1) == 0, "timer refused after stop");
    Check(JvTimer::SetAsyncCallback(&sink, 1) == 0, "async refused after stop");
    IJvCore* again = nullptr;
    Check(Util::Core::GetPlatformCore(&again) == E_FAIL, "no core after stop");
    IJvData* node = nullptr;
    // The core was fetched before the stop and is still held: even an old pointer must not create
    // objects now.
    Check(core->CreateObject(CLSID_JvData, IID_IJvData, reinterpret_cast<void**>(&node)) == E_FAIL, "no creation after stop");
    IUnknown* service = nullptr;
    Check(core->GetService(CLSID_JvData, &service) == E_FAIL, "no service after stop");
    core->Release();

    // Emptied first, so any function run by the second stop would leave its name here.
    g_order.clear();
    Util::CoreCenter::Stop();
    Check(g_order.empty(), "the queue runs once");
    if (!g_failures) std::printf("stop child ok\n");
    std::fflush(stdout);
    return g_failures ? 1 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    OleInitialize(nullptr);
    int result;
    // The child modes are chosen before gtest sees the arguments.
    if (argc > 1 && std::string(argv[1]) == "--stop-child") {
        result = RunStopChild();
    } else if (argc > 3 && std::string(argv[1]) == "--bug-report-child") {
        // This mode needs two more arguments, the case and the folder; with fewer the program runs
        // the tests.
        result = RunBugReportChild(argv[2], argv[3]);
    } else {
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    OleUninitialize();
    return result;
}
