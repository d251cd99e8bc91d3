// Timers and deferred calls: order, thread, restart, id 0, erase inside a tick, references.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MirraneTestUtil.h"
#include "mirrane/Mirrane.h"

namespace {

struct Event {
    std::string name;
    UINT id;
    DWORD thread;
    DWORD tick;
};

// A callback of both kinds that records its calls; onCall runs after the record.
class TestSink : public IJvTimerCallback, public IJvAsyncCallback {
public:
    TestSink(const char* name, std::vector<Event>* log, bool* destroyed = nullptr)
        : m_name(name), m_log(log), m_destroyed(destroyed) {}

    std::function<void(UINT)> onCall;
    LONG Refs() const { return m_ref; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override
    {
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IJvTimerCallback)) *ppv = static_cast<IJvTimerCallback*>(this);
        else if (IsEqualIID(riid, IID_IJvAsyncCallback)) *ppv = static_cast<IJvAsyncCallback*>(this);
        else {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return (ULONG)++m_ref; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        LONG n = --m_ref;
        if (n == 0) {
            if (m_destroyed) *m_destroyed = true;
            delete this;
        }
        return (ULONG)n;
    }
    int STDMETHODCALLTYPE OnTimer(UINT id) override { return Record(id); }
    int STDMETHODCALLTYPE OnEvent(UINT id) override { return Record(id); }
    int STDMETHODCALLTYPE Reserved1() override { return 0; }
    void STDMETHODCALLTYPE Reserved2() override {}

    IJvTimerCallback* Timer() { return this; }
    IJvAsyncCallback* Async() { return this; }

private:
    virtual ~TestSink() = default;
    int Record(UINT id)
    {
        m_log->push_back(Event{m_name, id, GetCurrentThreadId(), GetTickCount()});
        if (onCall) onCall(id);
        return 0;
    }

