// The sink holder with its timer and deferred-call sinks: the bound handler runs on its owner until the
// holder goes; later calls (a timer service or caller that still holds the sink) do nothing and answer 0.
#include <gtest/gtest.h>

#include <vector>

#include "atl/ComPtr.h"
#include "mirrane/JvTimer.h"
#include "runtime/CFqAsyncSink.h"
#include "runtime/FqTimerSink.h"
#include "PumpMessages.h"

using atl::CComPtr;

namespace {

// Ticks land in a log that outlives the owner, so a call into a dead owner would show.
struct TickOwner {
    explicit TickOwner(std::vector<UINT> *log) : m_log(log) { sink.Create(this, &TickOwner::OnTick); }
    void OnTick(UINT id) { m_log->push_back(id); }

    std::vector<UINT> *m_log;
    CFqTimerSinkPtr<TickOwner> sink;
};

TEST(TimerSinkTest, LateTicksIntoAGoneOwnerAnswerZeroAndNeverReachIt)
{
    std::vector<UINT> ticks;
    CComPtr<IJvTimerCallback> outside;
    {
        TickOwner owner(&ticks);
        outside = owner.sink;
        ASSERT_EQ(1, JvTimer::SetInterval(10, owner.sink, 5));
        ASSERT_TRUE(PumpMessagesUntil([&] { return !ticks.empty(); }, 5000)) << "the interval runs while the owner lives";
        // The owner goes without erasing its timer: the service keeps the sink.
    }
    const size_t seen = ticks.size();
    PumpMessagesFor(80);
    EXPECT_EQ(seen, ticks.size()) << "no tick reached the gone owner";
    EXPECT_EQ(0, outside->OnTimer(5));
    EXPECT_EQ(1, JvTimer::EraseTimerCallback(outside, 0)) << "the orphan timer was still registered";
    for (UINT id : ticks)
        EXPECT_EQ(5u, id);
}

// The handler of a base that sits at an offset inside its owner runs on that base.
struct Padding {
    char bytes[24] = {};
    virtual ~Padding() = default;
};
struct TickBase {
    void OnTick(UINT id) { seen.push_back(id); }
    std::vector<UINT> seen;
};
struct OffsetOwner : Padding, TickBase {
    OffsetOwner() { sink.Create(this, &OffsetOwner::OnTick); }
    CFqTimerSinkPtr<OffsetOwner> sink;
};

TEST(TimerSinkTest, BoundHandlerOfABaseAtAnOffsetRunsOnThatBase)
{
    OffsetOwner owner;
    IJvTimerCallback *sink = owner.sink;
    EXPECT_EQ(1, sink->OnTimer(9));
    EXPECT_EQ((std::vector<UINT>{9}), static_cast<TickBase &>(owner).seen);
}

TEST(TimerSinkTest, UnboundSinkAnswersZeroAndOnlyItsInterfaces)
{
    CComSinkPtr<CFqTimerSink<TickOwner>> holder;
    holder.Create(static_cast<TickOwner *>(nullptr));
    EXPECT_EQ(0, holder->OnTimer(1)) << "created, never bound";
    EXPECT_EQ(0, holder->Reserved1());
    CComPtr<IUnknown> unknown;
    EXPECT_EQ(S_OK, unknown.QueryFrom(holder.Get()));
    CComPtr<IJvAsyncCallback> async;
    EXPECT_EQ(E_NOINTERFACE, async.QueryFrom(holder.Get()));
}

TEST(TimerSinkTest, LastReleaseFreesTheSinkAfterTheHolderUnbound)
{
    std::vector<UINT> ticks;
    TickOwner owner(&ticks);
    IJvTimerCallback *held = owner.sink;
    held->AddRef();
    owner.sink.Clear();
    EXPECT_EQ(nullptr, static_cast<IJvTimerCallback *>(owner.sink));
    EXPECT_EQ(0, held->OnTimer(2));
    EXPECT_EQ(0u, held->Release()) << "the outside reference was the last";
    EXPECT_TRUE(ticks.empty());
}

struct AsyncOwner {
    int OnAsync(UINT id)
    {
        calls.push_back(id);
        return 7;
    }
    std::vector<UINT> calls;
};

TEST(AsyncSinkTest, CallsTheBoundHandlerUntilTheHolderGoes)
{
    AsyncOwner owner;
    CComPtr<IJvAsyncCallback> outside;
    {
        CComSinkPtr<CFqAsyncSink<AsyncOwner>> holder;
        holder.Create(&owner)->Bind(&AsyncOwner::OnAsync);
        outside = holder.Get();
        EXPECT_EQ(7, outside->OnEvent(3)) << "the handler's answer comes back unchanged";
        EXPECT_EQ(0, outside->Reserved1());
        ASSERT_EQ(1, JvTimer::SetAsyncCallback(outside, 8));
    }
    PumpMessages();
    EXPECT_EQ(0, outside->OnEvent(4)) << "the holder went: nothing is called";
    EXPECT_EQ((std::vector<UINT>{3}), owner.calls) << "the deferred call queued before found nothing bound";
    CComPtr<IUnknown> unknown;
    EXPECT_EQ(S_OK, unknown.QueryFrom(outside));
    CComPtr<IDispatch> dispatch;
    EXPECT_EQ(E_NOINTERFACE, dispatch.QueryFrom(outside))
        << "the deferred-call callback is IUnknown-based";
}

} // namespace
