/*
 * Exercises the map that ties a pair of event id and sender to a member function of the object
 * owning the map. A small owner logs each handler call, and the tests fire events through a
 * sender's supporter, or call the map directly, and compare the log. They also cover lifetimes: a
 * sender that detaches while the owner lives, and an owner that dies while the sender lives.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "atl/ComPtr.h"
#include "elements/base/CFqEventSinkMap.h"
#include "fq/FqObjectApi.h"
#include "FqControl.h"
#include "jv/JvData.h"

using atl::CComPtr;

namespace {

// 4098 is also the event a control fires as it detaches; the detach tests use ids of their own.
const int kEvtA = 4098, kEvtB = 4099, kEvtOwnA = 7001, kEvtOwnB = 7002;

// Attached at once, without a parent, so that tests can later detach it.
CComPtr<IFqControl> NewSender()
{
    CComPtr<IFqControl> control;
    EXPECT_EQ(S_OK, Util::Fq::CreateObject(IID_IFqControl, control));
    if (control)
        control->AttachTo(nullptr, nullptr);
    return control;
}

void Fire(IFqControl *sender, int eventId, IJvData *args = nullptr)
{
    CComPtr<IFqEventSupporter> supporter;
    ASSERT_EQ(S_OK, supporter.QueryFrom(sender));
    supporter->FireEvent(eventId, args);
}

// The element owning a map: every handler call is logged by name.
struct Owner {
    Owner() : sinks(this) {}

    HRESULT OnBag(IJvData *args)
    {
        log.push_back("bag");
        lastArgs = args;
        return S_OK;
    }
    HRESULT OnBagOther(IJvData *) { log.push_back("bag2"); return S_OK; }
    // The long handler form, registered with SubscribeEx, also learns the id and the sender. The
    // id goes into the log, so kEvtA shows up as "full4098".
    HRESULT OnFull(int eventId, IFqEventSupporter *sender, IJvData *args)
    {
        log.push_back("full" + std::to_string(eventId));
        lastSender = sender;
        lastArgs = args;
        return S_OK;
    }

    std::vector<std::string> log;
    IFqEventSupporter *lastSender = nullptr;
    IJvData *lastArgs = nullptr;
    // Declared last and so destroyed first, before the log and the fields that its handlers write
    // to.
    CFqEventSinkMap<Owner> sinks;
};

TEST(EventSinkMapTest, RoutesEachPairToItsHandler)
{
    Owner owner;
    CComPtr<IFqControl> a = NewSender(), b = NewSender();
    // Subscribing returns 1 when the pair is accepted and 0 when it is refused.
    ASSERT_EQ(1, owner.sinks.Subscribe(a, kEvtA, &Owner::OnBag));
    ASSERT_EQ(1, owner.sinks.SubscribeEx(b, kEvtA, &Owner::OnFull));

    CComPtr<IJvData> args;
    Util::Data::CreateJvData(&args);
    Fire(a, kEvtA, args);
    EXPECT_EQ(args.p, owner.lastArgs);
    Fire(b, kEvtA, args);
    EXPECT_NE(nullptr, owner.lastSender);
    Fire(a, kEvtB); // not subscribed
    EXPECT_EQ((std::vector<std::string>{"bag", "full4098"}), owner.log);
}

TEST(EventSinkMapTest, SecondSubscriptionOfAPairIsRefusedAndTheFirstHandlerStays)
{
    Owner owner;
    CComPtr<IFqControl> a = NewSender();
    ASSERT_EQ(1, owner.sinks.Subscribe(a, kEvtA, &Owner::OnBag));
    EXPECT_EQ(0, owner.sinks.Subscribe(a, kEvtA, &Owner::OnBagOther));
    // Both forms share one set of pairs, so SubscribeEx cannot add a second handler to a pair
    // taken by Subscribe.
    EXPECT_EQ(0, owner.sinks.SubscribeEx(a, kEvtA, &Owner::OnFull));
    Fire(a, kEvtA);
    EXPECT_EQ((std::vector<std::string>{"bag"}), owner.log);
}

TEST(EventSinkMapTest, NullOrSupporterlessSenderIsRefused)
{
    Owner owner;
    EXPECT_EQ(0, owner.sinks.Subscribe(nullptr, kEvtA, &Owner::OnBag));
    CComPtr<IFqFrame> frame; // a plain frame has no event supporter
    ASSERT_EQ(S_OK, Util::Fq::CreateObject(IID_IFqFrame, frame));
    EXPECT_EQ(0, owner.sinks.Subscribe(frame, kEvtA, &Owner::OnBag));
    EXPECT_EQ(0, owner.sinks.SubscribeEx(frame, kEvtA, &Owner::OnFull));
    // A refusal must leave no partial entry behind.
    EXPECT_EQ(0u, owner.sinks.SubscriptionCount());
}

TEST(EventSinkMapTest, DetachedSenderIsForgottenAndCanBeSubscribedAfresh)
{
    Owner owner;
    CComPtr<IFqControl> a = NewSender();
    ASSERT_EQ(1, owner.sinks.Subscribe(a, kEvtOwnA, &Owner::OnBag));
    ASSERT_EQ(1, owner.sinks.SubscribeEx(a, kEvtOwnB, &Owner::OnFull));
    ASSERT_EQ(2u, owner.sinks.SubscriptionCount());

    // One detach drops both pairs of this sender, whichever form they were made with.
    a->Detach();
    EXPECT_EQ(0u, owner.sinks.SubscriptionCount());
    Fire(a, kEvtOwnA);
    Fire(a, kEvtOwnB);
    EXPECT_TRUE(owner.log.empty());

    // Attached again, the same frame takes new subscriptions: none of its ids is still registered.
    a->AttachTo(nullptr, nullptr);
    // The handlers differ from the first round, so a registration that survived the detach would
    // show up in the log as "bag" or "full7002".
    ASSERT_EQ(1, owner.sinks.SubscribeEx(a, kEvtOwnA, &Owner::OnFull));
    ASSERT_EQ(1, owner.sinks.Subscribe(a, kEvtOwnB, &Owner::OnBagOther));
    Fire(a, kEvtOwnA);
    Fire(a, kEvtOwnB);
    EXPECT_EQ((std::vector<std::string>{"full7001", "bag2"}), owner.log);
}

TEST(EventSinkMapTest, SenderOutlivingTheOwnerReachesInertSinks)
{
    CComPtr<IFqControl> a = NewSender();
    {
        Owner owner;
        // The owner dies at the end of this block, while the sender lives on.
        ASSERT_EQ(1, owner.sinks.Subscribe(a, kEvtOwnA, &Owner::OnBag));
    }
    // The sender still holds the listener and the destroy sink: both do nothing now.
    Fire(a, kEvtOwnA);
    // Detaching notifies the destroy sink as well, which must not reach for the dead owner.
    a->Detach();
}

TEST(EventSinkMapTest, EventsFromOtherSendersOfAPairAreIgnored)
{
    Owner owner;
    CComPtr<IFqControl> a = NewSender(), b = NewSender();
    ASSERT_EQ(1, owner.sinks.Subscribe(a, kEvtA, &Owner::OnBag));
    // b's supporter delivers to the same listener, but (kEvtA, b) is no pair of the map.
    CComPtr<IFqEventSupporter> bEvents;
    bEvents.QueryFrom(b);
    CComPtr<IFqEventSupporter> aEvents;
    aEvents.QueryFrom(a);
    // Called directly, so that only the sender argument decides. The id is subscribed, but neither
    // another sender nor a null one makes a known pair.
    owner.sinks.OnEvent(kEvtA, bEvents, nullptr);
    owner.sinks.OnEvent(kEvtA, nullptr, nullptr);
    EXPECT_TRUE(owner.log.empty());
    // The same call with the right sender does reach the handler, which shows that the silence
    // above came from the sender.
    owner.sinks.OnEvent(kEvtA, aEvents, nullptr);
    EXPECT_EQ((std::vector<std::string>{"bag"}), owner.log);
}

} // namespace
