/*
 * Checks two helpers for work across threads: a thread base class with cooperative stopping, and a
 * proxy that carries messages from any thread to handlers on the UI thread. The thread tests use
 * workers that obey, delay or ignore a stop request, and look at what Stop reports and when an
 * owner may end. The proxy tests register a handler class for a sender, bind a target, post, and
 * then pump messages, because deliveries happen while the test thread pumps. Handler results and
 * deliveries pass through globals, which each proxy test resets first.
 */
#include "AppTestSupport.h"
#include "ThreadModel.h"
#include "UIProxy.h"

#include <gtest/gtest.h>

#include <new>
#include <string.h>
#include <vector>

namespace {

class CCooperativeWorker : public CThreadModel
{
public:
    // Stops in the derived destructor, while the members and the Run that the thread is using
    // still exist.
    ~CCooperativeWorker() override { Stop(5000); }
    int Run() override
    {
        // Seeing the request uses it up, so the loop must leave on the first true answer.
        while (!IsStopRequested())
        {
            // The test thread reads this counter while the worker changes it, hence the
            // interlocked increment.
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
        // Release comes before Stop, or Stop would wait its full time for a blocked Run. The event
        // is closed last, once nothing waits on it.
        SetEvent(release);
        Stop(5000);
        CloseHandle(release);
    }
    int Run() override
    {
        WaitForSingleObject(release, INFINITE);
        return 0;
    }
    // Manual reset: after the test sets it, it stays set, so setting it again in the destructor
    // changes nothing.
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
};

TEST(ThreadModel, StartsOnceAndStopsCooperatively)
{
    CCooperativeWorker worker;
    ASSERT_TRUE(worker.Start());
    EXPECT_FALSE(worker.Start());
    // Waits for the first unit of work, so that Stop meets a loop that is really running.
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
    // The tick count advances in coarse steps, so 150 is accepted for a wait of 200 ms. The
    // unsigned difference also holds when the counter wraps.
    EXPECT_GE(GetTickCount() - start, 150u);
    EXPECT_TRUE(worker.IsAbandoned());
    // An abandoned thread still occupies the object, so a new start is refused until a later Stop
    // finds it finished.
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
    // Sets the event directly, without a thread, to show that the first check consumes the request
    // and the second finds none.
    SetEvent(worker.GetStopEvent());
    EXPECT_TRUE(worker.IsStopRequested());
    EXPECT_FALSE(worker.IsStopRequested());
}

// An owner whose worker ignores its stop and, once released, goes on writing into the owner's
// state. The owner lives in storage of the test's own, so that a write after its end shows.
const int kOwnerLogSize = 1000;
// What the worker writes to from its own thread; volatile keeps the writes and reads in place.
struct COwnerState
{
    volatile LONG log[kOwnerLogSize];
};
// Set before the worker starts and left pointing at the storage after the owner's end, so late
// writes would still land where the test can count them.
COwnerState* g_ownerState = nullptr;
HANDLE g_release = nullptr;  // lets the worker go on
HANDLE g_gaveUp = nullptr;   // the owner's own stop timed out
HANDLE g_freed = nullptr;    // the owner's destruction has returned
HANDLE g_finished = nullptr; // the worker has written everything

// Its own destructor gives up after 50 ms and signals that. From there the base class destructor
// has to hold the owner back until Run has returned, which is what the test checks.
class CIgnoringWorker : public CThreadModel
{
public:
    ~CIgnoringWorker() override
    {
        if (!Stop(50))
            SetEvent(g_gaveUp);
    }
    int Run() override
    {
        WaitForSingleObject(g_release, INFINITE);
        for (int i = 0; i < kOwnerLogSize; ++i)
        {
            // Entries become 1 to 1000, none of them zero, so any write after the storage was
            // cleared is visible.
            g_ownerState->log[i] = i + 1;
            IsStopRequested(); // the thread's own state is still in use too
        }
        SetEvent(g_finished);
        return 0;
    }
};

struct COwner
{
    COwnerState state; // declared first, so it ends after the worker
    CIgnoringWorker worker;
};

// Releases the worker once the owner gave up its stop, at the latest a moment after that when the
// owner's destruction does not return by itself.
DWORD WINAPI ReleaseAfterGivingUp(void*)
{
    // If the destruction returns early, g_freed ends this wait and the worker then writes into the
    // cleared storage. If the destruction is waiting for the worker, the 200 ms run out and the
    // release lets both finish.
    const DWORD kGraceMs = 200;
    WaitForSingleObject(g_gaveUp, INFINITE);
    WaitForSingleObject(g_freed, kGraceMs);
    SetEvent(g_release);
    return 0;
}

TEST(ThreadModel, AnOwnerWhoseWorkerIgnoresItsStopEndsOnlyAfterTheWorker)
{
    // Manual-reset events stay set, so it does not matter whether a thread starts waiting before
    // or after the signal.
    g_release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    g_gaveUp = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    g_freed = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    g_finished = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // Static and aligned for placement new: the memory stays valid after the owner is destroyed,
    // so a late write can be detected.
    alignas(COwner) static unsigned char storage[sizeof(COwner)];
    COwner* owner = new (storage) COwner();
    g_ownerState = &owner->state;
    ASSERT_TRUE(owner->worker.Start());
    HANDLE releaser = CreateThread(nullptr, 0, ReleaseAfterGivingUp, nullptr, 0, nullptr);
    ASSERT_NE(releaser, nullptr);

    // Called by hand because the object was built with placement new; this ends the worker member
    // first and then the state.
    owner->~COwner();
    // A wait of 0 only asks whether the worker is done at this moment, before g_freed could let it
    // go on.
    const bool finishedFirst = WaitForSingleObject(g_finished, 0) == WAIT_OBJECT_0;
    // The owner's state is gone: whatever the worker writes from now on lands in freed memory.
    memset(const_cast<LONG*>(&reinterpret_cast<COwner*>(storage)->state.log[0]), 0, sizeof(COwnerState));
    SetEvent(g_freed);
    EXPECT_TRUE(finishedFirst);
    // The count below is meaningful only after the last write, whichever side finished first.
    ASSERT_EQ(WaitForSingleObject(g_finished, 10000), WAIT_OBJECT_0);
    WaitForSingleObject(releaser, INFINITE);
    int writtenAfterFree = 0;
    for (LONG v : reinterpret_cast<COwner*>(storage)->state.log)
        writtenAfterFree += v != 0;
    EXPECT_EQ(writtenAfterFree, 0);
    CloseHandle(releaser);
    for (HANDLE h : {g_release, g_gaveUp, g_freed, g_finished})
        CloseHandle(h);
}

struct Delivery
{
    UINT message;
    void* target;
    int value;
    bool hadPayload;
};
std::vector<Delivery> g_deliveries;
// What the handler returns next: with 100 deliveries go on, with 101 the proxy stops delivering to
// that target.
int g_nextResult = 100;

// The proxy gets the runtime class and creates the handler itself, so the class must support
// dynamic creation and can report to the tests only through globals.
class CTestUIHandler : public CUIInterfaceTypeInterface
{
    DECLARE_DYNCREATE(CTestUIHandler)
public:
    BOOL IsValidTarget(void* target) override { return target != nullptr; }
    int DispatchUIMessage(UINT message, void* target, void* payload) override
    {
        // Payloads in these tests are single ints. A missing one is stored as value 0, with
        // hadPayload telling it from a real 0.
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
    // The addresses of these locals serve as identities for sender and target; their values are
    // not used.
    int sender = 0, target = 0;
    EXPECT_FALSE(proxy->SetHandler(&sender, &target));  // no handler class yet
    ASSERT_TRUE(proxy->RegisterSender(RUNTIME_CLASS(CTestUIHandler), &sender));
    int other = 0;
    ASSERT_TRUE(proxy->RegisterSender(RUNTIME_CLASS(CTestUIHandler), &other));
    // Two senders with the same handler class share one handler object.
    EXPECT_EQ(1, proxy->GetHandlerObjectCount());
    ASSERT_TRUE(proxy->SetHandler(&sender, &target));

    struct Ctx
    {
        int* sender;
    } ctx{&sender};
    HANDLE t = StartTestThread([](LPVOID p) -> DWORD {
            // This local is gone when the thread has ended, and delivery starts only after that;
            // 41 still arrives because Post passes on a copy.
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
    // An address that cannot be read makes Post fail instead of bringing the caller down.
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
    // The result is back to 100, but the target was already dropped by the 101, so the next
    // message is not delivered.
    g_nextResult = 100;
    ASSERT_TRUE(proxy->Post(0x8201, &sender, nullptr, 0));
    // The condition stays false, so this pumps for the full 100 ms and gives an unwanted delivery
    // time to appear.
    PumpUntil([] { return false; }, 100);
    EXPECT_EQ(1u, g_deliveries.size());
    ASSERT_TRUE(proxy->SetHandler(&sender, &target));
    ASSERT_TRUE(proxy->Post(0x8202, &sender, nullptr, 0));
    ASSERT_TRUE(PumpUntil([] { return g_deliveries.size() >= 2; }));
    // The second delivery is 0x8202: the message posted while unbound was discarded and not kept
    // for later.
    EXPECT_EQ(0x8202u, g_deliveries[1].message);
}

TEST(UIProxy, MessagesItDidNotPostAreNeitherDeliveredNorFreed)
{
    g_deliveries.clear();
    g_nextResult = 100;
    CUIProxy* proxy = CUIProxy::GetInstance();
    int sender = 0, target = 0;
    ASSERT_TRUE(proxy->RegisterSender(RUNTIME_CLASS(CTestUIHandler), &sender));
    ASSERT_TRUE(proxy->SetHandler(&sender, &target));

    // A block from the process heap that the test owns; the proxy must not take it for one of its
    // payloads.
    int* foreign = static_cast<int*>(HeapAlloc(GetProcessHeap(), 0, sizeof(int)));
    ASSERT_NE(nullptr, foreign);
    *foreign = 5;
    ASSERT_TRUE(PostMessageW(proxy->m_hWnd, 0x8300, WPARAM(&sender), LPARAM(foreign)));
    ASSERT_TRUE(PostMessageW(proxy->m_hWnd, 0x8301, WPARAM(&sender), 0));
    // Posted after the two foreign messages to the same window, so its arrival shows that they
    // have been handled.
    ASSERT_TRUE(proxy->Post(0x8302, &sender, nullptr, 0));
    ASSERT_TRUE(PumpUntil([] { return !g_deliveries.empty(); }));
    PumpUntil([] { return false; }, 100);

    ASSERT_EQ(1u, g_deliveries.size());
    EXPECT_EQ(0x8302u, g_deliveries[0].message);
    // The block still reports its size and keeps its value, so it was not freed; releasing it
    // remains the test's job.
    EXPECT_EQ(SIZE_T(sizeof(int)), HeapSize(GetProcessHeap(), 0, foreign));
    EXPECT_EQ(5, *foreign);
    HeapFree(GetProcessHeap(), 0, foreign);
}

}  // namespace
