/*
 * Checks typed events: an owner class declares events by macro, subscribers hook member functions,
 * and firing calls them. The tests cover call order, repeated hooks, the thread on which handlers
 * run, and either side being destroyed first. Handlers append to one shared list of calls, cleared
 * before each test, so order and number can be read from it. A subscriber carries an alive guard,
 * through which an event can tell that it has been destroyed.
 */
#include "AppTestSupport.h"
#include "TypedEvent.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

namespace {

// The macros generate, for an event such as Progress, the member EvtProgress with HookEvtProgress
// and FireEvtProgress; the types listed after the name become the handler's parameters.
class COwner
{
    DECLARE_TYPED_EVENT(Progress, int)
    DECLARE_TYPED_EVENT(Names, std::wstring, const wchar_t*)
    DECLARE_TYPED_EVENT0(Started)
};

std::vector<std::string> g_calls;

class CSubscriber
{
    DECLARE_ALIVE_GUARD()
public:
    explicit CSubscriber(const char* name) : m_name(name) {}
    void OnProgress(int percent)
    {
        g_calls.push_back(m_name + ":" + std::to_string(percent));
        // Remembers where the handler ran, for the comparison with the firing thread.
        m_thread = GetCurrentThreadId();
    }
    void OnStarted() { g_calls.push_back(m_name + ":started"); }
    void OnNames(std::wstring a, const wchar_t* b) { m_names = a + L"|" + b; }
    std::string m_name;
    DWORD m_thread = 0;
    std::wstring m_names;
};

class TypedEvents : public ::testing::Test
{
protected:
    void SetUp() override { g_calls.clear(); }
};

TEST_F(TypedEvents, NewestHookRunsFirstAndTwiceHookedRunsTwice)
{
    COwner owner;
    owner.FireEvtProgress(1);  // no handlers: nothing happens
    EXPECT_TRUE(g_calls.empty());

    CSubscriber a("a"), b("b");
    ASSERT_TRUE(owner.HookEvtProgress(&a, &CSubscriber::OnProgress));
    ASSERT_TRUE(owner.HookEvtProgress(&b, &CSubscriber::OnProgress));
    ASSERT_TRUE(owner.HookEvtProgress(&a, &CSubscriber::OnProgress));
    owner.FireEvtProgress(50);
    // Hooking a, b and a again gives three calls: a second hook of the same handler adds a call
    // and does not replace the first.
    EXPECT_EQ((std::vector<std::string>{"a:50", "b:50", "a:50"}), g_calls);

    ASSERT_TRUE(owner.HookEvtStarted(&b, &CSubscriber::OnStarted));
    owner.FireEvtStarted();
    EXPECT_EQ("b:started", g_calls.back());

    ASSERT_TRUE(owner.HookEvtNames(&a, &CSubscriber::OnNames));
    owner.FireEvtNames(std::wstring(L"x"), L"y");
    EXPECT_EQ(L"x|y", a.m_names);
}

TEST_F(TypedEvents, NullSubscriberIsRefused)
{
    COwner owner;
    EXPECT_FALSE(owner.HookEvtProgress(static_cast<CSubscriber*>(nullptr), &CSubscriber::OnProgress));
    // The refusal leaves no entry behind, so a later fire has nothing to call.
    EXPECT_EQ(0, owner.EvtProgress.GetHandlerCount());
}

TEST_F(TypedEvents, HandlersRunSynchronouslyOnTheFiringThread)
{
    struct Ctx
    {
        COwner owner;
        CSubscriber sub{"s"};
        DWORD firingThread = 0;
        size_t callsSeenAfterFire = 0;
    } ctx;
    ASSERT_TRUE(ctx.owner.HookEvtProgress(&ctx.sub, &CSubscriber::OnProgress));
    HANDLE thread = StartTestThread([](LPVOID p) -> DWORD {
            Ctx* c = static_cast<Ctx*>(p);
            c->firingThread = GetCurrentThreadId();
            c->owner.FireEvtProgress(7);
            // Read right after the fire returns; a count of 1 shows that the handler had already
            // run by then.
            c->callsSeenAfterFire = g_calls.size();
            return 0;
        },
        &ctx);
    ASSERT_NE(nullptr, thread);
    // The other thread must have ended before ctx is read, and before it leaves scope.
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, 5000));
    CloseHandle(thread);
    EXPECT_EQ(1u, ctx.callsSeenAfterFire);
    EXPECT_EQ(ctx.firingThread, ctx.sub.m_thread);
    EXPECT_NE(GetCurrentThreadId(), ctx.sub.m_thread);
}

TEST_F(TypedEvents, DestroyedSubscriberIsDroppedWithoutReadingItsMemory)
{
    COwner owner;
    CSubscriber keeper("k");
    ASSERT_TRUE(owner.HookEvtProgress(&keeper, &CSubscriber::OnProgress));

    // A subscriber in memory that is reused after its destruction, filled with the very bytes a
    // guard holds while alive: a check that read the released memory would call the handler.
    alignas(CSubscriber) unsigned char storage[sizeof(CSubscriber)];
    // Placement new keeps the memory in the test's hands, so it can be overwritten after the
    // explicit destructor call.
    CSubscriber* gone = new (storage) CSubscriber("gone");
    ASSERT_TRUE(owner.HookEvtProgress(gone, &CSubscriber::OnProgress));
    ASSERT_TRUE(owner.HookEvtProgress(gone, &CSubscriber::OnProgress));
    owner.FireEvtProgress(1);
    // Hooked in the order k, gone, gone, called in the reverse order: the newest hook comes first.
    EXPECT_EQ((std::vector<std::string>{"gone:1", "gone:1", "k:1"}), g_calls);

    gone->~CSubscriber();
    memset(storage, '#', sizeof(storage));
    g_calls.clear();
    owner.FireEvtProgress(2);
    EXPECT_EQ((std::vector<std::string>{"k:2"}), g_calls);
    // Three hooks were made; the fire dropped both entries of the destroyed subscriber and kept
    // the one of keeper.
    EXPECT_EQ(1, owner.EvtProgress.GetHandlerCount());
}

TEST_F(TypedEvents, OwnerDestroyedFirstFreesNodesWithoutCalling)
{
    CSubscriber sub("s");
    {
        // The inner scope destroys the owner while its subscriber is alive, the reverse of the
        // test above.
        COwner owner;
        ASSERT_TRUE(owner.HookEvtProgress(&sub, &CSubscriber::OnProgress));
    }
    EXPECT_TRUE(g_calls.empty());
}

}  // namespace