    LONG m_ref = 1;
    std::string m_name;
    std::vector<Event>* m_log;
    bool* m_destroyed;
};

std::string Names(const std::vector<Event>& log)
{
    std::string text;
    for (const Event& e : log) text += (text.empty() ? "" : " ") + e.name + std::to_string(e.id);
    return text;
}

// The order is read from the timers' own calls, never from the wall clock, so that a loaded machine
// (a thread held back, a window server slow to answer) cannot change it. Each delay counts from its own
// Set, and a Set that arms the native timer waits for the window server: a timer armed first for "now"
// keeps the others from arming it while they are set. A thread held back past every due time fires all
// due timers in one pass, in due order; here the thread is held back on purpose.
TEST(TimerTest, DueTimersFireInOrderOnTheSettingThread)
{
    std::vector<Event> log;
    TestSink* early = new TestSink("early", &log);
    TestSink* a = new TestSink("a", &log);
    TestSink* b = new TestSink("b", &log);
    TestSink* c = new TestSink("c", &log);
    TestSink* x = new TestSink("x", &log);
    TestSink* y = new TestSink("y", &log);
    TestSink* z = new TestSink("z", &log);
    EXPECT_EQ(1, JvTimer::SetTimeout(0, early, 0));
    EXPECT_EQ(1, JvTimer::SetTimeout(300, a, 1));
    EXPECT_EQ(1, JvTimer::SetTimeout(100, b, 2));
    EXPECT_EQ(1, JvTimer::SetInterval(200, c, 3));
    EXPECT_EQ(1, JvTimer::SetTimeout(500, x, 4));   // equal delays fire in the order they were set
    EXPECT_EQ(1, JvTimer::SetTimeout(500, y, 5));
    EXPECT_EQ(6, JvTimer::GetTimerCount());
    Sleep(700);
    EXPECT_TRUE(log.empty());   // nothing fires without messages

    // The last of the pass sets a timeout longer than the interval: the interval's next tick, counted
    // from the pass, comes before it and its tick after that comes after it.
    y->onCall = [&](UINT) { JvTimer::SetTimeout(300, z, 6); };
    ASSERT_TRUE(PumpUntil([&] { return log.size() >= 9; }, 10000)) << Names(log);
    JvTimer::EraseTimerCallback(c, 0);
    // The interval was due three times in the pass and is called once: no catching up.
    EXPECT_EQ("early0 b2 c3 a1 x4 y5 c3 z6 c3", Names(log));
    for (const Event& e : log) EXPECT_EQ(GetCurrentThreadId(), e.thread);
    // Timeouts are gone once fired; the erased interval too.
    EXPECT_EQ(0, JvTimer::GetTimerCount());
    y->onCall = nullptr;
    for (TestSink* s : {early, a, b, c, x, y, z}) {
        EXPECT_EQ(1, s->Refs());
        s->Release();
    }
}

// Restarting is seen in the order of calls: an interval set again from inside a probe's tick fires after
// a marker set at that moment with a shorter delay, which in turn is due after the interval's first due
// time.
TEST(TimerTest, SettingAgainRestartsTheTimer)
{
    std::vector<Event> log;
    TestSink* a = new TestSink("a", &log);
    TestSink* probe = new TestSink("probe", &log);
    TestSink* marker = new TestSink("marker", &log);
    probe->onCall = [&](UINT) {
        // The marker first: the restart arms the native timer, which may take the window server a while.
        JvTimer::SetTimeout(150, marker, 2);
        JvTimer::SetInterval(200, a, 1);   // restarts from now; still one timer of the pair
        EXPECT_EQ(2, JvTimer::GetTimerCount());   // the probe, a timeout, is dropped before its call
        EXPECT_EQ(2, a->Refs());
    };
    JvTimer::SetTimeout(100, probe, 1);
    JvTimer::SetInterval(200, a, 1);
    ASSERT_TRUE(PumpUntil([&] { return log.size() >= 3; }, 10000)) << Names(log);
    EXPECT_EQ("probe1 marker2 a1", Names(log).substr(0, 17));
    EXPECT_EQ(1, JvTimer::GetTimerCount());
    // A timeout set on an interval's pair turns it into a timeout: it fires once and is gone.
    log.clear();
    JvTimer::SetTimeout(50, a, 1);
    EXPECT_EQ(1, JvTimer::GetTimerCount());
    ASSERT_TRUE(PumpUntil([&] { return !log.empty(); }, 10000));
    EXPECT_EQ("a1", Names(log));
    EXPECT_EQ(0, JvTimer::GetTimerCount());
    EXPECT_EQ(1, a->Refs());
    for (TestSink* s : {a, probe, marker}) {
        EXPECT_EQ(1, s->Refs());
        s->Release();
    }
}

// The thread's one native timer is armed for the earliest deadline only: a sooner timer set after a
// later one, the later ones after the earliest is erased, and a timer set inside a tick must each
// still fire on time.
TEST(TimerTest, TimersFireOnTimeWhateverWasArmedBefore)
{
    std::vector<Event> log;
    TestSink* late = new TestSink("late", &log);
    TestSink* soon = new TestSink("soon", &log);
    TestSink* erased = new TestSink("erased", &log);
    TestSink* inner = new TestSink("inner", &log);

    DWORD start = GetTickCount();
    JvTimer::SetTimeout(2000, late, 1);
    JvTimer::SetTimeout(60, soon, 1);
    ASSERT_TRUE(PumpUntil([&] { return !log.empty(); }, 1500)) << "the sooner timer waited for the later one";
    EXPECT_EQ("soon1", Names(log));
    EXPECT_LT(log[0].tick - start, 1000u);
    JvTimer::EraseTimerCallback(late, 0);

    // Thousands set and erased (as a window's controls do) leave the one that stays due on time.
    log.clear();
    start = GetTickCount();
    JvTimer::SetTimeout(30, erased, 1);
    for (UINT id = 2; id < 3000; ++id) JvTimer::SetTimeout(40 + id % 50, erased, id);
    JvTimer::SetTimeout(120, soon, 2);
    JvTimer::EraseTimerCallback(erased, 0);
    EXPECT_EQ(1, erased->Refs());
    ASSERT_TRUE(PumpUntil([&] { return !log.empty(); }, 1500));
    EXPECT_EQ("soon2", Names(log));
    EXPECT_GE(log[0].tick - start, 100u);

    // A timer set by a callback during its tick.
    log.clear();
    soon->onCall = [&](UINT id) {
        if (id == 3) JvTimer::SetTimeout(20, inner, 4);
    };
    JvTimer::SetTimeout(20, soon, 3);
    ASSERT_TRUE(PumpUntil([&] { return log.size() >= 2; }, 1500));
    EXPECT_EQ("soon3 inner4", Names(log));
    soon->onCall = nullptr;
    EXPECT_EQ(0, JvTimer::GetTimerCount());
    for (TestSink* s : {late, soon, erased, inner}) {
        EXPECT_EQ(1, s->Refs());
        s->Release();
    }
}

TEST(TimerTest, TimerIdZeroIsAnIdAndErasingWithZeroErasesAll)
{
    std::vector<Event> log;
    TestSink* a = new TestSink("a", &log);
    TestSink* other = new TestSink("o", &log);
    // The blink timers run with id 0.
    JvTimer::SetInterval(30, a, 0);
    ASSERT_TRUE(PumpUntil([&] { return log.size() >= 2; }, 3000));
    EXPECT_EQ("a0 a0", Names(log));

    JvTimer::SetInterval(30, a, 5);
    JvTimer::SetInterval(30, other, 0);
    EXPECT_EQ(3, JvTimer::GetTimerCount());
    // Erasing one id leaves the rest.
    EXPECT_EQ(1, JvTimer::EraseTimerCallback(a, 5));
    EXPECT_EQ(2, JvTimer::GetTimerCount());
    JvTimer::SetInterval(30, a, 5);
    // Id 0 erases every timer of that callback, its own id 0 included, and no other callback's.
    EXPECT_EQ(1, JvTimer::EraseTimerCallback(a, 0));
    EXPECT_EQ(1, JvTimer::GetTimerCount());
    EXPECT_EQ(1, a->Refs());
    log.clear();
    PumpFor(200);
    for (const Event& e : log) EXPECT_EQ("o", e.name);
    EXPECT_FALSE(log.empty());
    // Erasing what does not run is harmless.
    EXPECT_EQ(0, JvTimer::EraseTimerCallback(a, 0));
    EXPECT_EQ(0, JvTimer::EraseTimerCallback(a, 7));
    EXPECT_EQ(1, JvTimer::EraseTimerCallback(other, 0));
    EXPECT_EQ(0, JvTimer::SetInterval(30, nullptr, 1));
    EXPECT_EQ(0, JvTimer::EraseTimerCallback(nullptr, 0));
    a->Release();
    other->Release();
}

// Each step waits for the calls it expects as long as a loaded machine needs, then pumps a few more
// intervals to see that no other call comes.
TEST(TimerTest, ErasedInsideItsOwnTickIsNeverCalledAgain)
{
    const DWORD kPatience = 10000;
    std::vector<Event> log;
    TestSink* a = new TestSink("a", &log);
    // However a step ends, no timer of the sink outlives the test's log.
    struct Cleanup {
        TestSink* sink;
        ~Cleanup()
        {
            JvTimer::EraseTimerCallback(sink, 0);
            sink->onCall = nullptr;
            sink->Release();
        }
    } cleanup{a};
    // An interval that stops itself on its first tick (the one-shot pattern of the menus and tips).
    a->onCall = [&](UINT id) { JvTimer::EraseTimerCallback(a, id); };
    JvTimer::SetInterval(30, a, 1);
    ASSERT_TRUE(PumpUntil([&] { return !log.empty(); }, kPatience));
    EXPECT_EQ(0, JvTimer::GetTimerCount());
    PumpFor(150);
    EXPECT_EQ("a1", Names(log));

    // Two timers due in the same tick: the first erases every timer of the sink, so the second,
    // already due, is never called.
    log.clear();
    a->onCall = [&](UINT) { JvTimer::EraseTimerCallback(a, 0); };
    JvTimer::SetTimeout(40, a, 1);
    JvTimer::SetInterval(40, a, 2);
    Sleep(80);   // both are due before any message is handled
    ASSERT_TRUE(PumpUntil([&] { return !log.empty(); }, kPatience));
    PumpFor(150);
    EXPECT_EQ("a1", Names(log));
    EXPECT_EQ(0, JvTimer::GetTimerCount());
    EXPECT_EQ(1, a->Refs());

    // Setting its own pair again inside the tick restarts it rather than running it twice at once.
    log.clear();
    int ticks = 0;
    a->onCall = [&](UINT id) {
        if (++ticks < 3) JvTimer::SetTimeout(20, a, id);
    };
    JvTimer::SetTimeout(20, a, 9);
    ASSERT_TRUE(PumpUntil([&] { return log.size() >= 3; }, kPatience));
    PumpFor(100);
    EXPECT_EQ("a9 a9 a9", Names(log));
    EXPECT_EQ(0, JvTimer::GetTimerCount());
}

TEST(TimerTest, TheServiceHoldsTheCallbackUntilErased)
{
    std::vector<Event> log;
    bool destroyed = false;
    TestSink* a = new TestSink("a", &log, &destroyed);
    JvTimer::SetInterval(30, a, 1);
    EXPECT_EQ(2, a->Refs());
    a->Release();   // the owner lets go; the timer keeps its own reference
    EXPECT_FALSE(destroyed);
    ASSERT_TRUE(PumpUntil([&] { return !log.empty(); }, 3000));
    EXPECT_EQ(1, JvTimer::EraseTimerCallback(a, 1));
    EXPECT_TRUE(destroyed);   // released once erased, and never called after
    size_t calls = log.size();
    PumpFor(150);
    EXPECT_EQ(calls, log.size());

    // A timeout lets go after its call; a pending deferred call after its call.
    destroyed = false;
    TestSink* b = new TestSink("b", &log, &destroyed);
    JvTimer::SetTimeout(20, b, 1);
    JvTimer::SetAsyncCallback(b, 2);
    b->Release();
    ASSERT_TRUE(PumpUntil([&] { return destroyed; }, 3000));
    EXPECT_EQ("b2 b1", Names(std::vector<Event>(log.end() - 2, log.end())));
}

TEST(TimerTest, DeferredCallsRunOnceLaterOnTheSameThread)
{
    std::vector<Event> log;
    TestSink* a = new TestSink("a", &log);
    TestSink* b = new TestSink("b", &log);
    EXPECT_EQ(1, JvTimer::SetAsyncCallback(a, 1));
    EXPECT_EQ(1, JvTimer::SetAsyncCallback(b, 2));
    EXPECT_EQ(1, JvTimer::SetAsyncCallback(a, 1));   // still pending: stays one call
    EXPECT_EQ(1, JvTimer::SetAsyncCallback(a, 3));
    EXPECT_EQ(3, JvTimer::GetAsyncCount());
    EXPECT_TRUE(log.empty());
    PumpFor(100);
    EXPECT_EQ("a1 b2 a3", Names(log));
    for (const Event& e : log) EXPECT_EQ(GetCurrentThreadId(), e.thread);

    // Erase: one id, then every pending call of the sink.
    log.clear();
    JvTimer::SetAsyncCallback(a, 1);
    JvTimer::SetAsyncCallback(a, 2);
    JvTimer::SetAsyncCallback(b, 1);
    EXPECT_EQ(1, JvTimer::EraseAsyncCallback(a, 2));
    EXPECT_EQ(1, JvTimer::EraseAsyncCallback(b, 0));
    EXPECT_EQ(0, JvTimer::EraseAsyncCallback(b, 0));
    PumpFor(100);
    EXPECT_EQ("a1", Names(log));

    // A call queued from inside a deferred call waits for the next round instead of looping.
    log.clear();
    int rounds = 0;
    a->onCall = [&](UINT id) {
        if (++rounds < 3) JvTimer::SetAsyncCallback(a, id + 1);
    };
    JvTimer::SetAsyncCallback(a, 1);
    PumpFor(150);
    EXPECT_EQ("a1 a2 a3", Names(log));
    a->onCall = nullptr;
    EXPECT_EQ(1, a->Refs());
    EXPECT_EQ(1, b->Refs());
    a->Release();
    b->Release();
}

struct WorkerTimers {
    TestSink* sink;
    std::vector<Event>* log;
    DWORD thread;
};

DWORD WINAPI TimerWorker(void* param)
{
    WorkerTimers* w = static_cast<WorkerTimers*>(param);
    w->thread = GetCurrentThreadId();
    JvTimer::SetTimeout(20, w->sink, 1);
    JvTimer::SetInterval(1000, w->sink, 2);   // left running when the thread ends
    PumpUntil([&] { return !w->log->empty(); }, 3000);
    return 0;
}

TEST(TimerTest, EachThreadGetsItsOwnTimersAndTheirEndDropsThem)
{
    std::vector<Event> log;
    TestSink* sink = new TestSink("w", &log);
    WorkerTimers w{sink, &log, 0};
    HANDLE thread = CreateThread(nullptr, 0, &TimerWorker, &w, 0, nullptr);
    ASSERT_NE(nullptr, thread);
    WaitForSingleObject(thread, 5000);
    CloseHandle(thread);
    ASSERT_EQ(1u, log.size());
    EXPECT_EQ(w.thread, log[0].thread);
    EXPECT_NE(GetCurrentThreadId(), log[0].thread);
    EXPECT_EQ(0, JvTimer::GetTimerCount());   // this thread has none of them
    EXPECT_EQ(1, sink->Refs());               // the ended thread's interval was dropped
    sink->Release();
}

} // namespace
