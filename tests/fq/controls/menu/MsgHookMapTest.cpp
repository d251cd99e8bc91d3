// The message hook map watching another frame: handlers by (message, target frame), unhooking by hand,
// by the watched frame's detach and by hooking another frame, and a handler that ends the route.
#include <gtest/gtest.h>

#include <windows.h>

#include "atl/ComPtr.h"
#include "elements/base/CFqMsgHookMap.h"
#include "fq/FqFrameApi.h"
#include "fq/FqFrameMsg.h"
#include "fq/FqObjectApi.h"

using atl::CComPtr;

namespace {

// Checks how a hook map delivers frame messages to member functions of its owner. A Watcher binds
// a map to itself and counts calls in two handlers, one of which can end the route. Send puts a
// single message through the dispatcher, and the fixture supplies a parent and child frame, so
// that a message for the child also passes the parent. Each delivery test hooks a frame before
// adding handlers, since unhooking empties the handler list.
class Watcher {
public:
    Watcher() : map(this) {}
    HRESULT OnMove(tagBaseArg *, BOOL *, LRESULT *, BOOL *continueRoute)
    {
        ++moves;
        // Without stopRoute the flag keeps the value the dispatcher passed in, so this handler can
        // end a route but does not otherwise touch it.
        if (stopRoute)
            *continueRoute = FALSE;
        return S_OK;
    }
    HRESULT OnUp(tagBaseArg *, BOOL *, LRESULT *, BOOL *)
    {
        ++ups;
        return S_OK;
    }
    CFqMsgHookMap<Watcher> map;
    int moves = 0, ups = 0;
    bool stopRoute = false;
};

CComPtr<IFqFrame> NewFrame()
{
    CComPtr<IFqFrame> frame;
    Util::Fq::CreateObject(IID_IFqFrame, frame);
    return frame;
}

void Send(IFqFrame *target, DWORD id)
{
    // The tests read the counters as soon as this returns, so the handlers have to run within the
    // dispatch call, while the argument is still on the stack.
    tagMouseArg arg;
    FqInitFrameMsg(&arg, id);
    BOOL handled = FALSE;
    LRESULT result = 0;
    Util::Fq::DispatchFrameMsg(target, FqBaseArg(&arg), &handled, &result, FALSE);
}

class MsgHookMapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        parent = NewFrame();
        child = NewFrame();
        ASSERT_TRUE(parent && child);
        ASSERT_EQ(S_OK, parent->InsertChild(child, nullptr));
    }
    void TearDown() override
    {
        // gtest runs TearDown even after a failed assertion in SetUp, so the parent may still be
        // null here.
        if (parent)
            parent->Detach();
    }
    CComPtr<IFqFrame> parent, child;
};

TEST_F(MsgHookMapTest, HandlerRunsOnlyForMessagesTargetedAtItsFrame)
{
    Watcher watcher;
    ASSERT_EQ(S_OK, watcher.map.HookFrame(parent));
    watcher.map.AddHandler(parent, FQMSG_MOUSEMOVE, &Watcher::OnMove);
    watcher.map.AddHandler(parent, FQMSG_LBUTTONUP, &Watcher::OnUp);
    Send(parent, FQMSG_MOUSEMOVE);
    Send(child, FQMSG_MOUSEMOVE); // bubbles through the parent, targeted at the child
    Send(parent, FQMSG_LBUTTONUP);
    // No handler is registered for this id, so neither counter moves.
    Send(parent, FQMSG_MOUSELEAVE);
    EXPECT_EQ(1, watcher.moves);
    EXPECT_EQ(1, watcher.ups);

    // The same id registered again replaces the handler.
    watcher.map.AddHandler(parent, FQMSG_MOUSEMOVE, &Watcher::OnUp);
    // The move now lands in OnUp: moves stays at 1 and ups goes from 1 to 2.
    Send(parent, FQMSG_MOUSEMOVE);
    EXPECT_EQ(1, watcher.moves);
    EXPECT_EQ(2, watcher.ups);
}

TEST_F(MsgHookMapTest, FrameWithoutHookChainIsRefused)
{
    Watcher watcher;
    EXPECT_EQ(E_FAIL, watcher.map.HookFrame(nullptr));
    EXPECT_FALSE(watcher.map.IsHooked());
}

TEST_F(MsgHookMapTest, UnhookingForgetsHandlersAndIsHarmlessTwice)
{
    Watcher watcher;
    watcher.map.HookFrame(parent);
    watcher.map.AddHandler(parent, FQMSG_MOUSEMOVE, &Watcher::OnMove);
    watcher.map.UnhookAll();
    watcher.map.UnhookAll();
    EXPECT_FALSE(watcher.map.IsHooked());
    EXPECT_EQ(0u, watcher.map.HandlerCount());
    Send(parent, FQMSG_MOUSEMOVE);
    EXPECT_EQ(0, watcher.moves);
}

TEST_F(MsgHookMapTest, DetachOfTheWatchedFrameUnhooks)
{
    Watcher watcher;
    watcher.map.HookFrame(child);
    watcher.map.AddHandler(child, FQMSG_MOUSEMOVE, &Watcher::OnMove);
    child->Detach();
    EXPECT_FALSE(watcher.map.IsHooked());
    EXPECT_EQ(0u, watcher.map.HandlerCount());
}

TEST_F(MsgHookMapTest, HookingAnotherFrameLeavesTheFirst)
{
    Watcher watcher;
    watcher.map.HookFrame(parent);
    watcher.map.AddHandler(parent, FQMSG_MOUSEMOVE, &Watcher::OnMove);
    CComPtr<IFqFrame> other = NewFrame();
    watcher.map.HookFrame(other);
    watcher.map.AddHandler(other, FQMSG_MOUSEMOVE, &Watcher::OnMove);
    Send(parent, FQMSG_MOUSEMOVE);
    EXPECT_EQ(0, watcher.moves) << "the earlier frame is unhooked";
    Send(other, FQMSG_MOUSEMOVE);
    EXPECT_EQ(1, watcher.moves);
    other->Detach();
}

TEST_F(MsgHookMapTest, HandlerMayEndTheRoute)
{
    Watcher watcher;
    watcher.stopRoute = true;
    watcher.map.HookFrame(child);
    watcher.map.AddHandler(child, FQMSG_MOUSEMOVE, &Watcher::OnMove);
    Watcher above;
    above.map.HookFrame(parent);
    above.map.AddHandler(child, FQMSG_MOUSEMOVE, &Watcher::OnMove); // seen in the bubble pass
    Send(child, FQMSG_MOUSEMOVE);
    EXPECT_EQ(1, watcher.moves);
    EXPECT_EQ(0, above.moves) << "the route ended at the child";
    watcher.stopRoute = false;
    // With the route open again the same message climbs from the child to the parent, where the
    // second map has a handler keyed by the child, so its count goes from 0 to 1.
    Send(child, FQMSG_MOUSEMOVE);
    EXPECT_EQ(1, above.moves);
}

} // namespace
